// libFuzzer target for the exchange archive's record reader: any bytes may arrive in an archive.
// Besides not crashing, every record the reader returns must survive writing and reading again:
// its numbers always, its text exactly when the record files carry it exactly, and otherwise as
// its Windows-1252 stand-in, which writing again leaves as it is.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/ArchiveText.h"

namespace {

// The four layouts of the archive, as letters: N number, T text.
constexpr const char* kLayouts[] = {"NT", "NTN", "NNTN", "T"};

cRecord WrittenAndRead(const char* layout, const cRecord& rec, std::string* bytes) {
    cRecordWriter w;
    std::size_t n = 0;
    for (const char* f = layout; *f; ++f) {
        if (*f == 'N') w.Number(rec.numbers[n++]);
        else w.Text(rec.text);
    }
    w.EndRecord();
    *bytes = w.Bytes();
    cRecordReader again(w.Bytes());
    const cRecord back = again.ReadRecord(layout);
    if (!again.Eof()) std::abort();
    return back;
}

void CheckRoundTrip(const char* layout, const cRecord& rec) {
    std::string bytes, bytesAgain;
    const cRecord back = WrittenAndRead(layout, rec, &bytes);
    if (back.numbers != rec.numbers) std::abort();
    if (ArchiveText::CarriedExactly(rec.text) ? back.text != rec.text
                                              : back.text != ArchiveText::FromWindows1252(ArchiveText::ForWindows(rec.text)))
        std::abort();
    const cRecord twice = WrittenAndRead(layout, back, &bytesAgain);
    if (bytesAgain != bytes || twice.text != back.text || !ArchiveText::CarriedExactly(back.text)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char* layout = kLayouts[data[0] % 4];
    try {
        cRecordReader reader(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
        for (int records = 0; !reader.Eof() && records < 10000; ++records) {
            CheckRoundTrip(layout, reader.ReadRecord(layout));
        }
    } catch (const RecordFormatError&) {
    }
    return 0;
}
