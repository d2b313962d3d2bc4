#pragma once
// The mark of a run on its program folder, the file Quizloom.lock: one run per folder, since two
// would hand out the same question keys and picture names. The file holds a line each: the process
// id, the program's file name, the computer's host name, its machine id and its boot id (the lines
// the Qt lock file of earlier versions wrote, read alike). A run keeps the file open and locked
// (flock) for as long as it runs, so a lock held that way is always a live run's.
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/stat.h>

struct RunLockOwner {
    std::int64_t pid = 0;  // 0 when the lock says nothing readable
    std::string program, host, machine, boot;
    bool thisComputer = true;  // written on this computer (by its machine id, else its host name)
};

class RunLock {
public:
    enum class Result {
        Taken,          // this run holds the lock
        Running,        // a run holds it: one of this computer, or one holding the file locked
        OtherComputer,  // written by a run on another computer, which may or may not still run
        Unusable,       // no lock can be made in the folder (missing, read-only, ...)
        Stuck,          // a lock left behind that cannot be removed; Error() says why
    };

    explicit RunLock(std::filesystem::path file);
    ~RunLock();  // gives a taken lock back
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Takes the lock. A lock left by a run that is gone is taken over: an empty or unreadable
    // file, anything but a plain file (a link is removed, never followed), or the lock of a run of
    // this computer whose process has ended (or whose id another program has now, or that was
    // written before a restart).
    Result Take();
    // After OtherComputer, once the person has said that run is over: takes over that very lock
    // (judged again when it has changed meanwhile).
    Result TakeOver();

    const std::filesystem::path& File() const { return file_; }
    const RunLockOwner& Owner() const { return owner_; }  // whose lock Running and OtherComputer found
    const std::string& Error() const { return error_; }   // why Unusable or Stuck

private:
    Result Attempt(bool overOtherComputer);
    bool Create(Result& result);
    Result Judge(bool overOtherComputer, bool& retry);
    void Release();

    std::filesystem::path file_;
    int fd_ = -1;  // the taken lock, held locked
    RunLockOwner owner_;
    std::string error_;
    // The other computer's lock as it was shown to the person.
    struct stat shown_ {};
    std::string shownText_;
};
