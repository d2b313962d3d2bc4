/*
 * Drives the question review window through its real buttons and keys and checks the deck that
 * results. A test opens the create window, asks for a number of questions and clicks cmdCreate,
 * which fills DeckQuestionList and shows the review at position 1. Include and Exclude each move
 * on by one position, and the review ends once enough are included, the questions run out, or it
 * is cancelled. The tests then look at the labels, the Selected flags, the recorded slides and
 * whether the window is gone. The second fixture adds snapshots of what is on show, so that taking
 * a decision back can be compared with the state before it.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>
#include <filesystem>

#include "DeckWindowFixture.h"

using namespace modMain;

namespace {
class frmSelectTest : public DeckWindowTest {
protected:
    // Goes null by itself when the widget is destroyed, which is how Closed() can tell. It does
    // not own the window, and must be fetched again after each new opening.
    QPointer<frmSelect> review;

    // Opens the review window for `wanted` of the ten questions.
    void StartReview(int wanted) {
        // Open() must come first because it provides the create window whose controls are used
        // here. The ASSERT below leaves only this helper, not the calling test, so Press checks
        // the pointer again.
        Open();
        window->findChild<QLineEdit*>("txtQuestions")->setText(QString::number(wanted));
        window->findChild<QAbstractButton*>("cmdCreate")->click();
        review = window->ReviewWindow();
        ASSERT_TRUE(review);
    }
    void Press(const char* name) {
        // A review may end on a press, so a test that presses once too often fails here with a
        // message instead of using a null pointer.
        ASSERT_TRUE(review) << "the review window is already closed";
        review->findChild<QPushButton*>(name)->click();
    }
    // Reads through the pointer unchecked, so call it only while the review is open.
    std::string Label(const char* name) const { return review->findChild<QLabel*>(name)->text().toStdString(); }
    bool Closed() {
        // A widget released with deleteLater lives until its DeferredDelete event is delivered. No
        // event loop runs between the test's statements, so the event is delivered here; without
        // this the pointer could still be set after the window had closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return review.isNull();
    }
    std::vector<std::string> SlidePictures() const {
        std::vector<std::string> out;
        // With no deck recorded the list is empty, so a comparison with expected pictures fails
        // instead of crashing.
        if (!recorder.Last()) return out;
        for (const auto& s : recorder.Last()->Document().Slides)
            for (const auto& shape : s.Shapes)
                if (shape.kind == SlideShape::Kind::Picture) out.push_back(shape.Picture.FileName);
        return out;
    }
    // Positions follow the drawn order and count from 1, the first question on show being
    // DeckQuestionList[1].
    std::string PictureOf(int position) const { return DeckBuilder::PicturePath(DeckQuestionList[position].SOLIndex); }
};
}  // namespace

TEST_F(frmSelectTest, frmSelectOpensOnTheDrawWithItsCounters) {
    StartReview(3);
    EXPECT_EQ(review->windowTitle().toStdString(), "Select Questions");
    EXPECT_FALSE(window->isEnabled());
    EXPECT_EQ(Label("lblCount1"), "Questions Selected: 0");
    // The question on show still counts as left to view, hence 10 at the opening. Either decision
    // takes one off: 9 after the Exclude, 8 after the Include, while only the Include raises the
    // other counter.
    EXPECT_EQ(Label("lblCount2"), "Questions Left to View: 10");
    EXPECT_EQ(Label("lblAnswer"), "Answer: " + DeckQuestionList[1].Answer);
    EXPECT_EQ(Label("lblTopicDescription"), TopicCaption(DeckQuestionList[1]));
    EXPECT_FALSE(review->findChild<QLabel*>("imgQuestion")->pixmap().isNull());
    for (const auto& q : DeckQuestionList) EXPECT_FALSE(q.Selected);
    Press("cmdExclude");
    EXPECT_EQ(Label("lblCount2"), "Questions Left to View: 9");
    EXPECT_EQ(Label("lblAnswer"), "Answer: " + DeckQuestionList[2].Answer);
    Press("cmdInclude");
    EXPECT_EQ(Label("lblCount1"), "Questions Selected: 1");
    EXPECT_EQ(Label("lblCount2"), "Questions Left to View: 8");
}

TEST_F(frmSelectTest, frmSelectThreeOfTenIncludeExcludeIncludeInclude) {
    StartReview(3);
    // Include, Exclude, Include, Include decides positions 1 to 4 in turn, so position 2 drops out
    // and 1, 3 and 4 remain, in drawn order.
    const std::vector<std::string> expected = {PictureOf(1), PictureOf(3), PictureOf(4)};
    Press("cmdInclude");
    Press("cmdExclude");
    Press("cmdInclude");
    EXPECT_FALSE(Closed());
    Press("cmdInclude");
    EXPECT_TRUE(Closed());
    ASSERT_EQ(recorder.Created(), 1);
    EXPECT_EQ(SlidePictures(), expected);
    const auto& slides = recorder.Last()->Document().Slides;
    // Three question slides and one slide of answers. Numbering follows the included questions,
    // not the draw: position 3 is the second one included, so its answer is listed as "2)".
    ASSERT_EQ(slides.size(), 4u);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(slides[s].Shapes[1].Text, "#" + std::to_string(s + 1));
    EXPECT_EQ(slides[3].Shapes[2].Text, "2) " + DeckQuestionList[3].Answer);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(dialogs->Messages().empty());
}

TEST_F(frmSelectTest, frmSelectExcludingEveryQuestionBuildsNothing) {
    StartReview(3);
    // Nine exclusions leave the tenth question on show, so the window must still be open. The
    // tenth runs out of questions and closes it with no deck and no message.
    for (int i = 1; i <= 9; ++i) Press("cmdExclude");
    EXPECT_FALSE(Closed());
    Press("cmdExclude");
    EXPECT_TRUE(Closed());
    EXPECT_EQ(recorder.Created(), 0);
    EXPECT_TRUE(dialogs->Messages().empty());
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(frmSelectTest, frmSelectCreateAtOnceBuildsNothing) {
    StartReview(3);
    // The question on show is undecided and does not count, so nothing is included and no deck is
    // made, not even an empty one.
    Press("cmdCreate");
    EXPECT_TRUE(Closed());
    EXPECT_EQ(recorder.Created(), 0);
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(frmSelectTest, frmSelectCreateAfterTwoIncludesBuildsThoseTwo) {
    StartReview(5);
    const std::vector<std::string> expected = {PictureOf(1), PictureOf(2)};
    Press("cmdInclude");
    Press("cmdInclude");
    Press("cmdCreate");  // the third question, on show, is not included
    EXPECT_TRUE(Closed());
    EXPECT_EQ(SlidePictures(), expected);
    // Positions 3 to 10 were never decided and must stay unselected, although five questions were
    // asked for.
    for (int i = 3; i <= 10; ++i) EXPECT_FALSE(DeckQuestionList[i].Selected) << i;
}

TEST_F(frmSelectTest, frmSelectCancelAndCloseBoxBuildNothingAndLeaveTheCreateWindowAsItWas) {
    Open();
    // Opened by hand rather than through StartReview, because the subtopic and the answer key
    // option have to be changed between Open() and cmdCreate. The number box is left alone and is
    // expected to read 8 afterwards.
    ClickItem(Subtopics(), 0);  // F1 off: 8 eligible
    window->findChild<QRadioButton*>("optKeyNo")->setChecked(true);
    window->findChild<QAbstractButton*>("cmdCreate")->click();
    review = window->ReviewWindow();
    Press("cmdCancel");
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(recorder.Created(), 0);
    EXPECT_EQ(States(Subtopics()), (std::vector<bool>{false, true, true, true, true}));
    EXPECT_TRUE(window->findChild<QRadioButton*>("optKeyNo")->isChecked());
    EXPECT_EQ(window->findChild<QLineEdit*>("txtQuestions")->text().toStdString(), "8");

    // A second review from the same create window also shows that cancelling the first left it
    // usable.
    window->findChild<QAbstractButton*>("cmdCreate")->click();
    review = window->ReviewWindow();
    ASSERT_TRUE(review);
    review->close();  // the close box
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(recorder.Created(), 0);
}

TEST_F(frmSelectTest, frmSelectMissingPictureAtOpeningLeavesOnlyCancel) {
    Open();
    // Every picture gone: whatever the shuffle puts first is missing.
    for (int i = 1; i <= 10; ++i) std::filesystem::remove(Paths::NewPictureFile(i));
    window->findChild<QAbstractButton*>("cmdCreate")->click();
    review = window->ReviewWindow();
    ASSERT_TRUE(review);
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].text,
              "One of the questions you have selected is missing the picture file.  Please go to Manage Assessments "
              "and delete the question that is missing the picture file.");
    EXPECT_EQ(dialogs->Messages()[0].title, "File Missing");
    for (const char* b : {"cmdCreate", "cmdExclude", "cmdInclude"}) EXPECT_FALSE(review->findChild<QPushButton*>(b)->isEnabled()) << b;
    EXPECT_TRUE(review->findChild<QPushButton*>("cmdCancel")->isEnabled());
    // The counters and the answer stay blank, since no question could be put on show.
    EXPECT_EQ(Label("lblCount1"), "");
    EXPECT_EQ(Label("lblAnswer"), "");
    Press("cmdCancel");
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(frmSelectTest, frmSelectMissingPictureAfterIncludeClosesWithoutBuilding) {
    StartReview(5);
    // The file goes while position 1 is on show, so the opening succeeds and the loss is met only
    // when Include moves on to position 2. The question already included does not lead to a deck.
    std::filesystem::remove(DeckBuilder::PicturePath(DeckQuestionList[2].SOLIndex));
    Press("cmdInclude");
    EXPECT_TRUE(Closed());
    EXPECT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(recorder.Created(), 0);
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(frmSelectTest, frmSelectClosedWhenTheCreateWindowUnloads) {
    StartReview(3);
    // Unloading the create window must take the open review with it, without building.
    window->Form_Unload();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(recorder.Created(), 0);
}

namespace {
// The review window's outer rectangle on the screen (a window's frame is not drawn offscreen).
QRect OnScreen(QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }
}  // namespace

// Outside the frame (the create window on its own), the review window belongs to the create
// window's window: the desktop keeps it in front of it, and it opens centred over it, on the screen.
TEST_F(frmSelectTest, frmSelectOwnedByTheCreateWindowAndOpensOverIt) {
    StartReview(3);
    // Lets the pending show, move and layout events run, so that the geometry read below is the
    // final one.
    QApplication::processEvents();
    EXPECT_TRUE(review->isWindow());
    EXPECT_EQ(review->windowType(), Qt::Dialog);
    // A widget has a window handle only once its native window exists, and the next line
    // dereferences it.
    ASSERT_NE(review->windowHandle(), nullptr);
    EXPECT_EQ(review->windowHandle()->transientParent(), window->windowHandle());
    // The intersection is the part of the create window that is really on the screen, which is the
    // area the review has to fit into.
    const QRect over = OnScreen(window.get()) & window->screen()->availableGeometry();
    const QRect placed = OnScreen(review);
    EXPECT_TRUE(over.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                       << placed.height();
    // Centred over the create window as far as the screen allows.
    if (placed.width() < over.width()) { EXPECT_LE(std::abs(placed.center().x() - over.center().x()), 1); }
    // One pixel of slack covers integer rounding: a span of 401 starting at 0 has its centre at
    // 200, while one of 300 placed at 50 has it at 199. At equal height the containment check
    // above already fixes the position.
    if (placed.height() < over.height()) { EXPECT_LE(std::abs(placed.center().y() - over.center().y()), 1); }
}

// A long topic, subtopic or answer shortens on the label; the window keeps its width.
TEST_F(frmSelectTest, frmSelectWidthDoesNotFollowTheCaptions) {
    // Each call runs a whole review with texts of the given length. The updates have no where
    // clause, so whichever question the draw puts first carries the long text, and they must
    // precede StartReview, which opens the window that reads them.
    auto widthWith = [this](int length) {
        const std::string name(static_cast<std::size_t>(length), 'W');
        ExecSql(folder.Store(), "update Topics set Topic = '" + name + "'");
        ExecSql(folder.Store(), "update Subtopics set Subtopic = '" + name + "'");
        ExecSql(folder.Store(), "update Questions set Answer = '" + name + "'");
        StartReview(3);
        QApplication::processEvents();
        const int width = review->width();
        // The labels still hold the whole texts.
        EXPECT_EQ(Label("lblAnswer"), "Answer: " + name);
        EXPECT_EQ(Label("lblTopicDescription"), TopicCaption(DeckQuestionList[1]));
        Press("cmdCancel");
        EXPECT_TRUE(Closed());
        // Drops the create window so that the next call opens a fresh one on the changed store.
        window.reset();
        return width;
    };
    const int shortWidth = widthWith(4);
    const int longWidth = widthWith(100);
    EXPECT_EQ(longWidth, shortWidth);
    EXPECT_LE(longWidth, 800);
}

// ---------------------------------------------------------------------------------------------
// Taking back the last decision: the question comes back undecided with the counters it had.
namespace {
class frmSelectBackTest : public frmSelectTest {
protected:
    // One snapshot of what the user sees. The defaulted comparison covers all the members, so a
    // single EXPECT_EQ checks the labels and the picture together.
    struct Seen {
        std::string count1, count2, answer, caption;
        quint64 picture = 0;
        bool operator==(const Seen&) const = default;
    };
    Seen Now() const {
        return {Label("lblCount1"), Label("lblCount2"), Label("lblAnswer"), Label("lblTopicDescription"), PictureSum()};
    }
    // The shown picture's pixels, summed (a key that differs between the test pictures).
    quint64 PictureSum() const {
        // Converting to one fixed format makes the sums comparable whatever format the pixmap came
        // in.
        const QImage image = review->findChild<QLabel*>("imgQuestion")->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        // Multiplying by 31 before each addition makes the order of the pixels count: values 1
        // then 2 give 33, 2 then 1 give 63. The unsigned sum may wrap around, which is harmless
        // for comparing.
        quint64 sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) sum = sum * 31 + image.pixel(x, y);
        return sum;
    }
    std::vector<bool> Chosen() const {
        std::vector<bool> out;
        for (const auto& q : DeckQuestionList) out.push_back(q.Selected);
        return out;
    }
    bool BackEnabled() const { return review->findChild<QPushButton*>("cmdBack")->isEnabled(); }
};
}  // namespace

TEST_F(frmSelectBackTest, BackRestoresTheStateBeforeEachDecision) {
    StartReview(4);
    EXPECT_FALSE(BackEnabled()) << "nothing to take back at the opening";
    // Entry 0 of the three lists is the opening, and entry n the state after decision n. The index
    // and count pairs run (1,0), (2,1), (3,1), (4,2).
    std::vector<Seen> seen{Now()};
    std::vector<std::vector<bool>> chosen{Chosen()};
    std::vector<std::pair<std::int32_t, std::int32_t>> state{{review->ReviewIndex, review->IncludedCount}};
    for (const char* decision : {"cmdInclude", "cmdExclude", "cmdInclude"}) {
        Press(decision);
        EXPECT_TRUE(BackEnabled());
        seen.push_back(Now());
        chosen.push_back(Chosen());
        state.push_back({review->ReviewIndex, review->IncludedCount});
    }
    ASSERT_EQ(seen.back().count1, "Questions Selected: 2");
    ASSERT_EQ(seen.back().count2, "Questions Left to View: 7");
    // Back through all three, each step to exactly what was on show before that decision.
    for (int step = 3; step >= 1; --step) {
        SCOPED_TRACE("back to before decision " + std::to_string(step));
        Press("cmdBack");
        // Taking back decision 3 must give entry 2, the state after two decisions, and so on down
        // to entry 0.
        EXPECT_EQ(Now(), seen[static_cast<std::size_t>(step - 1)]);
        EXPECT_EQ(Chosen(), chosen[static_cast<std::size_t>(step - 1)]);
        EXPECT_EQ(std::make_pair(review->ReviewIndex, review->IncludedCount), state[static_cast<std::size_t>(step - 1)]);
    }
    EXPECT_FALSE(BackEnabled());
    // If both pictures had the same sum, the snapshots could not show that Back brought the right
    // picture back.
    EXPECT_NE(seen[0].picture, seen[1].picture) << "the pictures of positions 1 and 2 must differ for this test";
    EXPECT_FALSE(Closed());
    EXPECT_EQ(recorder.Created(), 0);
}

// A taken-back Include no longer counts towards the number wanted: the review ends when the
// included questions, not the presses, reach it, and builds exactly those.
TEST_F(frmSelectBackTest, TakenBackIncludeDoesNotCountTowardsTheNumberWanted) {
    StartReview(2);
    // Position 1 is included, taken back and then excluded, so 2 and 3 make up the two wanted. The
    // Include on position 2 is the second such press but only the first that counts, so the review
    // must stay open after it.
    const std::vector<std::string> expected = {PictureOf(2), PictureOf(3)};
    Press("cmdInclude");
    Press("cmdBack");
    Press("cmdExclude");
    Press("cmdInclude");
    EXPECT_FALSE(Closed());
    Press("cmdInclude");
    EXPECT_TRUE(Closed());
    ASSERT_EQ(recorder.Created(), 1);
    EXPECT_EQ(SlidePictures(), expected);
}

TEST_F(frmSelectBackTest, CreateAfterBackBuildsOnlyTheQuestionsStillIncluded) {
    StartReview(5);
    Press("cmdInclude");
    Press("cmdInclude");
    // Returns position 2 to undecided and on show, leaving only position 1 for cmdCreate to build.
    Press("cmdBack");
    Press("cmdCreate");
    EXPECT_TRUE(Closed());
    ASSERT_EQ(recorder.Created(), 1);
    EXPECT_EQ(SlidePictures(), std::vector<std::string>{PictureOf(1)});
}

TEST_F(frmSelectBackTest, CtrlZTakesBackLikeBack) {
    StartReview(3);
    // Qt matches a window's shortcuts only while that window is active, so it is activated before
    // any keys are sent.
    review->activateWindow();
    QApplication::processEvents();
    const Seen opening = Now();
    // Nothing to take back yet: the keys change nothing.
    QTest::keyClick(review->findChild<QPushButton*>("cmdInclude"), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Now(), opening);
    EXPECT_EQ(review->ReviewIndex, 1);
    Press("cmdInclude");
    ASSERT_EQ(review->IncludedCount, 1);
    QTest::keyClick(review->findChild<QPushButton*>("cmdInclude"), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Now(), opening);
    EXPECT_EQ(review->ReviewIndex, 1);
    EXPECT_EQ(review->IncludedCount, 0);
    EXPECT_FALSE(DeckQuestionList[1].Selected);
}

TEST_F(frmSelectBackTest, BackToAPictureGoneMeanwhileClosesWithoutBuilding) {
    StartReview(5);
    Press("cmdInclude");
    // Position 2 is on show by now, so the missing file is met only when Back has to load picture
    // 1 again. That gives the one message and closes the review, as a loss on the way forward
    // does.
    std::filesystem::remove(DeckBuilder::PicturePath(DeckQuestionList[1].SOLIndex));
    Press("cmdBack");
    EXPECT_TRUE(Closed());
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].title, "File Missing");
    EXPECT_EQ(recorder.Created(), 0);
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(frmSelectBackTest, NoBackWhenThePictureWasMissingAtTheOpening) {
    Open();
    for (int i = 1; i <= 10; ++i) std::filesystem::remove(Paths::NewPictureFile(i));
    window->findChild<QAbstractButton*>("cmdCreate")->click();
    review = window->ReviewWindow();
    ASSERT_TRUE(review);
    // No decision has been made, so Back is disabled along with the other buttons that need a
    // question.
    EXPECT_FALSE(BackEnabled());
    Press("cmdCancel");
}

// The review goes by keyboard: I or Alt+I includes, E or Alt+E excludes the question on show.
TEST_F(frmSelectTest, frmSelectKeysIncludeAndExclude) {
    // Three are wanted but only two get included below, which keeps the review open for the
    // checks.
    StartReview(3);
    QApplication::setActiveWindow(review);
    ASSERT_TRUE(QTest::qWaitForWindowActive(review));
    QTest::keyClick(review, Qt::Key_I);
    EXPECT_EQ(review->IncludedCount, 1);
    EXPECT_EQ(review->ReviewIndex, 2);
    QTest::keyClick(review, Qt::Key_E);
    EXPECT_EQ(review->ReviewIndex, 3);
    // A mnemonic presses its button as a click does, shown pressed for a moment first.
    QTest::keyClick(review, Qt::Key_I, Qt::AltModifier);
    // The mnemonic's click arrives after a short delay, so the result is waited for; the plain
    // keys above act at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return review->IncludedCount == 2; }));
    QTest::keyClick(review, Qt::Key_E, Qt::AltModifier);
    // Four decisions from position 1 lead to position 5. Waiting on the index is needed because an
    // Exclude leaves IncludedCount unchanged.
    EXPECT_TRUE(QTest::qWaitFor([&] { return review->ReviewIndex == 5; }));
    EXPECT_EQ(review->IncludedCount, 2);
    EXPECT_TRUE(DeckQuestionList[1].Selected && !DeckQuestionList[2].Selected && DeckQuestionList[3].Selected &&
                !DeckQuestionList[4].Selected);
    Press("cmdCancel");
}
