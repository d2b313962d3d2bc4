// The program's real message boxes: the text is shown exactly as given, and Yes/No answers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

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
