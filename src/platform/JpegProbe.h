#pragma once
// Whether a file is a JPEG picture that decodes whole, checked with libjpeg by a real decode.
// libjpeg-turbo decodes through damage, filling in what it cannot read: a warning that says data
// are missing or do not decode (premature end of a scan, bad codes, lost restart markers) counts
// as a failure, since such a picture shows half grey or garbled on its slide later. The warnings
// about what lies around a whole picture (bytes between segments, an end marker that is missing
// after complete data, unusual header numbers) do not: every viewer shows those pictures whole.
// Plain C++, usable by every subsystem that accepts a picture it did not write itself (the
// import, the deck builder).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace JpegProbe {

struct Result {
    bool ok = false;
    int width = 0, height = 0;  // the picture's own size
    std::string error;          // why it was refused, for the record
};

// Pictures larger than this are refused before decoding: no question picture is that big, and a
// tiny file can claim a huge frame.
inline constexpr std::uint64_t kMaxPixels = 64ull << 20;

// Safe to call from several threads at once.
Result ProbeBytes(const std::uint8_t* data, std::size_t size);
Result ProbeBytes(std::string_view bytes);
// Reads the whole file (refusing more than maxBytes, and never through a link) and probes it.
Result ProbeFile(const std::filesystem::path& file, std::uint64_t maxBytes = 32ull << 20);

}  // namespace JpegProbe
