// Undo and redo of the picture edits, and pictures dropped on the window.
#include <QDropEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>

#include "CaptureTestSupport.h"
#include "ScriptedDialogs.h"
#include "TestFolder.h"
#include "capture/frmPictureText.h"

using namespace capture_test;

namespace {

// Drives the add-question window through pastes, crops, moves, erasures, added text and drops, and
// checks that undo and redo bring back earlier pictures exactly. The tests keep the result of
// Picture() at chosen points, step with UndoEdit and RedoEdit or their keys, and compare with
// SameImage. Frame coordinates and scroll values count 15 units to a pixel, while image sizes and
// the expected pictures built with Blit and FillWhite count pixels. Tests that send keys first
// show the window and make it active, because Qt matches shortcuts only in the active window.
class frmAddNewQuestionUndoTest : public ::testing::Test {
protected:
    void SetUp() override { f.Form_Load(); }
    // Declared before the window, so the folder exists when the window is built and is removed
    // only after the window is destroyed.
    TestFolder tf;
    ScriptedDialogs dialogs;
    frmAddNewQuestion f;
};

}  // namespace

TEST_F(frmAddNewQuestionUndoTest, EveryKindOfEditStepsBackAndForward) {
    std::vector<QImage> states{f.picQuestion->Picture()};  // no picture yet
    Paste(f, Pattern(1000, 700));
    states.push_back(f.picQuestion->Picture());
    DrawFrame(f, 1500, 1500, 6000, 4500);
    f.cmdCrop_Click();
    states.push_back(f.picQuestion->Picture());
    // No new frame is drawn here: the crop leaves one shown around the cropped part, and the move
    // acts on that.
    f.cmdDown_Click();
    states.push_back(f.picQuestion->Picture());
    f.cmdErase_Click();
    states.push_back(f.picQuestion->Picture());
    DrawFrame(f, 300, 300, 3000, 3000);
    // Set before cmdText_Click, which opens the text dialog modally: the handler has to fill it in
    // and close it from inside that call.
    dialogs.OnModal([](QDialog& d) {
        auto& t = dynamic_cast<frmPictureText&>(d);
        t.txtText->setText("note");
        t.cmdAddText->click();
    });
    f.cmdText_Click();
    states.push_back(f.picQuestion->Picture());
    // Neighbouring states must differ, or an undo that did nothing would pass the checks below.
    for (std::size_t i = 1; i < states.size(); ++i) ASSERT_FALSE(SameImage(states[i], states[i - 1])) << i;

    // Six states are recorded and the last, 5, is showing, so the first undo must give state 4 and
    // the fourth state 1. State 0, no picture at all, is checked separately below.
    for (int i = static_cast<int>(states.size()) - 2; i >= 1; --i) {
        f.UndoEdit();
        EXPECT_TRUE(SameImage(f.picQuestion->Picture(), states[i])) << "undo to state " << i;
        EXPECT_TRUE(SameImage(f.picQuestion->Image(), states[i])) << "no frame after undo";
        EXPECT_FALSE(f.FrameShown);
        EXPECT_TRUE(f.fraPictureControls->isHidden());
    }
    f.UndoEdit();
    EXPECT_FALSE(f.picQuestion->HasPicture());
    // 12495 / 15 = 833 pixels: the empty canvas is back at the viewport's width.
    EXPECT_EQ(f.picQuestion->ScaleWidth(), 12495);
    f.UndoEdit();  // nothing more to undo
    EXPECT_FALSE(f.picQuestion->HasPicture());

    for (std::size_t i = 1; i < states.size(); ++i) {
        f.RedoEdit();
        EXPECT_TRUE(SameImage(f.picQuestion->Picture(), states[i])) << "redo to state " << i;
    }
}

TEST_F(frmAddNewQuestionUndoTest, WrongCropIsNeverFinal) {
    const QImage desktop =
        QImage(CorpusPicture("desktop-1920x1080.png").c_str()).convertToFormat(QImage::Format_RGB32);
    f.show();
    QApplication::setActiveWindow(&f);
    Paste(f, desktop);
    DrawFrame(f, 1500, 1500, 3000, 3000);
    f.cmdCrop_Click();
    // The crop leaves a canvas of the viewport's size (which scrolls only where the screen, the
    // tests' 800x800 one, is too small for the whole viewport).
    ASSERT_EQ(f.picQuestion->size(), QSize(ViewW, ViewH));
    ASSERT_EQ(f.HScroll->isHidden(), f.picCropped->width() == ViewW);
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), desktop));
    EXPECT_FALSE(f.HScroll->isHidden());
    // The range is the part of the picture out of view: with all 833 pixels of the viewport
    // showing, (1920 - 833) * 15 = 16305.
    EXPECT_EQ(f.HScroll->maximum(), (1920 - f.picCropped->width()) * 15);
    // The restored picture edits like a fresh paste.
    DrawFrame(f, 1500, 1500, 3000, 3000);
    f.cmdRight_Click();
    QImage expected = desktop;
    // The frame covers pixels 100 to 199 both ways and moves 7 to the right. White goes in first
    // because the old and new places overlap; filled afterwards, it would wipe columns 107 to 199
    // of the moved block. Only columns 100 to 106 stay white.
    FillWhite(expected, 100, 100, 100, 100);
    Blit(expected, 107, 100, desktop, 100, 100, 100, 100);
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), expected));
    f.hide();
}

TEST_F(frmAddNewQuestionUndoTest, ShortcutsAndAtLeastTwentySteps) {
    f.show();
    QApplication::setActiveWindow(&f);
    Paste(f, Pattern(900, 900));
    const QImage start = f.picQuestion->Picture();
    DrawFrame(f, 1500, 1500, 3000, 3000);
    std::vector<QImage> after;
    // The frame goes along with each move, so one DrawFrame serves all 25, and after[i] is the
    // picture after move i + 1.
    for (int i = 0; i < 25; ++i) {
        f.cmdDown_Click();
        after.push_back(f.picQuestion->Picture());
    }
    for (int i = 23; i >= 0; --i) {
        QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(SameImage(f.picQuestion->Picture(), after[i])) << "undo to move " << i + 1;
    }
    // The 25th undo takes back the first move; the paste is still there to undo.
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), start));
    QTest::keyClick(&f, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), after[0]));
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), after[1]));

    // A new edit forgets what could be redone.
    DrawFrame(f, 3000, 3000, 4500, 4500);
    f.cmdErase_Click();
    const QImage erased = f.picQuestion->Picture();
    // Moves 3 to 25 could still be redone before the erasure, so a redo list that was not cleared
    // would change the picture here.
    f.RedoEdit();
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), erased));
    f.hide();
}

TEST_F(frmAddNewQuestionUndoTest, UndoKeyInTheAnswerBoxUndoesTyping) {
    f.show();
    QApplication::setActiveWindow(&f);
    Paste(f, Pattern(300, 300));
    DrawFrame(f, 1500, 1500, 3000, 3000);
    f.cmdUp_Click();
    // The move leaves a picture edit to undo, so a Ctrl+Z that got past the answer box would show.
    const QImage moved = f.picQuestion->Picture();
    f.txtAnswer->setFocus();
    QTest::keyClicks(f.txtAnswer, "42");
    QTest::keyClick(f.txtAnswer, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), moved)) << "the picture is left alone";
    f.hide();
}

// Qt delivers drops only from a real drag, so the test hands the window's drop handlers the
// events a drag would bring.
struct DropTarget : frmAddNewQuestion {
    using frmAddNewQuestion::dragEnterEvent;
    using frmAddNewQuestion::dropEvent;
};

TEST_F(frmAddNewQuestionUndoTest, PictureDroppedOnTheWindowIsPasted) {
    DropTarget g;
    g.Form_Load();
    EXPECT_TRUE(g.acceptDrops());
    QMimeData text;
    text.setText("words");
    // The event keeps a pointer to the mime data, not a copy, so the data must outlive it.
    QDragEnterEvent refused(QPoint(500, 200), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    g.dragEnterEvent(&refused);
    EXPECT_FALSE(refused.isAccepted());

    const QImage shot = Pattern(200, 150, 9);
    QMimeData data;
    data.setImageData(shot);
    QDragEnterEvent enter(QPoint(500, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    g.dragEnterEvent(&enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(500, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    g.dropEvent(&drop);
    // The picture lands at the top-left of a white canvas of the viewport's size, wherever the
    // drop fell, here at 500, 200.
    QImage expected = White(ViewW, ViewH);
    Blit(expected, 0, 0, shot, 0, 0, 200, 150);
    EXPECT_TRUE(SameImage(g.picQuestion->Picture(), expected));
    EXPECT_TRUE(dialogs.Messages().empty());
    g.UndoEdit();
    EXPECT_FALSE(g.picQuestion->HasPicture());
}

// Ctrl+V pastes the screenshot as "Paste Screenshot" does, wherever the focus is except in the
// answer box, where it pastes text as a text box does.
TEST_F(frmAddNewQuestionUndoTest, CtrlVPastesTheScreenshot) {
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // Larger than the 833 x 569 viewport both ways, so the picture equals the shot with no white
    // added, and the horizontal bar has to appear.
    const QImage shot = Pattern(900, 700, 3);
    PutOnClipboard(shot);
    f.cboTopics->setFocus();
    QTest::keyClick(f.cboTopics, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), shot));
    EXPECT_TRUE(f.HScroll->isVisible());
    // Replaces the screenshot on the clipboard, so the next Ctrl+V has only text to paste.
    QApplication::clipboard()->setText("7/8");
    f.txtAnswer->setFocus();
    QTest::keyClick(f.txtAnswer, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.txtAnswer->text(), "7/8");
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), shot)) << "text on the clipboard is not a screenshot";
    f.txtAnswer->clear();
    f.hide();
}
