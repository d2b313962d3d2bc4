#pragma once
// Small helpers for tests that make and inspect real zip files.
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "exchange/cZip.h"
#include "platform/Dialogs.h"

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
// Writes an archive byte by byte in the zip format's 64-bit layout (Zip64, as archives past 65,535
// entries or 4 GiB need it): each entry deflated, its sizes and offset in its 64-bit extra field,
// the 64-bit end record and its locator before the classic end record. What the headers claim may
// be more than there is: an entry's claimedSize (when not 0) is the size its headers give, and
// claimedEntries (when not 0) the number of entries the end record gives.
struct Zip64EntryFixture {
    std::string name;
    std::string data;
    std::uint64_t claimedSize = 0;
};
void MakeZip64(const std::filesystem::path& file, const std::vector<Zip64EntryFixture>& entries,
               std::uint64_t claimedEntries = 0);
// The entry count of an archive's 64-bit end record, read byte by byte from its end; nothing when
// the archive ends without one (or the classic end record does not point to it).
std::optional<std::uint64_t> Zip64EntryCount(const std::filesystem::path& file);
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

// While it lives, the dialogs seam fails the test whenever anything is shown or asked through it:
// for engines, which report and leave the showing to the window. The seam it replaced comes back.
class NoDialogs : public IDialogs {
public:
    NoDialogs();
    ~NoDialogs() override;
    NoDialogs(const NoDialogs&) = delete;
    NoDialogs& operator=(const NoDialogs&) = delete;

    MsgResult MsgBox(const std::string& text, MsgButtons buttons, const std::string& title, MsgIcon icon) override;
    std::string InputBox(const std::string& prompt, const std::string& title, const std::string& preset) override;
    std::string GetOpenFileName(const std::string& title, const std::string& folder, const std::string& filter) override;
    std::string GetSaveFileName(const std::string& title, const std::string& folder, const std::string& presetName,
                                const std::string& filter) override;
    void ShowModal(QDialog& dialog) override;
    void SetWaitCursor(bool on) override;
    std::unique_ptr<IProgress> OpenProgress(const std::string& text, QWidget* over) override;

private:
    IDialogs* replaced_;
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
