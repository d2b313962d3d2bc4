#pragma once
// Locations inside the program folder. The folder itself is chosen once at start-up (see
// ProgramFolderResolver in the Qt layer) or by a test; everything else derives from it.
#include <cstdint>
#include <filesystem>
#include <string>

namespace Paths {

void SetProgramFolder(const std::filesystem::path& folder);
const std::filesystem::path& ProgramFolder();

std::filesystem::path StoreFile();      // Quizloom.mdb
std::filesystem::path PictureFolder();  // Files
std::filesystem::path ExportFolder();   // Export
std::filesystem::path ImportFolder();   // Import
std::filesystem::path PresentationFolder();  // Presentations

// The name a new picture is written under: "<SOLIndex>.jpg".
std::filesystem::path NewPictureFile(std::int32_t solIndex);
// The existing picture of a question, whatever the letter case of its name ("57.JPG", "57.jpg",
// "57.Jpg"); empty when there is none.
std::filesystem::path FindPictureFile(std::int32_t solIndex);
// The same rule for any folder.
std::filesystem::path FindFileNoCase(const std::filesystem::path& folder, const std::string& name);

// Why a file the command-line tools write (an archive, a deck) may not go to `output`, or empty
// when it may: never over the question store or into the picture folder, however it is spelled
// (links and ".." resolved), and not over an existing name unless `replace`.
std::string OutputRefusal(const std::filesystem::path& output, bool replace);

}  // namespace Paths
