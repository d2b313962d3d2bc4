/*
 * Puts finished files under their final names so that a half-written one never appears there.
 * Content goes to a temporary file beside the target, is flushed with fsync, and only then gets
 * its real name through a hard link, or through an exchange or rename where replacing is asked
 * for. The single-file writers either report a taken name or go on to the next numbered one, while
 * the group placement records each step so that it can undo them. Failed system calls surface as
 * std::system_error carrying the errno value, with messages that name the target or folder.
 */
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
#include "platform/Tr.h"

namespace fs = std::filesystem;

namespace PresentationFile {

namespace {
[[noreturn]] void Fail(const std::string& what, int error) {
    throw std::system_error(error, std::generic_category(), what);
}

std::string CannotSaveAs(const fs::path& file) {
    return Tr("PresentationFile", "The file cannot be saved as %1")(file);
}

// Flushes the content before it gets its final name, so a crash cannot leave that name on data
// that never reached the disk. O_NOFOLLOW makes a symbolic link at this name an error.
void SyncFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        // Saved first, since close may overwrite errno.
        const int e = errno;
        if (fd >= 0) ::close(fd);
        Fail(CannotSaveAs(file), e);
    }
    ::close(fd);
}

// A new name lives in its folder, so the folder is flushed too. This is best effort: failures are
// ignored because the file is already in place. A bare file name has no parent and means the
// current folder.
void SyncFolderOf(const fs::path& path) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) ::fsync(dfd), ::close(dfd);
}

// Puts a finished, flushed temporary file in place as path only where no name is: a hard link,
// unlike a rename, never replaces what another writer put there meanwhile. False when path is
// taken. The temporary name is left to the caller.
bool LinkIntoPlace(const fs::path& temp, const fs::path& path) {
    if (::link(temp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        if (e == EEXIST) return false;
        if (e != EPERM && e != ENOTSUP && e != EOPNOTSUPP) Fail(CannotSaveAs(path), e);
        // A file system without hard links: the check just before stands for the whole.
        std::error_code ec;
        if (fs::exists(fs::symlink_status(path, ec))) return false;
        // After this rename the temporary name is gone, so the caller's unlink of it finds
        // nothing, which is harmless.
        if (::rename(temp.c_str(), path.c_str()) != 0) Fail(CannotSaveAs(path), errno);
    }
    SyncFolderOf(path);
    return true;
}
}  // namespace

std::string SafeStem(const std::string& assessmentName, std::chrono::system_clock::time_point when) {
    std::string name = SafeName::FileStem(assessmentName);
    if (name.empty()) name = "Presentation";
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    // Local time; the stamp takes 19 characters plus the terminator, well inside the 32 bytes.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &tm);
    return name + " " + stamp;
}

void PrepareFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw std::system_error(ec, Tr("PresentationFile", "The folder %1 cannot be created")(folder));
    if (!fs::is_directory(folder, ec)) throw std::runtime_error(Tr("PresentationFile", "%1 is not a folder.")(folder));
    // Adding a file to a folder needs both write and search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        Fail(Tr("PresentationFile", "Presentations cannot be saved in %1")(folder), errno);
}

bool WriteIfAbsent(const fs::path& path, const std::string& bytes) {
    return WriteIfAbsentBy(path, [&bytes](SafeFile::Staged& staged) { staged.Write(bytes); });
}

bool WriteIfAbsentBy(const fs::path& path, const std::function<void(SafeFile::Staged&)>& write) {
    std::error_code ec;
    // symlink_status does not follow links, so even a dangling link counts as taken. This check
    // only spares useless writing; LinkIntoPlace decides in the end.
    if (fs::exists(fs::symlink_status(path, ec))) return false;
    // A writer at work here: its temporary name is never taken for one a killed run left.
    const SafeFile::WriterMark writing(path.parent_path());
    try {
        SafeFile::Staged staged(path);  // its temporary name goes when it does
        write(staged);
        SyncFile(staged.TempPath());
        return LinkIntoPlace(staged.TempPath(), path);
    } catch (const std::system_error& e) {
        // Keeps the error code but names the target instead of the temporary file. Exceptions of
        // other types from the writer pass through unchanged.
        throw std::system_error(e.code(), CannotSaveAs(path));
    }
}

fs::path WriteNewWithExtension(const fs::path& folder, const std::string& stem, const std::string& extension,
                               const std::string& bytes) {
    // With stem "A" and ".pdf" the tries are "A.pdf", "A (2).pdf" and so on up to "A (9999).pdf".
    for (int n = 1; n < 10000; ++n) {
        const fs::path path = folder / (n == 1 ? stem + extension : stem + " (" + std::to_string(n) + ")" + extension);
        if (WriteIfAbsent(path, bytes)) return path;
    }
    throw std::runtime_error(Tr("PresentationFile", "No free file name in %1")(folder));
}

fs::path PlaceTogether(const std::vector<Finished>& files, bool replace) {
    enum class How { Linked, Exchanged, Renamed };
    struct Placed {
        const Finished* file;
        How how;
    };
    // One entry per file already in place, in order, so its size is also the index of the file
    // being worked on. The pointers refer into files, which outlives the list.
    std::vector<Placed> placed;
    // After an exchange a temporary name holds the older file, so on failure takeBack must run
    // before this or that file is lost.
    auto removeTemps = [&] {
        for (const Finished& f : files) ::unlink(f.Temp.c_str());
    };
    // Back as it was: a new name goes, an older file comes back from the temporary name that
    // the exchange gave it; a plain rename (a file system without exchange) cannot be taken back.
    auto takeBack = [&] {
        // Newest first: if two entries share a target, the second exchange holds the first one's
        // new file, and only the reverse order brings the oldest back.
        for (auto p = placed.rbegin(); p != placed.rend(); ++p) {
            if (p->how == How::Linked) ::unlink(p->file->Target.c_str());
            if (p->how == How::Exchanged)
                ::renameat2(AT_FDCWD, p->file->Temp.c_str(), AT_FDCWD, p->file->Target.c_str(), RENAME_EXCHANGE);
        }
        placed.clear();
    };
    try {
        for (const Finished& f : files) {
            struct stat st {};
            // An exchange would swap a folder as readily as a file, so folders are refused
            // beforehand. lstat looks at a link itself, not at what it points to.
            if (::lstat(f.Target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) throw PlaceError(EISDIR, f.Target);
            try {
                SyncFile(f.Temp);
            } catch (const std::system_error& e) {
                throw PlaceError(e.code().value(), f.Target);
            }
            if (!replace) {
                if (!LinkIntoPlace(f.Temp, f.Target)) {
                    takeBack();
                    removeTemps();
                    return f.Target;
                }
                placed.push_back({&f, How::Linked});
                ::unlink(f.Temp.c_str());
                continue;
            }
            if (::renameat2(AT_FDCWD, f.Temp.c_str(), AT_FDCWD, f.Target.c_str(), RENAME_EXCHANGE) == 0) {
                placed.push_back({&f, How::Exchanged});
                continue;
            }
            const int e = errno;
            // ENOENT means there was nothing to exchange with. Linking keeps the step reversible;
            // if another writer took the name meanwhile, the plain rename below replaces it.
            if (e == ENOENT && LinkIntoPlace(f.Temp, f.Target)) {
                placed.push_back({&f, How::Linked});
                ::unlink(f.Temp.c_str());
                continue;
            }
            // The remaining codes mean that exchange is not supported here; other errors are
            // final.
            if (e != ENOENT && e != EINVAL && e != ENOSYS && e != ENOTSUP) throw PlaceError(e, f.Target);
            if (::rename(f.Temp.c_str(), f.Target.c_str()) != 0) throw PlaceError(errno, f.Target);
            placed.push_back({&f, How::Renamed});
        }
    } catch (const PlaceError&) {
        // PlaceError derives from std::system_error, so it has to be caught first to keep its own
        // target.
        takeBack();
        removeTemps();
        throw;
    } catch (const std::system_error& e) {
        const fs::path target = placed.size() < files.size() ? files[placed.size()].Target : files.back().Target;
        takeBack();
        removeTemps();
        throw PlaceError(e.code().value(), target);
    }
    // All in place: the older files the exchanges kept under the temporary names go.
    removeTemps();
    for (const Finished& f : files) SyncFolderOf(f.Target);
    return {};
}

// The content is written once and only the linking is repeated for each candidate name, so a taken
// name costs no second write.
fs::path WriteNewBy(const fs::path& folder, const std::string& stem, const std::string& extension,
                    const std::function<void(const fs::path& temp)>& write) {
    const SafeFile::WriterMark writing(folder);
    fs::path temp;
    try {
        temp = SafeFile::ReserveTempBeside(folder / (stem + extension));
    } catch (const std::system_error& e) {
        Fail(Tr("PresentationFile", "The presentation cannot be saved in %1")(folder), e.code().value());
    }
    ::unlink(temp.c_str());  // the writer makes it itself, exclusively
    try {
        write(temp);
        SyncFile(temp);
        for (int n = 1; n < 10000; ++n) {
            const fs::path path =
                folder / (n == 1 ? stem + extension : stem + " (" + std::to_string(n) + ")" + extension);
            if (LinkIntoPlace(temp, path)) {
                ::unlink(temp.c_str());
                return path;
            }
        }
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    ::unlink(temp.c_str());
    throw std::runtime_error(Tr("PresentationFile", "No free file name for the presentation in %1")(folder));
}

}  // namespace PresentationFile
