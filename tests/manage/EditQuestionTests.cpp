// The edit-question dialog, opened from the manage window's browser as the teacher does.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ManageFixture.h"
#include "manage/frmEditQuestion.h"
#include "store/modMain.h"

using namespace modMain;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {
// Each test drives the dialog through the manage window: it seeds a pictured question, queues an
// action for the next modal dialog, and clicks the edit button, which runs that action while the
// dialog is up. The action changes the widgets and clicks Save or Cancel. Once the dialog has
// closed, the test compares the stored Questions row, the shared QuestionSaved flag and the
// recorded messages with what it expects. Answers to the confirmation must be queued before Save
// is clicked, because the question is asked inside that click.
const char* kConfirm = "Are you sure you want to save these changes to this question?";
const char* kSaveFailed = "There was an error saving the changes for this question.";

class EditQuestion : public AlgebraFixture {
protected:
    // Browses "Equations" / the given subtopic and opens the dialog on its first question.
    void Edit(const std::string& subtopic, std::function<void(frmEditQuestion&)> act) {
        // A window that the test has already opened is kept, so a test can open it first and
        // change the store's behaviour before the dialog appears.
        if (!form) OpenManage();
        Browse("Equations", subtopic);
        // Queued before the click, since the dialog is modal and the test's own code does not go
        // on until it closes. The cast to a reference throws if some other dialog comes up, so an
        // action cannot run on the wrong one.
        dialogs.OnModal([act](QDialog& d) { act(dynamic_cast<frmEditQuestion&>(d)); });
        form->cmdEditQuestion->click();
    }
    std::string Row(std::int32_t q) const {
        // One text covers all three columns, so a single comparison shows that none of them moved.
        // In SQL a null joined with || makes the whole text null, so a null answer differs from an
        // empty one, which leaves a closing bar.
        return Scalar("select TopicID || '|' || SubtopicNum || '|' || Answer from Questions where SOLIndex = " +
                      std::to_string(q));
    }
    // Must keep the column order and bars of Row: topic 1, subtopic 2 and an empty answer give
    // "1|2|".
    std::string RowOf(std::int32_t topic, std::int32_t subtopic, const std::string& answer) const {
        return std::to_string(topic) + "|" + std::to_string(subtopic) + "|" + answer;
    }
};
}  // namespace

TEST_F(EditQuestion, ShowsItsCaptionsAndPreselectsTheManageChoice) {
    // This question comes first in the store but lies under the other subtopic, so a dialog that
    // ignored the browsed subtopic would show "first".
    AddPictured(equations, linear, "first");
    const auto q = AddPictured(equations, quadratic, "x = 1 or x = -1");
    Edit("Quadratic", [&](frmEditQuestion& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Edit Question");
        // The ampersands that mark shortcut keys are taken out, so the check holds whichever
        // letter is the shortcut.
        EXPECT_EQ(d.lblTopic->text().remove('&').toStdString(), "Topic:");
        EXPECT_EQ(d.lblSubTopic->text().remove('&').toStdString(), "Subtopic:");
        EXPECT_EQ(d.lblAnswer->text().remove('&').toStdString(), "Answer:");
        EXPECT_EQ(d.cmdSave->text().remove('&').toStdString(), "Save");
        EXPECT_EQ(d.cmdCancel->text().remove('&').toStdString(), "Cancel");
        EXPECT_FALSE(d.cboTopics->isEditable());
        EXPECT_FALSE(d.cboSubtopics->isEditable());
        EXPECT_THAT(Entries(d.cboTopics), ElementsAre("Equations", "Geometry"));
        EXPECT_EQ(d.cboTopics->currentText().toStdString(), "Equations");
        EXPECT_THAT(Entries(d.cboSubtopics), ElementsAre("Linear", "Quadratic"));
        EXPECT_EQ(d.cboSubtopics->currentText().toStdString(), "Quadratic");
        // This is the topic's ID from the store, not its place in the drop-down list.
        EXPECT_EQ(d.EditTopicID, equations);
        EXPECT_EQ(d.txtAnswer->text().toStdString(), "x = 1 or x = -1");
        d.cmdCancel->click();
    });
    EXPECT_FALSE(QuestionSaved);
    EXPECT_EQ(Row(q), RowOf(equations, quadratic, "x = 1 or x = -1"));
    EXPECT_THAT(dialogs.Messages(), IsEmpty());
}

TEST_F(EditQuestion, AnotherTopicListsOnlyItsSubtopicsAndSavesThere) {
    const auto circles = AddSubtopic(a, geometry, "Circles");
    const auto q = AddPictured(equations, quadratic, "old");
    Edit("Quadratic", [&](frmEditQuestion& d) {
        d.cboTopics->setCurrentIndex(1);  // Geometry
        EXPECT_EQ(d.EditTopicID, geometry);
        // The old entries must be gone, not merely added to, and the first new one is chosen
        // without a click.
        EXPECT_THAT(Entries(d.cboSubtopics), ElementsAre("Angles", "Circles"));
        EXPECT_EQ(d.cboSubtopics->currentText().toStdString(), "Angles");
        d.cboSubtopics->setCurrentIndex(1);
        // The apostrophe, quotes and semicolon would upset an SQL statement pasted together from
        // raw text. The outer spaces must be trimmed and the inner ones kept.
        d.txtAnswer->setText("  O'Neil said \"pi r squared\"; fine  ");
        dialogs.AnswerYes();
        d.cmdSave->click();
    });
    EXPECT_TRUE(QuestionSaved);
    EXPECT_EQ(Row(q), RowOf(geometry, circles, "O'Neil said \"pi r squared\"; fine"));
    EXPECT_THAT(dialogs.Messages(), ElementsAre(Ask(kConfirm, "Save?"),
                                                Msg("The question was saved successfully.", "Question Saved")));
    // Browsing afresh shows that the move reached the window's lists too. The deck counts from 1
    // here, so an upper bound of 1 means a single question.
    ClickTopic("Geometry");
    ClickSubtopic("Circles");
    EXPECT_EQ(DeckQuestionList.UBound(), 1);
    EXPECT_EQ(DeckQuestionList[1].Answer, "O'Neil said \"pi r squared\"; fine");
}

TEST_F(EditQuestion, TopicWithoutSubtopicsCannotBeSaved) {
    AddTopic(a, "Statistics");
    const auto q = AddPictured(equations, linear, "x = 2");
    Edit("Linear", [&](frmEditQuestion& d) {
        // Looked up by name, so the test does not depend on where the list puts the new topic.
        d.cboTopics->setCurrentIndex(d.cboTopics->findText("Statistics"));
        EXPECT_EQ(d.cboSubtopics->count(), 0);
        // An index of -1 means there is no subtopic to store. The confirmation is still asked
        // first, and only then is the save reported as failed.
        EXPECT_EQ(d.cboSubtopics->currentIndex(), -1);
        dialogs.AnswerYes();
        d.cmdSave->click();
        // A failed save leaves the dialog up, so the action has to cancel it or the modal call
        // would not end.
        EXPECT_TRUE(d.isVisible());
        d.cmdCancel->click();
    });
    EXPECT_FALSE(QuestionSaved);
    EXPECT_EQ(Row(q), RowOf(equations, linear, "x = 2"));
    EXPECT_THAT(dialogs.Messages(), ElementsAre(Ask(kConfirm, "Save?"), Msg(kSaveFailed, "Save Error")));
}

TEST_F(EditQuestion, EmptyAnswerRefusedBlanksStoredEmpty) {
    const auto q = AddPictured(equations, linear, "x = 2");
    Edit("Linear", [&](frmEditQuestion& d) {
        d.txtAnswer->setText("");
        d.cmdSave->click();  // refused before any question is asked
        EXPECT_TRUE(d.isVisible());
        // Blanks count as an answer given: they pass the required check, are confirmed, and are
        // trimmed to an empty text on the way to the store.
        d.txtAnswer->setText("   ");
        dialogs.AnswerYes();
        d.cmdSave->click();
    });
    EXPECT_TRUE(QuestionSaved);
    EXPECT_EQ(Row(q), RowOf(equations, linear, ""));
    EXPECT_THAT(dialogs.Messages(),
                ElementsAre(Msg("Cannot save because Answer is a required field.", "Save Error"), Ask(kConfirm, "Save?"),
                            Msg("The question was saved successfully.", "Question Saved")));
}

TEST_F(EditQuestion, NoInTheConfirmationKeepsTheDialogAndTheStore) {
    const auto q = AddPictured(equations, linear, "x = 2");
    QuestionSaved = true;  // left over from an earlier save: cleared when the dialog opens
    Edit("Linear", [&](frmEditQuestion& d) {
        EXPECT_FALSE(QuestionSaved);
        // Both the subtopic and the answer are changed, so the row check below would reveal either
        // one being written after a No.
        d.cboSubtopics->setCurrentIndex(1);
        d.txtAnswer->setText("changed");
        dialogs.AnswerNo();
        d.cmdSave->click();
        EXPECT_TRUE(d.isVisible());
        d.cmdCancel->click();
    });
    EXPECT_FALSE(QuestionSaved);
    EXPECT_EQ(Row(q), RowOf(equations, linear, "x = 2"));
    EXPECT_TRUE(form->fraQuestions->isVisible());
}

TEST_F(EditQuestion, StoreFailureKeepsTheDialogOpenAndNothingSaved) {
    const auto q = AddPictured(equations, linear, "x = 2");
    OpenManage();
    // Comes after the question is seeded, because inserts into the table are refused from here on
    // as well.
    RefuseWrites("Questions");
    Edit("Linear", [&](frmEditQuestion& d) {
        d.txtAnswer->setText("changed");
        dialogs.AnswerYes();
        d.cmdSave->click();
        EXPECT_TRUE(d.isVisible());
        d.cmdCancel->click();
    });
    EXPECT_FALSE(QuestionSaved);
    EXPECT_EQ(Row(q), RowOf(equations, linear, "x = 2"));
    // Only the last message matters here; the confirmation was asked before it.
    EXPECT_EQ(dialogs.Messages().back(), Msg(kSaveFailed, "Save Error"));
}

// A long answer opens at its start, not scrolled to its end, and says itself whole as a tip.
TEST_F(EditQuestion, ALongAnswerOpensAtItsStart) {
    const std::string answer =
        "The sum of the interior angles of any triangle is one hundred and eighty degrees, whatever its shape";
    AddPictured(equations, quadratic, answer);
    Edit("Quadratic", [&](frmEditQuestion& d) {
        ASSERT_EQ(d.txtAnswer->text().toStdString(), answer);
        // Proves the premise: if the text fitted the box, the cursor position would say nothing
        // about scrolling.
        EXPECT_GT(QFontMetrics(d.txtAnswer->font()).horizontalAdvance(d.txtAnswer->text()), d.txtAnswer->width());
        // QLineEdit leaves the cursor at the end after setText, which scrolls a long text, so the
        // dialog has to move it back to 0.
        EXPECT_EQ(d.txtAnswer->cursorPosition(), 0);
        EXPECT_EQ(d.txtAnswer->toolTip().toStdString(), answer);
        d.cmdCancel->click();
    });
}
