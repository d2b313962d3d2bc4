#pragma once
// Writing files that a teacher keeps without ever following a link and without leaving a
// half-written file under the final name. Everything is written to a fresh temporary file in the
// target's own folder (created with O_EXCL, so an existing name or link is never opened) and
// renamed over the target only when complete; rename replaces a link itself, never its target.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <QtGlobal>

namespace SafeFile {

// A temporary file beside a target, removed on destruction unless committed.
class Staged {
public:
    explicit Staged(const std::filesystem::path& target);  // throws std::system_error
    ~Staged();
    Staged(const Staged&) = delete;
    Staged& operator=(const Staged&) = delete;

    const std::filesystem::path& TempPath() const { return temp_; }
    const std::filesystem::path& Target() const { return target_; }
    // Appends bytes; throws std::system_error (ENOSPC for a full disk) and keeps the target as it was.
    void Write(std::string_view bytes);
    // Flushes to disk and renames over the target. After this the temporary name is gone.
    void Commit();
    // Renames over the target without flushing; the caller flushes later (SyncFileSystem),
    // before anything that relies on the file is written.
    void CommitUnflushed();
    // Gives up: the temporary file goes, the target stays as it was.
    void Discard() noexcept;

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    bool done_ = false;
};

// A temporary name in the target's folder that did not exist when asked; the file is created
// empty (O_EXCL) so no other writer can take it. The caller writes it (for example with a writer
// that opens O_EXCL after removing it) and renames it with RenameIntoPlace, or removes it.
std::filesystem::path ReserveTempBeside(const std::filesystem::path& target);

// Flushes the file's data and renames it over the target, then flushes the folder entry.
void RenameIntoPlace(const std::filesystem::path& temp, const std::filesystem::path& target);

// Writes bytes as the whole new content of target.
void WriteAtomically(const std::filesystem::path& target, std::string_view bytes);

// WriteAtomically without the flush, for a writer of many files that flushes them together,
// with FlushFiles, when they are all written.
void WriteAtomicallyUnflushed(const std::filesystem::path& target, std::string_view bytes);
// Flushes the files (all of them started at once, then waited for) and their folders' entries.
// Refuses links. Throws std::system_error.
void FlushFiles(const std::vector<std::filesystem::path>& files);

// Flushes every file system holding one of the files (syncfs, once per file system): for a writer
// of thousands of files, far cheaper than flushing them one by one, at the price of flushing
// whatever else is waiting on those disks too. Refuses a folder that is a link. Throws
// std::system_error.
void FlushFileSystems(const std::vector<std::filesystem::path>& files);

// Copies a file's content as the whole new content of target, a block at a time. Refuses a
// source that is a link. Throws std::system_error.
void CopyAtomically(const std::filesystem::path& source, const std::filesystem::path& target);

// True when name (without following a final link) is a symbolic link.
bool IsLink(const std::filesystem::path& path);

// True when name is one of the temporary names the writers here give a file on its way to
// target ("." target "." ten letters or digits ".tmp"), or the name libzip gives its own output
// on the way to such a name (the same with "." and six letters or digits after it).
bool IsTempNameOf(const std::string& name, const std::string& targetName);

// Marks a run that writes temporary files in one folder for as long as it lives: it holds the
// folder shared (flock, released by the kernel however the run ends). A run that finds the
// folder held by nobody knows that every temporary there was left by a writer that is gone, and
// first removes those of the targets it names; with another writer at work nothing is removed.
// Without a lock (a file system that has none) nothing is removed either.
class WriterMark {
public:
    explicit WriterMark(const std::filesystem::path& folder, const std::vector<std::string>& targetNames = {});
    ~WriterMark();
    WriterMark(const WriterMark&) = delete;
    WriterMark& operator=(const WriterMark&) = delete;

private:
    int fd_ = -1;
};

// The errors of writing a teacher can mend: space, quota, permissions, a read-only disk.
bool IsWriteError(int errorNumber);
bool IsWriteError(const std::error_code& error);
// What the teacher is told then, after naming what could not be written.
inline constexpr const char* kCannotWriteReason =
    QT_TRANSLATE_NOOP("SafeFile", "The disk may be full or not writable.");

}  // namespace SafeFile
