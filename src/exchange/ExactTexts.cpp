#include "exchange/ExactTexts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "exchange/ArchiveText.h"
#include "exchange/ExchangeArchive.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "platform/Utf8.h"
#include "platform/Tr.h"

namespace fs = std::filesystem;

namespace Exchange {

namespace {

constexpr std::string_view kHeader = "Quizloom exact texts 1";
constexpr const char kHex[] = "0123456789abcdef";

// A whole plain file, never through a link; nullopt when it is larger than maxBytes.
std::optional<std::string> ReadWhole(const fs::path& file, std::uint64_t maxBytes) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link; links
    // among the folders above it are still followed.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Copied first, because building the message may change errno.
        const int error = errno;
        throw std::system_error(error, std::generic_category(), Tr("ExactTexts", "cannot open %1")(file));
    }
    // Closes the descriptor on every way out below, the throws included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw std::runtime_error(Tr("ExactTexts", "%1 is not a plain file")(file));
    // With UINT64_MAX as the limit this is never taken, which is why callers passing it use the
    // result without a test.
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            throw std::system_error(error, std::generic_category(), Tr("ExactTexts", "cannot read %1")(file));
        }
        // The file became shorter after fstat: the resize below drops the unread tail. A file that
        // grows is read only up to the size fstat gave.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

// crc32_z takes a size_t length, so a large file's size is not cut to 32 bits. The inner call with
// Z_NULL gives the starting value.
std::uint32_t Crc32(std::string_view bytes) {
    return static_cast<std::uint32_t>(::crc32_z(::crc32_z(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// Fills from the last digit backwards, four bits at a time, so leading zeros stay: 0x1A2B gives
// 00001a2b. ReadSection insists on all eight digits.
std::string Hex8(std::uint32_t v) {
    std::string s(8, '0');
    for (int i = 7; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = kHex[v & 0xF];
    return s;
}

void AppendByteEscape(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// Leaves no raw tab or line break in the output, which is what lets the reader split lines and
// fields before it unescapes. Valid characters are copied as they stand; a byte that starts no
// valid sequence is escaped alone and decoding goes on after it. The bytes 61 09 FF come out as
// a\t\xff.
void AppendEscaped(std::string& out, std::string_view text) {
    char32_t cp;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        if (!Utf8::NextCodePoint(text, pos, cp)) {
            AppendByteEscape(out, static_cast<unsigned char>(text[start]));
            continue;
        }
        switch (cp) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (cp < 0x20 || cp == 0x7F) AppendByteEscape(out, static_cast<unsigned char>(cp));
            else out.append(text.substr(start, pos - start));
        }
    }
}

// The section of one record file: its name, its number of records and the CRC-32 of the file
// as it was written beside the entry.
void AppendSection(std::string& out, const fs::path& folder, const char* name, std::int32_t records) {
    // Read back from disk rather than rebuilt from the lists, so the checksum covers the very
    // bytes the archive will hold.
    const std::optional<std::string> bytes = ReadWhole(folder / name, UINT64_MAX);
    out.append(name).append("\t").append(std::to_string(records)).append("\t").append(Hex8(Crc32(*bytes))).append("\n");
}

// ---- reading ----

struct Unusable {};  // the entry does not read as written, or does not belong to the record files

// Holds only a view: the bytes must outlive the reader and every line and field cut from it.
class EntryReader {
public:
    explicit EntryReader(std::string_view bytes) : s_(bytes) {}
    // The next line without its LF (and a CR before it, as an editor on Windows may leave).
    std::string_view Line() {
        const std::size_t lf = s_.find('\n', pos_);
        // The last line needs its LF too, so an entry cut off in mid-line is refused.
        if (lf == std::string_view::npos) throw Unusable{};
        std::string_view line = s_.substr(pos_, lf - pos_);
        pos_ = lf + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }
    bool AtEnd() const { return pos_ == s_.size(); }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
};

// Always gives at least one field, and keeps empty ones: an empty line is one empty field, which
// is how an empty assessment name passes the field count for layout T.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

// The whole field must be the number. from_chars skips no blanks, takes no plus sign and reports
// overflow, and the end check refuses a rest such as the x in 12x.
template <typename T>
T Number(std::string_view field, int base = 10) {
    T value{};
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value, base);
    if (field.empty() || ec != std::errc() || end != field.data() + field.size()) throw Unusable{};
    return value;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw Unusable{};
}

// Undoes AppendEscaped and refuses what that never writes: a raw control byte, an unknown escape
// or a backslash at the end.
std::string Unescaped(std::string_view field) {
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) throw Unusable{};  // written escaped
        if (c != '\\') {
            text += c;
            continue;
        }
        if (++i >= field.size()) throw Unusable{};
        switch (field[i]) {
        case '\\': text += '\\'; break;
        case 't': text += '\t'; break;
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case 'x':
            // i stands on the x and both digits must follow. In \x09 i is 1 and the size 4, so
            // index 3 exists and the result is 0 * 16 + 9, a tab; \x0 has size 3 and is refused.
            if (i + 2 >= field.size()) throw Unusable{};
            text += static_cast<char>(HexDigit(field[i + 1]) * 16 + HexDigit(field[i + 2]));
            i += 2;
            break;
        default: throw Unusable{};
        }
    }
    return text;
}

struct Section {
    const char* name;
    const char* layout;  // as the record file's: N a number, T the text
    std::vector<std::string>* texts;
};

// Reads one section of the entry and checks it against its record file in folder.
void ReadSection(EntryReader& entry, const fs::path& folder, const Section& section) {
    const std::vector<std::string_view> head = Fields(entry.Line());
    if (head.size() != 3 || head[0] != section.name || head[2].size() != 8) throw Unusable{};
    const std::int32_t records = Number<std::int32_t>(head[1]);
    const std::uint32_t crc = Number<std::uint32_t>(head[2], 16);
    // from_chars accepts a minus sign for a signed type, so a negative count gets this far.
    if (records < 0) throw Unusable{};

    const fs::path file = Paths::FindFileNoCase(folder, section.name);
    if (file.empty()) throw Unusable{};
    const std::optional<std::string> bytes = ReadWhole(file, UINT64_MAX);
    if (Crc32(*bytes) != crc) throw Unusable{};  // edited since the entry was written
    cRecordReader reader(*bytes);

    const std::string_view layout = section.layout;
    for (std::int32_t r = 0; r < records; ++r) {
        const std::vector<std::string_view> fields = Fields(entry.Line());
        // Also refuses a head that claims more records than the record file has.
        if (fields.size() != layout.size() || reader.Eof()) throw Unusable{};
        const cRecord inFile = reader.ReadRecord(layout);
        std::vector<std::int32_t> numbers;
        for (std::size_t f = 0; f < layout.size(); ++f) {
            // Sorts the fields as ReadRecord does: for NNTN, a record with 57, 3, a text and 2
            // gives the numbers 57, 3, 2 and one text.
            if (layout[f] == 'N') numbers.push_back(Number<std::int32_t>(fields[f]));
            else section.texts->push_back(Unescaped(fields[f]));
        }
        if (numbers != inFile.numbers) throw Unusable{};
    }
    // The import reads every record of these files; of AssessmentInfo.txt only the first.
    if (layout != "T" && !reader.Eof()) throw Unusable{};
    // Also guarantees the one element that ReadExactTexts takes with name.front().
    if (layout == "T" && records != 1) throw Unusable{};
}

}  // namespace

fs::path WriteExactTexts(const fs::path& folder, const OneBasedList<TopicRec>& topics,
                         const OneBasedList<SubtopicRec>& subtopics, const OneBasedList<QuestionRec>& questions,
                         const std::string& assessmentName) {
    // One inexact text is enough; once needed is true, the short circuit spares the remaining
    // texts the check.
    bool needed = !ArchiveText::CarriedExactly(assessmentName);
    for (const TopicRec& t : topics) needed = needed || !ArchiveText::CarriedExactly(t.Topic);
    for (const SubtopicRec& s : subtopics) needed = needed || !ArchiveText::CarriedExactly(s.Subtopic);
    for (const QuestionRec& q : questions) needed = needed || !ArchiveText::CarriedExactly(q.Answer);
    if (!needed) return {};

    std::string out(kHeader);
    out += '\n';
    const auto tab = [&out] { out += '\t'; };
    // Sections, fields and record order must match what ReadExactTexts expects, and each count
    // must equal the lines that follow, or the entry is refused on import.
    AppendSection(out, folder, TopicsFile, topics.UBound());
    for (const TopicRec& t : topics) {
        out += std::to_string(t.TopicID);
        tab();
        AppendEscaped(out, t.Topic);
        out += '\n';
    }
    AppendSection(out, folder, SubtopicsFile, subtopics.UBound());
    for (const SubtopicRec& s : subtopics) {
        out += std::to_string(s.TopicID);
        tab();
        AppendEscaped(out, s.Subtopic);
        tab();
        out += std::to_string(s.SubtopicNum) + '\n';
    }
    AppendSection(out, folder, QuestionsFile, questions.UBound());
    for (const QuestionRec& q : questions) {
        out += std::to_string(q.SOLIndex);
        tab();
        out += std::to_string(q.TopicID);
        tab();
        AppendEscaped(out, q.Answer);
        tab();
        out += std::to_string(q.SubtopicNum) + '\n';
    }
    AppendSection(out, folder, AssessmentInfoFile, 1);
    AppendEscaped(out, assessmentName);
    out += '\n';

    const fs::path file = folder / ExactTextsFile;
    SafeFile::WriteAtomicallyUnflushed(file, out);  // staged: only the archive is flushed
    return file;
}

ArchiveTexts ReadExactTexts(const fs::path& folder, std::uint64_t maxBytes) {
    ArchiveTexts none;
    const fs::path file = Paths::FindFileNoCase(folder, ExactTextsFile);
    if (file.empty()) return none;
    // From here on an entry exists, so every failure reports StandIns instead of None, and the
    // caller can tell a spoilt entry from an archive that never had one.
    ArchiveTexts standIns;
    standIns.use = ArchiveTexts::Use::StandIns;
    try {
        const std::optional<std::string> bytes = ReadWhole(file, maxBytes);
        // An entry over maxBytes comes back as nullopt and is treated like one that is not UTF-8.
        if (!bytes || !Utf8::IsValid(*bytes)) return standIns;
        EntryReader entry(*bytes);
        if (entry.Line() != kHeader) return standIns;
        // Filled section by section and returned only once all four have passed, so texts gathered
        // before a failure are dropped.
        ArchiveTexts texts;
        std::vector<std::string> name;
        // The layout letters give the field order for both the entry's lines and the record
        // file's.
        for (const Section& section : {Section{TopicsFile, "NT", &texts.topics},
                                       Section{SubtopicsFile, "NTN", &texts.subtopics},
                                       Section{QuestionsFile, "NNTN", &texts.questions},
                                       Section{AssessmentInfoFile, "T", &name}})
            ReadSection(entry, folder, section);
        // Lines after the fourth section make the whole entry unusable.
        if (!entry.AtEnd()) return standIns;
        texts.assessmentName = std::move(name.front());
        texts.use = ArchiveTexts::Use::Exact;
        return texts;
    } catch (const Unusable&) {
        return standIns;
    } catch (const std::exception&) {  // a record file that does not read: the import says so itself
        return standIns;
    }
}

}  // namespace Exchange
