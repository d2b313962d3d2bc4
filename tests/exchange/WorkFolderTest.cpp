// The private working folders of the import: one per run, never shared, removed with what they
// hold, and those of a killed run removed by the next.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "exchange/ArchiveImport.h"
#include "ExchangeFixture.h"
#include "platform/Paths.h"
#include "exchange/WorkFolder.h"
#include "exchange/cZip.h"

namespace fs = std::filesystem;

namespace {

// Runs cWorkFolder against a real program folder and judges it by what is left on disk. Folders()
// lists the directory itself instead of asking cWorkFolder, so a leftover shows up whatever that
// class believes.
class WorkFolders : public ExchangeFixture {
protected:
    std::vector<std::string> Folders() const {
        std::vector<std::string> names;
        // rfind with position 0 matches only at the start of the name, so ".import-abc123" and
        // ".import.new-k1ll3d" both count while ".bank-import-abc123" does not.
        for (const auto& e : fs::directory_iterator(tf.Path()))
            if (e.path().filename().string().rfind(".import", 0) == 0) names.push_back(e.path().filename().string());
        return names;
    }
};

TEST_F(WorkFolders, TwoRunsInterleavedEachReadTheirOwnUnpackedArchive) {
    ArchiveFixture x, y;
    x.info = "\"X\"\r\n", x.topics = "1,\"From X\"\r\n", x.questions = "5,1,\"x answer\",0\r\n";
    // Both archives use question number 5 and the picture name 5.jpg and differ only in content,
    // so if the runs shared a folder, y's files would replace x's and the checks at the end would
    // see it.
    x.pictures = {{"5.jpg", SampleJpeg(1)}};
    y.info = "\"Y\"\r\n", y.topics = "1,\"From Y\"\r\n", y.questions = "5,1,\"y answer\",0\r\n";
    y.pictures = {{"5.jpg", SampleJpeg(2)}};
    MakeZip(archives / "x.zip", x.Entries());
    MakeZip(archives / "y.zip", y.Entries());

    // Folder a is filled before b exists and imported only after b is gone, which puts y's whole
    // run between the two halves of x's.
    cWorkFolder a(tf.Path(), "import");
    cZip unzipX;
    unzipX.ZipFileName(archives / "x.zip");
    ASSERT_NO_THROW(unzipX.UnzipToFolder(a.Path()));
    {
        cWorkFolder b(tf.Path(), "import");
        EXPECT_NE(a.Path(), b.Path());
        // The mask drops the set-id and sticky bits; what remains must be exactly 0700, with
        // nothing for group or others.
        EXPECT_EQ(fs::status(b.Path()).permissions() & fs::perms::all, fs::perms::owner_all);
        cWorkFolder::RemoveAbandoned(tf.Path(), "import");  // both in use: both stay
        cZip unzipY;
        unzipY.ZipFileName(archives / "y.zip");
        ASSERT_NO_THROW(unzipY.UnzipToFolder(b.Path()));
        cArchiveImport importY;
        importY.ImportAssessment("B", b.Path());
    }
    EXPECT_EQ(Folders().size(), 1u) << "the finished run's folder is gone";
    cArchiveImport importX;
    importX.ImportAssessment("A", a.Path());
    EXPECT_EQ(Rows("select a.AssessmentName || ':' || t.Topic || ':' || q.Answer from Questions q join Topics t on "
                   "t.TopicID = q.TopicID join Assessments a on a.AssessmentNum = q.AssessmentNum order by a.AssessmentName"),
              (std::vector<std::string>{"A:From X:x answer", "B:From Y:y answer"}));
    // The picture is looked up by the index the import gave the question, and it must hold the
    // bytes of seed 1 although y's 5.jpg was imported first.
    EXPECT_EQ(ReadFileBytes(Paths::FindPictureFile(importX.ImportQuestions[1].NewSOLIndex)), SampleJpeg(1));
}

TEST_F(WorkFolders, RemovedWithEverythingInItButNothingALinkPointsTo) {
    const fs::path outside = archives / "keep.txt";
    WriteFileBytes(outside, "keep");
    fs::path made;
    {
        cWorkFolder work(tf.Path(), "import");
        made = work.Path();
        WriteFileBytes(work.Path() / "topics.txt", "1,\"x\"\r\n");
        fs::create_directory(work.Path() / "sub");
        WriteFileBytes(work.Path() / "sub" / "deeper.txt", "x");
        fs::create_symlink(outside, work.Path() / "link.txt");
        // A removal that followed this link would empty the archives folder and take keep.txt with
        // it.
        fs::create_directory_symlink(archives, work.Path() / "dirlink");
    }
    // symlink_status does not follow links, so even a dangling link left at this path would count
    // as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(made)));
    EXPECT_EQ(ReadFileBytes(outside), "keep");
    EXPECT_TRUE(fs::exists(archives / "keep.txt"));
    EXPECT_TRUE(Folders().empty());
}

TEST_F(WorkFolders, TheFolderOfAKilledRunIsRemovedByTheNextOneAndOnlyThen) {
    int pipeFds[2];
    // The pipe carries the path of the child's folder to the parent and also tells it that the
    // folder is ready.
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child never returns into the test runner: it exits at once or pauses until it is killed.
    // So no destructor removes its folder, and the remaining tests do not run twice.
    if (child == 0) {
        ::close(pipeFds[0]);
        cWorkFolder work(tf.Path(), "import");
        const std::string p = work.Path().string();
        // The temporary stream is closed at the end of this statement, so the file is on disk
        // before the path is sent.
        std::ofstream(work.Path() / "questions.txt") << "unpacked";
        if (::write(pipeFds[1], p.data(), p.size()) < 0) ::_exit(1);
        ::close(pipeFds[1]);
        for (;;) ::pause();
    }
    ::close(pipeFds[1]);
    char buffer[4096];
    // Blocks until the child has written. The parent's own write end is closed by now, so a child
    // that died early gives 0 here instead of a wait without end.
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    ::close(pipeFds[0]);
    ASSERT_GT(n, 0);
    const fs::path theirs(std::string(buffer, static_cast<std::size_t>(n)));

    // A second living folder, owned by the sweeping process itself; it has to outlast both sweeps.
    cWorkFolder mine(tf.Path(), "import");
    cWorkFolder::RemoveAbandoned(tf.Path(), "import");
    EXPECT_TRUE(fs::exists(theirs / "questions.txt")) << "a living run's folder stays";

    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // waitpid has returned, so the child is gone before the second sweep, and this check tells the
    // kill from the child's own _exit(1).
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(fs::exists(theirs)) << "a killed run cannot clean up";
    cWorkFolder::RemoveAbandoned(tf.Path(), "import");
    EXPECT_FALSE(fs::exists(theirs));
    EXPECT_TRUE(fs::exists(mine.Path()));
    // Other names in the program folder are not touched.
    EXPECT_TRUE(fs::exists(tf.Store()));
    EXPECT_TRUE(fs::exists(Paths::PictureFolder()));
}

// A run killed between making its folder and naming it leaves the folder under its pending name;
// a later sweep takes it once it is old enough that no run can still be making it, and leaves
// other tags' folders alone.
TEST_F(WorkFolders, APendingFolderOfAKilledRunIsRemovedOnceOld) {
    const fs::path old = tf.Path() / ".import.new-k1ll3d";
    const fs::path fresh = tf.Path() / ".import.new-m4k1ng";
    const fs::path otherTag = tf.Path() / ".bank-import.new-0ld0ld";
    // The inner folders come before the times are set, because creating an entry in a folder
    // renews that folder's modification time.
    for (const fs::path& p : {old, fresh, otherTag}) fs::create_directories(p / "inner");
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(old, longAgo);
    // Just as old as the first folder, so only its tag can be what spares it.
    fs::last_write_time(otherTag, longAgo);
    cWorkFolder::RemoveAbandoned(tf.Path(), "import");
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(fresh)) << "a folder being made just now stays";
    EXPECT_TRUE(fs::exists(otherTag));
    EXPECT_TRUE(cWorkFolder::IsWorkFolderName(".import-abc123", "import"));
    // The name contains "import-abc123", but the tag has to follow the leading dot directly.
    EXPECT_FALSE(cWorkFolder::IsWorkFolderName(".bank-import-abc123", "import"));
}

}  // namespace
