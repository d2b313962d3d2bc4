#pragma once
// The mark a question's picture file carries once its bytes are known to decode whole: they
// passed the full picture check when they came in (an import) or were written by Quizloom's own
// encoder (a save). It is an extended attribute of the file naming the check and the bytes (their
// length and CRC-32), so that the readers that put the picture on a slide or a sheet, finding the
// mark and bytes that match it, need not decode it again (JpegProbe::CheckForUse).
// The mark names the bytes, not the file: a file written over or swapped since does not match
// and is checked in full, as is a file without the mark (a picture put in by hand or by an older
// version, a copy that lost its attributes, a disk that keeps none). Plain C++.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace PictureMark {

struct Mark {
    std::uint64_t size = 0;
    std::uint32_t crc = 0;  // CRC-32 of the bytes
    bool operator==(const Mark&) const = default;
};

Mark Of(std::string_view bytes);
// The mark of a file's bytes; nothing when it cannot be read.
std::optional<Mark> OfFile(const std::filesystem::path& file);

// Marks the file (never through a link). Best effort: where the disk keeps no extended
// attributes the picture simply goes unmarked.
void Set(const std::filesystem::path& file, const Mark& mark) noexcept;

// The mark the file carries (a link is followed, as readers do), when it carries one of the
// present check.
std::optional<Mark> Get(const std::filesystem::path& file);

// Whether the file carries the mark of these very bytes.
bool Matches(const std::filesystem::path& file, std::string_view bytes);

}  // namespace PictureMark
