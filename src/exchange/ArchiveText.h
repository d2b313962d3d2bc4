#pragma once
// The record files of an exchange archive: one record per CRLF-terminated line, fields separated
// by commas, numbers in decimal, texts between double quotes. Characters are Windows-1252, one byte
// each, as installations on Windows write them; a file holding a text that Windows-1252 cannot
// carry is written as UTF-8 instead, so nothing typed is lost. Texts inside the program are UTF-8.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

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
// Strictly valid UTF-8 that holds at least one multi-byte sequence.
bool IsUtf8WithMultibyte(std::string_view bytes);
// The text of a record file, whichever of the two encodings it was written in.
std::string DecodeFile(std::string_view bytes);

}  // namespace ArchiveText

class cRecordWriter {
public:
    void Number(std::int32_t value);
    // A double quote inside the text is doubled, so that every text reads back whole.
    void Text(std::string_view utf8);
    void EndRecord();

    // The file's bytes: Windows-1252 when every text fits, UTF-8 otherwise.
    std::string Bytes() const;
    // Creates or replaces the file. Throws std::runtime_error when it cannot be written.
    void Save(const std::filesystem::path& file) const;

private:
    void Separator();
    std::string text_;  // UTF-8
    bool fits1252_ = true;
    bool fieldWritten_ = false;
};

class cRecordReader {
public:
    // The raw bytes of a record file.
    explicit cRecordReader(std::string_view fileBytes);
    // Throws std::runtime_error when the file cannot be opened or read.
    static cRecordReader Open(const std::filesystem::path& file);

    // True when nothing but blanks and line ends is left.
    bool Eof();
    // The next field as a 32-bit decimal number; throws RecordFormatError otherwise.
    std::int32_t ReadNumber();
    // The next field as text (UTF-8); throws RecordFormatError at the end of the file.
    std::string ReadText();

private:
    // The next field's characters and whether it was quoted.
    std::string ReadField(bool& quoted);
    void SkipBlanks();
    void EndField();
    bool AtLineEnd() const;
    void SkipLineEnd();

    std::string s_;
    std::size_t pos_ = 0;
};
