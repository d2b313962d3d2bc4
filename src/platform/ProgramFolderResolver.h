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
// preparedStore is the shipped empty store (may not exist).
ProgramFolderChoice ResolveProgramFolder(const std::filesystem::path& executableFolder,
                                         const std::filesystem::path& userDataFolder,
                                         const std::filesystem::path& preparedStore);

// The same with the real environment, executable folder and QStandardPaths::AppDataLocation.
ProgramFolderChoice ResolveProgramFolder();
