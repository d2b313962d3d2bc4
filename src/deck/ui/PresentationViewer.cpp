#include "deck/ui/PresentationViewer.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <cstdlib>

#include "deck/DeckBuilder.h"
#include "deck/PdfHandout.h"
#include "platform/Dialogs.h"
#include "platform/Tr.h"

namespace {
std::string SavedTitle() { return Tr("PresentationViewer", "Presentation Saved"); }

void ShowNotOpened(const std::filesystem::path& file) {
    MsgBox(Tr("PresentationViewer",
              "The presentation has been saved as %1, but no presentation program could be "
              "started to show it. Please open it from that folder.")(file),
           SavedTitle());
}

bool StartViewerCommand(const std::string& command, const QString& file) {
    QStringList args = QProcess::splitCommand(QString::fromStdString(command));
    if (args.isEmpty()) return false;
    const QString program = args.takeFirst();
    args << file;
    return QProcess::startDetached(program, args);
}

// xdg-open ends with a failure status when no program is known for the file type (or the one it
// found would not start); its own success means the file is open or being opened. The process
// object is deleted only once the process has ended, so closing Quizloom never ends a program
// that xdg-open runs in the foreground; no pipes are left for it to write into.
void OpenWithXdgOpen(const QString& xdgOpen, const std::filesystem::path& file) {
    auto* process = new QProcess();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, [process, file](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        ShowNotOpened(file);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, [process, file](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0) ShowNotOpened(file);
        process->deleteLater();
    });
    process->start(xdgOpen, {QString::fromStdString(file.string())});
}
}  // namespace

void OpenPresentation(const std::filesystem::path& file) {
    const QString path = QString::fromStdString(file.string());
    const char* viewer = std::getenv("QUIZLOOM_VIEWER");
    if (viewer && std::string(viewer) == "none") {
        MsgBox(Tr("PresentationViewer", "The presentation has been saved as %1.")(file), SavedTitle());
        return;
    }
    bool opened = false;
    if (viewer && *viewer) {
        opened = StartViewerCommand(viewer, path);
    } else if (const QString xdgOpen = QStandardPaths::findExecutable("xdg-open");
               !xdgOpen.isEmpty() && std::getenv("FLATPAK_ID") == nullptr && std::getenv("SNAP") == nullptr) {
        OpenWithXdgOpen(xdgOpen, file);  // reports a failure itself, when it ends
        return;
    } else {
        opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path));  // a sandbox's portal, or the desktop's own
    }
    if (!opened) ShowNotOpened(file);
}

void OpenPresentationWithSheet(const std::filesystem::path& deck, const std::filesystem::path& sheet) {
    const char* viewer = std::getenv("QUIZLOOM_VIEWER");
    if (viewer && std::string(viewer) == "none") {
        MsgBox(
            Tr("PresentationViewer", "The presentation and the test sheet have been saved as %1 and %2.")(deck, sheet),
            SavedTitle());
        return;
    }
    OpenPresentation(deck);
    MsgBox(PdfHandout::SheetSavedMessage(sheet), PdfHandout::SheetSavedTitle());
}

void InstallPresentationViewer() { DeckBuilder::SetPresentationOpener(OpenPresentation); }
