#pragma once
// A name or text typed by a person counts without the blanks around it, and one of blanks alone
// is no name at all. Blanks are spaces and tabs (a tab arrives only by pasting).
#include <string>
#include <string_view>

namespace Blanks {

inline std::string Trim(std::string_view text) {
    constexpr std::string_view kBlanks = " \t";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kBlanks);
    return std::string(text.substr(first, last - first + 1));
}

inline bool Only(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace Blanks
