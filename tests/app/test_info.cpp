// The about and tutorial windows: their texts, and address boxes that typing cannot change.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>
#include <iostream>

#include "platform/QuizloomConfig.h"
#include "ScriptedDialogs.h"
#include "TestFolder.h"
#include "WidgetFit.h"
#include "info/frmAbout.h"
#include "app/frmAssessment.h"
#include "info/frmTutorial.h"

// No frame is involved here, so the test calls Form_Load itself before it reads any text.
TEST(InfoWindows, TextsAndControls) {
    frmTutorial tutorial;
    tutorial.Form_Load();
    EXPECT_EQ(tutorial.lblTutorial()->text().toStdString(),
              "Visit the following link to obtain access to several tutorial videos on how to use Quizloom "
              "software.");
    EXPECT_EQ(tutorial.txtLink->text().toStdString(), QUIZLOOM_TUTORIAL_ADDRESS);
    // A button's text() still carries the mnemonic mark, so "&OK" has to become "OK" before the
    // comparison. Only the returned copy is changed, not the button.
    EXPECT_EQ(tutorial.cmdOK->text().remove('&'), "OK");
    EXPECT_NE(tutorial.findChild<QGroupBox*>("fraTutorial"), nullptr);

    frmAbout about;
    about.Form_Load();
    const QString text = about.lblAbout()->text();
    EXPECT_TRUE(text.contains("Quizloom"));
    EXPECT_TRUE(text.contains(QUIZLOOM_VERSION));
    EXPECT_TRUE(text.contains("Copyright"));
    EXPECT_EQ(about.txtLink->text().toStdString(), QUIZLOOM_WEB_ADDRESS);
    // QFont::family gives the family that was asked for, not the one the platform substitutes, so
    // this holds on a machine without that font.
    EXPECT_EQ(about.txtLink->font().family(), "MS Sans Serif");
    EXPECT_NE(about.findChild<QGroupBox*>("fraAbout"), nullptr);
}

// The clipboard is filled first: with nothing to paste, an unchanged box would prove nothing about
// the two paste keys below.
TEST(InfoWindows, TypingAndPastingLeaveTheAddressUnchanged) {
    QApplication::clipboard()->setText("pasted text");
    frmAbout about;
    frmTutorial tutorial;
    // The list type is spelled out because the two addresses have different pointer types, and a
    // bare braced list would not compile.
    for (InfoWindow* w : std::initializer_list<InfoWindow*>{&about, &tutorial}) {
        w->Form_Load();
        w->show();
        QLineEdit* box = w->txtLink;
        const QString before = box->text();
        box->setFocus();
        // With everything selected, a single key that got through would replace or delete the
        // whole address.
        box->selectAll();
        QTest::keyClicks(box, "abc");
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(box->text(), before);
        // Still selectable (and so copyable).
        box->selectAll();
        EXPECT_EQ(box->selectedText(), before);
    }
}

TEST(InfoWindows, OkClosesThroughTheFrame) {
    TestFolder folder(true);
    ScriptedDialogs dialogs;
    frmAssessment frame;
    ASSERT_TRUE(frame.Form_Load());
    frame.RegisterChild(ChildId::About, [] { return new frmAbout; });
    frame.RegisterChild(ChildId::Tutorial, [] { return new frmTutorial; });
    frame.show();
    for (ChildId id : {ChildId::About, ChildId::Tutorial}) {
        frame.MenuAction(id)->trigger();
        // The cast is unchecked: it holds only because both factories registered above make an
        // InfoWindow. A null child stays null through it, so the assertion below still catches a
        // window that did not open.
        auto* window = static_cast<InfoWindow*>(frame.Child(id));
        ASSERT_NE(window, nullptr);
        QTest::mouseClick(window->cmdOK, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(frame.Child(id), nullptr);
    }
}

namespace {

// Each address box, shown in a window of the frame's size.
template <typename Act>
void ForEachAddressBox(Act act) {
    // Both windows live only as long as this call, so act must not keep the references it is
    // handed.
    frmAbout about;
    frmTutorial tutorial;
    for (InfoWindow* w : std::initializer_list<InfoWindow*>{&about, &tutorial}) {
        SCOPED_TRACE(w->objectName().toStdString());
        w->resize(1100, 760);
        w->Form_Load();
        w->show();
        // Lets the pending show and layout events run first, since some callers take click
        // positions from the box's size.
        QApplication::processEvents();
        act(*w, *w->txtLink);
    }
}

}  // namespace

// A middle-click pastes the X11 selection into an ordinary text box; not into the address.
TEST(InfoWindows, MiddleClickPasteOfTheSelectionLeavesTheAddressUnchanged) {
    QClipboard* clipboard = QApplication::clipboard();
    std::cout << "platform " << QGuiApplication::platformName().toStdString() << ", selection "
              << (clipboard->supportsSelection() ? "supported" : "not supported") << "\n";
    ForEachAddressBox([&](InfoWindow&, QLineEdit& box) {
        const QString before = box.text();
        if (clipboard->supportsSelection()) {
            clipboard->setText("selected elsewhere", QClipboard::Selection);
            // Proves that the platform took the selection; otherwise the clicks would have nothing
            // to paste. A failure here leaves only the lambda, and the loop goes on to the next
            // window.
            ASSERT_EQ(clipboard->text(QClipboard::Selection), "selected elsewhere");
        }
        for (const QPoint at : {QPoint(4, box.height() / 2), box.rect().center()}) {
            QTest::mouseClick(&box, Qt::MiddleButton, Qt::NoModifier, at);
        }
        QApplication::processEvents();
        EXPECT_EQ(box.text(), before);
    });
}

// Text dropped on the box, or committed by an input method, does not change the address.
TEST(InfoWindows, DroppedTextAndInputMethodsLeaveTheAddressUnchanged) {
    ForEachAddressBox([](InfoWindow&, QLineEdit& box) {
        const QString before = box.text();
        QMimeData dropped;
        dropped.setText("dropped text");
        const QPointF at = box.rect().center();
        // Enter, move and drop are sent in the order of a real drag. sendEvent delivers at once,
        // so events on the stack will do, but they only point to the mime data, which must outlive
        // them.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&box, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&box, &move);
        QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&box, &drop);
        EXPECT_EQ(box.text(), before);

        // Input methods are not asked to send text, and text they send anyway is ignored.
        EXPECT_FALSE(box.testAttribute(Qt::WA_InputMethodEnabled));
        EXPECT_FALSE(box.inputMethodQuery(Qt::ImEnabled).toBool());
        box.setFocus();
        QInputMethodEvent preedit("pre", {});
        QApplication::sendEvent(&box, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString("committed");
        QApplication::sendEvent(&box, &commit);
        QInputMethodEvent replace;
        // Replaces the three characters before the cursor: with the cursor at 10, positions 7 to 9
        // would give way to "x".
        replace.setCommitString("x", -3, 3);
        QApplication::sendEvent(&box, &replace);
        EXPECT_EQ(box.text(), before);
    });
}

// The address can still be selected with the keyboard and the mouse, and copied.
TEST(InfoWindows, TheAddressCanBeSelectedAndCopied) {
    ForEachAddressBox([](InfoWindow&, QLineEdit& box) {
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_Home);
        QTest::keyClick(&box, Qt::Key_End, Qt::ShiftModifier);
        EXPECT_EQ(box.selectedText(), box.text());
        // Emptied first, so that text left by an earlier test or window cannot pass for the copy.
        QApplication::clipboard()->clear();
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), box.text());
        // Drops the keyboard's selection, so that the drag has to make its own.
        box.deselect();
        const int y = box.height() / 2;
        // The drag stays three pixels inside each edge: in a box 400 wide it runs from x 3 to x
        // 397.
        QTest::mousePress(&box, Qt::LeftButton, Qt::NoModifier, QPoint(3, y));
        QTest::mouseMove(&box, QPoint(box.width() - 3, y));
        QTest::mouseRelease(&box, Qt::LeftButton, Qt::NoModifier, QPoint(box.width() - 3, y));
        EXPECT_EQ(box.selectedText(), box.text());
    });
}

// Both windows show their whole text, not cut at the top or bottom, with room to spare.
TEST(InfoFit, AboutAndTutorial) {
    ForEachAddressBox([](InfoWindow& w, QLineEdit&) {
        WidgetFit::ExpectScaleTook(w);
        EXPECT_TRUE(WidgetFit::Fits(w));
    });
}

TEST(InfoFitScaled, At125And150Percent) {
    for (const char* scale : {"1.25", "1.5"}) {
        // The filter needs the dot right after InfoFit, so InfoFitScaled does not match and the
        // run cannot start itself again. Qt settles its scale factor as the application starts,
        // hence a separate run for each scale. Keep the filter in step with the test names: a
        // pattern that matches nothing does not by itself make the exit code non-zero.
        const auto run = WidgetFit::RunScaled("InfoFit.*:InfoWindows.MiddleClick*", scale);
        EXPECT_EQ(run.exitCode, 0) << "at scale " << scale << ":\n" << run.output;
    }
}
