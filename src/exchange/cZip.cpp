#include "exchange/cZip.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "exchange/ArchiveLimits.h"
#include "platform/AsciiCase.h"
#include "exchange/ExchangeArchive.h"
#include "platform/Paths.h"
#include "platform/Processors.h"
#include "platform/SafeFile.h"
#include "exchange/ZipDeflater.h"
#include "platform/Tr.h"

namespace fs = std::filesystem;

namespace {

// ---- packing ----

// Writes a new archive front to back, each entry as the workers have deflated it: its local header
// and its data, then the central directory and the end records. What the directory needs of an
// entry is kept until then, thirty-two bytes (the name is asked for again); libzip would keep a few
// hundred, which an archive of a million questions feels. The layout is what libzip writes: no
// data descriptors, no extra fields, names without the UTF-8 flag (Windows reads them as they
// are), a Unix host; past 4 GiB an entry's offset, and past 65,535 entries or 4 GiB the counts and
// offsets of the end, go in the format's 64-bit records (Zip64), which standard readers look for.
constexpr std::uint64_t kMax32 = 0xFFFFFFFFu;
constexpr std::uint32_t kMadeBy = (3u << 8) | 45u;  // Unix, version 4.5

void Put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void Put64(std::string& out, std::uint64_t v) {
    Put32(out, static_cast<std::uint32_t>(v & kMax32));
    Put32(out, static_cast<std::uint32_t>(v >> 32));
}

// The end records of an archive whose directory of count entries lies at directoryAt and is
// directorySize long, right before them: the classic one, after the 64-bit one and its locator
// when the counts or offsets need them.
std::string EndRecords(std::uint64_t count, std::uint64_t directoryAt, std::uint64_t directorySize) {
    std::string block;
    if (count >= 0xFFFF || directoryAt >= kMax32 || directorySize >= kMax32) {
        const std::uint64_t endAt = directoryAt + directorySize;
        Put32(block, 0x06064b50);
        Put64(block, 44);  // the size of the rest of the record
        Put16(block, kMadeBy);
        Put16(block, 45);
        Put32(block, 0);
        Put32(block, 0);
        Put64(block, count);
        Put64(block, count);
        Put64(block, directorySize);
        Put64(block, directoryAt);
        Put32(block, 0x07064b50);  // the locator of that record
        Put32(block, 0);
        Put64(block, endAt);
        Put32(block, 1);
    }
    Put32(block, 0x06054b50);
    Put16(block, 0);
    Put16(block, 0);
    Put16(block, static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0xFFFF)));
    Put16(block, static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0xFFFF)));
    Put32(block, static_cast<std::uint32_t>(std::min<std::uint64_t>(directorySize, kMax32)));
    Put32(block, static_cast<std::uint32_t>(std::min<std::uint64_t>(directoryAt, kMax32)));
    Put16(block, 0);  // comment
    return block;
}

class ArchiveWriter {
public:
    ~ArchiveWriter() {
        if (fd_ >= 0) ::close(fd_);
    }
    // errno when the file cannot be created.
    int Create(const fs::path& file, std::size_t entries) {
        records_.reserve(entries);
        fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        return fd_ < 0 ? errno : 0;
    }
    // Each returns errno of a failed write, 0 when written. The entries are added in their order,
    // and Finish writes the directory of them.
    int Add(const std::string& name, const cZipDeflater::Result& r) {
        Record record{r.crc, 0, 0, static_cast<std::uint64_t>(r.data.size()), r.size, offset_};
        DosTime(r.mtime, record.time, record.date);
        std::string header;
        Put32(header, 0x04034b50);
        Put16(header, VersionNeeded(record));
        Put16(header, 0);  // flags
        Put16(header, kDeflate);
        Put16(header, record.time);
        Put16(header, record.date);
        Put32(header, record.crc);
        Put32(header, static_cast<std::uint32_t>(record.compressed));
        Put32(header, static_cast<std::uint32_t>(record.size));
        Put16(header, static_cast<std::uint32_t>(name.size()));
        Put16(header, 0);  // extra field
        header += name;
        if (const int e = Write(header)) return e;
        if (const int e = Write(r.data)) return e;
        records_.push_back(std::move(record));
        return 0;
    }
    int Finish(const IZipEntries& entries) {
        const std::uint64_t directoryAt = offset_;
        std::string block;
        for (std::size_t k = 0; k < records_.size(); ++k) {
            const Record& record = records_[k];
            const std::string name = entries.Name(k);
            const bool far = record.offset >= kMax32;
            Put32(block, 0x02014b50);
            Put16(block, kMadeBy);
            Put16(block, VersionNeeded(record));
            Put16(block, 0);
            Put16(block, kDeflate);
            Put16(block, record.time);
            Put16(block, record.date);
            Put32(block, record.crc);
            Put32(block, static_cast<std::uint32_t>(record.compressed));
            Put32(block, static_cast<std::uint32_t>(record.size));
            Put16(block, static_cast<std::uint32_t>(name.size()));
            Put16(block, far ? 12 : 0);  // extra field: the 64-bit offset
            Put16(block, 0);             // comment
            Put16(block, 0);             // disk
            Put16(block, 0);             // internal attributes
            Put32(block, 0100666u << 16);  // a plain file, as libzip marks one
            Put32(block, far ? kMax32 : static_cast<std::uint32_t>(record.offset));
            block += name;
            if (far) {
                Put16(block, 0x0001);
                Put16(block, 8);
                Put64(block, record.offset);
            }
            if (block.size() >= (1u << 20)) {
                if (const int e = Write(block)) return e;
                block.clear();
            }
        }
        if (const int e = Write(block)) return e;
        block.clear();
        block = EndRecords(records_.size(), directoryAt, offset_ - directoryAt);
        if (const int e = Write(block)) return e;
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    static constexpr std::uint32_t kDeflate = 8;

    struct Record {
        std::uint32_t crc;
        std::uint16_t time, date;
        std::uint64_t compressed, size, offset;
    };

    static std::uint32_t VersionNeeded(const Record& record) { return record.offset >= kMax32 ? 45 : 20; }
    // The file's time as the DOS fields hold it, in local time (1980 at the earliest).
    static void DosTime(std::time_t t, std::uint16_t& time, std::uint16_t& date) {
        std::tm tm{};
        if (!::localtime_r(&t, &tm) || tm.tm_year < 80) {
            time = 0;
            date = (1u << 5) | 1u;  // 1980-01-01
            return;
        }
        time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
        date = static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    }
    int Write(const std::string& bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return n < 0 ? errno : ENOSPC;
            done += static_cast<std::size_t>(n);
        }
        offset_ += bytes.size();
        return 0;
    }

    int fd_ = -1;
    std::uint64_t offset_ = 0;
    std::vector<Record> records_;
};

bool IsReadableFile(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec) && ::access(file.c_str(), R_OK) == 0;
}

std::string WriteFailed(int error) {
    const std::string reason = std::strerror(error);
    return Tr("cZip", "write failed: %1")(reason);
}

// The messages of a failed packing, for the window to show.
UserMessage PackingProblem() {
    return {Tr("cZip", "There is a problem creating this export file.  Please try again."), Tr("cZip", "Export Error")};
}

UserMessage ErrorInAddFiles(int number, const std::string& description) {
    return {Tr("cZip", "Error %1 (%2) in procedure AddFilesToZip of Modulo di classe clsZip")(number, description), {}};
}

UserMessage WriteProblem() { return {Tr::Of("Exchange", Exchange::CannotWriteMessage), Tr("cZip", "Export Error")}; }

// The message of an error number: the disk's own for a write that failed for want of room or
// rights, else the one of the procedure.
UserMessage WriteOrOther(int error) {
    return Exchange::IsWriteError(error) ? WriteProblem() : ErrorInAddFiles(error, std::strerror(error));
}

// The archive being built, inside the pack folder.
constexpr const char* kBuiltName = ".packing.zip";

// Removes the archive being built (and any file of a name that begins with its name).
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

// Threads for unpacking: the processors this process may run on, at most eight.
std::size_t UnpackWorkers() {
    const int usable = Processors::Usable();
    return static_cast<std::size_t>(std::clamp(usable, 1, 8));
}

// An entry to unpack, as small as it can be: an archive may have a million.
struct Candidate {
    zip_uint64_t index;  // in the whole archive
    std::uint64_t declaredSize;
    std::uint32_t crc;
    std::uint32_t nameAt, nameLength;  // in the plan's names
    bool deflated;  // else stored
    bool picture;   // held to the pictures' limit, else to the other entries'
    std::uint64_t MaxBytes(const cZip::Limits& limits) const {
        return picture ? limits.maxPictureBytes : limits.maxEntryBytes;
    }
};

bool IsPictureName(const std::string& name) {
    return name.size() >= 4 && AsciiCase::Lower(name.substr(name.size() - 4)) == ".jpg";
}

[[noreturn]] void Fail(const std::string& why) { throw ZipError(why, false); }
[[noreturn]] void Fail(const std::string& why, UserMessage message) { throw ZipError(why, false, {std::move(message)}); }

// What the end records of an archive say, read from its last bytes before libzip reads the central
// directory into memory: the 64-bit end record's figures when the classic one points to it.
struct ArchiveEnd {
    std::uint64_t entries = 0;
    std::uint64_t directoryAt = 0, directorySize = 0;
    std::uint64_t endAt = 0;  // where the end records begin, right after the directory
};

// Nothing when no end record is where it belongs (libzip then says what is wrong).
std::optional<ArchiveEnd> ReadEnd(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    auto readAt = [&](std::uint64_t at, std::size_t length, std::string& out) {
        out.assign(length, '\0');
        return at + length <= size && ::pread(fd, out.data(), length, static_cast<off_t>(at)) == static_cast<ssize_t>(length);
    };
    auto number = [](const std::string& bytes, std::size_t at, int length) {
        std::uint64_t v = 0;
        for (int i = length - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        return v;
    };
    // The classic end record (22 bytes) ends the archive, after at most a 65,535-byte comment.
    constexpr std::uint64_t kEnd = 22, kLocator = 20, kEnd64 = 56;
    const std::uint64_t tailLength = std::min<std::uint64_t>(size, kEnd + 0xFFFF + kLocator);
    std::string tail;
    if (size < kEnd || !readAt(size - tailLength, static_cast<std::size_t>(tailLength), tail)) return std::nullopt;
    for (std::size_t at = tail.size() - kEnd + 1; at-- > 0;) {
        if (tail.compare(at, 4, "PK\5\6") != 0 || at + kEnd + number(tail, at + 20, 2) != tail.size()) continue;
        const ArchiveEnd classic{number(tail, at + 10, 2), number(tail, at + 16, 4), number(tail, at + 12, 4),
                                 size - tailLength + at};
        if (at < kLocator || tail.compare(at - kLocator, 4, "PK\6\7") != 0) return classic;
        std::string end64;
        const std::uint64_t end64At = number(tail, at - kLocator + 8, 8);
        if (!readAt(end64At, kEnd64, end64) || end64.compare(0, 4, "PK\6\6") != 0) return classic;
        return ArchiveEnd{number(end64, 32, 8), number(end64, 48, 8), number(end64, 40, 8), end64At};
    }
    return std::nullopt;
}

// Where every perPart-th record of the directory starts (from the directory's start), and where
// the directory ends; nothing when the directory is not a plain run of records that ends where
// the end records begin, as many as they say.
std::optional<std::vector<std::uint64_t>> PartStarts(int fd, const ArchiveEnd& end, std::uint64_t perPart) {
    if (perPart == 0 || end.directoryAt > end.endAt || end.endAt - end.directoryAt != end.directorySize)
        return std::nullopt;
    constexpr std::uint64_t kRecord = 46;  // a directory record without its name, extra field and comment
    std::vector<std::uint64_t> starts;
    std::string buffer;
    std::uint64_t bufferAt = 0, pos = 0, count = 0;
    while (pos < end.directorySize) {
        if (end.directorySize - pos < kRecord) return std::nullopt;
        if (pos + kRecord > bufferAt + buffer.size()) {
            const std::uint64_t length = std::min<std::uint64_t>(1u << 20, end.directorySize - pos);
            buffer.resize(static_cast<std::size_t>(length));
            if (::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(end.directoryAt + pos)) !=
                static_cast<ssize_t>(buffer.size()))
                return std::nullopt;
            bufferAt = pos;
        }
        const auto* record = reinterpret_cast<const unsigned char*>(buffer.data() + (pos - bufferAt));
        if (std::memcmp(record, "PK\1\2", 4) != 0) return std::nullopt;
        auto u16 = [&](int at) { return static_cast<std::uint64_t>(record[at] | (record[at + 1] << 8)); };
        if (count % perPart == 0) starts.push_back(pos);
        pos += kRecord + u16(28) + u16(30) + u16(32);
        ++count;
    }
    if (pos != end.directorySize || count != end.entries) return std::nullopt;
    starts.push_back(pos);
    return starts;
}

// One part of a large archive as libzip sees it: the archive's bytes up to its directory, then
// the records of that part of the directory exactly as they are, then end records for them.
class PartSource {
public:
    PartSource(int fd, std::uint64_t directoryAt, std::uint64_t from, std::uint64_t to, std::uint64_t count)
        : fd_(fd), directoryAt_(directoryAt), from_(directoryAt + from), length_(to - from),
          tail_(EndRecords(count, directoryAt, to - from)), size_(directoryAt + length_ + tail_.size()) {
        zip_error_init(&error_);
    }
    ~PartSource() { zip_error_fini(&error_); }
    PartSource(const PartSource&) = delete;
    PartSource& operator=(const PartSource&) = delete;

    static zip_int64_t Call(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        return static_cast<PartSource*>(self)->Command(data, length, command);
    }

private:
    zip_int64_t Command(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
        case ZIP_SOURCE_OPEN: pos_ = 0; return 0;
        case ZIP_SOURCE_READ: return Read(static_cast<char*>(data), length);
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE: return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = size_;
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, length);
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t at = zip_source_seek_compute_offset(pos_, size_, data, length, &error_);
            if (at < 0) return -1;
            pos_ = static_cast<zip_uint64_t>(at);
            return 0;
        }
        case ZIP_SOURCE_TELL: return static_cast<zip_int64_t>(pos_);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                                  ZIP_SOURCE_SUPPORTS, -1);
        default: zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0); return -1;
        }
    }
    zip_int64_t Read(char* out, zip_uint64_t length) {
        zip_uint64_t done = 0;
        while (done < length && pos_ < size_) {
            zip_uint64_t n;
            if (pos_ < directoryAt_ + length_) {
                // The archive's own bytes: before the directory as they lie, then the part's records.
                const bool before = pos_ < directoryAt_;
                const zip_uint64_t at = before ? pos_ : from_ + (pos_ - directoryAt_);
                n = std::min(length - done, (before ? directoryAt_ : directoryAt_ + length_) - pos_);
                const ssize_t got = ::pread(fd_, out + done, static_cast<std::size_t>(n), static_cast<off_t>(at));
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) {
                    zip_error_set(&error_, ZIP_ER_READ, got < 0 ? errno : EIO);
                    return -1;
                }
                n = static_cast<zip_uint64_t>(got);
            } else {
                const auto at = static_cast<std::size_t>(pos_ - directoryAt_ - length_);
                n = std::min<zip_uint64_t>(length - done, tail_.size() - at);
                std::memcpy(out + done, tail_.data() + at, static_cast<std::size_t>(n));
            }
            done += n;
            pos_ += n;
        }
        return static_cast<zip_int64_t>(done);
    }

    int fd_;
    zip_uint64_t directoryAt_, from_, length_;
    std::string tail_;
    zip_uint64_t size_;
    zip_uint64_t pos_ = 0;
    zip_error_t error_;
};

// ---- unpacking: check, plan, unpack, roll back ----

// The archive, open a part of its directory at a time. libzip keeps a few hundred bytes of every
// entry of the directory it has read, which for an archive of a million questions would be some
// 300 MB. So a large archive is shown to libzip as a run of archives (PartSource), some thousands
// of entries each; only the end records and the length of each directory record are read here,
// and libzip reads and checks every record, every local header against it (ZIP_CHECKCONS) and
// every entry's data, as it does for the whole archive. An archive of fewer entries, or one whose
// end records or directory are not a plain run of records where the end says, is given to libzip
// whole, which then says what is wrong.
class ArchiveParts {
public:
    // One that claims more entries than any we take is refused before its directory is read.
    ArchiveParts(const fs::path& archive, const cZip::Limits& limits)
        : archive_(archive), maxEntries_(limits.maxEntries), perPart_(limits.entriesAtOnce) {
        fd_ = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
        const std::optional<ArchiveEnd> end = fd_ >= 0 ? ReadEnd(fd_) : std::nullopt;
        if (end && end->entries > maxEntries_) {
            ::close(fd_);  // no destructor runs for an object never made
            Fail(Tr("cZip", "too many entries"));
        }
        if (end && end->entries > perPart_) {
            if (std::optional<std::vector<std::uint64_t>> starts = PartStarts(fd_, *end, perPart_)) {
                starts_ = std::move(*starts);
                end_ = *end;
            }
        }
    }
    ~ArchiveParts() {
        za_.reset();
        source_.reset();
        if (fd_ >= 0) ::close(fd_);
    }
    ArchiveParts(const ArchiveParts&) = delete;
    ArchiveParts& operator=(const ArchiveParts&) = delete;

    std::size_t Count() const { return starts_.empty() ? 1 : starts_.size() - 1; }
    // The index in the whole archive of the part's first entry.
    std::uint64_t First(std::size_t part) const { return starts_.empty() ? 0 : part * perPart_; }
    // Opens the part with libzip's consistency checks (closing the one open before) and returns
    // its handle.
    zip_t* Open(std::size_t part) {
        if (za_ && part == open_) return za_.get();
        za_.reset();
        source_.reset();
        zip_error_t error;
        zip_error_init(&error);
        if (starts_.empty()) {
            int zerr = 0;
            za_.reset(zip_open(archive_.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr));
            if (!za_) zip_error_init_with_code(&error, zerr);
        } else {
            const std::uint64_t count = std::min<std::uint64_t>(perPart_, end_.entries - First(part));
            source_ = std::make_unique<PartSource>(fd_, end_.directoryAt, starts_[part], starts_[part + 1], count);
            if (zip_source_t* src = zip_source_function_create(&PartSource::Call, source_.get(), &error)) {
                za_.reset(zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error));
                if (!za_) zip_source_free(src);
            }
        }
        if (!za_) {
            std::string why = Tr("cZip", "not a readable zip archive: %1")(zip_error_strerror(&error));
            zip_error_fini(&error);
            Fail(why);
        }
        zip_error_fini(&error);
        open_ = part;
        const zip_int64_t count = zip_get_num_entries(za_.get(), 0);
        const std::uint64_t expected = starts_.empty() ? maxEntries_ : std::min<std::uint64_t>(perPart_, end_.entries - First(part));
        if (count < 0 || static_cast<std::uint64_t>(count) > expected) Fail(Tr("cZip", "too many entries"));
        return za_.get();
    }

private:
    fs::path archive_;
    std::uint64_t maxEntries_, perPart_;
    int fd_ = -1;
    ArchiveEnd end_;
    std::vector<std::uint64_t> starts_;  // empty: the archive is read whole
    std::unique_ptr<PartSource> source_;
    std::unique_ptr<zip_t, ZipCloser> za_;
    std::size_t open_ = 0;
};

// The files to unpack, in archive order, with their names, and the length of the one common folder
// looked through.
struct Plan {
    std::string names;  // every candidate's name as stored, one after the other
    std::vector<Candidate> entries;
    std::size_t prefix = 0;
    std::string_view Name(const Candidate& c) const { return std::string_view(names).substr(c.nameAt, c.nameLength); }
    // Its name in the folder.
    std::string_view FileName(const Candidate& c) const { return Name(c).substr(std::min<std::size_t>(prefix, c.nameLength)); }
};

// Looks at every entry before anything is written: a dangerous name, a link or special file, an
// encrypted entry, an unknown method or honest headers past the limits refuse the archive.
// Folders and __MACOSX/ are passed over; the rest, in archive order, are candidates.
Plan CheckEntries(ArchiveParts& parts, const cZip::Limits& limits) {
    Plan plan;
    std::uint64_t declaredTotal = 0;
    for (std::size_t part = 0; part < parts.Count(); ++part) {
        zip_t* za = parts.Open(part);
        const auto count = static_cast<zip_uint64_t>(zip_get_num_entries(za, 0));
        if (part == 0) plan.entries.reserve(count * parts.Count());
        for (zip_uint64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            if (zip_stat_index(za, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) Fail(Tr("cZip", "unreadable entry"));
            const std::string name = st.name;
            if (IsDangerousName(name, limits.maxNameBytes)) Fail(Tr("cZip", "refused entry name: %1")(name));
            const EntryKind kind = KindOf(za, i, name);
            if (kind == EntryKind::Other) Fail(Tr("cZip", "refused link or special file: %1")(name));
            if (kind == EntryKind::Directory) continue;
            if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
                Fail(Tr("cZip", "refused encrypted entry: %1")(name));
            if (!(st.valid & ZIP_STAT_COMP_METHOD) || (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE))
                Fail(Tr("cZip", "refused compression method of %1")(name));
            if (name.rfind("__MACOSX/", 0) == 0) continue;
            const std::uint64_t declared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
            // Honest headers of an oversized archive are refused before anything is written; lying
            // ones are caught by the counts while reading.
            declaredTotal += declared;
            const Candidate candidate{parts.First(part) + i, declared, (st.valid & ZIP_STAT_CRC) ? st.crc : 0u,
                                      static_cast<std::uint32_t>(plan.names.size()), static_cast<std::uint32_t>(name.size()),
                                      st.comp_method == ZIP_CM_DEFLATE, IsPictureName(name)};
            if (declared > candidate.MaxBytes(limits) || declaredTotal > limits.maxTotalBytes)
                Fail(Tr("cZip", "too large: %1")(name));
            if (plan.names.size() + name.size() > UINT32_MAX) Fail(Tr("cZip", "too many entries"));
            plan.names += name;
            plan.entries.push_back(candidate);
        }
    }
    return plan;
}

// Of the candidates, the files that are ours: the top level, or that of one folder holding
// everything (an archive made by zipping a folder); deeper folders are not ours. Two names that
// differ only in letter case are one file on some disks: the later refuses the archive.
void PlanFiles(Plan& plan) {
    std::vector<Candidate>& files = plan.entries;
    if (!files.empty()) {
        const std::string first(plan.Name(files.front()));
        const std::size_t slash = first.find('/');
        if (slash != std::string::npos) {
            plan.prefix = slash + 1;
            for (const Candidate& c : files)
                if (plan.Name(c).compare(0, plan.prefix, first, 0, plan.prefix) != 0) plan.prefix = 0;
        }
    }
    std::erase_if(files, [&](const Candidate& c) { return plan.Name(c).find('/', plan.prefix) != std::string::npos; });
    files.shrink_to_fit();
    std::vector<std::uint32_t> order(files.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<std::uint32_t>(k);
    auto lowerLess = [](char a, char b) {
        return static_cast<unsigned char>(AsciiCase::Lower(a)) < static_cast<unsigned char>(AsciiCase::Lower(b));
    };
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const std::string_view x = plan.FileName(files[a]), y = plan.FileName(files[b]);
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), lowerLess);
    });
    std::size_t duplicate = files.size();
    for (std::size_t k = 1; k < order.size(); ++k)
        if (AsciiCase::Equal(plan.FileName(files[order[k]]), plan.FileName(files[order[k - 1]])))
            duplicate = std::min<std::size_t>(duplicate, order[k]);
    if (duplicate < files.size())
        Fail(Tr("cZip", "duplicate entry name: %1")(std::string(plan.FileName(files[duplicate]))));
}

// The most the unpacking may write into the folder: the limit, within the disk's free space. A
// plan whose declared sizes pass it is refused.
std::uint64_t CheckSpace(const Plan& plan, const fs::path& folder, const cZip::Limits& limits) {
    const std::uint64_t budget =
        std::min(limits.maxTotalBytes, Exchange::SpaceBudget(folder, limits.minSpareBytes).value_or(UINT64_MAX));
    std::uint64_t planned = 0;
    for (const Candidate& c : plan.entries) planned += c.declaredSize;
    if (planned > budget) Fail(Tr("cZip", "not enough space to unpack"));
    return budget;
}

// Writes the files of a plan on worker threads, a part of the archive after the other. They
// share the one handle on the part (a handle holds its directory, a few hundred bytes an entry),
// taking turns to read an entry's compressed bytes through it; the inflating, the check of each
// entry's CRC and the writing run side by side. The total written is counted across them. Only
// the calling thread reports progress: there the window may repaint and be cancelled.
class Unpacker {
public:
    Unpacker(ArchiveParts& parts, const Plan& plan, const fs::path& folder, const cZip::Limits& limits,
             std::uint64_t budget, IProgress* progress)
        : archive_(parts), plan_(plan), folder_(folder), limits_(limits), budget_(budget), progress_(progress),
          written_(plan.entries.size(), kNothing) {}

    // Every file of the plan, or none: a failure or a Cancel removes what was written and throws
    // (ZipError, WorkCancelled).
    void Run(std::size_t threads) {
        const std::size_t count = plan_.entries.size();
        Progress::Step(progress_, 0, static_cast<std::int64_t>(count));  // a Cancel: nothing written yet
        for (std::size_t part = 0, k = 0; part < archive_.Count() && k < count && !failed_; ++part) {
            // The files of this part; a part without any is not opened again.
            const std::uint64_t end = part + 1 < archive_.Count() ? archive_.First(part + 1) : UINT64_MAX;
            std::size_t to = k;
            while (to < count && plan_.entries[to].index < end) ++to;
            if (to == k) continue;
            try {
                za_ = archive_.Open(part);
            } catch (const ZipError& e) {
                Failed(e.what());
                break;
            }
            first_ = archive_.First(part);
            next_ = k;
            last_ = to;
            std::vector<std::thread> workers;
            for (std::size_t t = 1; t < std::min(threads, to - k); ++t) workers.emplace_back([this] { Work(); });
            Work();
            for (std::thread& t : workers) t.join();
            k = to;
        }
        if (!failed_ && progress_) {
            try {  // the entries the workers finished after the calling thread's last
                Progress::Step(progress_, static_cast<std::int64_t>(count), static_cast<std::int64_t>(count));
            } catch (const WorkCancelled&) {
                cancelled_ = true;
                failed_ = true;
            }
        }
        if (!failed_) return;
        RollBack();
        if (cancelled_) throw WorkCancelled();
        Fail(failure_);
    }

private:
    // What an entry left in the folder: nothing, its file, or a file under a fresh name (parts_).
    enum : std::uint8_t { kNothing, kTarget, kPart };

    // One thread's share: the next entry not taken, until all are written or one failed.
    void Work() {
        std::vector<char> in(1 << 16), out(1 << 16);
        for (std::size_t k; !failed_ && (k = next_++) < last_;) {
            if (!UnpackEntry(k, in, out)) return;
            ++unpacked_;
            if (std::this_thread::get_id() == caller_ && progress_) {
                try {
                    Progress::Step(progress_, static_cast<std::int64_t>(unpacked_), static_cast<std::int64_t>(plan_.entries.size()));
                } catch (const WorkCancelled&) {
                    cancelled_ = true;
                    Failed("cancelled");
                    return;
                }
            }
        }
    }

    // Writes entry k into its file; false when it failed (said through Failed).
    bool UnpackEntry(std::size_t k, std::vector<char>& in, std::vector<char>& out) {
        const Candidate& entry = plan_.entries[k];
        const std::string name(plan_.Name(entry));
        const fs::path target = folder_ / plan_.FileName(entry);
        fs::path part;
        const int fd = Create(k, target, part);
        if (fd < 0) {
            const std::string reason = std::strerror(errno);
            Failed(Tr("cZip", "cannot create a file in %1: %2")(folder_, reason));
            return false;
        }
        std::string why = Copy(entry, fd, in, out);
        // The disk starts writing it now, while the caller reads and checks it: the flush that
        // must come before the files are relied on then finds little left to do.
        if (why.empty()) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        if (::close(fd) != 0 && why.empty()) why = WriteFailed(errno);
        if (why.empty() && !part.empty()) {
            if (::rename(part.c_str(), target.c_str()) == 0) written_[k] = kTarget;
            else why = std::strerror(errno);
        }
        if (why.empty()) return true;
        Failed(name + ": " + why);
        return false;
    }

    // The file of entry k, straight under its own name when the name is free (created
    // exclusively, never through a link), else under a fresh name (part) to be renamed over the
    // existing file; -1 with errno when neither can be made.
    int Create(std::size_t k, const fs::path& target, fs::path& part) {
        int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            written_[k] = kTarget;
        } else if (errno == EEXIST) {
            std::string partName = (folder_ / ".unzip-XXXXXX").string();
            fd = ::mkostemp(partName.data(), O_CLOEXEC);
            if (fd >= 0) {
                ::fchmod(fd, 0644);
                part = partName;
                std::lock_guard<std::mutex> lock(failureMutex_);
                parts_[k] = part;
                written_[k] = kPart;
            }
        }
        return fd;
    }

    // Reads the entry's content (inflated when deflated) into fd, counted against its declared
    // size and the limits and checked against its CRC; why it failed, empty when it is whole.
    std::string Copy(const Candidate& entry, int fd, std::vector<char>& in, std::vector<char>& out) {
        std::string why;
        std::unique_ptr<zip_file_t, ZipFileCloser> zf;
        {
            std::lock_guard<std::mutex> lock(archiveMutex_);
            zf.reset(zip_fopen_index(za_, entry.index - first_, ZIP_FL_COMPRESSED));
            if (!zf) why = zip_strerror(za_);
        }
        z_stream z{};
        const bool inflating = entry.deflated && why.empty();
        if (inflating && inflateInit2(&z, -MAX_WBITS) != Z_OK) why = Tr("cZip", "out of memory").S();
        bool ended = false;  // the deflate stream's end came (what follows it is not read)
        std::uint64_t size = 0;
        uLong crc = crc32(0L, Z_NULL, 0);
        // One block of the entry's content: counted, checked against the limits, written.
        auto take = [&](const char* data, std::size_t n) {
            size += n;
            const std::uint64_t sum = total_ += n;
            if (size > entry.MaxBytes(limits_) || sum > budget_) why = Tr("cZip", "too large").S();
            else if (size > entry.declaredSize) why = Tr("cZip", "larger than declared").S();
            else if (::write(fd, data, n) != static_cast<ssize_t>(n)) why = WriteFailed(errno);
            else crc = crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(n));
        };
        while (why.empty() && !failed_ && !ended) {
            zip_int64_t n;
            {
                std::lock_guard<std::mutex> lock(archiveMutex_);
                n = zip_fread(zf.get(), in.data(), in.size());
                if (n < 0) why = zip_file_strerror(zf.get());
            }
            if (n <= 0) break;
            if (!entry.deflated) {
                take(in.data(), static_cast<std::size_t>(n));
                continue;
            }
            z.next_in = reinterpret_cast<Bytef*>(in.data());
            z.avail_in = static_cast<uInt>(n);
            while (why.empty() && z.avail_in > 0 && !ended) {
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = static_cast<uInt>(out.size());
                const int rc = inflate(&z, Z_NO_FLUSH);
                if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) why = Tr("cZip", "damaged entry").S();
                ended = rc == Z_STREAM_END;
                const std::size_t produced = out.size() - z.avail_out;
                if (why.empty() && produced > 0) take(out.data(), produced);
                if (rc == Z_BUF_ERROR && produced == 0) break;
            }
        }
        if (inflating) inflateEnd(&z);
        if (failed_) why = Tr("cZip", "stopped").S();
        if (why.empty() && entry.deflated && !ended) why = Tr("cZip", "damaged entry").S();  // its data end mid-stream
        if (why.empty() && size != entry.declaredSize) why = Tr("cZip", "shorter than declared").S();
        if (why.empty() && static_cast<std::uint32_t>(crc) != entry.crc) why = Tr("cZip", "damaged entry").S();
        std::lock_guard<std::mutex> lock(archiveMutex_);
        zf.reset();
        return why;
    }

    // The first failure is the one told; every thread stops at its next entry.
    void Failed(std::string why) {
        std::lock_guard<std::mutex> lock(failureMutex_);
        if (failure_.empty()) failure_ = std::move(why);
        failed_ = true;
    }

    // Removes every file the unpacking wrote, and only those.
    void RollBack() {
        std::error_code ec;
        for (std::size_t k = 0; k < plan_.entries.size(); ++k) {
            if (written_[k] == kTarget) fs::remove(folder_ / plan_.FileName(plan_.entries[k]), ec);  // the workers are done
            else if (written_[k] == kPart) fs::remove(parts_[k], ec);
        }
    }

    ArchiveParts& archive_;
    zip_t* za_ = nullptr;  // of the part being unpacked
    std::uint64_t first_ = 0;  // the index of its first entry in the whole archive
    const Plan& plan_;
    const fs::path& folder_;
    const cZip::Limits& limits_;
    const std::uint64_t budget_;
    IProgress* progress_;
    const std::thread::id caller_ = std::this_thread::get_id();
    std::mutex archiveMutex_;
    std::atomic<std::size_t> next_{0};
    std::size_t last_ = 0;  // the end of the part's files in the plan
    std::atomic<std::uint64_t> total_{0};
    std::atomic<std::size_t> unpacked_{0};
    std::atomic<bool> failed_{false};
    bool cancelled_ = false;  // by the calling thread's progress
    std::mutex failureMutex_;
    std::string failure_;
    std::vector<std::uint8_t> written_;
    std::map<std::size_t, fs::path> parts_;
};

}  // namespace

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

namespace {
// Files, each under its own name.
class FileEntries final : public IZipEntries {
public:
    explicit FileEntries(const OneBasedList<fs::path>& files) : files_(files) {}
    std::size_t Count() const override { return static_cast<std::size_t>(files_.UBound()); }
    std::string Name(std::size_t i) const override { return At(i).filename().string(); }
    const fs::path* File(std::size_t i) const override { return &At(i); }
    std::string Read(std::size_t, std::string&, std::time_t&) const override { return "no content but its file"; }
    std::uint64_t SizeHint(std::size_t) const override { return 0; }

private:
    const fs::path& At(std::size_t i) const { return files_[static_cast<std::int32_t>(i + 1)]; }
    const OneBasedList<fs::path>& files_;
};

class ListedEntries final : public IZipEntries {
public:
    explicit ListedEntries(const std::vector<cZip::Entry>& entries) : entries_(entries) {}
    std::size_t Count() const override { return entries_.size(); }
    std::string Name(std::size_t i) const override { return entries_[i].name; }
    const fs::path* File(std::size_t i) const override { return entries_[i].read ? nullptr : &entries_[i].file; }
    std::string Read(std::size_t i, std::string& bytes, std::time_t& mtime) const override {
        return entries_[i].read(bytes, mtime);
    }
    std::uint64_t SizeHint(std::size_t i) const override { return entries_[i].sizeHint; }

private:
    const std::vector<cZip::Entry>& entries_;
};
}  // namespace

void cZip::AddFilesToZip(const OneBasedList<fs::path>& files, IZipProgress& progress) {
    AddEntriesToZip(FileEntries(files), progress);
}

void cZip::AddEntriesToZip(const std::vector<Entry>& entries, IZipProgress& progress) {
    AddEntriesToZip(ListedEntries(entries), progress);
}

void cZip::AddEntriesToZip(const IZipEntries& entries, IZipProgress& progress) {
    // Nothing is built for a place that cannot take it.
    const int placeError = TargetError(zipFileName_);
    if (placeError != 0) Fail(Tr("cZip", "cannot write %1")(zipFileName_), WriteOrOther(placeError));
    // Every file must be there before any work starts.
    for (std::size_t i = 0; i < entries.Count(); ++i)
        if (const fs::path* file = entries.File(i); file && !IsReadableFile(*file))
            Fail(Tr("cZip", "cannot read %1")(*file), PackingProblem());

    std::optional<Exchange::PrivateFolder> own;
    fs::path folder = packFolder_;
    if (folder.empty()) {
        try {
            own.emplace(Paths::ProgramFolder().empty() ? fs::temp_directory_path() : Paths::ProgramFolder());
        } catch (const std::system_error& e) {
            Fail(e.what(), ErrorInAddFiles(e.code().value(), e.code().message()));
        }
        folder = own->Path();
    }
    const fs::path built = folder / kBuiltName;
    try {
        Pack(entries, progress, built);
    } catch (...) {
        RemoveBuilt(folder);
        throw;
    }
    if (const std::error_code placed = PlaceArchive(built, zipFileName_)) {
        RemoveBuilt(folder);
        Fail(Tr("cZip", "cannot put the archive in place: %1")(placed.message()), WriteProblem());
    }
}

void cZip::Pack(const IZipEntries& entries, IZipProgress& progress, const fs::path& built) {
    const std::size_t count = entries.Count();
    ArchiveWriter writer;
    if (const int e = writer.Create(built, count)) Fail(Tr("cZip", "cannot create %1")(built), WriteOrOther(e));
    InitProgress(1, static_cast<std::int32_t>(count), progress);
    auto writeFailed = [&](int e) {
        const std::string reason = std::strerror(e);
        Fail(Tr("cZip", "cannot write the archive: %1")(reason), Exchange::IsWriteError(e) ? WriteProblem() : PackingProblem());
    };

    // Every entry deflated, pictures too: JPEG files written with the standard Huffman tables
    // shrink by a fifth, which is what Info-ZIP's archives of the same files save as well.
    cZipDeflater deflater(entries);
    for (std::size_t i = 0; i < count; ++i) {
        const cZipDeflater::Result& r = deflater.Wait(i);
        if (!r.ok) {
            if (!r.refusal.empty()) throw ZipError(r.refusal, true);  // the caller says why
            const std::string reason = std::strerror(r.errorNumber);
            Fail(Tr("cZip", "cannot read %1: %2")(entries.Name(i), reason), PackingProblem());
        }
        if (const int e = writer.Add(entries.Name(i), r)) writeFailed(e);
        deflater.Release(i);
        // One step per entry written; the step lets the window repaint and be cancelled: a Cancel
        // stops the writing before the next entry (or at the last: the archive is whole, but not
        // wanted) and what was written is thrown away. Whatever else the window then does must
        // not stop the archive half-written.
        try {
            StepProgress(static_cast<std::int32_t>(i + 1), progress);
        } catch (const WorkCancelled&) {
            throw;
        } catch (...) {
            Fail(Tr("cZip", "progress display failed"), PackingProblem());
        }
    }
    if (const int e = writer.Finish(entries)) writeFailed(e);
}

void cZip::UnzipToFolder(const fs::path& folder) {
    ArchiveParts parts(zipFileName_, limits_);
    Plan plan = CheckEntries(parts, limits_);
    PlanFiles(plan);
    const std::uint64_t budget = CheckSpace(plan, folder, limits_);
    Unpacker(parts, plan, folder, limits_, budget, unpackProgress_).Run(UnpackWorkers());
}
