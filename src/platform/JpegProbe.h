#pragma once
// Whether a file is a JPEG picture that decodes cleanly, checked with libjpeg by a real decode.
// Any warning of the decoder (premature end of data, corrupt entropy data, ...) counts as a
// failure: a picture that only half decodes shows as a blank or broken slide later. Plain C++,
// usable by every subsystem that accepts a picture it did not write itself (the import, the
// deck builder).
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
