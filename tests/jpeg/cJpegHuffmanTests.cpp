// Optimal code lengths (T.81 K.2) with its tie rules and 16-bit limit, and the code table checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <vector>

#include "jpeg/cJpeg.h"

using namespace JpegHuffman;

namespace {

HuffTableRec Build(const std::map<int, int64_t>& counts, int maxSymbol = 255) {
    HuffFreq freq{};
    for (const auto& [s, n] : counts) freq[static_cast<size_t>(s)] = n;
    HuffTableRec t;
    GenerateCodeLengths(t, freq);
    BuildCodeTable(t, maxSymbol);
    return t;
}

std::string BuildError(HuffTableRec t, int maxSymbol = 255) {
    try {
        BuildCodeTable(t, maxSymbol);
    } catch (const JpegError& e) {
        return std::to_string(e.Number()) + " " + e.Description();
    }
    return "";
}

// Kraft sum of the codes in units of 2^-16, and whether they are prefix-free.
bool PrefixFree(const HuffTableRec& t, int64_t& kraft) {
    kraft = 0;
    std::vector<std::pair<int, int>> codes;
    for (int s = 0; s < 256; ++s)
        if (t.Code[static_cast<size_t>(s)] >= 0) {
            const int len = CodeLength(t, s);
            codes.push_back({t.Code[static_cast<size_t>(s)], len});
            kraft += int64_t{1} << (16 - len);
        }
    for (const auto& a : codes)
        for (const auto& b : codes)
            if (&a != &b && a.second <= b.second && (b.first >> (b.second - a.second)) == a.first) return false;
    return true;
}

}  // namespace

TEST(JpegHuffman, TwoSymbolExample) {
    const HuffTableRec t = Build({{0, 2}, {1, 1}});
    EXPECT_EQ(t.Bits[0], 1);
    EXPECT_EQ(t.Bits[1], 1);
    for (size_t L = 2; L < 16; ++L) EXPECT_EQ(t.Bits[L], 0);
    EXPECT_EQ(t.HuffVal[0], 0);
    EXPECT_EQ(t.HuffVal[1], 1);
    EXPECT_EQ(t.Code[0], 0);
    EXPECT_EQ(t.TopBit[0], 1);
    EXPECT_EQ(t.Code[1], 2);  // "10"
    EXPECT_EQ(t.TopBit[1], 2);
    for (int s = 2; s < 256; ++s) {
        EXPECT_EQ(t.Code[static_cast<size_t>(s)], -1);
        EXPECT_EQ(t.TopBit[static_cast<size_t>(s)], 0);
    }
}

TEST(JpegHuffman, SingleEndOfBlockSymbol) {
    const HuffTableRec t = Build({{0x00, 500}});
    EXPECT_EQ(t.Bits[0], 1);
    EXPECT_EQ(t.HuffVal[0], 0x00);
    EXPECT_EQ(t.Code[0], 0);
    EXPECT_EQ(CodeLength(t, 0), 1);
}

TEST(JpegHuffman, EqualCountsMergeTheLargerSymbolFirst) {
    // Symbols 3 and 7 tie at the bottom with the reserved symbol; 7 (and 256) go deeper than 3.
    const HuffTableRec t = Build({{3, 5}, {7, 5}, {9, 10}});
    EXPECT_GE(CodeLength(t, 7), CodeLength(t, 3));
    const HuffTableRec u = Build({{1, 4}, {2, 4}, {3, 4}, {4, 4}});
    for (int s = 1; s < 4; ++s) EXPECT_LE(CodeLength(u, s), CodeLength(u, s + 1)) << s;
    // HuffVal lists symbols by length, in increasing symbol order within a length.
    int64_t kraft = 0;
    EXPECT_TRUE(PrefixFree(u, kraft));
    EXPECT_LT(kraft, int64_t{1} << 16);  // the all-ones code stays unassigned
}

TEST(JpegHuffman, SkewedCountsAreLimitedTo16Bits) {
    // Fibonacci counts make the unlimited code 30 bits deep.
    std::map<int, int64_t> counts;
    int64_t a = 1, b = 1;
    for (int s = 0; s < 30; ++s) {
        counts[s] = a;
        const int64_t c = a + b;
        a = b;
        b = c;
    }
    const HuffTableRec t = Build(counts);
    int total = 0;
    for (int L = 1; L <= 16; ++L) total += t.Bits[static_cast<size_t>(L - 1)];
    EXPECT_EQ(total, 30);
    EXPECT_GT(t.Bits[15], 0);
    int64_t kraft = 0;
    EXPECT_TRUE(PrefixFree(t, kraft));
    EXPECT_LT(kraft, int64_t{1} << 16);
    for (int s = 0; s < 30; ++s) EXPECT_LE(CodeLength(t, s), 16);
    // The most frequent symbol keeps the shortest code.
    for (int s = 0; s < 29; ++s) EXPECT_LE(CodeLength(t, 29), CodeLength(t, s));
}

TEST(JpegHuffman, RandomCountsGiveValidTables) {
    std::mt19937 rng(3);
    for (int trial = 0; trial < 200; ++trial) {
        std::map<int, int64_t> counts;
        const int n = 1 + static_cast<int>(rng() % 256);
        for (int i = 0; i < n; ++i) counts[static_cast<int>(rng() % 256)] = 1 + (rng() % 3 == 0 ? rng() % 1000000 : rng() % 5);
        const HuffTableRec t = Build(counts);
        int64_t kraft = 0;
        ASSERT_TRUE(PrefixFree(t, kraft));
        ASSERT_LT(kraft, int64_t{1} << 16);
        for (const auto& [s, c] : counts) ASSERT_GT(CodeLength(t, s), 0) << s;
    }
}

TEST(JpegHuffman, InconsistentTablesAreRefused) {
    HuffTableRec good = Build({{0, 3}, {1, 2}, {5, 1}});
    EXPECT_EQ(BuildError(good), "");
    HuffTableRec allOnes{};  // two 1-bit codes: the second is all 1-bits
    allOnes.Bits[0] = 2;
    allOnes.HuffVal[0] = 0;
    allOnes.HuffVal[1] = 1;
    HuffTableRec overfull{};  // three 1-bit codes
    overfull.Bits[0] = 3;
    overfull.HuffVal = {0, 1, 2};
    HuffTableRec duplicate{};
    duplicate.Bits[1] = 2;
    duplicate.HuffVal = {4, 4};
    HuffTableRec empty{};
    HuffTableRec tooLarge{};  // a DC table may hold categories up to 11 only
    tooLarge.Bits[1] = 1;
    tooLarge.HuffVal[0] = 12;
    HuffTableRec tooMany{};
    tooMany.Bits[15] = 255;
    tooMany.Bits[14] = 2;
    for (const HuffTableRec* t : {&allOnes, &overfull, &duplicate, &empty, &tooMany})
        EXPECT_EQ(BuildError(*t), "1 Bad Huffman Table");
    EXPECT_EQ(BuildError(tooLarge, 11), "1 Bad Huffman Table");
    EXPECT_EQ(BuildError(tooLarge, 15), "");
}

TEST(JpegHuffman, CountingMatchesTheSymbolsOfABlock) {
    CoefVector coefs(128, 0);
    coefs[0] = 5;      // DC difference 5: category 3
    coefs[21] = 1;     // after 20 zeros: one 0xF0, then 0x41
    coefs[22] = -3;    // 0x02
    coefs[64] = 5;     // second block: DC difference 0
    coefs[127] = 2;    // its last AC value: run 62 -> three 0xF0, then 0xE2, no EOB
    HuffFreq dc{}, ac{};
    const int16_t dcs[2] = {coefs[0], coefs[64]};
    CountDcSingle(dcs, 2, dc);
    std::vector<uint8_t> tokens(2 * JpegTokens::kMaxBlockBytes);
    JpegTokens::TokenizeBlocks(coefs.data(), 2, tokens.data(), ac);
    EXPECT_EQ(dc[3], 1);
    EXPECT_EQ(dc[0], 1);
    EXPECT_EQ(ac[0xF0], 4);
    EXPECT_EQ(ac[0x41], 1);
    EXPECT_EQ(ac[0x02], 1);
    EXPECT_EQ(ac[0xE2], 1);
    EXPECT_EQ(ac[0x00], 1);
    int64_t total = 0;
    for (auto n : ac) total += n;
    EXPECT_EQ(total, 8);
}

TEST(JpegHuffman, InterleavedDcCountsIncludePadding) {
    // 3 x 2 real blocks of a 2 x 2 component in a 2 x 1 MCU grid: two padding blocks.
    ScanGeometry g;
    g.Hi = g.Vi = 2;
    g.BlocksX = 3;
    g.BlocksY = 2;
    g.McusX = 2;
    g.McusY = 1;
    const int16_t dcs[6] = {4, 4, 100, -1, -1, -100};  // raster order
    HuffFreq freq{};
    CountDcInterleaved(dcs, freq, g);
    // Order: 4, 4, -1, -1 | 100, pad, -100, pad -> diffs 4, 0, -5, 0 | 101, 0, -200, 0
    EXPECT_EQ(freq[3], 2);  // 4, -5
    EXPECT_EQ(freq[0], 4);
    EXPECT_EQ(freq[7], 1);  // 101
    EXPECT_EQ(freq[8], 1);  // -200
}

// The counts of an interleaved scan's DC differences against the scan order walked block by
// block: 1 x 1, 2 x 2 and other shapes, with and without padding blocks on the right and below,
// values across the whole range.
TEST(JpegHuffman, InterleavedDcCountsFollowTheScanOrderForEveryShape) {
    std::mt19937 rng(73);
    for (int trial = 0; trial < 400; ++trial) {
        ScanGeometry g;
        g.Hi = 1 + static_cast<int32_t>(rng() % 3);
        g.Vi = 1 + static_cast<int32_t>(rng() % 3);
        if (trial % 3 == 0) g.Hi = g.Vi = 2;
        if (trial % 3 == 1) g.Hi = g.Vi = 1;
        g.McusX = 1 + static_cast<int32_t>(rng() % 9);
        g.McusY = 1 + static_cast<int32_t>(rng() % 6);
        // As many real blocks as the MCUs hold, or up to one MCU's worth fewer (padding).
        g.BlocksX = std::max(1, g.McusX * g.Hi - static_cast<int32_t>(rng() % static_cast<uint32_t>(g.Hi)));
        g.BlocksY = std::max(1, g.McusY * g.Vi - static_cast<int32_t>(rng() % static_cast<uint32_t>(g.Vi)));
        std::vector<int16_t> dcs(static_cast<size_t>(g.BlocksX) * static_cast<size_t>(g.BlocksY));
        for (int16_t& v : dcs) v = static_cast<int16_t>(trial % 2 ? static_cast<int32_t>(rng() % 4096) - 2048 : static_cast<int32_t>(rng() % 7) - 3);
        HuffFreq expected{};
        int32_t predictor = 0;
        for (int32_t mr = 0; mr < g.McusY; ++mr)
            for (int32_t mc = 0; mc < g.McusX; ++mc)
                for (int32_t v = 0; v < g.Vi; ++v)
                    for (int32_t h = 0; h < g.Hi; ++h) {
                        const int32_t row = mr * g.Vi + v, col = mc * g.Hi + h;
                        if (row >= g.BlocksY || col >= g.BlocksX) {
                            ++expected[0];
                            continue;
                        }
                        const int32_t value = dcs[static_cast<size_t>(row) * static_cast<size_t>(g.BlocksX) + static_cast<size_t>(col)];
                        ++expected[static_cast<size_t>(Category(value - predictor))];
                        predictor = value;
                    }
        HuffFreq got{};
        CountDcInterleaved(dcs.data(), got, g);
        ASSERT_EQ(got, expected) << "trial " << trial << ": " << g.Hi << "x" << g.Vi << ", " << g.BlocksX << "x" << g.BlocksY
                                 << " blocks in " << g.McusX << "x" << g.McusY << " MCUs";
    }
}

namespace {

// Code lengths by the procedure as written out: a pass over all counts for each merge, keeping
// the least two (equal counts: the later symbol), then the 16-bit limit.
std::array<uint8_t, 16> ReferenceBits(HuffFreq freq, std::vector<uint8_t>& values) {
    int codesize[257] = {}, others[257];
    std::fill(std::begin(others), std::end(others), -1);
    freq[256] = 1;
    for (;;) {
        int c1 = -1, c2 = -1;
        for (int i = 0; i < 257; ++i) {
            if (freq[i] == 0) continue;
            if (c1 < 0 || freq[i] <= freq[c1]) {
                c2 = c1;
                c1 = i;
            } else if (c2 < 0 || freq[i] <= freq[c2]) {
                c2 = i;
            }
        }
        if (c2 < 0) break;
        freq[c1] += freq[c2];
        freq[c2] = 0;
        for (++codesize[c1]; others[c1] >= 0; ++codesize[c1]) c1 = others[c1];
        others[c1] = c2;
        for (++codesize[c2]; others[c2] >= 0; ++codesize[c2]) c2 = others[c2];
    }
    int count[257] = {}, maxSize = 0;
    for (int i = 0; i < 257; ++i)
        if (codesize[i]) ++count[codesize[i]], maxSize = std::max(maxSize, codesize[i]);
    for (int i = maxSize; i > 16; --i)
        while (count[i] > 0) {
            int j = i - 2;
            while (count[j] == 0) --j;
            count[i] -= 2, ++count[i - 1], count[j + 1] += 2, --count[j];
        }
    --count[std::min(maxSize, 16)];
    std::array<uint8_t, 16> bits{};
    for (int L = 1; L <= 16; ++L) bits[static_cast<size_t>(L - 1)] = static_cast<uint8_t>(count[L]);
    values.clear();
    for (int size = 1; size <= maxSize; ++size)
        for (int s = 0; s < 256; ++s)
            if (codesize[s] == size) values.push_back(static_cast<uint8_t>(s));
    return bits;
}

}  // namespace

TEST(JpegHuffman, CodeLengthsAreThoseOfMergingByPasses) {
    // Counts drawn from small ranges tie often, and so test which of equal counts goes first;
    // steep ones pass the 16-bit limit.
    std::mt19937 rng(7);
    for (int round = 0; round < 400; ++round) {
        HuffFreq freq{};
        const int symbols = 1 + static_cast<int>(rng() % 256);
        const int64_t range = round % 4 == 0 ? 3 : round % 4 == 1 ? 40 : 100000;
        for (int k = 0; k < symbols; ++k) {
            const int s = static_cast<int>(rng() % 256);
            freq[static_cast<size_t>(s)] = round % 8 == 7 ? (int64_t{1} << (k % 40)) : 1 + static_cast<int64_t>(rng() % range);
        }
        std::vector<uint8_t> values;
        const std::array<uint8_t, 16> bits = ReferenceBits(freq, values);
        HuffTableRec t;
        GenerateCodeLengths(t, freq);
        ASSERT_EQ(t.Bits, bits) << "round " << round;
        for (size_t k = 0; k < values.size(); ++k) ASSERT_EQ(t.HuffVal[k], values[k]) << "round " << round << " value " << k;
    }
}
