#include <QApplication>

#include "platform/qt/QtDialogs.h"
#include "app/Startup.h"

int main(int argc, char** argv) {
    // Before the toolkit starts, so that the two overlap.
    StartCataloguePrefetch();
    QApplication app(argc, argv);
    SetUpApplication();
    QtDialogs dialogs;
    InstallDialogs(&dialogs);
    const int rc = RunProgram([&dialogs](QWidget& frame) { dialogs.SetParentWindow(&frame); });
    InstallDialogs(nullptr);
    return rc;
}
