// Export and import on both engines: rows through the bank's writes, pictures where the bank
// keeps them (Files/, or the server's Pictures table in the import's one transaction); a failed
// import leaves nothing visible and no pictures; a reader is refused in plain words; the server
// lost in the middle of an import; an import and saves by other programs at the same time;
// questions whose topic or subtopic the archive lacks, and texts holding NUL characters, through
// the window and through quizloom-bank.
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "exchange/ArchiveImport.h"
#include "exchange/ArchiveText.h"
#include "store/BankWrites.h"
#include "EngineBank.h"
#include "ExchangeFixture.h"
#include "ToolRun.h"
#include "platform/Paths.h"
#include "store/PictureStore.h"
#include "capture/QuestionSave.h"
#include "deck/DeckDraw.h"
#include "store/StoreConnection.h"
#include "exchange/frmExport.h"
#include "exchange/frmImport.h"
#include "store/modMain.h"

namespace fs = std::filesystem;

namespace {

// The window's failure message: its own text, then the reason on a line of its own.
RecordedMessage ImportError(const std::string& reason) {
    return {"There was an error importing the file.\r\n" + reason, "Import Error"};
}

// Messages are compared whole, so the blank line and each "\r\n" must match the window's text
// exactly.
std::string Completion(int topics, int subtopics, int questions) {
    return "Import was successful.\r\n\r\nTopics Imported: " + std::to_string(topics) +
           "\r\nSubtopics Imported: " + std::to_string(subtopics) +
           "\r\nQuestions Imported: " + std::to_string(questions);
}

// Counts the direct entries, subfolders included, and throws if the folder does not exist.
std::size_t FilesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// An archive of n questions over two topics and three subtopics; the picture of the question
// with answer "a<k>" is SampleJpeg(k).
ArchiveFixture Archive(int n, const std::string& name = "Grade 5") {
    ArchiveFixture a;
    a.topics = "40,\"Fractions\"\r\n41,\"Maps\"\r\n";
    a.subtopics = "40,\"Adding\",70\r\n40,\"Halves\",71\r\n41,\"Rivers\",72\r\n";
    for (int k = 0; k < n; ++k) {
        const int sub = 70 + k % 3;
        const int topic = sub == 72 ? 41 : 40;
        a.questions += std::to_string(900 + k) + "," + std::to_string(topic) + ",\"a" + std::to_string(k) + "\"," +
                       std::to_string(sub) + "\r\n";
        a.pictures[std::to_string(900 + k) + ".jpg"] = SampleJpeg(k);
    }
    a.info = "\"" + name + "\"\r\n";
    return a;
}

class ExchangeOn : public ::testing::TestWithParam<std::string> {
protected:
    // The state of modMain is global and would reach into the next test. TearDown runs before the
    // members are destroyed, so the bank still exists at this point.
    void TearDown() override { modMain::ResetState(); }

    fs::path Write(const ArchiveFixture& contents, const std::string& name = "in.zip") {
        fs::create_directories(archives);
        const fs::path p = archives / name;
        MakeZip(p, contents.Entries());
        return p;
    }
    void Import(const fs::path& archive, const std::string& name) {
        dialogs.AnswerFile(archive.string());
        dialogs.AnswerInput(name);
        importWindow.cmdImport_Click();
    }
    std::string Scalar(const std::string& sql) const { return bank.Scalar(sql); }
    // The message boxes shown (the name prompts left out).
    std::vector<RecordedMessage> Shown() const {
        std::vector<RecordedMessage> shown;
        for (const RecordedMessage& m : dialogs.Messages())
            if (m.title != "Assessment Name") shown.push_back(m);
        return shown;
    }
    std::size_t PicturesKept() const {
        return bank.OnServer() ? std::stoul(Scalar("select count(*) from Pictures")) : FilesIn(bank.Folder().Files());
    }
    // Every visible question's picture is the archive's picture of its answer.
    void ExpectEachQuestionHasItsPicture() {
        for (Recordset rs = Store().Query("Select q.SOLIndex, q.Answer from Questions q join Assessments a on "
                                          "a.AssessmentNum = q.AssessmentNum where q.Available = true and a.Available = true");
             !rs.Eof(); rs.MoveNext()) {
            const std::int32_t key = rs.Fields("SOLIndex").AsLong();
            const std::string answer = rs.Fields("Answer").AsString();
            ASSERT_EQ(answer[0], 'a');
            EXPECT_EQ(Pictures().Read(key).value_or("none"), SampleJpeg(std::stoi(answer.substr(1)))) << key;
        }
    }

    // The bank must stay declared first: archives is initialised from its folder, and members are
    // destroyed in reverse order, so the window and the dialogs go before the bank does.
    EngineBank bank{GetParam()};
    fs::path archives = bank.Folder().Path() / "archives";
    ScriptedDialogs dialogs;
    frmImport importWindow;
};

}  // namespace

// The engine's name becomes the end of each test's name; without the lambda the tests would only
// be numbered.
INSTANTIATE_TEST_SUITE_P(Engines, ExchangeOn, ::testing::ValuesIn(EngineNames()),
                         [](const auto& info) { return info.param; });

TEST_P(ExchangeOn, AnImportPutsRowsAndPicturesWhereTheBankKeepsThem) {
    BankWrites::AddAssessment("Existing");
    Import(Write(Archive(7)), "Grade 5 copy");
    EXPECT_EQ(Shown(), (std::vector<RecordedMessage>{{Completion(2, 3, 7), "Import Complete"}}));
    // The name typed in the window decides: the archive's own AssessmentInfo.txt says "Grade 5",
    // yet the row is found as "Grade 5 copy".
    const std::string a = Scalar("select AssessmentNum from Assessments where AssessmentName = 'Grade 5 copy'");
    EXPECT_EQ(Scalar("select count(*) from Questions where Available = true and AssessmentNum = " + a), "7");
    // Links translated to this bank's keys.
    EXPECT_EQ(Scalar("select count(*) from Questions q join Subtopics s on s.SubtopicNum = q.SubtopicNum join Topics t "
                     "on t.TopicID = s.TopicID where q.TopicID = t.TopicID and t.AssessmentNum = " + a),
              "7");
    ExpectEachQuestionHasItsPicture();
    EXPECT_EQ(PicturesKept(), 7u);
    if (bank.OnServer()) {
        EXPECT_EQ(FilesIn(bank.Folder().Files()), 0u) << "a server's pictures stay out of Files/";
    }
    EXPECT_FALSE(Store().InTransaction());
}

TEST_P(ExchangeOn, AFailedImportLeavesNothingVisibleAndNoPictures) {
    ArchiveFixture contents = Archive(6);
    contents.pictures.erase("904.jpg");
    Import(Write(contents), "Broken");
    EXPECT_EQ(Shown(), (std::vector<RecordedMessage>{ImportError("Picture missing: 904.jpg")}));
    EXPECT_EQ(Scalar("select count(*) from Assessments where Available = true"), "0");
    EXPECT_EQ(PicturesKept(), 0u);
    if (bank.OnServer()) {
        // The pictures were rows of the same transaction: it is rolled back whole.
        EXPECT_EQ(Scalar("select count(*) from Questions"), "0");
    } else {
        // The rows up to the failing question stay, hidden with their assessment.
        EXPECT_EQ(Scalar("select count(*) from Questions"), "5");
    }
    EXPECT_FALSE(Store().InTransaction());
    // The next import works.
    dialogs.ClearMessages();
    Import(Write(Archive(3)), "Whole");
    EXPECT_EQ(Shown(), (std::vector<RecordedMessage>{{Completion(2, 3, 3), "Import Complete"}}));
    ExpectEachQuestionHasItsPicture();
    EXPECT_EQ(PicturesKept(), 3u);
}

// A Cancel at a step of the import is a failure that leaves nothing: on a server, as on a store
// file, every row and picture of the import goes, and nothing is said of it.
TEST_P(ExchangeOn, ACancelledImportLeavesNoRowAndNoPicture) {
    for (const std::int64_t step : {1, 20, 40}) {
        SCOPED_TRACE("Cancel at step " + std::to_string(step));
        dialogs.ClearMessages();
        dialogs.LetProgressFinish();  // the unpacking
        dialogs.CancelProgressAt(step);
        Import(Write(Archive(40)), "Cancelled");
        EXPECT_TRUE(Shown().empty());
        for (const char* table : {"Assessments", "Topics", "Subtopics", "Questions"})
            EXPECT_EQ(Scalar(std::string("select count(*) from ") + table), "0") << table;
        EXPECT_EQ(PicturesKept(), 0u);
        EXPECT_FALSE(Store().InTransaction());
    }
    dialogs.ClearMessages();
    Import(Write(Archive(3)), "Whole");
    EXPECT_EQ(Shown(), (std::vector<RecordedMessage>{{Completion(2, 3, 3), "Import Complete"}}));
    ExpectEachQuestionHasItsPicture();
    EXPECT_EQ(PicturesKept(), 3u);
}

// Pictures are checked and placed on several threads at once; a failed import still names the
// failure of the first record that has one, and leaves no picture behind.
TEST_P(ExchangeOn, AFailedImportNamesTheFirstFailingRecord) {
    struct Case {
        const char* label;
        int bad, missing;  // the question (0-based) whose picture is no JPEG, or is missing
        std::string expected;
    };
    const Case cases[] = {
        {"a damaged picture before a missing one", 25, 30, "925.jpg is not a JPEG picture"},
        {"a missing picture before a damaged one", 30, 10, "Picture missing: 910.jpg"},
        {"the last picture damaged", 39, -1, "939.jpg is not a JPEG picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ArchiveFixture contents = Archive(40);
        contents.pictures[std::to_string(900 + c.bad) + ".jpg"] = "this is no picture";
        if (c.missing >= 0) contents.pictures.erase(std::to_string(900 + c.missing) + ".jpg");
        const fs::path unpacked = bank.Folder().Path() / (std::string("unpacked-") + std::to_string(c.bad));
        fs::create_directories(unpacked);
        for (const ZipEntryFixture& e : contents.Entries()) std::ofstream(unpacked / e.name, std::ios::binary) << e.data;
        cArchiveImport import;
        try {
            import.ImportAssessment("Broken", unpacked);
            ADD_FAILURE() << "the import did not fail";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
        EXPECT_EQ(Scalar("select count(*) from Assessments where Available = true"), "0");
        EXPECT_EQ(PicturesKept(), 0u);
        EXPECT_TRUE(import.PicturesWritten().empty());
        EXPECT_FALSE(Store().InTransaction());
    }
}

TEST_P(ExchangeOn, AReaderIsToldTheServerRefusedAndNothingIsMade) {
    if (bank.OnServer()) OpenStoreAt(bank.AddressAsNewMemberOf("quizloom_reader"));
    else Store().Execute("PRAGMA query_only = 1");
    Import(Write(Archive(3)), "Mine");
    EXPECT_EQ(Shown(),
              (std::vector<RecordedMessage>{{BankWrites::RefusedMessage, "Import Error", MsgButtons::OK}}));
    // Hidden rows are counted too, so this shows that not even the first row of the import was
    // made.
    EXPECT_EQ(Scalar("select count(*) from Assessments"), "0");
    EXPECT_EQ(PicturesKept(), 0u);
}

TEST_P(ExchangeOn, AnExportCarriesEachQuestionsPictureFromWhereTheBankKeepsIt) {
    const std::int32_t a = BankWrites::AddAssessment("Grade 5");
    const std::int32_t t = BankWrites::AddTopic(a, "Fractions");
    const std::int32_t s = BankWrites::AddSubtopic(t, a, "Adding");
    std::vector<std::int32_t> keys;
    for (int k = 0; k < 3; ++k) {
        keys.push_back(BankWrites::AddQuestion({t, s, a, "a" + std::to_string(k)}));
        Pictures().Write(keys.back(), SampleJpeg(k));
    }
    frmExport exportWindow;
    exportWindow.show();
    exportWindow.Form_Load();
    fs::create_directories(archives);
    const fs::path zip = archives / "out.zip";
    dialogs.AnswerFile(zip.string());
    exportWindow.cmdExport_Click();
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{{"Export was successful.", "Export Complete"}}));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(EntryData(zip, std::to_string(keys[k]) + ".jpg"), SampleJpeg(k)) << k;
    EXPECT_TRUE(PrivateFoldersIn(bank.Folder().Path()).empty());

    // A question without its picture stops the export as before.
    dialogs.ClearMessages();
    const std::int32_t bare = BankWrites::AddQuestion({t, s, a, "bare"});
    (void)bare;
    ShowMessages(modMain::LoadQuestions());
    exportWindow.cmdExport_Click();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].title, "File Missing");
}

// A picture cut short is not packed, wherever the bank keeps it: the export stops with the
// missing-picture message naming the question, and leaves neither archive nor staged files.
TEST_P(ExchangeOn, AnExportRefusesAPictureCutShort) {
    const std::int32_t a = BankWrites::AddAssessment("Grade 5");
    const std::int32_t t = BankWrites::AddTopic(a, "Fractions");
    const std::int32_t s = BankWrites::AddSubtopic(t, a, "Adding");
    std::vector<std::int32_t> keys;
    for (int k = 0; k < 3; ++k) {
        keys.push_back(BankWrites::AddQuestion({t, s, a, "a" + std::to_string(k)}));
        const std::string picture = SampleJpeg(k);
        const std::size_t scan = picture.find("\xFF\xDA");  // cut halfway through the coded data
        Pictures().Write(keys.back(), k == 1 ? picture.substr(0, scan + (picture.size() - scan) / 2) : picture);
    }
    frmExport exportWindow;
    exportWindow.show();
    exportWindow.Form_Load();
    exportWindow.cmdExport_Click();  // no file answer queued: a save dialog would fail the test
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<RecordedMessage>{
                  {"Export was aborted because one of the questions is missing a picture file.  Please go to Manage "
                   "Assessments and delete that question.\nThe picture of question " +
                       std::to_string(keys[1]) + " is not usable: Corrupt JPEG data: premature end of data segment.",
                   "File Missing"}}));
    EXPECT_TRUE(exportWindow.ExportAborted);
    EXPECT_FALSE(fs::exists(archives) && !fs::is_empty(archives));
    EXPECT_TRUE(PrivateFoldersIn(bank.Folder().Path()).empty());
}

// What only a server has: a connection that is lost in the middle of the import's transaction.
TEST(ServerImport, TheServerLostMidImportLeavesNothingAndTheNextImportWorks) {
    EngineBank bank("postgresql");
    ScriptedDialogs dialogs;
    frmImport importWindow;
    // The server ends the import's own session while its third question goes in.
    bank.Exec(
        "create function cut_import() returns trigger language plpgsql as $$ begin "
        "perform pg_terminate_backend(pg_backend_pid()); return new; end $$; "
        "create trigger cut_import before insert on Questions for each row when (new.Answer = 'a2') "
        "execute function cut_import();");
    const fs::path archives = bank.Folder().Path() / "archives";
    fs::create_directories(archives);
    MakeZip(archives / "in.zip", Archive(6).Entries());
    dialogs.AnswerFile((archives / "in.zip").string());
    dialogs.AnswerInput("Cut");
    importWindow.cmdImport_Click();
    // The server's own words come under the window's message, on one line.
    const std::string shown = dialogs.Messages().back().text;
    const std::string first = "There was an error importing the file.\r\n";
    EXPECT_EQ(shown.substr(0, first.size()), first) << shown;
    EXPECT_GT(shown.size(), first.size()) << shown;
    EXPECT_EQ(shown.find_first_of("\r\n", first.size()), std::string::npos) << shown;
    EXPECT_EQ(dialogs.Messages().back().title, "Import Error");
    EXPECT_EQ(bank.Scalar("select count(*) from Assessments"), "0");
    EXPECT_EQ(bank.Scalar("select count(*) from Questions"), "0");
    EXPECT_EQ(bank.Scalar("select count(*) from Pictures"), "0");

    bank.Exec("drop trigger cut_import on Questions");
    dialogs.ClearMessages();
    dialogs.AnswerFile((archives / "in.zip").string());
    dialogs.AnswerInput("Whole");
    importWindow.cmdImport_Click();
    EXPECT_EQ(dialogs.Messages().back(), (RecordedMessage{Completion(2, 3, 6), "Import Complete"}));
    EXPECT_EQ(bank.Scalar("select count(*) from Pictures"), "6");
    EXPECT_EQ(bank.Scalar("select count(*) from Questions where Available = true"), "6");
}

// A statement the server fails for a reason of its own (here a rule of the department's, raised
// by a trigger): the window says that reason on a line of its own, as the command line does.
TEST(ServerImport, TheServersReasonForAFailedImportIsShownOnALineOfItsOwn) {
    EngineBank bank("postgresql");
    ScriptedDialogs dialogs;
    frmImport importWindow;
    bank.Exec(
        "create function refuse_import() returns trigger language plpgsql as $$ begin "
        "raise exception 'the department allows 4 questions per subtopic'; end $$; "
        "create trigger refuse_import before insert on Questions for each row when (new.Answer = 'a4') "
        "execute function refuse_import();");
    const fs::path archives = bank.Folder().Path() / "archives";
    fs::create_directories(archives);
    MakeZip(archives / "in.zip", Archive(6).Entries());
    dialogs.AnswerFile((archives / "in.zip").string());
    dialogs.AnswerInput("Refused");
    importWindow.cmdImport_Click();
    ASSERT_FALSE(dialogs.Messages().empty());
    const RecordedMessage& failed = dialogs.Messages().back();
    EXPECT_EQ(failed.title, "Import Error");
    const std::string head = std::string("There was an error importing the file.\r\n");
    ASSERT_EQ(failed.text.rfind(head, 0), 0u) << failed.text;
    EXPECT_NE(failed.text.find("the department allows 4 questions per subtopic", head.size()), std::string::npos)
        << failed.text;
    EXPECT_EQ(bank.Scalar("select count(*) from Assessments where Available = true"), "0");
    EXPECT_EQ(bank.Scalar("select count(*) from Pictures"), "0");
}

// ---- An import and saves by two other programs at the same time ----

namespace {
// A flat picture per seed, as the save would store it.
QImage FlatPicture(int seed) {
    QImage img(120, 90, QImage::Format_RGB32);
    // Steps of 29 degrees give the seeds 0 to 7 hues from 0 to 203, all different. One even colour
    // comes through JPEG almost unchanged, so a single pixel is enough to tell the pictures apart.
    img.fill(QColor::fromHsv((seed * 29) % 360, 200, 220));
    return img.convertToFormat(QImage::Format_BGR888);
}
}  // namespace

TEST_P(ExchangeOn, AnImportAndSavesAtOnceGiveDistinctKeysAndEachQuestionItsOwnPicture) {
    const std::int32_t a = BankWrites::AddAssessment("Saves");
    const std::int32_t t = BankWrites::AddTopic(a, "T");
    const std::int32_t s = BankWrites::AddSubtopic(t, a, "S");
    // The unpacked archive, as the import window leaves it for the import.
    const fs::path unpacked = bank.Folder().Path() / "unpacked";
    fs::create_directories(unpacked);
    const ArchiveFixture contents = Archive(40, "Imported");
    WriteFileBytes(unpacked / "topics.txt", contents.topics);
    WriteFileBytes(unpacked / "subtopics.txt", contents.subtopics);
    WriteFileBytes(unpacked / "questions.txt", contents.questions);
    for (const auto& [name, bytes] : contents.pictures) WriteFileBytes(unpacked / name, bytes);
    constexpr int kSaves = 8;

    const std::string address = bank.Address();
    CloseStore();
    pid_t importer = ::fork();
    if (importer == 0) {
        ::alarm(120);
        int rc = 0;
        try {
            OpenStoreAt(address);
            cArchiveImport import;
            import.ImportAssessment("Imported", unpacked);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "import: %s\n", e.what());
            rc = 1;
        }
        ::_exit(rc);
    }
    pid_t saver = ::fork();
    if (saver == 0) {
        ::alarm(120);
        int rc = 0;
        try {
            OpenStoreAt(address);
            for (int i = 0; i < kSaves; ++i) SaveNewQuestion({t, s, a, "s" + std::to_string(i)}, FlatPicture(i));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "save: %s\n", e.what());
            rc = 1;
        }
        ::_exit(rc);
    }
    for (pid_t child : {importer, saver}) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    OpenStoreAt(address);
    EXPECT_EQ(Scalar("select count(*) from Questions"), std::to_string(40 + kSaves));
    EXPECT_EQ(Scalar("select count(distinct SOLIndex) from Questions"), std::to_string(40 + kSaves));
    EXPECT_EQ(PicturesKept(), static_cast<std::size_t>(40 + kSaves));
    for (Recordset rs = Store().Query("Select * from Questions"); !rs.Eof(); rs.MoveNext()) {
        const std::int32_t key = rs.Fields("SOLIndex").AsLong();
        const std::string answer = rs.Fields("Answer").AsString();
        const std::optional<std::string> picture = Pictures().Read(key);
        ASSERT_TRUE(picture) << key;
        if (answer[0] == 'a') {
            EXPECT_EQ(*picture, SampleJpeg(std::stoi(answer.substr(1)))) << key;
        } else {
            QImage decoded;
            ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar*>(picture->data()),
                                             static_cast<int>(picture->size())));
            const QRgb want = FlatPicture(std::stoi(answer.substr(1))).pixel(60, 45);
            const QRgb got = decoded.pixel(60, 45);
            EXPECT_LE(std::abs(qRed(got) - qRed(want)) + std::abs(qGreen(got) - qGreen(want)) +
                          std::abs(qBlue(got) - qBlue(want)),
                      12)
                << "question " << key << " (" << answer << ") has another's picture";
        }
    }
}

// ---- Questions whose topic or subtopic the archive lacks; texts holding NUL characters ----

namespace {

using namespace std::string_literals;

ToolRun BankTool(const std::vector<std::string>& args) { return RunTool(QUIZLOOM_BANK_CLI, args); }

// Written as the Windows program writes it (Windows-1252, CR LF, its shell's zip folders), from
// a bank where topics and subtopics were deleted while questions under them were not: records
// name topics and subtopics that the archive does not hold. The caption each question is to be
// shown with, by answer; the picture of the question with answer "a<k>" is SampleJpeg(k).
ArchiveFixture Unfiled(std::map<std::string, std::string>* captions) {
    ArchiveFixture a;
    a.info = "\"Caf\xe9 quiz\"\r\n";
    a.topics = "40,\"Fractions\"\r\n41,\"Maps\"\r\n";
    a.subtopics = "40,\"Adding\",70\r\n40,\"Halves\",71\r\n41,\"Rivers\",72\r\n99,\"Lakes \x96 big\",73\r\n";
    const struct {
        const char* record;
        std::string caption;
    } questions[] = {
        {"900,40,\"a0\",70", "Fractions - Adding"},
        {"901,99,\"a1\",73", "Unfiled questions - Lakes \u2013 big"},  // its subtopic came, its topic did not
        {"902,98,\"a2\",88", "Unfiled questions - Topic missing from the archive"},
        {"903,41,\"a3\",88", "Maps - Subtopic missing from the archive"},
        {"904,40,\"a4\",89", "Fractions - Subtopic missing from the archive"},
        {"905,40,\"a5\",72", "Fractions - Subtopic missing from the archive"},  // a subtopic of Maps
        {"906,41,\"a6\",0", "Maps - Subtopic missing from the archive"},
        {"907,97,\"a7\",70", "Unfiled questions - Topic missing from the archive"},
        {"908,41,\"a8\",72", "Maps - Rivers"},
    };
    int k = 0;
    for (const auto& q : questions) {
        a.questions += std::string(q.record) + "\r\n";
        a.pictures[std::to_string(900 + k) + ".jpg"] = SampleJpeg(k);
        (*captions)["a" + std::to_string(k++)] = q.caption;
    }
    return a;
}

// What the result says beyond the three counts, for that archive.
const std::vector<std::string> kUnfiledNotes = {
    "Subtopics whose topic is not in the archive: 1 (now in the topic \"Unfiled questions\")",
    "Questions whose topic is not in the archive: 3 (now in the topic \"Unfiled questions\")",
    "Questions whose subtopic is not in the archive: 4 (now in the subtopic \"Subtopic missing from the archive\" of "
    "their topic)",
};

std::string Joined(const std::string& first, const std::vector<std::string>& lines, const std::string& lineBreak) {
    std::string text = first;
    for (const std::string& line : lines) text += lineBreak + line;
    return text;
}

// The catalogue of the available assessment called name, as the windows load it.
void LoadAssessmentNamed(const std::string& name) {
    ShowMessages(modMain::LoadAssessments());
    modMain::CurrentAssessmentNum = 0;
    for (const AssessmentRec& a : modMain::AssessmentList)
        if (a.AssessmentName == name) modMain::CurrentAssessmentNum = a.AssessmentNum;
    ASSERT_NE(modMain::CurrentAssessmentNum, 0) << name;
    ShowMessages(modMain::LoadCurrentAssessment());
}

// Each loaded question's caption by its answer.
std::map<std::string, std::string> Captions() {
    std::map<std::string, std::string> captions;
    for (const QuestionRec& q : modMain::QuestionList) captions[q.Answer] = modMain::TopicCaption(q);
    return captions;
}

// The answers the draw takes with only the topic called topicName on, and of its subtopics only
// those called subtopicName (every one when empty).
std::set<std::string> Drawn(const std::string& topicName, const std::string& subtopicName = "") {
    std::vector<DeckDraw::TopicEntry> entries;
    std::int32_t topic = 0;
    for (const TopicRec& t : modMain::TopicList) {
        entries.push_back({t.TopicID, t.Topic == topicName});
        if (t.Topic == topicName) topic = t.TopicID;
    }
    for (SubtopicRec& s : modMain::SubtopicList)
        s.Selected = s.TopicID == topic && (subtopicName.empty() || s.Subtopic == subtopicName);
    DeckDraw::MarkEligibleQuestions(entries, modMain::SubtopicList, modMain::QuestionList);
    std::set<std::string> drawn;
    for (const QuestionRec& q : modMain::QuestionList)
        if (q.Selected) drawn.insert(q.Answer);
    return drawn;
}

std::vector<std::string> Column(const std::string& sql) {
    std::vector<std::string> values;
    for (Recordset rs = Store().Query(sql); !rs.Eof(); rs.MoveNext()) values.push_back(rs.Fields(std::size_t{0}).AsString());
    return values;
}

}  // namespace

// Such questions go where a teacher finds them: a question whose topic is missing into a topic
// "Unfiled questions" made for them (under its own subtopic when that came, a subtopic "Topic
// missing from the archive" otherwise), one whose subtopic is missing into a subtopic "Subtopic
// missing from the archive" of its own topic, a subtopic whose topic is missing into "Unfiled
// questions"; and the result says how many. Afterwards every question is drawn, browsed under its
// caption and exported, and the bank check finds nothing wrong.
TEST_P(ExchangeOn, QuestionsWhoseTopicOrSubtopicTheArchiveLacksAreFiledWhereTheTeacherFindsThem) {
    std::map<std::string, std::string> captions;
    fs::create_directories(archives);
    const fs::path archive = archives / "unfiled.zip";
    MakeWindowsZip(archive, Unfiled(&captions).Entries());

    Import(archive, "By window");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, Joined(Completion(2, 4, 9), kUnfiledNotes, "\r\n"));
    EXPECT_EQ(Shown()[0].title, "Import Complete");
    const ToolRun tool = BankTool({"import", archive.string(), "--name", "By tool", "--store", bank.Address()});
    EXPECT_EQ(tool.status, 0) << tool.out << tool.err;
    EXPECT_EQ(tool.out, Joined("Import was successful.\n\nTopics Imported: 2\nSubtopics Imported: 4\nQuestions Imported: 9",
                               kUnfiledNotes, "\n") + "\nAssessment: By tool\n");
    EXPECT_EQ(tool.err, "");

    for (const std::string name : {"By window", "By tool"}) {
        SCOPED_TRACE(name);
        LoadAssessmentNamed(name);
        std::vector<std::string> topics;
        for (const TopicRec& t : modMain::TopicList) topics.push_back(t.Topic);
        EXPECT_EQ(topics, (std::vector<std::string>{"Fractions", "Maps", "Unfiled questions"}));
        EXPECT_EQ(modMain::SubtopicList.UBound(), 4 + 3);  // one made under each topic
        EXPECT_EQ(Captions(), captions);
        EXPECT_EQ(Drawn("Unfiled questions"), (std::set<std::string>{"a1", "a2", "a7"}));
        EXPECT_EQ(Drawn("Maps", "Subtopic missing from the archive"), (std::set<std::string>{"a3", "a6"}));
        EXPECT_EQ(Drawn("Fractions"), (std::set<std::string>{"a0", "a4", "a5"}));
        // Exported whole: every question with its topic and subtopic.
        const fs::path out = archives / (name + ".zip");
        const ToolRun exported = BankTool({"export", name, out.string(), "--store", bank.Address()});
        ASSERT_EQ(exported.status, 0) << exported.out << exported.err;
        cRecordReader reader(EntryData(out, "questions.txt"));
        int records = 0;
        for (; !reader.Eof(); ++records) reader.ReadRecord("NNTN");
        EXPECT_EQ(records, 9);
    }
    ExpectEachQuestionHasItsPicture();
    const ToolRun check = BankTool({"check", "--store", bank.Address()});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_EQ(check.out.rfind("No problems in the bank", 0), 0u) << check.out << check.err;
}

// A NUL character, which no bank keeps, is left out of every text of an archive on both engines
// alike, and the result says how many texts lost one.
TEST_P(ExchangeOn, TextsHoldingNulCharactersAreKeptWithoutThemAndTheResultSaysSo) {
    ArchiveFixture contents;
    contents.info = "\"Grade\0 5\"\r\n"s;
    contents.topics = "40,\"Frac\0tions\"\r\n41,\"Caf\xe9\"\r\n"s;
    contents.subtopics = "40,\"Add\0ing\",70\r\n41,\"Rivers\",72\r\n"s;
    contents.questions = "900,40,\"kill\0save\",70\r\n901,41,\"\0\",72\r\n902,41,\"Nile\",72\r\n"s;
    for (int k = 0; k < 3; ++k) contents.pictures[std::to_string(900 + k) + ".jpg"] = SampleJpeg(k);
    fs::create_directories(archives);
    const fs::path archive = archives / "nul.zip";
    MakeWindowsZip(archive, contents.Entries());
    const std::string note = "Texts from which NUL characters were removed: 4";

    Import(archive, "By window");
    EXPECT_EQ(dialogs.lastInputPreset, "Grade 5");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, Completion(2, 2, 3) + "\r\n" + note);
    EXPECT_EQ(Shown()[0].title, "Import Complete");
    // Under the archive's own name.
    const ToolRun tool = BankTool({"import", archive.string(), "--store", bank.Address()});
    EXPECT_EQ(tool.status, 0) << tool.out << tool.err;
    EXPECT_EQ(tool.out, "Import was successful.\n\nTopics Imported: 2\nSubtopics Imported: 2\nQuestions Imported: 3\n" +
                            note + "\nAssessment: Grade 5\n");
    EXPECT_EQ(tool.err, "");

    EXPECT_EQ(Column("select AssessmentName from Assessments order by AssessmentNum"),
              (std::vector<std::string>{"By window", "Grade 5"}));
    for (const std::string name : {"By window", "Grade 5"}) {
        SCOPED_TRACE(name);
        LoadAssessmentNamed(name);
        std::vector<std::string> texts;
        for (const TopicRec& t : modMain::TopicList) texts.push_back(t.Topic);
        for (const SubtopicRec& s : modMain::SubtopicList) texts.push_back(s.Subtopic);
        for (const QuestionRec& q : modMain::QuestionList) texts.push_back(q.Answer);
        EXPECT_EQ(texts, (std::vector<std::string>{"Fractions", "Caf\u00e9", "Adding", "Rivers", "killsave", "", "Nile"}));
    }
}
