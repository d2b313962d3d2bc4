/*
 * Runs a Moodle XML import or export and turns what its engine throws into Failure with the tool's
 * own wording. An import first settles the new assessment's name, then reads the file under that
 * name and reports the counts; an export writes the lists held in modMain.
 */
#include "bank/BankMoodle.h"

#include "bank/BankImport.h"
#include "bank/BankPlace.h"
#include "exchange/MoodleExport.h"
#include "exchange/MoodleImport.h"
#include "platform/Blanks.h"
#include "store/BankWrites.h"
#include "store/modMain.h"

namespace fs = std::filesystem;

namespace Bank {

std::string ImportMoodle(const fs::path& file, const std::string& requestedName, IProgress* progress) {
    std::string suggested;
    try {
        suggested = cMoodleImport::SuggestedName(file);
    } catch (const MoodleNotAQuizError&) {
        throw Failure(kNotAnExport);
    } catch (const std::exception& e) {
        throw Failure(WithReason(kImportError, e.what()));
    }
    // Outside both try blocks, so the Failure for an empty or taken name keeps its own message
    // instead of becoming an import error.
    const std::string name = FreeAssessmentName(requestedName, suggested, "file");
    cMoodleImport import;
    import.ReportProgressTo(progress);
    try {
        import.ImportAssessment(name, file);
    } catch (const std::exception& e) {
        throw Failure(WithReason(kImportError, e.what()));
    }
    const std::string notImported = import.NotImportedLine();
    return "Import was successful.\n\nTopics Imported: " + std::to_string(import.TopicsImported) +
           "\nSubtopics Imported: " + std::to_string(import.SubtopicsImported) +
           "\nQuestions Imported: " + std::to_string(import.QuestionsImported) +
           (notImported.empty() ? std::string() : "\n" + notImported) + "\nAssessment: " + name;
}

void ExportMoodle(const std::string& name, const fs::path& file, IProgress* progress) {
    try {
        // The content comes from modMain's lists, not from name, so the caller must have loaded
        // that same assessment into them.
        Moodle::WriteQuiz(file, name, modMain::TopicList, modMain::SubtopicList, modMain::QuestionList, progress);
    } catch (const Moodle::PictureMissing& e) {
        throw Failure(WithReason(kPictureNotExported, e.what()));
    } catch (const std::exception& e) {
        throw Failure(ExportErrorMessage(e));
    }
}

}  // namespace Bank
