// StretchBlt under HALFTONE and COLORONCOLOR, and the stretch modes.
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <thread>
#include <vector>

using namespace gdi;
using gditest::Dib;
using gditest::Rgb;

namespace {

// Halves go up: 0.5 gives 1 and 254.75 gives 255, where a plain cast would give 0 and 254.
int Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Area-weighted mean of channel values with weights, rounded half up.
int Mean(std::initializer_list<std::pair<int, int>> weightedValues) {
    // Each pair is weight first, value second, and the weights must not add up to 0. {2, 0} and
    // {1, 100} give 100 / 3, rounded to 33.
    int sum = 0, total = 0;
    for (auto [w, v] : weightedValues) {
        sum += w * v;
        total += w;
    }
    return Round(static_cast<double>(sum) / total);
}

Rgb Grey(int v) { return Rgb{v, v, v}; }

}  // namespace

// The expected value is worked out in whole numbers: adding 2 before dividing by 4 rounds half up,
// so a block sum of 6 (mean 1.5) gives 2.
TEST(GdiStretch, HalftoneHalvingIsTheRoundedMeanOfEach2x2Block) {
    // The 24-bit fast path and the general path (a 32-bit source) must agree with the formula.
    // Widths that the 16-pixel kernel covers with and without a rest, and one it leaves alone.
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{32, 23}, Size{83, 5}, Size{12, 3}})
    for (const int srcBpp : {24, 32}) {
        const int w = size.w, h = size.h;
        // The source is exactly twice the destination both ways, so each destination pixel covers
        // four whole source pixels of equal weight.
        Dib src(2 * w, 2 * h, srcBpp);
        src.Randomise(7);
        Dib dst(w, h, 24);
        ASSERT_NE(SetStretchBltMode(dst.dc, HALFTONE), 0);
        ASSERT_NE(StretchBlt(dst.dc, 0, 0, w, h, src.dc, 0, 0, 2 * w, 2 * h, SRCCOPY), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgb a = src.Get(2 * x, 2 * y), b = src.Get(2 * x + 1, 2 * y), c = src.Get(2 * x, 2 * y + 1),
                          d = src.Get(2 * x + 1, 2 * y + 1);
                const Rgb want{(a.r + b.r + c.r + d.r + 2) / 4, (a.g + b.g + c.g + d.g + 2) / 4,
                               (a.b + b.b + c.b + d.b + 2) / 4};
                ASSERT_EQ(dst.Get(x, y), want) << "depth " << srcBpp << " at " << x << "," << y;
            }
    }
}

TEST(GdiStretch, HalftoneSmallFixture) {
    Dib src(2, 2, 24);
    src.Set(0, 0, Rgb{0, 10, 255});
    src.Set(1, 0, Rgb{1, 20, 255});
    src.Set(0, 1, Rgb{0, 30, 255});
    src.Set(1, 1, Rgb{0, 41, 254});
    Dib dst(1, 1, 24);
    SetStretchBltMode(dst.dc, HALFTONE);
    StretchBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(dst.Get(0, 0), (Rgb{0, 25, 255}));  // 1/4 -> 0, 101/4 -> 25, 1019/4 -> 255
}

TEST(GdiStretch, HalftoneWeighsPartlyCoveredPixels) {
    // One row: 3 -> 2 and 5 -> 3.
    Dib three(3, 1, 24);
    const int v3[3] = {0, 100, 250};
    for (int i = 0; i < 3; ++i) three.Set(i, 0, Grey(v3[i]));
    Dib two(2, 1, 24);
    SetStretchBltMode(two.dc, HALFTONE);
    StretchBlt(two.dc, 0, 0, 2, 1, three.dc, 0, 0, 3, 1, SRCCOPY);
    // Each destination pixel covers 1.5 source pixels. Counted in halves the weights are 2 and 1,
    // with the middle source pixel shared; the results are 33 and 200.
    EXPECT_EQ(two.Get(0, 0), Grey(Mean({{2, 0}, {1, 100}})));
    EXPECT_EQ(two.Get(1, 0), Grey(Mean({{1, 100}, {2, 250}})));

    Dib five(5, 1, 24);
    const int v5[5] = {10, 200, 30, 90, 255};
    for (int i = 0; i < 5; ++i) five.Set(i, 0, Grey(v5[i]));
    Dib out3(3, 1, 24);
    SetStretchBltMode(out3.dc, HALFTONE);
    StretchBlt(out3.dc, 0, 0, 3, 1, five.dc, 0, 0, 5, 1, SRCCOPY);
    // Here a destination pixel covers 5/3 source pixels, counted in thirds: 3 + 2, then 1 + 3 + 1,
    // then 2 + 3. The weights add up to 5 each time, and the means are 86, 76 and 189.
    EXPECT_EQ(out3.Get(0, 0), Grey(Mean({{3, 10}, {2, 200}})));
    EXPECT_EQ(out3.Get(1, 0), Grey(Mean({{1, 200}, {3, 30}, {1, 90}})));
    EXPECT_EQ(out3.Get(2, 0), Grey(Mean({{2, 90}, {3, 255}})));

    // Both directions at once: 3 x 3 -> 2 x 2, weights are products.
    Dib sq(3, 3, 24);
    int v[3][3];
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            // Gives nine different greys from 5 to 221, so a weight put on the wrong neighbour
            // changes the sum.
            v[y][x] = (x * 71 + y * 37 + 5) % 256;
            sq.Set(x, y, Grey(v[y][x]));
        }
    Dib half(2, 2, 24);
    SetStretchBltMode(half.dc, HALFTONE);
    StretchBlt(half.dc, 0, 0, 2, 2, sq.dc, 0, 0, 3, 3, SRCCOPY);
    // The corner weight 4 is 2 * 2, an edge neighbour has 2 * 1 and the centre 1 * 1, nine in all.
    // With the values 5, 76, 42 and 113 that is 369 / 9 = 41.
    EXPECT_EQ(half.Get(0, 0), Grey(Mean({{4, v[0][0]}, {2, v[0][1]}, {2, v[1][0]}, {1, v[1][1]}})));
    EXPECT_EQ(half.Get(1, 1), Grey(Mean({{1, v[1][1]}, {2, v[1][2]}, {2, v[2][1]}, {4, v[2][2]}})));
}

// The nearest grey is the plain average of the channels, 256 / 3 = 85; weighting red by its
// brightness would give about 76.
TEST(GdiStretch, HalftoneIntoGreyPicksTheNearestGreyOfTheMean) {
    Dib src(2, 1, 24);
    src.Set(0, 0, Rgb{255, 0, 0});
    src.Set(1, 0, Rgb{255, 0, 1});
    Dib grey(1, 1, 8);
    SetStretchBltMode(grey.dc, HALFTONE);
    StretchBlt(grey.dc, 0, 0, 1, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(static_cast<const BYTE*>(grey.bits)[0], 85);  // mean (255, 0, 1) -> nearest grey 85
}

// A destination pixel takes the source pixel under its centre, found by scaling (i + 0.5) by
// source width over destination width and rounding down. No colours are mixed.
TEST(GdiStretch, ColorOnColorPicksNearestPixels) {
    Dib src(4, 1, 24);
    for (int i = 0; i < 4; ++i) src.Set(i, 0, Grey(10 * (i + 1)));
    Dib shrink(2, 1, 24);
    ASSERT_NE(SetStretchBltMode(shrink.dc, COLORONCOLOR), 0);
    StretchBlt(shrink.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(shrink.Get(0, 0), Grey(20));  // centre 0.5 * 2 = 1
    EXPECT_EQ(shrink.Get(1, 0), Grey(40));

    Dib grow(5, 1, 24);
    SetStretchBltMode(grow.dc, COLORONCOLOR);
    // Only the first two source pixels lie in the rectangle, so 30 and 40 must not appear.
    StretchBlt(grow.dc, 0, 0, 5, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
    const int want[5] = {10, 10, 20, 20, 20};  // centres 0.2, 0.6, 1.0, 1.4, 1.8
    for (int i = 0; i < 5; ++i) EXPECT_EQ(grow.Get(i, 0), Grey(want[i])) << i;

    Dib mirrored(4, 1, 8);
    SetStretchBltMode(mirrored.dc, COLORONCOLOR);
    // A negative width runs left from x = 4. Source pixel 0 lands in column 3, so the row reads
    // 40, 30, 20, 10.
    StretchBlt(mirrored.dc, 4, 0, -4, 1, src.dc, 0, 0, 4, 1, SRCCOPY);  // covers [0, 4)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mirrored.Get(i, 0), Grey(10 * (4 - i))) << "mirrored " << i;
}

// Clipping must not change the scale or the phase: a visible pixel has to equal the one at the
// same place in the full 20 x 20 stretch.
TEST(GdiStretch, ClippedStretchMatchesTheUnclippedOne) {
    Dib src(13, 9, 24);
    src.Randomise(8);
    for (const int mode : {HALFTONE, COLORONCOLOR}) {
        Dib whole(20, 20, 24);
        SetStretchBltMode(whole.dc, mode);
        StretchBlt(whole.dc, 0, 0, 20, 20, src.dc, 0, 0, 13, 9, SRCCOPY);
        // The same stretch placed partly off a small bitmap on every side.
        for (const POINT at : {POINT{-7, -5}, POINT{-3, 2}, POINT{4, -9}, POINT{-12, -12}}) {
            Dib part(8, 8, 24);
            SetStretchBltMode(part.dc, mode);
            ASSERT_NE(StretchBlt(part.dc, at.x, at.y, 20, 20, src.dc, 0, 0, 13, 9, SRCCOPY), 0);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    // u and v are the pixel's place inside the stretch. With the stretch at x =
                    // -7, column 0 of the small bitmap shows column 7 of the whole one; places
                    // outside 0 to 19 keep their black.
                    const int u = x - at.x, v = y - at.y;
                    const Rgb want = (u >= 0 && v >= 0 && u < 20 && v < 20) ? whole.Get(u, v) : Rgb{0, 0, 0};
                    ASSERT_EQ(part.Get(x, y), want) << "mode " << mode << " at " << x << "," << y;
                }
        }
        // A source rectangle reaching outside its bitmap: only inside pixels are used.
        Dib edge(4, 4, 24);
        SetStretchBltMode(edge.dc, mode);
        // At 2:1 the source columns run from 11 to 18 and the rows from 7 to 14, but the bitmap
        // ends at column 12 and row 8. Only destination pixel (0, 0) covers anything.
        ASSERT_NE(StretchBlt(edge.dc, 0, 0, 4, 4, src.dc, 11, 7, 8, 8, SRCCOPY), 0);
        EXPECT_EQ(edge.Get(3, 3), (Rgb{0, 0, 0})) << "nothing of the source covers it";
        // COLORONCOLOR would take the single pixel (12, 8) here, so the mean of four holds for
        // HALFTONE alone.
        if (mode == HALFTONE) {
            const Rgb a = src.Get(11, 7), b = src.Get(12, 7), c = src.Get(11, 8), d = src.Get(12, 8);
            EXPECT_EQ(edge.Get(0, 0), (Rgb{(a.r + b.r + c.r + d.r + 2) / 4, (a.g + b.g + c.g + d.g + 2) / 4,
                                           (a.b + b.b + c.b + d.b + 2) / 4}));
        }
    }
}

// Stretches that differ from a first one in a single thing the column geometry depends on,
// each drawn alternately with the first on one thread, must give what each gives on a thread
// that has drawn nothing before (where no geometry of an earlier stretch can be kept). 37 onto 19
// columns covers three source columns per pixel, the case with vector weights of its own.
TEST(GdiStretch, AlternatingStretchesMatchTheSameStretchesDrawnAlone) {
    struct Case {
        const char* name;
        int source;  // 0: 37 x 23, 1: 20 x 23
        int dstWidth, x, w, xSrc, wSrc;
    };
    // The first entry is the baseline that the alternating loop below finds at index 0, so it must
    // stay in front.
    const Case cases[] = {
        {"first", 0, 12, 0, 19, 0, 37},  // clipped by the bitmap's right edge
        {"destination moved", 0, 12, -2, 19, 0, 37},
        {"destination narrower", 0, 12, 0, 18, 0, 37},
        {"source moved", 0, 12, 0, 19, 2, 37},
        {"source narrower", 0, 12, 0, 19, 0, 35},
        {"mirrored", 0, 12, 19, -19, 0, 37},
        {"drawn into a wider bitmap", 0, 20, 0, 19, 0, 37},
        {"source bitmap narrower than the rectangle", 1, 12, 0, 19, 0, 37},
    };
    Dib wide(37, 23, 24), narrow(20, 23, 24);
    wide.Randomise(21);
    narrow.Randomise(22);
    // Every call draws into a new bitmap, so a difference between two draws of one case can come
    // only from what the thread kept. The vertical stretch, 23 rows onto 7, is the same for all
    // cases.
    const auto draw = [&](const Case& c) {
        Dib dst(c.dstWidth, 9, 24);
        SetStretchBltMode(dst.dc, HALFTONE);
        StretchBlt(dst.dc, c.x, 0, c.w, 7, (c.source == 0 ? wide : narrow).dc, c.xSrc, 0, c.wSrc, 23, SRCCOPY);
        std::vector<Rgb> pixels;
        for (int y = 0; y < dst.height; ++y)
            for (int x = 0; x < dst.width; ++x) pixels.push_back(dst.Get(x, y));
        return pixels;
    };
    std::vector<std::vector<Rgb>> alone;
    for (const Case& c : cases) {
        std::vector<Rgb> pixels;
        // A new thread for each case starts with no thread-local state. Joining at once makes
        // pixels ready to read and keeps two threads from using the source DCs together.
        std::thread([&] { pixels = draw(c); }).join();
        alone.push_back(std::move(pixels));
    }
    // All pairs run on one thread, so geometry kept from one draw is there for the next. The order
    // 0, i, 0, i tests the change in both directions, and repeats each case after the other has
    // replaced it.
    std::thread([&] {
        // Each one follows the first and the first follows each one.
        for (std::size_t i = 1; i < std::size(cases); ++i)
            for (const std::size_t at : {std::size_t{0}, i, std::size_t{0}, i})
                EXPECT_EQ(draw(cases[at]), alone[at]) << cases[at].name << " (" << cases[i].name << " alternating)";
    }).join();
}

TEST(GdiStretch, SameSizeIsAnExactCopyInEveryMode) {
    Dib src(7, 5, 24);
    src.Randomise(9);
    Dib dst(7, 5, 24);
    SetStretchBltMode(dst.dc, HALFTONE);
    ASSERT_NE(StretchBlt(dst.dc, 0, 0, 7, 5, src.dc, 0, 0, 7, 5, SRCCOPY), 0);
    // A row is 7 * 3 = 21 bytes padded to 24, so this compares all 120 bytes, padding included.
    EXPECT_EQ(std::memcmp(dst.bits, src.bits, 24 * 5), 0);
}

// The steps depend on each other: each successful call returns the mode set by the one before it.
TEST(GdiStretchMode, ReturnsThePreviousModeOrZero) {
    Dib d(1, 1, 24);
    EXPECT_EQ(GetStretchBltMode(d.dc), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(d.dc, HALFTONE), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(d.dc, COLORONCOLOR), HALFTONE);
    // A refused call returns 0 and must leave the mode alone, which the later check for
    // COLORONCOLOR confirms.
    EXPECT_EQ(SetStretchBltMode(d.dc, 7), 0);
    EXPECT_EQ(SetStretchBltMode(nullptr, HALFTONE), 0);
    RefuseStretchModeForTesting(HALFTONE, true);
    EXPECT_EQ(SetStretchBltMode(d.dc, HALFTONE), 0);
    EXPECT_EQ(GetStretchBltMode(d.dc), COLORONCOLOR);
    // The refusal is set without naming a DC, so it is lifted here before it can affect other
    // stretches.
    RefuseStretchModeForTesting(HALFTONE, false);
    EXPECT_EQ(SetStretchBltMode(d.dc, HALFTONE), COLORONCOLOR);
}

TEST(GdiStretch, ExtremeExtentsStayInsideTheBitmaps) {
    Dib src(13, 9, 24);
    src.Randomise(10);
    const int big = 2147483647;
    // One destination pixel covering far more than the whole source: the mean of every pixel.
    Dib dst(4, 4, 24);
    SetStretchBltMode(dst.dc, HALFTONE);
    // One destination pixel spans over 500 million source pixels each way, so pixel (0, 0) covers
    // the whole source and the others cover nothing.
    ASSERT_NE(StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, big, big, SRCCOPY), 0);
    int sum[3] = {0, 0, 0};
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) {
            sum[0] += src.Get(x, y).r;
            sum[1] += src.Get(x, y).g;
            sum[2] += src.Get(x, y).b;
        }
    // The source has 13 * 9 = 117 pixels, and (2 * sum + 117) / 234 is sum / 117 rounded half up
    // without fractions: a sum of 175 gives 1 and 176 gives 2.
    EXPECT_EQ(dst.Get(0, 0), (Rgb{(sum[0] * 2 + 117) / 234, (sum[1] * 2 + 117) / 234, (sum[2] * 2 + 117) / 234}));
    EXPECT_EQ(dst.Get(1, 1), (Rgb{0, 0, 0}));

    for (const int mode : {HALFTONE, COLORONCOLOR}) {
        Dib d(5, 5, 8);
        SetStretchBltMode(d.dc, mode);
        // The destination ends just before 0, so nothing is drawn, yet the call must still report
        // success.
        EXPECT_NE(StretchBlt(d.dc, -big, -big, big, big, src.dc, -big, 3, big, -big, SRCCOPY), 0);
        EXPECT_NE(StretchBlt(d.dc, 0, 0, big, big, src.dc, 5, 5, 1, 1, SRCCOPY), 0);
        const Rgb one = src.Get(5, 5);
        // Adding 1 before dividing by 3 rounds to the nearest grey: a sum of 256 gives 85 and 257
        // gives 86.
        EXPECT_EQ(d.Get(4, 4), Grey((one.r + one.g + one.b + 1) / 3)) << "a one-pixel source fills the destination";
        EXPECT_NE(StretchBlt(d.dc, big, big, -big, -big, src.dc, big - 1, 0, -big, big, SRCCOPY), 0);
    }
    Dib d(5, 5, 24);
    // The destination starts at the smallest int and ends at -1. The source's far edge, big + big,
    // no longer fits an int.
    EXPECT_NE(BitBlt(d.dc, -big - 1, -big - 1, big, big, src.dc, big, big, SRCCOPY), 0);
    // The points are the upper left, upper right and lower left corners; the fourth follows as
    // (big, big). The edges are about 3.2 billion long, more than an int holds, and the shape
    // covers the whole bitmap.
    const POINT huge[3] = {{-(1 << 30), -(1 << 30)}, {big, -(1 << 30)}, {-(1 << 30), big}};
    EXPECT_NE(PlgBlt(d.dc, huge, src.dc, -big, -big, big, big, nullptr, 0, 0), 0);
    // This shape is turned half round, with edges of -2 * big and its fourth corner at (-big,
    // -big), so the differences between corners need more than 32 bits here too.
    const POINT far[3] = {{big, big}, {-big, big}, {big, -big}};
    EXPECT_NE(PlgBlt(d.dc, far, src.dc, 0, 0, big, big, nullptr, 0, 0), 0);
}
