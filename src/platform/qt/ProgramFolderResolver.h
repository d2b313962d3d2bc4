#pragma once
// Chooses the program folder at start-up: QUIZLOOM_HOME when set; else the executable's folder
// when it holds a store (a portable install, as built); else the per-user data folder, which is
// prepared from the shipped empty store on first start.
#include <filesystem>
#include <string>

struct ProgramFolderChoice {
    std::filesystem::path folder;
    std::string error;  // non-empty when the per-user folder could not be prepared
};

// executableFolder and userDataFolder are passed in so that the rule can be tested;
// preparedStore is the shipped empty store (may not exist). A preparation that fails leaves
// nothing behind: the folder is made complete under a temporary name beside it and renamed into
// place, and a store copied into an existing folder appears whole or not at all.
ProgramFolderChoice ResolveProgramFolder(const std::filesystem::path& executableFolder,
                                         const std::filesystem::path& userDataFolder,
                                         const std::filesystem::path& preparedStore);

// The same with the real environment, executable folder and QStandardPaths::AppDataLocation.
ProgramFolderChoice ResolveProgramFolder();

// Makes the picture folder beside a store that opened, when it is missing (every save and import
// needs it). Empty when the folder is ready; otherwise the message to show: a file or a link
// stands in its place, or it cannot be made. Nothing is changed in those cases.
std::string PreparePictureFolder(const std::filesystem::path& pictureFolder);
