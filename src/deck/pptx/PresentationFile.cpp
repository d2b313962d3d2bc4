#include "deck/pptx/PresentationFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "platform/SafeFile.h"

#include "platform/SafeName.h"

namespace fs = std::filesystem;

namespace PresentationFile {

namespace {
[[noreturn]] void Fail(const std::string& what, const fs::path& path, int error) {
    throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(error));
}

// Writes all bytes to an open descriptor and closes it; false (errno set) on failure.
bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int e = errno ? errno : EIO;
            ::close(fd);
            errno = e;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0;
}
}  // namespace

std::string SafeStem(const std::string& assessmentName, std::chrono::system_clock::time_point when) {
    std::string name = SafeName::FileStem(assessmentName);
    if (name.empty()) name = "Presentation";
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &tm);
    return name + " " + stamp;
}

void PrepareFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw std::runtime_error("The folder " + folder.string() + " cannot be created: " + ec.message());
    if (!fs::is_directory(folder, ec)) throw std::runtime_error(folder.string() + " is not a folder.");
    if (::access(folder.c_str(), W_OK | X_OK) != 0) Fail("Presentations cannot be saved in", folder, errno);
}

fs::path WriteNew(const fs::path& folder, const std::string& stem, const std::string& bytes) {
    for (int n = 1; n < 10000; ++n) {
        const fs::path path = folder / (n == 1 ? stem + ".pptx" : stem + " (" + std::to_string(n) + ").pptx");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            Fail("The presentation cannot be saved as", path, errno);
        }
        if (!WriteAll(fd, bytes)) {
            const int e = errno;
            ::unlink(path.c_str());
            Fail("The presentation cannot be saved as", path, e);
        }
        return path;
    }
    throw std::runtime_error("No free file name for the presentation in " + folder.string());
}

void WriteReplacing(const fs::path& path, const std::string& bytes) {
    fs::path temp = path;
    temp += ".part-XXXXXX";
    std::string pattern = temp.string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) Fail("The presentation cannot be saved as", path, errno);
    ::fchmod(fd, 0644);
    if (!WriteAll(fd, bytes) || ::rename(pattern.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(pattern.c_str());
        Fail("The presentation cannot be saved as", path, e);
    }
}

bool WriteIfAbsent(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec))) return false;
    try {
        SafeFile::Staged staged(path);
        staged.Write(bytes);
        const int fd = ::open(staged.TempPath().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) {
            const int e = errno;
            if (fd >= 0) ::close(fd);
            Fail("The file cannot be saved as", path, e);
        }
        ::close(fd);
        // A hard link puts the finished file in place only where no name is: unlike a rename it
        // never replaces what another writer put there in the meantime.
        if (::link(staged.TempPath().c_str(), path.c_str()) != 0) {
            const int e = errno;
            if (e == EEXIST) return false;
            if (e != EPERM && e != ENOTSUP && e != EOPNOTSUPP) Fail("The file cannot be saved as", path, e);
            // A file system without hard links: the check above stands for the whole.
            if (fs::exists(fs::symlink_status(path, ec))) return false;
            staged.Commit();
            return true;
        }
        staged.Discard();
        const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
        const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) ::fsync(dfd), ::close(dfd);
        return true;
    } catch (const std::system_error& e) {
        throw std::runtime_error("The file cannot be saved as " + path.string() + ": " + e.code().message());
    }
}

fs::path WriteNewWithExtension(const fs::path& folder, const std::string& stem, const std::string& extension,
                               const std::string& bytes) {
    for (int n = 1; n < 10000; ++n) {
        const fs::path path = folder / (n == 1 ? stem + extension : stem + " (" + std::to_string(n) + ")" + extension);
        if (WriteIfAbsent(path, bytes)) return path;
    }
    throw std::runtime_error("No free file name in " + folder.string());
}

namespace {
void SyncFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int e = errno;
        if (fd >= 0) ::close(fd);
        Fail("The file cannot be saved as", file, e);
    }
    ::close(fd);
}

void SyncFolderOf(const fs::path& path) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) ::fsync(dfd), ::close(dfd);
}
}  // namespace

bool PlaceFinished(const fs::path& temp, const fs::path& path, bool replace) {
    SyncFile(temp);
    if (replace) {
        if (::rename(temp.c_str(), path.c_str()) != 0) {
            const int e = errno;
            ::unlink(temp.c_str());
            Fail("The file cannot be saved as", path, e);
        }
        SyncFolderOf(path);
        return true;
    }
    // A hard link puts the file in place only where no name is.
    const int rc = ::link(temp.c_str(), path.c_str());
    const int e = errno;
    ::unlink(temp.c_str());
    if (rc != 0) {
        if (e == EEXIST) return false;
        Fail("The file cannot be saved as", path, e);
    }
    SyncFolderOf(path);
    return true;
}

fs::path WriteNewBy(const fs::path& folder, const std::string& stem, const std::string& extension,
                    const std::function<void(const fs::path& temp)>& write) {
    fs::path temp;
    try {
        temp = SafeFile::ReserveTempBeside(folder / (stem + extension));
    } catch (const std::system_error& e) {
        Fail("The presentation cannot be saved in", folder, e.code().value());
    }
    ::unlink(temp.c_str());  // the writer makes it itself, exclusively
    try {
        write(temp);
        SyncFile(temp);
        for (int n = 1; n < 10000; ++n) {
            const fs::path path =
                folder / (n == 1 ? stem + extension : stem + " (" + std::to_string(n) + ")" + extension);
            if (::link(temp.c_str(), path.c_str()) == 0) {
                ::unlink(temp.c_str());
                SyncFolderOf(path);
                return path;
            }
            if (errno != EEXIST) Fail("The presentation cannot be saved as", path, errno);
        }
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    ::unlink(temp.c_str());
    throw std::runtime_error("No free file name for the presentation in " + folder.string());
}

}  // namespace PresentationFile
