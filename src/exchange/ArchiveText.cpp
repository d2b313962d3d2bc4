#include "exchange/ArchiveText.h"

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>

#include "platform/SafeFile.h"

namespace {

// Unicode values of the bytes 0x80..0x9F in Windows-1252; the unassigned ones keep their value.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte of a code point, or -1 when Windows-1252 has none.
int ByteOf(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == cp) return static_cast<int>(0x80 + i);
    return -1;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one strictly valid UTF-8 sequence at pos (no overlong forms, no surrogates, nothing
// above U+10FFFF). Returns its length, or 0 when the bytes there are not valid UTF-8.
std::size_t DecodeUtf8(std::string_view s, std::size_t pos, char32_t& cp) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
    const unsigned char lead = b(0);
    std::size_t len;
    char32_t min;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        len = 2, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        len = 3, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        len = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (pos + len > s.size()) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

namespace ArchiveText {

bool FitsWindows1252(std::string_view utf8) {
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t cp;
        const std::size_t len = DecodeUtf8(utf8, pos, cp);
        if (len == 0 || ByteOf(cp) < 0) return false;
        pos += len;
    }
    return true;
}

std::string ToWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t cp;
        const std::size_t len = DecodeUtf8(utf8, pos, cp);
        const int byte = len ? ByteOf(cp) : -1;
        out += static_cast<char>(byte < 0 ? '?' : byte);
        pos += len ? len : 1;
    }
    return out;
}

std::string FromWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : static_cast<char32_t>(b));
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        char32_t cp;
        const std::size_t len = DecodeUtf8(bytes, pos, cp);
        if (len == 0) return false;
        pos += len;
    }
    return true;
}

std::string DecodeFile(std::string_view bytes) {
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        bytes.remove_prefix(kUtf8Bom.size());
        if (!IsValidUtf8(bytes)) throw RecordFormatError("A file marked as UTF-8 is not UTF-8");
        return std::string(bytes);
    }
    return FromWindows1252(bytes);
}

}  // namespace ArchiveText

// ---- writer ----

void cRecordWriter::Separator() {
    if (fieldWritten_) text_ += ',';
    fieldWritten_ = true;
}

void cRecordWriter::Number(std::int32_t value) {
    Separator();
    text_ += std::to_string(value);
}

void cRecordWriter::Text(std::string_view utf8) {
    Separator();
    fits1252_ = fits1252_ && ArchiveText::FitsWindows1252(utf8);
    text_ += '"';
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\r' || c == '\n') {
            text_ += ' ';
            if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
        } else {
            text_ += c;
        }
    }
    text_ += '"';
}

void cRecordWriter::EndRecord() {
    text_ += "\r\n";
    fieldWritten_ = false;
}

std::string cRecordWriter::Bytes() const {
    if (fits1252_) return ArchiveText::ToWindows1252(text_);
    return std::string(ArchiveText::kUtf8Bom) + text_;
}

void cRecordWriter::Save(const std::filesystem::path& file) const {
    SafeFile::WriteAtomically(file, Bytes());
}

// ---- reader ----

cRecordReader::cRecordReader(std::string_view fileBytes) : s_(ArchiveText::DecodeFile(fileBytes)) {}

cRecordReader cRecordReader::Open(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open " + file.string());
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("Cannot read " + file.string());
    return cRecordReader(bytes);
}

namespace {

bool IsBlankLine(std::string_view line) {
    for (char c : line)
        if (!IsBlank(c) && c != '\x1A') return false;  // Ctrl-Z: the end mark of old DOS files
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::int32_t ParseNumber(std::string_view field) {
    std::string_view digits = Trim(field);
    if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-') digits.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        throw RecordFormatError("Type mismatch: \"" + std::string(Trim(field)) + "\" is not a number");
    return value;
}

std::string ParseText(std::string_view field) {
    const std::string_view t = Trim(field);
    if (!t.empty() && t.front() == '"') {
        if (t.size() < 2 || t.back() != '"') throw RecordFormatError("Unterminated text field");
        return std::string(t.substr(1, t.size() - 2));
    }
    // Unquoted, as a reader of this layout also accepts: up to the comma, no quotes in it.
    if (t.find_first_of(",\"") != std::string_view::npos) throw RecordFormatError("Malformed text field");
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
            pos_ = start;
            return false;
        }
    }
    return true;
}

cRecord cRecordReader::ReadRecord(std::string_view layout) {
    if (Eof()) throw RecordFormatError("Input past end of file");
    std::string_view line = NextLine();
    const std::size_t textAt = layout.find('T');
    cRecord rec;
    if (textAt == std::string_view::npos) {
        for (std::size_t i = 0; i < layout.size(); ++i) {
            const std::size_t comma = line.find(',');
            const bool last = i + 1 == layout.size();
            if (last != (comma == std::string_view::npos)) throw RecordFormatError("Wrong number of fields");
            rec.numbers.push_back(ParseNumber(line.substr(0, comma)));
            line.remove_prefix(last ? line.size() : comma + 1);
        }
        return rec;
    }
    // Numbers before the text, from the left.
    for (std::size_t i = 0; i < textAt; ++i) {
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos) throw RecordFormatError("Missing field");
        rec.numbers.push_back(ParseNumber(line.substr(0, comma)));
        line.remove_prefix(comma + 1);
    }
    // Numbers after the text, from the right.
    std::vector<std::int32_t> after;
    for (std::size_t i = textAt + 1; i < layout.size(); ++i) {
        const std::size_t comma = line.rfind(',');
        if (comma == std::string_view::npos) throw RecordFormatError("Missing field");
        after.insert(after.begin(), ParseNumber(line.substr(comma + 1)));
        line.remove_suffix(line.size() - comma);
    }
    rec.text = ParseText(line);
    rec.numbers.insert(rec.numbers.end(), after.begin(), after.end());
    return rec;
}
