// libFuzzer target for the exchange archive's record reader: any bytes may arrive in an archive.
// Besides not crashing, every text the reader returns must survive writing and reading again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ArchiveText.h"

namespace {

// The four layouts of the archive, as letters: N number, T text.
constexpr const char* kLayouts[] = {"NT", "NTN", "NNTN", "T"};

void CheckRoundTrip(const std::string& text) {
    cRecordWriter w;
    w.Text(text);
    w.EndRecord();
    const std::string bytes = w.Bytes();
    // The one text that cannot come back: Windows-1252 bytes that happen to form UTF-8 ("\u00c3\u00a9"
    // written as C3 A9) are read as UTF-8, as the encoding rule of the reader says.
    if (ArchiveText::FitsWindows1252(text) && ArchiveText::IsUtf8WithMultibyte(bytes)) return;
    cRecordReader again(bytes);
    if (again.ReadText() != text || !again.Eof()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char* layout = kLayouts[data[0] % 4];
    cRecordReader reader(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    try {
        for (int records = 0; !reader.Eof() && records < 10000; ++records) {
            for (const char* f = layout; *f; ++f) {
                if (*f == 'N') {
                    const std::int32_t n = reader.ReadNumber();
                    cRecordWriter w;
                    w.Number(n);
                    cRecordReader again(w.Bytes());
                    if (again.ReadNumber() != n) std::abort();
                } else {
                    CheckRoundTrip(reader.ReadText());
                }
            }
        }
    } catch (const RecordFormatError&) {
    }
    return 0;
}
