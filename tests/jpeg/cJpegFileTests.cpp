// cJpeg's settings, errors and the file it writes, marker by marker.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "JpegTestSupport.h"

using namespace jpegtest;

namespace {

// Checks cJpeg from three sides: the settings a caller reads and changes, the errors and statuses
// it answers with, and the bytes of the saved file. Layout tests encode a small picture, split the
// file into segments and compare these with literal values. Tests of saving drive the encoder
// directly: a Surface supplies a device context, SampleHDC reads the picture from it and SaveFile
// writes the result. That order matters, and so does setting the sampling factors before sampling,
// because saving without samples raises an error.
const std::vector<uint8_t> kFileStart = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46,
                                         0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};

// Turns the marker codes into one string such as "E0 FE DB ", so that a single comparison checks
// both presence and order. Each marker takes three characters, which the tests rely on when they
// cut off a prefix.
std::string Markers(const std::vector<Segment>& segments) {
    std::string out;
    char buf[8];
    for (const Segment& s : segments) {
        std::snprintf(buf, sizeof buf, "%02X ", s.marker);
        out += buf;
    }
    return out;
}

// Returns the body of the first baseline frame header, or an empty vector when there is none,
// which then fails the caller's comparison.
std::vector<uint8_t> Sof(const std::vector<uint8_t>& file) {
    for (const Segment& s : Segments(file))
        if (s.marker == 0xC0) return s.body;
    return {};
}

// Runs f and returns the number of the JpegError it raised, or 0 if it raised none; description is
// written only on an error. Whatever status the call inside f returns is dropped, so statuses have
// to be tested directly. Other exception types pass through and fail the test.
int ErrorNumber(const std::function<void()>& f, std::string* description = nullptr) {
    try {
        f();
    } catch (const JpegError& e) {
        if (description) *description = e.Description();
        return e.Number();
    }
    return 0;
}

}  // namespace

TEST(JpegSettings, NewEncoderDefaults) {
    cJpeg jpeg;
    EXPECT_EQ(jpeg.Quality(), 75);
    EXPECT_EQ(jpeg.Comment(), "");
    ASSERT_EQ(jpeg.ComponentCount(), 3);
    EXPECT_EQ(jpeg.Precision(), 0);
    EXPECT_EQ(jpeg.ImageWidth(), 0);
    EXPECT_EQ(jpeg.ImageHeight(), 0);
    // Each row is horizontal factor, vertical factor and quantization table: luma is sampled 2x2
    // with table 0, both chroma components 1x1 with table 1.
    const int expected[3][3] = {{2, 2, 0}, {1, 1, 1}, {1, 1, 1}};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(jpeg.Component(c).Hi, expected[c][0]);
        EXPECT_EQ(jpeg.Component(c).Vi, expected[c][1]);
        EXPECT_EQ(jpeg.Component(c).Tqi, expected[c][2]);
    }
    EXPECT_EQ(jpeg.QuantTable(0).Qk[0], 8);  // quality 75 tables are in place
}

TEST(JpegSettings, QualityOutsideRangeIsIgnored) {
    struct Case {
        int set;
        int expected;
    };
    for (const Case c : {Case{0, 40}, Case{101, 40}, Case{-5, 40}, Case{1, 1}, Case{100, 100}}) {
        cJpeg jpeg;
        // Starting from 40 instead of the default 75 tells an ignored value apart from a reset to
        // the default.
        jpeg.Quality(40);
        const auto before = jpeg.QuantTable(0).Qk;
        EXPECT_EQ(ErrorNumber([&] { jpeg.Quality(c.set); }), 0) << c.set;
        EXPECT_EQ(jpeg.Quality(), c.expected) << c.set;
        if (c.expected == 40) {
            // The table is compared as well as the number, so a refused quality that still
            // rescaled the entries would show up.
            EXPECT_EQ(jpeg.QuantTable(0).Qk, before) << c.set;
        }
        if (c.set == 1) {
            // 255 is the largest value an 8-bit table entry can hold. At the other end, quality
            // 100 brings the same entry down to 1, the smallest divisor that can be used.
            EXPECT_EQ(jpeg.QuantTable(1).Qk[63], 255);
        }
        if (c.set == 100) {
            EXPECT_EQ(jpeg.QuantTable(1).Qk[63], 1);
        }
    }
}

TEST(JpegSettings, InvalidSamplingFactorsRaiseAndKeepTheOldOnes) {
    // Factors must lie between 1 and 4, except that all four chroma factors may be 0 together for
    // grayscale. The rows break this with a 5, a zero in luma, partly zero chroma and negative
    // values.
    const int bad[][6] = {{2, 2, 5, 1, 1, 1}, {0, 1, 1, 1, 1, 1}, {1, 5, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 0},
                          {1, 1, 0, 0, 0, 1}, {-1, 1, 1, 1, 1, 1}, {4, 4, 4, 4, 4, -2}};
    for (const auto& f : bad) {
        cJpeg jpeg;
        // These factors differ from the defaults, so the checks below can tell keeping the old
        // values from falling back to 2x2 and 1x1.
        jpeg.SetSamplingFrequencies(3, 1, 1, 2, 1, 1);
        std::string description;
        EXPECT_EQ(ErrorNumber([&] { jpeg.SetSamplingFrequencies(f[0], f[1], f[2], f[3], f[4], f[5]); }, &description), 1);
        EXPECT_EQ(description, "Invalid Sampling Value");
        ASSERT_EQ(jpeg.ComponentCount(), 3);
        EXPECT_EQ(jpeg.Component(0).Hi, 3);
        EXPECT_EQ(jpeg.Component(1).Vi, 2);
    }
}

TEST(JpegSettings, CommentLengthLimit) {
    cJpeg jpeg;
    // The segment length is a 16-bit number that counts its own two bytes: 65533 + 2 = 65535, the
    // largest it can hold.
    const std::string longest(65533, 'a');
    jpeg.Comment(longest);
    EXPECT_EQ(jpeg.Comment().size(), 65533u);
    std::string description;
    EXPECT_EQ(ErrorNumber([&] { jpeg.Comment(std::string(65534, 'b')); }, &description), 1);
    EXPECT_EQ(description, "Illegal Comment Length");
    // The refused comment must leave the earlier one in place.
    EXPECT_EQ(jpeg.Comment(), longest);
    // Characters, not bytes, are counted: 65533 two-byte characters fit.
    std::string accents;
    // Each character is two bytes in UTF-8, so the string is 131066 bytes long, but it needs only
    // one byte per character in the file.
    for (int i = 0; i < 65533; ++i) accents += "\xC3\xA9";
    EXPECT_EQ(ErrorNumber([&] { jpeg.Comment(accents); }), 0);
}

TEST(JpegFile, DefaultFileLayout) {
    const auto file = Encode(Gradient(40, 24), EncodeSettings{});
    ASSERT_GE(file.size(), kFileStart.size() + 2);
    EXPECT_TRUE(std::equal(kFileStart.begin(), kFileStart.end(), file.begin()));
    EXPECT_EQ(file[file.size() - 2], 0xFF);
    EXPECT_EQ(file[file.size() - 1], 0xD9);
    const auto segs = Segments(file);
    // The fixed indexes below depend on this order: 1 is the comment, 2 and 3 the quantization
    // tables, 4 the frame header, 5 to 8 the Huffman tables and 9 the scan header.
    EXPECT_EQ(Markers(segs), "E0 FE DB DB C0 C4 C4 C4 C4 DA ");
    // The identification comment, its length counting itself.
    const std::string id = cJpeg::IdentificationText();
    EXPECT_EQ(std::string(segs[1].body.begin(), segs[1].body.end()), id);
    // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
    // test.
    EXPECT_EQ(id.rfind("JPEG Encoder Class\r\n", 0), 0u);
    EXPECT_EQ(std::count(id.begin(), id.end(), '\n'), 2);
    EXPECT_NE(id.find("https://"), std::string::npos);
    // DQT: one 8-bit table each, 67 bytes of length.
    for (int t = 0; t < 2; ++t) {
        const Segment& dqt = segs[2 + static_cast<size_t>(t)];
        // One byte for precision and slot, then 64 entries.
        ASSERT_EQ(dqt.body.size(), 65u);
        EXPECT_EQ(dqt.body[0], t);
        // The offset points at the marker's 0xFF, so the length follows at +2 and +3, high byte
        // first: 0 * 256 + 67, which is the 65 body bytes plus the length field itself.
        EXPECT_EQ(file[dqt.offset + 2] * 256 + file[dqt.offset + 3], 67);
    }
    EXPECT_EQ(segs[2].body[1], 8);
    EXPECT_EQ(segs[3].body[1], 9);
    // SOF0: 8 bits, 24 lines, 40 samples, (1, 0x22, 0), (2, 0x11, 1), (3, 0x11, 1).
    EXPECT_EQ(Sof(file), (std::vector<uint8_t>{8, 0, 24, 0, 40, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));
    // DHT classes and slots in order: DC 0, AC 0, DC 1, AC 1.
    const uint8_t classes[4] = {0x00, 0x10, 0x01, 0x11};
    for (int i = 0; i < 4; ++i) {
        const Segment& dht = segs[5 + static_cast<size_t>(i)];
        EXPECT_EQ(dht.body[0], classes[i]);
        int symbols = 0;
        for (int k = 1; k <= 16; ++k) symbols += dht.body[static_cast<size_t>(k)];
        // The body is one byte for class and slot, 16 counts of codes per length, then one byte
        // for each symbol counted.
        EXPECT_EQ(dht.body.size(), 17u + static_cast<size_t>(symbols));
    }
    // One interleaved scan of the three components.
    EXPECT_EQ(segs[9].body, (std::vector<uint8_t>{3, 1, 0x00, 2, 0x11, 3, 0x11, 0x00, 0x3F, 0x00}));
}

TEST(JpegFile, UserCommentComesBeforeTheIdentification) {
    struct Case {
        std::string comment;
        std::vector<uint8_t> bytes;
    };
    // Empty bytes mean that the file holds the comment unchanged. The second comment shrinks from
    // nine UTF-8 bytes to six, because the accented letter and the euro sign each become one byte.
    const Case cases[] = {{"Topic 3, question 7", {}}, {"caf\xC3\xA9 \xE2\x82\xAC", {'c', 'a', 'f', 0xE9, ' ', 0x80}}};
    for (const Case& c : cases) {
        EncodeSettings s;
        s.comment = c.comment;
        const auto file = Encode(FlatColours(9, 9), s);
        const auto segs = Segments(file);
        ASSERT_EQ(Markers(segs).substr(0, 9), "E0 FE FE ");
        const auto expected = c.bytes.empty() ? std::vector<uint8_t>(c.comment.begin(), c.comment.end()) : c.bytes;
        EXPECT_EQ(segs[1].body, expected);
        // The length follows the converted text, not the UTF-8 input: six bytes give 8.
        EXPECT_EQ(file[segs[1].offset + 2] * 256 + file[segs[1].offset + 3], static_cast<int>(expected.size()) + 2);
        EXPECT_EQ(std::string(segs[2].body.begin(), segs[2].body.end()), cJpeg::IdentificationText());
        EXPECT_EQ(DecodeStrict(file, false).error, "");
    }
}

TEST(JpegFile, LongestCommentIsWrittenWithFullLength) {
    EncodeSettings s;
    s.comment = std::string(65533, 'x');
    const auto file = Encode(Gradient(16, 16), s);
    const auto segs = Segments(file);
    ASSERT_EQ(segs[1].marker, 0xFE);
    // 65533 + 2 is 0xFFFF, so both length bytes are 0xFF.
    EXPECT_EQ(file[segs[1].offset + 2], 0xFF);
    EXPECT_EQ(file[segs[1].offset + 3], 0xFF);
    EXPECT_EQ(segs[1].body.size(), 65533u);
    EXPECT_EQ(DecodeStrict(file, false).error, "");
}

TEST(JpegFile, CommentCharacterWithoutOneByteCodeFailsTheSave) {
    TempDir dir;
    Surface surface(FlatColours(8, 8));
    cJpeg jpeg;
    jpeg.Comment("\xE4\xB8\xAD");  // a CJK character: no code in the Western code page
    ASSERT_EQ(jpeg.SampleHDC(surface.Dc(), 8, 8, 0, 0), 0);
    // Setting the comment and sampling both succeed; the character is rejected only when the save
    // converts the text. The failed save must not leave a file behind.
    EXPECT_EQ(ErrorNumber([&] { jpeg.SaveFile(dir.File("c.jpg").string()); }), 6);
    EXPECT_FALSE(std::filesystem::exists(dir.File("c.jpg")));
}

TEST(JpegFile, GrayscaleLayoutAndForcedFactors) {
    std::vector<uint8_t> first;
    // With a single component the factors have nothing to be relative to, so 3x2 has to come out
    // as 1x1, the 0x11 in the frame header below.
    for (const auto& f : {std::array<int, 6>{1, 1, 0, 0, 0, 0}, std::array<int, 6>{3, 2, 0, 0, 0, 0}}) {
        EncodeSettings s;
        std::copy(f.begin(), f.end(), s.factors);
        const auto file = Encode(Gradient(21, 13), s);
        const auto segs = Segments(file);
        // Without chroma, one quantization table and two Huffman tables are enough.
        EXPECT_EQ(Markers(segs), "E0 FE DB C0 C4 C4 DA ");
        EXPECT_EQ(Sof(file), (std::vector<uint8_t>{8, 0, 13, 0, 21, 1, 1, 0x11, 0}));
        const Segment& sos = segs.back();
        // Ten bytes are the marker and a length of 8: two for the length itself, one for the
        // count, two for the component and three for the coefficient range.
        const std::vector<uint8_t> sosBytes(file.begin() + static_cast<std::ptrdiff_t>(sos.offset),
                                            file.begin() + static_cast<std::ptrdiff_t>(sos.offset + 10));
        EXPECT_EQ(sosBytes, (std::vector<uint8_t>{0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00}));
        if (first.empty())
            first = file;
        else
            EXPECT_EQ(file, first) << "forced factors give the same file";
        EXPECT_EQ(DecodeStrict(file, true).error, "");
    }
}

TEST(JpegFile, ScanGroupingBySampling) {
    struct Case {
        std::array<int, 6> f;
        std::vector<std::vector<uint8_t>> sos;
    };
    // JPEG allows at most ten blocks in one interleaved unit, and a component adds horizontal
    // times vertical factor. 2x2 with two 1x1 gives 4 + 1 + 1 = 6, one scan. 4x4 is 16 and stands
    // alone. Three times 2x2 splits after 4 + 4 = 8, as a third would make 12. In the 4x3 case, 1
    // + 12 and 12 + 1 are both 13, so each component gets its own scan.
    const Case cases[] = {
        {{2, 2, 1, 1, 1, 1}, {{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}}},
        {{4, 4, 1, 1, 1, 1}, {{1, 1, 0x00, 0, 63, 0}, {2, 2, 0x11, 3, 0x11, 0, 63, 0}}},
        {{2, 2, 2, 2, 2, 2}, {{2, 1, 0x00, 2, 0x11, 0, 63, 0}, {1, 3, 0x11, 0, 63, 0}}},
        {{1, 1, 4, 3, 1, 1}, {{1, 1, 0x00, 0, 63, 0}, {1, 2, 0x11, 0, 63, 0}, {1, 3, 0x11, 0, 63, 0}}},
        {{1, 1, 1, 1, 1, 1}, {{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}}},
    };
    for (const Case& c : cases) {
        EncodeSettings s;
        std::copy(c.f.begin(), c.f.end(), s.factors);
        const auto file = Encode(Gradient(37, 29), s);
        const auto scans = Scans(file);
        // Stopping on a wrong count keeps the index into the expected headers within range.
        ASSERT_EQ(scans.size(), c.sos.size()) << c.f[0] << c.f[1] << c.f[2] << c.f[3] << c.f[4] << c.f[5];
        for (size_t i = 0; i < scans.size(); ++i) EXPECT_EQ(scans[i].header, c.sos[i]);
        int w = 0, h = 0;
        EXPECT_EQ(DecodeRawStrict(file, w, h), "");
    }
}

TEST(JpegFile, SaveStatusesAndExistingFileUntouched) {
    TempDir dir;
    Surface surface(FlatColours(10, 10));
    cJpeg jpeg;
    ASSERT_EQ(jpeg.SampleHDC(surface.Dc(), 10, 10, 0, 0), 0);
    // An empty name is reported as a returned status, not as a raised error.
    EXPECT_EQ(jpeg.SaveFile(""), 1);

    const std::vector<uint8_t> old = {'o', 'l', 'd', 0, 1, 2};
    for (const char* name : {"normal.jpg", "readonly.jpg"}) {
        const auto path = dir.File(name);
        // The temporary stream closes at the end of this statement, so the old bytes are on disk
        // before SaveFile looks at the path.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(old.data()), 6);
        if (std::string(name) == "readonly.jpg") ::chmod(path.c_str(), 0444);
        EXPECT_EQ(jpeg.SaveFile(path.string()), 2) << name;
        EXPECT_EQ(ReadBytes(path), old) << name;
    }
    // A link that leads nowhere counts as a file: nothing is written where it points.
    std::filesystem::create_symlink(dir.File("nowhere.jpg"), dir.File("dangling.jpg"));
    EXPECT_EQ(jpeg.SaveFile(dir.File("dangling.jpg").string()), 2);
    // exists follows links and so looks at the target, while is_symlink looks at the link itself:
    // together they show that neither was touched.
    EXPECT_FALSE(std::filesystem::exists(dir.File("nowhere.jpg")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("dangling.jpg")));
    // A folder of that name does not count as a file: the open fails with a file error.
    std::filesystem::create_directory(dir.File("folder.jpg"));
    EXPECT_EQ(ErrorNumber([&] { jpeg.SaveFile(dir.File("folder.jpg").string()); }), 75);
    // Saving may be repeated; each file is complete.
    EXPECT_EQ(jpeg.SaveFile(dir.File("a.jpg").string()), 0);
    EXPECT_EQ(jpeg.SaveFile(dir.File("b.jpg").string()), 0);
    // Saving does not use up the samples, so a second save gives the same bytes.
    EXPECT_EQ(ReadBytes(dir.File("a.jpg")), ReadBytes(dir.File("b.jpg")));
    EXPECT_EQ(DecodeStrict(ReadBytes(dir.File("a.jpg")), false).error, "");
}

TEST(JpegFile, SavingWithoutSamplesRaisesSubscriptOutOfRange) {
    TempDir dir;
    Surface surface(FlatColours(10, 10));
    cJpeg fresh;
    EXPECT_EQ(ErrorNumber([&] { fresh.SaveFile(dir.File("a.jpg").string()); }), 9);
    cJpeg resampled;
    ASSERT_EQ(resampled.SampleHDC(surface.Dc(), 10, 10, 0, 0), 0);
    // Even valid new factors discard the samples, since these were taken for the old component
    // sizes. A caller has to sample again before saving.
    resampled.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
    EXPECT_EQ(ErrorNumber([&] { resampled.SaveFile(dir.File("b.jpg").string()); }), 9);
    // A failed sampling leaves nothing to save either, even after an earlier good one.
    cJpeg failed;
    ASSERT_EQ(failed.SampleHDC(surface.Dc(), 10, 10, 0, 0), 0);
    EXPECT_EQ(failed.SampleHDC(surface.Dc(), 0, 10, 0, 0), 1);
    EXPECT_EQ(ErrorNumber([&] { failed.SaveFile(dir.File("c.jpg").string()); }), 9);
    // Covers all three failed saves at once: none may leave even an empty file.
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("")));
}

TEST(JpegFile, SizeAbove65535FailsWithOverflow) {
    TempDir dir;
    QImage wide(65536, 1, QImage::Format_RGB888);
    wide.fill(Qt::gray);
    Surface surface(wide);
    cJpeg jpeg;
    jpeg.SetSamplingFrequencies(1, 1, 0, 0, 0, 0);
    // The encoder accepts the width here, but the frame header stores it in 16 bits, where 65535
    // is the limit, so the error comes only with the save.
    ASSERT_EQ(jpeg.SampleHDC(surface.Dc(), 65536, 1, 0, 0), 0);
    EXPECT_EQ(ErrorNumber([&] { jpeg.SaveFile(dir.File("w.jpg").string()); }), 6);
    EXPECT_FALSE(std::filesystem::exists(dir.File("w.jpg")));
}

TEST(JpegFile, ZeroSizeCannotBeSampled) {
    Surface surface(FlatColours(4, 4));
    cJpeg jpeg;
    // Taken after the surface exists, so a later difference can come only from objects the encoder
    // made and did not release.
    const size_t live = gdi::LiveObjectCount();
    EXPECT_EQ(jpeg.SampleHDC(surface.Dc(), 0, 4, 0, 0), 1);
    EXPECT_EQ(jpeg.SampleHDC(surface.Dc(), 4, 0, 0, 0), 1);
    EXPECT_EQ(jpeg.SampleHDC(surface.Dc(), -8, 4, 0, 0), 1);
    EXPECT_EQ(jpeg.ImageWidth(), -8);  // the size is taken over before the failure
    EXPECT_EQ(jpeg.Precision(), 8);
    // A bitmap the layer refuses (over 2 GB): the context made before it is released.
    EXPECT_EQ(jpeg.SampleHDC(surface.Dc(), 30000, 30000, 0, 0), 1);
    EXPECT_EQ(gdi::LiveObjectCount(), live);
    // The same encoder must still work after four failed attempts.
    EXPECT_EQ(jpeg.SampleHDC(surface.Dc(), 4, 4, 0, 0), 0);
    EXPECT_EQ(gdi::LiveObjectCount(), live);  // the working context and bitmap are gone
}
