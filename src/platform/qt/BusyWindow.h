#pragma once
// A window at long work: its controls disabled so that no second action starts from it, the wait
// cursor, and a progress window with Cancel over it (Dialogs().OpenProgress) for the engine to
// report to. All is as before when the object goes, also when a failure unwinds; show the work's
// result after that, so that the message is not hidden behind the progress window.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/Dialogs.h"
#include "platform/Progress.h"

class BusyWindow {
public:
    BusyWindow(QWidget& window, const std::string& text)
        : window_(&window), wasDisabled_(window.testAttribute(Qt::WA_ForceDisabled)) {
        window.setEnabled(false);
        Dialogs().SetWaitCursor(true);
        try {
            progress_ = Dialogs().OpenProgress(text, &window);
        } catch (...) {
            Restore();
            throw;
        }
    }
    ~BusyWindow() {
        progress_.reset();
        Restore();
    }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

    IProgress& Progress() { return *progress_; }

private:
    void Restore() {
        Dialogs().SetWaitCursor(false);
        if (window_ && !wasDisabled_) window_->setEnabled(true);
    }

    QPointer<QWidget> window_;
    bool wasDisabled_;
    std::unique_ptr<IProgress> progress_;
};
