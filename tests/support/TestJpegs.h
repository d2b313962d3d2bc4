#pragma once
// Real JPEG pictures made with libjpeg-turbo for the tests, in the forms pictures come in from
// cameras, scanners, phones and image editors, and byte-level edits that give the quirks real
// files have. No Qt: the picture is a pattern whose colour at any pixel is known.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace TestJpegs {

enum class Colours {
    Rgb,          // the usual YCbCr picture
    Grey,
    Cmyk,         // four channels with an Adobe marker, stored inverted as Photoshop writes them
    Ycck,         // the same converted to YCCK (Adobe transform 2)
    TwoChannels,  // a frame of two components, which is no picture colour space at all
};

struct JpegFixture {
    int width = 128, height = 64;
    Colours colours = Colours::Rgb;
    bool progressive = false;
    int restartRows = 0;  // a restart marker after every this many MCU rows (0: none)
    bool arithmetic = false;   // arithmetic coding instead of Huffman codes
    bool adobeMarker = true;   // for CMYK: the Adobe marker that says how its channels are stored
    int quality = 90;
    // Segments written after the frame's own headers: marker code (0xE1 for APP1, ...) and body.
    std::vector<std::pair<int, std::string>> markers;
    std::string icc;  // an ICC profile, written in as many APP2 segments as it takes
};

// The pattern: four upright bands, red, green, blue and white, over the picture's height.
std::array<std::uint8_t, 3> PatternAt(int x, int y, int width);

std::string Encode(const JpegFixture& form);

// A plain grey (or, in colour, teal) picture, written a row at a time: 10000 x 10000 pixels is
// one or two megabytes.
std::string Flat(int width, int height, bool colour = false);

// The same bytes with the frame header claiming another size; the coded data are left as they
// are, so the result is only good for checks made before decoding.
std::string WithFrameSize(std::string jpeg, int width, int height);

// An EXIF segment body ("Exif\0\0" and a little-endian TIFF structure) with an orientation tag and
// a thumbnail JPEG of its own, as cameras write it.
std::string ExifWithThumbnail();

// An ICC profile of the given size: a header a reader recognises ("acsp"), no tags, padding.
std::string FakeIccProfile(std::size_t size);

// Offsets of the segments: the first marker `code` (0xFFxx's second byte) at or after `from`;
// npos when there is none.
std::size_t FindMarker(const std::string& jpeg, int code, std::size_t from = 0);

}  // namespace TestJpegs
