#pragma once
// The export window: writes one assessment with its available topics, subtopics, questions and
// pictures into an exchange archive where the teacher chooses (the export folder by default).
// The export itself is Exchange::ArchiveExport's, as for quizloom-bank export.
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

    QLabel* lblAssessment = nullptr;
    QComboBox* cboAssessment = nullptr;
    QPushButton* cmdExport = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* lblBack = nullptr;
    QLabel* lblFace = nullptr;

    // Set when a picture an import would refuse stopped the export (the window then closes).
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
    // What the packing reported of its failure, as it says it (a Cancel says nothing).
    static void ShowPackingFailure(const ZipError& failure);
    // "File Missing" with the question and why on a line of its own; sets ExportAborted.
    void ShowPictureNotPacked(std::string why);

    // The type AskArchivePath chose: ".zip" or ".apkg".
    std::string chosenType_ = ".zip";
};
