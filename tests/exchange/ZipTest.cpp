// cZip on real files: what the archives hold, the progress steps, failures, and unpacking.
#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "TestFolder.h"
#include "ZipFixtures.h"
#include "cZip.h"

namespace fs = std::filesystem;

namespace {

class ZipPack : public ::testing::Test {
protected:
    TestFolder tf{true, false};
    ScriptedDialogs dialogs;
    fs::path staged = tf.Path() / "Export";
    fs::path archive = tf.Path() / "out.zip";

    void SetUp() override { fs::create_directory(staged); }

    OneBasedList<fs::path> Stage(const std::vector<std::pair<std::string, std::string>>& files) {
        OneBasedList<fs::path> list;
        for (const auto& [name, data] : files) {
            WriteFileBytes(staged / name, data);
            list.Append(staged / name);
        }
        return list;
    }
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
    ASSERT_TRUE(zip.AddFilesToZip(FourTexts(), progress)) << zip.LastError();
    EXPECT_EQ(EntryNames(archive),
              (std::vector<std::string>{"topics.txt", "subtopics.txt", "questions.txt", "AssessmentInfo.txt"}));
    EXPECT_EQ(EntryData(archive, "topics.txt"), "12,\"Fractions\"\r\n");
    EXPECT_EQ(progress.captions, (std::vector<std::string>{"25%", "50%", "75%", "100%"}));
    EXPECT_EQ(progress.widths, (std::vector<double>{75, 150, 225, 300}));
    EXPECT_EQ(progress.events, 4);
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(RunQuiet("unzip -tq " + Quote(archive)), 0);
    EXPECT_EQ(RunQuiet("zipinfo " + Quote(archive)), 0);
}

TEST_F(ZipPack, EntriesAreWhatWindowsReadsDeflatedWithoutTheUtf8Flag) {
    RecordingProgress progress;
    cZip zip;
    zip.ZipFileName(archive);
    ASSERT_TRUE(zip.AddFilesToZip(FourTexts(), progress)) << zip.LastError();
    const std::string bytes = ReadFileBytes(archive);
    int headers = 0;
    for (std::size_t pos = bytes.find("PK\3\4"); pos != std::string::npos; pos = bytes.find("PK\3\4", pos + 4)) {
        const unsigned flags = static_cast<unsigned char>(bytes[pos + 6]) | (static_cast<unsigned char>(bytes[pos + 7]) << 8);
        const unsigned method = static_cast<unsigned char>(bytes[pos + 8]) | (static_cast<unsigned char>(bytes[pos + 9]) << 8);
        EXPECT_EQ(flags & 0x0800u, 0u) << "UTF-8 flag";
        EXPECT_EQ(flags & 0x0001u, 0u) << "encrypted";
        EXPECT_EQ(method, 8u);
        ++headers;
    }
    EXPECT_EQ(headers, 4);
}

TEST_F(ZipPack, CaptionsAreTheIntegerPartOfThePercentage) {
    struct Case {
        int files;
        std::vector<std::string> captions;
    } cases[] = {{3, {"33%", "66%", "100%"}}, {6, {"16%", "33%", "50%", "66%", "83%", "100%"}}, {1, {"100%"}}};
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> files;
        for (int i = 1; i <= c.files; ++i) files.push_back({std::to_string(i) + ".txt", std::string(100 * i, 'x')});
        RecordingProgress progress;
        cZip zip;
        zip.ZipFileName(archive);
        ASSERT_TRUE(zip.AddFilesToZip(Stage(files), progress));
        EXPECT_EQ(progress.captions, c.captions) << c.files << " files";
    }
}

TEST_F(ZipPack, TextsAndPicturesAreDeflatedAndReadBackByteForByte) {
    std::string picture(70000, '\0');
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>((i * 2654435761u) >> 13);
    OneBasedList<fs::path> files = FourTexts();
    WriteFileBytes(staged / "57.jpg", picture);
    files.Append(staged / "57.jpg");
    RecordingProgress progress;
    cZip zip;
    zip.ZipFileName(archive);
    ASSERT_TRUE(zip.AddFilesToZip(files, progress));
    EXPECT_EQ(EntryMethod(archive, "questions.txt"), ZIP_CM_DEFLATE);
    EXPECT_EQ(EntryMethod(archive, "57.jpg"), ZIP_CM_DEFLATE);
    EXPECT_EQ(EntryData(archive, "57.jpg"), picture);
    EXPECT_EQ(progress.captions.back(), "100%");
    EXPECT_EQ(RunQuiet("unzip -tq " + Quote(archive)), 0);
}

TEST_F(ZipPack, ManyFilesKeepTheirOrderAndContent) {
    // More files than the deflating workers take ahead at once.
    std::vector<std::pair<std::string, std::string>> staged;
    std::vector<std::string> names;
    for (int i = 300; i > 0; --i) {
        staged.push_back({std::to_string(i) + ".jpg", std::string(static_cast<std::size_t>(i) * 97, static_cast<char>(i))});
        names.push_back(std::to_string(i) + ".jpg");
    }
    RecordingProgress progress;
    cZip zip;
    zip.ZipFileName(archive);
    ASSERT_TRUE(zip.AddFilesToZip(Stage(staged), progress)) << zip.LastError();
    EXPECT_EQ(EntryNames(archive), names);
    for (int i : {300, 151, 1}) EXPECT_EQ(EntryData(archive, std::to_string(i) + ".jpg"), staged[300 - i].second);
    ASSERT_EQ(progress.captions.size(), 300u);
    EXPECT_EQ(progress.captions[149], "50%");
    EXPECT_EQ(progress.captions.back(), "100%");
    EXPECT_EQ(RunQuiet("unzip -tq " + Quote(archive)), 0);
}

TEST_F(ZipPack, AnExistingArchiveIsReplaced) {
    MakeZip(archive, {{"old.txt", "old"}, {"topics.txt", "stale"}});
    RecordingProgress progress;
    cZip zip;
    zip.ZipFileName(archive);
    ASSERT_TRUE(zip.AddFilesToZip(FourTexts(), progress)) << zip.LastError();
    EXPECT_EQ(EntryNames(archive).size(), 4u);
    EXPECT_EQ(EntryData(archive, "topics.txt"), "12,\"Fractions\"\r\n");
}

TEST_F(ZipPack, AMissingFileIsAProblem) {
    OneBasedList<fs::path> files = FourTexts();
    files.Append(staged / "999.jpg");
    RecordingProgress progress;
    cZip zip;
    zip.ZipFileName(archive);
    EXPECT_FALSE(zip.AddFilesToZip(files, progress));
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<RecordedMessage>{
                  {"There is a problem creating this export file.  Please try again.", "Export Error"}}));
    EXPECT_TRUE(progress.captions.empty());
}

TEST_F(ZipPack, AnArchiveThatCannotBeCreatedReportsTheError) {
    RecordingProgress progress;
    cZip zip;
    zip.ZipFileName(tf.Path() / "no-such-folder" / "out.zip");
    EXPECT_FALSE(zip.AddFilesToZip(FourTexts(), progress));
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<RecordedMessage>{
                  {"Error 2 (No such file or directory) in procedure AddFilesToZip of Modulo di classe clsZip", ""}}));
}

class ZipUnpack : public ::testing::Test {
protected:
    TestFolder tf{true, false};
    fs::path archive = tf.Path() / "in.zip";
    fs::path target = tf.Path() / "Import";
    void SetUp() override { fs::create_directory(target); }
    bool Unzip(const cZip::Limits& limits = {}) {
        cZip zip;
        zip.SetLimits(limits);
        zip.ZipFileName(archive);
        const bool ok = zip.UnzipToFolder(target);
        why = zip.LastError();
        return ok;
    }
    std::string why;
};

TEST_F(ZipUnpack, PlainArchiveUnpacksWithItsNames) {
    const std::string big(200000, 'q');
    MakeZip(archive, {{"topics.txt", "1,\"A\"\r\n"}, {"5.JPG", big, ZIP_CM_STORE}, {"Notes/", ""}});
    ASSERT_TRUE(Unzip()) << why;
    EXPECT_EQ(TreeOf(target), (std::vector<std::string>{"5.JPG", "topics.txt"}));
    EXPECT_EQ(ReadFileBytes(target / "5.JPG"), big);
}

TEST_F(ZipUnpack, OneCommonFolderIsLookedThrough) {
    MakeZip(archive, {{"Grade 5/", ""},
                      {"Grade 5/topics.txt", "1,\"A\"\r\n"},
                      {"Grade 5/AssessmentInfo.txt", "\"G\"\r\n"},
                      {"__MACOSX/Grade 5/._topics.txt", "resource fork"}});
    ASSERT_TRUE(Unzip()) << why;
    EXPECT_EQ(TreeOf(target), (std::vector<std::string>{"AssessmentInfo.txt", "topics.txt"}));
}

TEST_F(ZipUnpack, DeeperFoldersAreNotUnpacked) {
    MakeZip(archive, {{"topics.txt", "1,\"A\"\r\n"}, {"extra/deep/file.txt", "x"}});
    ASSERT_TRUE(Unzip()) << why;
    EXPECT_EQ(TreeOf(target), (std::vector<std::string>{"topics.txt"}));
}

TEST_F(ZipUnpack, TotalSizeIsCapped) {
    MakeZip(archive, {{"1.jpg", std::string(6000, 'a')}, {"2.jpg", std::string(6000, 'b')}});
    cZip::Limits limits;
    limits.maxTotalBytes = 10000;
    EXPECT_FALSE(Unzip(limits));
    EXPECT_TRUE(TreeOf(target).empty()) << "the first entry must not stay";
    limits.maxTotalBytes = 12000;
    EXPECT_TRUE(Unzip(limits)) << why;
}

TEST_F(ZipUnpack, EntryCountIsCapped) {
    std::vector<ZipEntrySpec> many;
    for (int i = 0; i < 11; ++i) many.push_back({std::to_string(i) + ".txt", "x"});
    MakeZip(archive, many);
    cZip::Limits limits;
    limits.maxEntries = 10;
    EXPECT_FALSE(Unzip(limits));
    EXPECT_TRUE(TreeOf(target).empty());
}

TEST_F(ZipUnpack, ACorruptedEntryFailsItsCheck) {
    MakeZip(archive, {{"topics.txt", "1,\"AAAAAAAAAAAAAAAAAAAA\"\r\n", ZIP_CM_STORE}});
    ASSERT_EQ(PatchBytes(archive, "AAAAAAAAAAAAAAAAAAAA", "AAAAAAAAAABAAAAAAAAA"), 1);
    EXPECT_FALSE(Unzip());
    EXPECT_TRUE(TreeOf(target).empty());
}

}  // namespace
