// Handles, DIB sections, colour tables, GetObject and GetDIBits of the drawing layer.
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace gdi;
using gditest::Dib;
using gditest::Rgb;

namespace {

// Everything not set here stays zero: compression, the number of colours used and the whole colour
// table. The tests below change single fields of an otherwise valid request.
BITMAPINFO Header(LONG w, LONG h, WORD bpp) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = bpp;
    return bmi;
}

}  // namespace

TEST(GdiDib, RowBytesArePaddedToFourBytes) {
    struct Case { LONG w; WORD bpp; std::size_t bytes; };
    // Bits are rounded up to whole 32-bit units: 9 pixels of 4 bits are 36 bits, so two units or 8
    // bytes, and 833 pixels of 24 bits are 2499 bytes, padded to 2500. An unsupported depth such
    // as 2 gives 0, as does width 0.
    const Case cases[] = {{1, 1, 4},  {32, 1, 4},  {33, 1, 8},  {9, 4, 8},  {5, 8, 8},    {5, 24, 16},
                          {1, 24, 4}, {3, 16, 8},  {3, 32, 12}, {0, 24, 0}, {10, 2, 0},   {833, 24, 2500}};
    for (const Case& c : cases) EXPECT_EQ(DibRowBytes(c.w, c.bpp), c.bytes) << c.w << "@" << c.bpp;
}

TEST(GdiDib, BottomUpRowsAndBlueGreenRedBytes) {
    Dib d(5, 3, 24);
    ASSERT_NE(d.bm, nullptr);
    d.Set(0, 0, Rgb{10, 20, 30});  // top-left
    d.Set(4, 2, Rgb{40, 50, 60});  // bottom-right
    const auto* bytes = static_cast<const BYTE*>(d.bits);
    // Five pixels take 15 bytes, padded to 16. With three rows the top one therefore starts at
    // byte 32.
    const std::size_t stride = 16;
    EXPECT_EQ(bytes[2 * stride + 0], 30);  // the top row is the last in memory, blue first
    EXPECT_EQ(bytes[2 * stride + 1], 20);
    EXPECT_EQ(bytes[2 * stride + 2], 10);
    EXPECT_EQ(bytes[4 * 3 + 0], 60);       // the bottom row comes first
    EXPECT_EQ(bytes[4 * 3 + 2], 40);

    Dib top(5, 3, 24, {}, /*topDown*/ true);
    top.Set(0, 0, Rgb{10, 20, 30});
    EXPECT_EQ(static_cast<const BYTE*>(top.bits)[0], 30);
}

TEST(GdiDib, SubByteDepthsPackFromTheHighBit) {
    Dib mono(9, 1, 1);
    mono.Set(0, 0, Rgb{255, 255, 255});
    // Pixel 8 is the first of the second byte, so it lands in that byte's high bit. 250 is not in
    // the two-colour table and goes to the nearer entry, white.
    mono.Set(8, 0, Rgb{250, 250, 250});
    const auto* m = static_cast<const BYTE*>(mono.bits);
    EXPECT_EQ(m[0], 0x80);
    EXPECT_EQ(m[1], 0x80);
    Dib nib(3, 1, 4);
    nib.Set(0, 0, Rgb{17, 17, 17});
    nib.Set(1, 0, Rgb{255, 255, 255});
    // Grey 17 is index 1 and 255 is index 15 in the 16 step ramp. The left pixel takes the high
    // nibble.
    EXPECT_EQ(static_cast<const BYTE*>(nib.bits)[0], 0x1F);
}

TEST(GdiDib, PixelsStartZeroedAtEverySize) {
    // Small sections come from the heap, picture-sized ones from fresh mappings (huge pages from
    // 1 MB up); a section made where a dirtied one was freed must still start black.
    struct Case { LONG w, h; WORD bpp; };
    const Case cases[] = {{1, 1, 1}, {37, 5, 8}, {100, 100, 24}, {300, 300, 24}, {1000, 1000, 24}, {833, 569, 24}};
    for (const Case& c : cases) {
        const BITMAPINFO bmi = Header(c.w, c.h, c.bpp);
        // Includes the row padding, so the zero check and the fill cover that too: 833 x 569 gives
        // 2500 * 569 = 1422500 bytes.
        const std::size_t size = DibRowBytes(c.w, c.bpp) * static_cast<std::size_t>(c.h);
        for (int round = 0; round < 2; ++round) {
            void* bits = nullptr;
            HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits);
            ASSERT_NE(bm, nullptr) << c.w << "x" << c.h;
            const auto* p = static_cast<const BYTE*>(bits);
            EXPECT_TRUE(std::all_of(p, p + size, [](BYTE b) { return b == 0; })) << c.w << "x" << c.h << " round " << round;
            std::memset(bits, 0xAB, size);  // every byte is writable, and dirty for the next round
            // The section has to be freed inside the loop, otherwise the second round could not be
            // given the memory dirtied by the first.
            EXPECT_NE(DeleteObject(bm), 0);
        }
    }
}

TEST(GdiDib, RefusesBadRequestsAndLeavesNothingBehind) {
    struct Case { const char* what; BITMAPINFO bmi; UINT usage; };
    std::vector<Case> cases;
    cases.push_back({"depth 2", Header(4, 4, 2), DIB_RGB_COLORS});
    cases.push_back({"depth 0", Header(4, 4, 0), DIB_RGB_COLORS});
    cases.push_back({"width 0", Header(0, 4, 24), DIB_RGB_COLORS});
    cases.push_back({"negative width", Header(-4, 4, 24), DIB_RGB_COLORS});
    cases.push_back({"height 0", Header(4, 0, 24), DIB_RGB_COLORS});
    cases.push_back({"palette indices", Header(4, 4, 8), DIB_PAL_COLORS});
    // A row takes 3 * 2^20 bytes and there are 2^20 rows, 3 * 2^40 bytes in all. Cut to 32 bits
    // that product is 0, so the size has to be checked in wider arithmetic.
    cases.push_back({"over 2 GiB", Header(1 << 20, 1 << 20, 24), DIB_RGB_COLORS});
    BITMAPINFO planes = Header(4, 4, 24);
    planes.bmiHeader.biPlanes = 2;
    cases.push_back({"two planes", planes, DIB_RGB_COLORS});
    BITMAPINFO rle = Header(4, 4, 8);
    rle.bmiHeader.biCompression = 1;
    cases.push_back({"compressed", rle, DIB_RGB_COLORS});
    BITMAPINFO shortHeader = Header(4, 4, 24);
    shortHeader.bmiHeader.biSize = 12;
    cases.push_back({"short header", shortHeader, DIB_RGB_COLORS});

    const std::size_t before = LiveObjectCount();
    for (const Case& c : cases) {
        // Starts as a non-null marker that is never dereferenced, so finding nullptr afterwards
        // proves that the failing call cleared it.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, &c.bmi, c.usage, &bits), nullptr) << c.what;
        EXPECT_EQ(bits, nullptr) << c.what;
    }
    void* bits = nullptr;
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits), nullptr);
    int section = 0;
    const BITMAPINFO good = Header(4, 4, 24);
    // The header is valid here, so the refusal can only come from the section argument.
    EXPECT_EQ(CreateDIBSection(nullptr, &good, DIB_RGB_COLORS, &bits, &section), nullptr);
    // A refused request must not leave a half-made object registered.
    EXPECT_EQ(LiveObjectCount(), before);
}

TEST(GdiObjects, SelectObjectReturnsThePreviousBitmap) {
    const std::size_t before = LiveObjectCount();
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    const BITMAPINFO bmi = Header(2, 2, 24);
    void* bits = nullptr;
    HBITMAP a = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits);
    HBITMAP b = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits);
    ASSERT_TRUE(a && b);
    // The bitmap the context started with has to be kept: selecting it back is how a caller frees
    // its own bitmap from the context.
    HGDIOBJ stock = SelectObject(dc, a);
    ASSERT_NE(stock, nullptr);
    BITMAP rec{};
    ASSERT_EQ(GetObject(stock, sizeof rec, &rec), static_cast<int>(sizeof rec));
    EXPECT_EQ(rec.bmWidth, 1);  // a new memory context holds a 1x1 monochrome bitmap
    EXPECT_EQ(rec.bmBitsPixel, 1);
    EXPECT_EQ(SelectObject(dc, b), a);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), b);

    HDC other = CreateCompatibleDC(dc);
    // b is still selected into dc at this point. Both this selection and the deletion below must
    // fail until dc takes another bitmap.
    EXPECT_EQ(SelectObject(other, b), nullptr) << "a bitmap lives in one context at a time";
    EXPECT_EQ(DeleteObject(b), 0) << "a selected bitmap cannot be deleted";
    EXPECT_EQ(SelectObject(dc, stock), b);
    EXPECT_NE(DeleteObject(b), 0);
    EXPECT_EQ(DeleteObject(b), 0) << "a deleted handle is no longer valid";
    // The stale handle has to be recognised as dead here too, not just by DeleteObject.
    EXPECT_EQ(SelectObject(dc, b), nullptr);

    // Selected again on purpose, so that the next lines show DeleteDC letting go of a bitmap that
    // is still selected. a itself survives and needs its own DeleteObject.
    ASSERT_EQ(SelectObject(dc, a), stock);
    EXPECT_NE(DeleteDC(dc), 0);
    EXPECT_NE(DeleteObject(a), 0) << "deleting the context releases its bitmap";
    EXPECT_EQ(DeleteDC(dc), 0);
    EXPECT_NE(DeleteDC(other), 0);
    EXPECT_EQ(LiveObjectCount(), before);
}

TEST(GdiObjects, GetObjectDescribesTheBitmap) {
    Dib d(33, 7, 4);
    BITMAP rec{};
    // A null buffer asks for the size needed. A buffer that is too small, as in the next call,
    // yields 0 and not a partial record.
    EXPECT_EQ(GetObject(d.bm, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(GetObject(d.bm, 4, &rec), 0);
    ASSERT_EQ(GetObject(d.bm, sizeof rec, &rec), static_cast<int>(sizeof rec));
    EXPECT_EQ(rec.bmWidth, 33);
    EXPECT_EQ(rec.bmHeight, 7);
    // 33 pixels of 4 bits are 132 bits, rounded up to five 32-bit units, 20 bytes.
    EXPECT_EQ(rec.bmWidthBytes, 20);
    EXPECT_EQ(rec.bmPlanes, 1);
    EXPECT_EQ(rec.bmBitsPixel, 4);
    EXPECT_EQ(rec.bmBits, d.bits);
    EXPECT_EQ(GetObject(d.dc, sizeof rec, &rec), 0) << "a context is not a bitmap";
}

TEST(GdiObjects, GetObjectDescribesADibSectionWithItsRowOrder) {
    for (const bool topDown : {false, true}) {
        Dib d(33, 7, 24, {}, topDown);
        DIBSECTION ds{};
        ASSERT_EQ(GetObject(d.bm, sizeof ds, &ds), static_cast<int>(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmHeight, 7);
        EXPECT_EQ(ds.dsBm.bmWidthBytes, 100);
        EXPECT_EQ(ds.dsBm.bmBits, d.bits);
        EXPECT_EQ(ds.dsBmih.biWidth, 33);
        // The sign of biHeight is what tells the row order; bmHeight is positive in both cases. 33
        // pixels take 99 bytes, padded to 100, which makes 700 for seven rows.
        EXPECT_EQ(ds.dsBmih.biHeight, topDown ? -7 : 7);
        EXPECT_EQ(ds.dsBmih.biBitCount, 24);
        EXPECT_EQ(ds.dsBmih.biSizeImage, 700u);
    }
    // The 1x1 bitmap of a new context is no section: only its bitmap record is given.
    HDC dc = CreateCompatibleDC(nullptr);
    DIBSECTION ds{};
    // The buffer has room for a DIBSECTION, but the returned size tells the caller that just the
    // leading BITMAP was filled. Code that needs the row order must compare this result with
    // sizeof(DIBSECTION).
    EXPECT_EQ(GetObject(GetCurrentObject(dc, OBJ_BITMAP), sizeof ds, &ds), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(ds.dsBm.bmWidth, 1);
    DeleteDC(dc);
}

TEST(GdiObjects, ScreenReferenceContexts) {
    const std::size_t before = LiveObjectCount();
    EXPECT_EQ(CreateDC("PRINTER"), nullptr);
    HDC display = CreateDCA("DISPLAY");
    ASSERT_NE(display, nullptr);
    HDC desktop = GetDC(GetDesktopWindow());
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(DeleteDC(desktop), 0) << "a window's context is released, not deleted";
    // The two kinds of context are not interchangeable: one from CreateDCA ends with DeleteDC, one
    // from GetDC with ReleaseDC.
    EXPECT_EQ(ReleaseDC(GetDesktopWindow(), display), 0);

    {
        // The inner block ends this Dib's life before the live objects are counted at the end of
        // the test.
        Dib d(2, 2, 24);
        // Screen contexts carry no pixels here: they accept no bitmap, fail as source and as
        // target of a blit, and have no colour table. What follows shows that they still work as a
        // reference for creating compatible objects.
        EXPECT_EQ(SelectObject(display, d.bm), nullptr);
        EXPECT_EQ(BitBlt(display, 0, 0, 2, 2, d.dc, 0, 0, SRCCOPY), 0);
        EXPECT_EQ(BitBlt(d.dc, 0, 0, 2, 2, desktop, 0, 0, SRCCOPY), 0);
        RGBQUAD t[2];
        EXPECT_EQ(GetDIBColorTable(display, 0, 2, t), 0u);
    }

    HDC mem = CreateCompatibleDC(display);
    ASSERT_NE(mem, nullptr);
    HBITMAP compatible = CreateCompatibleBitmap(desktop, 3, 2);
    BITMAP rec{};
    ASSERT_EQ(GetObject(compatible, sizeof rec, &rec), static_cast<int>(sizeof rec));
    EXPECT_EQ(rec.bmBitsPixel, 32);
    EXPECT_NE(DeleteObject(compatible), 0);
    EXPECT_NE(DeleteDC(mem), 0);
    EXPECT_NE(DeleteDC(display), 0);
    EXPECT_EQ(ReleaseDC(GetDesktopWindow(), desktop), 1);
    EXPECT_EQ(LiveObjectCount(), before);
}

TEST(GdiColorTable, ReadsAndWritesTheSelectedDibsTable) {
    Dib d(2, 2, 4);
    RGBQUAD t[256]{};
    // Asking for more entries than the depth has is no error; the count returned says how many
    // were filled.
    EXPECT_EQ(GetDIBColorTable(d.dc, 0, 256, t), 16u);
    EXPECT_EQ(t[1].rgbRed, 17);
    EXPECT_EQ(t[15].rgbBlue, 255);
    const RGBQUAD red[3] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
    // Entries 14 and 15 are written and the third, blue, is dropped.
    EXPECT_EQ(SetDIBColorTable(d.dc, 14, 3, red), 2u) << "clipped to the 16 entries of depth 4";
    EXPECT_EQ(GetDIBColorTable(d.dc, 14, 2, t), 2u);
    // The output starts at t[0] whatever the first index asked for, so t[0] now holds entry 14.
    EXPECT_EQ(t[0].rgbRed, 255);
    EXPECT_EQ(t[1].rgbGreen, 255);
    EXPECT_EQ(GetDIBColorTable(d.dc, 16, 1, t), 0u);

    Dib rgb(2, 2, 24);
    EXPECT_EQ(GetDIBColorTable(rgb.dc, 0, 256, t), 0u);
    EXPECT_EQ(SetDIBColorTable(rgb.dc, 0, 1, red), 0u);
}

TEST(GdiGetDIBits, ConvertsIntoTheCallersFormat) {
    Dib src(3, 2, 24);
    src.Set(0, 0, Rgb{10, 20, 30});   // top row
    src.Set(1, 1, Rgb{250, 250, 250});
    BITMAPINFO bmi = Header(3, 2, 8);
    const auto ramp = gditest::GreyRamp(256);
    std::copy(ramp.begin(), ramp.end(), bmi.bmiColors);
    // Two rows of three pixels and one padding byte each. The 0xEE filler reveals writes to the
    // padding.
    std::vector<BYTE> out(2 * 4, 0xEE);
    ASSERT_EQ(GetDIBits(src.dc, src.bm, 0, 2, out.data(), &bmi, DIB_RGB_COLORS), 2);
    // The caller's positive height asks for bottom-up rows, so the source's top row starts at byte
    // 4. The result is an index into the caller's grey ramp, where index and grey value are equal.
    EXPECT_EQ(out[4 + 0], 20) << "top row last, nearest grey of (10, 20, 30)";
    EXPECT_EQ(out[1], 250);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[3], 0xEE) << "padding is not the picture's";
    EXPECT_EQ(bmi.bmiColors[200].rgbRed, 200) << "the caller's table stays";

    // Only the bottom row.
    std::vector<BYTE> one(4, 0xEE);
    BITMAPINFO bmi1 = bmi;
    bmi1.bmiHeader.biHeight = 1;
    ASSERT_EQ(GetDIBits(src.dc, src.bm, 0, 1, one.data(), &bmi1, DIB_RGB_COLORS), 1);
    EXPECT_EQ(one[1], 250);

    BITMAPINFO wrong = Header(4, 2, 24);
    std::vector<BYTE> big(64);
    EXPECT_EQ(GetDIBits(src.dc, src.bm, 0, 2, big.data(), &wrong, DIB_RGB_COLORS), 0) << "width must match";
    EXPECT_EQ(GetDIBits(src.dc, src.bm, 2, 1, big.data(), &bmi, DIB_RGB_COLORS), 0) << "start beyond the rows";
}

TEST(GdiGetDIBits, SameDepthCopiesIndicesAndTheTable) {
    std::vector<RGBQUAD> table(16, RGBQUAD{0, 0, 0, 0});
    table[3] = RGBQUAD{0, 0, 255, 0};
    table[9] = RGBQUAD{0, 0, 255, 0};  // the same red twice: the index must survive
    Dib src(2, 1, 4, table);
    BYTE* bits = static_cast<BYTE*>(src.bits);
    // Left pixel index 9, right pixel index 3, both red. Matching by colour would merge them into
    // one index.
    bits[0] = 0x93;
    BITMAPINFO bmi = Header(2, 1, 4);
    const auto ramp = gditest::GreyRamp(16);
    // The ramp is there to be overwritten: at equal depth the source's table replaces the
    // caller's, so entry 1 falls from 17 to 0. When the depths differ, the caller's table is kept
    // and used for matching.
    std::copy(ramp.begin(), ramp.end(), bmi.bmiColors);
    BYTE out[4] = {};
    ASSERT_EQ(GetDIBits(src.dc, src.bm, 0, 1, out, &bmi, DIB_RGB_COLORS), 1);
    EXPECT_EQ(out[0], 0x93);
    EXPECT_EQ(bmi.bmiColors[9].rgbRed, 255);
    EXPECT_EQ(bmi.bmiColors[1].rgbRed, 0);

    BITMAPINFO ask{};
    ask.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // With no buffer and a bit count of 0 the call just describes the bitmap in the header. The
    // image size is one row of 8 bits padded to 4 bytes.
    EXPECT_EQ(GetDIBits(src.dc, src.bm, 0, 1, nullptr, &ask, DIB_RGB_COLORS), 1);
    EXPECT_EQ(ask.bmiHeader.biBitCount, 4);
    EXPECT_EQ(ask.bmiHeader.biWidth, 2);
    EXPECT_EQ(ask.bmiHeader.biSizeImage, 4u);
}

TEST(GdiGetDIBits, ShortTableOfTheSameDepthStillCopiesIndices) {
    std::vector<RGBQUAD> table = {{0, 0, 255, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}};  // biClrUsed 3
    Dib src(3, 1, 8, table);
    BYTE* bits = static_cast<BYTE*>(src.bits);
    bits[0] = 2;
    bits[1] = 1;
    bits[2] = 0;
    // Its zeroed table differs from the source's, and no entry in it is red. Matching against it
    // would lose the indices, so equal depth alone must be enough for a direct copy.
    BITMAPINFO bmi = Header(3, 1, 8);  // a full table of zeros asked for
    BYTE out[4] = {9, 9, 9, 9};
    ASSERT_EQ(GetDIBits(src.dc, src.bm, 0, 1, out, &bmi, DIB_RGB_COLORS), 1);
    EXPECT_EQ(out[0], 2) << "the second red keeps its index";
    EXPECT_EQ(out[1], 1);
    // The source's short table must reach the caller as well, or the copied index 2 would show as
    // black.
    EXPECT_EQ(bmi.bmiColors[2].rgbRed, 255);
}
