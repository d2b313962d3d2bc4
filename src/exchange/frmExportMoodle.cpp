// The export window's second file type: the assessment as a Moodle XML question file.
#include <QComboBox>
#include <cctype>
#include <system_error>

#include "exchange/MoodleExport.h"
#include "exchange/frmExport.h"
#include "platform/Dialogs.h"
#include "platform/qt/BusyWindow.h"
#include "store/modMain.h"
#include "platform/Tr.h"

void frmExport::WriteMoodleFile(const std::string& file) {
    try {
        BusyWindow busy(*this, Tr("frmExport", "Writing the questions..."));
        Moodle::WriteQuiz(file, cboAssessment->currentText().toStdString(), modMain::TopicList, modMain::SubtopicList,
                          modMain::QuestionList, &busy.Progress());
    } catch (const WorkCancelled&) {
        return;  // nothing written, nothing said
    } catch (const Moodle::PictureMissing& e) {
        // As the archive's staging says it: the message, then why on a line of its own.
        std::string why = e.what();
        if (!why.empty()) why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
        MsgBox(Tr("frmExport",
                  "Export was aborted because one of the questions is missing a picture file.  "
                  "Please go to Manage Assessments and delete that question.\n%1.")(why),
               Tr("frmExport", "File Missing"));
        return;
    } catch (const std::system_error&) {
        throw;  // the window's own message for a file it cannot write
    } catch (const std::exception& e) {
        MsgBox(Tr("frmExport", "There was an error creating this export file.").S() + "\r\n" + e.what(),
               Tr("frmExport", "Export Error"));
        return;
    }
    MsgBox(Tr("frmExport", "Export was successful."), Tr("frmExport", "Export Complete"));
}
