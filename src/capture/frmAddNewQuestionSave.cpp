// Saving a new question: the row in the store and its picture in the picture folder.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

#include "platform/Blanks.h"
#include "platform/Dialogs.h"
#include "platform/JpegProbe.h"
#include "store/BankWrites.h"
#include "capture/QuestionPicture.h"
#include "capture/QuestionSave.h"
#include "capture/frmAddNewQuestion.h"
#include "store/modMain.h"
#include "platform/Tr.h"

namespace {

std::int32_t ChosenKey(const QComboBox* box) {
    if (box->currentIndex() < 0) throw std::runtime_error("no entry chosen");
    return box->currentData().toInt();
}

}  // namespace

void frmAddNewQuestion::cmdSave_Click() {
    if (!SaveChecksPass()) return;
    RemoveShownFrame();
    fraPictureControls->hide();
    if (!AskYesNo(Tr("frmAddNewQuestion", "Are you sure you want to save this  question?"),
                  Tr("frmAddNewQuestion", "Save?")))
        return;
    const QImage picture = PictureToSave();
    if (picture.isNull()) return;
    SaveQuestion(picture);
}

bool frmAddNewQuestion::SaveChecksPass() {
    if (txtAnswer->text().isEmpty()) {
        MsgBox(Tr("frmAddNewQuestion", "Cannot save because Answer is a required field."),
               Tr("frmAddNewQuestion", "Save Error"));
        return false;
    }
    if (!picQuestion->HasPicture()) {
        MsgBox(Tr("frmAddNewQuestion",
                  "Cannot save because the picture of the question is missing.  Please paste a picture before saving."),
               Tr("frmAddNewQuestion", "Save Error"));
        return false;
    }
    return true;
}

// What the save stores: the whole canvas, whatever part of it is on screen, so that nothing pasted
// is lost (the decks and sheets scale a large picture to their page). A canvas no larger than the
// viewport is stored at the viewport's size, as ever. Only a canvas too large for any picture
// reader is cut to the viewport's part, and only when the teacher agrees; null when not.
QImage frmAddNewQuestion::PictureToSave() {
    const QImage canvas = picQuestion->Picture();
    const QSize view = picCropped->Image().size();
    if (canvas.width() <= view.width() && canvas.height() <= view.height()) return ViewportPicture();
    if (FitsWhole(canvas.width(), canvas.height())) return canvas;
    const std::string text = Tr("frmAddNewQuestion",
                                "This picture is too large to be saved whole: %1 x %2 pixels.\nA question picture "
                                "holds at most %3 pixels, and at most %4 on a side.\nSave only its top-left part, "
                                "%5 x %6 pixels?")(canvas.width(), canvas.height(), JpegProbe::kMaxPixels,
                                                   MaxPictureSide(), view.width(), view.height());
    if (!AskYesNo(text, Tr("frmAddNewQuestion", "Save?"))) return {};
    return ViewportPicture();
}

void frmAddNewQuestion::SaveQuestion(const QImage& picture) {
    try {
        NewQuestion question;
        question.TopicID = ChosenKey(cboTopics);
        question.SubtopicNum = ChosenKey(cboSubtopics);
        question.AssessmentNum = modMain::CurrentAssessmentNum;
        question.Answer = Blanks::Trim(txtAnswer->text().toStdString());
        SaveNewQuestion(question, picture);
    } catch (const std::exception& e) {
        MsgBox(BankWrites::FailureMessage(
                   e, Tr("frmAddNewQuestion", "There was an error saving the changes for this question.")),
               Tr("frmAddNewQuestion", "Save Error"));
        return;
    }
    MsgBox(Tr("frmAddNewQuestion", "The question was saved successfully."), Tr("frmAddNewQuestion", "Question Saved"));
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
