// The add-question window on the screens teachers have (1366x768, 1600x1000, 1920x1080, each at
// 100, 125 and 150 %): it opens whole on the screen, title bar and close box included, shows every
// control whole, keeps the picture it saves at its usual size, and lets every part of that picture
// be scrolled into view where the screen is too small to show it at once.
#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include "CaptureTestSupport.h"
#include "ScriptedDialogs.h"
#include "TestFolder.h"
#include "WidgetFit.h"
#include "store/modMain.h"

using namespace capture_test;

namespace {

// The window's size in the fixed layout, in pixels.
const QSize kLayoutSize(19065 / 15, 9570 / 15);

void OneTopic() {
    modMain::TopicList.Clear();
    modMain::SubtopicList.Clear();
    TopicRec t;
    t.TopicID = 7;
    t.Topic = "Fractions";
    modMain::TopicList.Append(t);
    SubtopicRec s;
    s.TopicID = 7;
    s.SubtopicNum = 70;
    s.Subtopic = "Halves";
    modMain::SubtopicList.Append(s);
}

}  // namespace

TEST(CaptureOnScreen, OpensWholeAndScrollsWhatItCannotShow) {
    TestFolder tf(true, true);
    ScriptedDialogs dialogs;
    OneTopic();
    bool shown = false;
    dialogs.OnModal([&](QDialog& d) {
        shown = true;
        auto& f = dynamic_cast<frmAddNewQuestion&>(d);
        QApplication::processEvents();
        WidgetFit::ExpectScreenTook(f);
        EXPECT_TRUE(WidgetFit::OnScreen(f));
        EXPECT_NE(f.minimumSize(), f.maximumSize()) << "the window cannot be resized";
        EXPECT_EQ(f.maximumSize(), kLayoutSize);
        const QRect available = f.screen()->availableGeometry();
        // Room for the whole layout and a title bar: the layout as it is.
        if (available.width() >= kLayoutSize.width() + 8 && available.height() >= kLayoutSize.height() + 40) {
            EXPECT_EQ(f.size(), kLayoutSize);
        }

        Paste(f, Pattern(ViewW, ViewH));  // exactly the picture that is saved
        f.fraPictureControls->show();
        QApplication::processEvents();
        EXPECT_TRUE(WidgetFit::Fits(
            f, {{{"picCropped", "VScroll"}, {"picCropped", "HScroll"}, {"VScroll", "HScroll"}}, {"picQuestion"}}));
        for (QWidget* w : {static_cast<QWidget*>(f.cmdPaste), static_cast<QWidget*>(f.lblHelp),
                           static_cast<QWidget*>(f.lblPrintScreen), static_cast<QWidget*>(f.cmdDown),
                           static_cast<QWidget*>(f.cmdSave), static_cast<QWidget*>(f.picCropped)}) {
            const QRect inWindow(w->mapTo(&f, QPoint(0, 0)), w->size());
            EXPECT_TRUE(f.rect().contains(inWindow)) << w->objectName().toStdString() << " is cut off";
        }
        // What is saved does not depend on the screen.
        EXPECT_EQ(f.picCropped->ScaleWidth(), 12495);
        EXPECT_EQ(f.picCropped->ScaleHeight(), 8535);
        // Scrolled to the end, the picture's last column and row are in view.
        f.HScroll->setValue(f.HScroll->maximum());
        f.VScroll->setValue(f.VScroll->maximum());
        EXPECT_EQ(f.picQuestion->geometry().right(), f.picCropped->width() - 1);
        EXPECT_EQ(f.picQuestion->geometry().bottom(), f.picCropped->height() - 1);
        EXPECT_EQ(f.HScroll->isVisible(), f.picCropped->width() < ViewW);
        EXPECT_EQ(f.VScroll->isVisible(), f.picCropped->height() < ViewH);
        f.cmdCancel->click();
    });
    frmAddNewQuestion::ShowAddNewQuestion({}, nullptr);
    EXPECT_TRUE(shown);
}

TEST(CaptureOnEveryScreen, AtEachScaleAndScreenSize) {
    for (const auto& c : WidgetFit::CommonScreens()) {
        const auto run = WidgetFit::RunOnScreen("CaptureOnScreen.*", c);
        EXPECT_EQ(run.exitCode, 0) << c.screen << " at " << c.scale << ":\n" << run.output;
    }
}
