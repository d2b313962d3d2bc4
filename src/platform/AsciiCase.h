#pragma once
// Names matched without regard to letter case: file and zip entry names ("57.JPG", "TOPICS.TXT"),
// extensions, column and table names. Only A-Z fold to a-z, whatever the locale: the C library's
// tolower folds by the user's locale, and in Turkish it leaves "I" as it is (its small letter is
// the dotless one), so "TOPICS.TXT" would not be "topics.txt" there. Every other byte, those of
// UTF-8 sequences included, is left as it is.
#include <string>
#include <string_view>

namespace AsciiCase {

constexpr char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string Lower(std::string s) {
    for (char& c : s) c = Lower(c);
    return s;
}

constexpr bool Equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

}  // namespace AsciiCase
