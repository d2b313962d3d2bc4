// Moodle XML through the export and import windows: the second file type of their dialogs, the
// file written or read, and the messages (the archive's, with a line added for what did not come
// in).
#include <QPushButton>

#include "ExchangeFixture.h"
#include "MoodleFileReader.h"
#include "exchange/frmExport.h"
#include "exchange/frmImport.h"
#include "platform/Paths.h"
#include "store/BankWrites.h"
#include "store/StoreConnection.h"
#include "store/modMain.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = QUIZLOOM_MOODLE_FIXTURES;
// The tests compare a filter string whole, so adding, renaming or reordering a type in the dialogs
// needs the same change here. The two lists differ: the Anki package is offered for export and not
// for import.
const char* kExportTypes = "Zip Files (*.zip);;Anki Package (*.apkg);;Moodle XML (*.xml)";
const char* kImportTypes = "Zip Files (*.zip);;Moodle XML (*.xml)";
const RecordedMessage kExported{"Export was successful.", "Export Complete"};

// Holds what the export and import tests share: a small bank, the picture bytes expected back from
// it, and one import window. Answers for dialogs are queued first and the window's click handler
// is called after, because the handler uses them while it runs.
class MoodleWindows : public ExchangeFixture {
protected:
    // Runs while importWindow still exists, since googletest calls TearDown before it destroys the
    // fixture and its members.
    void TearDown() override { modMain::ResetState(); }

    // One assessment of two questions with pictures.
    void MakeBank() {
        // Rows are made from the top down because each lower row takes the keys of those above it.
        const auto a = AddAssessmentRow("Grade 5");
        const auto t = AddTopicRow(a, "Fractions");
        const auto s = AddSubtopicRow(t, a, "Adding");
        // Counts from 1 so that the answers are "a1" and "a2", the numbers ExpectMoodleFile builds
        // from its own index.
        for (int k = 1; k <= 2; ++k) {
            const auto q = AddQuestionRow(t, s, a, "a" + std::to_string(k));
            pictures[q] = AddPicture(q, k);
        }
    }
    // Makes a new export window for each call, so a test can export several times without carrying
    // over window state. An empty type uses the one-argument AnswerFile, which leaves the chosen
    // file type unstated.
    void ExportAs(const std::string& answer, const std::string& type = {}) {
        frmExport window;
        window.show();
        window.Form_Load();
        if (type.empty()) dialogs.AnswerFile(answer);
        else dialogs.AnswerFile(answer, type);
        window.cmdExport_Click();
    }
    // Checks a written file against MakeBank's rows. An ASSERT that fails here leaves this helper
    // and not the calling test, which goes on to its next line.
    void ExpectMoodleFile(const fs::path& file) {
        const MoodleFile m = ReadMoodleFile(file);
        EXPECT_EQ(m.root, "quiz");
        // Two questions give three entries, because the category is written as an entry of its own
        // ahead of them.
        ASSERT_EQ(m.questions.size(), 3u);
        EXPECT_EQ(m.questions[0].category, "$course$/top/Grade 5/Fractions/Adding");
        // Entry 0 is the category, so the questions start at 1: entry 1 must hold "a1" and entry 2
        // "a2", with one picture each.
        for (std::size_t i = 1; i < 3; ++i) {
            ASSERT_EQ(m.questions[i].files.size(), 1u);
            EXPECT_EQ(m.questions[i].answers.at(0).text, "a" + std::to_string(i));
        }
        // The map is ordered by question key, so begin() is the picture of the lower key and
        // rbegin() that of the higher. This matches the file as long as questions are written in
        // key order.
        EXPECT_EQ(m.questions[1].files[0].bytes, pictures.begin()->second);
        EXPECT_EQ(m.questions[2].files[0].bytes, pictures.rbegin()->second);
    }

    // Picture bytes by question key, filled by MakeBank. It must stay an ordered map, as the tests
    // take its first and last items for the first and second question.
    std::map<std::int32_t, std::string> pictures;
    frmImport importWindow;
};

// Builds the completion text up to its last count, with no line end after it, so a caller that
// expects a further line adds "\r\n" and the line itself.
std::string Completion(int topics, int subtopics, int questions) {
    return "Import was successful.\r\n\r\nTopics Imported: " + std::to_string(topics) +
           "\r\nSubtopics Imported: " + std::to_string(subtopics) +
           "\r\nQuestions Imported: " + std::to_string(questions);
}

}  // namespace

TEST_F(MoodleWindows, TheExportDialogOffersMoodleXmlAfterZipAndWritesIt) {
    MakeBank();
    ExportAs((archives / "grade5.xml").string());
    EXPECT_EQ(dialogs.lastFileFilter, kExportTypes);
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{kExported}));
    ExpectMoodleFile(archives / "grade5.xml");
    EXPECT_TRUE(PrivateFoldersIn(tf.Path()).empty());
}

// The Moodle file is written question by question in a progress window; a Cancel at any of them
// writes no file (nor a temporary one), leaves an older one as it was and says nothing.
TEST_F(MoodleWindows, AMoodleExportCountsItsQuestionsAndACancelWritesNothing) {
    MakeBank();
    WriteFileBytes(archives / "grade5.xml", "older");
    // Two questions are counted 0, 1, 2, so the last round cancels when both are already done.
    // Even then the older file has to stay.
    for (const std::int64_t step : {std::int64_t{0}, std::int64_t{1}, std::int64_t{2}}) {
        SCOPED_TRACE("Cancel at question " + std::to_string(step));
        dialogs.ClearMessages();
        dialogs.CancelProgressAt(step);
        ExportAs((archives / "grade5.xml").string());
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.Messages().front().text;
        EXPECT_TRUE(ReadFileBytes(archives / "grade5.xml") == "older");
        // The whole folder is compared, so a temporary file left beside the older one would fail
        // here.
        EXPECT_EQ(TreeOf(archives), (std::vector<std::string>{"grade5.xml"}));
        EXPECT_TRUE(PrivateFoldersIn(tf.Path()).empty());
        ASSERT_FALSE(dialogs.Progresses().empty());
        EXPECT_TRUE(dialogs.Progresses().back().cancelled);
    }
    // No new cancel is set for this export. It must reach step 2 of 2, the very step cancelled in
    // the last round, so a cancel that outlived its own run would show here.
    dialogs.ClearMessages();
    ExportAs((archives / "grade5.xml").string());
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{kExported}));
    ExpectMoodleFile(archives / "grade5.xml");
    EXPECT_EQ(dialogs.Progresses().back().steps.back(), (std::pair<std::int64_t, std::int64_t>{2, 2}));
}

TEST_F(MoodleWindows, TheChosenTypeGivesANameWithoutExtensionItsOwn) {
    MakeBank();
    ExportAs((archives / "chosen").string(), "Moodle XML (*.xml)");
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{kExported}));
    ExpectMoodleFile(archives / "chosen.xml");
    EXPECT_FALSE(fs::exists(archives / "chosen.zip"));
    // Replacing the file the name now means is asked first, as for an archive.
    dialogs.ClearMessages();
    WriteFileBytes(archives / "chosen.xml", "older");
    // The answer is queued before the click. With No, the question is the one message recorded:
    // neither a completion nor an error follows it.
    dialogs.AnswerNo();
    ExportAs((archives / "chosen").string(), "Moodle XML (*.xml)");
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{{"chosen.xml already exists.\nDo you want to replace it?",
                                                                 "Confirm Save As", MsgButtons::YesNo}}));
    EXPECT_EQ(ReadFileBytes(archives / "chosen.xml"), "older");
    // The default type is the archive, as before.
    dialogs.ClearMessages();
    ExportAs((archives / "plain").string(), "Zip Files (*.zip)");
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{kExported}));
    // Six entries are the four record files and two pictures. The bank's texts all fit
    // Windows-1252, so no entry with exact texts is added.
    EXPECT_EQ(EntryNames(archives / "plain.zip").size(), 6u);
}

TEST_F(MoodleWindows, ATextXmlCannotCarryStopsTheExportWithWhyAndKeepsTheOlderFile) {
    MakeBank();
    // The character is bound as a parameter and reaches the row unchanged. XML 1.0 has no way to
    // write U+0007, not even as a character reference, so the export cannot get round it by
    // escaping.
    Store().Execute("Update Questions Set Answer = ? where SOLIndex = " + std::to_string(pictures.begin()->first),
                    {std::string("bell \x07 here")});
    WriteFileBytes(archives / "bell.xml", "older");
    ExportAs((archives / "bell.xml").string());
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].title, "Export Error");
    // rfind with position 0 can match only at the start, so a result of 0 means the message begins
    // with this line. The reason after it is checked separately.
    EXPECT_EQ(dialogs.Messages()[0].text.rfind("There was an error creating this export file.\r\n", 0), 0u)
        << dialogs.Messages()[0].text;
    EXPECT_NE(dialogs.Messages()[0].text.find("U+0007"), std::string::npos) << dialogs.Messages()[0].text;
    EXPECT_EQ(ReadFileBytes(archives / "bell.xml"), "older");
    EXPECT_TRUE(PrivateFoldersIn(tf.Path()).empty());
}

TEST_F(MoodleWindows, TheImportWindowReadsAMoodleFileAndSaysWhatDidNotComeIn) {
    const fs::path file = Paths::ImportFolder() / "biology.xml";
    fs::create_directories(Paths::ImportFolder());
    fs::copy_file(kFixtures / "biology-course.xml", file);
    dialogs.AnswerFile(file.string());
    dialogs.AnswerInput("Biology");
    importWindow.cmdImport_Click();
    EXPECT_EQ(dialogs.lastFileFilter, kImportTypes);
    EXPECT_EQ(dialogs.lastInputPreset, "Default for Biology 7");
    // The file's eleven questions are split into 4 imported and 7 not, and the seven reasons of 1
    // each add up to that 7. Only the last message is compared, since the name prompt is recorded
    // before it.
    EXPECT_EQ(dialogs.Messages().back(),
              (RecordedMessage{Completion(2, 4, 4) +
                                   "\r\nQuestions Not Imported: 7 (multichoice 1, truefalse 1, matching 1, essay 1, "
                                   "cloze 1, description 1, shortanswer without a fully correct answer 1)",
                               "Import Complete"}));
    EXPECT_EQ(Count("select count(*) from Questions where Available = true"), 4);
    // The import folder must hold just the file copied in, so a working folder left there would
    // fail.
    EXPECT_EQ(TreeOf(Paths::ImportFolder()), (std::vector<std::string>{"biology.xml"}));
    // A file without a category suggests its own name.
    dialogs.ClearMessages();
    const fs::path measures = Paths::ImportFolder() / "Measures.xml";
    fs::copy_file(kFixtures / "contexts-and-formats.xml", measures);
    dialogs.AnswerFile(measures.string());
    dialogs.AnswerInput("Measures");
    importWindow.cmdImport_Click();
    EXPECT_EQ(dialogs.lastInputPreset, "Measures");
    // The counts are those of this import alone, though the first assessment is still in the
    // store. With nothing left out, no line is added after them.
    EXPECT_EQ(dialogs.Messages().back(), (RecordedMessage{Completion(5, 5, 6), "Import Complete"}));
}

// The import of a Moodle file counts its bytes as it reads them, up to the file's size; a Cancel at
// its start or midway leaves no row, no picture and no folder of its own, and says nothing more.
TEST_F(MoodleWindows, AMoodleImportCountsItsBytesAndACancelLeavesNothing) {
    const fs::path file = Paths::ImportFolder() / "biology.xml";
    fs::create_directories(Paths::ImportFolder());
    fs::copy_file(kFixtures / "biology-course.xml", file);
    const auto size = static_cast<std::int64_t>(fs::file_size(file));
    for (const std::int64_t step : {std::int64_t{0}, size / 2}) {
        SCOPED_TRACE("Cancel at byte " + std::to_string(step));
        dialogs.ClearMessages();
        dialogs.AnswerFile(file.string());
        dialogs.AnswerInput("Biology");
        dialogs.CancelProgressAt(step);
        importWindow.cmdImport_Click();
        // The name prompt is the only message, so the Cancel is followed by neither a completion
        // nor an error.
        EXPECT_EQ(dialogs.MessageTexts(), (std::vector<std::string>{"What do you want to call the import assessment?"}));
        for (const char* table : {"Assessments", "Topics", "Subtopics", "Questions"})
            EXPECT_EQ(Count(std::string("select count(*) from ") + table), 0) << table;
        EXPECT_TRUE(TreeOf(Paths::PictureFolder()).empty());
        for (const auto& e : fs::directory_iterator(tf.Path())) {  // no working folder left
            const std::string n = e.path().filename().string();
            // The store's file is matched by its beginning, which also lets through files SQLite
            // may keep beside it, such as a name ending in -journal. Any other new name in the
            // folder fails.
            EXPECT_TRUE(n == "Files" || n == "Import" || n == "archives" || n.rfind("Quizloom.mdb", 0) == 0) << n;
        }
        ASSERT_FALSE(dialogs.Progresses().empty());
        EXPECT_TRUE(dialogs.Progresses().back().cancelled);
        // The same window serves the next round and the full import below, so a Cancel must leave
        // it usable.
        EXPECT_TRUE(importWindow.isEnabled());
    }
    dialogs.ClearMessages();
    dialogs.AnswerFile(file.string());
    dialogs.AnswerInput("Biology");
    importWindow.cmdImport_Click();
    EXPECT_EQ(dialogs.Messages().back().title, "Import Complete");
    EXPECT_EQ(Count("select count(*) from Questions where Available = true"), 4);
    const RecordedProgress& read = dialogs.Progresses().back();
    EXPECT_FALSE(read.cancelled);
    ASSERT_FALSE(read.steps.empty());
    // Starting at -1 lets a first report of 0 bytes pass. Equal counts in a row are accepted, a
    // falling one is not: 0, 500, 500 passes and 0, 500, 400 fails.
    std::int64_t last = -1;
    for (const auto& [done, total] : read.steps) {
        EXPECT_GE(done, last);
        EXPECT_EQ(total, size);
        last = done;
    }
    EXPECT_EQ(read.steps.back(), (std::pair<std::int64_t, std::int64_t>{size, size}));
}

TEST_F(MoodleWindows, ARefusedFileGivesTheImportErrorWithItsReason) {
    fs::create_directories(Paths::ImportFolder());
    const fs::path laughs = Paths::ImportFolder() / "laughs.xml";
    WriteFileBytes(laughs, "<?xml version=\"1.0\"?>\n<!DOCTYPE quiz [ <!ENTITY a \"aaaaaaaa\"> ]>\n<quiz>&a;</quiz>");
    // No name is queued, and the single message expected below is the error: the file must be
    // refused before the name is asked.
    dialogs.AnswerFile(laughs.string());
    importWindow.cmdImport_Click();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].title, "Import Error");
    EXPECT_EQ(dialogs.Messages()[0].text.rfind("There was an error importing the file.\r\n", 0), 0u)
        << dialogs.Messages()[0].text;
    EXPECT_NE(dialogs.Messages()[0].text.find("document type"), std::string::npos);

    dialogs.ClearMessages();
    const fs::path page = Paths::ImportFolder() / "page.xml";
    // This page is well-formed XML, so it is its content that is refused, with the general message
    // in place of a parser's reason.
    WriteFileBytes(page, "<?xml version=\"1.0\"?>\n<html><body>not questions</body></html>");
    dialogs.AnswerFile(page.string());
    importWindow.cmdImport_Click();
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<RecordedMessage>{
                  {"This file does not appear to be a compatiable export file.  Import will be aborted.", "Import Error"}}));
    EXPECT_EQ(Count("select count(*) from Assessments"), 0);
}

TEST_F(MoodleWindows, AStoreThatMayOnlyBeReadIsSaidSoAndNothingIsMade) {
    fs::create_directories(Paths::ImportFolder());
    const fs::path file = Paths::ImportFolder() / "biology.xml";
    fs::copy_file(kFixtures / "biology-course.xml", file);
    // SQLite then refuses writes on this connection but still answers queries. The setting lasts
    // until it is set back to 0 below.
    Store().Execute("PRAGMA query_only = 1");
    dialogs.AnswerFile(file.string());
    dialogs.AnswerInput("Biology");
    importWindow.cmdImport_Click();
    EXPECT_EQ(dialogs.Messages().back(), (RecordedMessage{BankWrites::RefusedMessage, "Import Error"}));
    Store().Execute("PRAGMA query_only = 0");
    EXPECT_EQ(Count("select count(*) from Assessments"), 0);
    EXPECT_TRUE(TreeOf(Paths::PictureFolder()).empty());
}
