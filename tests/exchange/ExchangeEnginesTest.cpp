// Export and import on both engines: rows through the bank's writes, pictures where the bank
// keeps them (Files/, or the server's Pictures table in the import's one transaction); a failed
// import leaves nothing visible and no pictures; a reader is refused in plain words; the server
// lost in the middle of an import; an import and saves by other programs at the same time.
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <csignal>
#include <fstream>
#include <set>

#include "exchange/ArchiveImport.h"
#include "store/BankWrites.h"
#include "EngineBank.h"
#include "ExchangeFixture.h"
#include "platform/Paths.h"
#include "store/PictureStore.h"
#include "capture/QuestionSave.h"
#include "store/StoreConnection.h"
#include "exchange/frmExport.h"
#include "exchange/frmImport.h"
#include "store/modMain.h"

namespace fs = std::filesystem;

namespace {

// The window shows this same text for a missing picture and for a lost server. A test that needs
// to know the cause has to call cArchiveImport itself.
const RecordedMessage kImportError{"There was an error importing the file.", "Import Error"};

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
ArchiveSpec Archive(int n, const std::string& name = "Grade 5") {
    ArchiveSpec a;
    a.topics = "40,\"Fractions\"\r\n41,\"Maps\"\r\n";
    a.subtopics = "40,\"Adding\",70\r\n40,\"Halves\",71\r\n41,\"Rivers\",72\r\n";
    for (int k = 0; k < n; ++k) {
        const int sub = 70 + k % 3;
        // The topic follows from the subtopic, so that a question never points to a subtopic of
        // another topic. For k = 2 the subtopic is 72 and the topic 41; for k = 3 they are 70 and
        // 40 again.
        const int topic = sub == 72 ? 41 : 40;
        a.questions += std::to_string(900 + k) + "," + std::to_string(topic) + ",\"a" + std::to_string(k) + "\"," +
                       std::to_string(sub) + "\r\n";
        // The entry is named by the question's key in the archive, and the seed is the number in
        // its answer. Question 904 has answer "a4" and picture SampleJpeg(4), so a test can find
        // the right picture from the answer after the keys have changed.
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

    fs::path Write(const ArchiveSpec& spec, const std::string& name = "in.zip") {
        fs::create_directories(archives);
        const fs::path p = archives / name;
        MakeZip(p, spec.Entries());
        return p;
    }
    // Both answers are queued before the click, because the window asks for the file and the name
    // while cmdImport_Click is still running.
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
    // Counts every picture in the bank, including one whose question is hidden or gone, so
    // leftovers of a failed import show up here.
    std::size_t PicturesKept() const {
        return bank.OnServer() ? std::stoul(Scalar("select count(*) from Pictures")) : FilesIn(bank.Folder().Files());
    }
    // Every visible question's picture is the archive's picture of its answer.
    void ExpectEachQuestionHasItsPicture() {
        // Both flags are needed: after a failed import on the file bank, questions remain whose
        // assessment is hidden. With no visible rows the loop checks nothing, so callers also
        // compare a count.
        for (Recordset rs = Store().Query("Select q.SOLIndex, q.Answer from Questions q join Assessments a on "
                                          "a.AssessmentNum = q.AssessmentNum where q.Available = true and a.Available = true");
             !rs.Eof(); rs.MoveNext()) {
            const std::int32_t key = rs.Fields("SOLIndex").AsLong();
            const std::string answer = rs.Fields("Answer").AsString();
            ASSERT_EQ(answer[0], 'a');
            // The digits after the "a" are the seed: "a5" must have SampleJpeg(5). A missing
            // picture is compared as "none" and fails with its key instead of throwing.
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
    ArchiveSpec spec = Archive(6);
    // This is the picture of the fifth question. The file bank is expected to keep five question
    // rows, 900 to 904, so the row of the failing question goes in before its picture is looked
    // for.
    spec.pictures.erase("904.jpg");
    Import(Write(spec), "Broken");
    EXPECT_EQ(Shown(), (std::vector<RecordedMessage>{kImportError}));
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
    // The same window and bank are used again. On the file bank five hidden questions are still
    // there, so the checks below must look at visible questions and kept pictures, not at all
    // question rows.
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
    // The order of the records decides, not which thread fails first. With question 30 damaged and
    // question 10 missing, the message must name 910.jpg.
    const Case cases[] = {
        {"a damaged picture before a missing one", 25, 30, "925.jpg is not a JPEG picture"},
        {"a missing picture before a damaged one", 30, 10, "Picture missing: 910.jpg"},
        {"the last picture damaged", 39, -1, "939.jpg is not a JPEG picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ArchiveSpec spec = Archive(40);
        spec.pictures[std::to_string(900 + c.bad) + ".jpg"] = "this is no picture";
        // A missing of -1 means that no picture is taken out.
        if (c.missing >= 0) spec.pictures.erase(std::to_string(900 + c.missing) + ".jpg");
        const fs::path unpacked = bank.Folder().Path() / (std::string("unpacked-") + std::to_string(c.bad));
        fs::create_directories(unpacked);
        // The entry names can be used as file names directly because this archive has no top-level
        // folder, whose subfolder would not exist here.
        for (const ZipEntrySpec& e : spec.Entries()) std::ofstream(unpacked / e.name, std::ios::binary) << e.data;
        // The import is called without its window, since the window would replace the cause with
        // its one general message.
        cArchiveImport import;
        try {
            import.ImportAssessment("Broken", unpacked);
            ADD_FAILURE() << "the import did not fail";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
        EXPECT_EQ(Scalar("select count(*) from Assessments where Available = true"), "0");
        EXPECT_EQ(PicturesKept(), 0u);
        // After a failure the import must not go on listing pictures that are no longer there.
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
        // In the archive a picture is named by the key the bank gave its question, so the keys are
        // kept to find the entries again.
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
    // The question was added past the window, so the questions are loaded again before the next
    // export.
    modMain::LoadQuestions();
    exportWindow.cmdExport_Click();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].title, "File Missing");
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
    // The trigger waits for answer "a2". Two questions have therefore gone in before the session
    // ends, and there is something to undo.
    MakeZip(archives / "in.zip", Archive(6).Entries());
    dialogs.AnswerFile((archives / "in.zip").string());
    dialogs.AnswerInput("Cut");
    importWindow.cmdImport_Click();
    // The name prompt is recorded as a message too, so the result of the import is the last one.
    EXPECT_EQ(dialogs.Messages().back(), kImportError);
    // The client has no connection left on which to roll back. The server itself drops the open
    // transaction of an ended session, and with it the assessment, topics, subtopics and questions
    // already sent.
    EXPECT_EQ(bank.Scalar("select count(*) from Assessments"), "0");
    EXPECT_EQ(bank.Scalar("select count(*) from Questions"), "0");
    EXPECT_EQ(bank.Scalar("select count(*) from Pictures"), "0");

    // The same archive is imported again and contains "a2" too, so the trigger has to go first.
    // The test does not reopen the store: the import must get a working connection by itself.
    bank.Exec("drop trigger cut_import on Questions");
    dialogs.ClearMessages();
    dialogs.AnswerFile((archives / "in.zip").string());
    dialogs.AnswerInput("Whole");
    importWindow.cmdImport_Click();
    EXPECT_EQ(dialogs.Messages().back(), (RecordedMessage{Completion(2, 3, 6), "Import Complete"}));
    EXPECT_EQ(bank.Scalar("select count(*) from Pictures"), "6");
    EXPECT_EQ(bank.Scalar("select count(*) from Questions where Available = true"), "6");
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
    const ArchiveSpec spec = Archive(40, "Imported");
    // AssessmentInfo.txt is left out because the name is passed to ImportAssessment directly.
    WriteFileBytes(unpacked / "topics.txt", spec.topics);
    WriteFileBytes(unpacked / "subtopics.txt", spec.subtopics);
    WriteFileBytes(unpacked / "questions.txt", spec.questions);
    for (const auto& [name, bytes] : spec.pictures) WriteFileBytes(unpacked / name, bytes);
    constexpr int kSaves = 8;

    const std::string address = bank.Address();
    // Closed before the forks, because neither an SQLite nor a PostgreSQL connection may be shared
    // with a child process. Each process opens its own from the address.
    CloseStore();
    pid_t importer = ::fork();
    // The alarm kills a child that hangs, for example on a lock, so the parent does not wait
    // forever and sees a status that is no normal exit. The child leaves through _exit, which runs
    // no destructors; otherwise it would tear down the fixture that the parent still needs.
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
    // The same total of 48 as the row count, so no key was given out twice across the two
    // programs.
    EXPECT_EQ(Scalar("select count(distinct SOLIndex) from Questions"), std::to_string(40 + kSaves));
    EXPECT_EQ(PicturesKept(), static_cast<std::size_t>(40 + kSaves));
    for (Recordset rs = Store().Query("Select * from Questions"); !rs.Eof(); rs.MoveNext()) {
        const std::int32_t key = rs.Fields("SOLIndex").AsLong();
        const std::string answer = rs.Fields("Answer").AsString();
        const std::optional<std::string> picture = Pictures().Read(key);
        ASSERT_TRUE(picture) << key;
        // The first letter tells who wrote the row: "a" for the import, "s" for a save. Imported
        // pictures must match byte for byte; saved ones were encoded from an image, so only their
        // colour can be compared.
        if (answer[0] == 'a') {
            EXPECT_EQ(*picture, SampleJpeg(std::stoi(answer.substr(1)))) << key;
        } else {
            QImage decoded;
            ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar*>(picture->data()),
                                             static_cast<int>(picture->size())));
            // The centre pixel is compared, and the three channel differences may add up to 12 for
            // JPEG loss. Neighbouring seeds differ by about 83 in that sum, so a swapped picture
            // cannot pass.
            const QRgb want = FlatPicture(std::stoi(answer.substr(1))).pixel(60, 45);
            const QRgb got = decoded.pixel(60, 45);
            EXPECT_LE(std::abs(qRed(got) - qRed(want)) + std::abs(qGreen(got) - qGreen(want)) +
                          std::abs(qBlue(got) - qBlue(want)),
                      12)
                << "question " << key << " (" << answer << ") has another's picture";
        }
    }
}
