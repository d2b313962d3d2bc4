// The manage window's "Add New Question" opens the add-question window modally over it, and the
// new topic and subtopic buttons open their dialog and reload the choices.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>

#include "CaptureTestSupport.h"
#include "ScriptedDialogs.h"
#include "TestFolder.h"
#include "manage/frmManage.h"
#include "manage/frmNewInfo.h"
#include "store/modMain.h"

using namespace capture_test;

namespace {

// Fills the store with one assessment, two topics and three subtopics. The tests count on the
// numbers given in order of insertion: Fractions 1, Geometry 2; Halves 1, Angles 2, Areas 3.
// Adding or reordering rows changes the expected numbers below.
class CaptureOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ExecSql(tf.Store(), "insert into Assessments (AssessmentName, Available) values ('Grade 5', 1)");
        ExecSql(tf.Store(), "insert into Topics (Topic, AssessmentNum, Available) values ('Fractions', 1, 1)");
        ExecSql(tf.Store(), "insert into Topics (Topic, AssessmentNum, Available) values ('Geometry', 1, 1)");
        ExecSql(tf.Store(), "insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) values (1, 'Halves', 1, 1)");
        ExecSql(tf.Store(), "insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) values (2, 'Angles', 1, 1)");
        ExecSql(tf.Store(), "insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) values (2, 'Areas', 1, 1)");
        ExecSql(tf.Store(), "update History set LastID = 1");
    }
    // The opener is a static member of frmManage and outlives the test, so it is cleared here;
    // otherwise later tests would find it still installed.
    ~CaptureOpenerTest() override { frmManage::AddQuestionOpener = nullptr; }
    TestFolder tf{true, true};
    ScriptedDialogs dialogs;
};

// Gives the first row with exactly this text, or -1. Passed to setCurrentRow, -1 leaves the list
// without a current row, so a misspelt name shows up as a missing selection.
int RowOf(const QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text) return i;
    return -1;
}

}  // namespace

TEST_F(CaptureOpenerTest, AddNewQuestionOpensTheWindowWithTheManageSelectionAndReloadsAfterASave) {
    InstallAddNewQuestionOpener();
    frmManage manage;
    manage.show();
    manage.Form_Load();
    ASSERT_EQ(modMain::CurrentAssessmentNum, 1);
    manage.lstTopics->setCurrentRow(RowOf(manage.lstTopics, "Geometry"));
    manage.lstTopics_Click();
    manage.lstSubtopics->setCurrentRow(RowOf(manage.lstSubtopics, "Areas"));
    manage.lstSubtopics_Click();
    // Areas is the third subtopic inserted. The selection is asserted because the rest of the test
    // checks that it reaches the new window.
    ASSERT_EQ(manage.Selection().SubtopicNum, std::optional<std::int32_t>(3));
    EXPECT_EQ(modMain::QuestionList.UBound(), 0);

    QString topicShown, subtopicShown;
    dialogs.AnswerYes();
    // The answer and this callback are set up before the click, which does not return until the
    // modal window has closed. The callback plays the user, and it copies the shown texts out
    // while the window is open. The cast to a reference throws if another kind of dialog appears.
    dialogs.OnModal([&](QDialog& d) {
        auto& w = dynamic_cast<frmAddNewQuestion&>(d);
        topicShown = w.cboTopics->currentText();
        subtopicShown = w.cboSubtopics->currentText();
        Paste(w, Pattern(400, 300));
        w.txtAnswer->setText("12 cm2");
        w.cmdSave->click();
    });
    manage.cmdAddNewQuestion->click();
    EXPECT_EQ(topicShown, "Geometry");
    EXPECT_EQ(subtopicShown, "Areas");
    // Topic 2 and subtopic 3 are Geometry and Areas, so the question was stored under the choice
    // made in the manage window.
    EXPECT_EQ(QueryScalar(tf.Store(), "select TopicID || ',' || SubtopicNum || ',' || Answer from Questions"),
              "2,3,12 cm2");
    EXPECT_TRUE(std::filesystem::exists(tf.Files() / "1.jpg"));
    EXPECT_EQ(modMain::QuestionList.UBound(), 1) << "the manage window reloaded its lists";
}

TEST_F(CaptureOpenerTest, NewTopicButtonAddsTopicAndSubtopicAndSelectsThem) {
    // There is no manage window here to choose an assessment or load the lists, so the test does
    // both. This must come before Form_Load, which fills the boxes from those lists.
    modMain::CurrentAssessmentNum = 1;
    ShowMessages(modMain::LoadTopics());
    ShowMessages(modMain::LoadSubtopics());
    frmAddNewQuestion f;
    f.Form_Load();
    ASSERT_EQ(f.cboTopics->currentText(), "Fractions");
    dialogs.OnModal([](QDialog& d) {
        auto& info = dynamic_cast<frmNewInfo&>(d);
        EXPECT_TRUE(info.txtNewTopic->isEnabled());
        info.txtNewTopic->setText("Decimals");
        info.txtNewSubtopic->setText("Rounding");
        info.cmdSave->click();
    });
    f.cmdNewTopic->click();
    EXPECT_EQ(f.cboTopics->currentText(), "Decimals");
    // The store held two topics and three subtopics, so the new ones get the numbers 3 and 4. The
    // box carries the subtopic's number as item data.
    EXPECT_EQ(f.SelectedTopicID, 3);
    EXPECT_EQ(f.cboSubtopics->currentText(), "Rounding");
    EXPECT_EQ(f.cboSubtopics->currentData().toInt(), 4);
    EXPECT_EQ(f.cboTopics->count(), 3);
    EXPECT_TRUE(modMain::CatalogueChanged);
    EXPECT_EQ(modMain::TopicList.UBound(), 3) << "the catalogue was reloaded";
}

TEST_F(CaptureOpenerTest, NewSubtopicButtonAddsUnderTheChosenTopic) {
    modMain::CurrentAssessmentNum = 1;
    ShowMessages(modMain::LoadTopics());
    ShowMessages(modMain::LoadSubtopics());
    frmAddNewQuestion f;
    f.Form_Load();
    f.cboTopics->setCurrentIndex(1);
    // Makes Geometry the chosen topic, so that the new subtopic has to go under the current choice
    // and not under the first entry, Fractions.
    f.cboTopics_Click();
    QString topicShown;
    dialogs.OnModal([&](QDialog& d) {
        auto& info = dynamic_cast<frmNewInfo&>(d);
        topicShown = info.txtNewTopic->text();
        // The dialog shows the topic for information but does not let it be changed, unlike the
        // one opened by the new topic button.
        EXPECT_FALSE(info.txtNewTopic->isEnabled());
        info.txtNewSubtopic->setText("Volumes");
        info.cmdSave->click();
    });
    f.cmdNewSubtopic->click();
    EXPECT_EQ(topicShown, "Geometry");
    EXPECT_EQ(f.cboTopics->currentText(), "Geometry");
    QStringList entries;
    for (int i = 0; i < f.cboSubtopics->count(); ++i) entries << f.cboSubtopics->itemText(i);
    // The new entry comes last, after the two that Geometry already had, and Halves is absent
    // because it belongs to Fractions.
    EXPECT_EQ(entries, (QStringList{"Angles", "Areas", "Volumes"}));
    EXPECT_EQ(f.cboSubtopics->currentText(), "Volumes");
    EXPECT_TRUE(modMain::CatalogueChanged);
}

TEST_F(CaptureOpenerTest, CancelledNewInfoChangesNothing) {
    modMain::CurrentAssessmentNum = 1;
    ShowMessages(modMain::LoadTopics());
    ShowMessages(modMain::LoadSubtopics());
    frmAddNewQuestion f;
    f.Form_Load();
    dialogs.OnModal([](QDialog& d) { dynamic_cast<frmNewInfo&>(d).cmdCancel->click(); });
    f.cmdNewTopic->click();
    // Form_Load has reset this flag, so it would be true only if the cancelled dialog had been
    // taken for a change. The box and the table are checked as well, since either could change
    // without the other.
    EXPECT_FALSE(modMain::CatalogueChanged);
    EXPECT_EQ(f.cboTopics->count(), 2);
    EXPECT_EQ(QueryScalar(tf.Store(), "select count(*) from Topics"), "2");
}
