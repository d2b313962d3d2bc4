// The program's real message boxes: the text is shown exactly as given, and Yes/No answers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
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

// The real save dialog says which of its file types was chosen, so that a name typed without an
// ending gets the chosen type's.
TEST(QtFileDialog, TellsTheTypeChosen) {
    QtDialogs dialogs;
    const QString folder = QDir::tempPath();
    QTimer::singleShot(0, [folder] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                dialog->selectNameFilter("Moodle XML (*.xml)");
                dialog->selectFile(folder + "/quizloom-chosen-type-never-written");
                QMetaObject::invokeMethod(dialog, "accept");
                return;
            }
        }
        ADD_FAILURE() << "no file dialog shown";
    });
    const std::string path = dialogs.GetSaveFileName("Save As", folder.toStdString(), "Grade 5",
                                                     "Zip Files (*.zip);;Moodle XML (*.xml)");
    EXPECT_EQ(path, (folder + "/quizloom-chosen-type-never-written").toStdString());
    EXPECT_EQ(dialogs.SelectedFileType(), "Moodle XML (*.xml)");
}
