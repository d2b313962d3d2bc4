/*
 * Holds the text rules that reading and writing Moodle files must agree on. JoinCategoryPath and
 * SplitCategoryPath are counterparts: the first doubles slashes inside names, the second undoes
 * that and uses TrimText to drop the blanks the first put in. XmlRefusal checks a text before it
 * is written, returning a reason to show or an empty string.
 */
#include "exchange/MoodleXml.h"

#include <cstdio>

#include "platform/Utf8.h"
#include "platform/Tr.h"

namespace Moodle {

namespace {
// What PHP's trim() drops, as Moodle trims what it reads (NUL cannot occur in XML).
constexpr std::string_view kAround = " \t\n\r\v";
}  // namespace

std::string JoinCategoryPath(const std::vector<std::string>& names) {
    std::string path;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string name;
        for (char c : names[i]) name += c == '/' ? std::string("//") : std::string(1, c);
        // The name "x/" becomes "x// ", so joined with "y" it gives "x// /y", where the separator
        // stands alone. Without the blank, "x///y" would hold no single slash and read as one
        // name.
        if (!name.empty() && name.front() == '/') name.insert(0, " ");
        if (!name.empty() && name.back() == '/') name += ' ';
        if (i > 0) path += '/';
        path += name;
    }
    return path;
}

std::vector<std::string> SplitCategoryPath(std::string_view path) {
    std::vector<std::string> names;
    std::string raw;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const bool slashBefore = i > 0 && path[i - 1] == '/';
        const bool slashAfter = i + 1 < path.size() && path[i + 1] == '/';
        if (path[i] == '/' && !slashBefore && !slashAfter) {
            names.push_back(raw);
            raw.clear();
        } else {
            raw += path[i];
        }
    }
    // The last name has no separator after it. An empty path therefore gives one empty name, never
    // an empty list.
    names.push_back(raw);
    for (std::string& name : names) {
        std::string unescaped;
        for (std::size_t i = 0; i < name.size(); ++i) {
            unescaped += name[i];
            // Skips the second slash of a pair: "A//B" becomes "A/B".
            if (name[i] == '/' && i + 1 < name.size() && name[i + 1] == '/') ++i;
        }
        name = TrimText(unescaped);
    }
    return names;
}

std::string TrimText(std::string_view text) {
    const auto first = text.find_first_not_of(kAround);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(kAround) - first + 1));
}

std::string XmlRefusal(std::string_view utf8) {
    char32_t cp = 0;
    // The loop has no step of its own; NextCodePoint moves pos on. The first character refused
    // ends the check.
    for (std::size_t pos = 0; pos < utf8.size();) {
        if (!Utf8::NextCodePoint(utf8, pos, cp)) return Tr("Moodle", "it is not valid UTF-8");
        // XML 1.0's characters: tab, line feed, carriage return, and from U+0020 on, without
        // the surrogates and U+FFFE, U+FFFF.
        const bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                             (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
        if (!allowed) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
            return Tr("Moodle", "it holds the control character %1, which XML cannot carry")(code);
        }
    }
    return {};
}

}  // namespace Moodle
