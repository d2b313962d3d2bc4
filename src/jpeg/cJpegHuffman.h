#pragma once
// Huffman tables built for the image: symbol counting, optimal code lengths limited to 16 bits
// (T.81 Annex K.2) and the code table with its checks (T.81 Annex C).
#include <array>
#include <cstdint>
#include <vector>

#include "jpeg/JpegBuffers.h"

#include "platform/Simd.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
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

// The DC difference categories of a component's blocks (their DC values in raster order), in
// the order of a scan of its own and of an interleaved scan with its padding blocks.
void CountDcSingle(const int16_t* dc, size_t count, HuffFreq& freq);
void CountDcInterleaved(const int16_t* dc, HuffFreq& freq, const ScanGeometry& g);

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

#if defined(QL_SIMD_X86)
// NonZeroMask in 256-bit vectors. Not forced inline: it is inlined where it is called from AVX2
// code, and is only ever called from there.
QL_TARGET_AVX2 inline uint64_t NonZeroMaskAvx2(const int16_t* block) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c0 = _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block)), zero);
    const __m256i c1 = _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 16)), zero);
    const __m256i c2 = _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32)), zero);
    const __m256i c3 = _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 48)), zero);
    // packs interleaves the 128-bit halves; the permutation puts entries 0..31 back in order
    const uint32_t lo = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_permute4x64_epi64(_mm256_packs_epi16(c0, c1), 0xD8)));
    const uint32_t hi = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_permute4x64_epi64(_mm256_packs_epi16(c2, c3), 0xD8)));
    return ~(static_cast<uint64_t>(hi) << 32 | lo);
}
#endif

// The mask function for code written once for both forms.
struct BaselineMask {
    static uint64_t Of(const int16_t* block) { return NonZeroMask(block); }
};
#if defined(QL_SIMD_X86)
struct Avx2Mask {
    static uint64_t Of(const int16_t* block) { return NonZeroMaskAvx2(block); }
};
#endif

}  // namespace JpegHuffman
