#include <QApplication>
#include <QIcon>
#include <QTimer>

#include "Paths.h"
#include "ProgramFolderResolver.h"
#include "QtDialogs.h"
#include "QuizloomConfig.h"
#include "Startup.h"
#include "frmAssessment.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quizloom");
    QApplication::setOrganizationName("Quizloom");
    QApplication::setApplicationVersion(QUIZLOOM_VERSION);
    QApplication::setDesktopFileName("quizloom");
    QApplication::setWindowIcon(QIcon(":/quizloom.svg"));

    QtDialogs dialogs;
    InstallDialogs(&dialogs);

    const ProgramFolderChoice choice = ResolveProgramFolder();
    Paths::SetProgramFolder(choice.folder);
    if (!choice.error.empty()) MsgBox(choice.error, "Error");

    auto frame = StartProgram();
    if (!frame) return 1;
    dialogs.SetParentWindow(frame.get());
    // Start-up timing (bench/startup): the run ends as soon as the event loop starts, that is once
    // the start-up window has finished opening and is shown.
    if (qEnvironmentVariable("QUIZLOOM_EXIT_WHEN_READY") == "1") QTimer::singleShot(0, &app, &QCoreApplication::quit);
    const int rc = QApplication::exec();
    frame.reset();
    InstallDialogs(nullptr);
    return rc;
}
