#pragma once
// What one exchange archive may hold, for the export and the import alike, so that an archive
// Quizloom writes is always one it reads. The bounds come from the largest bank an archive is meant
// to carry, a million questions, not from the old zip format: past 65,535 entries or 4 GiB the
// archive carries the format's 64-bit records (Zip64), which libzip writes and reads by itself.
// Within these bounds the free space of the disk decides.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/JpegProbe.h"

namespace Exchange {

inline constexpr std::uint64_t kMaxArchiveQuestions = 1'000'000;
// A picture per question, the four record files and the exact texts, and room for the few entries
// other zip programs add (a folder holding everything).
inline constexpr std::uint64_t kMaxArchiveEntries = kMaxArchiveQuestions + 16;
// A record file, or the exact texts, of a million questions whose answers run to a few hundred
// characters each.
inline constexpr std::uint64_t kMaxTextEntryBytes = 512ull << 20;
// Any one entry; a picture has its own, smaller limit (JpegProbe::kMaxFileBytes), which the import
// checks once it is unpacked.
inline constexpr std::uint64_t kMaxEntryBytes = kMaxTextEntryBytes;
// Everything unpacked: a million pictures at their limit and five text entries at theirs.
inline constexpr std::uint64_t kMaxArchiveBytes =
    kMaxArchiveQuestions * JpegProbe::kMaxFileBytes + 5 * kMaxTextEntryBytes;

// What may be written on the disk of folder, leaving a twentieth of it (and at least minSpare)
// free; nothing when the disk cannot tell.
std::optional<std::uint64_t> SpaceBudget(const std::filesystem::path& folder, std::uint64_t minSpare);
// The same for what an import writes, where a disk that cannot tell is a failure
// (std::system_error).
std::uint64_t ImportBudget(const std::filesystem::path& folder, std::uint64_t minSpare);

}  // namespace Exchange
