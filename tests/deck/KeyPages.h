#pragma once
// The answer key as a reader sees it in a PDF (a deck converted by LibreOffice, or the test
// sheet): poppler's pdftotext -bbox-layout gives every text line and word with its box.
#include <filesystem>
#include <string>
#include <vector>

struct PdfWord {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // points from the page's top-left corner
    std::string text;                                // XML escapes undone
    std::string Described() const;                   // the text and its box, for a test's message
};
struct PdfLine {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::vector<PdfWord> words;
    std::string Text() const;  // the words joined by blanks
    std::string Described() const;
    bool Overlaps(const PdfLine& other) const;  // the two boxes share any area
};

std::vector<PdfLine> PdfPageLines(const std::filesystem::path& pdf, int page);
// Every word of the page, line after line.
std::vector<PdfWord> PdfPageWords(const std::filesystem::path& pdf, int page);
int PdfPageCount(const std::filesystem::path& pdf);
// Width and height of the first page in points; -1 when unknown.
std::pair<double, double> PdfPageSize(const std::filesystem::path& pdf);

// The text of pages [first, last] without any white space, the lines taken down each column and
// the columns from left to right: a text broken over lines anywhere reads back whole.
std::string PdfTextWithoutBlanks(const std::filesystem::path& pdf, int first, int last);
std::string WithoutBlanks(const std::string& text);

// What is wrong with the answer key on pages [first, last], one line per fault: a text line
// reaching outside the page; two lines sharing any area; a word smaller than `smallest` points
// (sizes measured against the heading "Answer Key" on the first page, set at headingSize); an
// ellipsis; an answer ("a) " and its text, numbered from 1) that is not there whole, in order;
// an answer's word of at most 30 characters that is not a word of some line (broken or run
// together with another).
std::vector<std::string> KeyProblems(const std::filesystem::path& pdf, int first, int last,
                                     const std::vector<std::string>& answers, double headingSize, double smallest);

// Answers for the key's tests: ordinary words (seed varies them), exactly length bytes long;
// and one word of that length without a blank, like a long web address.
std::string LongAnswer(std::size_t length, int seed);
std::string LongWord(std::size_t length);
