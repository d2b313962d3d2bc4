#pragma once
// Whether a file is a JPEG picture that decodes cleanly, checked with libjpeg by a full decode.
// Any warning of the decoder (premature end of data, corrupt entropy data, ...) counts as a
// failure: a picture that only half decodes shows as a blank or broken slide later. Plain C++,
// usable by every subsystem that accepts a picture it did not write itself.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace JpegProbe {

struct Result {
    bool ok = false;
    int width = 0, height = 0;
    std::string error;  // why it was refused, for the record
};

// Pictures larger than this are refused before decoding: no question picture is that big, and a
// tiny file can claim a huge frame.
inline constexpr std::uint64_t kMaxPixels = 64ull << 20;

Result ProbeBytes(const std::uint8_t* data, std::size_t size);
// Reads the whole file (refusing more than maxBytes) and probes it.
Result ProbeFile(const std::filesystem::path& file, std::uint64_t maxBytes = 32ull << 20);

}  // namespace JpegProbe
