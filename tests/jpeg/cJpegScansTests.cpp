// The bit writer, the block coder and the block order of the scans, read back bit by bit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "JpegTestSupport.h"
#include "jpeg/cJpegScans.h"

using namespace jpegtest;

namespace {

// A table in which symbol s has the given code and length.
HuffTableRec Table(const std::vector<std::tuple<int, int, int>>& codes) {
    HuffTableRec t{};
    t.TopBit.fill(0);
    t.Code.fill(-1);
    for (const auto& [s, code, len] : codes) {
        t.TopBit[static_cast<size_t>(s)] = 1 << (len - 1);
        t.Code[static_cast<size_t>(s)] = code;
        t.Length[static_cast<size_t>(s)] = static_cast<uint8_t>(len);
        t.CodeBits[static_cast<size_t>(s)] = static_cast<uint16_t>(code);
    }
    return t;
}

std::string BitString(const std::vector<uint8_t>& bytes, int32_t count) {
    std::string s;
    for (int32_t i = 0; i < count; ++i)
        for (int b = 7; b >= 0; --b) s += ((bytes[static_cast<size_t>(i)] >> b) & 1) ? '1' : '0';
    return s;
}

// One bit at a time, as the description of the writer reads.
struct SlowWriter {
    std::vector<uint8_t> out;
    int acc = 0, mask = 128;
    void WriteBits(int32_t T, int32_t v) {
        for (int32_t b = T; b >= 1; b /= 2) {
            if (v & b) acc |= mask;
            if (mask == 1) {
                out.push_back(static_cast<uint8_t>(acc));
                if (acc == 0xFF) out.push_back(0);
                acc = 0;
                mask = 128;
            } else {
                mask /= 2;
            }
        }
    }
    void Flush() {
        if (mask != 128) WriteBits(mask, 0xFF);
    }
};

}  // namespace

TEST(JpegScans, WriterMatchesBitByBitWriting) {
    std::mt19937 rng(5);
    for (int trial = 0; trial < 100; ++trial) {
        std::vector<uint8_t> buf(4096, 0xAA);
        int32_t pos = 3;
        JpegBitWriter w(buf.data(), buf.size(), pos);
        SlowWriter slow;
        w.ResetBits();
        const int n = static_cast<int>(rng() % 300);
        for (int i = 0; i < n; ++i) {
            const int len = static_cast<int>(rng() % 17);
            const int32_t T = len == 0 ? 0 : 1 << (len - 1);
            const int32_t v = rng() % 4 == 0 ? -1 : static_cast<int32_t>(rng());  // plenty of FF bytes
            w.WriteBits(T, v);
            slow.WriteBits(T, v);
        }
        w.FlushBits();
        slow.Flush();
        ASSERT_EQ(pos, 3 + static_cast<int32_t>(slow.out.size()));
        ASSERT_TRUE(std::equal(slow.out.begin(), slow.out.end(), buf.begin() + 3));
        EXPECT_EQ(buf[static_cast<size_t>(pos)], 0xAA);  // nothing written beyond
    }
}

TEST(JpegScans, StuffingAndFlushPadding) {
    std::vector<uint8_t> buf(16, 0);
    int32_t pos = 0;
    JpegBitWriter w(buf.data(), buf.size(), pos);
    w.ResetBits();
    w.WriteBits(128, 0xFF);  // one data byte FF
    w.WriteBits(4, 0x5);     // 101, then padded with 1s: 10111111
    w.FlushBits();
    ASSERT_EQ(pos, 3);
    EXPECT_EQ(buf[0], 0xFF);
    EXPECT_EQ(buf[1], 0x00);
    EXPECT_EQ(buf[2], 0xBF);
    w.ResetBits();
    w.FlushBits();  // nothing pending: nothing written
    EXPECT_EQ(pos, 3);
    w.WriteBits(16, 0x1F);  // 11111 + 111 padding = FF, stuffed
    w.FlushBits();
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(buf[3], 0xFF);
    EXPECT_EQ(buf[4], 0x00);
}

TEST(JpegScans, WritingPastTheBufferRaisesSubscriptError) {
    std::vector<uint8_t> buf(5, 0);
    int32_t pos = 0;
    JpegBitWriter w(buf.data(), buf.size(), pos);
    w.ResetBits();
    try {
        for (int i = 0; i < 6; ++i) w.WriteBits(128, 0x12);
        w.FlushBits();
        FAIL() << "no error";
    } catch (const JpegError& e) {
        EXPECT_EQ(e.Number(), 9);
    }
}

TEST(JpegScans, EncodeBlockSymbols) {
    // DC: category 0 -> "00", 1 -> "01", 2 -> "10", 5 -> "110"; AC: EOB "0", 0x41 "100", F0 "101",
    // 0x01 "1100", 0x02 "1101", 0xE1 "11100", 0x09 "11101", 0x18 "11110".
    const HuffTableRec dc = Table({{0, 0, 2}, {1, 1, 2}, {2, 2, 2}, {5, 6, 3}});
    const HuffTableRec ac = Table({{0x00, 0, 1}, {0x41, 4, 3}, {0xF0, 5, 3}, {0x01, 12, 4}, {0x02, 13, 4}, {0xE1, 28, 5},
                                   {0x09, 29, 5}, {0x18, 30, 5}});
    struct Case {
        std::vector<std::pair<int, int>> values;  // position, value
        int predictor;
        std::string bits;
    };
    const Case cases[] = {
        {{{0, 7}}, 7, "00" "0"},                                  // same DC, all zero: DC 0 and EOB
        {{{0, 7}, {21, 1}}, 7, "00" "101" "100" "1" "0"},         // 20 zeros, 1: F0, 0x41, bit 1, EOB
        {{{0, 6}, {1, -1}}, 7, "01" "0" "1100" "0" "0"},          // DC -1: size 1, bit 0; AC -1 likewise
        {{{0, 4}, {1, -3}}, 7, "10" "00" "1101" "00" "0"},        // -3: size 2, bits 00
        {{{0, 7}, {63, 1}}, 7, "00" "101" "101" "101" "11100" "1"},  // last value non-zero: no EOB
        {{{0, 31}}, 7, "110" "11000" "0"},                        // +24: size 5, bits 11000
        {{{0, 7}, {1, 300}}, 7, "00" "11101" "100101100" "0"},    // nine extra bits
        {{{0, 7}, {1, -300}, {3, -255}}, 7, "00" "11101" "011010011" "11110" "00000000" "0"},  // then run 1, size 8
    };
    for (const Case& c : cases) {
        int16_t block[64] = {};
        for (const auto& [k, v] : c.values) block[k] = static_cast<int16_t>(v);
        std::vector<uint8_t> buf(64, 0);
        int32_t pos = 0;
        JpegBitWriter w(buf.data(), buf.size(), pos);
        w.ResetBits();
        int32_t predictor = c.predictor;
        w.EncodeBlock(block, predictor, dc, ac);
        w.FlushBits();
        EXPECT_EQ(predictor, block[0]);
        std::string bits = c.bits, expected;
        while (bits.size() % 8) bits += '1';
        for (size_t i = 0; i < bits.size(); i += 8) {
            expected += bits.substr(i, 8);
            if (bits.substr(i, 8) == "11111111") expected += "00000000";  // stuffed
        }
        EXPECT_EQ(BitString(buf, pos), expected);
    }
}

TEST(JpegScans, PaddingBlocksOf17x9) {
    // 17 x 9 with 2x2, 1x1, 1x1: McusX 2, McusY 1; Y has 3 x 2 real blocks, the right column of
    // the second MCU is padding; Cb and Cr have 2 x 1 real blocks.
    const QImage img = Gradient(17, 9);
    Surface surface(img);
    TempDir dir;
    cJpeg jpeg;
    ASSERT_EQ(jpeg.SampleHDC(surface.Dc(), 17, 9, 0, 0), 0);
    EXPECT_EQ(jpeg.Component(0).Coefficients().size(), 6u * 64);
    EXPECT_EQ(jpeg.Component(1).Coefficients().size(), 2u * 64);
    EXPECT_EQ(jpeg.Component(2).Coefficients().size(), 2u * 64);
    ASSERT_EQ(jpeg.SaveFile(dir.File("p.jpg").string()), 0);
    const auto file = ReadBytes(dir.File("p.jpg"));
    const auto scans = Scans(file);
    ASSERT_EQ(scans.size(), 1u);
    const FileHuffTable dc0 = FindHuffTable(file, 0, 0), ac0 = FindHuffTable(file, 1, 0);
    const FileHuffTable dc1 = FindHuffTable(file, 0, 1), ac1 = FindHuffTable(file, 1, 1);
    BlockReader reader(scans[0].data);
    int predictors[3] = {0, 0, 0};
    const auto expectReal = [&](int c, int index) {
        const auto block = reader.ReadBlock(c == 0 ? dc0 : dc1, c == 0 ? ac0 : ac1);
        const auto& coefs = jpeg.Component(c).Coefficients();
        EXPECT_EQ(block[0], coefs[static_cast<size_t>(64 * index)] - predictors[c]) << c << " " << index;
        predictors[c] = coefs[static_cast<size_t>(64 * index)];
        for (int k = 1; k < 64; ++k) EXPECT_EQ(block[static_cast<size_t>(k)], coefs[static_cast<size_t>(64 * index + k)]);
    };
    const auto expectPadding = [&] {
        const auto block = reader.ReadBlock(dc0, ac0);
        EXPECT_EQ(block, std::vector<int>(64, 0));
    };
    // MCU 0: Y blocks (0,0) (0,1) (1,0) (1,1), Cb 0, Cr 0.
    expectReal(0, 0), expectReal(0, 1), expectReal(0, 3), expectReal(0, 4), expectReal(1, 0), expectReal(2, 0);
    // MCU 1: Y (0,2), padding, (1,2), padding, Cb 1, Cr 1.
    expectReal(0, 2), expectPadding(), expectReal(0, 5), expectPadding(), expectReal(1, 1), expectReal(2, 1);
    EXPECT_TRUE(reader.OnlyOnesLeft());
    EXPECT_EQ(DecodeStrict(file, false).error, "");
}

TEST(JpegScans, SingleComponentScanCodesStorageOrder) {
    // (4, 4, 1, 1, 1, 1) on 40 x 20: Y alone, in raster order of its 5 x 3 blocks, no padding.
    const QImage img = Text(40, 20);
    Surface surface(img);
    TempDir dir;
    cJpeg jpeg;
    jpeg.SetSamplingFrequencies(4, 4, 1, 1, 1, 1);
    ASSERT_EQ(jpeg.SampleHDC(surface.Dc(), 40, 20, 0, 0), 0);
    ASSERT_EQ(jpeg.SaveFile(dir.File("s.jpg").string()), 0);
    const auto file = ReadBytes(dir.File("s.jpg"));
    const auto scans = Scans(file);
    ASSERT_EQ(scans.size(), 2u);
    const auto& coefs = jpeg.Component(0).Coefficients();
    ASSERT_EQ(coefs.size(), 15u * 64);
    BlockReader reader(scans[0].data);
    int predictor = 0;
    for (int b = 0; b < 15; ++b) {
        const auto block = reader.ReadBlock(FindHuffTable(file, 0, 0), FindHuffTable(file, 1, 0));
        ASSERT_EQ(block[0], coefs[static_cast<size_t>(64 * b)] - predictor) << b;
        predictor = coefs[static_cast<size_t>(64 * b)];
        for (int k = 1; k < 64; ++k) ASSERT_EQ(block[static_cast<size_t>(k)], coefs[static_cast<size_t>(64 * b + k)]);
    }
    EXPECT_TRUE(reader.OnlyOnesLeft());
    // Cb and Cr: one block each per MCU of 32 x 32 pixels, 2 x 1 MCUs, 2 x 1 real blocks.
    BlockReader chroma(scans[1].data);
    const auto dc1 = FindHuffTable(file, 0, 1), ac1 = FindHuffTable(file, 1, 1);
    for (int i = 0; i < 4; ++i) chroma.ReadBlock(dc1, ac1);
    EXPECT_TRUE(chroma.OnlyOnesLeft());
    EXPECT_EQ(DecodeStrict(file, false).error, "");
}

TEST(JpegScans, EveryFFInTheScanIsStuffed) {
    // A noisy picture at quality 100 produces many FF data bytes.
    QImage img(64, 64, QImage::Format_RGB888);
    std::mt19937 rng(1);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64 * 3; ++x) img.scanLine(y)[x] = static_cast<uchar>(rng());
    EncodeSettings s;
    s.quality = 100;
    const auto file = Encode(img, s);
    const auto scans = Scans(file);
    ASSERT_EQ(scans.size(), 1u);
    const auto& raw = scans[0].raw;
    int ffs = 0;
    for (size_t i = 0; i < raw.size(); ++i)
        if (raw[i] == 0xFF) {
            ++ffs;
            ASSERT_LT(i + 1, raw.size());
            EXPECT_EQ(raw[i + 1], 0x00);
            ++i;
        }
    EXPECT_GT(ffs, 10);
    EXPECT_EQ(DecodeStrict(file, false).error, "");
}

TEST(JpegScans, PaddingAloneStillGetsAnEndOfBlockCode) {
    // Noise at quality 100 on 24 x 8 (2 x 1 MCUs): the three real Y blocks are all noise and
    // end in a non-zero value, so only the five padding blocks of Y need the end-of-block
    // symbol of AC table 0.
    for (unsigned seed = 1; seed < 200; ++seed) {
        QImage img(24, 8, QImage::Format_RGB888);
        std::mt19937 rng(seed);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 24 * 3; ++x) img.scanLine(y)[x] = static_cast<uchar>(rng());
        Surface surface(img);
        cJpeg jpeg;
        jpeg.Quality(100);
        ASSERT_EQ(jpeg.SampleHDC(surface.Dc(), 24, 8, 0, 0), 0);
        const auto& y = jpeg.Component(0).Coefficients();
        ASSERT_EQ(y.size(), 3u * 64);
        bool allEndNonZero = true;
        for (size_t b = 0; b < 3; ++b) allEndNonZero = allEndNonZero && y[64 * b + 63] != 0;
        if (!allEndNonZero) continue;
        TempDir dir;
        ASSERT_EQ(jpeg.SaveFile(dir.File("n.jpg").string()), 0);
        const auto file = ReadBytes(dir.File("n.jpg"));
        const FileHuffTable ac0 = FindHuffTable(file, 1, 0);
        EXPECT_NE(std::find(ac0.vals.begin(), ac0.vals.end(), 0x00), ac0.vals.end());
        EXPECT_EQ(DecodeStrict(file, false).error, "");
        return;
    }
    GTEST_SKIP() << "no seed gave blocks that all end in a non-zero value";
}
