/*
 * Computes the positions, sizes and font sizes of a slide's boxes from fixed margins and estimated
 * text widths. QuestionBand comes first; its result bounds the lines FitCaption makes, and the
 * fitted caption in turn decides where PictureArea starts. ChooseKeyLayout works independently,
 * trying sizes and column counts until the longest answer fits.
 */
#include "deck/pptx/FitGeometry.h"

#include <algorithm>
#include <cmath>

#include "deck/pptx/TextFit.h"

namespace FitGeometry {

namespace {
constexpr float kSlideWidth = 960, kSlideHeight = 540;
constexpr float kMargin = 12;       // left and right
constexpr float kBottomMargin = 10;
constexpr float kBandTop = 6;
constexpr float kGap = 6;           // between the band and the picture
constexpr float kTextInset = 7.2f;  // a text box's left and right inset
constexpr float kTopInset = 3.6f;   // its top and bottom inset
// Carlito's (and Calibri's) ascent and line height, in em.
constexpr float kAscent = 0.952f;
constexpr float kLineHeight = 1.221f;

// One line of text with both insets, rounded up to whole points: 40 pt gives 48.84 + 7.2, so 57.
float BoxHeight(float fontSize) { return std::ceil(fontSize * kLineHeight + 2 * kTopInset); }

// The key's sizes, largest first. Lines 4/3 of the size apart: the font's tallest glyphs span
// 1.3 em, so no line touches the next.
constexpr float kKeySizes[] = {28, 24, 20, 18, 16};
constexpr int kMostColumns = 4;
constexpr float kColumnGap = 24;
}  // namespace

Band QuestionBand(int lastNumber) {
    Band band;
    const std::string widest = "#" + std::to_string(std::max(1, lastNumber));
    band.Number.Left = kMargin - kTextInset;  // the text itself starts at the margin
    band.Number.Top = kBandTop;
    band.Number.Height = BoxHeight(kNumberFontSize);
    band.Number.Width = static_cast<float>(std::ceil(TextFit::EstimatedWidth(widest, kNumberFontSize) + 2 * kTextInset));
    // The caption's baseline on the number's: its top lower by the difference of the ascents.
    band.Caption.Left = band.Number.Right() + kMargin;
    // At 40 and 28 pt this is 6 + 12 * 0.952, about 17.4.
    band.Caption.Top = kBandTop + (kNumberFontSize - kCaptionFontSize) * kAscent;
    // The box reaches past the right margin by one inset, so that its text ends at the margin.
    band.Caption.Width = kSlideWidth - kMargin + kTextInset - band.Caption.Left;
    band.Caption.Height = BoxHeight(kCaptionFontSize);
    return band;
}

Area Caption::Line(std::size_t index) const {
    Area a = First;
    a.Top += static_cast<float>(index) * Step;
    return a;
}

// A caption without lines counts as one line high.
float Caption::Bottom() const { return Line(Lines.empty() ? 0 : Lines.size() - 1).Bottom(); }

Caption FitCaption(const std::string& caption, const Band& band) {
    const TextFit::FittedLines fitted =
        TextFit::FitLines(TextFit::OneLine(caption), band.Caption.Width - 2 * kTextInset, kCaptionFontSize,
                          kCaptionFontSize, kSmallestCaptionFontSize, kMostCaptionLines);
    Caption c;
    c.Lines = fitted.Lines;
    c.FontSize = fitted.FontSize;
    c.Cut = fitted.Cut;
    c.First = band.Caption;
    // A smaller size has a smaller ascent, so the top moves down to keep the first line on the
    // number's baseline.
    c.First.Top = kBandTop + (kNumberFontSize - c.FontSize) * kAscent;
    c.First.Height = BoxHeight(c.FontSize);
    c.Step = std::ceil(c.FontSize * 4 / 3);
    return c;
}

Area PictureArea(const Caption* caption) {
    Area a;
    a.Left = kMargin;
    // The number ends at 6 + 57 = 63, so the picture normally starts at 69. Two caption lines at
    // 28 pt end at about 17.4 + 38 + 42 = 97.4 and push it to about 103.4.
    a.Top = std::max(kBandTop + BoxHeight(kNumberFontSize), caption ? caption->Bottom() : 0.0f) + kGap;
    a.Width = kSlideWidth - 2 * kMargin;
    a.Height = kSlideHeight - kBottomMargin - a.Top;
    return a;
}

Area KeyLayout::Box(int index) const {
    // With 5 rows, index 7 falls in column 1, row 2, both counted from 0.
    const int column = index / Rows, row = index % Rows;
    Area a;
    a.Left = Left + column * (ColumnWidth + ColumnGap);
    a.Top = Top + row * Step;
    a.Width = ColumnWidth;
    a.Height = Step;
    return a;
}

KeyLayout ChooseKeyLayout(const std::vector<std::string>& lines) {
    KeyLayout key;
    key.Left = kMargin - kTextInset;
    key.ColumnGap = kColumnGap;
    key.Heading = {key.Left, kBandTop, kSlideWidth - 2 * (kMargin - kTextInset), BoxHeight(kKeyHeadingFontSize)};
    key.Top = key.Heading.Bottom() + 4;
    const float usableWidth = kSlideWidth - 2 * (kMargin - kTextInset);
    const float usableHeight = kSlideHeight - kBottomMargin - key.Top;
    // Fills in all fields that depend on size and column count, so the layout returned is the last
    // one tried. At 28 pt the step is 38 and the 473 points of height hold 12 rows.
    auto shape = [&](float size, int columns) {
        key.FontSize = size;
        key.Columns = columns;
        key.ColumnWidth = std::floor((usableWidth - (columns - 1) * kColumnGap) / columns);
        key.Step = std::ceil(size * 4 / 3);
        key.Rows = std::max(1, static_cast<int>(usableHeight / key.Step));
    };
    double widest = 0;
    // Measured once at size 1 and multiplied by each size tried, which takes width to grow in
    // proportion to size.
    for (const auto& line : lines) widest = std::max(widest, TextFit::EstimatedWidth(line, 1));
    for (float size : kKeySizes) {
        for (int columns = kMostColumns; columns >= 1; --columns) {
            shape(size, columns);
            if (widest * size + 2 * kTextInset <= key.ColumnWidth) return key;
        }
    }
    shape(kKeySizes[std::size(kKeySizes) - 1], 1);
    return key;
}

}  // namespace FitGeometry
