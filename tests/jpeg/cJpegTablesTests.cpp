// Quality scaling, the zig-zag map, the float AAN transform and the quantiser.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "jpeg/cJpeg.h"

using namespace JpegTables;

namespace {

// The T.81 forward DCT of one block, in double precision: F[v][u].
void ReferenceDct(const DctBlock& in, double out[8][8]) {
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) {
            double sum = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    sum += in[y][x] * std::cos((2 * x + 1) * u * M_PI / 16) * std::cos((2 * y + 1) * v * M_PI / 16);
            const double cu = u == 0 ? M_SQRT1_2 : 1, cv = v == 0 ? M_SQRT1_2 : 1;
            out[v][u] = 0.25 * cu * cv * sum;
        }
}

void RandomBlock(std::mt19937& rng, DctBlock& b) {
    std::uniform_int_distribution<int> d(-128, 127);
    for (auto& row : b)
        for (float& v : row) v = static_cast<float>(d(rng));
}

}  // namespace

TEST(JpegTables, ZigZagOrder) {
    const ZigZagMap z = MakeZigZag();
    EXPECT_EQ(z[0][0], 0);
    EXPECT_EQ(z[1][0], 1);
    EXPECT_EQ(z[0][1], 2);
    EXPECT_EQ(z[0][2], 3);
    EXPECT_EQ(z[1][1], 4);
    EXPECT_EQ(z[2][0], 5);
    EXPECT_EQ(z[3][0], 6);
    EXPECT_EQ(z[7][7], 63);
    EXPECT_EQ(z[7][6], 61);
    EXPECT_EQ(z[6][7], 62);
    std::vector<bool> seen(64, false);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) seen[static_cast<size_t>(z[x][y])] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 64);
}

TEST(JpegTables, QualityToScale) {
    const std::pair<int, int> cases[] = {{75, 50}, {50, 100}, {100, 0}, {1, 5000}, {16, 312}, {3, 1667},
                                         {49, 102}, {7, 714}, {48, 104}, {32, 156}};
    for (const auto& [q, s] : cases) EXPECT_EQ(QualityScale(q), s) << q;
}

TEST(JpegTables, QualityToTables) {
    struct Case {
        int quality;
        std::vector<int> lum, chrom;  // first entries in zig-zag order
    };
    const Case cases[] = {
        {75, {8, 6, 6, 8, 6, 6, 8, 8}, {9, 10, 10, 12, 11, 12, 24, 14}},
        {50, {16, 12, 12, 14, 12, 10, 16, 14}, {18, 18, 18, 24, 22, 24, 48, 26}},
        {100, {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}},
        {1, {255, 255, 255, 255, 255, 255, 255, 255}, {255, 255, 255, 255, 255, 255, 255, 255}},
        // S = 312: 16*312+50 = 5042 -> 50; 11 -> 3482 -> 35 (34.82); 10 -> 3170 -> 32 (31.7)
        {16, {50, 35, 38, 44, 38, 32, 50, 44}, {54, 57, 57, 75, 66, 75, 147, 82}},
        // S = 1667: 16 -> 267.22, limited to 255; 11 -> 183.87 -> 184
        {3, {255, 184, 201, 234, 201, 167, 255, 234}, {255, 255, 255, 255, 255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        cJpeg jpeg;
        jpeg.Quality(c.quality);
        for (size_t k = 0; k < 8; ++k) {
            EXPECT_EQ(jpeg.QuantTable(0).Qk[k], c.lum[k]) << "q" << c.quality << " lum " << k;
            EXPECT_EQ(jpeg.QuantTable(1).Qk[k], c.chrom[k]) << "q" << c.quality << " chrom " << k;
        }
    }
}

TEST(JpegTables, HalvesRoundToEven) {
    // (b*S + 50)/100 exactly half way: 8.5 -> 8, 6.5 -> 6, 7.5 -> 8, 5.5 -> 6, 12.5 -> 12, 13.5 -> 14.
    const std::pair<int, int> cases[] = {{16, 8}, {12, 6}, {14, 8}, {10, 6}, {24, 12}, {26, 14}};
    for (const auto& [base, entry] : cases) EXPECT_EQ(ScaledEntry(base, 50), entry) << base;
    // Quality 50: odd bases go up by one, even ones stay.
    EXPECT_EQ(ScaledEntry(11, 100), 12);
    EXPECT_EQ(ScaledEntry(13, 100), 14);
    EXPECT_EQ(ScaledEntry(16, 100), 16);
    EXPECT_EQ(ScaledEntry(10, 100), 10);
    EXPECT_EQ(ScaledEntry(99, 0), 1);
    EXPECT_EQ(ScaledEntry(99, 5000), 255);
}

TEST(JpegTables, BadQuantizationTableIsRefused) {
    const ZigZagMap z = MakeZigZag();
    for (int bad : {0, -3, 256}) {
        QuantTableRec t;
        t.Qk.fill(10);
        t.Qk[17] = static_cast<int16_t>(bad);
        try {
            PrepareDivisors(t, 8, MakeDctScale(), z);
            ADD_FAILURE() << bad;
        } catch (const JpegError& e) {
            EXPECT_EQ(e.Number(), 1);
            EXPECT_EQ(e.Description(), "Bad Quantization Table");
        }
    }
    QuantTableRec wide;
    wide.Qk.fill(300);
    EXPECT_NO_THROW(PrepareDivisors(wide, 12, MakeDctScale(), z));
}

TEST(JpegTables, DivisorsFoldTheTransformScale) {
    const ZigZagMap z = MakeZigZag();
    const auto s = MakeDctScale();
    QuantTableRec t;
    for (int k = 0; k < 64; ++k) t.Qk[static_cast<size_t>(k)] = static_cast<int16_t>(k + 1);
    PrepareDivisors(t, 8, s, z);
    EXPECT_FLOAT_EQ(t.Divisors[0], static_cast<float>(0.125));
    EXPECT_EQ(t.Divisors[1], static_cast<float>(s[1] * s[0] / 2));  // x = 1, y = 0
    EXPECT_EQ(t.Divisors[2], static_cast<float>(s[0] * s[1] / 3));
    EXPECT_EQ(t.Divisors[63], static_cast<float>(s[7] * s[7] / 64));
}

TEST(JpegTables, ForwardDctMatchesTheDefinition) {
    std::mt19937 rng(7);
    const auto s = MakeDctScale();
    for (int trial = 0; trial < 50; ++trial) {
        DctBlock b;
        RandomBlock(rng, b);
        double ref[8][8];
        ReferenceDct(b, ref);
        ForwardDct(b);
        for (int v = 0; v < 8; ++v)
            for (int u = 0; u < 8; ++u) ASSERT_NEAR(b[v][u] * s[u] * s[v], ref[v][u], 2e-3) << u << "," << v;
    }
}

namespace {

// One 1-D pass written out step by step: every named value a float, the constants doubles, so
// a product is formed in double and rounded once where its value is named (z2 and z4 round
// product and sum together).
void LiteralPass(float* d[8]) {
    const float t0 = *d[0] + *d[7], t7 = *d[0] - *d[7], t1 = *d[1] + *d[6], t6 = *d[1] - *d[6];
    const float t2 = *d[2] + *d[5], t5 = *d[2] - *d[5], t3 = *d[3] + *d[4], t4 = *d[3] - *d[4];
    const float t10 = t0 + t3, t13 = t0 - t3, t11 = t1 + t2, t12 = t1 - t2;
    const float o0 = t10 + t11, o4 = t10 - t11;
    const float z1 = (t12 + t13) * 0.707106781186548;
    const float o2 = t13 + z1, o6 = t13 - z1;
    const float p10 = t4 + t5, p11 = t5 + t6, p12 = t6 + t7;
    const float z5 = (p10 - p12) * 0.382683432365091;
    const float z2 = 0.541196100146196 * p10 + z5;
    const float z4 = 1.30656296487638 * p12 + z5;
    const float z3 = p11 * 0.707106781186548;
    const float z11 = t7 + z3, z13 = t7 - z3;
    const float o[8] = {o0, z11 + z4, o2, z13 - z2, o4, z13 + z2, o6, z11 - z4};
    for (int i = 0; i < 8; ++i) *d[i] = o[i];
}

// Columns first, then rows.
void LiteralDct(DctBlock& b) {
    float* line[8];
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) line[y] = &b[y][x];
        LiteralPass(line);
    }
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) line[x] = &b[y][x];
        LiteralPass(line);
    }
}

}  // namespace

// The file's bytes hang on every rounding of the transform: a float constant, a product rounded
// on its own, or rows before columns each change almost every block in its last bits.
TEST(JpegTables, TransformRoundsExactlyAtEachNamedValue) {
    const ZigZagMap z = MakeZigZag();
    cJpeg jpeg;
    jpeg.Quality(100);
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> sample(-128.0f, 127.0f);
    for (int trial = 0; trial < 2000; ++trial) {
        DctBlock input;
        for (auto& row : input)
            for (float& v : row) v = trial % 2 ? sample(rng) : static_cast<float>(static_cast<int>(rng() % 256) - 128);
        DctBlock literal, scalar;
        std::memcpy(literal, input, sizeof input);
        std::memcpy(scalar, input, sizeof input);
        LiteralDct(literal);
        ForwardDct(scalar);
        ASSERT_EQ(0, std::memcmp(literal, scalar, sizeof literal)) << trial;
        int16_t expected[64], fused[64];
        QuantizeBlock(expected, 0, literal, jpeg.QuantTable(0), z);
        TransformAndQuantize(input, jpeg.QuantTable(0), fused);
        ASSERT_EQ(0, std::memcmp(expected, fused, sizeof fused)) << trial;
    }
}

TEST(JpegTables, FlatBlockQuantisesToDcOnly) {
    const ZigZagMap z = MakeZigZag();
    for (const float v : {-128.0f, -1.0f, 0.0f, 37.0f, 127.0f}) {
        cJpeg jpeg;
        DctBlock b;
        for (auto& row : b)
            for (float& x : row) x = v;
        ForwardDct(b);
        std::vector<int16_t> coefs(128, 99);
        EXPECT_EQ(QuantizeBlock(coefs.data(), 64, b, jpeg.QuantTable(0), z), 128);
        EXPECT_EQ(coefs[64], static_cast<int16_t>(std::nearbyint(8.0 * v / 8)));  // Qk[0] is 8 at quality 75
        for (int k = 65; k < 128; ++k) EXPECT_EQ(coefs[static_cast<size_t>(k)], 0) << v << " " << k;
        EXPECT_EQ(coefs[0], 99);  // nothing before p
    }
}

TEST(JpegTables, CoefficientsLandInZigZagPositions) {
    // A horizontal cosine of frequency 1 lands at position 1, a vertical one at position 2.
    const ZigZagMap z = MakeZigZag();
    cJpeg jpeg;
    jpeg.Quality(100);
    for (int direction = 0; direction < 2; ++direction) {
        DctBlock b;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                b[y][x] = static_cast<float>(100 * std::cos((2 * (direction == 0 ? x : y) + 1) * M_PI / 16));
        ForwardDct(b);
        int16_t coefs[64];
        QuantizeBlock(coefs, 0, b, jpeg.QuantTable(0), z);
        for (int k = 0; k < 64; ++k) {
            const bool expectNonZero = k == (direction == 0 ? 1 : 2);
            EXPECT_EQ(coefs[k] != 0, expectNonZero) << direction << " " << k << " " << coefs[k];
        }
        // F = 1/4 * C(0) * C(1) * 100 * (sum of cos^2 = 4) * 8 = 565.7; the table entry is 1.
        EXPECT_NEAR(coefs[direction == 0 ? 1 : 2], 566, 1);
    }
}

TEST(JpegTables, FusedPathGivesTheSameValues) {
    const ZigZagMap z = MakeZigZag();
    std::mt19937 rng(11);
    for (int q : {3, 50, 75, 100}) {
        cJpeg jpeg;
        jpeg.Quality(q);
        for (int trial = 0; trial < 200; ++trial) {
            DctBlock a, b;
            RandomBlock(rng, a);
            std::memcpy(b, a, sizeof a);
            int16_t slow[64], fast[64];
            ForwardDct(a);
            QuantizeBlock(slow, 0, a, jpeg.QuantTable(1), z);
            TransformAndQuantize(b, jpeg.QuantTable(1), fast);
            ASSERT_EQ(0, std::memcmp(slow, fast, sizeof slow)) << q;
        }
    }
}

TEST(JpegTables, QuantiserRoundsHalvesToEven) {
    const ZigZagMap z = MakeZigZag();
    QuantTableRec t;
    t.Divisors.fill(1.0f);
    DctBlock b{};
    b[0][0] = 2.5f;
    b[0][1] = 3.5f;
    b[1][0] = -2.5f;
    b[0][2] = -0.5f;
    b[2][0] = 1.49f;
    int16_t c[64];
    QuantizeBlock(c, 0, b, t, z);
    EXPECT_EQ(c[0], 2);
    EXPECT_EQ(c[1], 4);
    EXPECT_EQ(c[2], -2);
    EXPECT_EQ(c[5], 0);
    EXPECT_EQ(c[3], 1);
}

// Eight blocks transformed across lanes give each block exactly the coefficients of the scalar
// transform and quantiser, for strips wider than the eight blocks, at qualities that leave large
// coefficients (1 and 100) and the usual one, with the extremes of the sample range.
TEST(JpegTables, EightBlocksAtOnceMatchTheScalarTransform) {
    const ZigZagMap z = MakeZigZag();
    std::mt19937 rng(71);
    std::uniform_real_distribution<float> sample(-128.0f, 127.0f);
    constexpr size_t kStride = 8 * 8 + 24;  // the strip is wider than the eight blocks
    for (const int quality : {1, 50, 75, 100}) {
        cJpeg jpeg;
        jpeg.Quality(quality);
        for (int trial = 0; trial < 200; ++trial) {
            std::vector<float> strip(8 * kStride);
            for (size_t i = 0; i < strip.size(); ++i) {
                switch (trial % 4) {
                    case 0: strip[i] = sample(rng); break;
                    case 1: strip[i] = static_cast<float>(static_cast<int>(rng() % 256) - 128); break;
                    case 2: strip[i] = (i / 3) % 2 ? 127.0f : -128.0f; break;  // strongest stripes
                    default: strip[i] = (rng() % 2) ? 127.0f : -128.0f; break;
                }
            }
            for (int slot = 0; slot < 2; ++slot) {
                const QuantTableRec& table = jpeg.QuantTable(slot);
                int16_t eight[8 * 64];
                TransformAndQuantizeEight(strip.data(), kStride, table, eight);
                for (int b = 0; b < 8; ++b) {
                    DctBlock block;
                    for (int y = 0; y < 8; ++y)
                        for (int x = 0; x < 8; ++x) block[y][x] = strip[static_cast<size_t>(y) * kStride + 8 * b + x];
                    ForwardDct(block);
                    int16_t expected[64];
                    QuantizeBlock(expected, 0, block, table, z);
                    ASSERT_EQ(0, std::memcmp(expected, eight + 64 * b, sizeof expected))
                        << "quality " << quality << " trial " << trial << " table " << slot << " block " << b;
                }
            }
        }
    }
}

// A block of one value, taken without transforming it, gets the DC coefficient the transform
// gives it and nothing else: every quality, both tables, the whole range of the samples the
// conversion makes (whole levels, fractions, zero, the ends), eight flat blocks at once.
TEST(JpegTables, FlatBlocksGetTheTransformsCoefficients) {
    std::mt19937 rng(72);
    std::uniform_real_distribution<float> sample(-128.0f, 127.0f);
    constexpr size_t kStride = 8 * 8 + 8;
    for (int quality = 1; quality <= 100; ++quality) {
        cJpeg jpeg;
        jpeg.Quality(quality);
        for (int trial = 0; trial < 8; ++trial) {
            float values[8];
            std::vector<float> strip(8 * kStride, 99.0f);  // the columns past the blocks differ
            for (int b = 0; b < 8; ++b) {
                switch ((trial + b) % 4) {
                    case 0: values[b] = sample(rng); break;
                    case 1: values[b] = static_cast<float>(static_cast<int>(rng() % 256) - 128); break;
                    case 2: values[b] = (b % 2) ? 127.0f : -128.0f; break;
                    default: values[b] = (b % 2) ? 0.0f : 0.5f; break;
                }
                for (size_t y = 0; y < 8; ++y)
                    for (size_t x = 0; x < 8; ++x) strip[y * kStride + 8 * static_cast<size_t>(b) + x] = values[b];
            }
            float found[8];
            ASSERT_TRUE(EightFlatBlocks(strip.data(), kStride, found));
            for (int b = 0; b < 8; ++b) {
                float one = 0.0f;
                ASSERT_TRUE(FlatBlock(strip.data() + 8 * b, kStride, one));
                EXPECT_EQ(one, values[b]);
            }
            for (int slot = 0; slot < 2; ++slot) {
                const QuantTableRec& table = jpeg.QuantTable(slot);
                int16_t eight[8 * 64];
                TransformAndQuantizeEight(strip.data(), kStride, table, eight);
                for (int b = 0; b < 8; ++b) {
                    EXPECT_EQ(found[b], values[b]);
                    ASSERT_EQ(FlatBlockDc(values[b], table), eight[64 * b])
                        << "quality " << quality << " table " << slot << " value " << values[b];
                    for (int k = 1; k < 64; ++k) ASSERT_EQ(eight[64 * b + k], 0) << "quality " << quality << " k " << k;
                }
            }
        }
    }
}

// One sample that differs anywhere in any of the eight blocks, if only by its sign bit (-0 and
// +0), makes the group and that block not flat; the columns beside the blocks do not count.
TEST(JpegTables, ASingleDifferentSampleMakesTheBlocksNotFlat) {
    constexpr size_t kStride = 8 * 8 + 8;
    std::vector<float> strip(8 * kStride, 0.0f);
    for (size_t y = 0; y < 8; ++y) strip[y * kStride + 64] = 5.0f;  // beside the eighth block
    float found[8];
    ASSERT_TRUE(EightFlatBlocks(strip.data(), kStride, found));
    for (size_t b = 0; b < 8; ++b)
        for (size_t y = 0; y < 8; ++y)
            for (size_t x = 0; x < 8; ++x) {
                std::vector<float> changed = strip;
                changed[y * kStride + 8 * b + x] = ((x + y + b) % 2) ? -0.0f : 0.25f;
                EXPECT_FALSE(EightFlatBlocks(changed.data(), kStride, found)) << "block " << b << " at " << x << "," << y;
                float one = 0.0f;
                EXPECT_FALSE(FlatBlock(changed.data() + 8 * b, kStride, one)) << "block " << b << " at " << x << "," << y;
            }
}
