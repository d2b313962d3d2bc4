#pragma once
// What a text of the bank may hold. A server's texts cannot hold a NUL character (and libpq reads
// a text parameter only up to its first one), while the program folder's store would keep it: so
// no bank keeps one. StoreConnection leaves every NUL out of every text parameter on both
// engines, and whoever brings texts in from outside (an import, a copy) uses these to say so.
// A NUL is never part of what anyone typed: it shows as nothing and prints as nothing.
#include <algorithm>
#include <string>
#include <string_view>

namespace StoreText {

inline bool HasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// The text as a bank keeps it: without its NUL characters.
inline std::string WithoutNul(std::string_view text) {
    std::string kept(text);
    kept.erase(std::remove(kept.begin(), kept.end(), '\0'), kept.end());
    return kept;
}

}  // namespace StoreText
