// libFuzzer target for the exchange archive's record reader: any bytes may arrive in an archive.
// Besides not crashing, every text the reader returns must survive writing and reading again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/ArchiveText.h"

namespace {

// The four layouts of the archive, as letters: N number, T text.
constexpr const char* kLayouts[] = {"NT", "NTN", "NNTN", "T"};

// A record written again reads back the same, whatever text the reader returned (texts never
// hold a line break once read, so nothing is changed on the way out).
void CheckRoundTrip(const char* layout, const cRecord& rec) {
    cRecordWriter w;
    std::size_t n = 0;
    for (const char* f = layout; *f; ++f) {
        if (*f == 'N') w.Number(rec.numbers[n++]);
        else w.Text(rec.text);
    }
    w.EndRecord();
    cRecordReader again(w.Bytes());
    const cRecord back = again.ReadRecord(layout);
    if (back.numbers != rec.numbers || back.text != rec.text || !again.Eof()) std::abort();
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
