#pragma once
// cJpeg: a baseline JPEG/JFIF encoder (T.81 sequential DCT, Huffman coding, 8-bit samples) with
// Huffman tables optimised for each image. It samples a drawing-layer device context itself and
// writes the whole file in one piece.
//
// Calling order: construct; SetSamplingFrequencies (or keep 2,2,1,1,1,1); Quality (or keep 75)
// and Comment; SampleHDC; then SaveFile as often as wanted. Quality must come before SampleHDC
// (coefficients are quantised while sampling), and SetSamplingFrequencies discards samples.
//
// Failures raise JpegError: 1 with a description of its own, 6 overflow, 9 subscript out of range.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jpeg/JpegBuffers.h"
#include "jpeg/JpegError.h"
#include "jpeg/JpegTokens.h"
#include "jpeg/cJpegHuffman.h"
#include "jpeg/cJpegTables.h"
#include "platform/gdi/Gdi.h"

struct ComponentRec {
    int32_t Ci = 0;               // identifier in the file: 1, 2, 3
    int32_t Hi = 1, Vi = 1;       // sampling factors 1..4
    int32_t Tqi = 0;              // quantisation table slot
    // What sampling leaves: the blocks' DC values and their AC values as coding tokens (see
    // JpegTokens.h), blocks in raster order, and the AC symbols counted for the Huffman tables.
    int32_t BlocksX = 0, BlocksY = 0;
    CoefVector Dc;                   // one per block
    std::vector<TokenRow> Rows;      // where each block row's tokens start
    // The storage of the tokens, shared by the components (sampling writes the rows of all of
    // them into the same chunks, band by band).
    std::shared_ptr<const std::vector<ByteBuffer>> Chunks;
    HuffFreq AcCounts{};

    bool Sampled() const { return !Dc.empty(); }
    const uint8_t* RowTokens(int32_t blockRow) const {
        const TokenRow& r = Rows[static_cast<size_t>(blockRow)];
        return (*Chunks)[r.chunk].data() + r.offset;
    }
    void Clear();
    // The quantised coefficients, 64 per block in raster order, each block in zig-zag order,
    // decoded back from the tokens. For checks.
    CoefVector Coefficients() const;
};

class cJpeg {
public:
    cJpeg();

    void Quality(int32_t vData);
    int32_t Quality() const { return quality_; }

    void SetSamplingFrequencies(int32_t H1, int32_t V1, int32_t H2, int32_t V2, int32_t H3, int32_t V3);

    // 0: sampled; 1: the working context or bitmap cannot be created, nothing sampled.
    int32_t SampleHDC(gdi::HDC lHDC, int32_t lWidth, int32_t lHeight, int32_t lSrcLeft, int32_t lSrcTop);

    // The text (UTF-8) of the comment segment; more than 65533 characters raises error 1. It is
    // written one byte per character in the Windows code page 1252; a character without a code
    // there fails the save with error 6.
    void Comment(const std::string& Value);
    const std::string& Comment() const { return comment_; }

    // 0: written; 1: empty name; 2: a file of that name exists (left as it is).
    int32_t SaveFile(const std::string& FileName);

    // Read access for checks and tools.
    int32_t ComponentCount() const { return ComponentCount_; }
    const ComponentRec& Component(int i) const { return Components.at(static_cast<size_t>(i)); }
    int32_t ImageWidth() const { return ImageWidth_; }
    int32_t ImageHeight() const { return ImageHeight_; }
    int32_t Precision() const { return Precision_; }
    const QuantTableRec& QuantTable(int slot) const { return QuantTables.at(static_cast<size_t>(slot)); }

    // The identification text written into every file.
    static std::string IdentificationText();

private:
    // Scan inputs: component index with its DC and AC table slots, per list position.
    struct ScanList {
        std::vector<int32_t> Component, Td, Ta;
    };
    // A group of list positions coded in one scan.
    struct ScanGroup {
        int32_t First = 0, Last = 0;
    };

    // construction and file writer
    void WriteByte(uint8_t b);
    void WriteWord(int32_t w);
    void WriteMarker(uint8_t marker);
    void WriteApp0();
    void WriteComment(const std::vector<uint8_t>& text);
    void WriteDqt(int32_t start, int32_t slot);
    void WriteSof0();
    void WriteDht(int32_t start, int32_t tableClass, int32_t slot);
    std::vector<uint8_t> CommentBytes() const;
    void BuildFile(const ScanList& list);

    // tables
    void SetQualityTables(int32_t q);

    // scans and bit writer
    std::vector<ScanGroup> GroupScans(const ScanList& list, int32_t first, int32_t last) const;
    ScanGeometry Geometry(const ComponentRec& comp) const;
    void WriteScans(const ScanList& list, int32_t first, int32_t last);
    void WriteSingleScan(const ScanList& list, int32_t pos);
    void WriteInterleavedScan(const ScanList& list, int32_t first, int32_t last);

    // Huffman optimisation; returns E, the estimated bytes of entropy-coded data
    int64_t OptimizeHuffTables(const ScanList& list, int32_t first, int32_t last);

    ZigZagMap ZigZag{};
    std::array<int16_t, 64> LumBase{};
    std::array<int16_t, 64> ChromBase{};
    std::array<double, 8> DctScale{};
    int32_t Precision_ = 0;
    int32_t ImageHeight_ = 0;
    int32_t ImageWidth_ = 0;
    int32_t ComponentCount_ = 0;
    int32_t MaxH = 1, MaxV = 1;
    ByteBuffer OutBuf;
    int32_t OutPos = 0;
    std::array<QuantTableRec, 4> QuantTables{};
    std::array<HuffTableRec, 4> DcTables{};
    std::array<HuffTableRec, 4> AcTables{};
    std::vector<ComponentRec> Components;
    int32_t quality_ = 0;
    std::string comment_;
};
