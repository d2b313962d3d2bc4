#pragma once
// One reading of UTF-8 for the whole program. Only the shortest form of a code point counts:
// an overlong form, a surrogate, anything above U+10FFFF or a sequence cut short is invalid.
// What to do with an invalid byte (replace it, refuse the text, count it) is the caller's.
#include <cstddef>
#include <string>
#include <string_view>

namespace Utf8 {

// Reads the code point at pos into cp and moves pos past it. On an invalid sequence it
// returns false and moves pos on by one byte, so that the caller can go on from the next one.
inline bool NextCodePoint(std::string_view s, std::size_t& pos, char32_t& cp) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[pos + k]); };
    const unsigned char lead = byte(0);
    std::size_t len;
    char32_t least;
    if (lead < 0x80) {
        cp = lead;
        ++pos;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        len = 2, cp = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        len = 3, cp = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        len = 4, cp = lead & 0x07, least = 0x10000;
    } else {
        ++pos;
        return false;
    }
    bool valid = pos + len <= s.size();
    for (std::size_t k = 1; valid && k < len; ++k) {
        if ((byte(k) & 0xC0) != 0x80) valid = false;
        else cp = (cp << 6) | (byte(k) & 0x3F);
    }
    if (!valid || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return false;
    }
    pos += len;
    return true;
}

inline bool IsValid(std::string_view s) {
    char32_t cp;
    for (std::size_t pos = 0; pos < s.size();)
        if (!NextCodePoint(s, pos, cp)) return false;
    return true;
}

// cp must be a Unicode scalar value.
inline void Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace Utf8
