/*
 * Keeps one process-wide callback, replaced whole by SetAsker, and passes each question to it;
 * without one, Ask answers nothing.
 */
#include "store/StorePassword.h"

namespace StorePassword {

namespace {
Asker& TheAsker() {
    static Asker asker;
    return asker;
}
}  // namespace

void SetAsker(Asker asker) { TheAsker() = std::move(asker); }

std::optional<std::string> Ask(const std::string& address, int attempt) {
    if (!TheAsker()) return std::nullopt;
    return TheAsker()(address, attempt);
}

}  // namespace StorePassword
