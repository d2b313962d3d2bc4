#pragma once
// Where the shapes of the fit layout go, in points on the 960 x 540 slide: a band along the top
// for the number and the caption, the rest of the slide for the picture, and the answer key in
// columns sized to its longest answer.
#include <string>
#include <vector>

namespace FitGeometry {

struct Area {
    float Left = 0, Top = 0, Width = 0, Height = 0;
    float Right() const { return Left + Width; }
    float Bottom() const { return Top + Height; }
};

constexpr float kNumberFontSize = 40;
constexpr float kCaptionFontSize = 28;
constexpr float kKeyHeadingFontSize = 32;

struct Band {
    Area Number;   // "#n" at the left
    Area Caption;  // the topic caption beside it, on the same baseline
};
// The band of a deck whose highest number is lastNumber: the number box is as wide as that
// number needs, so every slide of the deck has the same band.
Band QuestionBand(int lastNumber);
constexpr float kSmallestCaptionFontSize = 20;  // still readable from the back of a classroom
constexpr int kMostCaptionLines = 2;

// The topic caption as the band shows it, each line a box of its own that does not wrap, the
// lines 4/3 of the size apart as in the answer key.
struct Caption {
    std::vector<std::string> Lines;
    float FontSize = 0;
    bool Cut = false;  // longer than two lines at the smallest size hold: ended with an ellipsis
    Area First;        // the first line's box: beside the number, on the number's baseline
    float Step = 0;    // from one line's top to the next one's
    Area Line(std::size_t index) const;
    float Bottom() const;  // of the last line's box
};
// On one line at 28 pt when it fits, else on two lines, at 28 pt or as little smaller as they
// need, never below 20 pt.
Caption FitCaption(const std::string& caption, const Band& band);
// The free area below the band that the picture fills; below the caption too when it reaches
// further down than the number (a caption on two lines).
Area PictureArea(const Caption* caption = nullptr);

struct KeyLayout {
    float FontSize = 0;
    int Columns = 1;
    int Rows = 1;            // answers per column
    float ColumnWidth = 0;
    float ColumnGap = 0;
    float Step = 0;          // from one answer's top to the next one's
    float Top = 0;           // the first answer's top, on every key slide
    float Left = 0;
    Area Heading;            // "Answer Key", on the first key slide
    int PerSlide() const { return Rows * Columns; }
    // The box of the index-th answer of a key slide (0-based): down the columns, then across.
    Area Box(int index) const;
};
// The largest text size, and at that size the most columns, at which the longest of the lines
// fits its column; the smallest size in one column when none does (a longer line then goes on in
// further rows of its column).
KeyLayout ChooseKeyLayout(const std::vector<std::string>& lines);

}  // namespace FitGeometry
