// Picture objects: QImage <-> drawing-layer bitmaps, and picture files.
#include "platform/qt/PictureBridge.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace gdi;

namespace {

// Colours that every depth from 16 up holds exactly (5-bit values widened back).
QImage Exact555(int w, int h) {
    // Each level is a 5-bit value v widened as v * 8 + v / 4: 1 gives 8, 16 gives 132, 23 gives
    // 189. Cutting it to 5 bits and widening it again gives the same number.
    const int levels[] = {0, 8, 132, 255, 66, 189};
    QImage q(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) q.setPixel(x, y, qRgb(levels[x % 6], levels[y % 6], levels[(x + y) % 6]));
    return q;
}

// Reads through pixel(), which looks palette entries up, and rebuilds each colour with qRgb so
// that alpha plays no part. A failing ASSERT leaves only this helper; the calling test goes on.
void ExpectSamePixels(const QImage& a, const QImage& b) {
    ASSERT_EQ(a.size(), b.size());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ASSERT_EQ(qRgb(qRed(a.pixel(x, y)), qGreen(a.pixel(x, y)), qBlue(a.pixel(x, y))),
                      qRgb(qRed(b.pixel(x, y)), qGreen(b.pixel(x, y)), qBlue(b.pixel(x, y))))
                << x << "," << y;
}

}  // namespace

// Thirteen pixels do not fill whole 4-byte units at 1, 8, 16 or 24 bits (39 bytes become 40 at
// 24), so a slip in the row padding would shift rows and show in the comparison.
TEST(GdiPictureBridge, RoundTripsAtEveryDepth) {
    const QImage colour = Exact555(13, 7);
    for (const int depth : {16, 24, 32}) {
        SCOPED_TRACE(depth);
        StdPicture pic = StdPicture::FromQImage(colour, depth);
        ASSERT_FALSE(pic.IsEmpty());
        EXPECT_EQ(pic.BitsPerPixel(), depth);
        EXPECT_EQ(pic.Width(), 13);
        EXPECT_EQ(pic.Height(), 7);
        ExpectSamePixels(pic.ToQImage(), colour);
    }
    // Conversion to a palette can change colours, so from here on the reference is the converted
    // image and not the original.
    QImage indexed = colour.convertToFormat(QImage::Format_Indexed8);
    StdPicture pic8 = StdPicture::FromQImage(indexed);
    EXPECT_EQ(pic8.BitsPerPixel(), 8);
    ExpectSamePixels(pic8.ToQImage(), indexed);
    QImage mono = colour.convertToFormat(QImage::Format_Mono);
    StdPicture pic1 = StdPicture::FromQImage(mono);
    EXPECT_EQ(pic1.BitsPerPixel(), 1);
    ExpectSamePixels(pic1.ToQImage(), mono);
}

TEST(GdiPictureBridge, DefaultDepthFollowsTheImageFormat) {
    struct Case { QImage::Format format; int depth; };
    const Case cases[] = {{QImage::Format_ARGB32, 24}, {QImage::Format_RGB32, 24}, {QImage::Format_RGB888, 24},
                          {QImage::Format_RGB16, 16},  {QImage::Format_RGB555, 16}, {QImage::Format_Indexed8, 8},
                          {QImage::Format_Mono, 1}};
    for (const Case& c : cases) {
        StdPicture pic = StdPicture::FromQImage(Exact555(3, 2).convertToFormat(c.format));
        EXPECT_EQ(pic.BitsPerPixel(), c.depth) << c.format;
    }
    EXPECT_TRUE(StdPicture::FromQImage(QImage()).IsEmpty());
    EXPECT_TRUE(StdPicture::FromQImage(Exact555(2, 2), 4).IsEmpty()) << "no 4-bit Qt format to start from";
}

TEST(GdiPictureBridge, BottomUpRowsAndTheContextsPicture) {
    QImage q(2, 2, QImage::Format_RGB32);
    q.fill(qRgb(0, 0, 0));
    q.setPixel(0, 0, qRgb(10, 20, 30));  // top-left
    StdPicture pic = StdPicture::FromQImage(q);
    HDC dc = CreateCompatibleDC(nullptr);
    // The old bitmap goes back before DeleteDC, so the picture's bitmap is in no DC when pic
    // deletes it at the end of the test.
    HGDIOBJ old = SelectObject(dc, pic.Handle());
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(10, 20, 30));
    BITMAP rec{};
    GetObject(pic.Handle(), sizeof rec, &rec);
    const auto* bits = static_cast<const BYTE*>(rec.bmBits);
    // A row is 2 * 3 = 6 bytes padded to 8, so this is the first byte of the second stored row.
    // Blue comes first in a pixel, hence 30.
    EXPECT_EQ(bits[rec.bmWidthBytes + 0], 30) << "the top row is stored last";
    const QImage back = ImageFromDC(dc);
    EXPECT_EQ(back.pixel(0, 0), qRgb(10, 20, 30));
    SelectObject(dc, old);
    DeleteDC(dc);
}

TEST(GdiPictureBridge, PictureFilesAndOwnership) {
    // Only differences from this count are tested, so objects alive beforehand do not matter. The
    // inner block ends the pictures' lives before the last count.
    const std::size_t before = LiveObjectCount();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = QDir(dir.path()).filePath("temp.bmp");
    {
        StdPicture pic = StdPicture::FromQImage(Exact555(9, 4));
        ASSERT_TRUE(pic.SavePicture(file));
        StdPicture loaded = StdPicture::LoadPicture(file);
        ASSERT_FALSE(loaded.IsEmpty());
        EXPECT_EQ(loaded.BitsPerPixel(), 24);
        ExpectSamePixels(loaded.ToQImage(), Exact555(9, 4));
        StdPicture moved = std::move(loaded);
        EXPECT_TRUE(loaded.IsEmpty());
        EXPECT_FALSE(moved.IsEmpty());
        // Two bitmaps remain: the one in pic and the one that passed from loaded to moved. An
        // object left over from saving or loading would raise the count.
        EXPECT_EQ(LiveObjectCount(), before + 2);
    }
    EXPECT_EQ(LiveObjectCount(), before) << "pictures delete their bitmaps";
    EXPECT_TRUE(StdPicture::LoadPicture(QDir(dir.path()).filePath("missing.bmp")).IsEmpty());
}
