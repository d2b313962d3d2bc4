#include "exchange/frmImport.h"

#include <QLabel>
#include <QPushButton>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "platform/Blanks.h"
#include "platform/Dialogs.h"
#include "platform/qt/BusyWindow.h"
#include "platform/qt/Controls.h"
#include "exchange/ExchangeArchive.h"
#include "exchange/MoodleImport.h"
#include "exchange/MoodleXml.h"
#include "platform/Paths.h"
#include "store/BankWrites.h"
#include "exchange/WorkFolder.h"
#include "exchange/cZip.h"
#include "platform/Tr.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kNameTitle = QT_TRANSLATE_NOOP("frmImport", "Assessment Name");
constexpr const char* kWorkTag = "import";

// The window's own message, then why the import gave up on a line of its own (one line: a
// server's message may run over several), as the command line says it.
std::string ImportCounts(std::int32_t topics, std::int32_t subtopics, std::int32_t questions) {
    return Tr("frmImport", "Import was successful.").S() + "\r\n\r\n" +
           Tr("frmImport", "Topics Imported: %1")(topics).S() + "\r\n" +
           Tr("frmImport", "Subtopics Imported: %1")(subtopics).S() + "\r\n" +
           Tr("frmImport", "Questions Imported: %1")(questions).S();
}

void ShowImportError(const std::exception& failure) {
    std::string why = failure.what();
    for (char& c : why)
        if (c == '\r' || c == '\n') c = ' ';
    why = Blanks::Trim(why);
    MsgBox(BankWrites::FailureMessage(failure, Tr("frmImport", "There was an error importing the file.").S() +
                                                   (why.empty() ? std::string() : "\r\n" + why)),
           Tr("frmImport", "Import Error"));
}
}  // namespace

frmImport::frmImport(QWidget* parent) : ChildWindow(parent) {
    setObjectName("frmImport");
    cmdImport = Controls::MakeButton(this, "cmdImport", Tr("frmImport", "Impo&rt"), {24, 24, 100, 28});
    lblMessage = Controls::MakeLabel(this, "lblMessage", Tr("frmImport", "Importing may take a couple of minutes."),
                                     {24, 64, 400, 20});
    connect(cmdImport, &QPushButton::clicked, this, [this] { cmdImport_Click(); });
}

void frmImport::cmdImport_Click() {
    // Import/ is the teacher's: the dialog starts there and nothing in it is ever removed.
    std::error_code ec;
    fs::create_directories(Paths::ImportFolder(), ec);
    // Further types of other programs' files follow the archive, the default.
    const std::string archive = Dialogs().GetOpenFileName(
        Tr("frmImport", "Open"), Paths::ImportFolder().string(),
        Tr("frmImport", "Zip Files (*.zip)").S() + ";;" + Tr::Of("Moodle", Moodle::kFileType).S());
    if (archive.empty()) return;
    // What the file holds decides, whatever its name or the type chosen says.
    if (cMoodleImport::LooksLikeXml(archive)) {
        ImportMoodleFile(archive);
        return;
    }

    // The archive is unpacked into a folder of this run alone, removed with what it holds when
    // the import ends, whichever way it ends.
    cWorkFolder::RemoveAbandoned(Paths::ProgramFolder(), kWorkTag);
    std::optional<cWorkFolder> work;
    std::string name;
    try {
        work.emplace(Paths::ProgramFolder(), kWorkTag);
        name = UnpackAndName(archive, work->Path());
    } catch (const WorkCancelled&) {
        return;
    } catch (const std::exception& e) {
        ShowImportError(e);
        return;
    }
    if (name.empty()) return;

    // AddAssessment and the three loaders; a failure in the records hides the new assessment, a
    // Cancel leaves nothing of it and shows nothing.
    try {
        {
            BusyWindow busy(*this, Tr("frmImport", "Importing the questions..."));
            import_.ReportProgressTo(&busy.Progress());
            struct Unhook {
                cArchiveImport& import;
                ~Unhook() { import.ReportProgressTo(nullptr); }
            } unhook{import_};
            import_.ImportAssessment(name, work->Path());
        }
        std::string done = ImportCounts(import_.TopicsImported, import_.SubtopicsImported, import_.QuestionsImported);
        // Rows filed under the topics made for them, texts that lost NUL characters: never silently.
        for (const std::string& note : import_.Notes()) done += "\r\n" + note;
        MsgBox(done, Tr("frmImport", "Import Complete"));
    } catch (const WorkCancelled&) {
    } catch (const std::exception& e) {
        ShowImportError(e);
    }
}

std::string frmImport::UnpackAndName(const fs::path& archive, const fs::path& folder) {
    {
        BusyWindow busy(*this, Tr("frmImport", "Unpacking the archive..."));
        cZip zip;
        zip.ZipFileName(archive);
        zip.ReportUnpackingTo(&busy.Progress());
        zip.UnzipToFolder(folder);
    }

    const std::string archiveName =
        GetAssessmentInfo(cArchiveImport::ArchiveFile(folder, Exchange::AssessmentInfoFile));
    if (archiveName.empty()) return std::string();
    return AskAssessmentName(archiveName);
}

std::string frmImport::AskAssessmentName(const std::string& preset) {
    std::string name = Blanks::Trim(Dialogs().InputBox(
        Tr("frmImport", "What do you want to call the import assessment?"), Tr::Of("frmImport", kNameTitle), preset));
    while (!name.empty() && !CheckAssessmentName(name)) {
        name = Blanks::Trim(Dialogs().InputBox(
            Tr("frmImport", "That assessment name already exists.  Please enter another assessment name."),
            Tr::Of("frmImport", kNameTitle), name));
    }
    return name;
}

std::string frmImport::GetAssessmentInfo(const fs::path& file) {
    std::optional<std::string> name = cArchiveImport::ReadAssessmentInfo(file);
    if (!name) {
        MsgBox(Tr("frmImport", "This file does not appear to be a compatiable export file.  Import will be aborted."),
               Tr("frmImport", "Import Error"));
        return std::string();
    }
    return *name;
}

void frmImport::ImportMoodleFile(const fs::path& file) {
    std::string preset;
    try {
        preset = cMoodleImport::SuggestedName(file);
    } catch (const MoodleNotAQuizError&) {
        MsgBox(Tr("frmImport", "This file does not appear to be a compatiable export file.  Import will be aborted."),
               Tr("frmImport", "Import Error"));
        return;
    } catch (const std::exception& e) {
        ShowImportError(e);
        return;
    }
    if (preset.empty()) preset = file.stem().string();
    const std::string name = AskAssessmentName(preset);
    if (name.empty()) return;
    cMoodleImport import;
    try {
        BusyWindow busy(*this, Tr("frmImport", "Importing the questions..."));
        import.ReportProgressTo(&busy.Progress());
        import.ImportAssessment(name, file);
    } catch (const WorkCancelled&) {
        return;
    } catch (const std::exception& e) {
        ShowImportError(e);
        return;
    }
    const std::string notImported = import.NotImportedLine();
    MsgBox(ImportCounts(import.TopicsImported, import.SubtopicsImported, import.QuestionsImported) +
               (notImported.empty() ? std::string() : "\r\n" + notImported),
           Tr("frmImport", "Import Complete"));
}
