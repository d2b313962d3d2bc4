#include "deck/pptx/TextFit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Utf8.h"

namespace TextFit {

namespace {
// Advance widths of U+0020..U+007E in Calibri (and Carlito), in 1/2048 em.
constexpr std::uint16_t kAsciiAdvance[95] = {
    463,  667,  821,  1020, 1038, 1464, 1397, 452,  621,  621,  1020, 1020, 511,  627,  517,  791,
    1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038, 548,  548,  1020, 1020, 1020, 949,
    1831, 1185, 1114, 1092, 1260, 1000, 941,  1292, 1276, 516,  653,  1064, 861,  1751, 1322, 1356,
    1058, 1378, 1112, 941,  998,  1314, 1162, 1822, 1063, 998,  959,  628,  791,  628,  1020, 1020,
    596,  981,  1076, 866,  1076, 1019, 625,  964,  1076, 470,  490,  931,  470,  1636, 1076, 1080,
    1076, 1076, 714,  801,  686,  1076, 925,  1464, 887,  927,  809,  644,  943,  644,  1020};
constexpr double kUnitsPerEm = 2048;
constexpr double kOtherAdvance = 2048;    // any other character: a full em
constexpr double kSubstituteMargin = 1.1; // a substitute font may run up to a tenth wider
const char* const kEllipsis = "\xE2\x80\xA6";

// Length of the character at s[i]; a byte that is not valid UTF-8 is a character of its own,
// as the slide shows it (one replacement mark each).
std::size_t SequenceLength(const std::string& s, std::size_t i) {
    std::size_t next = i;
    char32_t cp;
    Utf8::NextCodePoint(s, next, cp);
    return next - i;
}

double Units(const std::string& s, std::size_t i, std::size_t n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (n == 1 && c >= 0x20 && c <= 0x7E) return kAsciiAdvance[c - 0x20];
    return kOtherAdvance;
}

double ToPoints(double units, double points) { return units / kUnitsPerEm * points * kSubstituteMargin; }

double TextUnits(const std::string& s, std::size_t from, std::size_t to) {
    double units = 0;
    for (std::size_t i = from; i < to;) {
        const std::size_t n = SequenceLength(s, i);
        units += Units(s, i, n);
        i += n;
    }
    return units;
}

// A mark that belongs to the character before it (an accent, a joiner, a variant selector):
// a line never starts with one.
bool JoinsThePrevious(const std::string& s, std::size_t i) {
    char32_t cp = 0;
    if (i >= s.size() || !Utf8::NextCodePoint(s, i, cp)) return false;
    return (cp >= 0x0300 && cp <= 0x036F) || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F);
}

// The length of the longest start of s[from, to) within limit units that ends between two
// characters (0 when not even one fits).
std::size_t FittingPart(const std::string& s, std::size_t from, std::size_t to, double limit) {
    double units = 0;
    std::size_t keep = 0;
    for (std::size_t i = from; i < to;) {
        const std::size_t n = SequenceLength(s, i);
        if (units + Units(s, i, n) > limit) break;
        units += Units(s, i, n);
        i += n;
        if (!JoinsThePrevious(s, i)) keep = i - from;
    }
    return keep;
}

// One character with the marks that belong to it.
std::size_t OneCharacter(const std::string& s, std::size_t from, std::size_t to) {
    std::size_t i = from + SequenceLength(s, from);
    while (i < to && JoinsThePrevious(s, i)) i += SequenceLength(s, i);
    return i - from;
}

std::vector<std::string> BreakIntoLines(const std::string& text, double width, double restWidth, float fontSize) {
    const auto limit = [&](double points) { return points / fontSize * kUnitsPerEm / kSubstituteMargin; };
    const double restRoom = limit(restWidth);
    std::vector<std::string> lines;
    std::string line;
    double lineUnits = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t start = i;
        while (start < text.size() && text[start] == ' ') ++start;
        if (start == text.size()) break;
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const double gap = line.empty() ? 0 : TextUnits(text, i, start), word = TextUnits(text, start, end);
        const double room = lines.empty() ? limit(width) : restRoom;
        if (lineUnits + gap + word <= room) {
            if (line.empty()) line.assign(text, start, end - start);
            else line.append(text, i, end - i);
            lineUnits += gap + word;
            i = end;
            continue;
        }
        if (!line.empty() && word <= restRoom) {
            lines.push_back(line);  // the word starts the next line; the blanks before it go
            line.clear();
            lineUnits = 0;
            i = start;
            continue;
        }
        // A word wider than a whole line: as much of it as fits on this line, the rest on the next.
        std::size_t part = FittingPart(text, start, end, room - lineUnits - gap);
        if (part == 0 && line.empty()) part = OneCharacter(text, start, end);
        if (part > 0) {
            if (line.empty()) line.assign(text, start, part);
            else line.append(text, i, start + part - i);
        }
        lines.push_back(line);
        line.clear();
        lineUnits = 0;
        i = start + part;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}
}  // namespace

double EstimatedWidth(const std::string& utf8, double points) { return ToPoints(TextUnits(utf8, 0, utf8.size()), points); }

double NaturalWidth(const std::string& utf8, double points) { return EstimatedWidth(utf8, points) / kSubstituteMargin; }

std::string OneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool gap = false;
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\t') {
            gap = true;
            continue;
        }
        if (gap && !out.empty() && out.back() != ' ' && c != ' ') out += ' ';
        gap = false;
        out += c;
    }
    return out;
}

Fitted FitOneLine(const std::string& text, double width, float fontSize, float smallest) {
    Fitted fitted{text, 0};
    const double full = EstimatedWidth(text, fontSize);
    if (full <= width) return fitted;
    const double smaller = std::floor(2.0 * fontSize * width / full) / 2.0;
    if (smaller >= smallest) {
        fitted.FontSize = static_cast<float>(smaller);
        return fitted;
    }
    // Cut whole characters until the rest and the ellipsis fit at the smallest size.
    fitted.FontSize = smallest;
    double units = Units(kEllipsis, 0, 3);
    const double limit = width / smallest * kUnitsPerEm / kSubstituteMargin;
    std::size_t keep = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SequenceLength(text, i);
        if (units + Units(text, i, n) > limit) break;
        units += Units(text, i, n);
        i += n;
        keep = i;
    }
    // At a word's end when one is near, so that no word is shown half.
    const std::size_t space = text.rfind(' ', keep);
    if (keep < text.size() && text[keep] != ' ' && space != std::string::npos && space >= keep - keep / 5) keep = space;
    while (keep > 0 && text[keep - 1] == ' ') --keep;
    fitted.Text = text.substr(0, keep) + kEllipsis;
    return fitted;
}

std::vector<std::string> WrapLines(const std::string& text, double width, float fontSize, double indent) {
    if (EstimatedWidth(text, fontSize) <= width) return {text};
    return BreakIntoLines(text, width, width - indent, fontSize);
}

namespace {
std::size_t WordCount(const std::string& text) {
    std::size_t words = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != ' ' && (i == 0 || text[i - 1] == ' ')) ++words;
    return words;
}
}  // namespace

FittedLines FitLines(const std::string& text, double width, float largest, float wrapAt, float smallest, int mostLines) {
    const std::size_t most = static_cast<std::size_t>(std::max(1, mostLines));
    const std::size_t words = WordCount(text);
    // In half points, counted from the largest so that the sizes tried are exact.
    for (int step = 0; largest - 0.5f * step >= smallest; ++step) {
        const float size = largest - 0.5f * static_cast<float>(step);
        if (EstimatedWidth(text, size) <= width) return {{text}, size, false};
        if (size > wrapAt || most < 2) continue;
        std::vector<std::string> lines = WrapLines(text, width, size, 0);
        std::size_t shown = 0;
        for (const std::string& line : lines) shown += WordCount(line);
        if (lines.size() <= most && shown == words) return {std::move(lines), size, false};
    }
    std::vector<std::string> lines = WrapLines(text, width, smallest, 0);
    if (lines.size() <= most) return {std::move(lines), smallest, false};
    // The lines before the last as they are; the last holds as much of the rest as fits beside
    // the ellipsis. Every line is a piece of the text, in order.
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < most; ++i) at = text.find(lines[i], at) + lines[i].size();
    while (at < text.size() && text[at] == ' ') ++at;
    lines.resize(most - 1);
    lines.push_back(FitOneLine(text.substr(at), width, smallest, smallest).Text);
    return {std::move(lines), smallest, true};
}

}  // namespace TextFit
