#pragma once
// A private working folder of one run: a fresh folder inside the program folder that no other
// run (another window, another copy of the program on the same folder) ever reads or empties,
// removed with everything in it when the object goes. Import/ and Export/ stay the teacher's.
//
// While it exists the folder is locked (flock on the folder itself, released by the kernel even
// when the run is killed), so that a folder left by a run that was killed can be told from one
// still in use and removed by the next run.
#include <filesystem>
#include <string>

class cWorkFolder {
public:
    // Makes "<parent>/.<tag>-XXXXXX" (mode 0700). Throws std::system_error.
    cWorkFolder(const std::filesystem::path& parent, const std::string& tag);
    ~cWorkFolder();
    cWorkFolder(const cWorkFolder&) = delete;
    cWorkFolder& operator=(const cWorkFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // Removes the working folders of this tag that no living run holds. Errors are ignored.
    static void RemoveAbandoned(const std::filesystem::path& parent, const std::string& tag);
    // True for a name a folder of this tag has, under its final name or while it is being made.
    static bool IsWorkFolderName(const std::string& name, const std::string& tag);

private:
    std::filesystem::path path_;
    int lockFd_ = -1;
};
