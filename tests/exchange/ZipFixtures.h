#pragma once
// Small helpers for tests that make and inspect real zip files.
#include <zip.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "exchange/cZip.h"

struct ZipEntryFixture {
    std::string name;
    std::string data;
    zip_int32_t method = ZIP_CM_DEFLATE;
};

// Writes an archive with libzip; tweak runs on each added entry (attributes, encryption, ...).
void MakeZip(const std::filesystem::path& file, const std::vector<ZipEntryFixture>& entries,
             const std::function<void(zip_t*, zip_uint64_t, const ZipEntryFixture&)>& tweak = {});
// Writes an archive byte by byte as the Windows shell's zip folders make it: deflate, DOS times,
// made by an MS-DOS host with the archive attribute, no data descriptors, no extra fields.
void MakeWindowsZip(const std::filesystem::path& file, const std::vector<ZipEntryFixture>& entries);
// Replaces every occurrence of a byte string in a file (same length), for headers libzip will
// not write. Returns the number of replacements.
int PatchBytes(const std::filesystem::path& file, const std::string& from, const std::string& to);
// Overwrites the uncompressed size recorded for an entry in its local and central headers.
void PatchDeclaredSize(const std::filesystem::path& file, const std::string& name, std::uint32_t size);

// Overwrites the compression method recorded for an entry in its local and central headers.
void PatchMethod(const std::filesystem::path& file, const std::string& name, std::uint16_t method);

std::vector<std::string> EntryNames(const std::filesystem::path& file);
std::string EntryData(const std::filesystem::path& file, const std::string& name);
zip_int32_t EntryMethod(const std::filesystem::path& file, const std::string& name);

std::string ReadFileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes);
// Every file and folder below root, as relative paths, sorted.
std::vector<std::string> TreeOf(const std::filesystem::path& root);
// Runs a shell command quietly; its exit status.
int RunQuiet(const std::string& command);
std::string Quote(const std::filesystem::path& p);

// Bytes that do not compress (a fixed pseudo-random sequence of the seed).
std::string NoiseBytes(std::size_t size, unsigned seed);
// The folders of running or killed exports under a program folder.
std::vector<std::filesystem::path> PrivateFoldersIn(const std::filesystem::path& programFolder);

// While it lives, no file of this process can grow beyond the limit: writes fail with EFBIG, as
// they fail on a full disk (RLIMIT_FSIZE, with SIGXFSZ ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    std::uint64_t oldSoft_ = 0;
    void (*oldHandler_)(int) = nullptr;
};

// Records what cZip shows.
struct RecordingProgress : IZipProgress {
    double back = 300;
    std::vector<double> widths;
    std::vector<std::string> captions;
    int events = 0;
    double BackWidth() const override { return back; }
    void SetFaceWidth(double w) override { widths.push_back(w); }
    void SetFaceCaption(const std::string& c) override { captions.push_back(c); }
    void ProcessPendingEvents() override { ++events; }
};
