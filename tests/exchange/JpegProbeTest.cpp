// The run-time check that a picture from outside decodes cleanly as a JPEG.
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <QBuffer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <QImage>
#include <atomic>
#include <thread>
#include <vector>

#include "ExchangeFixture.h"
#include "platform/JpegProbe.h"
#include "platform/PictureMark.h"
#include "TestFolder.h"
#include "TestJpegs.h"

namespace fs = std::filesystem;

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

// Files from cameras, phones, scanners and editors come with quirks that libjpeg-turbo decodes
// through with a warning, and with damage it decodes through as well, filling in what is lost.
// What decodes whole is accepted (and must show as it is drawn where Qt draws pictures: the test
// sheet, the browser, the review); what lacks data or holds data that do not decode is refused,
// with the reason.
TEST(JpegProbe, RealWorldQuirksAreAcceptedAndDamageIsRefusedWithItsReason) {
    using TestJpegs::Colours;
    using TestJpegs::JpegFixture;
    const auto make = [](auto tweak) {
        JpegFixture form;
        tweak(form);
        return TestJpegs::Encode(form);
    };
    const std::string plain = TestJpegs::Encode({});
    const std::string progressive = make([](JpegFixture& s) { s.progressive = true; });
    const std::string restarts = make([](JpegFixture& s) { s.restartRows = 1; });
    const std::size_t eoi = plain.size() - 2;
    ASSERT_EQ(plain.substr(eoi), "\xFF\xD9");
    const std::size_t dht = TestJpegs::FindMarker(plain, 0xC4);
    const std::size_t sos = TestJpegs::FindMarker(plain, 0xDA);
    const std::size_t lastScan = progressive.rfind("\xFF\xDA");
    const std::size_t firstRestart = TestJpegs::FindMarker(restarts, 0xD0);
    ASSERT_NE(dht, std::string::npos);
    ASSERT_NE(sos, std::string::npos);
    ASSERT_NE(firstRestart, std::string::npos);
    ASSERT_GT(lastScan, TestJpegs::FindMarker(progressive, 0xDA));
    const auto patched = [](std::string bytes, std::size_t at, char value) {
        bytes[at] = value;
        return bytes;
    };
    // A sequential scan names the whole spectrum (Ss 0, Se 63, Ah/Al 0, after the marker, the
    // length, the count and two bytes for each of three components); a few writers put other
    // numbers there, which a sequential decoder ignores.
    const std::size_t spectrumEnd = sos + 2 + 2 + 1 + 3 * 2 + 1;

    struct Case {
        const char* label;
        std::string bytes;
        Colours colours = Colours::Rgb;
        const char* refusal = nullptr;  // the reason given, when refused
    };
    const Case cases[] = {
        {"a plain picture", plain},
        {"two extraneous bytes before the end marker", plain.substr(0, eoi) + std::string(2, '\0') + plain.substr(eoi)},
        {"extraneous bytes between two header segments", plain.substr(0, dht) + "\x0D\x0A" + plain.substr(dht)},
        {"bytes after the end marker", plain + "trailing bytes of a download tool\r\n"},
        {"no end marker after a complete scan", plain.substr(0, eoi)},
        {"EXIF with a thumbnail", make([](JpegFixture& s) { s.markers.push_back({0xE1, TestJpegs::ExifWithThumbnail()}); })},
        {"an ICC profile over two APP2 segments", make([](JpegFixture& s) { s.icc = TestJpegs::FakeIccProfile(70000); })},
        {"a comment", make([](JpegFixture& s) { s.markers.push_back({0xFE, "made by a scanner"}); })},
        {"a JFIF version number from the future", patched(plain, 11, '\x02')},
        {"scan parameters a sequential picture does not use", patched(plain, spectrumEnd, '\x00')},
        {"progressive", progressive},
        {"progressive without its end marker", progressive.substr(0, progressive.size() - 2)},
        {"restart markers", restarts},
        {"restart markers without the end marker", restarts.substr(0, restarts.size() - 2)},
        {"grey", make([](JpegFixture& s) { s.colours = Colours::Grey; }), Colours::Grey},
        {"CMYK with an Adobe marker", make([](JpegFixture& s) { s.colours = Colours::Cmyk; }), Colours::Cmyk},
        {"YCCK with an Adobe marker", make([](JpegFixture& s) { s.colours = Colours::Ycck; }), Colours::Ycck},
        {"a cut-off scan", plain.substr(0, sos + (eoi - sos) / 2), Colours::Rgb,
         "Corrupt JPEG data: premature end of data segment"},
        {"a scan that lost its last bytes", plain.substr(0, eoi - 6), Colours::Rgb,
         "Corrupt JPEG data: premature end of data segment"},
        {"progressive cut inside a scan", progressive.substr(0, progressive.size() / 2), Colours::Rgb,
         "Corrupt JPEG data: premature end of data segment"},
        {"progressive cut before its last scan", progressive.substr(0, lastScan), Colours::Rgb,
         "Premature end of JPEG file"},
        {"a restart marker out of its order", patched(restarts, firstRestart + 1, '\xD3'), Colours::Rgb,
         "Corrupt JPEG data: found marker 0xd3 instead of RST0"},
        {"two colour channels", make([](JpegFixture& s) { s.colours = Colours::TwoChannels; }), Colours::TwoChannels,
         "2 colour channels, neither grey (1), colour (3) nor CMYK (4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const JpegProbe::Result r = Probe(c.bytes);
        if (c.refusal) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, c.refusal);
            continue;
        }
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.width, 128);
        EXPECT_EQ(r.height, 64);
        // Drawn by Qt as it was made: each band's colour in its middle.
        const QImage shown = QImage::fromData(reinterpret_cast<const uchar*>(c.bytes.data()),
                                              static_cast<int>(c.bytes.size()), "JPEG");
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.size(), QSize(128, 64));
        for (int band = 0; band < 4; ++band) {
            const int x = band * 32 + 16, y = 32;
            auto want = TestJpegs::PatternAt(x, y, 128);
            if (c.colours == Colours::Grey) {
                const int grey = (want[0] * 299 + want[1] * 587 + want[2] * 114) / 1000;
                want = {static_cast<std::uint8_t>(grey), static_cast<std::uint8_t>(grey), static_cast<std::uint8_t>(grey)};
            }
            const QRgb got = shown.pixel(x, y);
            EXPECT_LE(std::abs(qRed(got) - want[0]) + std::abs(qGreen(got) - want[1]) + std::abs(qBlue(got) - want[2]), 24)
                << "band " << band << ": " << qRed(got) << "," << qGreen(got) << "," << qBlue(got);
        }
    }
}

// One limit of pixels for every picture, which Qt's own decoder (the test sheet, the review, the
// browser) still takes whole; a picture over it is refused for its size, saying so.
TEST(JpegProbe, APictureOverTheOneLimitIsRefusedForItsSize) {
    TestJpegs::JpegFixture atLimit;
    atLimit.width = 8192;
    atLimit.height = 4096;
    const std::string largest = TestJpegs::Encode(atLimit);
    const JpegProbe::Result r = Probe(largest);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.tooLarge);
    EXPECT_EQ(r.width, 8192);
    EXPECT_EQ(r.height, 4096);
    EXPECT_FALSE(QImage::fromData(reinterpret_cast<const uchar*>(largest.data()), static_cast<int>(largest.size()), "JPEG")
                     .isNull())
        << "Qt does not draw the largest picture the check lets through";

    struct Case {
        const char* label;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"one row more (its frame header)", TestJpegs::WithFrameSize(TestJpegs::Encode({}), 8192, 4097),
         "8192 x 4097 pixels, more than the 33554432 (32 megapixels) a picture may have"},
        {"a real picture of 10000 x 10000", TestJpegs::Flat(10000, 10000),
         "10000 x 10000 pixels, more than the 33554432 (32 megapixels) a picture may have"},
        {"the largest frame a JPEG can name", TestJpegs::WithFrameSize(TestJpegs::Encode({}), 65535, 65535),
         "65535 x 65535 pixels, more than the 33554432 (32 megapixels) a picture may have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const JpegProbe::Result over = Probe(c.bytes);
        EXPECT_FALSE(over.ok);
        EXPECT_TRUE(over.tooLarge);
        EXPECT_EQ(over.error, c.reason);
    }
    // A damaged picture is not called too large.
    const JpegProbe::Result cut = Probe(largest.substr(0, largest.size() / 2));
    EXPECT_FALSE(cut.ok);
    EXPECT_FALSE(cut.tooLarge);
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

// The slides, the sheet and the export (ProbeFile) take a picture on its header when its file
// carries the mark of a full check of its very bytes, and check it in full otherwise. Shown with a picture whose coded data
// are damaged (the full check refuses it): marked as checked, only its header is read; marked
// with the bytes it had before it was written over in place, or with no mark, or with a mark of
// another check, it is refused. The size limit holds on the header alone.
TEST(JpegProbe, APictureMarkedAsCheckedIsReadByItsHeaderOnly) {
    TestFolder folder{false, false};
    TestJpegs::JpegFixture form;
    form.width = 320;
    form.height = 240;
    const std::string good = TestJpegs::Encode(form);
    std::string damaged = good;
    const std::size_t scan = TestJpegs::FindMarker(good, 0xDA);
    ASSERT_NE(scan, std::string::npos);
    for (std::size_t i = scan + 40; i < damaged.size() - 40; i += 7) damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    for (std::size_t i = scan + 20; i + 2 < damaged.size(); ++i)
        if (damaged[i] == '\xFF') damaged[i + 1] = '\0';  // no marker in the coded data
    ASSERT_FALSE(Probe(damaged).ok) << "the damage must be one the full check finds";
    const fs::path file = folder.Path() / "1.jpg";
    auto write = [&](const std::string& bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);  // the same file, written over
        out << bytes;
    };

    write(good);
    PictureMark::Set(file, PictureMark::Of(good));
    ASSERT_TRUE(PictureMark::Matches(file, good)) << "this disk keeps no extended attributes";
    JpegProbe::Result r = JpegProbe::CheckForUse(file, good);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.width, 320);
    EXPECT_EQ(r.height, 240);
    EXPECT_EQ(r.colours, JpegProbe::Result::Colours::YCbCr);

    write(damaged);  // written over in place: the old mark stays on the file
    EXPECT_FALSE(PictureMark::Matches(file, damaged));
    EXPECT_FALSE(JpegProbe::CheckForUse(file, damaged).ok);
    EXPECT_FALSE(JpegProbe::ProbeFile(file).ok);

    PictureMark::Set(file, PictureMark::Of(damaged));
    r = JpegProbe::CheckForUse(file, damaged);
    EXPECT_TRUE(r.ok) << "a marked picture is decoded again: " << r.error;
    r = JpegProbe::ProbeFile(file);
    EXPECT_TRUE(r.ok) << "a marked picture is decoded again for the export: " << r.error;

    ::removexattr(file.c_str(), "user.quizloom.checked");
    EXPECT_FALSE(JpegProbe::CheckForUse(file, damaged).ok);
    EXPECT_FALSE(JpegProbe::ProbeFile(file).ok);
    const std::string older = "0 " + std::to_string(damaged.size()) + " " + [&] {
        char crc[16];
        std::snprintf(crc, sizeof crc, "%08x", PictureMark::Of(damaged).crc);
        return std::string(crc);
    }();
    ASSERT_EQ(::setxattr(file.c_str(), "user.quizloom.checked", older.data(), older.size(), 0), 0);
    EXPECT_FALSE(JpegProbe::CheckForUse(file, damaged).ok) << "a mark of another check is taken";

    const std::string huge = TestJpegs::WithFrameSize(good, 10000, 10000);
    write(huge);
    PictureMark::Set(file, PictureMark::Of(huge));
    r = JpegProbe::CheckForUse(file, huge);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.tooLarge);
}

}  // namespace
