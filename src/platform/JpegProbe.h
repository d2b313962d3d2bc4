#pragma once
// Whether a file is a JPEG picture that decodes whole, checked with libjpeg by a real decode.
// libjpeg-turbo decodes through damage, filling in what it cannot read: a warning that says data
// are missing or do not decode (premature end of a scan, bad codes, lost restart markers) counts
// as a failure, since such a picture shows half grey or garbled on its slide later. The warnings
// about what lies around a whole picture (bytes between segments, an end marker that is missing
// after complete data, unusual header numbers) do not: Qt and LibreOffice show those pictures
// whole. A progressive picture whose data end before its last scans lacks detail and is refused.
// Plain C++ (of Qt only Core's translation of its reasons), usable by every subsystem that takes a
// picture it did not write itself (the import, the export, the deck builder, the bank's check).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Tr.h"
#include "platform/PictureMark.h"

struct stat;

namespace JpegProbe {

struct Result {
    bool ok = false;
    int width = 0, height = 0;  // the picture's own size
    std::string error;          // why it was refused, for the record
    bool tooLarge = false;      // refused for its size alone (over kMaxPixels); error is TooLargeReason
    // How the picture's data are coded, as libjpeg reads its header: for a writer that embeds the
    // bytes as they are and must say how to show them.
    enum class Colours { Unknown, Grey, YCbCr, Rgb, Cmyk, Ycck };
    Colours colours = Colours::Unknown;
    bool arithmetic = false;  // arithmetic codes instead of Huffman codes
};

// The most pixels a question picture may have, wherever one comes in or is used: the import, the
// save, the slides, the test sheet, the review, the browser and the bank's check all keep this
// one limit. It is what Qt, which draws the sheet, the review and the browser, decodes within its
// allocation limit (128 MB, four bytes a pixel): 8192 x 4096, more than an 8K screen. Pictures
// over it are refused before decoding (a tiny file can claim a huge frame), saying so.
inline constexpr std::uint64_t kMaxPixels = 32ull << 20;

// The largest picture file taken in (an import's picture, one an export packs).
inline constexpr std::uint64_t kMaxFileBytes = 32ull << 20;

inline bool TooLarge(std::uint64_t width, std::uint64_t height) { return width * height > kMaxPixels; }
// "10000 x 10000 pixels, more than the 33554432 (32 megapixels) a picture may have"
inline std::string TooLargeReason(std::uint64_t width, std::uint64_t height) {
    return Tr("JpegProbe", "%1 x %2 pixels, more than the %3 (%4 megapixels) a picture may have")(
        width, height, kMaxPixels, kMaxPixels >> 20);
}

// Safe to call from several threads at once.
Result ProbeBytes(const std::uint8_t* data, std::size_t size);
Result ProbeBytes(std::string_view bytes);
// For the readers that put a picture on a slide or a sheet, given the file's bytes: the full
// check, or only the header when the file carries the mark of an earlier full check of these very
// bytes (PictureMark), which decoded them whole already. The limit is kept either way.
Result CheckForUse(const std::filesystem::path& file, std::string_view bytes);
// The same for a reader that keeps the bytes' mark (PictureMark::Of(bytes)) to know them again
// later: the checksum is not computed twice.
Result CheckForUse(const std::filesystem::path& file, std::string_view bytes, const PictureMark::Mark& mark);

// Reads the whole file (refusing more than maxBytes, and never through a link) and checks it as
// CheckForUse does (only its header when it carries the mark of these bytes); the bytes read go
// to *bytes when asked for, and what fstat told of the file read to *identity.
Result ProbeFile(const std::filesystem::path& file, std::uint64_t maxBytes = kMaxFileBytes, std::string* bytes = nullptr,
                 struct stat* identity = nullptr);

}  // namespace JpegProbe
