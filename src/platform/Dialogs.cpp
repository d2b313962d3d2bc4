/*
 * Holds one unowned pointer that InstallDialogs replaces; asking while it is null throws
 * logic_error.
 */
#include "platform/Dialogs.h"

#include <stdexcept>

namespace {
IDialogs* installed = nullptr;
}

IDialogs& Dialogs() {
    if (!installed) throw std::logic_error("no dialogs implementation installed");
    return *installed;
}

void InstallDialogs(IDialogs* dialogs) { installed = dialogs; }
