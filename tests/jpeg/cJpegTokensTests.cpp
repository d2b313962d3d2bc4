// The coding tokens each block is kept as between sampling and saving, and the two threads that
// sample and code a large picture: their halves must give the bytes of doing it all in one.
#include <gtest/gtest.h>

#include <sched.h>

#include <QPainter>

#include <random>

#include "JpegTestSupport.h"
#include "jpeg/JpegTokens.h"
#include "jpeg/cJpegScans.h"
#include "platform/Processors.h"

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

namespace {

// Runs the encoder on one processor: no second thread then, for sampling nor for coding.
std::vector<uint8_t> EncodeOnOneProcessor(const QImage& image, const EncodeSettings& settings) {
    cpu_set_t before, one;
    EXPECT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &before)) {
            CPU_SET(cpu, &one);
            break;
        }
    EXPECT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    std::vector<uint8_t> bytes;
    try {
        bytes = Encode(image, settings);
    } catch (...) {
        sched_setaffinity(0, sizeof before, &before);
        throw;
    }
    EXPECT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    return bytes;
}

}  // namespace

TEST(JpegThreads, HalvesGiveTheBytesOfOneThread) {
    if (Processors::Usable() < 2) GTEST_SKIP() << "one processor: no second thread to compare";
    struct Case {
        int w, h;
        std::array<int, 6> factors;
    };
    // Large enough for two threads; sizes that are not whole MCUs. The colours change on every
    // component where the sampling threads meet (the middle MCU row), and the blocks the second
    // half's DC prediction starts from (the right end of the rows just above) differ from their
    // neighbours to the left and above.
    const Case cases[] = {
        {641, 481, {2, 2, 1, 1, 1, 1}},  // one interleaved scan
        {1000, 700, {4, 4, 1, 1, 1, 1}},  // Y in a scan of its own, coded in two halves of block rows
        {700, 333, {1, 1, 0, 0, 0, 0}},  // grey: one component
    };
    for (const Case& c : cases) {
        const int mcuRows = (c.h + 8 * c.factors[1] - 1) / (8 * c.factors[1]);
        const int meet = mcuRows / 2 * 8 * c.factors[1];
        QImage image(c.w, c.h, QImage::Format_RGB888);
        image.fill(QColor(30, 160, 220));
        QPainter painter(&image);
        painter.fillRect(0, meet, c.w, c.h - meet, QColor(240, 40, 90));
        painter.fillRect(c.w - 5, 0, 5, c.h, QColor(250, 230, 0));
        painter.fillRect(2 * c.w / 3, meet - 5, c.w, 10, QColor(10, 250, 10));
        painter.end();
        EncodeSettings settings;
        std::copy(c.factors.begin(), c.factors.end(), settings.factors);
        const std::vector<uint8_t> threaded = Encode(image, settings);
        EXPECT_EQ(threaded, EncodeOnOneProcessor(image, settings)) << c.w << "x" << c.h << " s" << c.factors[0] << c.factors[1];
        EXPECT_EQ(DecodeStrict(threaded, false).error, "");
    }
}

TEST(JpegThreads, SavingTwiceAfterThreadedSamplingGivesTheSameFile) {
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
