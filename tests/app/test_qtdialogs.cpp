// The program's real message boxes: the text is shown exactly as given, and Yes/No answers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QWindow>
#include <QTest>
#include <QTimer>
#include <memory>

#include "platform/Progress.h"
#include "platform/qt/QtDialogs.h"

namespace {

// Runs inspect on the message box once it is up, then presses the given button.
void WhenBoxShows(std::function<void(QMessageBox&)> inspect, QMessageBox::StandardButton press) {
    QTimer::singleShot(0, [inspect, press] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                inspect(*box);
                box->button(press)->click();
                return;
            }
        }
        ADD_FAILURE() << "no message box shown";
    });
}

}  // namespace

TEST(QtMessageBox, ShowsTextAsTypedWithItsTitle) {
    QtDialogs dialogs;
    WhenBoxShows(
        [](QMessageBox& box) {
            EXPECT_EQ(box.textFormat(), Qt::PlainText);
            EXPECT_EQ(box.text(), "<b>Fractions</b> & co successfully added.");
            EXPECT_EQ(box.windowTitle(), "Quizloom");  // no title of its own
        },
        QMessageBox::Ok);
    EXPECT_EQ(dialogs.MsgBox("<b>Fractions</b> & co successfully added.", MsgButtons::OK, "", MsgIcon::None),
              MsgResult::OK);

    WhenBoxShows([](QMessageBox& box) { EXPECT_EQ(box.windowTitle(), "Delete Topic?"); }, QMessageBox::No);
    EXPECT_EQ(dialogs.MsgBox("Delete?", MsgButtons::YesNo, "Delete Topic?", MsgIcon::Question), MsgResult::No);
    WhenBoxShows([](QMessageBox&) {}, QMessageBox::Yes);
    EXPECT_EQ(dialogs.MsgBox("Delete?", MsgButtons::YesNo, "Delete Topic?", MsgIcon::Question), MsgResult::Yes);
}

// The save dialog tells which of its types the person chose, so that a name typed without an
// extension is written as that type.
TEST(QtSaveDialog, TellsTheTypeChosen) {
    QtDialogs dialogs;
    const QString folder = QDir::tempPath();
    for (const char* type : {"Anki Package (*.apkg)", "Zip Files (*.zip)"}) {
        QTimer::singleShot(0, [type, folder] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                    dialog->selectNameFilter(type);
                    dialog->selectFile(QDir(folder).filePath("Unit 7"));
                    QMetaObject::invokeMethod(dialog, "accept");
                    return;
                }
            }
            ADD_FAILURE() << "no file dialog shown";
        });
        const std::string chosen = dialogs.GetSaveFileName("Save As", folder.toStdString(), "Unit 7",
                                                           "Zip Files (*.zip);;Anki Package (*.apkg)");
        EXPECT_EQ(chosen, QDir(folder).filePath("Unit 7").toStdString());
        EXPECT_EQ(dialogs.SelectedSaveFilter(), type);
    }
}

// The program's progress window: over the window at work, hidden until the work has lasted its
// second, modal once shown; its bar follows the steps, its Cancel button stops the work, and it
// goes with the work.
TEST(QtProgressWindow, OverTheWindowAtWorkItsCancelStopsTheWork) {
    QtDialogs dialogs;
    QWidget window;
    window.show();
    std::unique_ptr<IProgress> progress = dialogs.OpenProgress("Importing the questions...", &window);
    auto* shown = window.findChild<QProgressDialog*>("ProgressWindow");
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isVisible()) << "shown before the work has lasted a second";
    EXPECT_EQ(shown->minimumDuration(), 1000);
    EXPECT_EQ(shown->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(shown->labelText(), "Importing the questions...");
    EXPECT_EQ(shown->windowTitle(), "Quizloom");

    progress->SetProgress(3, 10);
    progress->ProcessPendingEvents();
    EXPECT_EQ(shown->maximum(), 10);
    EXPECT_EQ(shown->value(), 3);
    EXPECT_FALSE(progress->CancelRequested());

    // As when its second has passed.
    shown->show();
    progress->ProcessPendingEvents();
    auto* cancel = shown->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
    QTest::mouseClick(cancel, Qt::LeftButton);
    progress->ProcessPendingEvents();
    EXPECT_TRUE(progress->CancelRequested());
    EXPECT_THROW(Progress::Step(progress.get(), 4, 10), WorkCancelled);

    QPointer<QProgressDialog> gone(shown);
    progress.reset();
    EXPECT_TRUE(gone.isNull());
}

// A count beyond what the bar holds is scaled down, and a window closed under the work stops it.
TEST(QtProgressWindow, LongCountsAndAWindowGoneUnderTheWork) {
    QtDialogs dialogs;
    auto window = std::make_unique<QWidget>();
    std::unique_ptr<IProgress> progress = dialogs.OpenProgress("Copying...", window.get());
    auto* shown = window->findChild<QProgressDialog*>("ProgressWindow");
    ASSERT_NE(shown, nullptr);
    const std::int64_t total = 10'000'000'000;
    progress->SetProgress(total / 2, total);
    EXPECT_GT(shown->maximum(), 0);
    EXPECT_NEAR(double(shown->value()) / shown->maximum(), 0.5, 0.01);
    progress->SetProgress(total, total);
    EXPECT_EQ(shown->value(), shown->maximum());
    window.reset();
    EXPECT_TRUE(progress->CancelRequested());
    progress.reset();
}

// A short message with a longer title: the box is wide enough for the title bar to show the title
// whole (in a bold title font, beside the window's buttons).
TEST(QtMessageBox, IsWideEnoughForItsTitle) {
    QtDialogs dialogs;
    for (const char* title : {"Export Complete", "There was an error importing the file", "Delete Subtopic?"}) {
        int width = 0, needed = 0;
        WhenBoxShows(
            [&](QMessageBox& box) {
                QFont bold = box.font();
                bold.setBold(true);
                needed = QFontMetrics(bold).horizontalAdvance(QString::fromUtf8(title)) + 120;
                width = box.width();
            },
            QMessageBox::Ok);
        dialogs.MsgBox("Done.", MsgButtons::OK, title, MsgIcon::None);
        EXPECT_GE(width, needed) << title;
    }
}

// Escape on a Yes/No box is neither answer.
TEST(QtMessageBox, EscapeOnAQuestionIsNoAnswer) {
    QtDialogs dialogs;
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
        ADD_FAILURE() << "no message box shown";
    });
    EXPECT_EQ(dialogs.MsgBox("Import the sample?", MsgButtons::YesNo, "Sample", MsgIcon::Question), MsgResult::Dismissed);
}

// Every message, input box and modal window opens over the window that asked for it (the modal
// window in front, such as Add New Question), not over the frame behind it.
TEST(QtDialogsParent, OpenOverTheWindowThatAsked) {
    QtDialogs dialogs;
    QWidget frame;
    frame.setObjectName("frame");
    frame.show();
    dialogs.SetParentWindow(&frame);
    QDialog asker;
    asker.setObjectName("asker");
    QWidget* messageParent = nullptr;
    QWidget* inputParent = nullptr;
    QWindow* modalOwner = nullptr;
    QTimer::singleShot(0, [&] {
        WhenBoxShows([&](QMessageBox& box) { messageParent = box.parentWidget(); }, QMessageBox::Ok);
        dialogs.MsgBox("The question was saved successfully.", MsgButtons::OK, "Question Saved", MsgIcon::None);
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* input = qobject_cast<QInputDialog*>(w); input && input->isVisible()) {
                    inputParent = input->parentWidget();
                    input->reject();
                }
        });
        dialogs.InputBox("Please enter the name of the new topic.", "New Topic Name", "");
        QDialog parentless;
        QTimer::singleShot(0, [&] {
            modalOwner = parentless.windowHandle() ? parentless.windowHandle()->transientParent() : nullptr;
            parentless.reject();
        });
        dialogs.ShowModal(parentless);
        asker.accept();
    });
    dialogs.ShowModal(asker);
    EXPECT_EQ(messageParent, &asker);
    EXPECT_EQ(inputParent, &asker);
    EXPECT_EQ(modalOwner, asker.windowHandle());
}
