#include "store/ServerFailure.h"

#include "store/StoreConnection.h"
#include "platform/Tr.h"

namespace ServerFailure {

bool Is(const std::exception& failure) {
    const auto* store = dynamic_cast<const StoreError*>(&failure);
    return store && !store->SqlState().empty();
}

std::string Describe(const std::string& message, const std::exception& failure) {
    if (!Is(failure)) return message;
    std::string text = message;
    const auto& store = static_cast<const StoreError&>(failure);
    // 08001: no connection could be made; the other codes of the kind: one was lost.
    if (store.ConnectionFailed())
        text += std::string(text.empty() ? "" : " ") +
                Tr::Of("ServerFailure", store.SqlState() == "08001" ? kUnreachable : kConnectionLost).S();
    // The reason on one line of its own, however many libpq gave it.
    std::string reason;
    for (char c : std::string(failure.what())) {
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
        if (c == ' ' && (reason.empty() || reason.back() == ' ')) continue;
        reason += c;
    }
    while (!reason.empty() && reason.back() == ' ') reason.pop_back();
    if (!reason.empty()) text += (text.empty() ? "" : "\r\n") + reason;
    return text;
}

}  // namespace ServerFailure
