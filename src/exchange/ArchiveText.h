#pragma once
// The record files of an exchange archive: one record per CRLF-terminated line, fields separated
// by commas, numbers in decimal, texts between double quotes written unchanged, nothing escaped,
// as the installations on Windows write them. Characters are Windows-1252, one byte each; a file
// holding a text that Windows-1252 cannot carry is written as UTF-8 behind a byte-order mark, and
// only a file that starts with that mark is read as UTF-8. Texts inside the program are UTF-8.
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
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// The text of a record file: UTF-8 behind a byte-order mark (the mark dropped), Windows-1252
// otherwise. Throws RecordFormatError for a marked file that is not UTF-8.
std::string DecodeFile(std::string_view bytes);

}  // namespace ArchiveText

class cRecordWriter {
public:
    void Number(std::int32_t value);
    // Written between quotes, unchanged. A line break (which no text box lets anyone type)
    // becomes a blank, so that the record stays on its line.
    void Text(std::string_view utf8);
    void EndRecord();

    // The file's bytes: Windows-1252 when every text fits, a byte-order mark and UTF-8 otherwise.
    std::string Bytes() const;
    // Creates or replaces the file (through a temporary file, never following a link). Throws
    // std::runtime_error when it cannot be written.
    void Save(const std::filesystem::path& file) const;

private:
    void Separator();
    std::string text_;  // UTF-8
    bool fits1252_ = true;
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

private:
    std::string_view NextLine();

    std::string s_;
    std::size_t pos_ = 0;
};
