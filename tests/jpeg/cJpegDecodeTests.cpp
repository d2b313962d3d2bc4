// Real decoding with libjpeg: every file decodes without a warning and matches its source.
#include <gtest/gtest.h>

#include <random>

#include "JpegTestSupport.h"

using namespace jpegtest;

namespace {

// Checks the encoder by decoding its files with libjpeg. The parameterised test crosses pictures
// with sampling layouts, encodes each source at three qualities and wants a PSNR close to that of
// a file libjpeg wrote from the same settings. The random test draws sizes, factors and qualities,
// and asks only for clean decoding and the right dimensions. In the first test a picture case
// becomes pixels in Make, while the six factors of a sampling case are copied into the encoder
// settings; both also supply the test names and failure messages.
enum class Kind { Flat, Gradient, Text, Question, Desktop };

struct ImageCase {
    Kind kind;
    int w, h;
};

// f holds a horizontal and a vertical factor for each of three components in turn, so component c
// reads f[2 * c] and f[2 * c + 1]. A zero in f[2] marks a grayscale case.
struct SamplingCase {
    const char* name;
    std::array<int, 6> f;
};

const SamplingCase kSamplings[] = {
    {"2x2", {2, 2, 1, 1, 1, 1}}, {"1x1", {1, 1, 1, 1, 1, 1}}, {"2x1", {2, 1, 1, 1, 1, 1}},
    {"4x4", {4, 4, 1, 1, 1, 1}}, {"gray", {1, 1, 0, 0, 0, 0}},
};

QImage Make(const ImageCase& c) {
    switch (c.kind) {
    case Kind::Flat: return FlatColours(c.w, c.h);
    case Kind::Gradient: return Gradient(c.w, c.h);
    case Kind::Text: return Text(c.w, c.h);
    // The corpus pictures ignore w and h, which is why the test takes its dimensions from the
    // source image and not from the case.
    case Kind::Question: return Corpus("question-833x569.png");
    case Kind::Desktop: return Corpus("desktop-1920x1080.png");
    }
    return {};
}

const char* KindName(Kind k);
// gtest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of the type
// it prints.
void PrintTo(const ImageCase& c, std::ostream* os);
void PrintTo(const SamplingCase& c, std::ostream* os) { *os << c.name; }

const char* KindName(Kind k) {
    switch (k) {
    case Kind::Flat: return "flat";
    case Kind::Gradient: return "gradient";
    case Kind::Text: return "text";
    case Kind::Question: return "question";
    case Kind::Desktop: return "desktop";
    }
    return "";
}

// Chroma is sampled from a stretch of the whole picture to the component's size; when that is
// not a whole-number ratio the samples drift against the decoder's grid, which on steep
// gradients costs much more than any encoder of whole-number ratios loses.
bool ChromaAligned(int w, int h, const std::array<int, 6>& f) {
    if (f[2] == 0) return true;
    const int maxH = std::max({f[0], f[2], f[4]}), maxV = std::max({f[1], f[3], f[5]});
    for (int c = 0; c < 3; ++c) {
        const int hi = f[static_cast<size_t>(2 * c)], vi = f[static_cast<size_t>(2 * c + 1)];
        // A remainder means the component's exact size is not whole. At 833 wide with 2x2 luma and
        // 1x1 chroma, 1 * 833 % 2 is 1, so the case counts as drifting; 1920x1080 with 4x4 luma
        // leaves 0 both ways and stays aligned.
        if ((hi * w) % maxH != 0 || (vi * h) % maxV != 0) return false;
    }
    return true;
}

void PrintTo(const ImageCase& c, std::ostream* os) { *os << KindName(c.kind) << " " << c.w << "x" << c.h; }

}  // namespace

class JpegDecode : public ::testing::TestWithParam<std::tuple<ImageCase, SamplingCase>> {};

// Each file is decoded twice (pixels, and luma only) and compared with the source; libjpeg's
// own encoder at the same quality, factors and float DCT gives the yardstick. A wrong
// transform, table, zig-zag order or padding loses far more than the allowances.
TEST_P(JpegDecode, MatchesTheSource) {
    const auto& [image, sampling] = GetParam();
    const QImage source = Make(image);
    const bool gray = sampling.f[2] == 0;
    const bool aligned = ChromaAligned(source.width(), source.height(), sampling.f);
    for (int quality : {10, 75, 100}) {
        EncodeSettings s;
        std::copy(sampling.f.begin(), sampling.f.end(), s.factors);
        s.quality = quality;
        const auto file = Encode(source, s);
        const auto reference = EncodeWithLibjpeg(source, s);
        const std::string where = std::string(KindName(image.kind)) + " " + std::to_string(source.width()) + "x" +
                                  std::to_string(source.height()) + " " + sampling.name + " q" + std::to_string(quality);

        const Decoded luma = DecodeStrict(file, true), refLuma = DecodeStrict(reference, true);
        // A decode error or wrong size ends this case at once, because a PSNR against such a
        // picture would mean nothing.
        ASSERT_EQ(luma.error, "") << where;
        ASSERT_EQ(luma.width, source.width()) << where;
        ASSERT_EQ(luma.height, source.height()) << where;
        const double lumaPsnr = PsnrLuma(source, luma), lumaRef = PsnrLuma(source, refLuma);
        // The bound moves with the content: if libjpeg reaches 35.0 dB, 33.5 is enough.
        EXPECT_GE(lumaPsnr, lumaRef - 1.5) << where;

        double rgbPsnr = 0, rgbRef = 0;
        if (!gray) {
            const Decoded rgb = DecodeStrict(file, false), refRgb = DecodeStrict(reference, false);
            ASSERT_EQ(rgb.error, "") << where;
            rgbPsnr = PsnrRgb(source, rgb);
            rgbRef = PsnrRgb(source, refRgb);
            EXPECT_GE(rgbPsnr, rgbRef - (aligned ? 1.5 : 12.0)) << where;
            // A fixed floor backs up the relative bound, which becomes weak under drift: with a
            // reference of 20 dB at quality 75, 20 - 12 would let 8 dB pass, but 14 is still
            // required.
            EXPECT_GE(rgbPsnr, quality == 10 ? 10.0 : 14.0) << where;
        }
        if (std::getenv("JPEG_TEST_VERBOSE"))
            std::printf("%s luma %.2f ref %.2f d %.2f rgb %.2f ref %.2f d %.2f%s\n", where.c_str(), lumaPsnr, lumaRef,
                        lumaPsnr - lumaRef, rgbPsnr, rgbRef, rgbPsnr - rgbRef, aligned ? "" : " (drift)");
    }
}

namespace {
std::vector<ImageCase> ImageCases() {
    std::vector<ImageCase> out;
    // Three generated kinds in six sizes, plus two corpus pictures, make 20 images and, with five
    // samplings, 100 tests. Sizes such as 7x9 and 17x9 do not fill their 8x8 blocks, so edge
    // padding is exercised.
    for (Kind k : {Kind::Flat, Kind::Gradient, Kind::Text})
        for (auto [w, h] : {std::pair{1, 1}, {7, 9}, {8, 8}, {17, 9}, {833, 569}, {1920, 1080}}) out.push_back({k, w, h});
    out.push_back({Kind::Question, 833, 569});
    out.push_back({Kind::Desktop, 1920, 1080});
    return out;
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(JpegImages, JpegDecode, ::testing::Combine(::testing::ValuesIn(ImageCases()), ::testing::ValuesIn(kSamplings)),
                         [](const auto& info) {
                             // gtest wants unique names made of letters, digits and underscores,
                             // for example text_17x9_2x2.
                             const ImageCase& i = std::get<0>(info.param);
                             return std::string(KindName(i.kind)) + "_" + std::to_string(i.w) + "x" + std::to_string(i.h) + "_" +
                                    std::get<1>(info.param).name;
                         });

TEST(JpegRandom, RandomSizesAndFactorsDecode) {
    // The fixed seed makes a failing trial come back on the next run with the same standard
    // library.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> size(1, 300), factor(1, 4), pick(0, 9);
    for (int trial = 0; trial < 150; ++trial) {
        // About one trial in ten takes a side of 1 to 9, so pictures around the size of a single
        // block turn up regularly.
        const int w = pick(rng) == 0 ? 1 + static_cast<int>(rng() % 9) : size(rng);
        const int h = pick(rng) == 0 ? 1 + static_cast<int>(rng() % 9) : size(rng);
        EncodeSettings s;
        for (int& f : s.factors) f = factor(rng);
        // All four chroma factors are cleared together, since a mixture of zero and non-zero ones
        // is refused with an error.
        if (pick(rng) == 0) s.factors[2] = s.factors[3] = s.factors[4] = s.factors[5] = 0;
        s.quality = 1 + static_cast<int>(rng() % 100);
        const QImage img = trial % 3 == 0 ? Text(w, h) : trial % 3 == 1 ? Gradient(w, h) : FlatColours(w, h);
        const auto file = Encode(img, s);
        const std::string where = std::to_string(w) + "x" + std::to_string(h) + " factors " + std::to_string(s.factors[0]) +
                                  std::to_string(s.factors[1]) + std::to_string(s.factors[2]) + std::to_string(s.factors[3]) +
                                  std::to_string(s.factors[4]) + std::to_string(s.factors[5]) + " q" + std::to_string(s.quality);
        int dw = 0, dh = 0;
        // The raw decode runs for every trial, including ratios such as 3 to 2 that rule out the
        // pixel decode below.
        ASSERT_EQ(DecodeRawStrict(file, dw, dh), "") << where;
        EXPECT_EQ(dw, w) << where;
        EXPECT_EQ(dh, h) << where;
        // Whole-number ratios can also be decoded to pixels by libjpeg.
        bool integral = true;
        const bool gray = s.factors[2] == 0;
        if (!gray) {
            const int maxH = std::max({s.factors[0], s.factors[2], s.factors[4]});
            const int maxV = std::max({s.factors[1], s.factors[3], s.factors[5]});
            // Factors 4, 2, 1 pass, while 4 and 3 fail because 4 % 3 is 1. Grayscale must not get
            // here, as its zero factors would be divisors.
            for (int c = 0; c < 3; ++c) integral = integral && maxH % s.factors[2 * c] == 0 && maxV % s.factors[2 * c + 1] == 0;
        }
        if (integral) {
            const Decoded d = DecodeStrict(file, gray);
            ASSERT_EQ(d.error, "") << where;
            EXPECT_EQ(d.width, w);
            EXPECT_EQ(d.height, h);
        }
    }
}
