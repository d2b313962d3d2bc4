/*
 * Builds a file name stem byte by byte: it replaces unsafe bytes, trims, shortens, then trims
 * again because the cut can leave a blank or dot at the end.
 */
#include "platform/SafeName.h"

#include <cstring>

namespace SafeName {

namespace {
bool Unsafe(unsigned char c) { return c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr; }

std::string Trim(std::string s) {
    const auto keep = [](char c) { return c != ' ' && c != '.'; };
    while (!s.empty() && !keep(s.back())) s.pop_back();
    std::size_t start = 0;
    while (start < s.size() && !keep(s[start])) ++start;
    return s.substr(start);
}

std::string Shorten(std::string s, std::size_t maxBytes) {
    if (s.size() <= maxBytes) return s;
    // s[cut] is the first byte dropped; stepping back over continuation bytes puts the cut before
    // a whole character.
    std::size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return s.substr(0, cut);
}
}  // namespace

std::string FileStem(const std::string& name, std::size_t maxBytes) {
    std::string safe;
    for (char c : name) safe += Unsafe(static_cast<unsigned char>(c)) ? '_' : c;
    return Trim(Shorten(Trim(safe), maxBytes));
}

}  // namespace SafeName
