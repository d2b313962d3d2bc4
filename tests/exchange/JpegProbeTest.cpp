// The run-time check that a picture from outside decodes cleanly as a JPEG.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <atomic>
#include <thread>
#include <vector>

#include "ExchangeFixture.h"
#include "platform/JpegProbe.h"
#include "TestFolder.h"

namespace {

JpegProbe::Result Probe(const std::string& bytes) {
    return JpegProbe::ProbeBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::string Encoded(const char* format, int width = 40, int height = 30) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

TEST(JpegProbe, AGoodJpegPassesWithItsSize) {
    const JpegProbe::Result r = Probe(Encoded("JPG", 833, 569));
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.width, 833);
    EXPECT_EQ(r.height, 569);
}

TEST(JpegProbe, AnythingElseIsRefused) {
    const std::string good = SampleJpeg(3);
    const std::size_t sos = good.find("\xFF\xDA");
    ASSERT_NE(sos, std::string::npos);
    std::string hugeFrame = good;
    const std::size_t sof = hugeFrame.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    hugeFrame.replace(sof + 5, 4, "\xFF\xFF\xFF\xFF");  // 65535 x 65535
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"text", "not a picture at all"},
        {"PNG", Encoded("PNG")},
        {"BMP", Encoded("BMP")},
        {"headers only", good.substr(0, sos + 14)},
        {"cut off halfway", good.substr(0, good.size() / 2)},
        {"cut off before its end marker", good.substr(0, good.size() - 2)},
        {"a frame too large to be a question", hugeFrame},
    };
    for (const auto& [label, bytes] : cases) {
        const JpegProbe::Result r = Probe(bytes);
        EXPECT_FALSE(r.ok) << label;
        EXPECT_FALSE(r.error.empty()) << label;
    }
}

TEST(JpegProbe, FilesAreReadWithoutFollowingALinkAndWithinTheLimit) {
    TestFolder tf(false);
    const std::string good = SampleJpeg(4);
    WriteFileBytes(tf.Path() / "good.jpg", good);
    std::filesystem::create_symlink(tf.Path() / "good.jpg", tf.Path() / "link.jpg");
    EXPECT_TRUE(JpegProbe::ProbeFile(tf.Path() / "good.jpg").ok);
    EXPECT_FALSE(JpegProbe::ProbeFile(tf.Path() / "link.jpg").ok);
    EXPECT_FALSE(JpegProbe::ProbeFile(tf.Path() / "good.jpg", good.size() - 1).ok);
    EXPECT_FALSE(JpegProbe::ProbeFile(tf.Path() / "missing.jpg").ok);
}

// The probe decodes at a reduced size; every block's coded data must still be read, so damage
// anywhere in the scan (not only a missing end) is refused. The pictures are real encoded ones,
// cut or spoiled inside their entropy-coded data.
TEST(JpegProbe, DamageInsideTheCodedDataIsRefused) {
    const std::string good = Encoded("JPG", 833, 569);
    ASSERT_TRUE(Probe(good).ok);
    const std::size_t sos = good.find("\xFF\xDA");
    ASSERT_NE(sos, std::string::npos);
    const std::size_t scan = sos + 2 + ((static_cast<unsigned char>(good[sos + 2]) << 8) |
                                        static_cast<unsigned char>(good[sos + 3]));
    const std::size_t coded = good.size() - 2 - scan;  // the entropy-coded bytes before EOI
    ASSERT_GT(coded, 2000u);
    std::string flipped = good;  // a run of bytes in the middle of the scan inverted
    for (std::size_t i = scan + coded / 2; i < scan + coded / 2 + 64; ++i)
        if (flipped[i] != '\xFF' && flipped[i - 1] != '\xFF') flipped[i] = static_cast<char>(~flipped[i] & 0x7F);
    std::string marker = good;  // a stray marker in the middle of the scan
    marker[scan + coded / 2] = '\xFF';
    marker[scan + coded / 2 + 1] = '\xD3';
    const std::pair<const char*, std::string> cases[] = {
        {"cut at a quarter of its coded data", good.substr(0, scan + coded / 4)},
        {"cut just before its last coded bytes", good.substr(0, good.size() - 40)},
        {"coded bytes inverted halfway", flipped},
        {"a restart marker halfway", marker},
    };
    for (const auto& [label, bytes] : cases) {
        const JpegProbe::Result r = Probe(bytes);
        EXPECT_FALSE(r.ok) << label;
        EXPECT_FALSE(r.error.empty()) << label;
    }
}

// Pictures are checked on several threads at once.
TEST(JpegProbe, ProbesOnSeveralThreadsAgree) {
    const std::string good = Encoded("JPG", 320, 240);
    const std::string cut = good.substr(0, good.size() / 2);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                const JpegProbe::Result a = Probe(good), b = Probe(cut);
                if (!a.ok || a.width != 320 || a.height != 240 || b.ok) ++wrong;
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
