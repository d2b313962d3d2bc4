/*
 * Builds JPEG files in memory with libjpeg and edits or searches their bytes. Encode and Flat set
 * up a Compressor, feed it rows and return its buffer as a string. The other functions work on
 * plain strings: FindMarker walks the segments, WithFrameSize uses it to patch the frame header,
 * and ExifWithThumbnail wraps a small encoded picture in a TIFF structure. Its result and that of
 * FakeIccProfile can go into a JpegFixture's markers and icc for Encode to write.
 */
#include "TestJpegs.h"

#include <cstdio>
#include <jpeglib.h>  // after <cstdio>: it needs FILE and size_t

#include <cstdlib>
#include <stdexcept>

namespace TestJpegs {

namespace {

// Owns the libjpeg state and the output buffer, which libjpeg allocates and the destructor frees.
// The state keeps pointers to err, out and size in this same object, so it must not be copied or
// moved.
struct Compressor {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    Compressor() {
        // Must come before jpeg_create_compress, which may already report errors through it.
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        jpeg_mem_dest(&c, &out, &size);
    }
    ~Compressor() {
        jpeg_destroy_compress(&c);
        std::free(out);
    }
    // Complete only after jpeg_finish_compress, which flushes the data and sets the final pointer
    // and size.
    std::string Bytes() const { return std::string(reinterpret_cast<const char*>(out), size); }
};

// Low byte first: 0x0112 becomes 12 01.
void Put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, unsigned v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
// One little-endian TIFF directory entry.
void Entry(std::string& s, unsigned tag, unsigned type, unsigned count, unsigned value) {
    Put16(s, tag);
    Put16(s, type);
    Put32(s, count);
    Put32(s, value);
}

}  // namespace

// Integer division gives the band: at width 128, x = 31 gives 0 (red), 32 gives 1 (green) and 127
// gives 3 (white). The row makes no difference.
std::array<std::uint8_t, 3> PatternAt(int x, int, int width) {
    switch (x * 4 / width) {
    case 0: return {255, 0, 0};
    case 1: return {0, 255, 0};
    case 2: return {0, 0, 255};
    default: return {255, 255, 255};
    }
}

std::string Encode(const JpegFixture& form) {
    Compressor z;
    jpeg_compress_struct& c = z.c;
    c.image_width = static_cast<JDIMENSION>(form.width);
    c.image_height = static_cast<JDIMENSION>(form.height);
    int channels = 3;
    switch (form.colours) {
    case Colours::Rgb: c.in_color_space = JCS_RGB; break;
    case Colours::Grey: c.in_color_space = JCS_GRAYSCALE, channels = 1; break;
    case Colours::Cmyk:
    case Colours::Ycck: c.in_color_space = JCS_CMYK, channels = 4; break;
    case Colours::TwoChannels: c.in_color_space = JCS_UNKNOWN, channels = 2; break;
    }
    c.input_components = channels;
    // Derives the file's colour space and the other settings from in_color_space, so that must be
    // set before, and all the changes to the defaults after.
    jpeg_set_defaults(&c);
    // CMYK input would otherwise be stored as CMYK.
    if (form.colours == Colours::Ycck) jpeg_set_colorspace(&c, JCS_YCCK);
    jpeg_set_quality(&c, form.quality, TRUE);
    if (form.progressive) jpeg_simple_progression(&c);
    c.restart_in_rows = form.restartRows;
    c.arith_code = form.arithmetic ? TRUE : FALSE;
    if (form.colours == Colours::Cmyk) c.write_Adobe_marker = form.adobeMarker ? TRUE : FALSE;
    jpeg_start_compress(&c, TRUE);
    // Extra segments are only allowed between jpeg_start_compress and the first scanline.
    for (const auto& [marker, body] : form.markers)
        jpeg_write_marker(&c, marker, reinterpret_cast<const JOCTET*>(body.data()), static_cast<unsigned>(body.size()));
    if (!form.icc.empty())
        jpeg_write_icc_profile(&c, reinterpret_cast<const JOCTET*>(form.icc.data()), static_cast<unsigned>(form.icc.size()));
    std::vector<JSAMPLE> row(static_cast<std::size_t>(form.width) * static_cast<std::size_t>(channels));
    while (c.next_scanline < c.image_height) {
        const int y = static_cast<int>(c.next_scanline);
        for (int x = 0; x < form.width; ++x) {
            const auto rgb = PatternAt(x, y, form.width);
            JSAMPLE* p = &row[static_cast<std::size_t>(x) * static_cast<std::size_t>(channels)];
            switch (form.colours) {
            case Colours::Rgb: p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2]; break;
            // The usual luma weights in thousandths: red gives 76, green 149, blue 29 and white
            // 255.
            case Colours::Grey: p[0] = static_cast<JSAMPLE>((rgb[0] * 299 + rgb[1] * 587 + rgb[2] * 114) / 1000); break;
            // Inverted CMYK without black: each stored channel is the light of its colour.
            case Colours::Cmyk:
            case Colours::Ycck: p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2], p[3] = 255; break;
            case Colours::TwoChannels: p[0] = rgb[0], p[1] = rgb[1]; break;
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    return z.Bytes();
}

std::string Flat(int width, int height, bool colour) {
    Compressor z;
    jpeg_compress_struct& c = z.c;
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = colour ? 3 : 1;
    c.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 75, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(c.input_components), 0x80);
    // Changes only the red sample of each pixel, giving (32, 128, 128).
    if (colour)
        for (std::size_t x = 0; x < row.size(); x += 3) row[x] = 0x20;
    // All rows are alike, so one buffer is written again and again and memory does not grow with
    // the uncompressed picture.
    JSAMPROW r = row.data();
    while (c.next_scanline < c.image_height) jpeg_write_scanlines(&c, &r, 1);
    jpeg_finish_compress(&c);
    return z.Bytes();
}

// Returns the offset of the marker's FF byte. Segments are skipped by their length, so the markers
// of a thumbnail inside an EXIF segment are not found. The walk starts at the front whatever
// `from` is, since only there is it sure to be on a segment boundary.
std::size_t FindMarker(const std::string& b, int code, std::size_t from) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
    std::size_t i = 2;  // after SOI
    bool inScan = false;
    while (i + 1 < b.size()) {
        if (inScan) {
            // Entropy-coded data: FF 00 is a stuffed byte; anything else after FF is a marker.
            if (at(i) != 0xFF || at(i + 1) == 0x00 || at(i + 1) == 0xFF) {
                ++i;
                continue;
            }
            inScan = false;
        }
        if (at(i) != 0xFF) {  // bytes between segments
            ++i;
            continue;
        }
        const int m = at(i + 1);
        // FF may be repeated as fill before a marker; the last one counts.
        if (m == 0xFF) {
            ++i;
            continue;
        }
        if (m == code && i >= from) return i;
        if (m == 0xD9) return std::string::npos;
        // Restart markers and 01 carry no length field. Coded data goes on after a restart marker,
        // so the scan state is taken up again.
        if ((m >= 0xD0 && m <= 0xD7) || m == 0x01) {
            i += 2;
            inScan = m != 0x01;
            continue;
        }
        if (i + 3 >= b.size()) break;
        // The big-endian length counts its own two bytes but not the marker: a segment at 2 with
        // length 16 is followed by one at 20.
        const std::size_t length = (static_cast<std::size_t>(at(i + 2)) << 8) | at(i + 3);
        i += 2 + length;
        // After the scan header come coded data, which have no length.
        inScan = m == 0xDA;
    }
    return std::string::npos;
}

std::string WithFrameSize(std::string jpeg, int width, int height) {
    // Baseline, extended and progressive Huffman frames. Other frame types, such as those of
    // arithmetic coding, end in the exception.
    for (int sof : {0xC0, 0xC1, 0xC2}) {
        const std::size_t at = FindMarker(jpeg, sof);
        if (at == std::string::npos) continue;
        // After the marker (2 bytes), the length (2) and the precision (1) come height and then
        // width, each 16 bits, high byte first.
        jpeg[at + 5] = static_cast<char>(height >> 8);
        jpeg[at + 6] = static_cast<char>(height & 0xFF);
        jpeg[at + 7] = static_cast<char>(width >> 8);
        jpeg[at + 8] = static_cast<char>(width & 0xFF);
        return jpeg;
    }
    throw std::runtime_error("no frame header");
}

// Offsets count from the "II" of the TIFF header. IFD0 at 8 takes 2 + 12 + 4 = 18 bytes, so IFD1
// starts at 26; that takes 2 + 24 + 4 = 30, so the thumbnail starts at 56. Another entry moves all
// that follows by 12.
std::string ExifWithThumbnail() {
    JpegFixture small;
    small.width = 32;
    small.height = 16;
    const std::string thumbnail = Encode(small);
    std::string tiff = "II*";
    tiff += '\0';
    Put32(tiff, 8);  // IFD0 right after the header
    Put16(tiff, 1);
    Entry(tiff, 0x0112, 3, 1, 1);  // Orientation: top-left
    Put32(tiff, 26);               // IFD1 (the thumbnail's) after this one
    Put16(tiff, 2);
    Entry(tiff, 0x0201, 4, 1, 56);  // JPEGInterchangeFormat: where the thumbnail starts
    Entry(tiff, 0x0202, 4, 1, static_cast<unsigned>(thumbnail.size()));
    Put32(tiff, 0);
    tiff += thumbnail;
    // The explicit length keeps the two zero bytes, where a plain C string would end.
    return std::string("Exif\0\0", 6) + tiff;
}

// Fills in the 128-byte header, whose numbers are big-endian unlike the TIFF ones. The size should
// be at least 132, to hold the header and the tag count.
std::string FakeIccProfile(std::size_t size) {
    std::string icc(size, '\0');
    icc[0] = static_cast<char>((size >> 24) & 0xFF);
    icc[1] = static_cast<char>((size >> 16) & 0xFF);
    icc[2] = static_cast<char>((size >> 8) & 0xFF);
    icc[3] = static_cast<char>(size & 0xFF);
    icc.replace(12, 4, "mntr");
    icc.replace(16, 4, "RGB ");
    icc.replace(20, 4, "XYZ ");
    icc.replace(36, 4, "acsp");
    icc.replace(68, 12, std::string("\x00\x00\xF6\xD6\x00\x01\x00\x00\x00\x00\xD3\x2D", 12));  // D50
    // Starts after the four-byte tag count at 128, which stays zero.
    for (std::size_t i = 132; i < size; ++i) icc[i] = static_cast<char>(i * 7);
    return icc;
}

}  // namespace TestJpegs
