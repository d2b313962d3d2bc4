/*
 * Holds one process-wide callback that supplies the server password; while none is set, asking
 * returns nothing.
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

std::optional<std::string> Ask(const std::string& address) {
    if (!TheAsker()) return std::nullopt;
    return TheAsker()(address);
}

}  // namespace StorePassword
