/*
 * Finds a JPEG's pixel size and density by walking its marker segments from the start, without
 * touching the compressed picture data. A JFIF segment met on the way fills in the resolution; the
 * first frame header supplies width and height and ends the walk. Malformed structure, or a scan
 * before a frame, gives an empty result.
 */
#include "deck/pptx/JpegInfo.h"

#include <cstdint>

namespace {
unsigned Byte(std::string_view b, std::size_t i) { return static_cast<unsigned char>(b[i]); }
// Big-endian, as JPEG stores its numbers: bytes 01 2C give 300. The caller makes sure that i + 1
// is in range.
unsigned Word(std::string_view b, std::size_t i) { return (Byte(b, i) << 8) | Byte(b, i + 1); }

bool IsStartOfFrame(unsigned marker) {
    // SOF0..SOF15 without DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

void ReadJfifDensity(std::string_view seg, JpegInfo& info) {
    // seg: identifier "JFIF\0", version (2), units (1), Xdensity (2), Ydensity (2), ...
    if (seg.size() < 12 || seg.substr(0, 5) != std::string_view("JFIF\0", 5)) return;
    const unsigned units = Byte(seg, 7);
    const double x = Word(seg, 8), y = Word(seg, 10);
    if (x == 0 || y == 0) return;
    if (units == 1) {
        info.DpiX = x;
        info.DpiY = y;
    } else if (units == 2) {  // dots per centimetre
        // 118 dots per centimetre become 299.72 dpi. With units 0 the density is just an aspect
        // ratio, so the fields stay 0.
        info.DpiX = x * 2.54;
        info.DpiY = y * 2.54;
    }
}
}  // namespace

std::optional<JpegInfo> ReadJpegInfo(std::string_view b) {
    if (b.size() < 4 || Byte(b, 0) != 0xFF || Byte(b, 1) != 0xD8) return std::nullopt;
    JpegInfo info;
    std::size_t i = 2;
    while (i + 4 <= b.size()) {
        if (Byte(b, i) != 0xFF) return std::nullopt;
        const unsigned marker = Byte(b, i + 1);
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
            i += 2;
            continue;
        }
        const std::size_t length = Word(b, i + 2);
        if (length < 2 || i + 2 + length > b.size()) return std::nullopt;
        std::string_view seg = b.substr(i + 4, length - 2);
        if (marker == 0xE0) ReadJfifDensity(seg, info);
        if (IsStartOfFrame(marker)) {
            if (seg.size() < 6) return std::nullopt;
            // Byte 0 of the frame header is the sample precision, and height comes before width.
            info.Height = static_cast<int>(Word(seg, 1));
            info.Width = static_cast<int>(Word(seg, 3));
            if (info.Width == 0 || info.Height == 0) return std::nullopt;
            return info;
        }
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // scan or end before a frame
        // The length counts its own two bytes but not the two of the marker.
        i += 2 + length;
    }
    return std::nullopt;
}
