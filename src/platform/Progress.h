#pragma once
// How work that can take more than a moment (an import, an export, a deck, a copy of a bank) tells
// whoever waits how far it has got, and learns that it is to stop. The windows implement it with a
// progress window that has a Cancel button (Dialogs().OpenProgress), the command-line tools with a
// line on the terminal (TerminalProgress). An engine calls Progress::Step after each unit of its
// work; once Cancel was pressed the step throws WorkCancelled, which every engine handles as it
// handles a failure, except that nothing of the work stays and no message is shown for it.
#include <cstdint>
#include <stdexcept>
#include <string>

class IProgress {
public:
    virtual ~IProgress() = default;
    // done of total steps are done; total is 0 while it is not known.
    virtual void SetProgress(std::int64_t done, std::int64_t total) {
        (void)done;
        (void)total;
    }
    // Lets the window repaint, and its Cancel button be pressed: pending events run.
    virtual void ProcessPendingEvents() = 0;
    // True once the person asked the work to stop.
    virtual bool CancelRequested() const { return false; }
};

// Work stopped by the person at one of its steps.
class WorkCancelled : public std::runtime_error {
public:
    WorkCancelled() : std::runtime_error("cancelled") {}
};

namespace Progress {
// One step of work: the count shown, pending events run. Throws WorkCancelled when Cancel was
// pressed. Does nothing without a progress.
void Step(IProgress* progress, std::int64_t done, std::int64_t total);
// The same between steps that do not move the count.
void Poll(IProgress* progress);
}  // namespace Progress

// The progress of a command-line tool: "label: done of total (p%)", rewritten in place on the
// error stream while that is a terminal; nothing at all when it is not (a script, a pipe, a file)
// or when quiet. The line is written again only when its percentage changes, and ended when the
// work is through or the object goes, so that what the tool says next starts on a line of its own.
class TerminalProgress : public IProgress {
public:
    TerminalProgress(std::string label, bool quiet);
    ~TerminalProgress() override;
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    void SetProgress(std::int64_t done, std::int64_t total) override;
    void ProcessPendingEvents() override {}
    // Ends the line, if one was written.
    void Finish();
    // Ends the line of the progress at work, if any, so that a message written now stands on a
    // line of its own (the progress goes on on the next line).
    static void BreakLine();

private:
    static TerminalProgress* current_;  // the one whose line is open

    std::string label_;
    bool on_ = false;
    bool lineOpen_ = false;
    int lastPercent_ = -1;
    std::int64_t lastTotal_ = 0, lastDone_ = 0;
};
