// cJpeg construction, settings, and the file writer: marker segments and the one-piece save.
#include "jpeg/cJpeg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "platform/Cp1252.h"
#include "platform/Utf8.h"

#ifndef QUIZLOOM_SOURCE_URL
#define QUIZLOOM_SOURCE_URL "https://github.com/quizloom/quizloom"
#endif

namespace {

// A segment's length word can hold at most 65535 and counts its own two bytes, which leaves 65533
// for the text.
constexpr int32_t kMaxCommentChars = 65533;

// Decodes one UTF-8 character at s[i]; a malformed byte counts as one character of its own
// and yields -1.
int32_t NextCodePoint(const std::string& s, size_t& i) {
    char32_t cp;
    return Utf8::NextCodePoint(s, i, cp) ? static_cast<int32_t>(cp) : -1;
}

// Counts characters instead of bytes because each one takes a single byte in the file, so a
// two-byte é counts once. The loop has no step for i: it ends only because NextCodePoint moves
// past a malformed byte too.
size_t CharacterCount(const std::string& s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n) NextCodePoint(s, i);
    return n;
}

// The one-byte code of a character in the Windows ANSI code page 1252, -1 when it has none.
int32_t Ansi1252(int32_t cp) { return cp < 0 ? -1 : Cp1252::FromUnicode(static_cast<char32_t>(cp)); }

// A name that exists and is not a folder (a link that leads nowhere counts as existing).
// Plain stat calls: the first use of the library's filesystem layer cost more than both.
bool FileExists(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a folder is a folder here; only when stat fails does lstat
    // look at the link itself and catch one without a target.
    if (::stat(path.c_str(), &st) == 0) return !S_ISDIR(st.st_mode);
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Writes the whole buffer into a new file; false when the name appeared meanwhile.
bool WriteNewFile(const std::string& name, const ByteBuffer& bytes) {
    // O_EXCL makes testing for the name and creating it one step, so a file that appears after
    // SaveFile's own check is not overwritten.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A folder also gives EEXIST, and FileExists lets folders through, so one of that name is
        // raised here as an access error instead of being reported as an existing file. errno is
        // tested first because the stat in IsFolder may change it.
        if (errno == EEXIST && !IsFolder(name)) return false;
        JpegErrors::Raise(JpegErrors::kFileAccess, "Path/File access error");
    }
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted call has written nothing and is repeated. A short write goes round again
        // from done, and a result of 0 counts as failure, so the loop cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Some file systems report a failed write only at close, so its result decides as well.
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        ::unlink(name.c_str());  // ours: it did not exist before the call
        JpegErrors::Raise(JpegErrors::kDeviceIo, "Device I/O error");
    }
    return true;
}

}  // namespace

// Swapping with empty temporaries gives the memory back, where clear() would keep the capacity.
// The chunks are shared and go only with their last holder.
void ComponentRec::Clear() {
    BlocksX = BlocksY = 0;
    CoefVector().swap(Dc);
    std::vector<TokenRow>().swap(Rows);
    Chunks.reset();
}

CoefVector ComponentRec::Coefficients() const {
    CoefVector coefs(64 * Dc.size());
    for (int32_t row = 0; row < BlocksY; ++row) {
        // Each row is looked up afresh because rows may lie in different chunks; within a row
        // DecodeBlock returns where the next block starts.
        const uint8_t* tokens = RowTokens(row);
        for (int32_t col = 0; col < BlocksX; ++col) {
            const size_t b = static_cast<size_t>(row) * static_cast<size_t>(BlocksX) + static_cast<size_t>(col);
            // The tokens carry no DC value, so it is copied in here. With BlocksX 10, row 2 and
            // column 3 give block 23, whose values start at 1472.
            coefs[64 * b] = Dc[b];
            tokens = JpegTokens::DecodeBlock(tokens, coefs.data() + 64 * b);
        }
    }
    return coefs;
}

cJpeg::cJpeg() {
    // The order counts: the base tables are made with the zig-zag map, and Quality needs both
    // bases and the DCT scale.
    ZigZag = JpegTables::MakeZigZag();
    LumBase = JpegTables::LuminanceBase(ZigZag);
    ChromBase = JpegTables::ChrominanceBase(ZigZag);
    DctScale = JpegTables::MakeDctScale();
    SetSamplingFrequencies(2, 2, 1, 1, 1, 1);
    Quality(75);
}

void cJpeg::Quality(int32_t vData) {
    // A value out of range is ignored without an error, and the earlier quality and its tables
    // stay in force.
    if (vData < 1 || vData > 100) return;
    quality_ = vData;
    SetQualityTables(vData);
}

void cJpeg::SetQualityTables(int32_t q) {
    const int32_t scale = JpegTables::QualityScale(q);
    // Scaling starts from the base tables each time, not from the last result, and must come
    // before PrepareDivisors, which works on the scaled table.
    JpegTables::ScaleTable(LumBase, scale, QuantTables[0]);
    JpegTables::ScaleTable(ChromBase, scale, QuantTables[1]);
    JpegTables::PrepareDivisors(QuantTables[0], Precision_, DctScale, ZigZag);
    JpegTables::PrepareDivisors(QuantTables[1], Precision_, DctScale, ZigZag);
}

void cJpeg::SetSamplingFrequencies(int32_t H1, int32_t V1, int32_t H2, int32_t V2, int32_t H3, int32_t V3) {
    const auto valid = [](int32_t f) { return f >= 1 && f <= 4; };
    const auto invalid = [] { JpegErrors::Raise(JpegErrors::kEncoder, "Invalid Sampling Value"); };
    if (!valid(H1) || !valid(V1)) invalid();
    // Built aside and moved in only after the checks, so an invalid value leaves the present
    // components and their samples as they were.
    std::vector<ComponentRec> comps;
    // Four zeros select a single grey component, whose factors become 1 x 1 whatever valid H1 and
    // V1 were given; zeros in only some of the four are invalid.
    if (H2 == 0 && V2 == 0 && H3 == 0 && V3 == 0) {
        comps.resize(1);
        comps[0].Hi = comps[0].Vi = 1;
        comps[0].Tqi = 0;
    } else {
        if (!valid(H2) || !valid(V2) || !valid(H3) || !valid(V3)) invalid();
        comps.resize(3);
        const int32_t h[3] = {H1, H2, H3}, v[3] = {V1, V2, V3};
        for (size_t c = 0; c < 3; ++c) {
            comps[c].Hi = h[c];
            comps[c].Vi = v[c];
            comps[c].Tqi = c == 0 ? 0 : 1;
        }
    }
    Components = std::move(comps);
    ComponentCount_ = static_cast<int32_t>(Components.size());
    MaxH = MaxV = 1;
    for (const ComponentRec& c : Components) {
        MaxH = std::max(MaxH, c.Hi);
        MaxV = std::max(MaxV, c.Vi);
    }
}

void cJpeg::Comment(const std::string& Value) {
    if (CharacterCount(Value) > static_cast<size_t>(kMaxCommentChars))
        JpegErrors::Raise(JpegErrors::kEncoder, "Illegal Comment Length");
    comment_ = Value;
}

std::string cJpeg::IdentificationText() {
    return std::string("JPEG Encoder Class\r\n") +
           "Quizloom's own baseline JPEG encoder, written by the Quizloom project\r\n" +
           "Source: " QUIZLOOM_SOURCE_URL;
}

// ---- the file ----------------------------------------------------------------------------

int32_t cJpeg::SaveFile(const std::string& FileName) {
    if (FileName.empty()) return 1;
    // Spares the encoding when the name is already taken; the binding test is the one in
    // WriteNewFile, hence the second return of 2.
    if (FileExists(FileName)) return 2;
    if (Components.empty()) JpegErrors::RaiseSubscript();
    for (const ComponentRec& c : Components)
        if (!c.Sampled()) JpegErrors::RaiseSubscript();

    ScanList list;
    for (int32_t c = 0; c < ComponentCount_; ++c) {
        list.Component.push_back(c);
        list.Td.push_back(c == 0 ? 0 : 1);
        list.Ta.push_back(c == 0 ? 0 : 1);
    }
    // Frees the buffer on every way out, a raised error included; the samples stay, so the picture
    // can be saved again.
    struct ReleaseBuffer {
        ByteBuffer& buf;
        ~ReleaseBuffer() { ByteBuffer().swap(buf); }
    } release{OutBuf};

    // Must run before BuildFile: it fills the Huffman tables that WriteDht writes, and its
    // estimate sizes the buffer. An estimate of 10000 without a comment gives 14001 bytes, the
    // surplus being for headers and whatever else the estimate omits.
    const int64_t estimate = OptimizeHuffTables(list, 0, ComponentCount_ - 1);
    const double r = std::nearbyint(static_cast<double>(estimate) * 1.3 + 1000.0 +
                                    static_cast<double>(CharacterCount(comment_)));
    OutBuf.resize(static_cast<size_t>(r) + 1);  // written from the start, read only up to OutPos
    OutPos = 0;
    BuildFile(list);
    OutBuf.resize(static_cast<size_t>(OutPos));
    if (!WriteNewFile(FileName, OutBuf)) return 2;
    return 0;
}

void cJpeg::BuildFile(const ScanList& list) {
    WriteMarker(0xD8);
    WriteApp0();
    if (!comment_.empty()) WriteComment(CommentBytes());
    const std::string id = IdentificationText();
    WriteComment(std::vector<uint8_t>(id.begin(), id.end()));
    // Passing the current OutPos as start opens a new segment for each table.
    WriteDqt(OutPos, 0);
    if (ComponentCount_ == 3) WriteDqt(OutPos, 1);
    WriteSof0();
    WriteDht(OutPos, 0, 0);
    WriteDht(OutPos, 1, 0);
    if (ComponentCount_ == 3) {
        WriteDht(OutPos, 0, 1);
        WriteDht(OutPos, 1, 1);
    }
    WriteScans(list, 0, ComponentCount_ - 1);
    WriteMarker(0xD9);
}

void cJpeg::WriteByte(uint8_t b) {
    // The buffer does not grow while writing; running past its end raises error 9.
    if (OutPos < 0 || static_cast<size_t>(OutPos) >= OutBuf.size()) JpegErrors::RaiseSubscript();
    OutBuf[static_cast<size_t>(OutPos++)] = b;
}

// Big-endian, as JPEG requires: 1920 is written as 07 80. Image sizes pass through here too, so a
// side above 65535 raises error 6.
void cJpeg::WriteWord(int32_t w) {
    if (w < 0 || w > 65535) JpegErrors::RaiseOverflow();
    WriteByte(static_cast<uint8_t>(w >> 8));
    WriteByte(static_cast<uint8_t>(w & 0xFF));
}

void cJpeg::WriteMarker(uint8_t marker) {
    WriteByte(0xFF);
    WriteByte(marker);
}

void cJpeg::WriteApp0() {
    static constexpr uint8_t kApp0[] = {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00,
                                        0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
    for (uint8_t b : kApp0) WriteByte(b);
}

std::vector<uint8_t> cJpeg::CommentBytes() const {
    std::vector<uint8_t> bytes;
    bytes.reserve(comment_.size());
    for (size_t i = 0; i < comment_.size();) {
        const int32_t code = Ansi1252(NextCodePoint(comment_, i));
        // Reached for malformed UTF-8 as well, since NextCodePoint's -1 passes through Ansi1252
        // unchanged.
        if (code < 0) JpegErrors::RaiseOverflow();  // no one-byte code
        bytes.push_back(static_cast<uint8_t>(code));
    }
    return bytes;
}

void cJpeg::WriteComment(const std::vector<uint8_t>& text) {
    if (text.empty()) return;
    WriteMarker(0xFE);
    WriteWord(static_cast<int32_t>(text.size()) + 2);
    for (uint8_t b : text) WriteByte(b);
}

void cJpeg::WriteDqt(int32_t start, int32_t slot) {
    // Writes the marker and skips the two length bytes, unless OutPos shows that a segment begun
    // at start already has its header; then the table is appended to that segment.
    if (OutPos < start + 4) {
        OutPos = start;
        WriteMarker(0xDB);
        OutPos = start + 4;
    }
    const QuantTableRec& table = QuantTables[static_cast<size_t>(slot)];
    // One value above 255 makes the whole table 16-bit, which is allowed only at precision 12.
    const bool wide = std::any_of(table.Qk.begin(), table.Qk.end(), [](int16_t q) { return q > 255; });
    if (wide && Precision_ != 12)
        JpegErrors::Raise(JpegErrors::kEncoder, "Illegal precission in Quantization Table");
    WriteByte(static_cast<uint8_t>((wide ? 16 : 0) + slot));
    for (int16_t q : table.Qk) {
        if (wide) WriteByte(static_cast<uint8_t>(static_cast<uint16_t>(q) >> 8));
        WriteByte(static_cast<uint8_t>(q & 0xFF));
    }
    const int32_t end = OutPos;
    // Goes back to fill in the length, which excludes the marker: one 8-bit table ends at start +
    // 69 and gives 67. OutPos must then return to the end.
    OutPos = start + 2;
    WriteWord(end - start - 2);
    OutPos = end;
}

void cJpeg::WriteSof0() {
    WriteMarker(0xC0);
    // The length is 17 for three components and 11 for one.
    WriteWord(8 + 3 * ComponentCount_);
    WriteByte(static_cast<uint8_t>(Precision_));
    WriteWord(ImageHeight_);
    WriteWord(ImageWidth_);
    WriteByte(static_cast<uint8_t>(ComponentCount_));
    for (const ComponentRec& c : Components) {
        WriteByte(static_cast<uint8_t>(c.Ci));
        WriteByte(static_cast<uint8_t>(c.Hi * 16 + c.Vi));
        WriteByte(static_cast<uint8_t>(c.Tqi));
    }
}

void cJpeg::WriteDht(int32_t start, int32_t tableClass, int32_t slot) {
    // Same scheme as in WriteDqt: header on first use, length filled in last. A table of 12
    // symbols ends at start + 33 and gets length 31.
    if (OutPos < start + 4) {
        OutPos = start;
        WriteMarker(0xC4);
        OutPos = start + 4;
    }
    const HuffTableRec& table = (tableClass == 0 ? DcTables : AcTables)[static_cast<size_t>(slot)];
    WriteByte(static_cast<uint8_t>(tableClass * 16 + slot));
    int32_t symbols = 0;
    for (uint8_t n : table.Bits) {
        WriteByte(n);
        symbols += n;
    }
    for (int32_t i = 0; i < symbols; ++i) WriteByte(table.HuffVal[static_cast<size_t>(i)]);
    const int32_t end = OutPos;
    OutPos = start + 2;
    WriteWord(end - start - 2);
    OutPos = end;
}
