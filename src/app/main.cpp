/*
 * Answers the help and version options on the terminal, and otherwise runs the windowed program
 * and returns RunProgram's result as the exit code. The dialogs are installed before RunProgram
 * and withdrawn after it.
 */
#include <QApplication>

#include <cstring>
#include <iostream>

#include "platform/QuizloomConfig.h"
#include "platform/qt/QtDialogs.h"
#include "app/Startup.h"

namespace {
const char* const kHelp =
    "Usage: quizloom [--help | --version]\n"
    "\n"
    "Starts Quizloom, the question bank and slide builder, on its program folder: the folder\n"
    "named by QUIZLOOM_HOME; else the folder of the executable when it holds Quizloom.mdb; else\n"
    "the per-user folder $XDG_DATA_HOME/Quizloom/Quizloom (~/.local/share/Quizloom/Quizloom),\n"
    "prepared from the shipped empty store on first start.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the program's version\n"
    "\n"
    "Environment: QUIZLOOM_HOME the program folder; QUIZLOOM_STORE a store file or a server\n"
    "address to use instead of the program folder's store; QUIZLOOM_VIEWER the command that opens\n"
    "a finished presentation (none: only save it). Settings are kept in\n"
    "$XDG_CONFIG_HOME/Quizloom/Quizloom.conf (~/.config/Quizloom/Quizloom.conf).\n";
}  // namespace

int main(int argc, char** argv) {
    // Answered on the terminal, before the toolkit looks for a display.
    for (int i = 1; i < argc; ++i) {
        // The first match wins, so "--version --help" prints only the version; other arguments are
        // skipped here and stay in argv for QApplication.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << kHelp;
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            // QUIZLOOM_VERSION must be a string literal, because it is joined to its neighbours at
            // compile time.
            std::cout << "quizloom " QUIZLOOM_VERSION "\n";
            return 0;
        }
    }
    // Before the toolkit starts, so that the two overlap.
    StartCataloguePrefetch();
    QApplication app(argc, argv);
    SetUpApplication();
    // Declared after app, so it is destroyed first, while the QApplication still exists.
    QtDialogs dialogs;
    InstallDialogs(&dialogs);
    const int rc = RunProgram([&dialogs](QWidget& frame) { dialogs.SetParentWindow(&frame); });
    // Cleared before dialogs goes out of scope, so no pointer to a destroyed object stays
    // installed.
    InstallDialogs(nullptr);
    return rc;
}
