#include "exchange/WorkFolder.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <vector>

#include "platform/Tr.h"

namespace fs = std::filesystem;

namespace {

// A folder is made under the pending name, locked, and only then renamed to the final one: a
// sweep of another run can never take a folder between its making and its locking.
std::string Prefix(const std::string& tag) { return "." + tag + "-"; }
std::string PendingPrefix(const std::string& tag) { return "." + tag + ".new-"; }
// A folder still under its pending name is left for this long before it counts as abandoned.
constexpr auto kPendingGrace = std::chrono::minutes(10);

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

int OpenLocked(const fs::path& folder, int lockFlags) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, lockFlags) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

[[noreturn]] void Throw(int err, const std::string& what) {
    throw std::system_error(err, std::generic_category(), what);
}

}  // namespace

cWorkFolder::cWorkFolder(const fs::path& parent, const std::string& tag) {
    std::string pending = (parent / (PendingPrefix(tag) + "XXXXXX")).string();
    if (!::mkdtemp(pending.data())) {
        const int err = errno;
        Throw(err, Tr("cWorkFolder", "cannot make a working folder in %1")(parent));
    }
    lockFd_ = OpenLocked(pending, LOCK_EX);
    if (lockFd_ < 0) {
        const int err = errno;
        ::rmdir(pending.c_str());
        Throw(err, Tr("cWorkFolder", "cannot lock %1")(pending));
    }
    const fs::path live = parent / (Prefix(tag) + pending.substr(pending.size() - 6));
    if (::renameat2(AT_FDCWD, pending.c_str(), AT_FDCWD, live.c_str(), RENAME_NOREPLACE) != 0) {
        const int err = errno;
        ::rmdir(pending.c_str());
        ::close(lockFd_);
        Throw(err, Tr("cWorkFolder", "cannot name %1")(live));
    }
    path_ = live;
}

cWorkFolder::~cWorkFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);  // removes links themselves, never what they point to
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool cWorkFolder::IsWorkFolderName(const std::string& name, const std::string& tag) {
    return StartsWith(name, Prefix(tag)) || StartsWith(name, PendingPrefix(tag));
}

void cWorkFolder::RemoveAbandoned(const fs::path& parent, const std::string& tag) {
    std::error_code ec;
    std::vector<fs::path> candidates;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kindError;
        if (IsWorkFolderName(it->path().filename().string(), tag) && !it->is_symlink(kindError) &&
            it->is_directory(kindError))
            candidates.push_back(it->path());
    }
    for (const fs::path& folder : candidates) {
        if (StartsWith(folder.filename().string(), PendingPrefix(tag))) {
            const auto age = fs::file_time_type::clock::now() - fs::last_write_time(folder, ec);
            if (ec || age < kPendingGrace) continue;
        }
        const int fd = OpenLocked(folder, LOCK_EX | LOCK_NB);
        if (fd < 0) continue;  // in use by a living run
        fs::remove_all(folder, ec);
        ::close(fd);
    }
}
