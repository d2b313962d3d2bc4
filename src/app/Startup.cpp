#include "app/Startup.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "app/ChildWindows.h"
#include "platform/Dialogs.h"
#include "app/FirstStart.h"
#include "exchange/SampleBank.h"
#include "platform/Paths.h"
#include "platform/qt/ProgramFolderResolver.h"
#include "platform/QuizloomConfig.h"
#include "app/RunLock.h"
#include "app/Translations.h"
#include "app/frmAssessment.h"
#include "store/CataloguePrefetch.h"
#include "store/ChangeRecord.h"
#include "store/StoreConnection.h"
#include "store/StoreAddress.h"
#include "platform/Tr.h"

namespace fs = std::filesystem;

namespace {
// The store file ResolveProgramFolder will choose, when that is known before the application
// exists and the store is the folder's own file; empty otherwise. Taking the read needs the open
// store to be this very file, so a guess that turns out wrong only costs the read.
fs::path EarlyStoreFile() {
    if (const char* store = std::getenv("QUIZLOOM_STORE"); store && *store) return {};
    fs::path folder;
    std::error_code ec;
    if (const char* home = std::getenv("QUIZLOOM_HOME"); home && *home) {
        folder = home;
    } else {
        const fs::path program = fs::read_symlink("/proc/self/exe", ec);
        if (ec) return {};
        folder = program.parent_path();
        if (!fs::exists(folder / Paths::kStoreFileName, ec)) return {};  // the per-user folder, maybe prepared first
    }
    if (fs::exists(StoreAddress::SettingsFileIn(folder), ec) || ec) return {};
    return folder / Paths::kStoreFileName;
}

// The lock file, and whose run it marks when that is known.
std::string LockLine(const RunLock& lock) {
    const RunLockOwner& owner = lock.Owner();
    if (owner.pid <= 0) return Tr("Startup", "Lock file: %1")(lock.File());
    if (owner.thisComputer) return Tr("Startup", "Lock file: %1 (process %2 on this computer)")(lock.File(), owner.pid);
    if (owner.host.empty())
        return Tr("Startup", "Lock file: %1 (process %2 on another computer)")(lock.File(), owner.pid);
    return Tr("Startup", "Lock file: %1 (process %2 on the computer \"%3\")")(lock.File(), owner.pid, owner.host);
}

// Takes the program folder's lock; false when the run must end (a message has said why).
bool HoldRunLock(RunLock& lock) {
    const std::string alreadyRunning = Tr("Startup", "Quizloom is already running with this program folder.");
    const std::string title = Tr("Startup", "Already Running");
    RunLock::Result result = lock.Take();
    // A lock from another computer (a program folder on a stick) may be a run that is over, or
    // one still going there: the person decides.
    while (result == RunLock::Result::OtherComputer) {
        if (!AskYesNo(alreadyRunning + "\n" + LockLine(lock) + "\n" +
                          Tr("Startup", "Open it here anyway? Only do so if Quizloom no longer runs there.").S(),
                      title))
            return false;
        result = lock.TakeOver();
    }
    switch (result) {
    case RunLock::Result::Running:
        MsgBox(alreadyRunning + "\n" + LockLine(lock), title);
        return false;
    case RunLock::Result::Stuck:
        MsgBox(Tr("Startup", "Quizloom cannot take over the lock file of this program folder.").S() + "\n" +
                   LockLine(lock) + "\n" + lock.Error(),
               Tr("Startup", "Error"));
        return false;
    default:
        // Taken; or no lock can be made (a missing or read-only folder), which the store check
        // reports.
        return true;
    }
}
}  // namespace

void StartCataloguePrefetch() {
    if (const fs::path file = EarlyStoreFile(); !file.empty()) CataloguePrefetch::Start(file);
}

std::unique_ptr<frmAssessment> StartProgram() {
    return StartProgram(SampleBank::Find(QCoreApplication::applicationDirPath().toStdString()));
}

std::unique_ptr<frmAssessment> StartProgram(const std::filesystem::path& sampleArchive) {
    auto frame = std::make_unique<frmAssessment>();
    RegisterChildWindows(*frame);
    if (!frame->Form_Load()) return nullptr;
    // A shared bank made before the record of changes gets it when its owner starts the program.
    ChangeRecord::AddIfOwner(Store());
    frame->show();
    // An empty bank: the sample is offered before the start-up window loads, so that it opens
    // on the sample when the teacher takes it.
    // What was read ahead of an import no longer is the bank.
    if (OfferSampleBank(sampleArchive)) CataloguePrefetch::Stop();
    // The create-presentation window is the start-up window once it is there.
    frame->LoadChild(ChildId::Main);
    return frame;
}

void SetUpApplication() {
    QApplication::setApplicationName("Quizloom");
    QApplication::setOrganizationName("Quizloom");
    QApplication::setApplicationVersion(QUIZLOOM_VERSION);
    QApplication::setDesktopFileName("quizloom");
    QApplication::setWindowIcon(QIcon(":/quizloom.svg"));
    // The windows speak the user's language where Quizloom has a translation for it.
    LoadTranslations(QLocale::system());
}

int RunProgram(const std::function<void(QWidget& frame)>& frameShown) {
    // The read started before the application is waited for on every way out, taken or not.
    struct StopPrefetch {
        ~StopPrefetch() { CataloguePrefetch::Stop(); }
    } stopPrefetch;
    const ProgramFolderChoice choice = ResolveProgramFolder();
    Paths::SetProgramFolder(choice.folder);
    if (!choice.error.empty()) MsgBox(choice.error, Tr("Startup", "Error"));

    // One run per program folder: two runs would hand out the same question keys and picture
    // names (RunLock.h).
    RunLock lock(choice.folder / kRunLockName);
    if (!HoldRunLock(lock)) return 1;

    auto frame = StartProgram();
    if (!frame) return 1;
    if (frameShown) frameShown(*frame);
    // Start-up timing (bench/startup): once the event loop starts, that is once the start-up
    // window has finished opening and is shown, the run says "ready" on its output and ends.
    if (qEnvironmentVariable("QUIZLOOM_EXIT_WHEN_READY") == "1")
        QTimer::singleShot(0, qApp, [] {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    const int rc = QApplication::exec();
    frame.reset();
    return rc;
}
