#include "app/RunLock.h"

#include <QByteArray>
#include <QString>
#include <QSysInfo>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/Tr.h"

namespace fs = std::filesystem;

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

std::string ErrorText(int error) { return std::error_code(error, std::generic_category()).message(); }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string ThisHost() { return QSysInfo::machineHostName().toStdString(); }
std::string ThisMachine() { return QSysInfo::machineUniqueId().toStdString(); }
std::string ThisBoot() { return QSysInfo::bootUniqueId().toStdString(); }

// The file name of a process's program: "" when the process is gone, nothing when it cannot be
// told (another user's process).
std::optional<std::string> ProgramOf(std::int64_t pid) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory) return std::string();
        return std::nullopt;
    }
    std::string name = exe.filename().string();
    // A program file replaced while it runs (an update, a rebuild) is named so.
    constexpr std::string_view deleted = " (deleted)";
    if (name.size() > deleted.size() && name.ends_with(deleted)) name.resize(name.size() - deleted.size());
    return name;
}

std::string OwnText() {
    return std::to_string(::getpid()) + "\n" + ProgramOf(::getpid()).value_or("quizloom") + "\n" + ThisHost() + "\n" +
           ThisMachine() + "\n" + ThisBoot() + "\n";
}

// The start of a lock file; no lock is longer.
std::string ReadText(int fd) {
    std::string text(4096, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return text;
}

bool WriteText(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// What a lock's text says; pid 0 when it is no lock (empty, damaged, not text).
RunLockOwner ParseLock(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size() && lines.size() < 5) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        from = end + 1;
    }
    RunLockOwner owner;
    for (const std::string& line : lines)
        for (unsigned char c : line)
            if (c < 0x20 || c == 0x7f) return owner;
    if (lines.empty() || lines[0].empty() || lines[0].size() > 18 ||
        lines[0].find_first_not_of("0123456789") != std::string::npos)
        return owner;
    const std::int64_t pid = std::stoll(lines[0]);
    if (pid <= 0) return owner;
    lines.resize(5);
    owner.pid = pid;
    owner.program = lines[1];
    owner.host = lines[2];
    owner.machine = lines[3];
    owner.boot = lines[4];
    return owner;
}

// The machine id tells computers apart when both are known (two computers may have one name);
// a lock that names no computer is taken for this one's, as the Qt lock file did.
bool OfThisComputer(const RunLockOwner& owner) {
    const std::string machine = ThisMachine();
    if (!owner.machine.empty() && !machine.empty()) return owner.machine == machine;
    return owner.host.empty() || owner.host == ThisHost();
}

// Whether the run of this computer that a lock names is over.
bool RunIsOver(const RunLockOwner& owner) {
    // This process holds no lock yet: the id was an earlier process's.
    if (owner.pid == ::getpid()) return true;
    const std::string boot = ThisBoot();
    if (!owner.boot.empty() && !boot.empty() && owner.boot != boot) return true;  // written before a restart
    if (owner.pid > INT_MAX) return true;
    if (::kill(static_cast<pid_t>(owner.pid), 0) != 0 && errno == ESRCH) return true;
    const std::optional<std::string> program = ProgramOf(owner.pid);
    if (!program) return false;  // cannot be told: taken as running
    if (program->empty()) return true;
    // The id has been given to another program since.
    return !owner.program.empty() && *program != fs::path(owner.program).filename().string();
}

// Starts that judge or replace a lock do so one at a time: the folder itself is locked meanwhile.
// Where the file system has no such locks, or a start holds it too long, a start goes on alone;
// what it removes is still checked to be what it judged, and a plain lock file is judged only
// while locked, so only the removal of something other than a plain file could then meet
// another start's.
class FolderLock {
public:
    explicit FolderLock(const fs::path& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_.get() < 0) return;
        for (int i = 0; i < 200; ++i) {
            if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    Fd fd_;
};

}  // namespace

RunLock::RunLock(fs::path file) : file_(std::move(file)) {}

RunLock::~RunLock() { Release(); }

RunLock::Result RunLock::Take() { return Attempt(false); }

RunLock::Result RunLock::TakeOver() { return Attempt(true); }

RunLock::Result RunLock::Attempt(bool overOtherComputer) {
    if (fd_ >= 0) return Result::Taken;
    FolderLock oneAtATime(file_.parent_path());
    for (int attempt = 0; attempt < 20; ++attempt) {
        Result result;
        if (Create(result)) return result;
        bool retry = false;
        result = Judge(overOtherComputer, retry);
        if (!retry) return result;
    }
    error_ = Tr("RunLock", "it changed at every attempt").S();
    return Result::Stuck;
}

// Makes the lock when none is there; false when the name is taken (or the new file was lost to
// another start in the instant before it was locked).
bool RunLock::Create(Result& result) {
    Fd fd(::open(file_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        if (errno == EEXIST) return false;
        error_ = ErrorText(errno);
        result = Result::Unusable;
        return true;
    }
    // Locked before it holds any text: an empty lock that is locked is a start in progress. A file
    // system without such locks is left to the text.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
    struct stat mine {};
    if (!WriteText(fd.get(), OwnText())) {
        const int error = errno;
        struct stat named {};
        if (::fstat(fd.get(), &mine) == 0 && ::lstat(file_.c_str(), &named) == 0 && SameFile(mine, named))
            ::unlink(file_.c_str());
        error_ = ErrorText(error ? error : ENOSPC);
        result = Result::Unusable;
        return true;
    }
    ::fdatasync(fd.get());
    // Another start may have judged the file in the instant before it was locked and removed it.
    struct stat named {};
    if (::fstat(fd.get(), &mine) != 0 || mine.st_nlink == 0 || ::lstat(file_.c_str(), &named) != 0 ||
        !SameFile(mine, named))
        return false;
    fd_ = fd.release();
    result = Result::Taken;
    return true;
}

// Judges the lock there is; retry when it was removed (or changed) and making one is tried again.
RunLock::Result RunLock::Judge(bool overOtherComputer, bool& retry) {
    owner_ = {};
    struct stat named {};
    if (::lstat(file_.c_str(), &named) != 0) {
        if (errno == ENOENT) retry = true;
        error_ = ErrorText(errno);
        return Result::Stuck;
    }
    // Removes the lock judged left behind, unless the name has been given to another file meanwhile.
    auto remove = [&]() {
        struct stat now {};
        if (::lstat(file_.c_str(), &now) == 0 && SameFile(now, named) && ::unlink(file_.c_str()) != 0 &&
            errno != ENOENT) {
            error_ = ErrorText(errno);
            return Result::Stuck;
        }
        retry = true;
        return Result::Stuck;
    };
    // Anything but a plain file (a link, a pipe) is no run's lock: the name goes, never followed.
    if (!S_ISREG(named.st_mode)) return remove();
    Fd fd(::open(file_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ELOOP) {
            retry = true;  // changed meanwhile
            return Result::Stuck;
        }
        return remove();  // unreadable
    }
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !SameFile(opened, named)) {
        retry = true;
        return Result::Stuck;
    }
    // A lock that a run holds locked is a live run's, whatever it says (the folder may be shared
    // over the network with the computer it names).
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        owner_ = ParseLock(ReadText(fd.get()));
        owner_.thisComputer = owner_.pid == 0 || OfThisComputer(owner_);
        return Result::Running;
    }
    const std::string text = ReadText(fd.get());
    owner_ = ParseLock(text);
    if (owner_.pid > 0) {
        owner_.thisComputer = OfThisComputer(owner_);
        if (!owner_.thisComputer) {
            const bool asShown = overOtherComputer && SameFile(opened, shown_) && text == shownText_;
            if (!asShown) {
                shown_ = opened;
                shownText_ = text;
                return Result::OtherComputer;
            }
        } else if (!RunIsOver(owner_)) {
            return Result::Running;
        }
    }
    // Left behind (or given up by the person): removed while this start holds it locked, so a
    // start that locks it next finds it gone.
    return remove();
}

void RunLock::Release() {
    if (fd_ < 0) return;
    struct stat mine {}, named {};
    if (::fstat(fd_, &mine) == 0 && ::lstat(file_.c_str(), &named) == 0 && SameFile(mine, named))
        ::unlink(file_.c_str());
    ::close(fd_);
    fd_ = -1;
}
