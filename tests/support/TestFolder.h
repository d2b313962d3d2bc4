#pragma once
// A program folder of its own for one test: a fresh prepared store, an empty Files folder, and
// Paths pointed at it; the per-user settings (XDG_CONFIG_HOME) in a "config" folder inside it,
// so no test reads or writes the settings of the user who runs the tests. Removed afterwards.
#include <filesystem>
#include <string>

#include "platform/Paths.h"

class TestFolder {
public:
    // withStore = false gives an empty folder (for start-up failure tests).
    explicit TestFolder(bool withStore = true, bool openStore = false);
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path Store() const { return path_ / Paths::kStoreFileName; }
    std::filesystem::path Files() const { return path_ / Paths::kPictureFolderName; }

private:
    std::filesystem::path path_;
    // The per-user settings folder before this test pointed it into its own folder.
    bool hadConfigHome_ = false;
    std::string configHome_;
};

// The prepared empty store made by the build.
std::filesystem::path PreparedStore();
// One of the screenshots tools/mkscreens draws into the build tree (question-833x569.png,
// desktop-1920x1080.png).
std::filesystem::path CorpusPicture(const std::string& name);
// Runs a statement directly on a store file (fixtures, and checks of what is really stored).
void ExecSql(const std::filesystem::path& store, const std::string& sql);
// The first column of the first row of a query, as text ("" for no row, "NULL" for Null).
std::string QueryScalar(const std::filesystem::path& store, const std::string& sql);
