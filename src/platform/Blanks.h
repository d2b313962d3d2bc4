#pragma once
// A name or text typed by a person counts without the blanks around it, and one of blanks alone
// is no name at all. Blanks are spaces and tabs (a tab arrives only by pasting).
#include <string>
#include <string_view>

namespace Blanks {

inline constexpr std::string_view kBlanks = " \t";

// The part of text inside the blanks around it; it points into text.
inline std::string_view TrimView(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

inline std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

inline bool Only(std::string_view text) { return text.find_first_not_of(kBlanks) == std::string_view::npos; }

}  // namespace Blanks
