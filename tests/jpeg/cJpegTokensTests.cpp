// The coding tokens each block is kept as between sampling and saving.
#include <gtest/gtest.h>

#include "JpegTestSupport.h"
#include "jpeg/JpegTokens.h"
#include "jpeg/cJpegScans.h"

using namespace jpegtest;

namespace {

struct TokenCase {
    const char* name;
    std::vector<std::pair<int, int>> values;  // zig-zag position (1..63), value
    bool allNonZero = false;                  // every AC value non-zero, 11 bits wide
};

}  // namespace

TEST(JpegTokens, BlocksComeBackFromTheirTokens) {
    const TokenCase cases[] = {
        {"empty", {}},
        {"last value only", {{63, -1}}},
        {"runs of 16 and more", {{17, 3}, {50, -2}}},
        {"eight and nine bits", {{1, 255}, {2, -255}, {3, 256}, {4, -256}, {5, 511}, {6, -512}}},
        {"widest values", {{1, 2047}, {2, -2047}, {3, 1024}, {62, -1024}}},
        {"one bit", {{1, 1}, {2, -1}, {40, 1}}},
        {"worst case", {}, true},
    };
    for (const TokenCase& c : cases) {
        int16_t block[64] = {};
        block[0] = 123;
        for (const auto& [k, v] : c.values) block[k] = static_cast<int16_t>(v);
        if (c.allNonZero)
            for (int k = 1; k < 64; ++k) block[k] = static_cast<int16_t>(k % 2 ? 2047 - k : k - 2047);
        std::vector<uint8_t> tokens(JpegTokens::kMaxBlockBytes + 8, 0xA5);
        HuffFreq freq{};
        const uint8_t* end = JpegTokens::TokenizeBlocks(block, 1, tokens.data(), freq);
        const size_t used = static_cast<size_t>(end - tokens.data());
        EXPECT_LE(used, JpegTokens::kMaxBlockBytes) << c.name;
        for (size_t i = used; i < tokens.size(); ++i) ASSERT_EQ(tokens[i], 0xA5) << c.name << ": written past the end";
        int16_t back[64];
        back[0] = 123;
        EXPECT_EQ(JpegTokens::DecodeBlock(tokens.data(), back), end) << c.name;
        for (int k = 0; k < 64; ++k) EXPECT_EQ(back[k], block[k]) << c.name << " position " << k;
        // One counted symbol per non-zero value, one per run of 16 zeros before one, and the
        // end of block unless the last value is non-zero.
        int64_t symbols = 0, expected = block[63] == 0 ? 1 : 0;
        for (auto n : freq) symbols += n;
        for (int k = 1, next = 1; k < 64; ++k)
            if (block[k] != 0) {
                expected += 1 + (k - next) / 16;
                next = k + 1;
            }
        EXPECT_EQ(symbols, expected) << c.name;
        EXPECT_EQ(freq[0x00], block[63] == 0 ? 1 : 0) << c.name;
    }
}

// The tokens outlive a save: saving again, with another comment or the same, codes them again.
TEST(JpegTokens, SavingTwiceGivesTheSameFile) {
    const QImage image = Text(833, 569);
    Surface surface(image);
    TempDir dir;
    cJpeg jpeg;
    ASSERT_EQ(jpeg.SampleHDC(surface.Dc(), 833, 569, 0, 0), 0);
    ASSERT_EQ(jpeg.SaveFile(dir.File("a.jpg").string()), 0);
    jpeg.Comment("saved again");
    ASSERT_EQ(jpeg.SaveFile(dir.File("b.jpg").string()), 0);
    jpeg.Comment("");
    ASSERT_EQ(jpeg.SaveFile(dir.File("c.jpg").string()), 0);
    EXPECT_EQ(ReadBytes(dir.File("a.jpg")), ReadBytes(dir.File("c.jpg")));
    EXPECT_NE(ReadBytes(dir.File("a.jpg")), ReadBytes(dir.File("b.jpg")));
    EXPECT_EQ(DecodeStrict(ReadBytes(dir.File("b.jpg")), false).error, "");
}
