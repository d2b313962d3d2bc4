/*
 * Makes zip archives for the tests, reads them back, and guards process-wide state while a test
 * runs. Ordinary archives go through libzip; the byte-by-byte makers collect local parts and
 * central directory in two strings and join them at the end, so each offset is known when it is
 * written. The patchers work on a finished archive: they read it whole, change header bytes in
 * place and write it back. The guards for dialogs and file size restore the former state in their
 * destructors, so nested ones must end in reverse order.
 */
#include "ZipFixtures.h"

#include <sys/resource.h>

#include <csignal>
#include <random>

#include "exchange/ExchangeArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <zlib.h>

namespace fs = std::filesystem;

void MakeZip(const fs::path& file, const std::vector<ZipEntryFixture>& entries,
             const std::function<void(zip_t*, zip_uint64_t, const ZipEntryFixture&)>& tweak) {
    int err = 0;
    // ZIP_TRUNCATE discards what an existing file held, so a second call with the same path does
    // not add to the first archive.
    zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) throw std::runtime_error("zip_open failed");
    for (const ZipEntryFixture& e : entries) {
        // With the last argument 0 libzip neither copies nor frees the buffer, and it reads it
        // only in zip_close, so the entries must stay unchanged until then.
        zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
        // Without the overwrite flag a name that is already in the archive is refused, so
        // duplicate names end in the exception below.
        const zip_int64_t idx = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_GUESS);
        if (idx < 0) throw std::runtime_error(std::string("zip_file_add: ") + zip_strerror(za));
        // Only records the method, with 0 for the default level; the packing happens in zip_close.
        // It comes before tweak, so tweak can still override it.
        zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), e.method, 0);
        if (tweak) tweak(za, static_cast<zip_uint64_t>(idx), e);
    }
    // The archive is written here, so errors in packing or in writing the file surface at this
    // call and not at the adds above.
    if (zip_close(za) != 0) throw std::runtime_error(std::string("zip_close: ") + zip_strerror(za));
}

// A file that cannot be opened gives an empty string and no exception, so it is the caller's
// comparison that fails.
std::string ReadFileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int PatchBytes(const fs::path& file, const std::string& from, const std::string& to) {
    std::string bytes = ReadFileBytes(file);
    int count = 0;
    // The search goes on behind the replacement, so bytes just written are not matched again.
    // Equal lengths matter because zip headers hold absolute offsets, which would point to the
    // wrong place if anything moved.
    for (std::size_t pos = bytes.find(from); pos != std::string::npos; pos = bytes.find(from, pos + to.size())) {
        bytes.replace(pos, from.size(), to);
        ++count;
    }
    WriteFileBytes(file, bytes);
    return count;
}

namespace {
// Writes the low byte first, as zip fields need it, whatever the host's byte order: 0x12345678
// becomes 78 56 34 12. The string must already reach to at + 3.
void Put32(std::string& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
std::uint16_t Get16(const std::string& bytes, std::size_t at) {
    // The casts to unsigned char come first because plain char may be signed: a byte 0xFF would
    // otherwise widen to -1 and spoil the other half of the result.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}
}  // namespace

namespace {
// Calls patch(bytes, offset of the header, true for a local header) for both headers of an entry.
void PatchHeaders(const fs::path& file, const std::string& name,
                  const std::function<void(std::string&, std::size_t, bool)>& patch) {
    std::string bytes = ReadFileBytes(file);
    int patched = 0;
    const std::string local("PK\3\4", 4), central("PK\1\2", 4);
    // Steps on by one byte after each "PK", since the letters may also occur in names or packed
    // data; the signature, name length and name together decide whether it is the header.
    for (std::size_t pos = 0; (pos = bytes.find("PK", pos)) != std::string::npos; ++pos) {
        // A local header has its name length at 26 and its name at 30, a central one at 28 and 46.
        // Comparing the length as well keeps "a.txt" from matching an entry "a.txt.bak".
        if (bytes.compare(pos, 4, local) == 0 && Get16(bytes, pos + 26) == name.size() &&
            bytes.compare(pos + 30, name.size(), name) == 0) {
            patch(bytes, pos, true);
            ++patched;
        } else if (bytes.compare(pos, 4, central) == 0 && Get16(bytes, pos + 28) == name.size() &&
                   bytes.compare(pos + 46, name.size(), name) == 0) {
            patch(bytes, pos, false);
            ++patched;
        }
    }
    // Exactly one local and one central header must match. An absent or repeated name throws
    // before the file is written, so the archive stays as it was.
    if (patched != 2) throw std::runtime_error("PatchHeaders: headers of " + name + " not found");
    WriteFileBytes(file, bytes);
}
}  // namespace

void PatchMethod(const fs::path& file, const std::string& name, std::uint16_t method) {
    PatchHeaders(file, name, [&](std::string& bytes, std::size_t at, bool local) {
        // The central header has an extra two-byte field, the version that made it, ahead of the
        // shared ones, so the same field lies two bytes further on. The packed data is left alone
        // and may no longer fit the method.
        const std::size_t field = at + (local ? 8 : 10);
        bytes[field] = static_cast<char>(method & 0xFF);
        bytes[field + 1] = static_cast<char>(method >> 8);
    });
}

void PatchDeclaredSize(const fs::path& file, const std::string& name, std::uint32_t size) {
    PatchHeaders(file, name, [&](std::string& bytes, std::size_t at, bool local) {
        // Only the uncompressed size changes; the CRC, the packed size and the data keep their
        // values, so the headers can claim more or less than unpacking gives.
        Put32(bytes, at + (local ? 22 : 24), size);
    });
}

std::vector<std::string> EntryNames(const fs::path& file) {
    int err = 0;
    // ZIP_CHECKCONS asks libzip for its stricter consistency checks, so an archive whose headers
    // contradict each other can fail here although a plain open would accept it.
    zip_t* za = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!za) throw std::runtime_error("EntryNames: cannot open " + file.string());
    std::vector<std::string> names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i)
        names.emplace_back(zip_get_name(za, static_cast<zip_uint64_t>(i), 0));
    // Closes without writing anything back, unlike zip_close.
    zip_discard(za);
    return names;
}

std::string EntryData(const fs::path& file, const std::string& name) {
    int err = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &err);
    if (!za) throw std::runtime_error("EntryData: cannot open");
    zip_file_t* zf = zip_fopen(za, name.c_str(), 0);
    if (!zf) {
        zip_discard(za);
        throw std::runtime_error("EntryData: no entry " + name);
    }
    std::string out;
    char buf[8192];
    for (zip_int64_t n; (n = zip_fread(zf, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    zip_fclose(zf);
    zip_discard(za);
    return out;
}

zip_int32_t EntryMethod(const fs::path& file, const std::string& name) {
    int err = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &err);
    zip_stat_t st;
    // An archive that cannot be opened takes the value -1, so it ends in the same exception as a
    // missing entry, after the handle has been released.
    const int rc = za ? zip_stat(za, name.c_str(), 0, &st) : -1;
    if (za) zip_discard(za);
    if (rc != 0) throw std::runtime_error("EntryMethod: no entry " + name);
    return static_cast<zip_int32_t>(st.comp_method);
}

std::vector<std::string> TreeOf(const fs::path& root) {
    std::vector<std::string> out;
    // Links to directories are listed but not entered, which is the iterator's default. Its order
    // is unspecified, hence the sort before trees are compared.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        out.push_back(fs::relative(it->path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
}

namespace {
// Turns the logic_error of Dialogs() into null, so a NoDialogs can be built in that case too and
// hands the null back at its end.
IDialogs* InstalledDialogs() {
    try {
        return &Dialogs();
    } catch (const std::logic_error&) {
        return nullptr;
    }
}
}  // namespace

// The old seam is fetched in the initializer, before this object is installed; the other way round
// it would save itself and restore a dead pointer.
NoDialogs::NoDialogs() : replaced_(InstalledDialogs()) { InstallDialogs(this); }
NoDialogs::~NoDialogs() { InstallDialogs(replaced_); }

// ADD_FAILURE marks the test as failed but does not stop it, so the code under test goes on with
// the OK returned here. The other overrides work the same way, with an empty string as their
// answer.
MsgResult NoDialogs::MsgBox(const std::string& text, MsgButtons, const std::string& title, MsgIcon) {
    ADD_FAILURE() << "a message was shown: \"" << text << "\" (" << title << ")";
    return MsgResult::OK;
}
std::string NoDialogs::InputBox(const std::string& prompt, const std::string&, const std::string&) {
    ADD_FAILURE() << "an input box was shown: " << prompt;
    return {};
}
std::string NoDialogs::GetOpenFileName(const std::string& title, const std::string&, const std::string&) {
    ADD_FAILURE() << "an open dialog was shown: " << title;
    return {};
}
std::string NoDialogs::GetSaveFileName(const std::string& title, const std::string&, const std::string&,
                                       const std::string&) {
    ADD_FAILURE() << "a save dialog was shown: " << title;
    return {};
}
void NoDialogs::ShowModal(QDialog&) { ADD_FAILURE() << "a modal window was shown"; }
void NoDialogs::SetWaitCursor(bool) { ADD_FAILURE() << "the wait cursor was shown"; }
std::unique_ptr<IProgress> NoDialogs::OpenProgress(const std::string& text, QWidget* over) {
    ADD_FAILURE() << "a progress window was opened: " << text;
    return IDialogs::OpenProgress(text, over);
}

int RunQuiet(const std::string& command) {
    // The redirection is added to the end of the text, so in "a; b" it silences only b.
    const int rc = std::system((command + " >/dev/null 2>&1").c_str());
    // A shell that did not exit normally gives -1, which no exit status from 0 to 255 can be
    // mistaken for.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string Quote(const fs::path& p) {
    // Inside single quotes the shell expands nothing, so blanks and dollar signs reach the command
    // as they are. The path must hold no single quote itself.
    std::string quoted = "'";
    quoted += p.string();
    quoted += '\'';
    return quoted;
}

std::string NoiseBytes(std::size_t size, unsigned seed) {
    // The C++ standard fixes the sequence of mt19937, so a seed gives the same bytes on every
    // platform. Each draw of 32 bits supplies one byte, its lowest.
    std::mt19937 gen(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(gen());
    return bytes;
}

std::vector<fs::path> PrivateFoldersIn(const fs::path& programFolder) {
    std::vector<fs::path> out;
    // Looks only at direct children and judges them by name alone.
    for (const auto& entry : fs::directory_iterator(programFolder))
        if (Exchange::PrivateFolder::IsPrivateFolderName(entry.path().filename().string())) out.push_back(entry.path());
    return out;
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("getrlimit");
    oldSoft_ = limit.rlim_cur;
    // The default action of SIGXFSZ ends the process, so it has to be ignored before the limit
    // drops; after that an oversized write just returns an error.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard one stays, which is what lets an unprivileged
    // process raise the soft limit again in the destructor.
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit");
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // The limit goes up before the signal handler comes back, so there is no moment at which a
    // write could meet the low limit with the old handler in place.
    limit.rlim_cur = oldSoft_;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler_);
}

namespace {
// Takes 32 bits so that callers can pass sizes without a cast, but keeps only the low 16.
void Append16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
// Low half first: 0x04034b50 comes out as 50 4b 03 04, the "PK\3\4" that PatchHeaders looks for.
void Append32(std::string& out, std::uint32_t v) {
    Append16(out, v & 0xFFFF);
    Append16(out, v >> 16);
}
// Raw deflate (no zlib header), as zip entries hold it.
std::string RawDeflate(const std::string& data) {
    z_stream zs{};
    // The negative window size asks zlib for a raw stream without header and checksum; the zip
    // headers carry the CRC instead.
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // The bound is asked for after the init because it depends on the stream's settings. A buffer
    // of this size lets one call with Z_FINISH complete, so anything but Z_STREAM_END is an error.
    std::string out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate failed");
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}
}  // namespace

void MakeWindowsZip(const fs::path& file, const std::vector<ZipEntryFixture>& entries) {
    // DOS time packs the hour from bit 11, the minute from bit 5 and the seconds in steps of two
    // below: 10:30:00 is 20480 + 960 = 0x53C0.
    constexpr std::uint32_t kDosTime = (10u << 11) | (30u << 5);                 // 10:30:00
    // DOS dates count years from 1980: 29 years, month 3 and day 14 give 14848 + 96 + 14 = 0x3A6E.
    constexpr std::uint32_t kDosDate = ((2009u - 1980u) << 9) | (3u << 5) | 14u;  // 2009-03-14
    std::string bytes, central;
    for (const ZipEntryFixture& e : entries) {
        const std::string packed = RawDeflate(e.data);
        const std::uint32_t crc =
            static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        // Taken before this entry's header is appended, as the central header must point to the
        // header's first byte.
        const std::uint32_t offset = static_cast<std::uint32_t>(bytes.size());
        // Local header: version 2.0, no flags, deflate.
        Append32(bytes, 0x04034b50);
        Append16(bytes, 20);
        Append16(bytes, 0);
        Append16(bytes, 8);
        Append16(bytes, kDosTime);
        Append16(bytes, kDosDate);
        Append32(bytes, crc);
        // The packed size comes before the unpacked one, in both headers.
        Append32(bytes, static_cast<std::uint32_t>(packed.size()));
        Append32(bytes, static_cast<std::uint32_t>(e.data.size()));
        Append16(bytes, static_cast<std::uint32_t>(e.name.size()));
        Append16(bytes, 0);
        bytes += e.name;
        bytes += packed;
        // Central header: made by MS-DOS (host 0), version 2.0, the archive attribute only.
        Append32(central, 0x02014b50);
        // The high byte is the host, the low byte the version times ten.
        Append16(central, 0x0014);
        Append16(central, 20);
        Append16(central, 0);
        Append16(central, 8);
        Append16(central, kDosTime);
        Append16(central, kDosDate);
        Append32(central, crc);
        Append32(central, static_cast<std::uint32_t>(packed.size()));
        Append32(central, static_cast<std::uint32_t>(e.data.size()));
        Append16(central, static_cast<std::uint32_t>(e.name.size()));
        // Four empty fields: the lengths of extra field and comment, the disk number and the
        // internal attributes.
        Append16(central, 0);
        Append16(central, 0);
        Append16(central, 0);
        Append16(central, 0);
        Append32(central, 0x20);
        Append32(central, offset);
        central += e.name;
    }
    // The central directory starts where the local parts end, so this is read before the join. For
    // one entry "a.txt" packed to 10 bytes it is 30 + 5 + 10 = 45, and the directory is 46 + 5 =
    // 51 bytes long.
    const std::uint32_t centralAt = static_cast<std::uint32_t>(bytes.size());
    bytes += central;
    Append32(bytes, 0x06054b50);
    Append16(bytes, 0);
    Append16(bytes, 0);
    // The count appears twice, for this disk and for the whole archive, which are the same in a
    // single file.
    Append16(bytes, static_cast<std::uint32_t>(entries.size()));
    Append16(bytes, static_cast<std::uint32_t>(entries.size()));
    Append32(bytes, static_cast<std::uint32_t>(central.size()));
    Append32(bytes, centralAt);
    Append16(bytes, 0);
    WriteFileBytes(file, bytes);
}

namespace {
void Append64(std::string& out, std::uint64_t v) {
    Append32(out, static_cast<std::uint32_t>(v & 0xFFFFFFFFu));
    Append32(out, static_cast<std::uint32_t>(v >> 32));
}
}  // namespace

void MakeZip64(const fs::path& file, const std::vector<Zip64EntryFixture>& entries, std::uint64_t claimedEntries) {
    constexpr std::uint32_t kDosTime = (10u << 11) | (30u << 5);
    constexpr std::uint32_t kDosDate = ((2024u - 1980u) << 9) | (5u << 5) | 2u;
    constexpr std::uint32_t kInHigherRecord = 0xFFFFFFFFu;  // the 32-bit field's "see the extra field"
    std::string bytes, central;
    for (const Zip64EntryFixture& e : entries) {
        const std::string packed = RawDeflate(e.data);
        // Only the recorded size follows the claim; CRC, packed size and data stay real. So ten
        // bytes can be declared as 5 GiB without a large file.
        const std::uint64_t size = e.claimedSize ? e.claimedSize : e.data.size();
        const std::uint32_t crc =
            static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        const std::uint64_t offset = bytes.size();
        // Local header, version 4.5, deflate, both sizes in its 64-bit extra field.
        Append32(bytes, 0x04034b50);
        Append16(bytes, 45);
        Append16(bytes, 0);
        Append16(bytes, 8);
        Append16(bytes, kDosTime);
        Append16(bytes, kDosDate);
        Append32(bytes, crc);
        Append32(bytes, kInHigherRecord);
        Append32(bytes, kInHigherRecord);
        Append16(bytes, static_cast<std::uint32_t>(e.name.size()));
        // The extra field takes 20 bytes: two for its tag, two for its length and 16 for two
        // 64-bit sizes.
        Append16(bytes, 20);
        bytes += e.name;
        Append16(bytes, 0x0001);
        Append16(bytes, 16);
        // Here the unpacked size comes first, the reverse of the 32-bit fields above.
        Append64(bytes, size);
        Append64(bytes, packed.size());
        bytes += packed;
        // Central header, made by Unix (a plain file, 0644): sizes and offset in the extra field.
        Append32(central, 0x02014b50);
        Append16(central, (3u << 8) | 45u);
        Append16(central, 45);
        Append16(central, 0);
        Append16(central, 8);
        Append16(central, kDosTime);
        Append16(central, kDosDate);
        Append32(central, crc);
        Append32(central, kInHigherRecord);
        Append32(central, kInHigherRecord);
        Append16(central, static_cast<std::uint32_t>(e.name.size()));
        // 28 bytes, as the central extra field also holds the offset: 4 + 3 * 8.
        Append16(central, 28);
        Append16(central, 0);
        Append16(central, 0);
        Append16(central, 0);
        // The Unix mode sits in the upper 16 bits of the external attributes.
        Append32(central, 0100644u << 16);
        Append32(central, kInHigherRecord);
        central += e.name;
        Append16(central, 0x0001);
        Append16(central, 24);
        Append64(central, size);
        Append64(central, packed.size());
        Append64(central, offset);
    }
    // The claim changes the end record only; the directory still holds the real number of headers.
    const std::uint64_t count = claimedEntries ? claimedEntries : entries.size();
    const std::uint64_t centralAt = bytes.size();
    bytes += central;
    // The 64-bit end of the central directory, its locator, and the classic end record pointing
    // at both.
    const std::uint64_t endAt = bytes.size();
    Append32(bytes, 0x06064b50);
    // The record's length leaves out its signature and this field, 12 bytes together, so 44 stands
    // for 56 in all.
    Append64(bytes, 44);
    Append16(bytes, (3u << 8) | 45u);
    Append16(bytes, 45);
    Append32(bytes, 0);
    Append32(bytes, 0);
    Append64(bytes, count);
    Append64(bytes, count);
    Append64(bytes, central.size());
    Append64(bytes, centralAt);
    Append32(bytes, 0x07064b50);
    Append32(bytes, 0);
    // The locator gives the position of the 64-bit end record, which a reader coming from the end
    // of the file cannot know otherwise.
    Append64(bytes, endAt);
    Append32(bytes, 1);
    Append32(bytes, 0x06054b50);
    Append16(bytes, 0);
    Append16(bytes, 0);
    // The filled fields from here on send a reader to the 64-bit record for the counts, the
    // directory's size and its offset.
    Append16(bytes, 0xFFFF);
    Append16(bytes, 0xFFFF);
    Append32(bytes, kInHigherRecord);
    Append32(bytes, kInHigherRecord);
    Append16(bytes, 0);
    WriteFileBytes(file, bytes);
}

std::optional<std::uint64_t> Zip64EntryCount(const fs::path& file) {
    const std::string bytes = ReadFileBytes(file);
    // Needs room for all three records, 22 + 20 + 56 = 98 bytes. The classic record is expected in
    // the very last 22 bytes, so an archive with a comment behind it gives nothing.
    if (bytes.size() < 22 + 20 + 56 || bytes.compare(bytes.size() - 22, 4, "PK\5\6") != 0) return std::nullopt;
    const std::size_t locator = bytes.size() - 22 - 20;
    if (bytes.compare(locator, 4, "PK\6\7") != 0) return std::nullopt;
    std::uint64_t at = 0;
    // The offset follows the locator's signature and disk number, hence + 8. Going from the last
    // byte to the first builds the value from its low-byte-first form.
    for (int i = 7; i >= 0; --i) at = (at << 8) | static_cast<unsigned char>(bytes[locator + 8 + i]);
    // The range is checked before the compare, which would throw for a position beyond the end.
    if (at + 56 > bytes.size() || bytes.compare(at, 4, "PK\6\6") != 0) return std::nullopt;
    std::uint64_t count = 0;
    // Offset 32 is the archive's total; the count for this disk lies before it at 24.
    for (int i = 7; i >= 0; --i) count = (count << 8) | static_cast<unsigned char>(bytes[at + 32 + i]);
    // The classic record says to look there.
    if (Get16(bytes, bytes.size() - 22 + 10) != 0xFFFF) return std::nullopt;
    return count;
}
