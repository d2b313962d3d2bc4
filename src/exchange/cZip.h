#pragma once
// Zip access of the exchange: packs a list of files into a new archive, with one progress step per
// file, and unpacks an archive into a folder. Unpacking treats the archive as hostile input.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/Progress.h"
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

class cZip {
public:
    // What an archive may hold before it is refused; counted while reading.
    struct Limits {
        std::uint64_t maxEntries = 65535;
        std::uint64_t maxEntryBytes = 32ull << 20;
        std::uint64_t maxTotalBytes = 2ull << 30;
        std::size_t maxNameBytes = 240;
        // Left free on the target folder's disk: a twentieth of the disk, at least this much.
        std::uint64_t minSpareBytes = 16ull << 20;
    };

    const std::filesystem::path& ZipFileName() const { return zipFileName_; }
    void ZipFileName(const std::filesystem::path& path) { zipFileName_ = path; }

    // Where AddFilesToZip builds the archive before it is put in place: a private folder of the
    // caller's, on the program folder's file system. Without one, cZip makes its own for the call.
    void PackFolder(const std::filesystem::path& folder) { packFolder_ = folder; }

    // Creates the archive and adds each file under its own name, deflated (on worker threads, a
    // few files and a few megabytes ahead; everything else stays on the calling thread, progress
    // included). The archive is built in the pack folder and renamed over ZipFileName only when
    // complete: a failed or killed export leaves any older file of that name as it was and no
    // temporary file beside it. Shows its own failure message; false on failure. A Cancel of the
    // progress is a failure without a message (Cancelled tells it): no archive, no older one lost.
    bool AddFilesToZip(const OneBasedList<std::filesystem::path>& files, IZipProgress& progress);
    // Whether the last AddFilesToZip or UnzipToFolder stopped at a Cancel.
    bool Cancelled() const { return cancelled_; }

    // Unpacks every plain top-level file of the archive into the folder (one common top-level
    // folder, as zipping a folder makes, is looked through). All or nothing: a refused or broken
    // archive leaves none of its files behind, and so does one that would leave the disk nearly
    // full. Shows nothing; false on failure, see LastError. Reports one step per file unpacked to
    // the progress given with ReportUnpackingTo; a Cancel there is a failure (Cancelled) that
    // leaves nothing behind either.
    bool UnzipToFolder(const std::filesystem::path& folder);
    void ReportUnpackingTo(IProgress* progress) { unpackProgress_ = progress; }

    void SetLimits(const Limits& limits) { limits_ = limits; }
    // Why the last operation failed, for the record.
    const std::string& LastError() const { return lastError_; }

private:
    static bool CreateEmptyZip(const std::filesystem::path& path, int& errorNumber);
    void InitProgress(std::int32_t first, std::int32_t last, const IZipProgress& progress);
    void StepProgress(std::int32_t index, IZipProgress& progress);
    bool Fail(std::string why);
    bool Cancel();
    bool Pack(const OneBasedList<std::filesystem::path>& files, IZipProgress& progress,
              const std::filesystem::path& built);

    std::filesystem::path zipFileName_;
    std::filesystem::path packFolder_;
    std::int32_t ProgressMin = 0;
    std::int32_t ProgressPos = 0;
    std::int32_t ProgressRange = 0;
    float ProgressFullWidth = 0;
    Limits limits_;
    std::string lastError_;
    bool cancelled_ = false;
    IProgress* unpackProgress_ = nullptr;
};
