#include "exchange/ArchiveText.h"

#include <QList>
#include <QString>
#include <QTextBoundaryFinder>
#include <array>
#include <charconv>
#include <fstream>
#include <iterator>

#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "platform/SafeFile.h"
#include "platform/Utf8.h"
#include "platform/Tr.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

namespace ArchiveText {

// Straight quotes and line ends pass here although ForWindows replaces them, so CarriedExactly is
// the test for a lossless trip, not this one. Invalid UTF-8 gives false.
bool FitsWindows1252(std::string_view utf8) {
    char32_t cp;
    for (std::size_t pos = 0; pos < utf8.size();)
        if (!Utf8::NextCodePoint(utf8, pos, cp) || Cp1252::FromUnicode(cp) < 0) return false;
    return true;
}

std::string ToWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    char32_t cp;
    for (std::size_t pos = 0; pos < utf8.size();) {
        // One question mark per code point without a byte: an e followed by the combining accent
        // U+0301 becomes "e?" here, where ForWindows composes the pair first and keeps the
        // accented letter.
        const int byte = Utf8::NextCodePoint(utf8, pos, cp) ? Cp1252::FromUnicode(cp) : -1;
        out += static_cast<char>(byte < 0 ? '?' : byte);
    }
    return out;
}

std::string FromWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) Utf8::Append(out, Cp1252::ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

bool IsValidUtf8(std::string_view bytes) { return Utf8::IsValid(bytes); }

namespace {

constexpr char kClosingQuote = '\x94';  // U+201D in Windows-1252

bool IsVariationSelector(char32_t cp) { return (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF); }

// Nothing to see: direction marks and isolates, joiners, zero-width spaces, variation selectors.
bool ShowsNothing(char32_t cp) { return IsVariationSelector(cp) || QChar::category(cp) == QChar::Other_Format; }

// A straight quote would look like the field's own delimiter, so it goes out as the closing curly
// quote and comes back as U+201D. A negative result means there is no byte.
int ByteOf(char32_t cp) { return cp == U'"' ? static_cast<unsigned char>(kClosingQuote) : Cp1252::FromUnicode(cp); }

// The stand-in of one character (a grapheme cluster) in a record file: at most one byte.
void AppendCharacter(std::string& out, QStringView character) {
    const QList<uint> cps = character.toUcs4();
    // CR LF arrives as one cluster and so becomes a single space. A line end left in the text
    // would cut the record in two, as NextLine splits without regard to quotes.
    if (cps.size() == 1 || (cps.size() == 2 && cps[0] == '\r' && cps[1] == '\n')) {
        if (cps[0] == '\r' || cps[0] == '\n') {
            out += ' ';
            return;
        }
        if (const int byte = ByteOf(cps[0]); byte >= 0) {
            out += static_cast<char>(byte);
            return;
        }
    }
    // What shows of the character, without the marks that show nothing (a soft hyphen, itself a
    // byte of Windows-1252, was taken above).
    QList<uint> shown;
    for (uint cp : cps)
        if (!ShowsNothing(cp)) shown.append(cp);
    if (shown.isEmpty()) return;
    // An A followed by U+FE0F has one visible code point left and stays A; a letter with a
    // combining mark that has no composed form leaves two and becomes one question mark.
    const int byte = shown.size() == 1 ? ByteOf(shown[0]) : -1;
    out += byte >= 0 ? static_cast<char>(byte) : '?';
}

// Nothing but ASCII that stands for itself: the text is its own Windows form.
bool IsPlain(std::string_view utf8) {
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '"' || c == '\r' || c == '\n') return false;
    return true;
}

}  // namespace

std::string ForWindows(std::string_view utf8) {
    if (IsPlain(utf8)) return std::string(utf8);
    // Invalid bytes become U+FFFD here, and so a question mark each.
    const QString text =
        QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).normalized(QString::NormalizationForm_C);
    std::string out;
    out.reserve(utf8.size());
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = characters.toNextBoundary(); end > start; start = end, end = characters.toNextBoundary())
        AppendCharacter(out, QStringView(text).mid(start, end - start));
    return out;
}

// The round trip is compared byte for byte, so a decomposed accent counts as not carried even
// though its composed form looks the same.
bool CarriedExactly(std::string_view utf8) { return IsPlain(utf8) || FromWindows1252(ForWindows(utf8)) == utf8; }

std::string DecodeFile(std::string_view bytes) {
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        bytes.remove_prefix(kUtf8Bom.size());
        if (!IsValidUtf8(bytes)) throw RecordFormatError(Tr("ArchiveText", "A file marked as UTF-8 is not UTF-8"));
        return std::string(bytes);
    }
    return FromWindows1252(bytes);
}

}  // namespace ArchiveText

// ---- writer ----

void cRecordWriter::Separator() {
    if (fieldWritten_) bytes_ += ',';
    fieldWritten_ = true;
}

void cRecordWriter::Number(std::int32_t value) {
    Separator();
    bytes_ += std::to_string(value);
}

void cRecordWriter::Text(std::string_view utf8) {
    Separator();
    const std::string windows = ArchiveText::ForWindows(utf8);
    // One lossy text turns the flag false; later texts cannot set it back and skip the comparison.
    exact_ = exact_ && ArchiveText::FromWindows1252(windows) == utf8;
    bytes_ += '"';
    bytes_ += windows;
    bytes_ += '"';
}

void cRecordWriter::EndRecord() {
    bytes_ += "\r\n";
    fieldWritten_ = false;
}

void cRecordWriter::Save(const std::filesystem::path& file) const {
    SafeFile::WriteAtomically(file, Bytes());
}

// ---- reader ----

cRecordReader::cRecordReader(std::string_view fileBytes) : s_(ArchiveText::DecodeFile(fileBytes)) {}

cRecordReader cRecordReader::Open(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(Tr("ArchiveText", "Cannot open %1")(file));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error(Tr("ArchiveText", "Cannot read %1")(file));
    return cRecordReader(bytes);
}

namespace {

bool IsBlankLine(std::string_view line) {
    for (char c : line)
        if (!IsBlank(c) && c != '\x1A') return false;  // Ctrl-Z: the end mark of old DOS files
    return true;
}

std::int32_t ParseNumber(std::string_view field) {
    std::string_view digits = Blanks::TrimView(field);
    // from_chars takes a minus but no plus, so one plus is dropped here; "+-5" keeps its plus and
    // is refused.
    if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-') digits.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole field has to be consumed and fit 32 bits: "12a" and "3000000000" both throw.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        throw RecordFormatError(Tr("ArchiveText", "Type mismatch: \"%1\" is not a number")(Blanks::TrimView(field)));
    return value;
}

std::string ParseText(std::string_view field) {
    const std::string_view t = Blanks::TrimView(field);
    if (!t.empty() && t.front() == '"') {
        // Only the outermost quotes are removed and inner ones stay in the text. The size test
        // catches a lone quote, which would otherwise count as both opening and closing.
        if (t.size() < 2 || t.back() != '"') throw RecordFormatError(Tr("ArchiveText", "Unterminated text field"));
        return std::string(t.substr(1, t.size() - 2));
    }
    // Unquoted, as a reader of this layout also accepts: up to the comma, no quotes in it.
    if (t.find_first_of(",\"") != std::string_view::npos)
        throw RecordFormatError(Tr("ArchiveText", "Malformed text field"));
    return std::string(t);
}

}  // namespace

std::string_view cRecordReader::NextLine() {
    const std::size_t end = s_.find_first_of("\r\n", pos_);
    const std::size_t stop = end == std::string::npos ? s_.size() : end;
    const std::string_view line(s_.data() + pos_, stop - pos_);
    pos_ = stop;
    if (pos_ < s_.size() && s_[pos_] == '\r') ++pos_;
    if (pos_ < s_.size() && s_[pos_] == '\n') ++pos_;
    return line;
}

bool cRecordReader::Eof() {
    while (pos_ < s_.size()) {
        const std::size_t start = pos_;
        if (!IsBlankLine(NextLine())) {
            // Blank lines stay skipped, but the first line with content is given back, so
            // ReadRecord can call this again after its caller did.
            pos_ = start;
            return false;
        }
    }
    return true;
}

cRecord cRecordReader::ReadRecord(std::string_view layout) {
    if (Eof()) throw RecordFormatError(Tr("ArchiveText", "Input past end of file"));
    std::string_view line = NextLine();
    const std::size_t textAt = layout.find('T');
    const std::size_t record = records_++;
    cRecord rec;
    if (textAt == std::string_view::npos) {
        for (std::size_t i = 0; i < layout.size(); ++i) {
            const std::size_t comma = line.find(',');
            const bool last = i + 1 == layout.size();
            // Only the last field may lack a comma after it, so both a missing and an extra field
            // throw.
            if (last != (comma == std::string_view::npos))
                throw RecordFormatError(Tr("ArchiveText", "Wrong number of fields"));
            rec.numbers.push_back(ParseNumber(line.substr(0, comma)));
            line.remove_prefix(last ? line.size() : comma + 1);
        }
        return rec;
    }
    // Numbers before the text, from the left.
    for (std::size_t i = 0; i < textAt; ++i) {
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos) throw RecordFormatError(Tr("ArchiveText", "Missing field"));
        rec.numbers.push_back(ParseNumber(line.substr(0, comma)));
        line.remove_prefix(comma + 1);
    }
    // Numbers after the text, from the right.
    std::vector<std::int32_t> after;
    for (std::size_t i = textAt + 1; i < layout.size(); ++i) {
        const std::size_t comma = line.rfind(',');
        if (comma == std::string_view::npos) throw RecordFormatError(Tr("ArchiveText", "Missing field"));
        after.insert(after.begin(), ParseNumber(line.substr(comma + 1)));
        line.remove_suffix(line.size() - comma);
    }
    // The file's own text is parsed even when an exact one replaces it, so a malformed field still
    // throws.
    rec.text = ParseText(line);
    // Moved out, as each record number comes up once; records beyond the end of texts_ keep the
    // file's text.
    if (record < texts_.size()) rec.text = std::move(texts_[record]);
    rec.numbers.insert(rec.numbers.end(), after.begin(), after.end());
    return rec;
}
