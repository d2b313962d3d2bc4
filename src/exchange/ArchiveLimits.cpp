/*
 * Turns the free space of a folder's disk into the bytes that may still be written there, either
 * as an optional or with an exception on failure.
 */
#include "exchange/ArchiveLimits.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/Tr.h"

namespace Exchange {

std::optional<std::uint64_t> SpaceBudget(const std::filesystem::path& folder, std::uint64_t minSpare) {
    struct statvfs vfs {};
    if (::statvfs(folder.c_str(), &vfs) != 0) return std::nullopt;
    const std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    const std::uint64_t free = static_cast<std::uint64_t>(vfs.f_bavail) * unit;
    const std::uint64_t spare = std::max<std::uint64_t>(minSpare, static_cast<std::uint64_t>(vfs.f_blocks) * unit / 20);
    // Compared before subtracting because the values are unsigned: a 10 GiB disk keeps 512 MiB
    // spare, so with 400 MiB free the answer is 0.
    return free > spare ? free - spare : 0;
}

std::uint64_t ImportBudget(const std::filesystem::path& folder, std::uint64_t minSpare) {
    if (const std::optional<std::uint64_t> budget = SpaceBudget(folder, minSpare)) return *budget;
    // Taken before building the message can change errno.
    const int error = errno;
    throw std::system_error(error, std::generic_category(),
                            Tr("cArchiveImport", "cannot read the free space of %1")(folder));
}

}  // namespace Exchange
