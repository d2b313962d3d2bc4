#pragma once
// The working folders of the exchange (Export, Import): made when missing and emptied of files.
#include <filesystem>

namespace ExchangeFolder {

// Creates the folder when it is missing and deletes every file in it; errors are ignored, as
// a leftover file does no harm to the next export or import.
void Prepare(const std::filesystem::path& folder);
// Deletes every file in the folder (not its subfolders) but keep, when given; errors are ignored.
void Empty(const std::filesystem::path& folder, const std::filesystem::path& keep = {});

}  // namespace ExchangeFolder
