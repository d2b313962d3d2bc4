// The question browser of the manage window: listing, paging, pictures, delete, add and edit.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <fstream>

#include "ManageFixture.h"
#include "manage/frmEditQuestion.h"
#include "store/modMain.h"
#include "TestJpegs.h"

using namespace modMain;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {
// Questions are seeded into the store, and then entries are clicked in a real manage window, so a
// choice of topic and subtopic fills the deck that the browser pages through. The tests follow
// that deck together with the shared BrowsePosition, which counts from 1 and is 0 while nothing is
// browsed, and with the counter, buttons and picture on the form. Rows and files are seeded before
// the window opens or the list is clicked, since the window works on lists it has loaded. Messages
// are recorded in order and compared as a whole in many of the tests.
const char* kMissing = "The picture file is missing from this picture.  Please delete this question.";

using ManageBrowser = AlgebraFixture;
using ManageAddQuestion = ManageBrowser;
using ManageEditQuestion = ManageBrowser;
}  // namespace

TEST_F(ManageBrowser, SubtopicWithoutQuestionsShowsZeroAndNoBrowser) {
    // A question under another subtopic of the same topic shows that the zero comes from the
    // choice and not from an empty store.
    AddPictured(equations, quadratic, "elsewhere");
    OpenManage();
    Browse("Equations", "Linear");
    EXPECT_EQ(QuestionsLabel(), "Questions: 0");
    EXPECT_EQ(SelectedQuestionCount, 0);
    EXPECT_EQ(BrowsePosition, 0);
    EXPECT_FALSE(form->fraQuestions->isVisible());
    // The subtopic is still chosen, so it can be deleted even though there is nothing to browse.
    EXPECT_TRUE(form->cmdDeleteSubtopic->isEnabled());
    EXPECT_THAT(dialogs.Messages(), IsEmpty());
}

TEST_F(ManageBrowser, OneQuestionReadsOneOfOneWithBothPagingButtonsOff) {
    const auto q = AddPictured(equations, linear, "x = 2");
    AddPictured(equations, quadratic, "x = 1 or x = -1");
    OpenManage();
    Browse("Equations", "Linear");
    EXPECT_EQ(QuestionsLabel(), "Questions: 1");
    EXPECT_TRUE(form->fraQuestions->isVisible());
    EXPECT_EQ(Counter(), "1 of 1");
    // With a single question, position 1 is the first and the last at once, so both buttons are
    // off.
    EXPECT_FALSE(form->cmdLeft->isEnabled());
    EXPECT_FALSE(form->cmdRight->isEnabled());
    EXPECT_THAT(Browsed(), ElementsAre(q));
    EXPECT_TRUE(PictureShown());
    // Only the chosen subtopic carries the mark.
    for (const auto& s : SubtopicList) EXPECT_EQ(s.Selected, s.SubtopicNum == linear) << s.Subtopic;
}

TEST_F(ManageBrowser, PagingStopsAtBothEnds) {
    const auto q1 = AddPictured(equations, linear, "one");
    // Seeded between the listed questions, so the deck has to be picked by topic and subtopic and
    // cannot be a plain run of rows.
    AddPictured(geometry, angles, "not listed");
    const auto q2 = AddPictured(equations, linear, "two");
    const auto q3 = AddPictured(equations, linear, "three");
    OpenManage();
    Browse("Equations", "Linear");
    ASSERT_THAT(Browsed(), ElementsAre(q1, q2, q3));
    // Each row gives a button and the state expected after it. From position 1 the table goes 1,
    // 2, 3, 2, 3: the first left is stopped at the start, and the later one shows that paging back
    // turns the right button on again.
    struct Step {
        // A pointer to a member, so the table can name a button without holding a pointer into one
        // particular window.
        QPushButton* frmManage::*button;
        std::int32_t position;
        const char* counter;
        bool left, right;
    } steps[] = {
        {&frmManage::cmdLeft, 1, "1 of 3", false, true},   // already at the first
        {&frmManage::cmdRight, 2, "2 of 3", true, true},
        {&frmManage::cmdRight, 3, "3 of 3", true, false},
        {&frmManage::cmdLeft, 2, "2 of 3", true, true},
        {&frmManage::cmdRight, 3, "3 of 3", true, false},
    };
    EXPECT_EQ(Counter(), "1 of 3");
    EXPECT_FALSE(form->cmdLeft->isEnabled());
    EXPECT_TRUE(form->cmdRight->isEnabled());
    // The member pointers are applied to form.get(), because unique_ptr has no ->* operator of its
    // own.
    for (const auto& step : steps) {
        // A disabled button cannot be clicked; the handler itself must also stop at the ends.
        if ((form.get()->*step.button)->isEnabled()) (form.get()->*step.button)->click();
        else if (step.button == &frmManage::cmdLeft) form->cmdLeft_Click();
        else form->cmdRight_Click();
        SCOPED_TRACE(step.counter);
        EXPECT_EQ(BrowsePosition, step.position);
        EXPECT_EQ(Counter(), step.counter);
        EXPECT_EQ(form->cmdLeft->isEnabled(), step.left);
        EXPECT_EQ(form->cmdRight->isEnabled(), step.right);
    }
    form->cmdRight_Click();  // past the last: stays
    EXPECT_EQ(BrowsePosition, 3);
    EXPECT_EQ(Counter(), "3 of 3");
    EXPECT_THAT(dialogs.Messages(), IsEmpty());
}

TEST_F(ManageBrowser, PictureIsFoundWhateverTheCaseOfItsExtensionAndFillsTheArea) {
    // On a file system that tells upper from lower case these are three different names, so
    // looking for ".jpg" alone would miss two of them.
    for (const std::string extension : {".jpg", ".JPG", ".Jpg"}) {
        SCOPED_TRACE(extension);
        const auto q = AddQuestion(a, equations, linear, "answer");
        WritePicture(q, extension, Qt::red, Qt::blue);
        OpenManage();
        Browse("Equations", "Linear");
        ASSERT_TRUE(PictureShown());
        // Shown stretched: the left half of the area is the picture's left colour, the right half
        // its right colour, right up to the edges.
        const QImage shown = form->imgQuestion->grab().toImage();
        // The points below are taken from the picture's own width and height, so they stand for
        // places in the area only if the two sizes agree.
        ASSERT_EQ(shown.size(), form->imgQuestion->size());
        const int w = shown.width(), h = shown.height();
        // Three pixels in from the edges shows that no margin is left, and a quarter of the width
        // keeps clear of the middle, where the two colours meet. The limit of 200 out of 255
        // leaves room for JPEG loss.
        for (QPoint p : {QPoint(3, 3), QPoint(3, h - 4), QPoint(w / 4, h / 2)})
            EXPECT_GT(qRed(shown.pixel(p)), 200) << p.x() << "," << p.y();
        for (QPoint p : {QPoint(w - 4, 3), QPoint(w - 4, h - 4), QPoint(3 * w / 4, h / 2)})
            EXPECT_GT(qBlue(shown.pixel(p)), 200) << p.x() << "," << p.y();
        // Hides this round's question, so that the next round's is the only one listed and its
        // picture is the one shown.
        ExecSql(tf.Store(), "update Questions set Available = 0");
        std::filesystem::remove(tf.Files() / (std::to_string(q) + extension));
    }
    EXPECT_THAT(dialogs.Messages(), IsEmpty());
}

TEST_F(ManageBrowser, MissingOrUnreadablePictureWarnsEachTimeAndBrowsingGoesOn) {
    const auto q1 = AddQuestion(a, equations, linear, "no file");
    const auto q2 = AddPictured(equations, linear, "has file");
    const auto q3 = AddQuestion(a, equations, linear, "broken file");
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the window looks for it.
    std::ofstream(tf.Files() / (std::to_string(q3) + ".jpg")) << "this is not a JPEG";
    OpenManage();
    Browse("Equations", "Linear");
    ASSERT_THAT(Browsed(), ElementsAre(q1, q2, q3));
    EXPECT_FALSE(PictureShown());
    EXPECT_EQ(Counter(), "1 of 3");
    // The first question is shown as soon as the subtopic is clicked, so its warning comes before
    // any paging.
    EXPECT_EQ(dialogs.Messages().size(), 1u);

    form->cmdRight->click();
    EXPECT_TRUE(PictureShown());
    EXPECT_EQ(Counter(), "2 of 3");
    // Still one: a question whose picture loads adds no message.
    EXPECT_EQ(dialogs.Messages().size(), 1u);

    form->cmdRight->click();
    // A file that is there but cannot be read is treated like one that is not there, with the same
    // message.
    EXPECT_FALSE(PictureShown());
    EXPECT_EQ(Counter(), "3 of 3");
    EXPECT_FALSE(form->cmdRight->isEnabled());

    form->cmdLeft->click();
    // Two steps back pass the good picture at 2 and end at 1, which warns again. That makes three
    // warnings in all: at 1, at 3 and at 1 once more.
    form->cmdLeft->click();
    EXPECT_FALSE(PictureShown());
    EXPECT_EQ(Counter(), "1 of 3");
    EXPECT_FALSE(form->cmdLeft->isEnabled());
    EXPECT_THAT(dialogs.Messages(), ElementsAre(Msg(kMissing, "File Missing"), Msg(kMissing, "File Missing"),
                                                Msg(kMissing, "File Missing")));
}

// A picture that is there and whole but larger than any picture may be is not called missing.
TEST_F(ManageBrowser, APictureOverTheSizeLimitIsNamedTooLarge) {
    const auto q = AddQuestion(a, equations, linear, "huge");
    // Written in binary mode, as a text stream may change newline bytes on some platforms. 10000 x
    // 10000 is 100000000 pixels, about three times the limit of 33554432, which is 32 x 1024 x
    // 1024.
    std::ofstream(tf.Files() / (std::to_string(q) + ".jpg"), std::ios::binary) << TestJpegs::Flat(10000, 10000, true);
    OpenManage();
    Browse("Equations", "Linear");
    EXPECT_FALSE(PictureShown());
    EXPECT_THAT(dialogs.Messages(),
                ElementsAre(Msg("The picture of question " + std::to_string(q) +
                                    " is too large to show: 10000 x 10000 pixels, more than the 33554432 (32 megapixels) "
                                    "a picture may have. Please delete this question.",
                                "Picture Too Large")));
}

TEST_F(ManageBrowser, DeleteHidesTheBrowserKeepsRowAndPicture) {
    const auto q1 = AddPictured(equations, linear, "first");
    const auto q2 = AddPictured(equations, linear, "second");
    OpenManage();
    Browse("Equations", "Linear");
    // Moves to the second question, so that deleting the first of the deck instead of the one
    // shown would be noticed.
    form->cmdRight->click();

    dialogs.AnswerNo();
    form->cmdDeleteQuestion->click();
    // After a No both rows are still available and the browser stays up, so the same click can be
    // tried again.
    EXPECT_EQ(Count("Questions", "Available = 1"), 2);
    EXPECT_TRUE(form->fraQuestions->isVisible());

    dialogs.AnswerYes();
    form->cmdDeleteQuestion->click();
    // Deleting only clears the Available mark: the row stays in the table and its picture stays on
    // disk.
    EXPECT_EQ(Scalar("select Available from Questions where SOLIndex = " + std::to_string(q2)), "0");
    EXPECT_EQ(Scalar("select Available from Questions where SOLIndex = " + std::to_string(q1)), "1");
    EXPECT_TRUE(std::filesystem::exists(tf.Files() / (std::to_string(q2) + ".jpg")));
    EXPECT_FALSE(form->fraQuestions->isVisible());
    EXPECT_EQ(BrowsePosition, 0);
    EXPECT_EQ(SelectedText(form->lstTopics), "Equations");
    // The topic keeps its selection but the subtopic loses it, which is also why the subtopic can
    // no longer be deleted and has to be clicked again below.
    EXPECT_EQ(SelectedText(form->lstSubtopics), "");
    EXPECT_FALSE(form->cmdDeleteSubtopic->isEnabled());

    ClickSubtopic("Linear");
    EXPECT_THAT(Browsed(), ElementsAre(q1));
    EXPECT_EQ(Counter(), "1 of 1");
    EXPECT_THAT(dialogs.Messages(),
                ElementsAre(Ask("Are you sure that you want to delete this question?", "Delete Question?"),
                            Ask("Are you sure that you want to delete this question?", "Delete Question?"),
                            Msg("Question deleted successfully.", "Question Deleted")));
}

TEST_F(ManageBrowser, QuestionOfAnUnknownSubtopicIsListedUnderEverySubtopicOfItsTopic) {
    // Stored as unavailable, so the window does not list this subtopic although the question still
    // carries its number.
    const auto gone = AddSubtopic(a, equations, "Removed", false);
    const auto orphan = AddPictured(equations, gone, "orphan");
    const auto own = AddPictured(equations, quadratic, "own");
    OpenManage();
    Browse("Equations", "Linear");
    EXPECT_THAT(Browsed(), ElementsAre(orphan));
    ClickSubtopic("Quadratic");
    // The stray question comes along with the subtopic's own, in the order in which they were
    // added.
    EXPECT_THAT(Browsed(), ElementsAre(orphan, own));
    // The stray still belongs to "Equations", so a subtopic of another topic does not show it.
    Browse("Geometry", "Angles");
    EXPECT_EQ(QuestionsLabel(), "Questions: 0");
}

TEST_F(ManageBrowser, ChoosingATopicOrAssessmentHidesTheBrowser) {
    AddPictured(equations, linear, "x");
    OpenManage();
    Browse("Equations", "Linear");
    ASSERT_TRUE(form->fraQuestions->isVisible());
    ClickTopic("Geometry");
    EXPECT_FALSE(form->fraQuestions->isVisible());
    // Empty rather than "Questions: 0", since no subtopic is chosen and there is nothing to count.
    EXPECT_EQ(QuestionsLabel(), "");
    EXPECT_EQ(BrowsePosition, 0);
    EXPECT_FALSE(form->cmdLeft->isEnabled());
    EXPECT_FALSE(form->cmdRight->isEnabled());
}

TEST_F(ManageAddQuestion, GuardRefusesWithoutTopicOrSubtopic) {
    // The two ways to fall short: this assessment has no topic at all, and the next has a topic
    // without a subtopic.
    const auto b = AddAssessment("Bare");
    const auto c = AddAssessment("Topic only");
    AddTopic(c, "Lonely");
    int opened = 0;
    // The opener is a static member and this one refers to a local variable, so it has to be reset
    // before the test returns or a later click would reach a dead counter.
    frmManage::AddQuestionOpener = [&](const ManageSelection&) { ++opened; };
    for (std::int32_t assessment : {b, c}) {
        // Set before the window is created, so that it starts on this assessment instead of
        // "Algebra".
        SetLastID(assessment);
        OpenManage();
        form->cmdAddNewQuestion->click();
    }
    frmManage::AddQuestionOpener = nullptr;
    EXPECT_EQ(opened, 0);
    const auto refused = Msg("Cannot add a question until a topic and subtopic has been created.", "Add Error");
    EXPECT_THAT(dialogs.Messages(), ElementsAre(refused, refused));
}

TEST_F(ManageAddQuestion, WithoutAnOpenerNothingOpens) {
    // Cleared explicitly, because a static opener would carry over from one test to the next.
    frmManage::AddQuestionOpener = nullptr;
    OpenManage();
    ClickTopic("Equations");
    form->cmdAddNewQuestion->click();
    EXPECT_THAT(dialogs.Messages(), IsEmpty());
    EXPECT_EQ(SelectedText(form->lstTopics), "Equations");
}

TEST_F(ManageAddQuestion, OpenerGetsTheSelectionAndASaveReloadsTheLists) {
    OpenManage();
    Browse("Equations", "Quadratic");
    ManageSelection seen;
    frmManage::AddQuestionOpener = [&](const ManageSelection& selection) {
        seen = selection;
        QuestionSaved = true;  // what a save in the add-question window leaves behind
        // Goes straight into the store, behind the lists already in memory, so only a reload can
        // bring it into QuestionList.
        AddQuestion(a, equations, quadratic, "added meanwhile");
    };
    form->cmdAddNewQuestion->click();
    frmManage::AddQuestionOpener = nullptr;
    EXPECT_EQ(seen.TopicID, equations);
    EXPECT_EQ(seen.SubtopicNum, quadratic);
    EXPECT_EQ(QuestionList.UBound(), 1);  // reloaded from the store
    EXPECT_THAT(Entries(form->lstTopics), ElementsAre("Equations", "Geometry"));
    // The reload leaves no topic chosen, so there are no subtopics to list and nothing to browse.
    EXPECT_THAT(Entries(form->lstSubtopics), IsEmpty());
    EXPECT_FALSE(form->fraQuestions->isVisible());
}

TEST_F(ManageEditQuestion, MovingAQuestionListsItUnderItsNewSubtopic) {
    const auto q = AddPictured(equations, linear, "x = 2");
    OpenManage();
    Browse("Equations", "Linear");
    // Queued before the edit button is clicked; the Yes inside it is likewise queued before Save
    // asks its question.
    dialogs.OnModal([&](QDialog& d) {
        auto& edit = dynamic_cast<frmEditQuestion&>(d);
        EXPECT_EQ(edit.cboTopics->currentText().toStdString(), "Equations");
        EXPECT_EQ(edit.cboSubtopics->currentText().toStdString(), "Linear");
        EXPECT_EQ(edit.txtAnswer->text().toStdString(), "x = 2");
        edit.cboSubtopics->setCurrentIndex(edit.cboSubtopics->findText("Quadratic"));
        dialogs.AnswerYes();
        edit.cmdSave->click();
    });
    form->cmdEditQuestion->click();
    EXPECT_EQ(Scalar("select SubtopicNum from Questions where SOLIndex = " + std::to_string(q)), std::to_string(quadratic));
    EXPECT_FALSE(form->fraQuestions->isVisible());
    // After a save the subtopic has to be clicked again, and that click builds the deck with the
    // question in its new place.
    EXPECT_EQ(SelectedText(form->lstSubtopics), "");
    ClickSubtopic("Linear");
    EXPECT_EQ(QuestionsLabel(), "Questions: 0");
    ClickSubtopic("Quadratic");
    EXPECT_THAT(Browsed(), ElementsAre(q));
}

TEST_F(ManageEditQuestion, CancelLeavesTheBrowserAsItWas) {
    AddPictured(equations, linear, "one");
    AddPictured(equations, linear, "two");
    OpenManage();
    Browse("Equations", "Linear");
    // Stands on the second question, so that a browser rebuilt by the cancel would show itself by
    // falling back to "1 of 2".
    form->cmdRight->click();
    const std::string before = StoreDump();
    dialogs.OnModal([](QDialog& d) { dynamic_cast<frmEditQuestion&>(d).cmdCancel->click(); });
    form->cmdEditQuestion->click();
    EXPECT_EQ(StoreDump(), before);
    EXPECT_TRUE(form->fraQuestions->isVisible());
    EXPECT_EQ(Counter(), "2 of 2");
}
