// Import and export of exchange archives without windows: the engines the import and export
// windows drive (cZip, cArchiveImport, the record file writers, the private folders), with the
// windows' prompts turned into arguments and their messages into the tool's failures. The
// program's store must be open (OpenStoreAt) and Paths must name the program folder.
#include <optional>
#include <system_error>

#include "platform/Blanks.h"
#include "exchange/AnkiPackage.h"
#include "exchange/ArchiveExport.h"
#include "exchange/ArchiveImport.h"
#include "bank/BankCommands.h"
#include "bank/BankImport.h"
#include "bank/BankMoodle.h"
#include "exchange/MoodleImport.h"
#include "platform/Dialogs.h"
#include "exchange/ExchangeArchive.h"
#include "platform/Paths.h"
#include "exchange/WorkFolder.h"
#include "exchange/cZip.h"
#include "store/BankWrites.h"
#include "store/modMain.h"

namespace fs = std::filesystem;
using namespace modMain;

namespace Bank {

std::string WithReason(const std::string& message, const std::string& reason) {
    return reason.empty() ? message : message + " (" + OneLine(reason) + ")";
}

std::string ExportErrorMessage(const std::exception& e) {
    const auto* system = dynamic_cast<const std::system_error*>(&e);
    return WithReason(std::string("Export Error: ") + (system && Exchange::IsWriteError(system->code())
                                                           ? Exchange::CannotWriteMessage
                                                           : "There was an error creating this export file."),
                      e.what());
}

std::string FreeAssessmentName(const std::string& requested, const std::string& suggested, const char* source) {
    const std::string name = Blanks::Trim(requested.empty() ? suggested : requested);
    if (name.empty()) throw Failure(std::string("the ") + source + " names no assessment; give it a name with --name");
    bool free = false;
    try {
        free = BankWrites::AssessmentNameFree(name);
    } catch (const std::exception& e) {
        throw Failure(WithReason(kImportError, e.what()));
    }
    if (!free)
        throw Failure("Assessment Name: That assessment name already exists.  Please enter another assessment name "
                      "(--name); \"" + name + "\" is taken.");
    return name;
}

namespace {


// The packing's steps, for the tool's own progress (if any): no labels to draw.
class NoProgress : public IZipProgress {
public:
    explicit NoProgress(IProgress* to = nullptr) : to_(to) {}
    double BackWidth() const override { return 0; }
    void SetFaceWidth(double) override {}
    void SetFaceCaption(const std::string&) override {}
    void SetProgress(std::int64_t done, std::int64_t total) override {
        if (to_) to_->SetProgress(done, total);
    }
    void ProcessPendingEvents() override {
        if (to_) to_->ProcessPendingEvents();
    }

private:
    IProgress* to_;
};

// What the packing reported of its failure, through the console as the window shows it.
void ShowPackingFailure(const ZipError& failure) {
    ShowMessages(failure.ToShow());
}

// An archive is never written over the store or into the picture folder, however it is spelled.
void CheckArchivePath(const fs::path& archive, bool force) {
    if (const std::string refusal = Paths::OutputRefusal(archive, force); !refusal.empty()) throw Failure(refusal);
}

// Among the loaded AssessmentList.
std::int32_t AssessmentNamed(const std::string& name) {
    std::vector<std::int32_t> matches;
    for (const AssessmentRec& a : AssessmentList)
        if (a.AssessmentName == name) matches.push_back(a.AssessmentNum);
    if (matches.empty()) {
        std::string known;
        for (const AssessmentRec& a : AssessmentList) known += std::string(known.empty() ? " " : ", ") + "\"" + a.AssessmentName + "\"";
        throw Failure("no available assessment is named \"" + name + "\"; the assessments are:" +
                      (known.empty() ? std::string(" none") : known));
    }
    if (matches.size() > 1)
        throw Failure(std::to_string(matches.size()) + " available assessments are named \"" + name + "\"");
    return matches.front();
}

}  // namespace

std::string Import(const Place&, const fs::path& archive, const std::string& requestedName,
                   const std::string& format, IProgress* progress) {
    std::error_code ec;
    if (!fs::is_regular_file(archive, ec)) throw Failure(archive.string() + " is not a file");
    if (format == "moodle" || (format.empty() && cMoodleImport::LooksLikeXml(archive)))
        return ImportMoodle(archive, requestedName, progress);
    constexpr const char* kWorkTag = "import";
    cWorkFolder::RemoveAbandoned(Paths::ProgramFolder(), kWorkTag);
    std::optional<cWorkFolder> work;
    std::string name;
    try {
        work.emplace(Paths::ProgramFolder(), kWorkTag);
        cZip zip;
        zip.ZipFileName(archive);
        zip.ReportUnpackingTo(progress);
        zip.UnzipToFolder(work->Path());
    } catch (const std::exception& e) {
        throw Failure(WithReason(kImportError, e.what()));
    }
    const std::optional<std::string> archiveName =
        cArchiveImport::ReadAssessmentInfo(cArchiveImport::ArchiveFile(work->Path(), Exchange::AssessmentInfoFile));
    if (!archiveName) throw Failure(kNotAnExport);
    name = FreeAssessmentName(requestedName, *archiveName, "archive");
    cArchiveImport import;
    import.ReportProgressTo(progress);
    try {
        // The engine writes the pictures where the open bank keeps them, as the import window's does.
        import.ImportAssessment(name, work->Path());
    } catch (const std::exception& e) {
        throw Failure(WithReason(kImportError, e.what()));
    }
    std::string done = "Import was successful.\n\nTopics Imported: " + std::to_string(import.TopicsImported) +
                       "\nSubtopics Imported: " + std::to_string(import.SubtopicsImported) +
                       "\nQuestions Imported: " + std::to_string(import.QuestionsImported);
    for (const std::string& note : import.Notes()) done += "\n" + note;
    return done + "\nAssessment: " + name;
}

void Export(const Place&, const std::string& name, const fs::path& archive, bool force, const std::string& format,
            IProgress* toolProgress) {
    CheckArchivePath(archive, force);
    // A failed load has said why; what it read is then short.
    auto stopOnFailure = [](const UserMessages& told) {
        ShowMessages(told);
        if (!told.empty()) throw Failure("");
    };
    stopOnFailure(LoadAssessments());
    CurrentAssessmentNum = AssessmentNamed(name);
    stopOnFailure(LoadCurrentAssessment());
    if (format == "moodle") return ExportMoodle(name, archive, toolProgress);

    std::optional<Exchange::PrivateFolder> work;
    try {
        work.emplace(Paths::ProgramFolder());
        const fs::path folder = work->Path();
        if (format == "anki") {
            NoProgress progress(toolProgress);
            try {
                Anki::WritePackage({name, TopicList, SubtopicList, QuestionList}, folder, archive, progress);
            } catch (const ZipError& e) {
                ShowPackingFailure(e);
                throw Failure("");
            } catch (const WorkCancelled&) {
                throw Failure("");
            }
            return;
        }
        Exchange::ArchiveExport exporter(name, TopicList, SubtopicList, QuestionList, folder);
        const Exchange::ArchiveExport::Problem problem = exporter.Prepare();
        if (problem.kind == Exchange::ArchiveExport::Problem::Kind::Picture)
            throw Failure(WithReason(kPictureNotExported, problem.why));
        if (problem) throw Failure(std::string("Export Error: ") + Exchange::TooLargeMessage + " (" + problem.why + ")");
        NoProgress progress(toolProgress);
        try {
            exporter.Pack(archive, progress);
        } catch (const ZipError& e) {
            // A picture saved again since the check is refused, in the tool's words; the packing's
            // own message is said as the window says it.
            if (e.Refused()) throw Failure(WithReason(kPictureNotExported, e.what()));
            ShowPackingFailure(e);
            throw Failure("");
        } catch (const WorkCancelled&) {
            throw Failure("");
        }
    } catch (const Failure&) {
        throw;
    } catch (const Anki::UnusablePicture& e) {
        throw Failure(WithReason(kPictureNotExported, "question " + std::to_string(e.SOLIndex()) + ": " + e.what()));
    } catch (const std::exception& e) {
        throw Failure(ExportErrorMessage(e));
    }
}

}  // namespace Bank
