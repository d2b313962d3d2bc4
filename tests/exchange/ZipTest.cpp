// cZip on real files: what the archives hold, the progress steps, failures, and unpacking.
#include <gtest/gtest.h>
#include <malloc.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "exchange/ArchiveLimits.h"
#include "exchange/ExchangeArchive.h"

#include "ScriptedDialogs.h"
#include "TestFolder.h"
#include "ZipFixtures.h"
#include "exchange/cZip.h"

namespace fs = std::filesystem;

namespace {

// The message a packing that must fail carries for the window; the test fails when it packs.
UserMessages PackFailure(cZip& zip, const OneBasedList<fs::path>& files, IZipProgress& progress) {
    // Only ZipError is caught here, so a WorkCancelled or any other exception leaves the helper
    // and fails the calling test by itself.
    try {
        zip.AddFilesToZip(files, progress);
    } catch (const ZipError& e) {
        // A refusal is a ZipError too, but it carries no message for the window, so it must not
        // pass for an ordinary failure.
        EXPECT_FALSE(e.Refused());
        return e.ToShow();
    }
    // Reached only when the pack returned normally. The empty list then also fails the caller's
    // comparison with the message it expects.
    ADD_FAILURE() << "packed";
    return {};
}

// Fixture for packing. The staged files and the archive lie side by side in one test folder, so a
// test can list or replace either without touching the other.
class ZipPack : public ::testing::Test {
protected:
    // Declared first because staged and archive are built from tf.Path(), and members are
    // initialized in the order of their declaration.
    TestFolder tf{true, false};
    ScriptedDialogs dialogs;
    fs::path staged = tf.Path() / "Export";
    fs::path archive = tf.Path() / "out.zip";

    void SetUp() override { fs::create_directory(staged); }

    // Writes each file into the staging folder and returns the paths in the order given, which is
    // the order the tests expect of the entries. The list counts from 1, so Stage(...)[1] is the
    // first file. Staging a name again writes to the same path.
    OneBasedList<fs::path> Stage(const std::vector<std::pair<std::string, std::string>>& files) {
        OneBasedList<fs::path> list;
        for (const auto& [name, data] : files) {
            WriteFileBytes(staged / name, data);
            list.Append(staged / name);
        }
        return list;
    }
    // The smallest export the tests use: four record files with CRLF line ends. Several tests
    // compare the unpacked topics.txt with the exact text given here, so the two must change
    // together.
    OneBasedList<fs::path> FourTexts() {
        return Stage({{"topics.txt", "12,\"Fractions\"\r\n"},
                      {"subtopics.txt", "12,\"Adding\",3\r\n"},
                      {"questions.txt", "57,12,\"3/4\",3\r\n"},
                      {"AssessmentInfo.txt", "\"Grade 5\"\r\n"}});
    }
};

TEST_F(ZipPack, FourTextFilesGiveExactlyThoseEntriesAndFullProgress) {
    RecordingProgress progress;
    cZip zip;
    zip.ZipFileName(archive);
    ASSERT_NO_THROW(zip.AddFilesToZip(FourTexts(), progress));
    EXPECT_EQ(EntryNames(archive),
              (std::vector<std::string>{"topics.txt", "subtopics.txt", "questions.txt", "AssessmentInfo.txt"}));
    EXPECT_EQ(EntryData(archive, "topics.txt"), "12,\"Fractions\"\r\n");
    EXPECT_EQ(progress.captions, (std::vector<std::string>{"25%", "50%", "75%", "100%"}));
    // Full width is 300 and each of the four files adds a quarter of it: file 1 gives 300 * 1 / 4
    // = 75, file 3 gives 225.
    EXPECT_EQ(progress.widths, (std::vector<double>{75, 150, 225, 300}));
    EXPECT_EQ(progress.events, 4);
    EXPECT_TRUE(dialogs.Messages().empty());
    // Other zip programs have to accept the archive as well, so that a mistake shared by the
    // packing and the reading helpers does not go unseen.
    EXPECT_EQ(RunQuiet("unzip -tq " + Quote(archive)), 0);
    EXPECT_EQ(RunQuiet("zipinfo " + Quote(archive)), 0);
}

TEST_F(ZipPack, EntriesAreWhatWindowsReadsDeflatedWithoutTheUtf8Flag) {
    RecordingProgress progress;
    cZip zip;
    zip.ZipFileName(archive);
    ASSERT_NO_THROW(zip.AddFilesToZip(FourTexts(), progress));
    const std::string bytes = ReadFileBytes(archive);
    int headers = 0;
    // Walks the raw bytes from one local file header to the next by its signature. In such a
    // header the flags are the two bytes at offset 6 and the method the two at offset 8, both low
    // byte first, so they are put together by hand.
    for (std::size_t pos = bytes.find("PK\3\4"); pos != std::string::npos; pos = bytes.find("PK\3\4", pos + 4)) {
        const unsigned flags = static_cast<unsigned char>(bytes[pos + 6]) | (static_cast<unsigned char>(bytes[pos + 7]) << 8);
        const unsigned method = static_cast<unsigned char>(bytes[pos + 8]) | (static_cast<unsigned char>(bytes[pos + 9]) << 8);
        // Bit 11 of the flags says that the name is in UTF-8, bit 0 that the entry is encrypted.
        EXPECT_EQ(flags & 0x0800u, 0u) << "UTF-8 flag";
        EXPECT_EQ(flags & 0x0001u, 0u) << "encrypted";
        // Method 8 is deflate; a stored entry would have 0.
        EXPECT_EQ(method, 8u);
        ++headers;
    }
    // Without this count the loop would pass on a file with no header at all. It also shows that
    // the signature did not turn up by chance inside the packed data.
    EXPECT_EQ(headers, 4);
}

TEST_F(ZipPack, CaptionsAreTheIntegerPartOfThePercentage) {
    // The cases have percentages that do not come out even: 2 of 3 files is 66.67 and must show
    // 66%, 1 of 6 is 16.67 and must show 16%. Rounding to the nearest would give 67% and 17%.
    struct Case {
        int files;
        std::vector<std::string> captions;
    } cases[] = {{3, {"33%", "66%", "100%"}}, {6, {"16%", "33%", "50%", "66%", "83%", "100%"}}, {1, {"100%"}}};
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> files;
        // The sizes differ on purpose of the check: with three files of 100, 200 and 300 bytes, a
        // percentage by bytes would start at 16%, while the count of files gives 33%.
        for (int i = 1; i <= c.files; ++i) files.push_back({std::to_string(i) + ".txt", std::string(100 * i, 'x')});
        RecordingProgress progress;
        cZip zip;
        zip.ZipFileName(archive);
        ASSERT_NO_THROW(zip.AddFilesToZip(Stage(files), progress));
        EXPECT_EQ(progress.captions, c.captions) << c.files << " files";
    }
}

TEST_F(ZipPack, TextsAndPicturesAreDeflatedAndReadBackByteForByte) {
    std::string picture(70000, '\0');
    // Fills the picture with a repeatable pattern of scattered byte values, zero among them (i = 0
    // gives 0), so a reader that stopped at a zero byte would be found out by the comparison.
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>((i * 2654435761u) >> 13);
    OneBasedList<fs::path> files = FourTexts();
    WriteFileBytes(staged / "57.jpg", picture);
    files.Append(staged / "57.jpg");
    RecordingProgress progress;
    cZip zip;
    zip.ZipFileName(archive);
    ASSERT_NO_THROW(zip.AddFilesToZip(files, progress));
    EXPECT_EQ(EntryMethod(archive, "questions.txt"), ZIP_CM_DEFLATE);
    // A picture is deflated like the texts, not stored because of its extension.
    EXPECT_EQ(EntryMethod(archive, "57.jpg"), ZIP_CM_DEFLATE);
    EXPECT_EQ(EntryData(archive, "57.jpg"), picture);
    EXPECT_EQ(progress.captions.back(), "100%");
    EXPECT_EQ(RunQuiet("unzip -tq " + Quote(archive)), 0);
}

TEST_F(ZipPack, ManyFilesKeepTheirOrderAndContent) {
    // More files than the deflating workers take ahead at once.
    std::vector<std::pair<std::string, std::string>> staged;
    std::vector<std::string> names;
    // Counts down, so the expected order 300, 299, ... 1 is not the sorted one. An archive that
    // sorted its names, or took files in the order the workers finish, would differ.
    for (int i = 300; i > 0; --i) {
        // Length and fill byte both depend on i, so content that landed under a neighbour's name
        // is noticed. The cast keeps the low byte: 300 becomes 44.
        staged.push_back({std::to_string(i) + ".jpg", std::string(static_cast<std::size_t>(i) * 97, static_cast<char>(i))});
        names.push_back(std::to_string(i) + ".jpg");
    }
    RecordingProgress progress;
    cZip zip;
    zip.ZipFileName(archive);
    // The local staged is the list of names and contents and hides the fixture's folder of that
    // name; Stage is a member function and still writes to the folder.
    ASSERT_NO_THROW(zip.AddFilesToZip(Stage(staged), progress));
    EXPECT_EQ(EntryNames(archive), names);
    // The list runs downwards, so file i sits at index 300 - i: 300 at 0, 151 at 149 and 1 at 299.
    for (int i : {300, 151, 1}) EXPECT_EQ(EntryData(archive, std::to_string(i) + ".jpg"), staged[300 - i].second);
    ASSERT_EQ(progress.captions.size(), 300u);
    // Index 149 is the 150th step, and 150 of 300 files is 50%.
    EXPECT_EQ(progress.captions[149], "50%");
    EXPECT_EQ(progress.captions.back(), "100%");
    EXPECT_EQ(RunQuiet("unzip -tq " + Quote(archive)), 0);
}

TEST_F(ZipPack, AnExistingArchiveIsReplaced) {
    // One old name is absent from the new pack and one is in both. Four entries afterwards show
    // that old.txt went, and the content check shows that topics.txt is not the stale one.
    MakeZip(archive, {{"old.txt", "old"}, {"topics.txt", "stale"}});
    RecordingProgress progress;
    cZip zip;
    zip.ZipFileName(archive);
    ASSERT_NO_THROW(zip.AddFilesToZip(FourTexts(), progress));
    EXPECT_EQ(EntryNames(archive).size(), 4u);
    EXPECT_EQ(EntryData(archive, "topics.txt"), "12,\"Fractions\"\r\n");
}

TEST_F(ZipPack, AMissingFileIsAProblem) {
    OneBasedList<fs::path> files = FourTexts();
    // Listed but never written to disk.
    files.Append(staged / "999.jpg");
    RecordingProgress progress;
    cZip zip;
    zip.ZipFileName(archive);
    EXPECT_EQ(PackFailure(zip, files, progress),
              (UserMessages{{"There is a problem creating this export file.  Please try again.", "Export Error"}}));
    EXPECT_TRUE(dialogs.Messages().empty());
    // The missing file is the fifth, yet no caption may come for the four before it: the problem
    // has to be found before the first step is reported.
    EXPECT_TRUE(progress.captions.empty());
}

TEST_F(ZipPack, AnArchiveThatCannotBeCreatedReportsTheError) {
    RecordingProgress progress;
    cZip zip;
    // The files to pack are all there; only the folder of the target is missing. This failure has
    // its own text with the system's error number and an empty title, unlike a missing source
    // file.
    zip.ZipFileName(tf.Path() / "no-such-folder" / "out.zip");
    EXPECT_EQ(PackFailure(zip, FourTexts(), progress),
              (UserMessages{{"Error 2 (No such file or directory) in procedure AddFilesToZip of Modulo di classe clsZip", ""}}));
    EXPECT_TRUE(dialogs.Messages().empty());
}

// The packing reports and shows nothing, whichever way it fails: the message the window shows
// comes with the failure, and a refusal and a Cancel come with none.
TEST_F(ZipPack, AFailedPackShowsNothingAndReportsTheMessageToShow) {
    const std::string problem = "There is a problem creating this export file.  Please try again.";
    const std::string cannotWrite = "The export file could not be written. The disk may be full or not writable.";
    struct Case {
        const char* what;
        // Runs after the defaults are set, so a case can replace the archive name or add to the
        // list to bring about its failure.
        std::function<void(cZip&, OneBasedList<fs::path>&)> arrange;
        std::uint64_t fileSizeLimit;  // 0: none
        UserMessages shown;
    } cases[] = {
        {"a listed file that is missing", [&](cZip&, OneBasedList<fs::path>& f) { f.Append(staged / "999.jpg"); }, 0,
         {{problem, "Export Error"}}},
        {"a target folder that is missing",
         [&](cZip& z, OneBasedList<fs::path>&) { z.ZipFileName(tf.Path() / "no-such-folder" / "out.zip"); }, 0,
         {{"Error 2 (No such file or directory) in procedure AddFilesToZip of Modulo di classe clsZip", ""}}},
        {"a full disk while packing",
         [&](cZip&, OneBasedList<fs::path>& f) { f.Append(Stage({{"1.jpg", NoiseBytes(64 << 10, 1)}})[1]); },
         16 << 10, {{cannotWrite, "Export Error"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneBasedList<fs::path> files = FourTexts();
        cZip zip;
        zip.ZipFileName(archive);
        c.arrange(zip, files);
        RecordingProgress progress;
        NoDialogs none;
        std::optional<FileSizeLimit> full;
        // The limit starts only after arrange has run. Set earlier, it would stop the staging of
        // the 64 KiB picture and not the packing.
        if (c.fileSizeLimit) full.emplace(c.fileSizeLimit);
        EXPECT_EQ(PackFailure(zip, files, progress), c.shown);
    }
    // An entry refused by its read, and a Cancel.
    NoDialogs none;
    // An entry can bring its own read function in place of a path. A non-empty string returned
    // from it is the reason for refusing the entry, and it comes out again as what() of the
    // ZipError.
    std::vector<cZip::Entry> refused{{"1.jpg", {}, [](std::string&, std::time_t&) { return std::string("not a JPEG"); }, 1}};
    RecordingProgress progress;
    cZip zip;
    zip.ZipFileName(archive);
    try {
        zip.AddEntriesToZip(refused, progress);
        ADD_FAILURE() << "packed";
    } catch (const ZipError& e) {
        EXPECT_TRUE(e.Refused());
        EXPECT_STREQ(e.what(), "not a JPEG");
        EXPECT_TRUE(e.ToShow().empty());
    }
    // Asks for the stop from the very beginning, so the pack has to end with WorkCancelled and not
    // with a ZipError.
    struct Cancelling : RecordingProgress {
        bool CancelRequested() const override { return true; }
    } cancelling;
    EXPECT_THROW(zip.AddFilesToZip(FourTexts(), cancelling), WorkCancelled);
    // The cases above that kept the default name, the refused pack and the cancelled one all aimed
    // at this path, so none of them may have left a file there.
    EXPECT_FALSE(fs::exists(archive));
}

// ---- a failed or killed pack keeps the older archive ----

class ZipPackInPlace : public ZipPack {
protected:
    // A folder of its own for the target, so that a listing shows at once whether a pack put
    // anything beside the older archive.
    fs::path archives = tf.Path() / "archives";
    fs::path older = archives / "Grade 5.zip";
    std::string olderBytes;

    void SetUp() override {
        // The base SetUp makes the staging folder, which Stage needs. Overriding it without this
        // call would make the writes of the staged files fail.
        ZipPack::SetUp();
        fs::create_directory(archives);
        MakeZip(older, {{"topics.txt", "1,\"the teacher's older archive\"\r\n"}, {"1.jpg", NoiseBytes(5000, 1)}});
        // Taken after the archive is finished; the later checks compare the whole file with this
        // copy, byte for byte.
        olderBytes = ReadFileBytes(older);
    }
    // Gives 1.jpg up to count.jpg, each with noise seeded by its own number. A test can call
    // NoiseBytes with the same size and number to get the expected content back without keeping
    // it.
    OneBasedList<fs::path> Pictures(int count, std::size_t size) {
        std::vector<std::pair<std::string, std::string>> files;
        for (int i = 1; i <= count; ++i) files.push_back({std::to_string(i) + ".jpg", NoiseBytes(size, i)});
        return Stage(files);
    }
    // The older archive is whole, nothing lies beside it, and no work folder is left behind.
    void ExpectOlderArchiveKept() {
        // Compared inside EXPECT_TRUE, so a mismatch prints the short text and not the bytes of
        // two archives.
        EXPECT_TRUE(ReadFileBytes(older) == olderBytes) << "the older archive changed";
        EXPECT_EQ(TreeOf(archives), (std::vector<std::string>{"Grade 5.zip"}));
        EXPECT_TRUE(PrivateFoldersIn(tf.Path()).empty());
    }
};

TEST_F(ZipPackInPlace, AFailedPackLeavesTheOlderArchiveWhole) {
    const std::string cannotWrite = "The export file could not be written. The disk may be full or not writable.";
    const std::string problem = "There is a problem creating this export file.  Please try again.";
    struct Case {
        const char* what;
        bool fullDisk;
        bool missingFile;
        std::string message;
    } cases[] = {{"a full disk while packing", true, false, cannotWrite},
                 {"a listed picture that is missing", false, true, problem}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneBasedList<fs::path> files = FourTexts();
        for (const fs::path& p : Pictures(8, 64 << 10)) files.Append(p);
        // The list holds the four texts at 1 to 4 and the pictures from 5 on, so files[7] is
        // 3.jpg. It is removed from disk and stays in the list.
        if (c.missingFile) fs::remove(files[7]);
        RecordingProgress progress;
        cZip zip;
        zip.ZipFileName(older);
        UserMessages shown;
        {
            // Each picture fits, the archive of all of them does not.
            std::optional<FileSizeLimit> full;
            // Eight pictures of 64 KiB noise come to about 512 KiB, twice the limit. The block
            // ends the limit's lifetime before the checks that follow.
            if (c.fullDisk) full.emplace(256 << 10);
            shown = PackFailure(zip, files, progress);
        }
        EXPECT_EQ(shown, (UserMessages{{c.message, "Export Error"}}));
        EXPECT_TRUE(dialogs.Messages().empty());
        ExpectOlderArchiveKept();
    }
}

TEST_F(ZipPackInPlace, AKilledPackLeavesTheOlderArchiveWholeAndItsFolderGoesAtTheNextPack) {
    // Staged before the fork, so the child starts with the finished list and does nothing but
    // pack.
    const OneBasedList<fs::path> files = Pictures(40, 64 << 10);
    // The child sends one byte through this pipe when it has stalled, so the parent needs no
    // waiting time to know that the pack is half-way.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The export of another run, stopped for good in the middle of writing its archive.
        ::close(ready[0]);
        struct Stalling : RecordingProgress {
            int fd = -1;
            void ProcessPendingEvents() override {
                // The first nine steps return at once. The tenth of forty reports through the pipe
                // and then never returns, which holds the pack with its archive partly written.
                if (++events < 10) return;
                const char c = 1;
                // Exit code 4 stands for a failed write, 3 for a pack that ended. Neither is a
                // death by signal, so the parent can tell them from its own kill.
                if (::write(fd, &c, 1) != 1) ::_exit(4);
                for (;;) ::pause();
            }
        } progress;
        progress.fd = ready[1];
        cZip zip;
        zip.ZipFileName(older);
        // An exception must not travel up into the copy of the test program that the child is.
        // After the pack it leaves by _exit, which runs no destructors and no exit handlers, so
        // the child does not clean up objects the parent still uses.
        try {
            zip.AddFilesToZip(files, progress);
        } catch (...) {
        }
        ::_exit(3);
    }
    ::close(ready[1]);
    // Ends the child on each way out of the test. A failed ASSERT returns early, and without the
    // destructor the child would stay paused for ever.
    struct Reaper {
        pid_t pid;
        int status = 0;
        bool reaped = false;
        void Kill() {
            // After waitpid the system may give the number to another process, so a second call
            // must not send the signal again.
            if (reaped) return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            reaped = true;
        }
        ~Reaper() { Kill(); }
    } reaper{child};
    char c = 0;
    // The parent has closed its own writing end, so if the child dies early the read returns 0 at
    // end of file and does not block.
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the other run ended before packing ten files";
    ::close(ready[0]);

    // Half-way: the older archive is untouched, the other run's folder holds its archive so far,
    // and a sweep leaves a live run alone.
    EXPECT_TRUE(ReadFileBytes(older) == olderBytes) << "the older archive changed";
    EXPECT_EQ(TreeOf(archives), (std::vector<std::string>{"Grade 5.zip"}));
    const std::vector<fs::path> folders = PrivateFoldersIn(tf.Path());
    // Exactly one, because the name in folders[0] is used below to follow this folder through the
    // kill and the next pack.
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_FALSE(TreeOf(folders[0]).empty());
    // The child is paused but still exists, so its folder does not count as stale.
    Exchange::PrivateFolder::RemoveStale(tf.Path());
    EXPECT_TRUE(fs::exists(folders[0]));

    reaper.Kill();
    // Proves that the child was still running when the signal came. Had it ended by itself, the
    // checks below would say nothing about a killed pack.
    ASSERT_TRUE(WIFSIGNALED(reaper.status));
    EXPECT_TRUE(ReadFileBytes(older) == olderBytes) << "the older archive changed";
    EXPECT_EQ(TreeOf(archives), (std::vector<std::string>{"Grade 5.zip"}));
    // SIGKILL cannot be caught, so the child had no chance to remove its folder. This makes sure
    // there is something for the next pack to sweep.
    EXPECT_TRUE(fs::exists(folders[0]));

    // The next export sweeps what the killed run left, then replaces the archive.
    RecordingProgress progress;
    cZip zip;
    zip.ZipFileName(older);
    ASSERT_NO_THROW(zip.AddFilesToZip(FourTexts(), progress));
    EXPECT_FALSE(fs::exists(folders[0]));
    EXPECT_TRUE(PrivateFoldersIn(tf.Path()).empty());
    EXPECT_EQ(EntryNames(older).size(), 4u);
    EXPECT_EQ(TreeOf(archives), (std::vector<std::string>{"Grade 5.zip"}));
}

TEST_F(ZipPackInPlace, TheArchiveIsBuiltInThePackFolderAndOnlyRenamedBesideTheTarget) {
    Exchange::PrivateFolder work(tf.Path());
    struct Watching : RecordingProgress {
        fs::path archives;
        std::vector<std::vector<std::string>> seen;  // what lies beside the target at each step
        void ProcessPendingEvents() override {
            ++events;
            // Lists the target's folder during the pack, at each step; a look afterwards would
            // miss a temporary file that came and went.
            seen.push_back(TreeOf(archives));
        }
    } progress;
    progress.archives = archives;
    cZip zip;
    zip.ZipFileName(older);
    // Names the folder to build in. The last check of the test looks into it, so work must outlive
    // the pack.
    zip.PackFolder(work.Path());
    ASSERT_NO_THROW(zip.AddFilesToZip(Pictures(12, 20000), progress));
    ASSERT_EQ(progress.seen.size(), 12u);
    // Twelve looks, one per picture, and in each of them the older archive lies alone.
    for (const auto& tree : progress.seen) EXPECT_EQ(tree, (std::vector<std::string>{"Grade 5.zip"}));
    EXPECT_EQ(EntryNames(older).size(), 12u);
    EXPECT_EQ(EntryData(older, "12.jpg"), NoiseBytes(20000, 12));
    EXPECT_TRUE(TreeOf(work.Path()).empty());  // the built archive was renamed away
}

TEST_F(ZipPackInPlace, AnArchiveOnAnotherFileSystemIsCopiedIntoPlace) {
    const fs::path shm = "/dev/shm";
    struct stat a {}, b {};
    // Two paths are on different file systems when their st_dev differ. If they are the same, or
    // there is no /dev/shm, a plain rename would do and the test would prove nothing, so it is
    // skipped.
    if (::stat(shm.c_str(), &a) != 0 || ::stat(tf.Path().c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system here";
    // mkdtemp replaces the X's in the buffer it is given, so the string has to be writable; the
    // path is taken from it only after the call.
    std::string made = (shm / "quizloom-zip-XXXXXX").string();
    ASSERT_NE(::mkdtemp(made.data()), nullptr);
    const fs::path other = made;
    // Removes the folder when a failed ASSERT leaves the test early too; it lies outside the test
    // folder tf.
    struct Remover {
        fs::path p;
        ~Remover() { fs::remove_all(p); }
    } remover{other};
    fs::copy_file(older, other / "Grade 5.zip");
    RecordingProgress progress;
    cZip zip;
    zip.ZipFileName(other / "Grade 5.zip");
    ASSERT_NO_THROW(zip.AddFilesToZip(FourTexts(), progress));
    EXPECT_EQ(EntryData(other / "Grade 5.zip", "topics.txt"), "12,\"Fractions\"\r\n");
    // The copy across file systems may not leave a second, half-named file beside the target.
    EXPECT_EQ(TreeOf(other), (std::vector<std::string>{"Grade 5.zip"}));
    EXPECT_EQ(RunQuiet("unzip -tq " + Quote(other / "Grade 5.zip")), 0);
    EXPECT_TRUE(PrivateFoldersIn(tf.Path()).empty());
}

// ---- memory ----

// Bytes the allocator has handed out and not got back, over every thread's arena.
std::uint64_t HeapInUse() {
    // Large blocks are mapped on their own and counted in hblkhd, not in uordblks. With uordblks
    // alone, buffers of megabytes could be missed.
    const struct mallinfo2 mi = ::mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

TEST_F(ZipPack, MemoryInFlightIsBoundedInBytesWhateverTheArchiveSize) {
    // Pictures that do not shrink, so the deflated copies weigh what the files weigh: many small
    // ones (bounded by the count of files ahead only when nothing is kept), and a few large ones
    // (where even a few files ahead are too many).
    struct Case {
        int files;
        std::size_t size;
    } cases[] = {{300, 200 << 10}, {40, 2 << 20}};
    // 24 MiB, against about 59 MiB for 300 files of 200 KiB and 80 MiB for 40 files of 2 MiB. A
    // pack that kept everything would exceed it in both cases, and so would twelve of the large
    // pictures held at once.
    constexpr std::uint64_t kAllowed = 24u << 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.files) + " files of " + std::to_string(c.size) + " bytes");
        OneBasedList<fs::path> files;
        for (int i = 1; i <= c.files; ++i) {
            const fs::path file = staged / (std::to_string(i) + ".jpg");
            WriteFileBytes(file, NoiseBytes(c.size, i));
            files.Append(file);
        }
        struct Sampling : RecordingProgress {
            std::uint64_t peak = 0;
            void ProcessPendingEvents() override {
                ++events;
                // Sampled while the pack is under way, at each file's step, because the memory is
                // given back by the time AddFilesToZip returns.
                peak = std::max(peak, HeapInUse());
            }
        } progress;
        // Taken after staging, so what the test itself holds, such as the list of paths, is not
        // charged to the pack.
        const std::uint64_t before = HeapInUse();
        cZip zip;
        zip.ZipFileName(archive);
        ASSERT_NO_THROW(zip.AddFilesToZip(files, progress));
        ASSERT_EQ(progress.events, c.files);
        // The values are unsigned. Subtracting the smaller of the two gives 0 when the peak lies
        // below the start, where a plain peak - before would wrap to a huge number.
        EXPECT_LT(progress.peak - std::min(progress.peak, before), kAllowed)
            << "peak " << (progress.peak >> 20) << " MB over " << (before >> 20) << " MB";
        // Order and contents as ever.
        const std::vector<std::string> names = EntryNames(archive);
        ASSERT_EQ(names.size(), static_cast<std::size_t>(c.files));
        // First, middle and last: 1, 150, 300 and 1, 20, 40. The names vector counts from 0, hence
        // i - 1.
        for (int i : {1, c.files / 2, c.files}) {
            EXPECT_EQ(names[static_cast<std::size_t>(i - 1)], std::to_string(i) + ".jpg");
            EXPECT_EQ(EntryData(archive, std::to_string(i) + ".jpg"), NoiseBytes(c.size, i));
        }
        for (const fs::path& f : files) fs::remove(f);
        fs::remove(archive);
    }
    EXPECT_TRUE(dialogs.Messages().empty());
}

// ---- archives past the classic zip format ----

// An archive of more entries than the classic end record counts (65,535) carries the 64-bit end
// records that standard readers look for, and unpacks whole.
TEST_F(ZipPack, MoreThan65535EntriesCarryTheZip64RecordsAndUnpackWhole) {
    // Past what a 16-bit count can hold: cut to 16 bits, 70000 would read as 4464.
    constexpr int kEntries = 70000;
    std::vector<cZip::Entry> entries;
    for (int i = 1; i <= kEntries; ++i)
        entries.push_back({std::to_string(i) + ".jpg", {},
                           [i](std::string& bytes, std::time_t& mtime) {
                               // The bytes are made when the entry is read, so 70000 entries need
                               // no files on disk. The number i is captured by value, since each
                               // function runs long after its turn of the loop; the empty string
                               // returned means no refusal.
                               bytes = "picture " + std::to_string(i);
                               mtime = 1700000000;
                               return std::string();
                           },
                           16});
    RecordingProgress progress;
    cZip zip;
    zip.ZipFileName(archive);
    ASSERT_NO_THROW(zip.AddEntriesToZip(entries, progress));
    EXPECT_EQ(progress.events, kEntries);
    EXPECT_EQ(Zip64EntryCount(archive), std::optional<std::uint64_t>(kEntries));
    EXPECT_EQ(RunQuiet("unzip -tq " + Quote(archive)), 0);

    const fs::path unpacked = tf.Path() / "Import";
    fs::create_directory(unpacked);
    cZip unzip;
    unzip.ZipFileName(archive);
    ASSERT_NO_THROW(unzip.UnzipToFolder(unpacked));
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(unpacked)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, static_cast<std::size_t>(kEntries));
    // Besides the two ends, the entries on both sides of the 16-bit boundary are read, where a
    // count or index that wrapped would show.
    for (int i : {1, 65535, 65536, kEntries})
        EXPECT_EQ(ReadFileBytes(unpacked / (std::to_string(i) + ".jpg")), "picture " + std::to_string(i));
    EXPECT_TRUE(dialogs.Messages().empty());
}

class ZipUnpack : public ::testing::Test {
protected:
    TestFolder tf{true, false};
    fs::path archive = tf.Path() / "in.zip";
    fs::path target = tf.Path() / "Import";
    void SetUp() override { fs::create_directory(target); }
    // Turns a ZipError into false and keeps its text in why. Other exceptions pass through, so
    // tests of a Cancel call UnzipToFolder directly. A fresh cZip is made for each call, so limits
    // do not carry over from one to the next.
    bool Unzip(const cZip::Limits& limits = {}) {
        cZip zip;
        zip.SetLimits(limits);
        zip.ZipFileName(archive);
        // Cleared first, so a success does not show the reason of an earlier failure.
        why.clear();
        try {
            zip.UnzipToFolder(target);
            return true;
        } catch (const ZipError& e) {
            why = e.what();
            return false;
        }
    }
    std::string why;
};

TEST_F(ZipUnpack, PlainArchiveUnpacksWithItsNames) {
    const std::string big(200000, 'q');
    MakeZip(archive, {{"topics.txt", "1,\"A\"\r\n"}, {"5.JPG", big, ZIP_CM_STORE}, {"Notes/", ""}});
    ASSERT_TRUE(Unzip()) << why;
    // Upper case in 5.JPG is kept, and the folder entry Notes/ brings nothing into the target.
    EXPECT_EQ(TreeOf(target), (std::vector<std::string>{"5.JPG", "topics.txt"}));
    EXPECT_EQ(ReadFileBytes(target / "5.JPG"), big);
}

// A progress that stops the work once it has been told of `at` files.
struct StopAt : IProgress {
    std::int64_t at;
    // Keeps every report, so a test can check the course of the counts afterwards and not just the
    // last one.
    std::vector<std::pair<std::int64_t, std::int64_t>> steps;
    explicit StopAt(std::int64_t stop) : at(stop) {}
    void SetProgress(std::int64_t done, std::int64_t total) override { steps.emplace_back(done, total); }
    void ProcessPendingEvents() override {}
    // Before the first report there is no stop, not even for at = 0; with 0 the first report of
    // any count is enough. With 30 the stop comes at the first report of 30 or more.
    bool CancelRequested() const override { return !steps.empty() && steps.back().first >= at; }
};

// Unpacking on several threads reports its files on the calling thread up to their number; a
// Cancel at any of them, the last too, leaves none of the archive's files in the folder.
TEST_F(ZipUnpack, ACancelLeavesNoFileAndTheCountReachesTheTotal) {
    std::vector<ZipEntryFixture> entries;
    for (int k = 0; k < 64; ++k) entries.push_back({std::to_string(k) + ".jpg", std::string(50000 + k, char('a' + k % 26))});
    MakeZip(archive, entries);
    // A file that was there before must survive: taking back means the archive's files, not
    // emptying the folder.
    WriteFileBytes(target / "mine.txt", "the folder's own");
    // 64 is the number of files, so the last case cancels when all of them have been reported, and
    // they must still go.
    for (const std::int64_t at : {0, 1, 30, 64}) {
        SCOPED_TRACE("Cancel at file " + std::to_string(at));
        StopAt progress(at);
        cZip zip;
        zip.ZipFileName(archive);
        zip.ReportUnpackingTo(&progress);
        EXPECT_THROW(zip.UnzipToFolder(target), WorkCancelled);
        EXPECT_EQ(TreeOf(target), (std::vector<std::string>{"mine.txt"}));
    }
    // 1000 is never reached with 64 files, so this run goes to its end and only records.
    StopAt none(1000);
    cZip zip;
    zip.ZipFileName(archive);
    zip.ReportUnpackingTo(&none);
    ASSERT_NO_THROW(zip.UnzipToFolder(target));
    EXPECT_EQ(TreeOf(target).size(), 65u);
    // Threads may finish in any order, but the reported count may not go back. Equal neighbours
    // are allowed.
    for (std::size_t i = 1; i < none.steps.size(); ++i) EXPECT_GE(none.steps[i].first, none.steps[i - 1].first);
    EXPECT_EQ(none.steps.back(), (std::pair<std::int64_t, std::int64_t>{64, 64}));
}

// A large archive's directory is read a part at a time (here three entries): the archive unpacks
// as it does whole, and a failure or a Cancel in a later part takes back the files of the earlier.
TEST_F(ZipUnpack, AnArchiveReadInPartsUnpacksWholeOrLeavesNothing) {
    // Eleven entries with the folder, so parts of three make four parts, and 10.txt is in the last
    // of them.
    std::vector<ZipEntryFixture> entries{{"Grade 5/", ""}};
    // Stored and not deflated, so the content stands in the archive as it is and can be patched
    // below.
    for (int k = 1; k <= 10; ++k)
        entries.push_back({"Grade 5/" + std::to_string(k) + ".txt", std::string(1000 + k, char('a' + k)), ZIP_CM_STORE});
    MakeZip(archive, entries);
    WriteFileBytes(target / "mine.txt", "the folder's own");
    cZip::Limits inParts;
    inParts.entriesAtOnce = 3;
    ASSERT_TRUE(Unzip(inParts)) << why;
    EXPECT_EQ(TreeOf(target).size(), 11u);
    for (int k : {1, 4, 10}) EXPECT_EQ(ReadFileBytes(target / (std::to_string(k) + ".txt")), std::string(1000 + k, char('a' + k)));

    // Clears the unpacked files by name, so mine.txt stays and a file found later must come from
    // the next attempts.
    for (int k = 1; k <= 10; ++k) fs::remove(target / (std::to_string(k) + ".txt"));
    // Changes the last of the 1010 letters of 10.txt to "!". The length stays the same, so the
    // archive's offsets still hold and only the entry's checksum fails. The count of 1 shows that
    // the patch hit this entry and no other.
    ASSERT_EQ(PatchBytes(archive, std::string(1010, char('a' + 10)), std::string(1009, char('a' + 10)) + "!"), 1);
    EXPECT_FALSE(Unzip());
    const std::string whole = why;
    // rfind with position 0 can match only at the start, so this asks whether the reason begins
    // with the entry's name, its folder included.
    EXPECT_EQ(whole.rfind("Grade 5/10.txt: ", 0), 0u) << whole;
    EXPECT_EQ(TreeOf(target), (std::vector<std::string>{"mine.txt"}));
    EXPECT_FALSE(Unzip(inParts));
    // Reading in parts must not show in the reason: it is the same text as for the directory read
    // whole.
    EXPECT_EQ(why, whole);
    EXPECT_EQ(TreeOf(target), (std::vector<std::string>{"mine.txt"}));

    MakeZip(archive, entries);
    // Seven is reached in the third part, when files of the first two are already unpacked and
    // have to be taken back.
    StopAt progress(7);
    cZip zip;
    zip.SetLimits(inParts);
    zip.ZipFileName(archive);
    zip.ReportUnpackingTo(&progress);
    EXPECT_THROW(zip.UnzipToFolder(target), WorkCancelled);
    EXPECT_EQ(TreeOf(target), (std::vector<std::string>{"mine.txt"}));
}

TEST_F(ZipUnpack, OneCommonFolderIsLookedThrough) {
    // The folder that holds the export is dropped from the names. The __MACOSX entry beside it
    // neither counts as a second folder nor is unpacked.
    MakeZip(archive, {{"Grade 5/", ""},
                      {"Grade 5/topics.txt", "1,\"A\"\r\n"},
                      {"Grade 5/AssessmentInfo.txt", "\"G\"\r\n"},
                      {"__MACOSX/Grade 5/._topics.txt", "resource fork"}});
    ASSERT_TRUE(Unzip()) << why;
    EXPECT_EQ(TreeOf(target), (std::vector<std::string>{"AssessmentInfo.txt", "topics.txt"}));
}

TEST_F(ZipUnpack, DeeperFoldersAreNotUnpacked) {
    // With topics.txt at the top there is no common folder to look through. The nested file is
    // passed over and does not fail the unpacking.
    MakeZip(archive, {{"topics.txt", "1,\"A\"\r\n"}, {"extra/deep/file.txt", "x"}});
    ASSERT_TRUE(Unzip()) << why;
    EXPECT_EQ(TreeOf(target), (std::vector<std::string>{"topics.txt"}));
}

TEST_F(ZipUnpack, TotalSizeIsCapped) {
    MakeZip(archive, {{"1.jpg", std::string(6000, 'a')}, {"2.jpg", std::string(6000, 'b')}});
    cZip::Limits limits;
    // Each entry of 6000 bytes fits by itself, and only the sum of 12000 is over.
    limits.maxTotalBytes = 10000;
    EXPECT_FALSE(Unzip(limits));
    EXPECT_TRUE(TreeOf(target).empty()) << "the first entry must not stay";
    // Exactly the sum: the limit itself is still allowed.
    limits.maxTotalBytes = 12000;
    EXPECT_TRUE(Unzip(limits)) << why;
}

TEST_F(ZipUnpack, EntryCountIsCapped) {
    std::vector<ZipEntryFixture> many;
    for (int i = 0; i < 11; ++i) many.push_back({std::to_string(i) + ".txt", "x"});
    MakeZip(archive, many);
    cZip::Limits limits;
    // Eleven entries, one over.
    limits.maxEntries = 10;
    EXPECT_FALSE(Unzip(limits));
    EXPECT_TRUE(TreeOf(target).empty());
}

TEST_F(ZipUnpack, ACorruptedEntryFailsItsCheck) {
    // Stored, so the run of letters can be found in the file; swapping one letter keeps the length
    // and leaves the recorded checksum as it was, which no longer fits.
    MakeZip(archive, {{"topics.txt", "1,\"AAAAAAAAAAAAAAAAAAAA\"\r\n", ZIP_CM_STORE}});
    ASSERT_EQ(PatchBytes(archive, "AAAAAAAAAAAAAAAAAAAA", "AAAAAAAAAABAAAAAAAAA"), 1);
    EXPECT_FALSE(Unzip());
    EXPECT_TRUE(TreeOf(target).empty());
}

// An archive in the 64-bit layout from another writer (every size and offset in its extra field)
// unpacks like any other.
TEST_F(ZipUnpack, AnArchiveInTheZip64LayoutUnpacks) {
    MakeZip64(archive, {{"topics.txt", "1,\"A\"\r\n"}, {"5.jpg", NoiseBytes(70000, 5)}, {"AssessmentInfo.txt", "\"G\"\r\n"}});
    // Checks the fixture first: without the 64-bit end record the test would merely unpack a
    // classic archive.
    ASSERT_EQ(Zip64EntryCount(archive), std::optional<std::uint64_t>(3));
    ASSERT_TRUE(Unzip()) << why;
    EXPECT_EQ(TreeOf(target), (std::vector<std::string>{"5.jpg", "AssessmentInfo.txt", "topics.txt"}));
    EXPECT_EQ(ReadFileBytes(target / "5.jpg"), NoiseBytes(70000, 5));
}

// What a small archive claims in its records is held to the limits of an archive of a million
// questions, and to the disk's free space, before anything is written: not to the classic format's
// 65,535 entries or the old 2 GiB in all.
TEST_F(ZipUnpack, WhatASmallArchiveClaimsIsHeldToTheLimitsOfAMillionQuestionsAndToTheFreeSpace) {
    struct statvfs disk {};
    ASSERT_EQ(::statvfs(target.c_str(), &disk), 0);
    // f_bavail counts in units of f_frsize; f_bsize stands in where a file system reports 0 there.
    const std::uint64_t unit = disk.f_frsize ? disk.f_frsize : disk.f_bsize;
    const std::uint64_t free = static_cast<std::uint64_t>(disk.f_bavail) * unit;
    constexpr std::uint64_t kClaim = JpegProbe::kMaxFileBytes;  // a picture at its limit
    // The smallest number of claims that is more than the free space. Room for 10.5 pictures gives
    // 11, and room for exactly 10 gives 11 too.
    const std::uint64_t beyondFree = free / kClaim + 1;
    if (beyondFree > 100000) GTEST_SKIP() << "the disk has too much free space for a small archive to claim more";
    std::vector<Zip64EntryFixture> pastTheDisk;
    // Each entry holds a single byte and claims a picture of the full size, so the archive stays
    // small whatever it claims.
    for (std::uint64_t i = 1; i <= beyondFree; ++i) pastTheDisk.push_back({std::to_string(i) + ".jpg", "x", kClaim});

    const std::string small = "12,\"Fractions\"\r\n";
    // The first two cases stand on both sides of the entry limit: one more is refused as too many,
    // while the limit itself passes that check and fails on the directory, which has two entries.
    struct Case {
        const char* what;
        std::vector<Zip64EntryFixture> entries;
        std::uint64_t claimedEntries;
        std::string why;  // the ZipError's reason, or its start when it ends in "..."
    } cases[] = {
        {"one entry more than a million questions' archive holds",
         {{"topics.txt", small}, {"1.jpg", "x"}}, Exchange::kMaxArchiveEntries + 1, "too many entries"},
        {"as many entries as it holds, which the directory does not have",
         {{"topics.txt", small}, {"1.jpg", "x"}}, Exchange::kMaxArchiveEntries, "not a readable zip archive: ..."},
        {"a record file over its limit", {{"questions.txt", small, Exchange::kMaxEntryBytes + 1}}, 0,
         "too large: questions.txt"},
        {"a record file past the old 32 MiB, shorter than it says", {{"questions.txt", small, 100ull << 20}}, 0,
         "questions.txt: shorter than declared"},
        {"pictures that add up past the free space", pastTheDisk, 0, "not enough space to unpack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeZip64(archive, c.entries, c.claimedEntries);
        EXPECT_FALSE(Unzip());
        // Three dots at the end ask for a comparison of the beginning only, for reasons that end
        // in the zip library's own words. The size is checked first because size() - 3 would wrap
        // for a shorter text.
        if (c.why.size() > 3 && c.why.compare(c.why.size() - 3, 3, "...") == 0)
            EXPECT_EQ(why.rfind(c.why.substr(0, c.why.size() - 3), 0), 0u) << why;
        else
            EXPECT_EQ(why, c.why);
        // Holds for the entry that turns out shorter than declared as well: what was read of it
        // may not stay behind.
        EXPECT_TRUE(TreeOf(target).empty());
    }
}

}  // namespace
