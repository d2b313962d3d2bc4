// The import window's second file type: a Moodle XML question file as a new assessment.
#include <string>

#include "exchange/MoodleImport.h"
#include "exchange/frmImport.h"
#include "platform/Dialogs.h"
#include "store/BankWrites.h"

namespace fs = std::filesystem;

namespace {
// The archive's message, with the reason on a line of its own.
void ShowImportError(const std::exception& failure) {
    BankWrites::ShowFailure(failure, std::string("There was an error importing the file.\r\n") + failure.what(),
                            "Import Error");
}
}  // namespace

// The name is settled before anything is imported, so giving up at the question leaves nothing to
// undo.
void frmImport::ImportMoodleFile(const fs::path& file) {
    std::string preset;
    try {
        preset = cMoodleImport::SuggestedName(file);
    } catch (const MoodleNotAQuizError&) {
        // This handler has to stay ahead of the general one, as the first that matches is taken.
        MsgBox("This file does not appear to be a compatiable export file.  Import will be aborted.", "Import Error");
        return;
    } catch (const std::exception& e) {
        ShowImportError(e);
        return;
    }
    // Without a suggested name the file's own is offered: "week3.xml" gives "week3".
    if (preset.empty()) preset = file.stem().string();
    const std::string name = AskAssessmentName(preset);
    if (name.empty()) return;
    // Declared outside the try block because its counts are read after it.
    cMoodleImport import;
    try {
        // Destroyed on leaving the try block, before a handler runs, so it is gone when either
        // message opens.
        WaitCursor wait;
        import.ImportAssessment(name, file);
    } catch (const std::exception& e) {
        ShowImportError(e);
        return;
    }
    // When this is empty the message ends with the question count, without a blank line after it.
    const std::string notImported = import.NotImportedLine();
    MsgBox("Import was successful.\r\n\r\nTopics Imported: " + std::to_string(import.TopicsImported) +
               "\r\nSubtopics Imported: " + std::to_string(import.SubtopicsImported) +
               "\r\nQuestions Imported: " + std::to_string(import.QuestionsImported) +
               (notImported.empty() ? std::string() : "\r\n" + notImported),
           "Import Complete");
}
