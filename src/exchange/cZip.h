#pragma once
// Zip access of the exchange: packs a list of files into a new archive, with one progress step per
// file, and unpacks an archive into a folder. Unpacking treats the archive as hostile input.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "exchange/ArchiveLimits.h"
#include "platform/Progress.h"
#include "platform/UserMessage.h"
#include "store/OneBasedList.h"

// The progress display of the calling window: the program's one progress interface (each file a
// step of SetProgress, pending events run once per file, a Cancel pressed stops the packing),
// with the two labels it draws: a background of fixed width and a face drawn over it whose width
// grows from the left and whose caption shows the percentage.
class IZipProgress : public IProgress {
public:
    virtual double BackWidth() const = 0;
    virtual void SetFaceWidth(double width) = 0;
    virtual void SetFaceCaption(const std::string& caption) = 0;
};

// The entries of a new archive, in their order, as the packing asks for them: each entry's name on
// the calling thread, its content on a worker thread, so that an archive of a million entries
// needs no list of them beside the caller's own.
class IZipEntries {
public:
    virtual ~IZipEntries() = default;
    virtual std::size_t Count() const = 0;
    virtual std::string Name(std::size_t i) const = 0;
    // The file that entry i packs; nullptr when Read gives its content.
    virtual const std::filesystem::path* File(std::size_t i) const = 0;
    // Entry i's content when it is no file: fills bytes and mtime, or returns why the entry may
    // not be packed. Called on a worker thread, for several entries at once.
    virtual std::string Read(std::size_t i, std::string& bytes, std::time_t& mtime) const = 0;
    // About the size of what Read gives.
    virtual std::uint64_t SizeHint(std::size_t i) const = 0;
};

// Why cZip failed; what() is the reason, for the record (the import window and the tool show it
// after their own words). A Cancel of the progress is no failure but WorkCancelled, as everywhere
// in the program; both leave nothing behind.
class ZipError : public std::runtime_error {
public:
    ZipError(const std::string& why, bool refused, UserMessages messages = {})
        : std::runtime_error(why), refused_(refused), messages_(std::move(messages)) {}
    // An entry's read refused it: what() is the read's own reason, for the caller to tell.
    bool Refused() const { return refused_; }
    // What the window shows the teacher of a packing that failed (ShowMessages); nothing for a
    // refusal, and for every failure of the unpacking, which the import tells in its own words.
    const UserMessages& ToShow() const { return messages_; }

private:
    bool refused_;
    UserMessages messages_;
};

class cZip {
public:
    // What an archive may hold before it is refused, checked against what its records claim
    // before anything is written and counted again while reading: by default what an archive of
    // a million questions holds (ArchiveLimits.h), the export's limits too.
    struct Limits {
        std::uint64_t maxEntries = Exchange::kMaxArchiveEntries;
        std::uint64_t maxEntryBytes = Exchange::kMaxEntryBytes;
        // An entry the import would take as a picture (named *.jpg in any letter case).
        std::uint64_t maxPictureBytes = JpegProbe::kMaxFileBytes;
        std::uint64_t maxTotalBytes = Exchange::kMaxArchiveBytes;
        std::size_t maxNameBytes = 240;
        // Left free on the target folder's disk: a twentieth of the disk, at least this much.
        std::uint64_t minSpareBytes = 16ull << 20;
        // The entries of a large archive's directory that the unpacking reads at a time.
        std::uint64_t entriesAtOnce = 16384;
    };

    const std::filesystem::path& ZipFileName() const { return zipFileName_; }
    void ZipFileName(const std::filesystem::path& path) { zipFileName_ = path; }

    // Where AddFilesToZip builds the archive before it is put in place: a private folder of the
    // caller's, on the program folder's file system. Without one, cZip makes its own for the call.
    void PackFolder(const std::filesystem::path& folder) { packFolder_ = folder; }

    // One entry of a new archive: the file under name, or, when read is set, what read gives (on
    // a worker thread: it fills bytes and mtime, or returns why the entry may not be packed);
    // sizeHint is then about its size.
    struct Entry {
        std::string name;
        std::filesystem::path file;
        std::function<std::string(std::string& bytes, std::time_t& mtime)> read;
        std::uint64_t sizeHint = 0;
    };

    // Creates the archive and adds each file under its own name, deflated (on worker threads, a
    // few files and a few megabytes ahead; everything else stays on the calling thread, progress
    // included). The archive is built in the pack folder and renamed over ZipFileName only when
    // complete: a failed or killed export leaves any older file of that name as it was and no
    // temporary file beside it. Shows nothing: throws ZipError with the message the window shows,
    // or WorkCancelled at a Cancel of the progress (no archive, no older one lost).
    void AddFilesToZip(const OneBasedList<std::filesystem::path>& files, IZipProgress& progress);
    // The same for entries, in their order. An entry whose read refuses it fails the whole archive
    // with a ZipError that is Refused, carrying the read's reason and no message.
    void AddEntriesToZip(const std::vector<Entry>& entries, IZipProgress& progress);
    void AddEntriesToZip(const IZipEntries& entries, IZipProgress& progress);

    // Unpacks every plain top-level file of the archive into the folder (one common top-level
    // folder, as zipping a folder makes, is looked through). All or nothing: a refused or broken
    // archive leaves none of its files behind, and so does one that would leave the disk nearly
    // full. Shows nothing; throws ZipError saying why. Reports one step per file unpacked to the
    // progress given with ReportUnpackingTo; a Cancel there throws WorkCancelled and leaves
    // nothing behind either.
    void UnzipToFolder(const std::filesystem::path& folder);
    void ReportUnpackingTo(IProgress* progress) { unpackProgress_ = progress; }

    void SetLimits(const Limits& limits) { limits_ = limits; }

private:
    void InitProgress(std::int32_t first, std::int32_t last, const IZipProgress& progress);
    void StepProgress(std::int32_t index, IZipProgress& progress);
    void Pack(const IZipEntries& entries, IZipProgress& progress, const std::filesystem::path& built);

    std::filesystem::path zipFileName_;
    std::filesystem::path packFolder_;
    std::int32_t ProgressMin = 0;
    std::int32_t ProgressPos = 0;
    std::int32_t ProgressRange = 0;
    float ProgressFullWidth = 0;
    Limits limits_;
    IProgress* unpackProgress_ = nullptr;
};
