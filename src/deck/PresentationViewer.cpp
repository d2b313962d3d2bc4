/*
 * Opens a saved presentation through a configured command or the desktop, and tells the user where
 * the file is if neither starts. InstallPresentationViewer registers this with DeckBuilder.
 */
#include "PresentationViewer.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>
#include <cstdlib>

#include "DeckBuilder.h"
#include "Dialogs.h"

namespace {
// The file is added as an argument of its own after splitting, so spaces in its path do no harm.
// True means the program started, not that it could show the file.
bool StartViewerCommand(const std::string& command, const QString& file) {
    QStringList args = QProcess::splitCommand(QString::fromStdString(command));
    if (args.isEmpty()) return false;
    const QString program = args.takeFirst();
    args << file;
    return QProcess::startDetached(program, args);
}
}  // namespace

void OpenPresentation(const std::filesystem::path& file) {
    const QString path = QString::fromStdString(file.string());
    const char* viewer = std::getenv("QUIZLOOM_VIEWER");
    bool opened = false;
    if (viewer && *viewer) {
        // Returns before the message, since not opening is intended here.
        if (std::string(viewer) == "none") return;
        opened = StartViewerCommand(viewer, path);
    } else {
        opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    if (!opened)
        MsgBox("The presentation has been saved as " + file.string() +
                   ", but no presentation program could be started to show it. Please open it from that folder.",
               "Presentation Saved");
}

void InstallPresentationViewer() { DeckBuilder::SetPresentationOpener(OpenPresentation); }
