#include "exchange/cZip.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "platform/AsciiCase.h"
#include "platform/Dialogs.h"
#include "exchange/ExchangeArchive.h"
#include "platform/Paths.h"
#include "platform/Processors.h"
#include "platform/SafeFile.h"
#include "exchange/ZipDeflater.h"
#include "platform/Tr.h"

namespace fs = std::filesystem;

namespace {

// ---- packing ----

// Hands libzip one file deflated ahead by the workers, as an entry already compressed, and
// reports when it has been written to its end, which is when its entry is complete: one progress
// step per file, in list order.
struct DeflatedSource {
    cZipDeflater* deflater = nullptr;
    std::size_t slot = 0;
    std::int32_t index = 0;
    std::function<void(std::int32_t)> onDone;
    const cZipDeflater::Result* result = nullptr;
    std::size_t pos = 0;
    bool released = false;
    bool reported = false;
    zip_error_t error{};
    // What libzip asks for again after the data has been written and released.
    bool known = false;
    std::uint64_t size = 0, compSize = 0;
    std::uint32_t crc = 0;
    std::time_t mtime = 0;
};

// The deflated file, or nullptr (with the error set) when it could not be read.
const cZipDeflater::Result* ResultOf(DeflatedSource& src) {
    if (src.released) {  // read once already: its data is gone
        zip_error_set(&src.error, ZIP_ER_INTERNAL, 0);
        return nullptr;
    }
    const cZipDeflater::Result& r = src.deflater->Wait(src.slot);
    if (!r.ok) {
        zip_error_set(&src.error, ZIP_ER_READ, r.errorNumber);
        return nullptr;
    }
    src.known = true;
    src.size = r.size;
    src.compSize = r.data.size();
    src.crc = r.crc;
    src.mtime = r.mtime;
    return &r;
}

zip_int64_t DeflatedSourceCallback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* src = static_cast<DeflatedSource*>(state);
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    case ZIP_SOURCE_OPEN:
        src->result = ResultOf(*src);
        src->pos = 0;
        return src->result ? 0 : -1;
    case ZIP_SOURCE_READ: {
        const std::size_t n = std::min<std::size_t>(len, src->result->data.size() - src->pos);
        std::memcpy(data, src->result->data.data() + src->pos, n);
        src->pos += n;
        return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
        if (src->result && src->pos == src->result->data.size() && !src->released) {
            src->released = true;
            src->deflater->Release(src->slot);
            if (!src->reported) {
                src->reported = true;
                src->onDone(src->index);
            }
        }
        src->result = nullptr;
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &src->error);
        if (!st) return -1;
        if (!src->known && !ResultOf(*src)) return -1;
        zip_stat_init(st);
        st->size = src->size;
        st->comp_size = src->compSize;
        st->crc = src->crc;
        st->comp_method = ZIP_CM_DEFLATE;
        st->encryption_method = ZIP_EM_NONE;
        st->mtime = src->mtime;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD |
                     ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&src->error, data, len);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&src->error);
        delete src;
        return 0;
    default:
        zip_error_set(&src->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

bool IsReadableFile(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec) && ::access(file.c_str(), R_OK) == 0;
}

std::string WriteFailed(int error) {
    const std::string reason = std::strerror(error);
    return Tr("cZip", "write failed: %1")(reason);
}

void ShowPackingProblem() {
    MsgBox(Tr("cZip", "There is a problem creating this export file.  Please try again."), Tr("cZip", "Export Error"));
}

void ShowErrorInAddFiles(int number, const std::string& description) {
    MsgBox(Tr("cZip", "Error %1 (%2) in procedure AddFilesToZip of Modulo di classe clsZip")(number, description));
}

void ShowWriteProblem(const std::error_code&) {
    MsgBox(Tr::Of("Exchange", Exchange::CannotWriteMessage), Tr("cZip", "Export Error"));
}

// The archive being built, inside the pack folder; libzip writes its own temporary files beside
// it, so they stay in that folder too.
constexpr const char* kBuiltName = ".packing.zip";

// Removes the archive being built and libzip's temporary files beside it.
void RemoveBuilt(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> doomed;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind(kBuiltName, 0) == 0) doomed.push_back(it->path());
    for (const fs::path& p : doomed) fs::remove(p, ec);
}

// Why the target cannot be written (its folder missing or closed, or a folder in its place), or 0.
int TargetError(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return errno;
    if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
    return 0;
}

// libzip's write-side failures that come from the disk (space, quota, permissions).
bool WritingFailed(int zipError, int systemError) {
    switch (zipError) {
    case ZIP_ER_WRITE:
    case ZIP_ER_CLOSE:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_RENAME:
    case ZIP_ER_SEEK:
        return Exchange::IsWriteError(systemError);
    default:
        return false;
    }
}

std::string RandomName() {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device rd;
    std::string s;
    for (int i = 0; i < 10; ++i) s += kDigits[rd() % 36];
    return s;
}

void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Copies the built archive into a file without a name in the target's folder (O_TMPFILE), so that
// a run killed while copying leaves nothing there, and names it only when it is whole. A file
// system without nameless files gets a named temporary file, removed when the copy fails.
std::error_code CopyIntoPlace(const fs::path& built, const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const int out = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (out < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return {errno, std::generic_category()};
        try {
            SafeFile::CopyAtomically(built, target);
            return {};
        } catch (const std::system_error& e) {
            return e.code();
        }
    }
    const int in = ::open(built.c_str(), O_RDONLY | O_CLOEXEC);
    int err = in < 0 ? errno : 0;
    std::vector<char> buffer(1 << 20);
    while (err == 0) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        for (ssize_t done = 0; done < n && err == 0;) {
            const ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) err = w < 0 ? errno : ENOSPC;
            else done += w;
        }
    }
    if (in >= 0) ::close(in);
    if (err == 0 && ::fsync(out) != 0) err = errno;
    fs::path temp;
    if (err == 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(out);
        for (int attempt = 0; attempt < 100; ++attempt) {
            temp = folder / ("." + target.filename().string() + "." + RandomName() + ".tmp");
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
            err = errno;
            temp.clear();
            if (err != EEXIST) break;
        }
        if (!temp.empty()) err = 0;
    }
    ::close(out);
    if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) {
        err = errno;
        ::unlink(temp.c_str());
    }
    if (err == 0) SyncFolder(folder);
    return {err, std::generic_category()};
}

// Puts the finished archive over the target: a rename, or a copy when the target is on another
// file system.
std::error_code PlaceArchive(const fs::path& built, const fs::path& target) {
    try {
        SafeFile::RenameIntoPlace(built, target);
        return {};
    } catch (const std::system_error& e) {
        if (e.code().value() != EXDEV) return e.code();
    }
    return CopyIntoPlace(built, target);
}

// ---- unpacking ----

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// A name that could reach outside the target folder, or that no folder should hold.
bool IsDangerousName(const std::string& name, std::size_t maxBytes) {
    if (name.empty() || name.size() > maxBytes) return true;
    if (name.front() == '/' || name.find('\\') != std::string::npos || name.find(':') != std::string::npos)
        return true;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return true;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        const std::string part = name.substr(start, slash - start);
        if (part == "..") return true;
        if (part == "." || (part.empty() && slash != name.size())) return true;
        start = slash + 1;
    }
    return false;
}

// The kind of entry as the host that made it recorded: only Unix archives carry file types.
enum class EntryKind { File, Directory, Other };
EntryKind KindOf(zip_t* za, zip_uint64_t i, const std::string& name) {
    if (!name.empty() && name.back() == '/') return EntryKind::Directory;
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, i, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX) {
        const mode_t type = (attributes >> 16) & S_IFMT;
        if (type == S_IFDIR) return EntryKind::Directory;
        if (type != 0 && type != S_IFREG) return EntryKind::Other;
    }
    return EntryKind::File;
}

// What may be written on the disk of folder, leaving a twentieth of it (at least minSpare) free;
// the largest value when the disk cannot tell.
std::uint64_t SpaceBudget(const fs::path& folder, std::uint64_t minSpare) {
    struct statvfs vfs {};
    if (::statvfs(folder.c_str(), &vfs) != 0) return UINT64_MAX;
    const std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    const std::uint64_t free = static_cast<std::uint64_t>(vfs.f_bavail) * unit;
    const std::uint64_t spare = std::max<std::uint64_t>(minSpare, static_cast<std::uint64_t>(vfs.f_blocks) * unit / 20);
    return free > spare ? free - spare : 0;
}

// Threads for unpacking: the processors this process may run on, at most eight.
std::size_t UnpackWorkers() {
    const int usable = Processors::Usable();
    return static_cast<std::size_t>(std::clamp(usable, 1, 8));
}

struct Candidate {
    zip_uint64_t index;
    std::string name;  // as stored
    std::uint64_t declaredSize;
};

}  // namespace

bool cZip::Fail(std::string why) {
    lastError_ = std::move(why);
    return false;
}

bool cZip::Cancel() {
    cancelled_ = true;
    return Fail("cancelled");
}

bool cZip::CreateEmptyZip(const fs::path& path, int& errorNumber) {
    static const char kEmpty[22] = {'P', 'K', 5, 6};
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    errorNumber = errno;
    if (!out) return false;
    out.write(kEmpty, sizeof kEmpty);
    out.close();
    errorNumber = errno;
    return static_cast<bool>(out);
}

void cZip::InitProgress(std::int32_t first, std::int32_t last, const IZipProgress& progress) {
    ProgressFullWidth = static_cast<float>(progress.BackWidth());
    ProgressMin = first;
    ProgressRange = first == 1 ? last : std::abs(last - first) + (first < 1 ? 1 : 0);
    ProgressPos = 1;
}

void cZip::StepProgress(std::int32_t index, IZipProgress& progress) {
    ProgressPos = std::abs(index - ProgressMin) + 1;
    if (ProgressRange <= 0) return;
    progress.SetFaceWidth(static_cast<double>(ProgressFullWidth) * ProgressPos / ProgressRange);
    progress.SetFaceCaption(std::to_string(static_cast<std::int64_t>(ProgressPos) * 100 / ProgressRange) + "%");
    Progress::Step(&progress, ProgressPos, ProgressRange);
}

bool cZip::AddFilesToZip(const OneBasedList<fs::path>& files, IZipProgress& progress) {
    lastError_.clear();
    cancelled_ = false;
    // Nothing is built for a place that cannot take it.
    const int placeError = TargetError(zipFileName_);
    if (placeError != 0) {
        if (Exchange::IsWriteError(placeError)) ShowWriteProblem(std::error_code(placeError, std::generic_category()));
        else ShowErrorInAddFiles(placeError, std::strerror(placeError));
        return Fail(Tr("cZip", "cannot write %1")(zipFileName_));
    }
    // Every file must be there before any work starts.
    for (const fs::path& file : files)
        if (!IsReadableFile(file)) {
            ShowPackingProblem();
            return Fail(Tr("cZip", "cannot read %1")(file));
        }

    std::optional<Exchange::PrivateFolder> own;
    fs::path folder = packFolder_;
    if (folder.empty()) {
        try {
            own.emplace(Paths::ProgramFolder().empty() ? fs::temp_directory_path() : Paths::ProgramFolder());
        } catch (const std::system_error& e) {
            ShowErrorInAddFiles(e.code().value(), e.code().message());
            return Fail(e.what());
        }
        folder = own->Path();
    }
    const fs::path built = folder / kBuiltName;
    const bool packed = Pack(files, progress, built);
    if (packed) {
        const std::error_code placed = PlaceArchive(built, zipFileName_);
        if (placed) {
            RemoveBuilt(folder);
            ShowWriteProblem(placed);
            return Fail(Tr("cZip", "cannot put the archive in place: %1")(placed.message()));
        }
        return true;
    }
    RemoveBuilt(folder);
    return false;
}

bool cZip::Pack(const OneBasedList<fs::path>& files, IZipProgress& progress, const fs::path& built) {
    int errorNumber = 0;
    if (!CreateEmptyZip(built, errorNumber)) {
        if (Exchange::IsWriteError(errorNumber)) ShowWriteProblem(std::error_code(errorNumber, std::generic_category()));
        else ShowErrorInAddFiles(errorNumber, std::strerror(errorNumber));
        return Fail(Tr("cZip", "cannot create %1")(built));
    }
    InitProgress(1, files.UBound(), progress);

    int zerr = 0;
    std::unique_ptr<zip_t, ZipCloser> za(zip_open(built.c_str(), 0, &zerr));
    if (!za) {
        zip_error_t e;
        zip_error_init_with_code(&e, zerr);
        ShowErrorInAddFiles(zerr, zip_error_strerror(&e));
        zip_error_fini(&e);
        return Fail(Tr("cZip", "cannot open the new archive"));
    }

    std::vector<std::string> paths;
    for (const fs::path& file : files) paths.push_back(file.string());
    bool callbackFailed = false;
    bool cancelled = false;
    auto onDone = [&](std::int32_t i) {
        try {
            StepProgress(i, progress);
        } catch (const WorkCancelled&) {
            cancelled = true;
        } catch (...) {
            callbackFailed = true;
        }
    };
    // Every entry deflated, pictures too: JPEG files written with the standard Huffman tables
    // shrink by a fifth, which is what Info-ZIP's archives of the same files save as well.
    cZipDeflater deflater(std::move(paths));
    for (std::int32_t i = 1; i <= files.UBound(); ++i) {
        auto* state = new DeflatedSource;
        state->deflater = &deflater;
        state->slot = static_cast<std::size_t>(i - 1);
        state->index = i;
        state->onDone = onDone;
        zip_source_t* src = zip_source_function(za.get(), DeflatedSourceCallback, state);
        if (!src) {
            delete state;
            ShowPackingProblem();
            return Fail(zip_strerror(za.get()));
        }
        if (zip_file_add(za.get(), files[i].filename().c_str(), src, ZIP_FL_ENC_GUESS) < 0) {
            zip_source_free(src);
            ShowPackingProblem();
            return Fail(zip_strerror(za.get()));
        }
    }
    // A Cancel stops the writing before the next entry; what was written is thrown away.
    zip_register_cancel_callback_with_state(
        za.get(), [](zip_t*, void* stop) { return *static_cast<const bool*>(stop) ? 1 : 0; }, nullptr, &cancelled);
    if (zip_close(za.get()) != 0) {
        if (cancelled) return Cancel();
        zip_error_t* e = zip_get_error(za.get());
        const std::string why = zip_error_strerror(e);
        const int sys = zip_error_code_system(e);
        if (WritingFailed(zip_error_code_zip(e), sys)) ShowWriteProblem(std::error_code(sys, std::generic_category()));
        else ShowPackingProblem();
        return Fail(why);
    }
    za.release();
    if (cancelled) return Cancel();  // at the last entry: the archive is whole, but not wanted
    if (callbackFailed) {
        ShowPackingProblem();
        return Fail(Tr("cZip", "progress display failed"));
    }
    return true;
}

bool cZip::UnzipToFolder(const fs::path& folder) {
    lastError_.clear();
    cancelled_ = false;
    int zerr = 0;
    std::unique_ptr<zip_t, ZipCloser> za(zip_open(zipFileName_.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr));
    if (!za) {
        zip_error_t e;
        zip_error_init_with_code(&e, zerr);
        std::string why = Tr("cZip", "not a readable zip archive: %1")(zip_error_strerror(&e));
        zip_error_fini(&e);
        return Fail(why);
    }
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > limits_.maxEntries)
        return Fail(Tr("cZip", "too many entries"));

    // Look at every entry before writing anything.
    std::vector<Candidate> candidates;
    std::uint64_t declaredTotal = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t st;
        if (zip_stat_index(za.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return Fail(Tr("cZip", "unreadable entry"));
        const std::string name = st.name;
        if (IsDangerousName(name, limits_.maxNameBytes)) return Fail(Tr("cZip", "refused entry name: %1")(name));
        const EntryKind kind = KindOf(za.get(), i, name);
        if (kind == EntryKind::Other) return Fail(Tr("cZip", "refused link or special file: %1")(name));
        if (kind == EntryKind::Directory) continue;
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return Fail(Tr("cZip", "refused encrypted entry: %1")(name));
        if (!(st.valid & ZIP_STAT_COMP_METHOD) ||
            (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE))
            return Fail(Tr("cZip", "refused compression method of %1")(name));
        if (name.rfind("__MACOSX/", 0) == 0) continue;
        const std::uint64_t declared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        // Honest headers of an oversized archive are refused before anything is written; lying
        // ones are caught by the counts while reading.
        declaredTotal += declared;
        if (declared > limits_.maxEntryBytes || declaredTotal > limits_.maxTotalBytes)
            return Fail(Tr("cZip", "too large: %1")(name));
        candidates.push_back({i, name, declared});
    }

    // One folder holding everything (an archive made by zipping a folder) is looked through.
    std::string prefix;
    if (!candidates.empty()) {
        const std::string& first = candidates.front().name;
        const std::size_t slash = first.find('/');
        if (slash != std::string::npos) {
            prefix = first.substr(0, slash + 1);
            for (const Candidate& c : candidates)
                if (c.name.compare(0, prefix.size(), prefix) != 0) prefix.clear();
        }
    }
    std::vector<std::pair<Candidate, std::string>> plan;  // entry, file name in the folder
    std::set<std::string> seen;
    for (const Candidate& c : candidates) {
        const std::string rest = c.name.substr(prefix.size());
        if (rest.find('/') != std::string::npos) continue;  // deeper folders are not ours
        if (!seen.insert(AsciiCase::Lower(rest)).second) return Fail(Tr("cZip", "duplicate entry name: %1")(rest));
        plan.emplace_back(c, rest);
    }

    const std::uint64_t budget = std::min(limits_.maxTotalBytes, SpaceBudget(folder, limits_.minSpareBytes));
    std::uint64_t planned = 0;
    for (const auto& step : plan) planned += step.first.declaredSize;
    if (planned > budget) return Fail(Tr("cZip", "not enough space to unpack"));

    // The entries are inflated and written on worker threads, each reading the archive through
    // its own handle (a libzip handle serves one thread); the total is counted across them.
    std::atomic<std::size_t> next{0};
    std::atomic<std::uint64_t> total{0};
    std::atomic<bool> failed{false};
    std::atomic<std::size_t> unpacked{0};
    bool cancelled = false;  // by the calling thread's progress
    std::mutex failureMutex;
    std::string failure;
    std::vector<fs::path> written(plan.size());  // what each entry left in the folder, if anything
    auto fail = [&](std::string why) {
        std::lock_guard<std::mutex> lock(failureMutex);
        if (failure.empty()) failure = std::move(why);
        failed = true;
    };
    auto unpack = [&](zip_t* archive) {
        std::vector<char> buffer(1 << 16);
        for (std::size_t k; !failed && (k = next++) < plan.size();) {
            const Candidate& entry = plan[k].first;
            const fs::path target = folder / plan[k].second;
            // Straight under its own name when the name is free (created exclusively, never
            // through a link); over an existing file only through a fresh name and a rename.
            fs::path part;
            int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd >= 0) {
                written[k] = target;
            } else if (errno == EEXIST) {
                std::string partName = (folder / ".unzip-XXXXXX").string();
                fd = ::mkostemp(partName.data(), O_CLOEXEC);
                if (fd >= 0) {
                    ::fchmod(fd, 0644);
                    part = partName;
                    written[k] = part;
                }
            }
            if (fd < 0) {
                const std::string reason = std::strerror(errno);
                fail(Tr("cZip", "cannot create a file in %1: %2")(folder, reason));
                return;
            }
            std::string why;
            std::unique_ptr<zip_file_t, ZipFileCloser> zf(zip_fopen_index(archive, entry.index, 0));
            std::uint64_t size = 0;
            if (!zf) why = zip_strerror(archive);
            while (why.empty() && !failed) {
                const zip_int64_t n = zip_fread(zf.get(), buffer.data(), buffer.size());
                if (n < 0) {
                    why = zip_file_strerror(zf.get());
                    break;
                }
                if (n == 0) break;
                size += static_cast<std::uint64_t>(n);
                const std::uint64_t sum = total += static_cast<std::uint64_t>(n);
                if (size > limits_.maxEntryBytes || sum > budget)
                    why = Tr("cZip", "too large").S();
                else if (size > entry.declaredSize)
                    why = Tr("cZip", "larger than declared").S();
                else if (::write(fd, buffer.data(), static_cast<std::size_t>(n)) != n)
                    why = WriteFailed(errno);
            }
            if (failed) why = Tr("cZip", "stopped").S();
            if (why.empty() && size != entry.declaredSize) why = Tr("cZip", "shorter than declared").S();
            if (why.empty() && zf && zip_fclose(zf.release()) != 0) why = Tr("cZip", "damaged entry").S();
            // The disk starts writing it now, while the caller reads and checks it: the flush that
            // must come before the files are relied on then finds little left to do.
            if (why.empty()) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            if (::close(fd) != 0 && why.empty()) why = WriteFailed(errno);
            if (why.empty() && !part.empty()) {
                if (::rename(part.c_str(), target.c_str()) == 0) written[k] = target;
                else why = std::strerror(errno);
            }
            if (!why.empty()) {
                fail(entry.name + ": " + why);
                return;
            }
            ++unpacked;
            // Only the calling thread reports: there the window may repaint and be cancelled.
            if (archive == za.get() && unpackProgress_) {
                try {
                    Progress::Step(unpackProgress_, static_cast<std::int64_t>(unpacked), static_cast<std::int64_t>(plan.size()));
                } catch (const WorkCancelled&) {
                    cancelled = true;
                    fail("cancelled");
                    return;
                }
            }
        }
    };

    try {
        Progress::Step(unpackProgress_, 0, static_cast<std::int64_t>(plan.size()));
    } catch (const WorkCancelled&) {
        return Cancel();  // nothing written yet
    }
    const std::size_t threads = std::min<std::size_t>(UnpackWorkers(), plan.size());
    std::vector<std::unique_ptr<zip_t, ZipCloser>> handles;
    for (std::size_t t = 1; t < threads; ++t) {
        std::unique_ptr<zip_t, ZipCloser> h(zip_open(zipFileName_.c_str(), ZIP_RDONLY, &zerr));
        if (!h || zip_get_num_entries(h.get(), 0) != count) break;  // fewer workers, then
        handles.push_back(std::move(h));
    }
    std::vector<std::thread> workers;
    for (auto& h : handles) workers.emplace_back(unpack, h.get());
    unpack(za.get());
    for (std::thread& t : workers) t.join();
    if (!failed && unpackProgress_) {
        try {  // the entries the workers finished after the calling thread's last
            Progress::Step(unpackProgress_, static_cast<std::int64_t>(plan.size()), static_cast<std::int64_t>(plan.size()));
        } catch (const WorkCancelled&) {
            cancelled = true;
            failed = true;
        }
    }
    if (failed) {
        std::error_code ec;
        for (const fs::path& p : written)
            if (!p.empty()) fs::remove(p, ec);
        if (cancelled) return Cancel();
        return Fail(failure);
    }
    return true;
}
