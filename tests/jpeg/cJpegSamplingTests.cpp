// Sampling through the drawing layer: component sizes, colour conversion, padding, source offset.
#include <gtest/gtest.h>

#include <QPainter>

#include "JpegTestSupport.h"

using namespace jpegtest;

namespace {

QImage Solid(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(c);
    return img;
}

bool AcAllZero(const CoefVector& coefs, size_t block) {
    for (size_t k = 1; k < 64; ++k)
        if (coefs[64 * block + k] != 0) return false;
    return true;
}

}  // namespace

TEST(JpegSampling, ComponentSizes) {
    struct Case {
        int w, h;
        std::array<int, 6> f;
        size_t coefs[3];
    };
    const Case cases[] = {
        {100, 75, {2, 2, 1, 1, 1, 1}, {104 * 80, 56 * 40, 56 * 40}},  // Y 13 x 10 blocks, Cb/Cr 7 x 5
        {1, 1, {2, 2, 1, 1, 1, 1}, {64, 64, 64}},
        {17, 9, {2, 2, 1, 1, 1, 1}, {24 * 16, 16 * 8, 16 * 8}},
        {33, 17, {4, 1, 2, 1, 1, 1}, {40 * 24, 24 * 24, 16 * 24}},
        {30, 30, {1, 1, 0, 0, 0, 0}, {32 * 32, 0, 0}},
    };
    for (const Case& c : cases) {
        Surface surface(Gradient(c.w, c.h));
        cJpeg jpeg;
        jpeg.SetSamplingFrequencies(c.f[0], c.f[1], c.f[2], c.f[3], c.f[4], c.f[5]);
        ASSERT_EQ(jpeg.SampleHDC(surface.Dc(), c.w, c.h, 0, 0), 0);
        EXPECT_EQ(jpeg.Precision(), 8);
        EXPECT_EQ(jpeg.ImageWidth(), c.w);
        EXPECT_EQ(jpeg.ImageHeight(), c.h);
        for (int i = 0; i < jpeg.ComponentCount(); ++i) {
            EXPECT_EQ(jpeg.Component(i).Ci, i + 1);
            EXPECT_EQ(jpeg.Component(i).Coefficients().size(), c.coefs[i]) << c.w << "x" << c.h << " component " << i;
        }
    }
}

TEST(JpegSampling, OnePixelColourConversion) {
    struct Case {
        QColor colour;
        int y, cb, cr;  // DC at quality 100: round(8 * converted sample)
    };
    const Case cases[] = {
        {QColor(255, 255, 255), 1016, 0, 0},   // Y 127
        {QColor(0, 0, 0), -1024, 0, 0},        // Y -128
        {QColor(255, 0, 0), -414, -344, 1020},  // Y -51.755, Cb -43.03, Cr 127.5
        {QColor(0, 0, 255), -791, 1020, -166},  // Y -98.93, Cb 127.5, Cr -20.73
    };
    for (const Case& c : cases) {
        Surface surface(Solid(1, 1, c.colour));
        cJpeg jpeg;
        jpeg.Quality(100);
        ASSERT_EQ(jpeg.SampleHDC(surface.Dc(), 1, 1, 0, 0), 0);
        const int expected[3] = {c.y, c.cb, c.cr};
        for (int i = 0; i < 3; ++i) {
            const auto& coefs = jpeg.Component(i).Coefficients();
            ASSERT_EQ(coefs.size(), 64u);
            EXPECT_NEAR(coefs[0], expected[i], 1) << c.colour.name().toStdString() << " component " << i;
            EXPECT_TRUE(AcAllZero(coefs, 0)) << "a single pixel fills its whole block";
        }
    }
}

TEST(JpegSampling, PaddingRepeatsTheLastColumnAndRow) {
    // 9 x 9, white with a red last column and a blue last row (red corner): the blocks right of
    // and below the picture are flat copies of that column and row.
    QImage img = Solid(9, 9, Qt::white);
    for (int y = 0; y < 9; ++y) img.setPixelColor(8, y, QColor(255, 0, 0));
    for (int x = 0; x < 8; ++x) img.setPixelColor(x, 8, QColor(0, 0, 255));
    Surface surface(img);
    cJpeg jpeg;
    jpeg.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
    jpeg.Quality(100);
    ASSERT_EQ(jpeg.SampleHDC(surface.Dc(), 9, 9, 0, 0), 0);
    const auto& y = jpeg.Component(0).Coefficients();
    const auto& cr = jpeg.Component(2).Coefficients();
    ASSERT_EQ(y.size(), 4u * 64);
    EXPECT_TRUE(AcAllZero(y, 1));  // top right: all red
    EXPECT_NEAR(y[64], -414, 1);
    EXPECT_NEAR(cr[64], 1020, 1);
    EXPECT_TRUE(AcAllZero(y, 3));  // bottom right: the red corner repeated
    EXPECT_NEAR(y[192], -414, 1);
    EXPECT_TRUE(AcAllZero(y, 2));  // bottom left: all blue
    EXPECT_NEAR(y[128], -791, 1);
    EXPECT_TRUE(AcAllZero(y, 0));  // top left: the white part
    EXPECT_NEAR(y[0], 1016, 1);
}

TEST(JpegSampling, SourceOffsetReadsTheRectangle) {
    const QImage img = Text(45, 31);
    for (const auto& f : {std::array<int, 6>{2, 2, 1, 1, 1, 1}, std::array<int, 6>{1, 1, 0, 0, 0, 0}}) {
        Surface plain(img), embedded(img, 13, 6);
        cJpeg a, b;
        a.SetSamplingFrequencies(f[0], f[1], f[2], f[3], f[4], f[5]);
        b.SetSamplingFrequencies(f[0], f[1], f[2], f[3], f[4], f[5]);
        ASSERT_EQ(a.SampleHDC(plain.Dc(), 45, 31, 0, 0), 0);
        ASSERT_EQ(b.SampleHDC(embedded.Dc(), 45, 31, 13, 6), 0);
        for (int i = 0; i < a.ComponentCount(); ++i) EXPECT_EQ(a.Component(i).Coefficients(), b.Component(i).Coefficients()) << i;
    }
}

namespace {

// The picture at (left, top) of a larger bitmap of the given depth and row order, the rest magenta.
struct SourceBitmap {
    SourceBitmap(const QImage& picture, int left, int top, int bpp, bool topDown) {
        const QImage image = picture.convertToFormat(QImage::Format_RGB888);
        const int w = image.width() + left + 2, h = image.height() + top + 3;
        dc = gdi::CreateCompatibleDC(nullptr);
        gdi::BITMAPINFO info{};
        info.bmiHeader.biSize = 40;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = topDown ? -h : h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = static_cast<gdi::WORD>(bpp);
        void* bits = nullptr;
        bitmap = gdi::CreateDIBSection(dc, &info, gdi::DIB_RGB_COLORS, &bits);
        previous = gdi::SelectObject(dc, bitmap);
        const size_t rowBytes = gdi::DibRowBytes(w, static_cast<gdi::WORD>(bpp));
        for (int y = 0; y < h; ++y) {
            uint8_t* row = static_cast<uint8_t*>(bits) + static_cast<size_t>(topDown ? y : h - 1 - y) * rowBytes;
            for (int x = 0; x < w; ++x) {
                const bool in = x >= left && y >= top && x < left + image.width() && y < top + image.height();
                const uchar* p = in ? image.constScanLine(y - top) + 3 * (x - left) : nullptr;
                uint8_t* q = row + (bpp / 8) * x;
                q[0] = p ? p[2] : 255;
                q[1] = p ? p[1] : 0;
                q[2] = p ? p[0] : 255;
            }
        }
    }
    ~SourceBitmap() {
        gdi::SelectObject(dc, previous);
        gdi::DeleteObject(bitmap);
        gdi::DeleteDC(dc);
    }
    gdi::HDC dc = nullptr;
    gdi::HBITMAP bitmap = nullptr;
    gdi::HGDIOBJ previous = nullptr;
};

}  // namespace

// 24-bit sources are read in place, in either row order; other depths are copied into working
// bitmaps first. Every way gives the samples of the same picture.
TEST(JpegSampling, SourcesOfEitherRowOrderAndDepthGiveTheSameSamples) {
    for (const QSize size : {QSize(45, 31), QSize(520, 403)}) {
        const QImage img = Text(size.width(), size.height());
        for (const auto& f : {std::array<int, 6>{2, 2, 1, 1, 1, 1}, std::array<int, 6>{1, 1, 1, 1, 1, 1}}) {
            std::vector<CoefVector> want;
            for (const bool topDown : {false, true})
                for (const int bpp : {24, 32}) {
                    SourceBitmap source(img, 7, 5, bpp, topDown);
                    cJpeg jpeg;
                    jpeg.SetSamplingFrequencies(f[0], f[1], f[2], f[3], f[4], f[5]);
                    ASSERT_EQ(jpeg.SampleHDC(source.dc, size.width(), size.height(), 7, 5), 0);
                    for (int i = 0; i < jpeg.ComponentCount(); ++i) {
                        if (want.size() < 3) {
                            want.push_back(jpeg.Component(i).Coefficients());
                            continue;
                        }
                        EXPECT_EQ(jpeg.Component(i).Coefficients(), want[static_cast<size_t>(i)])
                            << size.width() << "x" << size.height() << " factor " << f[0] << " component " << i
                            << (topDown ? " top-down " : " bottom-up ") << bpp << "-bit";
                    }
                }
        }
    }
}

TEST(JpegSampling, ComponentPicturesBySize) {
    // With (2,2,2,2,1,1) Cb has the full size (an unscaled copy, as with 1x1 factors) and Cr the
    // half size (the stretch, as with the default factors).
    const QImage img = FlatColours(50, 34);
    Surface surface(img);
    const auto sample = [&](std::array<int, 6> f) {
        auto jpeg = std::make_unique<cJpeg>();
        jpeg->SetSamplingFrequencies(f[0], f[1], f[2], f[3], f[4], f[5]);
        EXPECT_EQ(jpeg->SampleHDC(surface.Dc(), 50, 34, 0, 0), 0);
        return jpeg;
    };
    const auto mixed = sample({2, 2, 2, 2, 1, 1});
    const auto full = sample({1, 1, 1, 1, 1, 1});
    const auto half = sample({2, 2, 1, 1, 1, 1});
    EXPECT_EQ(mixed->Component(0).Coefficients(), full->Component(0).Coefficients());
    EXPECT_EQ(mixed->Component(1).Coefficients(), full->Component(1).Coefficients());
    EXPECT_EQ(mixed->Component(2).Coefficients(), half->Component(2).Coefficients());
    EXPECT_NE(full->Component(2).Coefficients().size(), half->Component(2).Coefficients().size());
}

TEST(JpegSampling, QualityIsAppliedWhileSampling) {
    // Coefficients follow the tables of sampling time; the file carries the tables of saving time.
    const QImage img = Gradient(24, 24);
    Surface surface(img);
    cJpeg jpeg;
    jpeg.Quality(30);
    ASSERT_EQ(jpeg.SampleHDC(surface.Dc(), 24, 24, 0, 0), 0);
    const auto coarse = jpeg.Component(0).Coefficients();
    jpeg.Quality(90);
    EXPECT_EQ(jpeg.Component(0).Coefficients(), coarse);
    ASSERT_EQ(jpeg.SampleHDC(surface.Dc(), 24, 24, 0, 0), 0);
    EXPECT_NE(jpeg.Component(0).Coefficients(), coarse);
}
