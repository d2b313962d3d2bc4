// The export window on a real store and real files, and the round trip through the import.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "ExchangeFixture.h"
#include "Paths.h"
#include "frmExport.h"
#include "frmImport.h"
#include "modMain.h"

namespace fs = std::filesystem;

namespace {

const RecordedMessage kExported{"Export was successful.", "Export Complete"};

class ExportWindow : public ExchangeFixture {
protected:
    frmExport window;
    fs::path chosen = archives / "export";  // the name as typed, without ".zip"

    void Open() {
        window.show();
        window.Form_Load();
    }
    void Export(const fs::path& answer) {
        dialogs.AnswerFile(answer.string());
        window.cmdExport_Click();
    }
    std::vector<std::string> ExportFolderFiles() const { return TreeOf(Paths::ExportFolder()); }
};

TEST_F(ExportWindow, NoAssessmentDisablesExport) {
    AddAssessmentRow("Removed", false);
    Open();
    EXPECT_EQ(window.cboAssessment->count(), 0);
    EXPECT_FALSE(window.cmdExport->isEnabled());
    EXPECT_FALSE(window.lblBack->isVisible());
    EXPECT_FALSE(window.lblFace->isVisible());
}

TEST_F(ExportWindow, ListShowsAvailableAssessmentsAndLoadsTheFirst) {
    const auto a = AddAssessmentRow("Maths");
    AddAssessmentRow("Old", false);
    const auto b = AddAssessmentRow("Geography");
    AddTopicRow(b, "Rivers");
    Open();
    ASSERT_EQ(window.cboAssessment->count(), 2);
    EXPECT_EQ(window.cboAssessment->itemText(1).toStdString(), "Geography");
    EXPECT_EQ(modMain::CurrentAssessmentNum, a);
    window.cboAssessment->setCurrentIndex(1);
    EXPECT_EQ(modMain::CurrentAssessmentNum, b);
    ASSERT_EQ(modMain::TopicList.UBound(), 1);
    EXPECT_EQ(modMain::TopicList[1].Topic, "Rivers");
    EXPECT_EQ(window.lblAssessment->text().toStdString(), "Assessment to Export:");
    EXPECT_EQ(window.lblMessage->text().toStdString(), "Exporting may take a couple of minutes.");
}

TEST_F(ExportWindow, ArchiveHoldsTheCatalogueInOrderAndLeavesTheFolderEmpty) {
    const auto a = AddAssessmentRow("Grade 5");
    const auto t = AddTopicRow(a, "Fractions");
    AddTopicRow(a, "Gone", false);
    const auto s = AddSubtopicRow(t, a, "Adding");
    const auto q1 = AddQuestionRow(t, s, a, "3/4");
    AddQuestionRow(t, s, a, "removed", false);
    const auto q2 = AddQuestionRow(t, s, a, "");
    const std::string p1 = AddPicture(q1, 1, ".JPG");  // the case of the stored name does not matter
    const std::string p2 = AddPicture(q2, 2);
    Open();
    Export(chosen);

    const fs::path zip = chosen.string() + ".zip";
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{kExported}));
    EXPECT_EQ(dialogs.lastFilePreset, "Grade 5");
    EXPECT_EQ(dialogs.lastFileFilter, "Zip Files (*.zip)");
    const std::string n1 = std::to_string(q1), n2 = std::to_string(q2);
    EXPECT_EQ(EntryNames(zip), (std::vector<std::string>{"topics.txt", "subtopics.txt", "questions.txt",
                                                         "AssessmentInfo.txt", n1 + ".jpg", n2 + ".jpg"}));
    EXPECT_EQ(EntryData(zip, "topics.txt"), std::to_string(t) + ",\"Fractions\"\r\n");
    EXPECT_EQ(EntryData(zip, "subtopics.txt"), std::to_string(t) + ",\"Adding\"," + std::to_string(s) + "\r\n");
    const std::string ts = std::string(",").append(std::to_string(t)).append(",");
    EXPECT_EQ(EntryData(zip, "questions.txt"),
              n1 + ts + "\"3/4\"," + std::to_string(s) + "\r\n" + n2 + ts + "\"\"," + std::to_string(s) + "\r\n");
    EXPECT_EQ(EntryData(zip, "AssessmentInfo.txt"), "\"Grade 5\"\r\n");
    EXPECT_EQ(EntryData(zip, n1 + ".jpg"), p1);
    EXPECT_EQ(EntryData(zip, n2 + ".jpg"), p2);
    EXPECT_EQ(RunQuiet("unzip -tq " + Quote(zip)), 0);
    EXPECT_EQ(RunQuiet("zipinfo " + Quote(zip)), 0);
    EXPECT_TRUE(ExportFolderFiles().empty());
    EXPECT_EQ(window.lblFace->text().toStdString(), "");
    EXPECT_FALSE(window.lblFace->isVisible());
    EXPECT_EQ(dialogs.WaitCursorShown(), 1);
    EXPECT_FALSE(dialogs.WaitCursorOn());
}

TEST_F(ExportWindow, AssessmentWithoutTopicsGivesThreeEmptyFiles) {
    AddAssessmentRow("Empty");
    Open();
    Export(archives / "empty.zip");
    const fs::path zip = archives / "empty.zip";
    EXPECT_EQ(EntryNames(zip).size(), 4u);
    for (const char* name : {"topics.txt", "subtopics.txt", "questions.txt"}) EXPECT_EQ(EntryData(zip, name), "");
    EXPECT_EQ(EntryData(zip, "AssessmentInfo.txt"), "\"Empty\"\r\n");
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{kExported}));
}

TEST_F(ExportWindow, MissingPictureAbortsBeforeTheSaveDialogAndClosesTheWindow) {
    const auto a = AddAssessmentRow("Grade 5");
    const auto t = AddTopicRow(a, "Fractions");
    const auto s = AddSubtopicRow(t, a, "Adding");
    AddPicture(AddQuestionRow(t, s, a, "one"), 1);
    AddQuestionRow(t, s, a, "no picture");
    Open();
    window.cmdExport_Click();  // no file answer queued: a save dialog would fail the test
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<RecordedMessage>{{"Export was aborted because one of the questions is missing a picture "
                                             "file.  Please go to Manage Assessments and delete that question.",
                                             "File Missing"}}));
    EXPECT_TRUE(window.ExportAborted);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(TreeOf(archives).empty());
}

TEST_F(ExportWindow, CancelWritesNothingAndSaysNothing) {
    AddAssessmentRow("Grade 5");
    Open();
    Export("");
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_TRUE(TreeOf(archives).empty());
    EXPECT_FALSE(window.lblBack->isVisible());
}

TEST_F(ExportWindow, AnExistingArchiveNamedWithoutZipIsReplacedOnlyWhenConfirmed) {
    AddAssessmentRow("Grade 5");
    WriteFileBytes(archives / "mine.zip", "precious");
    Open();
    dialogs.AnswerNo();
    Export(archives / "mine");
    EXPECT_EQ(ReadFileBytes(archives / "mine.zip"), "precious");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].title, "Confirm Save As");

    dialogs.AnswerYes();
    Export(archives / "mine");
    EXPECT_EQ(EntryNames(archives / "mine.zip").size(), 4u);
    EXPECT_EQ(dialogs.Messages().back(), kExported);
}

TEST_F(ExportWindow, PackingFailureShowsItsMessageOnlyAndClearsTheStagedFiles) {
    AddAssessmentRow("Grade 5");
    Open();
    Export(tf.Path() / "no-such-folder" / "out.zip");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text,
              "Error 2 (No such file or directory) in procedure AddFilesToZip of Modulo di classe clsZip");
    EXPECT_TRUE(ExportFolderFiles().empty());
    EXPECT_FALSE(window.lblBack->isVisible());
}

TEST_F(ExportWindow, AnArchiveSavedInTheExportFolderIsKept) {
    // The working folder's name invites saving there; the success message must stay true.
    const auto a = AddAssessmentRow("Grade 5");
    const auto t = AddTopicRow(a, "Fractions");
    const auto q = AddQuestionRow(t, AddSubtopicRow(t, a, "Adding"), a, "3/4");
    AddPicture(q, 1);
    Open();
    Export(Paths::ExportFolder() / "Grade 5");
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{kExported}));
    EXPECT_EQ(ExportFolderFiles(), (std::vector<std::string>{"Grade 5.zip"}));
    EXPECT_EQ(EntryNames(Paths::ExportFolder() / "Grade 5.zip").size(), 5u);
}

TEST_F(ExportWindow, StagedFilesOfAnEarlierExportAreCleared) {
    AddAssessmentRow("Grade 5");
    fs::create_directories(Paths::ExportFolder());
    WriteFileBytes(Paths::ExportFolder() / "123.jpg", "stale");
    Open();
    Export(archives / "a.zip");
    EXPECT_EQ(EntryNames(archives / "a.zip").size(), 4u);
}

// ---- the round trip ----

TEST_F(ExportWindow, RoundTripKeepsEveryTextLinkAndPictureWithNewKeys) {
    const std::string names[] = {"Fractions, decimals", "O'Brien's \"quotes\"", "Caf\u00e9 \u00df \u20ac",
                                 "\u03a9 \u6f22\u5b57", "\"", ""};
    const auto a = AddAssessmentRow("Tricky \"one\", \u00e9\u03a9");
    std::vector<std::int32_t> topics, subtopics, questions;
    std::vector<std::string> pictures;
    for (const std::string& n : names) topics.push_back(AddTopicRow(a, "T " + n));
    for (std::size_t i = 0; i < topics.size(); ++i) {
        subtopics.push_back(AddSubtopicRow(topics[i], a, "S " + names[i]));
        subtopics.push_back(AddSubtopicRow(topics[i], a, names[(i + 1) % 6]));
    }
    for (std::size_t i = 0; i < subtopics.size(); ++i) {
        const auto q = AddQuestionRow(topics[i / 2], subtopics[i], a, names[i % 6]);
        questions.push_back(q);
        pictures.push_back(AddPicture(q, static_cast<int>(i)));
    }
    const auto snapshot = [&](const std::string& num) {
        return Rows("select t.Topic, s.Subtopic, q.Answer from Questions q join Subtopics s on s.SubtopicNum = "
                    "q.SubtopicNum and s.TopicID = q.TopicID join Topics t on t.TopicID = q.TopicID where "
                    "q.AssessmentNum = " + num + " and s.AssessmentNum = " + num + " and t.AssessmentNum = " +
                    num + " order by q.SOLIndex");
    };
    const std::vector<std::string> original = snapshot(std::to_string(a));
    ASSERT_EQ(original.size(), 12u);

    Open();
    Export(archives / "tricky.zip");
    ASSERT_EQ(dialogs.Messages().back(), kExported);
    // The Windows-1252 texts stay one byte each; the files with other letters are UTF-8.
    EXPECT_NE(EntryData(archives / "tricky.zip", "topics.txt").find("\xce\xa9"), std::string::npos);

    frmImport importer;
    dialogs.AnswerFile((archives / "tricky.zip").string());
    dialogs.AnswerInput("Tricky copy");
    importer.cmdImport_Click();
    ASSERT_EQ(dialogs.Messages().back().title, "Import Complete");
    EXPECT_EQ(dialogs.lastInputPreset, "Tricky \"one\", \u00e9\u03a9");

    const std::string copy = Scalar("select AssessmentNum from Assessments where AssessmentName = 'Tricky copy'");
    EXPECT_EQ(snapshot(copy), original);
    std::size_t i = 0;
    for (const ImportQuestionRec& q : importer.Imported().ImportQuestions) {
        EXPECT_EQ(q.OldSOLIndex, questions[i]);
        EXPECT_GT(q.NewSOLIndex, questions.back());
        EXPECT_EQ(ReadFileBytes(Paths::FindPictureFile(q.NewSOLIndex)), pictures[i]);
        ++i;
    }
    EXPECT_EQ(i, questions.size());
    EXPECT_EQ(Count("select count(*) from Topics where AssessmentNum = " + copy + " and TopicID <= " +
                    std::to_string(topics.back())), 0);
}

}  // namespace
