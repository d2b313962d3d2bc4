#pragma once
// Huffman tables built for the image: symbol counting, optimal code lengths limited to 16 bits
// (T.81 Annex K.2) and the code table with its checks (T.81 Annex C).
#include <array>
#include <cstdint>
#include <vector>

#include "JpegBuffers.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct HuffTableRec {
    std::array<uint8_t, 16> Bits{};     // Bits[L - 1]: number of codes of length L
    std::array<uint8_t, 256> HuffVal{};  // symbols by increasing code length
    std::array<int32_t, 256> TopBit{};   // 2^(length - 1), 0 without a code
    std::array<int32_t, 256> Code{};     // code value, -1 without a code
    // For the bit writer: length and code (0 and 0 for a symbol without a code).
    std::array<uint8_t, 256> Length{};
    std::array<uint16_t, 256> CodeBits{};
};

// Occurrence counts of the symbols 0..255 and the reserved symbol 256. 64-bit so that the
// merged subtree counts of a very large image cannot overflow.
using HuffFreq = std::array<int64_t, 257>;

// The component geometry the interleaved walk needs.
struct ScanGeometry {
    int32_t Hi = 1, Vi = 1;
    int32_t BlocksX = 0, BlocksY = 0;
    int32_t McusX = 0, McusY = 0;
};

namespace JpegHuffman {

// Number of significant bits of |v|, 0 for 0.
inline int32_t Category(int32_t v) {
    const uint32_t a = static_cast<uint32_t>(v < 0 ? -v : v);
    return a == 0 ? 0 : 32 - __builtin_clz(a);
}

void CountDcSingle(const CoefVector& coefs, HuffFreq& freq);
void CountDcInterleaved(const CoefVector& coefs, HuffFreq& freq, const ScanGeometry& g);
void CountAc(const CoefVector& coefs, HuffFreq& freq);
// The AC symbols of one block, and of `count` consecutive blocks.
void CountAcBlock(const int16_t* block, HuffFreq& freq);
void CountAcBlocks(const int16_t* blocks, size_t count, HuffFreq& freq);

// Fills Bits and HuffVal from a copy of the counts.
void GenerateCodeLengths(HuffTableRec& table, HuffFreq freq);
// Fills TopBit and Code (and the writer's copies); raises "Bad Huffman Table".
void BuildCodeTable(HuffTableRec& table, int32_t maxSymbol);

// Code length of a symbol with a code: exponent of its TopBit plus 1.
inline int32_t CodeLength(const HuffTableRec& table, int symbol) {
    return table.TopBit[symbol] == 0 ? 0 : __builtin_ctz(static_cast<uint32_t>(table.TopBit[symbol])) + 1;
}

// Bit mask of the non-zero entries of a 64-value block (bit k for entry k).
inline uint64_t NonZeroMask(const int16_t* block) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    uint64_t zeros = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i + 8));
        const __m128i packed = _mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero));
        zeros |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(packed))) << (16 * i);
    }
    return ~zeros;
#else
    uint64_t mask = 0;
    for (int k = 0; k < 64; ++k) mask |= static_cast<uint64_t>(block[k] != 0) << k;
    return mask;
#endif
}

}  // namespace JpegHuffman
