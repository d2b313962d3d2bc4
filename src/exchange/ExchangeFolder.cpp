/*
 * Makes a working folder and clears the files out of it, passing over whatever fails.
 */
#include "exchange/ExchangeFolder.h"

#include <vector>

namespace fs = std::filesystem;

namespace ExchangeFolder {

void Prepare(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    Empty(folder);
}

void Empty(const fs::path& folder, const fs::path& keep) {
    std::error_code ec;
    // Paths are collected first, so nothing is deleted under the running iterator.
    std::vector<fs::path> doomed;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kindError;
        if (!keep.empty() && fs::equivalent(it->path(), keep, kindError)) continue;
        // A link to a directory is listed too; remove takes the link, not its target.
        if (!it->is_directory(kindError) || it->is_symlink(kindError)) doomed.push_back(it->path());
    }
    for (const fs::path& p : doomed) fs::remove(p, ec);
}

}  // namespace ExchangeFolder
