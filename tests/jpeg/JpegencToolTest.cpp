// jpegenc, the benchmarks' encoder process: a PPM read into a drawing surface gives the bytes of
// encoding the same pixels in the process, whatever the width (rows read several at a time or
// one by one) and the header's comments and maximum value; bad input is
// refused without a file.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStringList>

#include <fstream>
#include <random>
#include <string>

#include "JpegTestSupport.h"

namespace {

// A picture with hard edges and noise, so that every row and channel counts in the bytes.
QImage TestPicture(int w, int h, unsigned seed) {
    QImage image(w, h, QImage::Format_RGB888);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const bool ink = ((x / 7) + (y / 5)) % 3 == 0;
            row[3 * x] = static_cast<uchar>(ink ? 20 + rng() % 40 : 200 + rng() % 56);
            row[3 * x + 1] = static_cast<uchar>((x * 3 + y) & 255);
            row[3 * x + 2] = static_cast<uchar>(ink ? rng() % 256 : 255 - (y & 127));
        }
    }
    return image;
}

// The picture as a binary PPM with the given maximum value (its samples scaled down to it) and
// header text between the numbers.
std::string Ppm(const QImage& image, int maxval, const std::string& blanks) {
    std::string out = "P6" + blanks + std::to_string(image.width()) + blanks + std::to_string(image.height()) +
                      blanks + std::to_string(maxval) + "\n";
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int i = 0; i < 3 * image.width(); ++i) out += static_cast<char>(row[i] * maxval / 255);
    }
    return out;
}

// What the picture's samples become when read back from a file of that maximum value.
QImage Rescaled(const QImage& image, int maxval) {
    QImage out = image.copy();
    for (int y = 0; y < out.height(); ++y) {
        uchar* row = out.scanLine(y);
        for (int i = 0; i < 3 * out.width(); ++i) {
            const int v = row[i] * maxval / 255;
            row[i] = static_cast<uchar>((v * 255 + maxval / 2) / maxval);
        }
    }
    return out;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int RunJpegenc(const QStringList& args) {
    return QProcess::execute(QStringLiteral(QUIZLOOM_JPEGENC), args);
}

}  // namespace

TEST(Jpegenc, GivesTheBytesOfEncodingThePixelsInProcess) {
    struct Case {
        const char* name;
        int w, h, maxval;
        const char* blanks;
    };
    const Case cases[] = {
        {"rows of an odd length", 833, 300, 255, "\n"},
        {"rows longer than one read, one at a time", 11000, 20, 255, " "},
        {"small, comments in the header", 97, 61, 255, "\n# made by hand\n"},
        {"maximum value below 255", 301, 167, 100, "\t"},
    };
    for (const Case& c : cases) {
        jpegtest::TempDir dir;
        const QImage image = TestPicture(c.w, c.h, static_cast<unsigned>(c.w));
        WriteFile(dir.File("in.ppm"), Ppm(image, c.maxval, c.blanks));
        const auto out = dir.File("out.jpg");
        ASSERT_EQ(RunJpegenc({"-q", "75", QString::fromStdString(dir.File("in.ppm").string()),
                              QString::fromStdString(out.string())}),
                  0)
            << c.name;
        const std::vector<uint8_t> expected =
            jpegtest::Encode(c.maxval == 255 ? image : Rescaled(image, c.maxval), jpegtest::EncodeSettings{});
        EXPECT_TRUE(jpegtest::ReadBytes(out) == expected) << c.name;
    }
}

TEST(Jpegenc, BadInputIsRefusedWithoutAFile) {
    jpegtest::TempDir dir;
    const std::string whole = Ppm(TestPicture(40, 30, 1), 255, "\n");
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"cut short", whole.substr(0, whole.size() - 1)},
        {"text PPM", "P3\n2 1\n255\n0 0 0 255 255 255\n"},
        {"maximum value too large", "P6\n1 1\n65535\n"},
        {"no size", "P6\n\n"},
    };
    for (const Case& c : cases) {
        WriteFile(dir.File("bad.ppm"), c.bytes);
        const auto out = dir.File("bad.jpg");
        EXPECT_EQ(RunJpegenc({QString::fromStdString(dir.File("bad.ppm").string()), QString::fromStdString(out.string())}), 1)
            << c.name;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.name;
    }
    // An existing file is left as it is.
    WriteFile(dir.File("good.ppm"), whole);
    WriteFile(dir.File("taken.jpg"), "keep");
    EXPECT_EQ(RunJpegenc({QString::fromStdString(dir.File("good.ppm").string()),
                          QString::fromStdString(dir.File("taken.jpg").string())}),
              1);
    const std::vector<uint8_t> kept = jpegtest::ReadBytes(dir.File("taken.jpg"));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep");
}
