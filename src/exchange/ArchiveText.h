#pragma once
// The record files of an exchange archive: one record per CRLF-terminated line, fields separated
// by commas, numbers in decimal, texts between double quotes, nothing escaped, as the
// installations on Windows write them. They are always written in Windows-1252, one byte per
// character and no byte-order mark, because that is all the Windows installations read; what
// Windows-1252 cannot carry gets a stand-in (ArchiveText::ForWindows), and the exact texts travel
// beside the record files (ExactTexts.h). A file that starts with a byte-order mark, as the
// previous release wrote them, is read as UTF-8. Texts inside the program are UTF-8.
//
// Every record has at most one text field and texts never span lines, so a record is read by its
// layout: the numbers before the text from the left, those after it from the right, and the text
// is everything between its opening and its last quote. Any text without a line break reads back
// exactly, quotes, commas and all.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A record file that cannot be read as the layout asks (a missing field, a number that is not
// one, an unterminated text).
class RecordFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace ArchiveText {

// True when every character of the UTF-8 text has a Windows-1252 byte.
bool FitsWindows1252(std::string_view utf8);
// UTF-8 to Windows-1252; only for texts that fit.
std::string ToWindows1252(std::string_view utf8);
// Windows-1252 to UTF-8 (the five unassigned bytes become the C1 controls of the same value,
// as Windows itself converts them, so every byte survives a round trip).
std::string FromWindows1252(std::string_view bytes);
// Strictly valid UTF-8.
bool IsValidUtf8(std::string_view bytes);
// The Windows-1252 bytes that stand for a text in a record file, one for each character as a
// reader sees it: the text is composed (NFC) and taken a character (grapheme cluster) at a time,
// so that a letter with its accents or an emoji with its modifiers is one character. A character
// of Windows-1252 is its byte, also when its accent composes with it; a double quote, which would
// end the text where Windows reads it, is the closing quotation mark; a line break is a blank;
// marks that show nothing (direction marks, joiners, variation selectors) go; anything else is ?.
std::string ForWindows(std::string_view utf8);
// True when the record files carry the text exactly: ForWindows reads back as the text.
bool CarriedExactly(std::string_view utf8);
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// The text of a record file: UTF-8 behind a byte-order mark (the mark dropped), Windows-1252
// otherwise. Throws RecordFormatError for a marked file that is not UTF-8.
std::string DecodeFile(std::string_view bytes);

}  // namespace ArchiveText

class cRecordWriter {
public:
    void Number(std::int32_t value);
    // Written between quotes in its Windows form (ArchiveText::ForWindows). A line break (which no
    // text box lets anyone type) becomes a blank, so that the record stays on its line.
    void Text(std::string_view utf8);
    void EndRecord();

    // The file's bytes, Windows-1252.
    const std::string& Bytes() const { return bytes_; }
    // True when every text written is carried exactly.
    bool Exact() const { return exact_; }
    // Creates or replaces the file (through a temporary file, never following a link). Throws
    // std::runtime_error when it cannot be written.
    void Save(const std::filesystem::path& file) const;

private:
    void Separator();
    std::string bytes_;
    bool exact_ = true;
    bool fieldWritten_ = false;
};

// One record as read: its numbers in order, and its text when the layout has one.
struct cRecord {
    std::vector<std::int32_t> numbers;
    std::string text;
};

class cRecordReader {
public:
    // The raw bytes of a record file. Throws RecordFormatError for a marked file that is no UTF-8.
    explicit cRecordReader(std::string_view fileBytes);
    // Throws std::runtime_error when the file cannot be opened or read.
    static cRecordReader Open(const std::filesystem::path& file);

    // True when nothing but blank lines is left.
    bool Eof();
    // The next record, laid out as the letters say: N a 32-bit decimal number, T a text (at most
    // one). Throws RecordFormatError when the line does not hold exactly those fields.
    cRecord ReadRecord(std::string_view layout);
    // The texts of the file's records, in order, to be returned in place of those the file holds
    // (the same records, carried exactly beside the file). A record past the last keeps its own.
    void UseTexts(std::vector<std::string> texts) { texts_ = std::move(texts); }

private:
    std::string_view NextLine();

    std::string s_;
    std::size_t pos_ = 0;
    std::vector<std::string> texts_;
    std::size_t records_ = 0;  // read so far
};
