// The new topic and subtopic dialog, opened with the shared state the add-question window sets.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ManageFixture.h"
#include "manage/frmNewInfo.h"
#include "store/modMain.h"

using namespace modMain;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {
// The dialog is built directly, without its usual window, so the fixture supplies what that window
// would: the current assessment, the loaded topic list and a topic box with a choice in it. Open
// sets the mode, queues an action and shows the dialog modally. The dialog reports back through
// the shared NewInfoSaved, NewTopicID and NewSubtopicNum, which the tests compare with the rows in
// the store.
const char* kNeedBoth = "You need to enter a topic and subtopic before saving.";

class NewInfo : public AlgebraFixture {
protected:
    // The order matters: the base fixture creates the assessment whose number is made current, and
    // the load must come before the box is filled from TopicList.
    void SetUp() override {
        AlgebraFixture::SetUp();
        CurrentAssessmentNum = a;
        ShowMessages(LoadCurrentAssessment());
        // The add-question window's topic box, "Geometry" chosen.
        for (const auto& t : TopicList) addTopics.addItem(QString::fromStdString(t.Topic), t.TopicID);
        // The list holds "Equations" at 0 and "Geometry" at 1.
        addTopics.setCurrentIndex(1);
    }
    // Opens the dialog modally in the given mode and acts inside it.
    void Open(bool subtopicOnly, std::function<void(frmNewInfo&)> act) {
        // The mode travels as shared state rather than as an argument, so it is set before the
        // dialog is constructed.
        NewInfoSubtopicOnly = subtopicOnly;
        frmNewInfo dialog(&addTopics);
        dialogs.OnModal([act](QDialog& d) { act(dynamic_cast<frmNewInfo&>(d)); });
        // Returns once the dialog has closed, so the action may hold references to the test's
        // local variables.
        Dialogs().ShowModal(dialog);
    }
    // Finds the row by the highest number, not by name, so a row stored with a wrong name or
    // parent is still the one compared.
    std::string NewestSubtopic() const {
        return Scalar("select Subtopic || '|' || TopicID || '|' || AssessmentNum || '|' || Available from Subtopics "
                      "where SubtopicNum = (select max(SubtopicNum) from Subtopics)");
    }

    // Lives in the fixture because the dialog gets a pointer to it and must not outlive it. Tests
    // change its choice between openings.
    QComboBox addTopics;
};
}  // namespace

TEST_F(NewInfo, CreatesATopicAndItsFirstSubtopic) {
    const auto other = AddAssessment("Other");
    // All assessments share one Topics table, so the newest topic now belongs to another
    // assessment. An ID worked out from the current assessment's topics alone would risk clashing
    // with it.
    AddTopic(other, "Later topic of another assessment");
    NewInfoSaved = true;  // cleared when the dialog opens
    Open(false, [&](frmNewInfo& d) {
        EXPECT_FALSE(NewInfoSaved);
        EXPECT_EQ(d.windowTitle().toStdString(), "New Topic and Subtopic");
        EXPECT_EQ(d.lblNewTopic->text().remove('&').toStdString(), "New Topic:");
        EXPECT_EQ(d.lblNewSubtopic->text().remove('&').toStdString(), "New Subtopic:");
        EXPECT_EQ(d.cmdSave->text().remove('&').toStdString(), "Save");
        EXPECT_EQ(d.cmdCancel->text().remove('&').toStdString(), "Cancel");
        EXPECT_TRUE(d.txtNewTopic->isEnabled());
        EXPECT_EQ(d.txtNewTopic->text().toStdString(), "");
        // Quotes, an apostrophe and a semicolon must reach the store unchanged, while the outer
        // spaces are dropped.
        d.txtNewTopic->setText("  Pupils' \"sets\"; and more ");
        d.txtNewSubtopic->setText(" Venn diagrams ");
        d.cmdSave->click();
    });
    EXPECT_TRUE(NewInfoSaved);
    // Matching on the first letters avoids having to quote the apostrophe in the query.
    const std::string topicRow = Scalar("select TopicID || '|' || Topic || '|' || AssessmentNum || '|' || Available "
                                        "from Topics where Topic like 'Pupils%'");
    EXPECT_EQ(topicRow, std::to_string(NewTopicID) + "|Pupils' \"sets\"; and more|" + std::to_string(a) + "|1");
    EXPECT_EQ(NewestSubtopic(), "Venn diagrams|" + std::to_string(NewTopicID) + "|" + std::to_string(a) + "|1");
    // The number handed back has to be that of the row just stored, so that the caller can refer
    // to it.
    EXPECT_EQ(Scalar("select max(SubtopicNum) from Subtopics"), std::to_string(NewSubtopicNum));
    EXPECT_THAT(dialogs.Messages(), ElementsAre(Msg("Saved successfully.", "New Info Added")));
}

TEST_F(NewInfo, SubtopicOnlyAddsUnderTheChosenTopic) {
    const auto topicsBefore = Count("Topics");
    Open(true, [&](frmNewInfo& d) {
        // The topic comes from the choice in the topic box and is locked, so only the subtopic can
        // be typed.
        EXPECT_EQ(d.txtNewTopic->text().toStdString(), "Geometry");
        EXPECT_FALSE(d.txtNewTopic->isEnabled());
        d.txtNewSubtopic->setText("Bearings");
        d.cmdSave->click();
    });
    EXPECT_TRUE(NewInfoSaved);
    // Set even though no topic was created, so the caller reads the same variable in both modes.
    EXPECT_EQ(NewTopicID, geometry);
    EXPECT_EQ(Count("Topics"), topicsBefore);
    EXPECT_EQ(NewestSubtopic(), "Bearings|" + std::to_string(geometry) + "|" + std::to_string(a) + "|1");
    EXPECT_EQ(Scalar("select max(SubtopicNum) from Subtopics"), std::to_string(NewSubtopicNum));
}

TEST_F(NewInfo, MissingNamesAreRefusedAndNothingIsStored) {
    struct Case {
        bool subtopicOnly;
        int chosenTopic;  // entry of the add-question window's topic box, -1 for none
        const char* topic;
        const char* subtopic;
    } cases[] = {
        {false, 1, "", "Something"},
        {false, 1, "Something", ""},
        {false, 1, "Something", "    "},
        {false, 1, "   ", "Something"},
        {true, -1, "", "Something"},  // subtopic only, no topic chosen there
        {true, 1, "", "   "},
    };
    // The whole store is compared, so a topic inserted before the missing subtopic was noticed
    // would show up.
    const std::string before = StoreDump();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.topic) + "/" + c.subtopic);
        addTopics.setCurrentIndex(c.chosenTopic);
        // Without this, the messages of earlier cases would still be in the list and the exact
        // match below would fail from the second case on.
        dialogs.ClearMessages();
        Open(c.subtopicOnly, [&](frmNewInfo& d) {
            // In subtopic-only mode the topic text comes from the topic box, so the case's own
            // topic is used only in the trace.
            if (!c.subtopicOnly) d.txtNewTopic->setText(c.topic);
            d.txtNewSubtopic->setText(c.subtopic);
            d.cmdSave->click();
            // A refusal keeps the dialog open, so each case has to cancel it to get back to the
            // loop.
            EXPECT_TRUE(d.isVisible());
            d.cmdCancel->click();
        });
        EXPECT_FALSE(NewInfoSaved);
        EXPECT_THAT(dialogs.Messages(), ElementsAre(Msg(kNeedBoth, "Save Error")));
    }
    EXPECT_EQ(StoreDump(), before);
}

TEST_F(NewInfo, EnterInTheSubtopicBoxSavesInTheTopicBoxDoesNothing) {
    Open(false, [&](frmNewInfo& d) {
        d.txtNewTopic->setText("Probability");
        d.txtNewSubtopic->setText("Dice");
        d.txtNewTopic->setFocus();
        QTest::keyClick(d.txtNewTopic, Qt::Key_Return);
        // Qt reports the main key as Key_Return and the keypad's as Key_Enter, so both are tried.
        QTest::keyClick(d.txtNewTopic, Qt::Key_Enter);
        EXPECT_TRUE(d.isVisible());
        EXPECT_THAT(dialogs.Messages(), IsEmpty());
        // Checked while the dialog is still open, to tell a save made by these keys from the one
        // made below.
        EXPECT_EQ(Count("Topics", "Topic = 'Probability'"), 0);
        d.txtNewSubtopic->setFocus();
        QTest::keyClick(d.txtNewSubtopic, Qt::Key_Return);
    });
    EXPECT_TRUE(NewInfoSaved);
    EXPECT_EQ(Count("Topics", "Topic = 'Probability'"), 1);
    EXPECT_EQ(NewestSubtopic(), "Dice|" + std::to_string(NewTopicID) + "|" + std::to_string(a) + "|1");
    EXPECT_THAT(dialogs.Messages(), ElementsAre(Msg("Saved successfully.", "New Info Added")));
}

TEST_F(NewInfo, CancelSavesNothing) {
    const std::string before = StoreDump();
    // A stale value from an earlier save, which must not make this cancel look like a save.
    NewInfoSaved = true;
    Open(false, [&](frmNewInfo& d) {
        d.txtNewTopic->setText("Probability");
        d.txtNewSubtopic->setText("Dice");
        d.cmdCancel->click();
    });
    EXPECT_FALSE(NewInfoSaved);
    EXPECT_EQ(StoreDump(), before);
    EXPECT_THAT(dialogs.Messages(), IsEmpty());
}

TEST_F(NewInfo, StoreFailureKeepsTheDialogOpenAndTheTopicAlreadyInserted) {
    // Only the second of the two tables refuses, so the topic goes in first and the failure comes
    // at the subtopic.
    RefuseWrites("Subtopics");
    Open(false, [&](frmNewInfo& d) {
        d.txtNewTopic->setText("Probability");
        d.txtNewSubtopic->setText("Dice");
        d.cmdSave->click();
        EXPECT_TRUE(d.isVisible());
        d.cmdCancel->click();
    });
    EXPECT_FALSE(NewInfoSaved);
    // The topic's insert is not undone when the subtopic's fails, so the row remains even though
    // NewInfoSaved is false.
    EXPECT_EQ(Count("Topics", "Topic = 'Probability'"), 1);
    EXPECT_EQ(Count("Subtopics", "Subtopic = 'Dice'"), 0);
    EXPECT_THAT(dialogs.Messages(), ElementsAre(Msg("There was an error adding this topic.", "Error")));
}
