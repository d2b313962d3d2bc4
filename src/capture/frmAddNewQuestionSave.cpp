// Saving a new question: the row in the store and its picture in the picture folder.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <filesystem>

#include "Dialogs.h"
#include "Paths.h"
#include "QuestionPicture.h"
#include "Statements.h"
#include "StoreConnection.h"
#include "frmAddNewQuestion.h"
#include "modMain.h"

namespace fs = std::filesystem;

namespace {

std::string TrimBlanks(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::int32_t ChosenKey(const QComboBox* box) {
    if (box->currentIndex() < 0) throw std::runtime_error("no entry chosen");
    return box->currentData().toInt();
}

// A file of the new key's name can only be left over from another store: no question of this
// store owns that key yet. It goes, whatever the letter case of its name.
void RemoveStalePicture(std::int32_t solIndex) {
    for (fs::path stale = Paths::FindPictureFile(solIndex); !stale.empty();
         stale = Paths::FindPictureFile(solIndex)) {
        fs::remove(stale);
    }
}

}  // namespace

void frmAddNewQuestion::cmdSave_Click() {
    if (!SaveChecksPass()) return;
    RemoveShownFrame();
    fraPictureControls->hide();
    if (!AskYesNo("Are you sure you want to save this  question?", "Save?")) return;
    SaveQuestion();
}

bool frmAddNewQuestion::SaveChecksPass() {
    if (txtAnswer->text().isEmpty()) {
        MsgBox("Cannot save because Answer is a required field.", "Save Error");
        return false;
    }
    if (!picQuestion->HasPicture()) {
        MsgBox("Cannot save because the picture of the question is missing.  Please paste a picture before saving.",
               "Save Error");
        return false;
    }
    return true;
}

void frmAddNewQuestion::SaveQuestion() {
    std::int32_t inserted = 0;  // the row to hide again when the picture cannot be written
    try {
        const std::int32_t t = ChosenKey(cboTopics);
        const std::int32_t s = ChosenKey(cboSubtopics);
        const std::string answer = TrimBlanks(txtAnswer->text().toStdString());
        Store().Execute(Sql::InsertQuestion(t, modMain::CurrentAssessmentNum, s), {answer});
        inserted = Store().LastInsertKey();

        Recordset rs = Store().Query(Sql::NewQuestionKeyListing(modMain::CurrentAssessmentNum));
        const std::int32_t solIndex = rs.Fields("SOLIndex").AsLong();
        rs.Close();
        // Another program added a question meanwhile: that key and its picture are not ours.
        if (solIndex != inserted) throw std::runtime_error("the newest question is not the one just inserted");

        const QImage picture = ViewportPicture();
        RemoveStalePicture(solIndex);
        WriteQuestionPicture(picture, Paths::NewPictureFile(solIndex));
    } catch (const std::exception&) {
        // A question without its picture must not stay visible.
        if (inserted != 0) {
            try {
                Store().Execute(Sql::DeleteQuestion(inserted));
            } catch (const std::exception&) {
            }
        }
        MsgBox("There was an error saving the changes for this question.", "Save Error");
        return;
    }
    MsgBox("The question was saved successfully.", "Question Saved");
    modMain::QuestionSaved = true;
    accept();
}

// The part of the canvas that fits the viewport, from the canvas's top-left corner.
QImage frmAddNewQuestion::ViewportPicture() {
    picCropped->PaintPicture(picQuestion->Picture(), 0, 0, picCropped->ScaleWidth(), picCropped->ScaleHeight(), 0,
                             0);
    picCropped->CommitImage();
    QImage picture = picCropped->Picture();
    // The viewport goes back to plain white, which a later crop builds on.
    picCropped->ClearPicture();
    return picture;
}
