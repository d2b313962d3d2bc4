// Finding and checking questions in the manage window: the answer of the shown question in the
// browser, and the search field that opens the browser on a question found by its answer, its
// topic or its subtopic.
#include <QApplication>
#include <QComboBox>
#include <QTextLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "ManageFixture.h"
#include "platform/Paths.h"
#include "manage/QuestionSearch.h"
#include "store/modMain.h"

using namespace modMain;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Drives the manage window on a small bank and checks that the search, the question browser and
// both counters agree. SetUp stores five questions under two topics, and one more in another
// assessment, before a window exists. Each test then calls OpenManage, because the helpers reach
// the widgets through form. Search enters text and starts the search, and ExpectBrowsing compares
// the widgets with the shared state of modMain: BrowsePosition, DeckQuestionList,
// SelectedQuestionCount and QuestionList. Repeating a search with the same text moves on to the
// next hit, so the order of calls within a test matters.
class ManageFind : public AlgebraFixture {
protected:
    void SetUp() override {
        // The base fixture runs first, because the assessment, topic and subtopic ids used below
        // are not set in this class.
        AlgebraFixture::SetUp();
        x3 = AddPictured(equations, linear, "x = 3");
        y7 = AddPictured(equations, linear, "y = 7");
        roots = AddPictured(equations, quadratic, "x = 2 or x = -2");
        right = AddPictured(geometry, angles, "90 degrees");
        // Written in capitals, unlike the other angle, so that one search finds both only if the
        // case of the stored answers is ignored.
        half = AddPictured(geometry, angles, "45 DEGREES");
        // Another assessment's question never turns up.
        const auto other = AddAssessment("Physics");
        const auto forces = AddTopic(other, "Forces");
        // Both names would be hits if the search left its assessment: "degrees" would then count 3
        // questions instead of 2.
        AddQuestion(other, forces, AddSubtopic(other, forces, "Levers"), "30 degrees");
        // The window opens on the remembered assessment, so this puts it on the fixture's own one
        // and not on Physics.
        SetLastID(a);
    }
    // The search can be started in two ways, the Return key in the field or the next button, and
    // the tests use both.
    void Search(const std::string& text, bool withReturn = false) {
        form->txtSearch->setText(QString::fromStdString(text));
        if (withReturn) QTest::keyClick(form->txtSearch, Qt::Key_Return);
        else form->cmdFindNext->click();
    }
    std::string Found() const { return form->lblFound->text().toStdString(); }
    std::string Answer() const { return form->lblAnswer->text().toStdString(); }
    std::int32_t Shown() const {
        // Positions count from 1, so anything outside 1 to UBound means that no question is shown,
        // and 0 is returned without indexing the deck.
        if (BrowsePosition < 1 || BrowsePosition > DeckQuestionList.UBound()) return 0;
        return DeckQuestionList[BrowsePosition].SOLIndex;
    }
    // The browser shows the question as a click on its topic and subtopic and paging would.
    void ExpectBrowsing(std::int32_t question, const char* topic, const char* subtopic, const std::string& counter) {
        EXPECT_EQ(SelectedText(form->lstTopics), topic);
        EXPECT_EQ(SelectedText(form->lstSubtopics), subtopic);
        EXPECT_TRUE(form->fraQuestions->isVisible());
        EXPECT_EQ(Shown(), question);
        EXPECT_EQ(Counter(), counter);
        EXPECT_TRUE(PictureShown());
        EXPECT_TRUE(form->cmdDeleteTopic->isEnabled());
        EXPECT_TRUE(form->cmdDeleteSubtopic->isEnabled());
        // The paging buttons follow from the position: at "1 of 2" only the right one is enabled,
        // at "2 of 2" only the left one, at "1 of 1" neither.
        EXPECT_EQ(form->cmdLeft->isEnabled(), BrowsePosition > 1);
        EXPECT_EQ(form->cmdRight->isEnabled(), BrowsePosition < SelectedQuestionCount);
        // The expected caption is built from the loaded row with the same SOLIndex, so callers
        // need not pass the answer.
        for (const auto& q : QuestionList)
            if (q.SOLIndex == question) {
                EXPECT_EQ(Answer(), "Answer: " + q.Answer);
            }
    }
    // right is the question answered "90 degrees", half the one answered "45 DEGREES", and roots
    // the only question under Quadratic.
    std::int32_t x3 = 0, y7 = 0, roots = 0, right = 0, half = 0;
};

}  // namespace

TEST_F(ManageFind, BrowserShowsTheAnswerOfTheShownQuestion) {
    OpenManage();
    Browse("Equations", "Linear");
    EXPECT_EQ(Answer(), "Answer: x = 3");
    form->cmdRight->click();
    EXPECT_EQ(Answer(), "Answer: y = 7");
    form->cmdLeft->click();
    EXPECT_EQ(Answer(), "Answer: x = 3");
    Browse("Equations", "Quadratic");
    EXPECT_EQ(Answer(), "Answer: x = 2 or x = -2");
    EXPECT_EQ(form->lblAnswer->toolTip().toStdString(), "Answer: x = 2 or x = -2");
    // Inside the browser: hidden with it.
    EXPECT_EQ(form->lblAnswer->parentWidget(), form->fraQuestions);
    EXPECT_TRUE(form->lblAnswer->isVisible());
    // Choosing a topic without a subtopic closes the browser, and the label has to vanish with it.
    ClickTopic("Geometry");
    EXPECT_FALSE(form->lblAnswer->isVisible());
    EXPECT_THAT(dialogs.Messages(), IsEmpty());
}

// A long answer is shown whole, on as many lines as it needs, pushing the browser's bottom down
// into the free room under it; nothing it passes is covered.
TEST_F(ManageFind, ALongAnswerWrapsWhole) {
    const std::string longAnswer =
        "The sum of the interior angles of any triangle is one hundred and eighty degrees, whatever its shape, "
        "and each angle of an equilateral triangle is sixty degrees";
    AddPictured(geometry, angles, longAnswer);
    OpenManage();
    form->resize(1100, 760);
    Browse("Geometry", "Angles");
    form->cmdRight->click();
    form->cmdRight->click();
    ASSERT_EQ(Answer(), "Answer: " + longAnswer);
    QLabel* label = form->lblAnswer;
    const QFontMetrics metrics(label->font());
    const int lines = label->height() / metrics.lineSpacing();
    QTextLayout layout(label->text(), label->font());
    layout.beginLayout();
    int needed = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label->contentsRect().width());
        ++needed;
    }
    layout.endLayout();
    EXPECT_GE(needed, 3) << "the answer should need several lines";
    EXPECT_GE(lines, needed) << "the answer is cut";
    EXPECT_TRUE(form->fraQuestions->rect().contains(label->geometry()));
    EXPECT_TRUE(form->rect().contains(form->fraQuestions->geometry()));
    for (QWidget* w : form->fraQuestions->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != label && w->isVisible()) {
            EXPECT_FALSE(w->geometry().intersects(label->geometry())) << w->objectName().toStdString();
        }
    // A short answer gives the room back.
    form->cmdLeft->click();
    EXPECT_EQ(label->height(), 420 / 15);
}

// Beside a hidden browser the assessment box takes the free room to the window's right edge, so
// a long name is shown whole; with the browser on show it keeps its place.
TEST_F(ManageFind, TheAssessmentBoxUsesTheRoomBesideAHiddenBrowser) {
    const std::string name = "Grade 7 Mathematics Common Assessment, Second Semester 2024";
    ExecSql(tf.Store(), "update Assessments set AssessmentName = '" + name + "' where AssessmentNum = " +
                            std::to_string(a));
    OpenManage();
    form->resize(1100, 760);
    QApplication::processEvents();
    ASSERT_FALSE(form->fraQuestions->isVisible());
    QComboBox* box = form->cboAssessment;
    EXPECT_EQ(box->currentText().toStdString(), name);
    const QFontMetrics metrics(box->font());
    EXPECT_GE(box->lineEdit()->width(), metrics.horizontalAdvance(QString::fromStdString(name)) + 4);
    EXPECT_TRUE(form->rect().contains(form->fraAssessments->geometry()));
    EXPECT_EQ(box->toolTip().toStdString(), name);
    for (QWidget* w : form->fraAssessments->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != box && w->isVisible() && !w->objectName().isEmpty()) {
            EXPECT_FALSE(w->geometry().intersects(box->geometry())) << w->objectName().toStdString();
            EXPECT_TRUE(form->fraAssessments->rect().contains(w->geometry())) << w->objectName().toStdString();
        }
    Browse("Equations", "Linear");
    EXPECT_FALSE(form->fraAssessments->geometry().intersects(form->fraQuestions->geometry()));
}

TEST_F(ManageFind, AnswerShownAlsoWhenThePictureIsMissing) {
    // The second question loses its picture, so the window first shows an intact one and meets the
    // gap only when paging.
    std::filesystem::remove(Paths::FindPictureFile(y7));
    OpenManage();
    Browse("Equations", "Linear");
    form->cmdRight->click();
    EXPECT_FALSE(PictureShown());
    EXPECT_EQ(Answer(), "Answer: y = 7");
    EXPECT_EQ(Counter(), "2 of 2");
    // Exactly one message is expected for the missing picture, and paging still reaches the
    // question.
    EXPECT_EQ(dialogs.Messages().size(), 1u);
}

// The answer's place is free room of the browser: it overlaps none of its controls.
TEST_F(ManageFind, AnswerAndSearchTakeFreeRoomOnly) {
    OpenManage();
    Browse("Equations", "Linear");
    for (QWidget* frame : {static_cast<QWidget*>(form->fraQuestions), static_cast<QWidget*>(form->fraAssessments)})
        for (QWidget* a : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            for (QWidget* b : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (a != b && !a->objectName().isEmpty() && !b->objectName().isEmpty()) {
                    // Geometry is relative to the parent, so only direct children of one frame can
                    // be compared with each other. Children without an object name are left out.
                    EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                        << a->objectName().toStdString() << " overlaps " << b->objectName().toStdString();
                }
    // The casts give the braced list one element type, which the loop needs because labels, fields
    // and buttons are different classes.
    for (QWidget* w : {static_cast<QWidget*>(form->lblAnswer), static_cast<QWidget*>(form->txtSearch),
                       static_cast<QWidget*>(form->cmdFindNext), static_cast<QWidget*>(form->cmdFindPrevious),
                       static_cast<QWidget*>(form->lblFound)})
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << w->objectName().toStdString();
}

TEST_F(ManageFind, FindsByAnswerWithoutRegardToCaseAndOpensTheBrowserOnIt) {
    OpenManage();
    Search("DeGrEeS");
    ExpectBrowsing(right, "Geometry", "Angles", "1 of 2");
    EXPECT_EQ(Found(), "1 of 2");
    Search("DeGrEeS");
    ExpectBrowsing(half, "Geometry", "Angles", "2 of 2");
    EXPECT_EQ(Found(), "2 of 2");
    // Past the last hit it starts again at the first; the previous button goes back.
    form->cmdFindNext->click();
    ExpectBrowsing(right, "Geometry", "Angles", "1 of 2");
    // Going back from the first hit wraps round to the last, so the hits visited are 1, 2, 1, 2.
    form->cmdFindPrevious->click();
    ExpectBrowsing(half, "Geometry", "Angles", "2 of 2");
    EXPECT_EQ(Found(), "2 of 2");
    EXPECT_THAT(dialogs.Messages(), IsEmpty());
}

TEST_F(ManageFind, FindsByTopicNameAcrossItsSubtopics) {
    OpenManage();
    Search("equat", true);
    // The two counters differ: the browser counts the questions of the subtopic, here 2, while
    // lblFound counts the hits of the whole search, here 3.
    ExpectBrowsing(x3, "Equations", "Linear", "1 of 2");
    EXPECT_EQ(Found(), "1 of 3");
    Search("equat", true);
    ExpectBrowsing(y7, "Equations", "Linear", "2 of 2");
    Search("equat", true);
    ExpectBrowsing(roots, "Equations", "Quadratic", "1 of 1");
    EXPECT_EQ(Found(), "3 of 3");
}

TEST_F(ManageFind, FindsBySubtopicNameAndByPartOfAnAnswer) {
    OpenManage();
    Search("QUADR");
    ExpectBrowsing(roots, "Equations", "Quadratic", "1 of 1");
    EXPECT_EQ(Found(), "1 of 1");
    // A new text starts a new list of hits: the only hit is "1 of 1", although it is the second
    // question of its subtopic.
    Search("= 7");
    ExpectBrowsing(y7, "Equations", "Linear", "2 of 2");
    EXPECT_EQ(Found(), "1 of 1");
}

TEST_F(ManageFind, NoHitSaysSoAndLeavesTheBrowserAsItWas) {
    OpenManage();
    Browse("Equations", "Linear");
    // Moves off the first question, so that a browser reset by the failed search would be noticed.
    form->cmdRight->click();
    Search("zebra");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0], Msg("No question of this assessment matches \"zebra\".", "Not Found"));
    EXPECT_EQ(Shown(), y7);
    EXPECT_EQ(Counter(), "2 of 2");
    EXPECT_EQ(Found(), "");
    // Another assessment's questions and topics are not searched.
    dialogs.ClearMessages();
    Search("levers");
    Search("30 degrees");
    // One message for each of the two searches, as neither the subtopic name nor the answer
    // belongs to this assessment.
    EXPECT_EQ(dialogs.Messages().size(), 2u);
    // Blanks only: nothing to look for, no message.
    dialogs.ClearMessages();
    Search("   ");
    EXPECT_THAT(dialogs.Messages(), IsEmpty());
}

TEST_F(ManageFind, FindAfterDeleteSkipsTheDeletedQuestion) {
    OpenManage();
    Search("degrees");
    ASSERT_EQ(Shown(), right);
    dialogs.AnswerYes();
    form->cmdDeleteQuestion->click();
    dialogs.ClearMessages();
    // The hits are built anew after the deletion: one of two is left, so both counters say "1 of
    // 1".
    Search("degrees");
    ExpectBrowsing(half, "Geometry", "Angles", "1 of 1");
    EXPECT_EQ(Found(), "1 of 1");
}

// The rule of the browser: a question whose subtopic has no entry of its topic is listed under
// each of the topic's subtopics (the search opens the first); under a topic without subtopics it
// cannot be shown and is not offered.
TEST_F(ManageFind, SearchOpensWhereTheBrowserListsAQuestion) {
    // No subtopic has the number 9999, so this question falls under the rule above.
    const auto stray = AddPictured(geometry, 9999, "stray answer");
    const auto lone = AddTopic(a, "Lonely");
    AddPictured(lone, 9998, "stray answer too");
    OpenManage();
    const auto hits = QuestionSearch::Find("stray");
    // Both answers contain "stray", but the one under the topic without subtopics is not offered,
    // which leaves 1 hit.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].SOLIndex, stray);
    // The hit carries the subtopic under which the browser lists the question, not the stored
    // 9999.
    EXPECT_EQ(hits[0].SubtopicNum, angles);
    Search("stray");
    EXPECT_EQ(SelectedText(form->lstSubtopics), "Angles");
    EXPECT_EQ(Shown(), stray);
    EXPECT_EQ(Found(), "1 of 1");
    EXPECT_TRUE(QuestionSearch::Find(" ").empty());
}

TEST_F(ManageFixture, SearchIsOffWithoutAnAssessmentAndOnOnceOneIsCreated) {
    OpenManage();
    EXPECT_FALSE(form->txtSearch->isEnabled());
    EXPECT_FALSE(form->cmdFindNext->isEnabled());
    EXPECT_FALSE(form->cmdFindPrevious->isEnabled());
    dialogs.AnswerInput("History");
    form->cmdAddAssessment->click();
    EXPECT_TRUE(form->txtSearch->isEnabled());
    EXPECT_TRUE(form->cmdFindNext->isEnabled());
    EXPECT_TRUE(form->cmdFindPrevious->isEnabled());
    form->txtSearch->setText("anything");
    // Drops the messages of the creation, so that the comparison below sees only what the search
    // says.
    dialogs.ClearMessages();
    form->cmdFindNext->click();
    EXPECT_EQ(dialogs.Messages(), std::vector<RecordedMessage>{Msg("No question of this assessment matches \"anything\".", "Not Found")});
}
