#pragma once
// Locations inside the program folder. The folder itself is chosen once at start-up (see
// ProgramFolderResolver in the Qt layer) or by a test; everything else derives from it.
#include <cstdint>
#include <filesystem>
#include <string>

namespace Paths {

// The names of a program folder's store file and of the picture folder beside a store file.
inline constexpr const char* kStoreFileName = "Quizloom.mdb";
inline constexpr const char* kPictureFolderName = "Files";

// Also makes the folder's own Quizloom.mdb the store file again.
void SetProgramFolder(const std::filesystem::path& folder);
const std::filesystem::path& ProgramFolder();
// The store file in use when it is not the program folder's own (QUIZLOOM_STORE, a tool's
// --store): its pictures are the Files folder beside it.
void SetStoreFile(const std::filesystem::path& file);

std::filesystem::path StoreFile();      // Quizloom.mdb, or the file SetStoreFile named
std::filesystem::path PictureFolder();  // Files, beside the store file
std::filesystem::path ExportFolder();   // Export
std::filesystem::path ImportFolder();   // Import
std::filesystem::path PresentationFolder();  // Presentations

// The name a new picture is written under: "<SOLIndex>.jpg".
std::filesystem::path NewPictureFile(std::int32_t solIndex);
// The existing picture of a question, whatever the letter case of its name ("57.JPG", "57.jpg",
// "57.Jpg"); empty when there is none.
std::filesystem::path FindPictureFile(std::int32_t solIndex);
// The same in a picture folder of another store.
std::filesystem::path FindPictureFile(const std::filesystem::path& folder, std::int32_t solIndex);
// The picture under one of its two usual names, "57.jpg" or "57.JPG"; empty when neither is one.
std::filesystem::path UsualPictureFile(const std::filesystem::path& folder, std::int32_t solIndex);
// The same rule for any folder.
std::filesystem::path FindFileNoCase(const std::filesystem::path& folder, const std::string& name);

// Why a file the program or its tools write (an archive, a deck, a sheet) may not go to
// `output`, or empty when it may: never over the store file in use or the program folder's own,
// nor their journal and write-ahead files, nor into their picture folders, however it is spelled
// (links and ".." resolved, and the same file or folder by device and inode: hard links, other
// mounts); and not over an existing name unless `replace`.
std::string OutputRefusal(const std::filesystem::path& output, bool replace);

}  // namespace Paths
