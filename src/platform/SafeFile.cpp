/*
 * Replaces files as a whole by writing a hidden temporary in the target's folder and renaming it
 * over the target. Staged owns the temporary from creation to commit or discard, and the
 * whole-file writers and the copy are built on it. Writers that commit unflushed leave durability
 * to FlushFiles or FlushFileSystems, which must run before anything relies on the files.
 * WriterMark uses a folder lock to tell abandoned temporaries from those in use, recognising them
 * by the name pattern CreateTemp produces. Failures of these writers surface as std::system_error
 * carrying the errno value.
 */
#include "platform/SafeFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <random>

#include "platform/Tr.h"

namespace fs = std::filesystem;

namespace SafeFile {

namespace {

[[noreturn]] void Throw(int err, const std::string& what) {
    throw std::system_error(err, std::generic_category(), what);
}

// The reason with its file, translated once the error number is taken (marked texts, so that
// nothing runs between the failing call and the reading of errno).
[[noreturn]] void Throw(int err, const char* reason, const fs::path& file) {
    // The error number arrives by value, so whatever the translation does to errno no longer
    // matters.
    Throw(err, Tr::Of("SafeFile", reason)(file));
}

// Gives ten base-36 digits, lowest first: a value of 37 would become "1100000000". The process id
// keeps a forked child, which inherits the generator's state, from repeating its parent's names.
// IsTempNameOf expects exactly this length and alphabet, so change them together.
std::string RandomSuffix() {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 gen(std::random_device{}() ^
                                     static_cast<std::uint64_t>(
                                         std::chrono::steady_clock::now().time_since_epoch().count()));
    const std::uint64_t v = gen() ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1);
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s;
    std::uint64_t x = v;
    for (int i = 0; i < 10; ++i) {
        s += kDigits[x % 36];
        x /= 36;
    }
    return s;
}

// Creates a new file beside target under a hidden temporary name; returns its descriptor.
int CreateTemp(const fs::path& target, fs::path& temp) {
    // The temporary has to be in the target's own folder because rename cannot cross file systems.
    // A bare file name has no parent path and means the current folder.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = folder / ("." + target.filename().string() + "." + RandomSuffix() + ".tmp");
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) return fd;
        // Only a name already taken is worth another try; a missing folder or a refused permission
        // would fail the same way each time.
        if (errno != EEXIST) Throw(errno, QT_TRANSLATE_NOOP("SafeFile", "cannot create %1"), temp);
    }
    Throw(EEXIST, QT_TRANSLATE_NOOP("SafeFile", "no free temporary name beside %1"), target);
}

// Makes a rename itself survive a crash, since the new name lives in the folder and not in the
// file. Errors are not reported: the rename has already taken effect by then.
void SyncFolder(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

void WriteAll(int fd, const char* data, size_t size, const fs::path& name) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        // A signal arriving before any byte was written is no failure, so the same range is tried
        // again. A short write is handled by advancing done and writing the rest.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Throw(errno, QT_TRANSLATE_NOOP("SafeFile", "cannot write %1"), name);
        // A write of zero bytes sets no errno and would keep this loop spinning, so it is reported
        // as a full disk.
        if (n == 0) Throw(ENOSPC, QT_TRANSLATE_NOOP("SafeFile", "cannot write %1"), name);
        done += static_cast<size_t>(n);
    }
}

}  // namespace

// If CreateTemp throws, the destructor does not run, but then no temporary was created either.
Staged::Staged(const fs::path& target) : target_(target) { fd_ = CreateTemp(target, temp_); }

Staged::~Staged() { Discard(); }

void Staged::Write(std::string_view bytes) {
    // done_ is also set by Discard, so writing after giving up ends here as well.
    if (done_ || fd_ < 0) Throw(EBADF, "write after commit");
    WriteAll(fd_, bytes.data(), bytes.size(), temp_);
}

void Staged::Commit() {
    if (done_ || fd_ < 0) Throw(EBADF, "commit twice");
    // The flush must come before the rename; otherwise a crash could leave the target's name on a
    // file whose data never reached the disk.
    if (::fsync(fd_) != 0) Throw(errno, QT_TRANSLATE_NOOP("SafeFile", "cannot flush %1"), temp_);
    const int fd = fd_;
    // Cleared before close, because a descriptor must not be closed twice even when close reports
    // an error. Discard then has only the name left to remove.
    fd_ = -1;
    if (::close(fd) != 0) Throw(errno, QT_TRANSLATE_NOOP("SafeFile", "cannot close %1"), temp_);
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
        Throw(errno, QT_TRANSLATE_NOOP("SafeFile", "cannot rename into %1"), target_);
    // Set only once the rename has succeeded, so after any earlier failure the destructor still
    // unlinks the temporary.
    done_ = true;
    SyncFolder(target_);
}

// Same steps as Commit without the file and folder flushes: other processes see the whole new
// content at once, but a crash before the later flush may lose it.
void Staged::CommitUnflushed() {
    if (done_ || fd_ < 0) Throw(EBADF, "commit twice");
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Throw(errno, QT_TRANSLATE_NOOP("SafeFile", "cannot close %1"), temp_);
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
        Throw(errno, QT_TRANSLATE_NOOP("SafeFile", "cannot rename into %1"), target_);
    done_ = true;
}

// Harmless to repeat, and does nothing after a successful commit. After a failed commit the
// descriptor is already gone and only the unlink remains.
void Staged::Discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!done_) {
        ::unlink(temp_.c_str());
        done_ = true;
    }
}

// Unlike with Staged, no object removes this file if the caller fails. Its name still fits
// IsTempNameOf, so a later WriterMark naming the target can clear it.
fs::path ReserveTempBeside(const fs::path& target) {
    fs::path temp;
    const int fd = CreateTemp(target, temp);
    ::close(fd);
    return temp;
}

void RenameIntoPlace(const fs::path& temp, const fs::path& target) {
    // A read-only descriptor is enough: fsync flushes the file's data whichever descriptor wrote
    // it.
    const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) Throw(errno, QT_TRANSLATE_NOOP("SafeFile", "cannot open %1"), temp);
    const int rc = ::fsync(fd);
    // Saved because close may overwrite errno before the result is examined. On any failure here
    // the temporary stays for the caller to remove.
    const int err = errno;
    ::close(fd);
    if (rc != 0) Throw(err, QT_TRANSLATE_NOOP("SafeFile", "cannot flush %1"), temp);
    if (::rename(temp.c_str(), target.c_str()) != 0)
        Throw(errno, QT_TRANSLATE_NOOP("SafeFile", "cannot rename into %1"), target);
    SyncFolder(target);
}

void WriteAtomically(const fs::path& target, std::string_view bytes) {
    Staged staged(target);
    staged.Write(bytes);
    staged.Commit();
}

void WriteAtomicallyUnflushed(const fs::path& target, std::string_view bytes) {
    Staged staged(target);
    staged.Write(bytes);
    staged.CommitUnflushed();
}

void FlushFiles(const std::vector<fs::path>& files) {
    struct Fds {
        std::vector<int> fds;
        ~Fds() {
            for (int fd : fds) ::close(fd);
        }
    } open;
    // With the room reserved, push_back cannot throw and lose a descriptor just opened. All files
    // stay open until the function returns, so the list has to fit the process's descriptor limit.
    open.fds.reserve(files.size());
    for (const fs::path& f : files) {
        const int fd = ::open(f.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) Throw(errno, QT_TRANSLATE_NOOP("SafeFile", "cannot open %1"), f);
        open.fds.push_back(fd);
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);  // starts the writing, waits for nothing
    }
    // Waits in a second pass, when writing has been started for every file, so the disk can work
    // on them together. fdatasync is still needed: sync_file_range neither writes metadata nor
    // makes data durable by itself.
    for (std::size_t i = 0; i < files.size(); ++i)
        if (::fdatasync(open.fds[i]) != 0) Throw(errno, QT_TRANSLATE_NOOP("SafeFile", "cannot flush %1"), files[i]);
    fs::path lastFolder;
    for (const fs::path& f : files) {
        if (f.parent_path() == lastFolder) continue;
        lastFolder = f.parent_path();
        SyncFolder(f);
    }
}

void FlushFileSystems(const std::vector<fs::path>& files) {
    std::vector<dev_t> done;
    fs::path lastFolder;
    bool first = true;
    for (const fs::path& f : files) {
        const fs::path folder = f.has_parent_path() ? f.parent_path() : fs::path(".");
        // Skips only neighbours: files in a, a, b, a open folders a, b, a. The device check below
        // still keeps a second syncfs from running on the same file system.
        if (!first && folder == lastFolder) continue;
        first = false;
        lastFolder = folder;
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) Throw(errno, QT_TRANSLATE_NOOP("SafeFile", "cannot open %1"), folder);
        struct stat st {};
        int rc = ::fstat(fd, &st);
        int err = errno;
        // If fstat failed, st says nothing about the device; rc and err then pass straight on to
        // the throw after close.
        if (rc == 0 && std::find(done.begin(), done.end(), st.st_dev) == done.end()) {
            done.push_back(st.st_dev);
            rc = ::syncfs(fd);
            err = errno;
        }
        ::close(fd);
        if (rc != 0) Throw(err, QT_TRANSLATE_NOOP("SafeFile", "cannot flush the disk of %1"), folder);
    }
}

void CopyAtomically(const fs::path& source, const fs::path& target) {
    const int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) Throw(errno, QT_TRANSLATE_NOOP("SafeFile", "cannot open %1"), source);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{in};
    struct stat st {};
    // Asks about the open descriptor rather than the path, so the file checked is the file read
    // even if the name is replaced meanwhile.
    if (::fstat(in, &st) != 0) Throw(errno, QT_TRANSLATE_NOOP("SafeFile", "cannot read %1"), source);
    if (!S_ISREG(st.st_mode)) Throw(EINVAL, QT_TRANSLATE_NOOP("SafeFile", "%1 is not a plain file"), source);
    // Any throw from here on destroys staged, which removes the partial copy and leaves the target
    // as it was.
    Staged staged(target);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Throw(errno, QT_TRANSLATE_NOOP("SafeFile", "cannot read %1"), source);
        if (n == 0) break;
        staged.Write(std::string_view(buffer, static_cast<size_t>(n)));
    }
    staged.Commit();
}

bool IsLink(const fs::path& path) {
    std::error_code ec;
    // The error code overload does not throw: a missing or unreadable path simply counts as no
    // link.
    return fs::is_symlink(fs::symlink_status(path, ec));
}

namespace {
bool AllOf(std::string_view s, bool (*accept)(char)) { return std::all_of(s.begin(), s.end(), accept); }
bool LowerOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }
bool LetterOrDigit(char c) { return LowerOrDigit(c) || (c >= 'A' && c <= 'Z'); }
}  // namespace

bool IsTempNameOf(const std::string& name, const std::string& targetName) {
    const std::string prefix = "." + targetName + ".";
    // For target "a.db" the prefix ".a.db." has 6 characters, and ten random ones plus ".tmp" make
    // 14, so ".a.db.0123456789.tmp" just passes with 20. The size check also keeps the substr
    // calls below in range.
    if (targetName.empty() || name.size() < prefix.size() + 14 || name.compare(0, prefix.size(), prefix) != 0) return false;
    std::string_view rest(name);
    rest.remove_prefix(prefix.size());
    if (!AllOf(rest.substr(0, 10), LowerOrDigit) || rest.substr(10, 4) != ".tmp") return false;
    rest.remove_prefix(14);
    return rest.empty() || (rest.size() == 7 && rest[0] == '.' && AllOf(rest.substr(1), LetterOrDigit));
}

WriterMark::WriterMark(const fs::path& folder, const std::vector<std::string>& targetNames) {
    const fs::path dir = folder.empty() ? fs::path(".") : folder;
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is no error here; the run goes on without a mark.
    if (fd_ < 0) return;
    // The exclusive lock is only tried, never waited for: any other run holding its shared lock
    // makes it fail, and the sweep is skipped.
    if (!targetNames.empty() && ::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        // Nobody else writes here now: what is left under these names has no writer any more.
        std::vector<fs::path> abandoned;
        std::error_code ec;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            std::error_code kind;
            // Real folders are left alone, while a link to a folder stays a candidate, since
            // unlink removes just the link.
            if (it->is_directory(kind) && !it->is_symlink(kind)) continue;
            for (const std::string& target : targetNames)
                if (IsTempNameOf(name, target)) abandoned.push_back(it->path());
        }
        // Removal waits until the listing is finished, so the folder does not change under the
        // iterator.
        for (const fs::path& p : abandoned) ::unlink(p.c_str());
    }
    // Held shared from now on (a lock taken for the sweep is turned into this one).
    while (::flock(fd_, LOCK_SH) != 0 && errno == EINTR) {
    }
}

WriterMark::~WriterMark() {
    // Closing the only descriptor releases the lock. O_CLOEXEC keeps a program started by exec
    // from holding it longer.
    if (fd_ >= 0) ::close(fd_);
}

bool IsWriteError(int errorNumber) {
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EROFS:
    case EACCES:
    case EPERM:
    case EIO:
        return true;
    default:
        return false;
    }
}

bool IsWriteError(const std::error_code& error) {
    // Numbers have errno meanings only in these two categories on POSIX; the same value in another
    // category could mean anything.
    return (error.category() == std::generic_category() || error.category() == std::system_category()) &&
           IsWriteError(error.value());
}

}  // namespace SafeFile
