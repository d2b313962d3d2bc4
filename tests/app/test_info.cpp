// The about and tutorial windows: their texts, and address boxes that typing cannot change.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "QuizloomConfig.h"
#include "ScriptedDialogs.h"
#include "TestFolder.h"
#include "frmAbout.h"
#include "frmAssessment.h"
#include "frmTutorial.h"

TEST(InfoWindows, TextsAndControls) {
    frmTutorial tutorial;
    tutorial.Form_Load();
    EXPECT_EQ(tutorial.lblTutorial()->text().toStdString(),
              "Visit the following link to obtain access to several tutorial videos on how to use Quizloom "
              "software.");
    EXPECT_EQ(tutorial.txtLink->text().toStdString(), QUIZLOOM_TUTORIAL_ADDRESS);
    EXPECT_EQ(tutorial.cmdOK->text(), "OK");
    EXPECT_NE(tutorial.findChild<QGroupBox*>("fraTutorial"), nullptr);

    frmAbout about;
    about.Form_Load();
    const QString text = about.lblAbout()->text();
    EXPECT_TRUE(text.contains("Quizloom"));
    EXPECT_TRUE(text.contains(QUIZLOOM_VERSION));
    EXPECT_TRUE(text.contains("Copyright"));
    EXPECT_EQ(about.txtLink->text().toStdString(), QUIZLOOM_WEB_ADDRESS);
    EXPECT_EQ(about.txtLink->font().family(), "MS Sans Serif");
    EXPECT_NE(about.findChild<QGroupBox*>("fraAbout"), nullptr);
}

TEST(InfoWindows, TypingAndPastingLeaveTheAddressUnchanged) {
    QApplication::clipboard()->setText("pasted text");
    frmAbout about;
    frmTutorial tutorial;
    for (InfoWindow* w : std::initializer_list<InfoWindow*>{&about, &tutorial}) {
        w->Form_Load();
        w->show();
        QLineEdit* box = w->txtLink;
        const QString before = box->text();
        box->setFocus();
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
        auto* window = static_cast<InfoWindow*>(frame.Child(id));
        ASSERT_NE(window, nullptr);
        QTest::mouseClick(window->cmdOK, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(frame.Child(id), nullptr);
    }
}
