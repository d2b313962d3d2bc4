// The image surface cImage on the drawing layer, with pictures made through the picture bridge.
#include "capture/cImage.h"

#include "platform/qt/PictureBridge.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <random>

using namespace gdi;

namespace {

// Checks an off-screen image surface by drawing into its device context or writing its stored
// bytes, running one operation, and reading the result back through Px or the raw bits. The copy
// operations fill a surface from a picture or another context, Greyscale, Resample, Mirror and
// Rotate hand back a separate result, and PaintHDC draws onto a given context. Tests of ownership
// note LiveObjectCount first and compare against that number, so they do not depend on the count
// being zero at the start.
COLORREF Px(const cImage& img, int x, int y) { return GetPixel(img.hDC(), x, y); }

// A surface filled with random colours (nearest entries below 24 bits).
void Fill(cImage& img, unsigned seed) {
    // A fixed seed gives the same picture on each run, so a failing pixel can be reproduced.
    std::mt19937 rng(seed);
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            SetPixel(img.hDC(), x, y, RGB(BYTE(rng()), BYTE(rng()), BYTE(rng())));
}

// Size and depth are compared first, because together they fix the byte count and memcmp may read
// both buffers only when that count fits both. Padding at the row ends is compared too; colour
// tables are not.
bool SameBytes(const cImage& a, const cImage& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() && a.BitCount() == b.BitCount() &&
           std::memcmp(a.DIBitsPtr(), b.DIBitsPtr(), static_cast<std::size_t>(a.BytesPerScanLine()) * a.Height()) == 0;
}

// Looks at the context and the bits, not at the header fields. EXPECT rather than ASSERT lets the
// calling test go on after a mismatch.
void ExpectEmpty(const cImage& img) {
    EXPECT_EQ(img.hDC(), nullptr);
    EXPECT_EQ(img.DIBitsPtr(), nullptr);
}

// The three channels follow x, y and their product, so swapped axes or a shifted copy change the
// colours. For example, (1, 2) gives red 40, green 140 and blue 2 * 13 + 90 = 116.
QImage Pattern(int w, int h) {
    QImage q(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) q.setPixel(x, y, qRgb((x * 40) & 255, (y * 70) & 255, (x * y * 13 + 90) & 255));
    return q;
}

// A picture object around a bitmap the test owns.
struct RawPicture {
    HBITMAP h;
    // The one call CopyStdPicture can make on this type, which lets a test hand it a null bitmap.
    HBITMAP Handle() const { return h; }
};

}  // namespace

TEST(CImage, BytesPerScanLineTable) {
    struct Case { int w; std::int16_t depth; int bytes; };
    // Rows round up to a multiple of 4 bytes. 33 pixels at 1 bit need 33 bits, so two 4-byte
    // units; 833 pixels at 24 bits need 2499 bytes, so 2500.
    const Case cases[] = {{1, 1, 4},  {1, 4, 4},  {1, 8, 4}, {1, 24, 4}, {32, 1, 4},
                          {33, 1, 8}, {9, 4, 8},  {5, 8, 8}, {5, 24, 16}, {833, 24, 2500}};
    for (const Case& c : cases) {
        cImage img;
        ASSERT_TRUE(img.Create(c.w, 2, c.depth));
        EXPECT_EQ(img.BytesPerScanLine(), c.bytes) << c.w << " at depth " << c.depth;
    }
    // The surface's real rows agree with the formula at every width.
    for (const std::int16_t depth : {1, 4, 8, 24})
        for (int w = 1; w <= 70; ++w) {
            cImage img;
            ASSERT_TRUE(img.Create(w, 1, depth));
            BITMAP rec{};
            // Asks the bitmap selected in the context for its own record, so the row length comes
            // from the drawing layer and not from a second copy of the formula.
            ASSERT_TRUE(GetObject(GetCurrentObject(img.hDC(), OBJ_BITMAP), sizeof rec, &rec));
            ASSERT_EQ(rec.bmWidthBytes, img.BytesPerScanLine()) << w << " at depth " << depth;
            // Shows that the pointer handed out belongs to the bitmap the context draws on;
            // otherwise drawing and direct byte access would see different pixels.
            ASSERT_EQ(rec.bmBits, img.DIBitsPtr());
        }
}

TEST(CImage, CreateRefusesOtherDepthsAndLeavesTheSurfaceEmpty) {
    const std::size_t before = LiveObjectCount();
    for (const std::int16_t depth : {16, 32, 0, 2, 15}) {
        cImage img;
        // A valid surface comes first, so that the refusal is tried on an object that already
        // holds a context and a bitmap.
        ASSERT_TRUE(img.Create(4, 4, 24));
        EXPECT_FALSE(img.Create(4, 4, depth)) << depth;
        ExpectEmpty(img);
        // Counted while img is still in scope, so the release must come from the failed Create and
        // not from the destructor.
        EXPECT_EQ(LiveObjectCount(), before) << "the earlier surface is released too";
    }
    cImage huge;
    // 2^20 rows of 3 * 2^20 bytes make 3 * 2^40, a multiple of 2^32: a size worked out in 32 bits
    // would wrap to 0 and look harmless.
    EXPECT_FALSE(huge.Create(1 << 20, 1 << 20, 24)) << "no memory for 3 TiB";
    ExpectEmpty(huge);
    cImage none;
    EXPECT_FALSE(none.Create(0, 5, 8));
    ExpectEmpty(none);
    EXPECT_EQ(LiveObjectCount(), before);
}

TEST(CImage, CreateFillsTheHeaderAndTheGreyRamp) {
    cImage img;
    ASSERT_TRUE(img.Create(3, 2, 4));
    EXPECT_EQ(img.Width(), 3);
    EXPECT_EQ(img.Height(), 2);
    EXPECT_EQ(img.BitCount(), 4);
    RGBQUAD t[16]{};
    // A 4-bit ramp spreads 16 greys over 0 to 255 in steps of 255 / 15 = 17, hence 17 for entry 1
    // and 8 * 17 = 136 for entry 8.
    ASSERT_EQ(GetDIBColorTable(img.hDC(), 0, 16, t), 16u);
    EXPECT_EQ(t[15].rgbRed, 255);
    EXPECT_EQ(t[15].rgbGreen, 255);
    EXPECT_EQ(t[15].rgbBlue, 255);
    EXPECT_EQ(t[1].rgbRed, 17);
    EXPECT_EQ(t[1].rgbGreen, 17);
    EXPECT_EQ(t[1].rgbBlue, 17);
    EXPECT_EQ(t[8].rgbRed, 136);

    cImage mono, eight;
    ASSERT_TRUE(mono.Create(1, 1, 1));
    ASSERT_EQ(GetDIBColorTable(mono.hDC(), 0, 256, t), 2u);
    EXPECT_EQ(t[0].rgbRed, 0);
    EXPECT_EQ(t[1].rgbRed, 255);
    ASSERT_TRUE(eight.Create(1, 1, 8));
    RGBQUAD t8[256]{};
    ASSERT_EQ(GetDIBColorTable(eight.hDC(), 0, 256, t8), 256u);
    // With 256 entries the step is 1, so an index equals its grey level. The greyscale checks
    // further down read stored bytes as greys on this ground.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(t8[i].rgbGreen, i);

    // Rows are stored bottom row first.
    cImage rgb;
    ASSERT_TRUE(rgb.Create(2, 2, 24));
    SetPixel(rgb.hDC(), 0, 0, RGB(1, 2, 3));
    const auto* bytes = static_cast<const BYTE*>(rgb.DIBitsPtr());
    // Two 24-bit pixels take 6 bytes, padded to 8, so the top row starts at byte 8. Within a pixel
    // the order is blue, green, red: 3 at offset 0 and 1 at offset 2.
    EXPECT_EQ(bytes[rgb.BytesPerScanLine() + 0], 3);
    EXPECT_EQ(bytes[rgb.BytesPerScanLine() + 2], 1);
}

TEST(CImage, CreateTwiceReleasesTheFirstSurface) {
    const std::size_t before = LiveObjectCount();
    {
        cImage img;
        ASSERT_TRUE(img.Create(10, 10, 8));
        EXPECT_EQ(LiveObjectCount(), before + 2);  // one context, one bitmap
        ASSERT_TRUE(img.Create(20, 5, 24));
        // The count would be four above the start if the second Create kept the first context and
        // bitmap.
        EXPECT_EQ(LiveObjectCount(), before + 2);
        EXPECT_EQ(img.Width(), 20);
    }
    EXPECT_EQ(LiveObjectCount(), before);
}

TEST(CImage, CopyStdPictureTakesTheDepthFromThePicture) {
    const QImage q = Pattern(7, 5);
    struct Case { int pictureDepth; bool ok; std::int16_t surfaceDepth; };
    // A 16-bit picture is widened to 24, while a 32-bit one is refused with its depth still
    // reported back.
    const Case cases[] = {{16, true, 24}, {24, true, 24}, {32, false, 32}, {8, true, 8}, {1, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pictureDepth);
        StdPicture pic = StdPicture::FromQImage(q, c.pictureDepth);
        ASSERT_EQ(pic.BitsPerPixel(), c.pictureDepth);
        cImage img;
        // The depth goes in and comes out: zero asks for the picture's own depth, and the call
        // writes the one it settled on.
        std::int16_t depth = 0;
        ASSERT_EQ(img.CopyStdPicture(pic, depth), c.ok);
        EXPECT_EQ(depth, c.surfaceDepth);
        if (!c.ok) {
            ExpectEmpty(img);
            continue;
        }
        EXPECT_EQ(img.BitCount(), c.surfaceDepth);
        // Every pixel has the picture's colour (the picture's own palette below 24 bits).
        HDC dc = CreateCompatibleDC(nullptr);
        // Done after the copy, since CopyStdPicture has to select the same bitmap and fails while
        // another context holds it.
        HGDIOBJ old = SelectObject(dc, pic.Handle());
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) ASSERT_EQ(Px(img, x, y), GetPixel(dc, x, y)) << x << "," << y;
        // The bitmap is taken out of the context before the context goes, and before pic ends with
        // this pass of the loop.
        SelectObject(dc, old);
        DeleteDC(dc);
    }
}

TEST(CImage, CopyStdPictureKeepsAPalettePictureIndexForIndex) {
    QImage q(4, 1, QImage::Format_Indexed8);
    // Red stands at both 0 and 2, so a copy that matched colours instead of carrying indices over
    // could turn a 2 into a 0.
    q.setColorTable({qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 0, 0), qRgb(0, 0, 255)});
    for (int x = 0; x < 4; ++x) q.setPixel(x, 0, static_cast<uint>(3 - x));
    StdPicture pic = StdPicture::FromQImage(q);
    cImage img;
    std::int16_t depth = 0;
    ASSERT_TRUE(img.CopyStdPicture(pic, depth));
    ASSERT_EQ(depth, 8);
    const auto* bits = static_cast<const BYTE*>(img.DIBitsPtr());
    EXPECT_EQ(bits[0], 3);
    EXPECT_EQ(bits[1], 2) << "a repeated colour keeps its own index";
    EXPECT_EQ(Px(img, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(Px(img, 1, 0), RGB(255, 0, 0));
}

TEST(CImage, CopyStdPictureIntoAChosenDepth) {
    QImage q(2, 1, QImage::Format_RGB32);
    q.setPixel(0, 0, qRgb(10, 20, 30));
    q.setPixel(1, 0, qRgb(255, 0, 0));
    StdPicture pic = StdPicture::FromQImage(q);
    cImage img;
    // A depth other than zero overrides the picture's own, so this colour picture lands on the
    // 8-bit grey ramp.
    std::int16_t depth = 8;
    ASSERT_TRUE(img.CopyStdPicture(pic, depth));
    EXPECT_EQ(depth, 8);
    const auto* bits = static_cast<const BYTE*>(img.DIBitsPtr());
    // The grey with the least squared distance is the one closest to the mean of the channels: (10
    // + 20 + 30) / 3 = 20, and 255 / 3 = 85 for pure red.
    EXPECT_EQ(bits[0], 20) << "nearest grey";
    EXPECT_EQ(bits[1], 85);
}

TEST(CImage, CopyStdPictureFailsCleanly) {
    cImage img;
    RawPicture none{nullptr};
    EXPECT_FALSE(img.CopyStdPicture(none));
    ExpectEmpty(img);
    // A picture whose bitmap is held by another context cannot be selected for reading.
    StdPicture pic = StdPicture::FromQImage(Pattern(3, 3));
    HDC holder = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(holder, pic.Handle());
    std::int16_t depth = 0;
    EXPECT_FALSE(img.CopyStdPicture(pic, depth));
    ExpectEmpty(img);
    // Putting the old bitmap back frees the picture's bitmap from the holder before that context
    // is deleted.
    SelectObject(holder, old);
    DeleteDC(holder);
    // A failed copy empties a surface that was there before, as every re-creation does.
    ASSERT_TRUE(img.Create(4, 4, 24));
    EXPECT_FALSE(img.CopyStdPicture(none));
    ExpectEmpty(img);
}

TEST(CImage, CopyHDCTakesTheDepthFromTheColourTable) {
    struct Case { std::int16_t depth; UINT used; std::int16_t want; };
    // The number of colours decides, not the source's bit depth: 2 give 1 bit, 3 and 16 give 4, 17
    // and 256 give 8, and none gives 24. The last case is an 8-bit source with two colours, which
    // becomes a 1-bit surface.
    const Case cases[] = {{1, 2, 1}, {4, 16, 4}, {4, 3, 4}, {8, 17, 8}, {8, 256, 8}, {24, 0, 24}, {8, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " with " << c.used << " colours");
        BITMAPINFO bmi{};
        bmi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 6, 4, 1, static_cast<WORD>(c.depth), BI_RGB, 0, 0, 0, c.used, 0};
        // RGBQUAD lists blue, green, red. Red equals the index, so no two entries share a colour
        // and a wrong index shows up as a wrong pixel.
        for (UINT i = 0; i < c.used; ++i) bmi.bmiColors[i] = RGBQUAD{BYTE(i * 7), BYTE(255 - i), BYTE(i), 0};
        HDC dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        HBITMAP bm = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits);
        HGDIOBJ old = SelectObject(dc, bm);
        std::mt19937 rng(3);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) SetPixel(dc, x, y, RGB(BYTE(rng()), BYTE(rng()), BYTE(rng())));

        cImage img;
        // Copies 4 by 3 pixels starting at (2, 1), with depth 0 leaving the choice to the colour
        // table. The area ends exactly at the right and bottom edges of the 6 by 4 source.
        ASSERT_TRUE(img.CopyHDC(dc, 4, 3, 0, 2, 1));
        EXPECT_EQ(img.BitCount(), c.want);
        EXPECT_EQ(img.Width(), 4);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) ASSERT_EQ(Px(img, x, y), GetPixel(dc, x + 2, y + 1)) << x << "," << y;
        // The section must leave the context before DeleteObject, because GDI does not delete a
        // bitmap that is still selected.
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
}

TEST(CImage, CopyPalletHDC) {
    cImage src, dst, rgb;
    ASSERT_TRUE(src.Create(2, 2, 4));
    // The third field is red. Entry 5 of the ramp was grey 85, so finding 255, 0 in dst proves
    // that the entry was copied.
    const RGBQUAD red{0, 0, 255, 0};
    ASSERT_EQ(SetDIBColorTable(src.hDC(), 5, 1, &red), 1u);
    ASSERT_TRUE(dst.Create(2, 2, 4));
    EXPECT_TRUE(dst.CopyPalletHDC(src.hDC()));
    RGBQUAD t[16]{};
    GetDIBColorTable(dst.hDC(), 0, 16, t);
    EXPECT_EQ(t[5].rgbRed, 255);
    EXPECT_EQ(t[5].rgbGreen, 0);
    ASSERT_TRUE(rgb.Create(2, 2, 24));
    EXPECT_FALSE(dst.CopyPalletHDC(rgb.hDC())) << "a 24-bit context has no colours";
    EXPECT_FALSE(rgb.CopyPalletHDC(src.hDC())) << "a 24-bit surface takes none";
}

TEST(CImage, PaintHDCCopiesTheSurfaceByDefault) {
    cImage img, target;
    ASSERT_TRUE(img.Create(5, 4, 24));
    Fill(img, 1);
    ASSERT_TRUE(target.Create(9, 9, 24));
    img.PaintHDC(target.hDC(), 3, 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(Px(target, x + 3, y + 2), Px(img, x, y));
    // This pixel touches the painted area's top-left corner from outside and still has the black
    // of a new surface, so nothing spilled over.
    EXPECT_EQ(Px(target, 2, 2), RGB(0, 0, 0));
    // SRCINVERT combines source and target by exclusive or. The same picture already lies there,
    // so equal values cancel to black.
    img.PaintHDC(target.hDC(), 3, 2, static_cast<std::int32_t>(SRCINVERT));
    EXPECT_EQ(Px(target, 3, 2), RGB(0, 0, 0)) << "the raster operation is passed through";
}

TEST(CImage, GreyscalePicksTheNearestGrey) {
    cImage img;
    ASSERT_TRUE(img.Create(3, 1, 24));
    SetPixel(img.hDC(), 0, 0, RGB(10, 20, 30));
    SetPixel(img.hDC(), 1, 0, RGB(255, 0, 0));
    SetPixel(img.hDC(), 2, 0, RGB(0, 1, 1));
    auto grey = img.Greyscale();
    ASSERT_NE(grey->hDC(), nullptr);
    EXPECT_EQ(grey->BitCount(), 8);
    const auto* bits = static_cast<const BYTE*>(grey->DIBitsPtr());
    EXPECT_EQ(bits[0], 20);
    EXPECT_EQ(bits[1], 85);
    // For (0, 1, 1) grey 1 is off by 1 in squared distance and grey 0 by 2, so the result is 1
    // although the mean is below it.
    EXPECT_EQ(bits[2], 1);
    EXPECT_EQ(Px(img, 1, 0), RGB(255, 0, 0)) << "the source is unchanged";
}

TEST(CImage, ResampleToTheSameSizeCopiesExactly) {
    for (const std::int16_t depth : {1, 4, 8, 24}) {
        cImage img;
        ASSERT_TRUE(img.Create(13, 7, depth));
        Fill(img, 2);
        // An equal size must not pass through averaging or colour matching, which could change
        // indices. SameBytes also requires the depth to be kept.
        auto same = img.Resample(13, 7);
        EXPECT_TRUE(SameBytes(*same, img)) << depth;
    }
}

TEST(CImage, ResampleAveragesAndFallsBackToNearest) {
    cImage img;
    ASSERT_TRUE(img.Create(2, 2, 24));
    SetPixel(img.hDC(), 0, 0, RGB(0, 0, 0));
    SetPixel(img.hDC(), 1, 0, RGB(100, 0, 0));
    SetPixel(img.hDC(), 0, 1, RGB(0, 0, 0));
    SetPixel(img.hDC(), 1, 1, RGB(100, 0, 0));
    auto half = img.Resample(1, 1);
    // The four pixels average to (0 + 100 + 0 + 100) / 4 = 50, a value that none of them has.
    EXPECT_EQ(Px(*half, 0, 0), RGB(50, 0, 0));
    RefuseStretchModeForTesting(HALFTONE, true);
    auto nearest = img.Resample(1, 1);
    // The refusal is a switch in the drawing layer, not in img, so it is turned off at once or
    // later resampling would be affected.
    RefuseStretchModeForTesting(HALFTONE, false);
    EXPECT_EQ(Px(*nearest, 0, 0), RGB(100, 0, 0)) << "colour on colour picks the pixel at the centre";
}

TEST(CImage, MirrorBothWaysPixelByPixel) {
    // At 4 bits two pixels share a byte and the odd width of 5 leaves half a byte over, so
    // mirroring whole bytes would fail here.
    for (const std::int16_t depth : {24, 4}) {
        cImage img;
        ASSERT_TRUE(img.Create(5, 3, depth));
        Fill(img, 3);
        auto v = img.Mirror(true);
        auto h = img.Mirror(false);
        ASSERT_EQ(v->Width(), 5);
        ASSERT_EQ(v->Height(), 3);
        ASSERT_EQ(h->Width(), 5);
        ASSERT_EQ(h->Height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                ASSERT_EQ(Px(*v, x, y), Px(img, x, 2 - y)) << "top to bottom at " << x << "," << y;
                ASSERT_EQ(Px(*h, x, y), Px(img, 4 - x, y)) << "left to right at " << x << "," << y;
            }
    }
}

TEST(CImage, RotateQuarterTurns) {
    cImage img;
    ASSERT_TRUE(img.Create(4, 3, 24));
    Fill(img, 4);
    auto r90 = img.Rotate(90);
    ASSERT_NE(r90, nullptr);
    ASSERT_EQ(r90->Width(), 3);
    ASSERT_EQ(r90->Height(), 4);
    // The result's top-left pixel comes from (3, 0), the source's top-right corner, which is what
    // a counter-clockwise turn does.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) ASSERT_EQ(Px(*r90, x, y), Px(img, 3 - y, x)) << "counter-clockwise " << x << "," << y;
    auto r270 = img.Rotate(270);
    ASSERT_NE(r270, nullptr);
    // Here the top-left pixel comes from (0, 2), the source's bottom-left corner, so the turn is
    // clockwise.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) ASSERT_EQ(Px(*r270, x, y), Px(img, y, 2 - x)) << "clockwise " << x << "," << y;
    auto r180 = img.Rotate(180);
    ASSERT_NE(r180, nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) ASSERT_EQ(Px(*r180, x, y), Px(img, 3 - x, 2 - y));

    auto minus90 = img.Rotate(-90);
    auto r450 = img.Rotate(450);
    ASSERT_TRUE(minus90 && r450);
    // Angles are taken modulo 360: -90 becomes 270 and 450 becomes 90.
    EXPECT_TRUE(SameBytes(*minus90, *r270));
    EXPECT_TRUE(SameBytes(*r450, *r90));
    EXPECT_TRUE(SameBytes(*img.Rotate(-180), *r180));
    // No turn, a full turn and odd angles give a null pointer, not a copy or an empty surface, so
    // callers must test the result before using it.
    EXPECT_EQ(img.Rotate(0), nullptr);
    EXPECT_EQ(img.Rotate(45), nullptr);
    EXPECT_EQ(img.Rotate(360), nullptr);
    EXPECT_EQ(img.Rotate(-45), nullptr);
}

TEST(CImage, RotateKeepsTheColourTable) {
    cImage img;
    ASSERT_TRUE(img.Create(2, 3, 8));
    const RGBQUAD green{0, 255, 0, 0};
    SetDIBColorTable(img.hDC(), 7, 1, &green);
    // Byte 0 is pixel (0, 2) because the bottom row is stored first; a half turn moves it to (1,
    // 0). Entry 7 would still be a dark grey there if Rotate kept the index but not the table.
    static_cast<BYTE*>(img.DIBitsPtr())[0] = 7;  // bottom-left pixel
    auto r = img.Rotate(180);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Px(*r, 1, 0), RGB(0, 255, 0));
}

TEST(CImage, EmptySurfaceGivesEmptyResults) {
    const std::size_t before = LiveObjectCount();
    cImage img;
    ExpectEmpty(img);
    // The pointer itself is valid and leads to an empty surface, unlike the null that Rotate
    // returns for a refused angle.
    ExpectEmpty(*img.Greyscale());
    ExpectEmpty(*img.Resample(4, 4));  // the empty header has depth 0
    ExpectEmpty(*img.Mirror(true));
    cImage target;
    ASSERT_TRUE(target.Create(2, 2, 24));
    img.PaintHDC(target.hDC());
    EXPECT_EQ(Px(target, 0, 0), RGB(0, 0, 0));
    // The two objects are the target's context and bitmap; the empty surfaces and their results
    // hold none.
    EXPECT_EQ(LiveObjectCount(), before + 2);
}

TEST(CImage, RealScreenshotArrivesPixelForPixel) {
    const QImage shot(QString::fromStdString(CorpusPicture("question-833x569.png").string()));
    // QImage reports a missing or unreadable file as a null image, so the test stops here before
    // it compares anything.
    ASSERT_FALSE(shot.isNull());
    StdPicture pic = StdPicture::FromQImage(shot);
    cImage img;
    std::int16_t depth = 0;
    ASSERT_TRUE(img.CopyStdPicture(pic, depth));
    EXPECT_EQ(depth, 24);
    EXPECT_EQ(img.Width(), 833);
    EXPECT_EQ(img.Height(), 569);
    const QImage back = ImageFromDC(img.hDC()).convertToFormat(QImage::Format_RGB32);
    // Both sides are brought to the same 4-byte pixel layout, since a row comparison by bytes
    // makes sense only when the formats agree.
    const QImage want = shot.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(back.size(), want.size());
    // Rows are compared one at a time through their own pointers, so a failure names its row. At
    // 24 bits a row has 2499 bytes and one of padding, so a wrong row length would show as drift
    // from row to row.
    for (int y = 0; y < want.height(); ++y)
        ASSERT_EQ(std::memcmp(back.constScanLine(y), want.constScanLine(y), 4 * 833), 0) << "row " << y;
}
