#include "store/ServerFailure.h"

#include "store/StoreConnection.h"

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
        text += std::string(text.empty() ? "" : " ") + (store.SqlState() == "08001" ? kUnreachable : kConnectionLost);
    std::string reason = failure.what();
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
    if (!reason.empty()) text += (text.empty() ? "" : "\n") + reason;
    return text;
}

}  // namespace ServerFailure
