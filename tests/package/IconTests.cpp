// The program's icon: the SVG draws its letters as outlines, so that it looks the same whatever
// fonts are installed, and the build renders it to a PNG for every size the menus ask for.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

namespace {

const int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

QString PngOfSize(int size) {
    return QStringLiteral(QUIZLOOM_ICON_PNG_DIR "/%1x%1/apps/quizloom.png").arg(size);
}

bool Near(QRgb pixel, QColor colour) {
    return qAlpha(pixel) > 200 && std::abs(qRed(pixel) - colour.red()) < 40 &&
           std::abs(qGreen(pixel) - colour.green()) < 40 && std::abs(qBlue(pixel) - colour.blue()) < 40;
}

// Share of the pixels inside a rectangle (given on the 64-unit grid of the SVG) near a colour.
double Share(const QImage& image, QColor colour, double x0, double y0, double x1, double y1) {
    const double scale = image.width() / 64.0;
    int near = 0, all = 0;
    for (int y = int(y0 * scale); y < int(y1 * scale); ++y)
        for (int x = int(x0 * scale); x < int(x1 * scale); ++x, ++all)
            if (Near(image.pixel(x, y), colour)) ++near;
    return all ? double(near) / all : 0.0;
}

}  // namespace

TEST(Icon, SvgDrawsItsLettersAsOutlines) {
    QFile file(QUIZLOOM_ICON_SVG);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(svg.contains("<text")) << "the icon's letters depend on the installed fonts";
    EXPECT_FALSE(svg.contains("<tspan"));
    EXPECT_FALSE(svg.contains("font-"));
    EXPECT_TRUE(svg.contains("<path"));
}

TEST(Icon, PngAtEverySizeShowsTheScreenWithItsLetters) {
    const QColor blue(0x2f, 0x6f, 0xb0), white(Qt::white);
    for (int size : kSizes) {
        SCOPED_TRACE(size);
        const QImage image(PngOfSize(size));
        ASSERT_FALSE(image.isNull()) << PngOfSize(size).toStdString();
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_TRUE(image.hasAlphaChannel());
        // Outside the drawing: transparent, not a white or black square.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(size - 1, 0)), 0);
        // The frame of the screen is blue.
        EXPECT_TRUE(Near(image.pixel(size * 6 / 64, size / 2), blue));
        if (size < 32) continue;  // too few pixels for the letters to be told apart
        // The white screen holds the blue letters: the Q on its left half, the question mark on
        // its right half.
        const double left = Share(image, blue, 12, 18, 32, 42), right = Share(image, blue, 32, 18, 52, 42);
        EXPECT_GT(left, 0.12);
        EXPECT_GT(right, 0.06);
        EXPECT_LT(left + right, 1.0);
        EXPECT_GT(Share(image, white, 12, 18, 52, 42), 0.4);
    }
}
