#include "ArchiveText.h"

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>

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

bool IsUtf8WithMultibyte(std::string_view bytes) {
    bool multibyte = false;
    for (std::size_t pos = 0; pos < bytes.size();) {
        char32_t cp;
        const std::size_t len = DecodeUtf8(bytes, pos, cp);
        if (len == 0) return false;
        multibyte = multibyte || len > 1;
        pos += len;
    }
    return multibyte;
}

std::string DecodeFile(std::string_view bytes) {
    return IsUtf8WithMultibyte(bytes) ? std::string(bytes) : FromWindows1252(bytes);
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
    for (char c : utf8) {
        if (c == '"') text_ += '"';
        text_ += c;
    }
    text_ += '"';
}

void cRecordWriter::EndRecord() {
    text_ += "\r\n";
    fieldWritten_ = false;
}

std::string cRecordWriter::Bytes() const {
    return fits1252_ ? ArchiveText::ToWindows1252(text_) : text_;
}

void cRecordWriter::Save(const std::filesystem::path& file) const {
    const std::string bytes = Bytes();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("Cannot write " + file.string());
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

void cRecordReader::SkipBlanks() {
    while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
}

bool cRecordReader::AtLineEnd() const {
    return pos_ < s_.size() && (s_[pos_] == '\r' || s_[pos_] == '\n');
}

void cRecordReader::SkipLineEnd() {
    if (pos_ < s_.size() && s_[pos_] == '\r') ++pos_;
    if (pos_ < s_.size() && s_[pos_] == '\n') ++pos_;
}

bool cRecordReader::Eof() {
    while (pos_ < s_.size() && (IsBlank(s_[pos_]) || s_[pos_] == '\r' || s_[pos_] == '\n' ||
                                s_[pos_] == '\x1A'))
        ++pos_;
    return pos_ >= s_.size();
}

// After a field: the comma or line end that follows ends it. Anything else before them (the rest
// of a text whose inner quote was not doubled, as older writers left it) is passed over.
void cRecordReader::EndField() {
    while (pos_ < s_.size() && s_[pos_] != ',' && !AtLineEnd()) ++pos_;
    if (pos_ < s_.size() && s_[pos_] == ',') ++pos_;
    else SkipLineEnd();
}

std::string cRecordReader::ReadField(bool& quoted) {
    SkipBlanks();
    if (pos_ >= s_.size()) throw RecordFormatError("Input past end of file");
    std::string field;
    quoted = s_[pos_] == '"';
    if (quoted) {
        ++pos_;
        for (;;) {
            const std::size_t q = s_.find('"', pos_);
            if (q == std::string::npos) throw RecordFormatError("Unterminated text field");
            field.append(s_, pos_, q - pos_);
            pos_ = q + 1;
            if (pos_ < s_.size() && s_[pos_] == '"') {
                field += '"';
                ++pos_;
            } else {
                break;
            }
        }
    } else {
        const std::size_t start = pos_;
        while (pos_ < s_.size() && s_[pos_] != ',' && !AtLineEnd()) ++pos_;
        field.assign(s_, start, pos_ - start);
        while (!field.empty() && IsBlank(field.back())) field.pop_back();
    }
    EndField();
    return field;
}

std::int32_t cRecordReader::ReadNumber() {
    bool quoted = false;
    const std::string field = ReadField(quoted);
    std::string_view digits(field);
    if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-') digits.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        throw RecordFormatError("Type mismatch: \"" + field + "\" is not a number");
    return value;
}

std::string cRecordReader::ReadText() {
    bool quoted = false;
    return ReadField(quoted);
}
