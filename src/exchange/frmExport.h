#pragma once
// The export window: writes one assessment with its available topics, subtopics, questions and
// pictures into an exchange archive where the teacher chooses (the export folder by default).
// Everything is staged in a private folder of the run first and then packed by cZip.
#include <filesystem>
#include <string>

#include "platform/qt/ChildWindow.h"
#include "store/OneBasedList.h"
#include "exchange/cZip.h"

class QComboBox;
class QLabel;
class QPushButton;

class frmExport : public ChildWindow {
public:
    explicit frmExport(QWidget* parent = nullptr);

    void Form_Load() override;
    void LoadAssessmentInfo();
    void FillAssessmentList();
    void cboAssessment_Click();
    void cmdExport_Click();

    // Each writes one record file into the folder of this name under the program folder (the
    // run's private folder); std::system_error when it cannot be written.
    void WriteTopicsFile(const std::string& folderName);
    void WriteSubtopicsFile(const std::string& folderName);
    void WriteQuestionsFile(const std::string& folderName);
    void WriteAssessmentInfoFile(const std::string& folderName);
    // A picture that is missing or that an import would refuse (cut short, a link, too large)
    // shows "File Missing" with the question and why, and sets ExportAborted; a copy that cannot
    // be written throws std::system_error.
    void CopyPictureFiles(const std::string& folderName);

    QLabel* lblAssessment = nullptr;
    QComboBox* cboAssessment = nullptr;
    QPushButton* cmdExport = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* lblBack = nullptr;
    QLabel* lblFace = nullptr;

    OneBasedList<std::filesystem::path> ExportFiles;
    bool ExportAborted = false;

private:
    // The save dialog, with the chosen type's extension (".zip" by default, ".apkg" for an Anki
    // package, ".xml" for a Moodle XML file) added to a name chosen without one; empty when
    // cancelled.
    std::string AskArchivePath();
    // The assessment as a Moodle XML file instead of an archive (frmExportMoodle.cpp).
    void WriteMoodleFile(const std::string& file);
    void ShowProgress(bool visible);
    // A file of the export could not be written (disk full, not writable), or another error.
    static void ShowStagingFailure(bool writeFailed);

    // The type AskArchivePath chose: ".zip" or ".apkg".
    std::string chosenType_ = ".zip";
};
