// BitBlt, colour conversion and PlgBlt of the drawing layer.
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

using namespace gdi;
using gditest::Dib;
using gditest::Rgb;

namespace {

// Expected result of copying a w x h rectangle from (sx, sy) of `before` to (dx, dy): pixels
// covered by the clipped rectangle take the source's colour, all others keep the destination's.
void ExpectClippedCopy(const Dib& dst, const std::vector<Rgb>& dstBefore, const Dib& src, int dx, int dy, int w,
                       int h, int sx, int sy) {
    // Walks the destination and maps each pixel back to its source position, so covered and
    // untouched pixels are checked in one pass. ASSERT_EQ returns from this helper at the first
    // mismatch, while the calling test goes on with its next case.
    for (int y = 0; y < dst.height; ++y) {
        for (int x = 0; x < dst.width; ++x) {
            // For dx -3, sx 0, destination x 0 reads source column 3. With a source 7 wide, x 3
            // reads column 6 and x 4 would read column 7, so x 4 must keep its old colour although
            // it lies inside the 8 wide rectangle.
            const int u = x - dx + sx, v = y - dy + sy;
            const bool covered = x >= dx && x < dx + w && y >= dy && y < dy + h && u >= 0 && v >= 0 &&
                                 u < src.width && v < src.height;
            const Rgb want = covered ? src.Get(u, v) : dstBefore[static_cast<std::size_t>(y * dst.width + x)];
            ASSERT_EQ(dst.Get(x, y), want) << "at " << x << "," << y;
        }
    }
}

// Takes the snapshot row by row from the top through Get, the y * width + x order in which
// ExpectClippedCopy indexes it. It has to be taken before the blit under test.
std::vector<Rgb> Pixels(const Dib& d) {
    std::vector<Rgb> p;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) p.push_back(d.Get(x, y));
    return p;
}

}  // namespace

TEST(GdiBitBlt, CopiesA24BitRectangleExactly) {
    // A row of 1920 pixels is 5760 bytes, already a multiple of four, so there is no padding and
    // one memcmp can compare the two pictures whole. A width with padding would need a comparison
    // row by row.
    Dib src(1920, 1080, 24);
    src.Randomise(1);
    Dib dst(1920, 1080, 24);
    ASSERT_NE(BitBlt(dst.dc, 0, 0, 1920, 1080, src.dc, 0, 0, SRCCOPY), 0);
    EXPECT_EQ(std::memcmp(dst.bits, src.bits, 1920 * 3 * 1080), 0);
}

TEST(GdiBitBlt, ClipsAtEveryEdge) {
    struct Case { int dx, dy, w, h, sx, sy; };
    // Source is 7 x 6 and destination 9 x 5, so a rectangle can run over either one's edge
    // independently. The cases with 100 miss one bitmap completely, and the last two put the
    // coordinates and sizes at the limits of int.
    const Case cases[] = {
        {-3, 0, 8, 5, 0, 0},   {0, -2, 8, 5, 0, 0},   {5, 0, 8, 5, 0, 0},    {0, 4, 8, 5, 0, 0},
        {0, 0, 8, 5, -4, 0},   {0, 0, 8, 5, 0, -3},   {0, 0, 8, 5, 6, 0},    {0, 0, 8, 5, 0, 4},
        {-2, -2, 20, 20, -1, -1}, {1, 1, 3, 2, 2, 1}, {100, 0, 4, 4, 0, 0}, {0, 0, 4, 4, 0, 100},
        {-2147483647, 0, 4, 4, 0, 0}, {0, 0, 2147483647, 2147483647, 0, 0},
    };
    // Below 8 bits several pixels share a byte. The case from (2, 1) to (1, 1) then needs
    // shifting: at depth 4 it moves pixels from a high nibble into a low one.
    for (const int bpp : {24, 8, 4, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "depth " << bpp << " case " << c.dx << "," << c.dy << " " << c.w << "x"
                                            << c.h << " from " << c.sx << "," << c.sy);
            Dib src(7, 6, bpp);
            src.Randomise(2);
            Dib dst(9, 5, bpp);
            dst.Randomise(3);
            const std::vector<Rgb> before = Pixels(dst);
            // Being clipped down to nothing still counts as success, so a non-zero result is
            // required even where no pixel changes.
            ASSERT_NE(BitBlt(dst.dc, c.dx, c.dy, c.w, c.h, src.dc, c.sx, c.sy, SRCCOPY), 0);
            ExpectClippedCopy(dst, before, src, c.dx, c.dy, c.w, c.h, c.sx, c.sy);
        }
    }
}

TEST(GdiBitBlt, OverlappingCopyWithinOneBitmap) {
    struct Case { int dx, dy, sx, sy; };
    // The 4 x 3 rectangle moves right, left, down, up and along both diagonals. For {1, 0, 0, 0}
    // columns 0-3 go to 1-4: a plain left-to-right copy would overwrite column 1 before reading it
    // and smear column 0 across the row.
    const Case cases[] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {2, 1, 0, 0}, {0, 0, 2, 2}};
    for (const int bpp : {24, 4}) {
        for (const Case& c : cases) {
            Dib d(6, 5, bpp);
            d.Randomise(4);
            // Keeps the pixels as they were before the overlapping blit. ExpectClippedCopy reads
            // its source while checking, and d itself has changed by then.
            Dib copy(6, 5, bpp);
            BitBlt(copy.dc, 0, 0, 6, 5, d.dc, 0, 0, SRCCOPY);
            const std::vector<Rgb> before = Pixels(d);
            ASSERT_NE(BitBlt(d.dc, c.dx, c.dy, 4, 3, d.dc, c.sx, c.sy, SRCCOPY), 0);
            ExpectClippedCopy(d, before, copy, c.dx, c.dy, 4, 3, c.sx, c.sy);
        }
    }
}

TEST(GdiBitBlt, RasterOperations) {
    // In each channel the two values meet in all four bit pairings. Red is F0 against 3C: OR gives
    // FC, AND 30 and XOR CC, so operations that mix up their operands show different results.
    const std::uint32_t s = 0x00F0A05A, d = 0x003C66C3;  // 0xRRGGBB, per channel bits
    struct Case { const char* name; DWORD rop; std::uint32_t want; };
    // A white brush is all ones, which reduces the pattern operations: source AND pattern is the
    // source again, and destination XOR pattern is the inverted destination.
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, s},           {"SRCPAINT", SRCPAINT, s | d},
        {"SRCAND", SRCAND, s & d},         {"SRCINVERT", SRCINVERT, s ^ d},
        {"SRCERASE", SRCERASE, s & ~d},    {"NOTSRCCOPY", NOTSRCCOPY, ~s},
        {"NOTSRCERASE", NOTSRCERASE, ~(s | d)}, {"MERGEPAINT", MERGEPAINT, ~s | d},
        {"DSTINVERT", DSTINVERT, ~d},      {"BLACKNESS", BLACKNESS, 0},
        {"WHITENESS", WHITENESS, 0xFFFFFF}, {"PATCOPY (white brush)", PATCOPY, 0xFFFFFF},
        {"MERGECOPY (white brush)", MERGECOPY, s}, {"PATINVERT (white brush)", PATINVERT, ~d},
    };
    auto rgb = [](std::uint32_t v) {
        return Rgb{static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)};
    };
    for (const Case& c : cases) {
        Dib src(2, 1, 24), dst(2, 1, 24);
        src.Set(0, 0, rgb(s));
        dst.Set(0, 0, rgb(d));
        // The second pixel lies outside the 1 x 1 blit and shows whether an operation spills over
        // within the row.
        dst.Set(1, 0, rgb(d));
        ASSERT_NE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, c.rop), 0) << c.name;
        // Inverting also sets the unused top byte: ~s is FF0F5FA5, of which 0F5FA5 is the expected
        // colour.
        EXPECT_EQ(dst.Get(0, 0), rgb(c.want & 0xFFFFFF)) << c.name;
        EXPECT_EQ(dst.Get(1, 0), rgb(d)) << c.name << " stays inside its rectangle";
    }
    Dib dst(1, 1, 24);
    EXPECT_NE(BitBlt(dst.dc, 0, 0, 1, 1, nullptr, 0, 0, WHITENESS), 0) << "no source needed";
    // The raster operation decides whether a null source is an error: WHITENESS never reads one,
    // SRCCOPY does.
    EXPECT_EQ(BitBlt(dst.dc, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY), 0);
    EXPECT_EQ(BitBlt(nullptr, 0, 0, 1, 1, dst.dc, 0, 0, SRCCOPY), 0);
}

TEST(GdiConvert, TwentyFourBitToGreyPicksTheNearestGrey) {
    struct Case { Rgb in; int grey; };
    // The nearest grey by squared distance is the plain mean of the channels, rounded, without
    // brightness weights: (100, 101, 101) has mean 100.67 and gives 101, while (0, 0, 1) has 0.33
    // and gives 0. Thirds never fall on a half, so there are no ties.
    const Case cases[] = {
        {{10, 20, 30}, 20},  {{255, 0, 0}, 85},  {{0, 0, 1}, 0},      {{0, 1, 1}, 1},   {{100, 101, 101}, 101},
        {{255, 255, 255}, 255}, {{0, 0, 0}, 0}, {{0, 128, 255}, 128}, {{1, 2, 2}, 2},  {{254, 255, 255}, 255},
    };
    Dib src(10, 1, 24);
    for (int i = 0; i < 10; ++i) src.Set(i, 0, cases[i].in);
    Dib grey(10, 1, 8);
    ASSERT_NE(BitBlt(grey.dc, 0, 0, 10, 1, src.dc, 0, 0, SRCCOPY), 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(static_cast<const BYTE*>(grey.bits)[i], cases[i].grey)
            << cases[i].in.r << "," << cases[i].in.g << "," << cases[i].in.b;
}

TEST(GdiConvert, BetweenDepthsAndTables) {
    Dib src(4, 1, 24);
    src.Set(0, 0, Rgb{200, 200, 200});
    src.Set(1, 0, Rgb{60, 60, 60});
    src.Set(2, 0, Rgb{255, 255, 0});
    src.Set(3, 0, Rgb{8, 132, 255});
    Dib mono(4, 1, 1);
    BitBlt(mono.dc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(mono.Get(0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(mono.Get(1, 0), (Rgb{0, 0, 0}));
    // Yellow is 65025 from white in squared distance and 130050 from black, so it turns white.
    EXPECT_EQ(mono.Get(2, 0), (Rgb{255, 255, 255}));
    Dib nib(4, 1, 4);
    BitBlt(nib.dc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY);
    // The 16 greys are 17 apart. 200 lies between 187 and 204 and is nearer to 204; 60 lies
    // between 51 and 68 and is nearer to 68.
    EXPECT_EQ(nib.Get(0, 0), (Rgb{204, 204, 204}));
    EXPECT_EQ(nib.Get(1, 0), (Rgb{68, 68, 68}));
    // 5-5-5 keeps the top five bits and widens them back by repeating the high bits.
    Dib word(4, 1, 16);
    BitBlt(word.dc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(word.Get(3, 0), (Rgb{8, 132, 255}));
    // 200 >> 3 is 25, and widening gives (25 << 3) | (25 >> 2) = 200 + 6 = 206. The colour in
    // column 3 survives unchanged, since 132 becomes 16 and then 128 + 4.
    EXPECT_EQ(word.Get(0, 0), (Rgb{206, 206, 206}));
    Dib back(4, 1, 32);
    BitBlt(back.dc, 0, 0, 4, 1, word.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(back.Get(0, 0), (Rgb{206, 206, 206}));
    // Indexed to indexed with different tables goes by colour.
    Dib grey16(1, 1, 4);
    grey16.Set(0, 0, Rgb{255, 255, 255});
    Dib grey256(1, 1, 8);
    BitBlt(grey256.dc, 0, 0, 1, 1, grey16.dc, 0, 0, SRCCOPY);
    // White is index 15 in the 16 entry table. Copying the index would leave 15 here, a dark grey.
    EXPECT_EQ(static_cast<const BYTE*>(grey256.bits)[0], 255);
}

TEST(GdiConvert, IdenticalTablesCopyIndices) {
    std::vector<RGBQUAD> table(256, RGBQUAD{0, 0, 0, 0});
    table[5] = RGBQUAD{0, 0, 255, 0};
    table[9] = RGBQUAD{0, 0, 255, 0};
    Dib a(1, 1, 8, table), b(1, 1, 8, table);
    // Written as a raw index, because entries 5 and 9 are the same red and a colour could not tell
    // them apart.
    static_cast<BYTE*>(a.bits)[0] = 9;
    BitBlt(b.dc, 0, 0, 1, 1, a.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(static_cast<const BYTE*>(b.bits)[0], 9);
    std::vector<RGBQUAD> other = table;
    // RGBQUAD starts with blue, so entry 9 is now green. Copying index 9 would change the colour,
    // which forces the match by colour to entry 5.
    other[9] = RGBQUAD{0, 255, 0, 0};
    Dib c(1, 1, 8, other);
    BitBlt(c.dc, 0, 0, 1, 1, a.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(static_cast<const BYTE*>(c.bits)[0], 5) << "a different table: the first entry of that colour";
}

TEST(GdiPlgBlt, MapsTheThreeCornersPixelByPixel) {
    // W and H must stay compile-time constants: the lambdas below use them without a capture, and
    // only lambdas without captures convert to the function pointers in Case.
    const int W = 4, H = 3;
    Dib src(W, H, 24);
    src.Randomise(5);
    struct Case { const char* name; POINT p[3]; int dw, dh; int (*u)(int x, int y); int (*v)(int x, int y); };
    // The points say where the source's top-left, top-right and bottom-left corners land, as edges
    // and not pixel centres, hence W and not W - 1. u and v give the inverse: in the left-to-right
    // flip the top-left corner goes to x 4, so destination column 0 reads source column 3.
    const Case cases[] = {
        {"flip top to bottom", {{0, H}, {W, H}, {0, 0}}, W, H, [](int x, int) { return x; }, [](int, int y) { return H - 1 - y; }},
        {"flip left to right", {{W, 0}, {0, 0}, {W, H}}, W, H, [](int x, int) { return W - 1 - x; }, [](int, int y) { return y; }},
        {"quarter turn counter-clockwise", {{0, W}, {0, 0}, {H, W}}, H, W, [](int, int y) { return W - 1 - y; }, [](int x, int) { return x; }},
        {"half turn", {{W, H}, {0, H}, {W, 0}}, W, H, [](int x, int) { return W - 1 - x; }, [](int, int y) { return H - 1 - y; }},
        {"quarter turn clockwise", {{H, 0}, {H, W}, {0, 0}}, H, W, [](int, int y) { return y; }, [](int x, int) { return H - 1 - x; }},
    };
    for (const Case& c : cases) {
        Dib dst(c.dw, c.dh, 24);
        ASSERT_NE(PlgBlt(dst.dc, c.p, src.dc, 0, 0, W, H, nullptr, 0, 0), 0) << c.name;
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x)
                ASSERT_EQ(dst.Get(x, y), src.Get(c.u(x, y), c.v(x, y))) << c.name << " at " << x << "," << y;
    }
}

TEST(GdiPlgBlt, ClipsAndRefusesWhatItCannotDo) {
    Dib src(4, 4, 8);
    src.Randomise(6);
    Dib dst(3, 3, 8);
    // Destination (x, y) reads source (x + 2, y + 1). Column 2 would need source column 4, which
    // does not exist, so it stays black as created.
    const POINT shifted[3] = {{-2, -1}, {2, -1}, {-2, 3}};  // plain copy moved up and left
    ASSERT_NE(PlgBlt(dst.dc, shifted, src.dc, 0, 0, 4, 4, nullptr, 0, 0), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            if (x < 2 && y < 3) EXPECT_EQ(dst.Get(x, y), src.Get(x + 2, y + 1)) << x << "," << y;
            else EXPECT_EQ(dst.Get(x, y), (Rgb{0, 0, 0})) << x << "," << y;
        }
    // The three corners lie on one line, so the target has no area and no mapping back to the
    // source exists.
    const POINT flat[3] = {{0, 0}, {4, 0}, {8, 0}};
    EXPECT_EQ(PlgBlt(dst.dc, flat, src.dc, 0, 0, 4, 4, nullptr, 0, 0), 0);
    const POINT ok[3] = {{0, 0}, {3, 0}, {0, 3}};
    EXPECT_EQ(PlgBlt(dst.dc, ok, src.dc, 0, 0, 4, 4, src.bm, 0, 0), 0) << "masks are not supported";
    EXPECT_NE(PlgBlt(dst.dc, ok, src.dc, 2, 2, 4, 4, nullptr, 0, 0), 0) << "source beyond its bitmap is skipped";
}

TEST(GdiConvert, NearestEntryOfAnArbitraryTableOverManyColours) {
    // Enough distinct colours to leave the small cache behind; each result must be the entry at
    // the least distance, the lowest such index on ties.
    std::mt19937 rng(11);
    std::vector<RGBQUAD> table(256);
    // Masking the low bits leaves blue 16 possible values and green 32. Braced initialisers run
    // from left to right, so the fixed seed gives the same table on each run.
    for (auto& q : table) q = RGBQUAD{BYTE(rng() & 0xF0), BYTE(rng() & 0xF8), BYTE(rng()), 0};
    const int W = 100, H = 60;
    Dib src(W, H, 24);
    src.Randomise(12);
    Dib dst(W, H, 8, table);
    ASSERT_NE(BitBlt(dst.dc, 0, 0, W, H, src.dc, 0, 0, SRCCOPY), 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Rgb c = src.Get(x, y);
            // The start value exceeds the largest possible distance, 3 * 255 * 255 = 195075, so
            // entry 0 is accepted first. The strict comparison below then keeps the lowest index
            // on ties.
            int best = 0, bestDist = 1 << 30;
            for (int i = 0; i < 256; ++i) {
                const int dr = table[i].rgbRed - c.r, dg = table[i].rgbGreen - c.g, db = table[i].rgbBlue - c.b;
                const int d = dr * dr + dg * dg + db * db;
                if (d < bestDist) { bestDist = d; best = i; }
            }
            // Rows are stored bottom-up, so y 0 starts at byte 59 * 100 = 5900. W can serve as the
            // stride only because 100 is a multiple of four.
            const int got = static_cast<const BYTE*>(dst.bits)[static_cast<std::size_t>(H - 1 - y) * W + x];
            ASSERT_EQ(got, best) << "at " << x << "," << y;
        }
}
