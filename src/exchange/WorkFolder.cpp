#include "exchange/WorkFolder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Prefix(const std::string& tag) { return "." + tag + "-"; }

int OpenLocked(const fs::path& folder, int lockFlags) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, lockFlags) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

cWorkFolder::cWorkFolder(const fs::path& parent, const std::string& tag) {
    // Made and locked under a name the sweep ignores, then renamed: a sweep of another run can
    // never take a folder between its making and its locking.
    std::string pending = (parent / ("." + tag + ".new-XXXXXX")).string();
    if (!::mkdtemp(pending.data())) throw std::system_error(errno, std::generic_category(), "cannot make " + pending);
    lockFd_ = OpenLocked(pending, LOCK_EX);
    if (lockFd_ < 0) {
        const int err = errno;
        ::rmdir(pending.c_str());
        throw std::system_error(err, std::generic_category(), "cannot lock " + pending);
    }
    const std::string suffix = pending.substr(pending.size() - 6);
    path_ = parent / (Prefix(tag) + suffix);
    if (::rename(pending.c_str(), path_.c_str()) != 0) {
        const int err = errno;
        ::close(lockFd_);
        ::rmdir(pending.c_str());
        throw std::system_error(err, std::generic_category(), "cannot name " + path_.string());
    }
}

cWorkFolder::~cWorkFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);  // removes links themselves, never what they point to
    if (lockFd_ >= 0) ::close(lockFd_);
}

void cWorkFolder::RemoveAbandoned(const fs::path& parent, const std::string& tag) {
    const std::string prefix = Prefix(tag);
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        std::error_code kindError;
        if (it->is_symlink(kindError) || !it->is_directory(kindError)) continue;
        const int fd = OpenLocked(it->path(), LOCK_EX | LOCK_NB);
        if (fd < 0) continue;  // in use by a living run
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
        ::close(fd);
    }
}
