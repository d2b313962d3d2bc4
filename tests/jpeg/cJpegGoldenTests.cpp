// The encoder's output pinned byte for byte: SHA-256 of the files written for pictures made
// here from integer arithmetic and a seeded generator (no fonts, no files), over sizes, sampling
// factors, qualities and comments. Speed work on the encoder must leave every one unchanged.
//
// QUIZLOOM_JPEG_GOLDEN_PRINT=1 prints the table as the encoder now writes it, for the day the
// bytes are meant to change.
#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "JpegTestSupport.h"

using namespace jpegtest;

namespace {

// xorshift32: the same sequence on every platform.
struct Random {
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed ? seed : 1) {}
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

uchar Clamp(int v) { return static_cast<uchar>(std::clamp(v, 0, 255)); }

void Put(QImage& img, int x, int y, int r, int g, int b) {
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return;
    uchar* p = img.scanLine(y) + 3 * x;
    p[0] = Clamp(r);
    p[1] = Clamp(g);
    p[2] = Clamp(b);
}

void FillRect(QImage& img, int x0, int y0, int w, int h, int r, int g, int b) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) Put(img, x, y, r, g, b);
}

QImage Blank(int w, int h, int r, int g, int b) {
    QImage img(w, h, QImage::Format_RGB888);
    FillRect(img, 0, 0, w, h, r, g, b);
    return img;
}

// Linear ramps in each channel, meeting at the corners.
QImage RampPicture(int w, int h) {
    QImage img = Blank(w, h, 0, 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Put(img, x, y, 255 * x / std::max(1, w - 1), 255 * y / std::max(1, h - 1),
                255 - 255 * (x + y) / std::max(1, w + h - 2));
    return img;
}

// Every byte drawn from the generator: the worst case for the coder.
QImage NoisePicture(int w, int h) {
    QImage img = Blank(w, h, 0, 0, 0);
    Random rnd(0x5EED1234u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Put(img, x, y, rnd.Below(256), rnd.Below(256), rnd.Below(256));
    return img;
}

// A screenshot of a question: light background, a title bar, coloured buttons, 1-px rules and
// frames, and lines of "glyphs" made of 1-px strokes in dark and coloured ink.
QImage TextPicture(int w, int h) {
    QImage img = Blank(w, h, 255, 255, 255);
    Random rnd(0x7E47u);
    FillRect(img, 0, 0, w, std::min(h, 22), 0, 84, 166);                    // title bar
    FillRect(img, 0, std::min(h, 22), w, 1, 160, 160, 160);                 // its rule
    for (int b = 0; b < 3; ++b)                                             // buttons
        FillRect(img, w - 90 * (b + 1), h - 30, 80, 22, 225, 225, 225);
    for (int x = 0; x < w; ++x) Put(img, x, h - 40, 200, 200, 200);        // a rule above them
    int inkR = 0, inkG = 0, inkB = 0;
    for (int line = 30; line + 12 < h - 44; line += 19) {
        int x = 8 + rnd.Below(12);
        if (rnd.Below(7) == 0) {
            inkR = 190, inkG = 20, inkB = 20;  // a red line of text
        } else {
            inkR = inkG = inkB = rnd.Below(3) * 20;
        }
        while (x + 10 < w - 8) {
            const int word = 2 + rnd.Below(9);
            for (int c = 0; c < word && x + 10 < w - 8; ++c) {
                const int cw = 5 + rnd.Below(4), top = line + (rnd.Below(4) == 0 ? 0 : 3);
                const int strokes = 2 + rnd.Below(3);
                for (int s = 0; s < strokes; ++s) {
                    if (rnd.Below(2) == 0) {
                        const int sx = x + rnd.Below(cw);
                        FillRect(img, sx, top, 1, line + 11 - top, inkR, inkG, inkB);  // vertical stroke
                    } else {
                        const int sy = top + rnd.Below(line + 11 - top);
                        FillRect(img, x, sy, cw, 1, inkR, inkG, inkB);  // horizontal stroke
                    }
                }
                if (rnd.Below(5) == 0) Put(img, x + cw - 1, line + 12, inkR + 90, inkG + 90, inkB + 90);  // grey fringe
                x += cw + 1;
            }
            x += 5 + rnd.Below(3);
        }
    }
    // A frame round a figure with a coloured fill.
    if (w > 40 && h > 40) {
        const int fx = w / 2, fy = h / 3, fw = w / 4, fh = h / 4;
        FillRect(img, fx, fy, fw, fh, 250, 240, 200);
        FillRect(img, fx, fy, fw, 1, 0, 0, 0);
        FillRect(img, fx, fy + fh - 1, fw, 1, 0, 0, 0);
        FillRect(img, fx, fy, 1, fh, 0, 0, 0);
        FillRect(img, fx + fw - 1, fy, 1, fh, 0, 0, 0);
    }
    return img;
}

// A photograph stand-in: smooth colour fields with soft bright patches and grain.
QImage PhotoPicture(int w, int h) {
    QImage img = Blank(w, h, 0, 0, 0);
    Random rnd(0xF070u);
    struct Patch {
        int cx, cy, radius, r, g, b;
    };
    const Patch patches[3] = {{w / 4, h / 3, std::max(2, w / 3), 120, 60, -40},
                              {3 * w / 4, h / 2, std::max(2, w / 4), -50, 90, 30},
                              {w / 2, 5 * h / 6, std::max(2, h / 2), 40, -30, 110}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int sx = 1024 * x / std::max(1, w), sy = 1024 * y / std::max(1, h);
            int r = 70 + sx / 8 + (sx * sy >> 14), g = 90 + sy / 10, b = 150 - sx / 12 + sy / 16;
            for (const Patch& p : patches) {
                const int64_t dx = x - p.cx, dy = y - p.cy, r2 = static_cast<int64_t>(p.radius) * p.radius;
                const int64_t d2 = dx * dx + dy * dy;
                if (d2 < r2) {
                    const int64_t wgt = (r2 - d2) * 256 / r2;
                    r += static_cast<int>(p.r * wgt / 256);
                    g += static_cast<int>(p.g * wgt / 256);
                    b += static_cast<int>(p.b * wgt / 256);
                }
            }
            const int grain = rnd.Below(13) - 6;
            Put(img, x, y, r + grain, g + grain + rnd.Below(5) - 2, b + grain);
        }
    return img;
}

enum class Kind { Ramp, Noise, Text, Photo };

QImage Picture(Kind kind, int w, int h) {
    switch (kind) {
        case Kind::Ramp: return RampPicture(w, h);
        case Kind::Noise: return NoisePicture(w, h);
        case Kind::Text: return TextPicture(w, h);
        case Kind::Photo: return PhotoPicture(w, h);
    }
    return {};
}

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Ramp: return "ramp";
        case Kind::Noise: return "noise";
        case Kind::Text: return "text";
        case Kind::Photo: return "photo";
    }
    return "?";
}

const char* EnumName(Kind kind) {
    switch (kind) {
        case Kind::Ramp: return "Ramp";
        case Kind::Noise: return "Noise";
        case Kind::Text: return "Text";
        case Kind::Photo: return "Photo";
    }
    return "?";
}

struct GoldenCase {
    Kind kind;
    int w, h;
    int factors[6];
    int quality;
    const char* comment;
    const char* sha256;
};

// A comment with characters of code page 1252 beyond ASCII, and a long one.
constexpr const char* kComment = "Question 12: caf\xC3\xA9 \xE2\x82\xAC 5 \xE2\x80\x94 answer key";

std::string CaseName(const GoldenCase& c) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s %dx%d s%d%d%d%d%d%d q%d%s", KindName(c.kind), c.w, c.h, c.factors[0],
                  c.factors[1], c.factors[2], c.factors[3], c.factors[4], c.factors[5], c.quality,
                  c.comment[0] ? " comment" : "");
    return buf;
}

#include "cJpegGoldenHashes.inc"

std::string Sha256(const std::vector<uint8_t>& bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

}  // namespace

TEST(JpegGolden, OutputBytesAreUnchanged) {
    const bool print = std::getenv("QUIZLOOM_JPEG_GOLDEN_PRINT") != nullptr;
    ASSERT_GT(std::size(kGoldenCases), 50u);
    QImage picture;
    Kind lastKind{};
    int lastW = -1, lastH = -1;
    for (const GoldenCase& c : kGoldenCases) {
        if (c.kind != lastKind || c.w != lastW || c.h != lastH) {
            picture = Picture(c.kind, c.w, c.h);
            lastKind = c.kind;
            lastW = c.w;
            lastH = c.h;
        }
        EncodeSettings settings;
        std::copy(std::begin(c.factors), std::end(c.factors), settings.factors);
        settings.quality = c.quality;
        settings.comment = c.comment;
        const std::vector<uint8_t> file = Encode(picture, settings);
        const std::string hash = Sha256(file);
        if (print) {
            std::printf("    {Kind::%s, %d, %d, {%d, %d, %d, %d, %d, %d}, %d, %s, \"%s\"},\n", EnumName(c.kind), c.w, c.h, c.factors[0], c.factors[1], c.factors[2], c.factors[3], c.factors[4], c.factors[5],
                        c.quality, c.comment[0] ? "kComment" : "\"\"", hash.c_str());
        }
        EXPECT_EQ(hash, c.sha256) << CaseName(c) << " (" << file.size() << " bytes)";
    }
}

// The pictures themselves are part of what is pinned: a change to a generator would make the
// hashes above fail for a reason that has nothing to do with the encoder.
TEST(JpegGolden, PicturesAreTheOnesHashed) {
    struct PictureCase {
        Kind kind;
        int w, h;
        const char* sha256;
    };
    const PictureCase cases[] = {
#include "cJpegGoldenPictures.inc"
    };
    const bool print = std::getenv("QUIZLOOM_JPEG_GOLDEN_PRINT") != nullptr;
    for (const PictureCase& c : cases) {
        const QImage img = Picture(c.kind, c.w, c.h);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (int y = 0; y < img.height(); ++y)
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(img.constScanLine(y)), 3 * img.width()));
        const std::string hex = hash.result().toHex().toStdString();
        if (print) std::printf("        {Kind::%s, %d, %d, \"%s\"},\n", EnumName(c.kind), c.w, c.h, hex.c_str());
        EXPECT_EQ(hex, c.sha256) << KindName(c.kind) << " " << c.w << "x" << c.h;
    }
}
