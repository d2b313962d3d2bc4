/*
 * Reports how far long work has got and carries a cancel request back into it as an exception. An
 * engine calls Step or Poll with an optional progress; both end in the same check, which throws
 * WorkCancelled. The terminal form draws one line on stderr, and a static pointer to the progress
 * whose line is open lets other output end that line first.
 */
#include "platform/Progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace Progress {

void Step(IProgress* progress, std::int64_t done, std::int64_t total) {
    if (!progress) return;
    progress->SetProgress(done, total);
    Poll(progress);
}

void Poll(IProgress* progress) {
    if (!progress) return;
    // Events run before the flag is read, so a Cancel pressed among them stops the work at this
    // very step.
    progress->ProcessPendingEvents();
    if (progress->CancelRequested()) throw WorkCancelled();
}

}  // namespace Progress

TerminalProgress* TerminalProgress::current_ = nullptr;

TerminalProgress::TerminalProgress(std::string label, bool quiet)
    : label_(std::move(label)), on_(!quiet && ::isatty(STDERR_FILENO) == 1) {}

TerminalProgress::~TerminalProgress() { Finish(); }

void TerminalProgress::SetProgress(std::int64_t done, std::int64_t total) {
    if (!on_ || total <= 0) return;
    done = std::clamp<std::int64_t>(done, 0, total);
    // Forgetting the last percentage makes a new part print even if it starts at the percentage
    // the old one showed.
    if (total != lastTotal_ || done < lastDone_) lastPercent_ = -1;  // the next part of the work
    lastTotal_ = total;
    lastDone_ = done;
    const int percent = static_cast<int>(done * 100 / total);
    // Integer division rounds down: 1 to 9 of 1000 all give 0 and print once, and 199 of 200 gives
    // 99.
    if (percent == lastPercent_) return;  // 100 is reached only at the last step
    lastPercent_ = percent;
    std::fprintf(stderr, "\r%s: %lld of %lld (%d%%)", label_.c_str(), static_cast<long long>(done),
                 static_cast<long long>(total), percent);
    std::fflush(stderr);
    lineOpen_ = true;
    current_ = this;
    if (done == total) Finish();
}

void TerminalProgress::Finish() {
    // Cleared even when no line is open, so the destructor cannot leave the static pointer on a
    // dead object.
    if (current_ == this) current_ = nullptr;
    if (!lineOpen_) return;
    std::fputc('\n', stderr);
    std::fflush(stderr);
    lineOpen_ = false;
}

void TerminalProgress::BreakLine() {
    // lastPercent_ is kept, so the line reappears at the next change of percentage, not at the
    // next step.
    if (current_) current_->Finish();
}
