// The program's own run (RunProgram) with its messages on the error stream instead of message
// boxes, so that a test can start it as a real process and read what it said.
#include <QApplication>

#include "platform/ConsoleDialogs.h"
#include "app/Startup.h"

int main(int argc, char** argv) {
    // Before the toolkit starts, so that the two overlap.
    StartCataloguePrefetch();
    QApplication app(argc, argv);
    SetUpApplication();
    ConsoleDialogs dialogs("quizloom");
    return RunProgram();
}
