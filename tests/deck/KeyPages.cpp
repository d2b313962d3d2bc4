/*
 * Runs poppler's pdftotext and pdfinfo through the shell, turns their output into lines and words
 * with boxes, and checks a printed answer key against the answers it should show. PdfPageLines
 * does the parsing; the word list, the blank-free text and KeyProblems all build on it.
 * KeyProblems first needs the page size, then a scale from the heading on the first page, and only
 * then judges boxes and word sizes; the answers are looked up last, in the text of the whole
 * range. The two generators at the end make long test input. No state is kept between calls.
 */
#include "KeyPages.h"
#include "ToolRun.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {


// "&amp;" comes last so that text is unescaped only once: "&amp;lt;" ends as "&lt;", not "<".
// Searching on from p + 1 skips the character just put in, for the same reason.
std::string Unescaped(std::string s) {
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : kEntities)
        for (std::size_t p = s.find(entity); p != std::string::npos; p = s.find(entity, p + 1)) s.replace(p, std::string(entity).size(), plain);
    return s;
}

std::string Describe(const std::string& text, double xMin, double yMin, double xMax, double yMax) {
    std::ostringstream out;
    out << "\"" << text << "\" [" << xMin << ", " << yMin << " - " << xMax << ", " << yMax << "]";
    return out.str();
}

// True for "12) Cairo"; false for "12" and for ") Cairo", as both a digit and the bracket right
// after it are needed.
bool StartsWithNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i > 0 && i < text.size() && text[i] == ')';
}

// The lines of a page down each column, the columns from left to right. A column starts where
// a numbered line ("12) ...") starts; a line belongs to the column starting at or left of it.
std::vector<PdfLine> InReadingOrder(std::vector<PdfLine> lines) {
    // Left edges less than 3 points apart count as one column. Without any numbered line the list
    // stays empty and the whole page is one column.
    std::vector<double> starts;
    for (const PdfLine& l : lines)
        if (StartsWithNumber(l.Text()) &&
            std::none_of(starts.begin(), starts.end(), [&](double s) { return std::abs(s - l.xMin) < 3; }))
            starts.push_back(l.xMin);
    std::sort(starts.begin(), starts.end());
    // The starts are sorted, so the last match is the nearest one to the left. With starts 40 and
    // 300, a line at 298 is in column 1 (300 <= 301), one at 60 in column 0; a line left of every
    // start also falls to column 0.
    auto column = [&](const PdfLine& l) {
        int c = 0;
        for (std::size_t i = 0; i < starts.size(); ++i)
            if (starts[i] <= l.xMin + 3) c = static_cast<int>(i);
        return c;
    };
    // Stable, so lines of one column at the same height keep the order pdftotext gave them.
    std::stable_sort(lines.begin(), lines.end(), [&](const PdfLine& a, const PdfLine& b) {
        const int ca = column(a), cb = column(b);
        return ca != cb ? ca < cb : a.yMin < b.yMin;
    });
    return lines;
}
}  // namespace

std::string PdfWord::Described() const { return Describe(text, xMin, yMin, xMax, yMax); }

std::string PdfLine::Text() const {
    std::string out;
    for (const PdfWord& w : words) out += (out.empty() ? "" : " ") + w.text;
    return out;
}

std::string PdfLine::Described() const { return Describe(Text(), xMin, yMin, xMax, yMax); }

// Strict comparisons: boxes that only touch at an edge do not overlap.
bool PdfLine::Overlaps(const PdfLine& b) const { return xMin < b.xMax && b.xMin < xMax && yMin < b.yMax && b.yMin < yMax; }

std::vector<PdfLine> PdfPageLines(const fs::path& pdf, int page) {
    const std::string xml = ShellText("pdftotext -bbox-layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                                ShellQuote(pdf) + " -");
    // The four numbers must come in this order, which is also the field order that the brace
    // initialisers below rely on.
    const std::string box = " xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">";
    const std::regex line("<line" + box), word("<word" + box + "([^<]*)</word>");
    std::vector<PdfLine> out;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), line); it != std::sregex_iterator(); ++it) {
        PdfLine l{std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), {}};
        // The match covers only the opening tag; the slice from its end to the next closing tag
        // keeps the words of later lines out of this one.
        const std::size_t start = static_cast<std::size_t>(it->position() + it->length());
        const std::string inner = xml.substr(start, xml.find("</line>", start) - start);
        for (auto w = std::sregex_iterator(inner.begin(), inner.end(), word); w != std::sregex_iterator(); ++w)
            l.words.push_back({std::stod((*w)[1]), std::stod((*w)[2]), std::stod((*w)[3]), std::stod((*w)[4]), Unescaped((*w)[5])});
        out.push_back(std::move(l));
    }
    return out;
}

std::vector<PdfWord> PdfPageWords(const fs::path& pdf, int page) {
    std::vector<PdfWord> out;
    for (PdfLine& l : PdfPageLines(pdf, page))
        for (PdfWord& w : l.words) out.push_back(std::move(w));
    return out;
}

int PdfPageCount(const fs::path& pdf) {
    std::smatch m;
    const std::string info = ShellText("pdfinfo " + ShellQuote(pdf));
    return std::regex_search(info, m, std::regex("Pages: +([0-9]+)")) ? std::stoi(m[1]) : -1;
}

std::pair<double, double> PdfPageSize(const fs::path& pdf) {
    std::smatch m;
    const std::string info = ShellText("pdfinfo " + ShellQuote(pdf));
    // KeyProblems takes the negative width as its sign to stop.
    if (!std::regex_search(info, m, std::regex("Page size: +([0-9.]+) x ([0-9.]+) pts"))) return {-1, -1};
    return {std::stod(m[1]), std::stod(m[2])};
}

std::string WithoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    return out;
}

// Columns are worked out page by page, so a text running on to the next page is joined to its
// start.
std::string PdfTextWithoutBlanks(const fs::path& pdf, int first, int last) {
    std::string out;
    for (int page = first; page <= last; ++page)
        for (const PdfLine& l : InReadingOrder(PdfPageLines(pdf, page))) out += WithoutBlanks(l.Text());
    return out;
}

// An empty result means the key is fine. A missing page size or heading ends the check at once
// with that single problem; other faults are collected.
std::vector<std::string> KeyProblems(const fs::path& pdf, int first, int last, const std::vector<std::string>& answers,
                                     double headingSize, double smallest) {
    std::vector<std::string> problems;
    const auto [width, height] = PdfPageSize(pdf);
    if (width <= 0) return {"no page size for " + pdf.string()};
    // Turns box height into type size: a heading set at 28 pt with a box 35 high gives 0.8, so a
    // word 15 high counts as 12 pt.
    double pointsPerUnit = 0;
    std::set<std::string> words;
    for (int page = first; page <= last; ++page) {
        const std::vector<PdfLine> lines = PdfPageLines(pdf, page);
        const std::string where = "page " + std::to_string(page) + ": ";
        if (page == first) {
            for (const PdfLine& l : lines)
                if (l.Text() == "Answer Key") pointsPerUnit = headingSize / (l.yMax - l.yMin);
            if (pointsPerUnit == 0) return {where + "no heading \"Answer Key\""};
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const PdfLine& a = lines[i];
            if (!(a.xMin >= 0 && a.yMin >= 0 && a.xMax <= width && a.yMax <= height))
                problems.push_back(where + "outside the page: " + a.Described());
            for (std::size_t j = i + 1; j < lines.size(); ++j)
                if (a.Overlaps(lines[j])) problems.push_back(where + a.Described() + " overlaps " + lines[j].Described());
            // Starts huge so that a line without words is never reported as too small.
            double size = 1e9;
            for (const PdfWord& w : a.words) {
                words.insert(w.text);
                size = std::min(size, (w.yMax - w.yMin) * pointsPerUnit);
            }
            // The 0.3 allows for measuring error: with a smallest size of 12, 11.8 passes and 11.6
            // is reported.
            if (a.Text() != "Answer Key" && size < smallest - 0.3) {
                std::ostringstream at;
                at.precision(3);
                at << size;
                problems.push_back(where + "at about " + at.str() + " pt: " + a.Described());
            }
        }
    }
    // Compared without blanks, so an answer wrapped over several lines still matches.
    const std::string shown = PdfTextWithoutBlanks(pdf, first, last);
    if (shown.find("\xE2\x80\xA6") != std::string::npos) problems.push_back("an answer is cut with an ellipsis");
    // Moves past each answer found, which enforces the order. A missing answer leaves it where it
    // was, so the next ones can still be found.
    std::size_t from = 0;
    for (std::size_t a = 0; a < answers.size(); ++a) {
        const std::string label = std::to_string(a + 1) + ") ";
        const std::string whole = WithoutBlanks(label + answers[a]);
        const std::size_t at = shown.find(whole, from);
        if (at == std::string::npos) {
            problems.push_back("not there whole, in order: " + label + answers[a]);
            continue;
        }
        from = at + whole.size();
        std::istringstream in(answers[a]);
        std::string word;
        // The length is counted in bytes. Longer words may be broken over lines, so only the
        // blank-free comparison covers them.
        while (in >> word)
            if (word.size() <= 30 && !words.count(word)) problems.push_back("the word \"" + word + "\" of " + label + "is not one word");
    }
    return problems;
}

// Steps of 7 through 23 words reach every word before repeating. The cut may fall inside a word; a
// blank left at the end becomes a dot, so the length stays exact: length 8, seed 1 gives
// "Answer1.". Length must be above 0 and seed not negative.
std::string LongAnswer(std::size_t length, int seed) {
    static const char* const kWords[] = {"the",   "capital",  "of",     "Canada", "is",        "Ottawa,",    "on",
                                         "river", "where",    "Rideau", "Canal",  "meets",     "it;",        "3/4",
                                         "fraction", "equals", "0.75",  "and",    "(rounded)", "Wellington", "South-east",
                                         "42",    "Cairo"};
    std::string s = "Answer" + std::to_string(seed);
    for (int w = seed; s.size() < length; ++w) s += std::string(" ") + kWords[(w * 7) % 23];
    s.resize(length);
    while (s.back() == ' ') s.back() = '.';
    return s;
}

// Letters a to z repeat after the fixed beginning, which is itself cut when length is shorter.
std::string LongWord(std::size_t length) {
    std::string s = "https://school.example.org/answers/unit-3/question-17?show=";
    for (char c = 'a'; s.size() < length; c = c == 'z' ? 'a' : char(c + 1)) s += c;
    s.resize(length);
    return s;
}
