#pragma once
// The import window: reads an exchange archive and adds its content to the question store as a
// new assessment under a name the teacher chooses. The file dialog starts in the import folder;
// the archive is unpacked into a private working folder of the run.
#include <cstdint>
#include <filesystem>
#include <string>

#include "exchange/ArchiveImport.h"
#include "platform/qt/ChildWindow.h"

class QLabel;
class QPushButton;

class frmImport : public ChildWindow {
public:
    explicit frmImport(QWidget* parent = nullptr);

    void cmdImport_Click();

    // The name in AssessmentInfo.txt, or empty text (after the message) when it cannot be read.
    std::string GetAssessmentInfo(const std::filesystem::path& file);
    bool CheckAssessmentName(const std::string& name) { return cArchiveImport::CheckAssessmentName(name); }
    std::int32_t AddAssessment(const std::string& name) { return cArchiveImport::AddAssessment(name); }
    void LoadImportTopics(std::int32_t assessmentNum, const std::filesystem::path& file) {
        import_.LoadImportTopics(assessmentNum, file);
    }
    void LoadImportSubTopics(std::int32_t assessmentNum, const std::filesystem::path& file) {
        import_.LoadImportSubTopics(assessmentNum, file);
    }
    void LoadImportQuestions(std::int32_t assessmentNum, const std::filesystem::path& file) {
        import_.LoadImportQuestions(assessmentNum, file);
    }
    std::int32_t GetNewTopicID(std::int32_t oldTopicID) const { return import_.GetNewTopicID(oldTopicID); }
    std::int32_t GetNewSubTopicID(std::int32_t oldSubtopicNum) const {
        return import_.GetNewSubTopicID(oldSubtopicNum);
    }
    // The records of the last import, with their old and new keys.
    const cArchiveImport& Imported() const { return import_; }

    QPushButton* cmdImport = nullptr;
    QLabel* lblMessage = nullptr;

private:
    // Steps up to the new assessment: unpack, check, name it. Empty when the import stops here;
    // WorkCancelled when the unpacking was cancelled.
    std::string UnpackAndName(const std::filesystem::path& archive, const std::filesystem::path& folder);
    // Asks for the name until a free one or none is given; empty when the teacher gives up.
    std::string AskAssessmentName(const std::string& preset);
    // The import of a Moodle XML question file instead of an archive.
    void ImportMoodleFile(const std::filesystem::path& file);

    cArchiveImport import_;
};
