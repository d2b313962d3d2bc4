/*
 * Holds the single pointer behind Dialogs() and the default progress object, which shows nothing.
 */
#include "platform/Dialogs.h"

#include <stdexcept>

#include "platform/Progress.h"

namespace {
IDialogs* installed = nullptr;

class NoProgress : public IProgress {
public:
    void ProcessPendingEvents() override {}
};
}  // namespace

std::unique_ptr<IProgress> IDialogs::OpenProgress(const std::string&, QWidget*) { return std::make_unique<NoProgress>(); }

IDialogs& Dialogs() {
    if (!installed) throw std::logic_error("no dialogs implementation installed");
    return *installed;
}

// Not owned: the object must outlive its installation, until another pointer or null replaces it.
void InstallDialogs(IDialogs* dialogs) { installed = dialogs; }
