#include <QApplication>

#include "QtDialogs.h"
#include "Startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SetUpApplication();
    QtDialogs dialogs;
    InstallDialogs(&dialogs);
    const int rc = RunProgram([&dialogs](QWidget& frame) { dialogs.SetParentWindow(&frame); });
    InstallDialogs(nullptr);
    return rc;
}
