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
    // A missing picture shows "File Missing" and sets ExportAborted; a copy that cannot be
    // written throws std::system_error.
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
    // The save dialog, with ".zip" added to a name chosen without it (".xml" when Moodle XML was
    // the type chosen); empty when cancelled. moodleXml_ says which of the two it is.
    std::string AskArchivePath();
    // The assessment as a Moodle XML file instead of an archive (frmExportMoodle.cpp).
    void WriteMoodleFile(const std::string& file);
    bool moodleXml_ = false;
    void ShowProgress(bool visible);
    // A file of the export could not be written (disk full, not writable), or another error.
    static void ShowStagingFailure(bool writeFailed);
};
