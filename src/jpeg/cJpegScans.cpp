// Scan layout and entropy coding: grouping of the components into scans, SOS headers, the MCU
// walk with its padding blocks, the block coder and the bit writer.
#include "jpeg/cJpegScans.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "jpeg/JpegError.h"
#include "platform/Simd.h"
#include "jpeg/JpegTokens.h"
#include "jpeg/cJpeg.h"

namespace {

// Stores one byte, then a 00 after an FF; checked against the end of the buffer.
inline void StoreByteChecked(uint8_t*& out, uint8_t* end, uint8_t b) {
    if (out >= end) JpegErrors::RaiseSubscript();
    *out++ = b;
    if (b == 0xFF) {
        if (out >= end) JpegErrors::RaiseSubscript();
        *out++ = 0;
    }
}

inline bool HasByteFF(uint32_t w) {
    const uint32_t x = ~w;
    return ((x - 0x01010101u) & ~x & 0x80808080u) != 0;
}

template <typename S>
inline void EmitWord(S& s, uint32_t w) {
    if (!HasByteFF(w) && s.end - s.out >= 4) {
        const uint8_t bytes[4] = {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16),
                                  static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)};
        std::memcpy(s.out, bytes, 4);
        s.out += 4;
        return;
    }
    for (int shift = 24; shift >= 0; shift -= 8) StoreByteChecked(s.out, s.end, static_cast<uint8_t>(w >> shift));
}

// Appends len (0..32) bits; keeps fewer than 32 pending.
template <typename S>
__attribute__((always_inline)) inline void PutBits(S& s, uint32_t bits, int32_t len) {
    s.acc = (s.acc << len) | bits;
    s.count += len;
    if (s.count >= 32) {
        s.count -= 32;
        EmitWord(s, static_cast<uint32_t>(s.acc >> s.count));
    }
}

// A table's codes ready for the block coder: each symbol's code shifted left by the number of
// extra bits that follow it (the symbol's low four bits), and the length of both together.
struct SymbolCodes {
    uint32_t bits[256];
    uint8_t len[256];
    explicit SymbolCodes(const HuffTableRec& t) {
        for (int s = 0; s < 256; ++s) {
            bits[s] = static_cast<uint32_t>(t.CodeBits[static_cast<size_t>(s)]) << (s & 15);
            len[s] = static_cast<uint8_t>(t.Length[static_cast<size_t>(s)] + (s & 15));
        }
    }
};

#define QL_INLINE __attribute__((always_inline)) inline

// The block coder on a writer state held in registers by the caller: the DC difference's
// category from its magnitude, then the block's tokens, each symbol's code and its extra bits
// appended together. Returns the start of the next block's tokens.
template <typename S>
QL_INLINE const uint8_t* CodeBlock(S& s, int32_t dcValue, const uint8_t* tokens, int32_t& predictor,
                                   const SymbolCodes& dc, const SymbolCodes& ac) {
    const int32_t diff = dcValue - predictor;
    predictor = dcValue;
    const int32_t dcSign = diff >> 31;
    const uint32_t dcMagnitude = static_cast<uint32_t>((diff ^ dcSign) - dcSign);
    const int32_t dcSize = dcMagnitude == 0 ? 0 : 32 - __builtin_clz(dcMagnitude);
    PutBits(s, dc.bits[dcSize] | (static_cast<uint32_t>(diff + dcSign) & ((1u << dcSize) - 1u)), dc.len[dcSize]);
    for (;;) {
        const uint32_t symbol = *tokens;
        const uint32_t size = symbol & 15;
        if (__builtin_expect(size != 0, 1)) {
            uint16_t bytes;
            std::memcpy(&bytes, tokens + 1, 2);
            PutBits(s, ac.bits[symbol] | (bytes & ((1u << size) - 1u)), ac.len[symbol]);
            tokens += size > 8 ? 3 : 2;
            continue;
        }
        ++tokens;
        if (symbol == JpegTokens::kEndWithoutEob) return tokens;
        PutBits(s, ac.bits[symbol], ac.len[symbol]);  // ZRL, or the end of block
        if (symbol == JpegTokens::kEob) return tokens;
    }
}

template <typename S>
QL_INLINE void CodePaddingBlock(S& s, const SymbolCodes& dc, const SymbolCodes& ac) {
    PutBits(s, dc.bits[0], dc.len[0]);
    PutBits(s, ac.bits[JpegTokens::kEob], ac.len[JpegTokens::kEob]);
}

using State = JpegBitWriter::State;

// The bodies work on local copies of the state and the predictors: the output bytes may alias
// anything, so state held behind a reference would be reloaded after every byte stored.
// The blocks of a component in a scan of its own, in raster order.
QL_INLINE void CodeRowsBody(State& state, const ComponentRec& comp, int32_t& predictorRef, const SymbolCodes& dc,
                            const SymbolCodes& ac) {
    State s = state;
    int32_t predictor = predictorRef;
    for (int32_t row = 0; row < comp.BlocksY; ++row) {
        const uint8_t* tokens = comp.RowTokens(row);
        const int16_t* dcs = comp.Dc.data() + static_cast<size_t>(row) * static_cast<size_t>(comp.BlocksX);
        for (int32_t col = 0; col < comp.BlocksX; ++col) tokens = CodeBlock(s, dcs[col], tokens, predictor, dc, ac);
    }
    predictorRef = predictor;
    state = s;
}
void CodeRowsBaseline(State& s, const ComponentRec& comp, int32_t& predictor, const SymbolCodes& dc, const SymbolCodes& ac) {
    CodeRowsBody(s, comp, predictor, dc, ac);
}
#if defined(QL_SIMD_X86)
QL_TARGET_AVX2 __attribute__((flatten)) void CodeRowsAvx2(State& s, const ComponentRec& comp, int32_t& predictor,
                                                              const SymbolCodes& dc, const SymbolCodes& ac) {
    CodeRowsBody(s, comp, predictor, dc, ac);
}
#endif
void CodeRows(State& s, const ComponentRec& comp, int32_t& predictor, const SymbolCodes& dc, const SymbolCodes& ac) {
#if defined(QL_SIMD_X86)
    if (Simd::Avx2()) return CodeRowsAvx2(s, comp, predictor, dc, ac);
#endif
    CodeRowsBaseline(s, comp, predictor, dc, ac);
}

}  // namespace

JpegBitWriter::State JpegBitWriter::Load() {
    return State{acc_, count_, buffer_ + outPos_, buffer_ + size_};
}

void JpegBitWriter::Store(const State& s) {
    acc_ = s.acc;
    count_ = s.count;
    outPos_ = static_cast<int32_t>(s.out - buffer_);
}

void JpegBitWriter::WriteBits(int32_t T, int32_t v) {
    if (T <= 0) return;
    const int32_t len = __builtin_ctz(static_cast<uint32_t>(T)) + 1;
    const uint32_t mask = len >= 32 ? 0xFFFFFFFFu : (1u << len) - 1u;
    State s = Load();
    PutBits(s, static_cast<uint32_t>(v) & mask, len);
    Store(s);
}

void JpegBitWriter::FlushBits() {
    State s = Load();
    const int32_t pad = (8 - s.count % 8) % 8;
    s.acc = (s.acc << pad) | ((1u << pad) - 1u);
    s.count += pad;
    while (s.count > 0) {
        s.count -= 8;
        StoreByteChecked(s.out, s.end, static_cast<uint8_t>(s.acc >> s.count));
    }
    s.acc = 0;
    Store(s);
}

void JpegBitWriter::EncodeBlock(const int16_t* block, int32_t& predictor, const HuffTableRec& dc,
                                const HuffTableRec& ac) {
    uint8_t tokens[JpegTokens::kMaxBlockBytes];
    HuffFreq unused{};
    JpegTokens::TokenizeBlocks(block, 1, tokens, unused);
    State s = Load();
    const SymbolCodes dcCodes(dc), acCodes(ac);
    CodeBlock(s, block[0], tokens, predictor, dcCodes, acCodes);
    Store(s);
}

// ---- scans -------------------------------------------------------------------------------

std::vector<cJpeg::ScanGroup> cJpeg::GroupScans(const ScanList& list, int32_t first, int32_t last) const {
    std::vector<ScanGroup> groups;
    int32_t start = first, blocks = 0;
    for (int32_t pos = first; pos <= last; ++pos) {
        const ComponentRec& comp = Components[static_cast<size_t>(list.Component[static_cast<size_t>(pos)])];
        blocks += comp.Hi * comp.Vi;
        if (blocks > 10) {
            if (pos > start) {
                groups.push_back({start, pos - 1});  // this component starts the next group
                start = pos;
                blocks = comp.Hi * comp.Vi;
                if (blocks > 10 || pos == last) {  // alone and too big, or the list ends
                    groups.push_back({start, pos});
                    start = pos + 1;
                    blocks = 0;
                }
            } else {
                groups.push_back({start, pos});
                start = pos + 1;
                blocks = 0;
            }
        } else if (pos == last || pos - start + 1 == 3) {
            groups.push_back({start, pos});
            start = pos + 1;
            blocks = 0;
        }
    }
    return groups;
}

ScanGeometry cJpeg::Geometry(const ComponentRec& comp) const {
    ScanGeometry g;
    g.Hi = comp.Hi;
    g.Vi = comp.Vi;
    const int64_t cw = (static_cast<int64_t>(comp.Hi) * ImageWidth_ + MaxH - 1) / MaxH;
    const int64_t ch = (static_cast<int64_t>(comp.Vi) * ImageHeight_ + MaxV - 1) / MaxV;
    g.BlocksX = static_cast<int32_t>((cw + 7) / 8);
    g.BlocksY = static_cast<int32_t>((ch + 7) / 8);
    g.McusX = static_cast<int32_t>((ImageWidth_ + 8 * MaxH - 1) / (8 * MaxH));
    g.McusY = static_cast<int32_t>((ImageHeight_ + 8 * MaxV - 1) / (8 * MaxV));
    return g;
}

void cJpeg::WriteScans(const ScanList& list, int32_t first, int32_t last) {
    for (const ScanGroup& g : GroupScans(list, first, last)) {
        if (g.First == g.Last)
            WriteSingleScan(list, g.First);
        else
            WriteInterleavedScan(list, g.First, g.Last);
    }
}

namespace {

struct Member {
    const ComponentRec* comp;
    ScanGeometry g;
    const HuffTableRec* dc;
    const HuffTableRec* ac;
    int32_t predictor;
};

// A scan member's codes, made once per scan.
struct MemberCodes {
    const ComponentRec* comp;
    ScanGeometry g;
    SymbolCodes dc, ac;
    int32_t* predictor;
};

// The MCUs of the usual sampling (four luminance blocks, one of each chroma component) from the
// start of an MCU row while all their blocks are real, with the predictors and token positions
// held in locals: the same blocks in the same order as the general walk below, without its loops
// over members, block rows and columns. Returns the first MCU column not coded.
QL_INLINE int32_t CodeWholeMcus(State& s, MemberCodes* members, const uint8_t* (&tokens)[3][4],
                                const int16_t* (&dcs)[3][4], int32_t mcusX) {
    MemberCodes &y = members[0], &cb = members[1], &cr = members[2];
    const int32_t whole = std::min({mcusX, y.g.BlocksX / 2, cb.g.BlocksX, cr.g.BlocksX});
    const uint8_t *y0 = tokens[0][0], *y1 = tokens[0][1], *b = tokens[1][0], *r = tokens[2][0];
    const int16_t *dy0 = dcs[0][0], *dy1 = dcs[0][1], *db = dcs[1][0], *dr = dcs[2][0];
    int32_t py = *y.predictor, pb = *cb.predictor, pr = *cr.predictor;
    for (int32_t col = 0; col < whole; ++col) {
        y0 = CodeBlock(s, dy0[2 * col], y0, py, y.dc, y.ac);
        y0 = CodeBlock(s, dy0[2 * col + 1], y0, py, y.dc, y.ac);
        y1 = CodeBlock(s, dy1[2 * col], y1, py, y.dc, y.ac);
        y1 = CodeBlock(s, dy1[2 * col + 1], y1, py, y.dc, y.ac);
        b = CodeBlock(s, db[col], b, pb, cb.dc, cb.ac);
        r = CodeBlock(s, dr[col], r, pr, cr.dc, cr.ac);
    }
    tokens[0][0] = y0;
    tokens[0][1] = y1;
    tokens[1][0] = b;
    tokens[2][0] = r;
    *y.predictor = py;
    *cb.predictor = pb;
    *cr.predictor = pr;
    return whole;
}

QL_INLINE void CodeMcuRowsBody(State& state, MemberCodes* members, size_t count, int32_t mcusY, int32_t mcusX) {
    const bool fullLumaChroma = count == 3 && members[0].g.Hi == 2 && members[0].g.Vi == 2 && members[1].g.Hi == 1 &&
                                members[1].g.Vi == 1 && members[2].g.Hi == 1 && members[2].g.Vi == 1;
    State s = state;
    for (int32_t mcuRow = 0; mcuRow < mcusY; ++mcuRow) {
        // Where each member's next block of each of its block rows in this MCU row is.
        const uint8_t* tokens[3][4];
        const int16_t* dcs[3][4];
        for (size_t i = 0; i < count; ++i) {
            const MemberCodes& m = members[i];
            for (int32_t v = 0; v < m.g.Vi; ++v) {
                const int32_t blockRow = mcuRow * m.g.Vi + v;
                if (blockRow >= m.g.BlocksY) break;
                tokens[i][v] = m.comp->RowTokens(blockRow);
                dcs[i][v] = m.comp->Dc.data() + static_cast<size_t>(blockRow) * static_cast<size_t>(m.g.BlocksX);
            }
        }
        int32_t mcuCol = 0;
        if (fullLumaChroma && 2 * mcuRow + 1 < members[0].g.BlocksY && mcuRow < members[1].g.BlocksY &&
            mcuRow < members[2].g.BlocksY)
            mcuCol = CodeWholeMcus(s, members, tokens, dcs, mcusX);
        for (; mcuCol < mcusX; ++mcuCol)
            for (size_t i = 0; i < count; ++i) {
                MemberCodes& m = members[i];
                for (int32_t v = 0; v < m.g.Vi; ++v) {
                    const bool rowReal = mcuRow * m.g.Vi + v < m.g.BlocksY;
                    for (int32_t h = 0; h < m.g.Hi; ++h) {
                        const int32_t blockCol = mcuCol * m.g.Hi + h;
                        if (rowReal && blockCol < m.g.BlocksX)
                            tokens[i][v] = CodeBlock(s, dcs[i][v][blockCol], tokens[i][v], *m.predictor, m.dc, m.ac);
                        else
                            CodePaddingBlock(s, m.dc, m.ac);
                    }
                }
            }
    }
    state = s;
}
void CodeMcuRowsBaseline(State& s, MemberCodes* members, size_t count, int32_t mcusY, int32_t mcusX) {
    CodeMcuRowsBody(s, members, count, mcusY, mcusX);
}
#if defined(QL_SIMD_X86)
QL_TARGET_AVX2 __attribute__((flatten)) void CodeMcuRowsAvx2(State& s, MemberCodes* members, size_t count,
                                                                 int32_t mcusY, int32_t mcusX) {
    CodeMcuRowsBody(s, members, count, mcusY, mcusX);
}
#endif

// Codes the MCU rows of an interleaved scan.
void CodeMcuRows(JpegBitWriter& bits, std::vector<Member>& members, int32_t mcusY, int32_t mcusX) {
    std::vector<MemberCodes> codes;
    codes.reserve(members.size());
    for (Member& m : members) codes.push_back({m.comp, m.g, SymbolCodes(*m.dc), SymbolCodes(*m.ac), &m.predictor});
    State s = bits.Load();
#if defined(QL_SIMD_X86)
    if (Simd::Avx2())
        CodeMcuRowsAvx2(s, codes.data(), codes.size(), mcusY, mcusX);
    else
#endif
        CodeMcuRowsBaseline(s, codes.data(), codes.size(), mcusY, mcusX);
    bits.Store(s);
}

}  // namespace

void cJpeg::WriteSingleScan(const ScanList& list, int32_t pos) {
    const size_t p = static_cast<size_t>(pos);
    const ComponentRec& comp = Components[static_cast<size_t>(list.Component[p])];
    const HuffTableRec& dc = DcTables[static_cast<size_t>(list.Td[p])];
    const HuffTableRec& ac = AcTables[static_cast<size_t>(list.Ta[p])];
    WriteMarker(0xDA);
    WriteWord(8);
    WriteByte(1);
    WriteByte(static_cast<uint8_t>(comp.Ci));
    WriteByte(static_cast<uint8_t>(list.Td[p] * 16 + list.Ta[p]));
    WriteByte(0);
    WriteByte(63);
    WriteByte(0);

    JpegBitWriter bits(OutBuf.data(), OutBuf.size(), OutPos);
    bits.ResetBits();
    int32_t predictor = 0;
    const SymbolCodes dcCodes(dc), acCodes(ac);
    State s = bits.Load();
    CodeRows(s, comp, predictor, dcCodes, acCodes);
    bits.Store(s);
    bits.FlushBits();
}

void cJpeg::WriteInterleavedScan(const ScanList& list, int32_t first, int32_t last) {
    const int32_t ns = last - first + 1;
    WriteMarker(0xDA);
    WriteWord(2 * ns + 6);
    WriteByte(static_cast<uint8_t>(ns));
    for (int32_t pos = first; pos <= last; ++pos) {
        const size_t p = static_cast<size_t>(pos);
        WriteByte(static_cast<uint8_t>(Components[static_cast<size_t>(list.Component[p])].Ci));
        WriteByte(static_cast<uint8_t>(list.Td[p] * 16 + list.Ta[p]));
    }
    WriteByte(0x00);
    WriteByte(0x3F);
    WriteByte(0x00);

    std::vector<Member> members;
    for (int32_t pos = first; pos <= last; ++pos) {
        const size_t p = static_cast<size_t>(pos);
        const ComponentRec& comp = Components[static_cast<size_t>(list.Component[p])];
        members.push_back({&comp, Geometry(comp), &DcTables[static_cast<size_t>(list.Td[p])],
                           &AcTables[static_cast<size_t>(list.Ta[p])], 0});
    }

    JpegBitWriter bits(OutBuf.data(), OutBuf.size(), OutPos);
    bits.ResetBits();
    const ScanGeometry grid = members.front().g;
    CodeMcuRows(bits, members, grid.McusY, grid.McusX);
    bits.FlushBits();
}
