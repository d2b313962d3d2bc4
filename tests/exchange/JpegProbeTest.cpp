// The run-time check that a picture from outside decodes cleanly as a JPEG.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "ExchangeFixture.h"
#include "JpegProbe.h"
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

}  // namespace
