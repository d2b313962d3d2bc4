#pragma once
// Keeping a text box's text on one line inside the slide. The deck's text boxes use the theme's
// body font, Calibri (LibreOffice shows it with Carlito, which has the same advance widths); a
// text is measured with Calibri's widths for printable ASCII and a full em for every other
// character, plus a margin for a substitute font, so an estimate errs on the wide side.
#include <string>
#include <vector>

namespace TextFit {

constexpr float kDefaultFontSize = 18;  // a new text box's size in the presentation's default style
constexpr float kSmallestFontSize = 10; // below this a text is cut rather than shrunk further

// Width in points of the text set on one line at the given size (an upper estimate).
double EstimatedWidth(const std::string& utf8, double points);
// The same without the margin for a substitute font: where, in Calibri or Carlito, the text
// after this one starts (the estimate itself for characters past ASCII).
double NaturalWidth(const std::string& utf8, double points);

// Line breaks and tabs become single spaces: a text box shows the text as one line.
std::string OneLine(const std::string& text);

struct Fitted {
    std::string Text;
    float FontSize = 0;  // 0: the default size fits
};
// The text as it fits into width points at fontSize: unchanged when it fits; otherwise at a
// smaller size (in half points, not below smallest); and when even that is too wide, cut at
// smallest and ended with an ellipsis.
Fitted FitOneLine(const std::string& text, double width, float fontSize = kDefaultFontSize,
                  float smallest = kSmallestFontSize);

// The text (already one line, see OneLine) whole, in lines that fit into width points at
// fontSize: the text itself when it fits; otherwise broken at blanks (the blanks at a break
// dropped), and inside a word only where the word alone is wider than a line. The lines after
// the first are `indent` points narrower.
std::vector<std::string> WrapLines(const std::string& text, double width, float fontSize, double indent);

struct FittedLines {
    std::vector<std::string> Lines;
    float FontSize = 0;
    bool Cut = false;  // the last line ends with an ellipsis: the lines cannot hold the whole text
};
// The text (already one line) at the largest size, from `largest` down to `smallest` in half
// points, at which it fits into width points: on one line, or, at `wrapAt` points and below, on
// up to mostLines lines broken at blanks as WrapLines breaks them, so that a text goes onto a
// further line before it is set smaller than wrapAt. A word is broken inside only when no size
// keeps every word whole; what mostLines lines at `smallest` cannot hold is cut, at a word's end
// where one is near, and ended with an ellipsis.
FittedLines FitLines(const std::string& text, double width, float largest, float wrapAt, float smallest, int mostLines);

}  // namespace TextFit
