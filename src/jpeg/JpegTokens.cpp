// Blocks into entropy-coding tokens (see JpegTokens.h), with the AC symbols counted on the way.
#include "jpeg/JpegTokens.h"

#include <cstring>

#include "platform/Simd.h"

namespace JpegTokens {
namespace {

template <class Mask>
__attribute__((always_inline)) inline uint8_t* TokenizeBlock(const int16_t* block, uint8_t* out, HuffFreq& freq) {
    // Bit 0 stands for the DC value, which is kept apart, so it is cleared. The lowest set bit is
    // then the next non-zero AC coefficient in zig-zag order.
    uint64_t nonZero = Mask::Of(block) & ~uint64_t{1};
    int32_t next = 1;  // the index after the last coefficient taken
    while (nonZero != 0) {
        const int32_t k = __builtin_ctzll(nonZero);
        nonZero &= nonZero - 1;
        int32_t run = k - next;
        // A symbol has four bits for the run, so longer runs are split: with next = 3 and k = 40
        // the run of 37 becomes two ZRL bytes and a run of 5.
        if (__builtin_expect(run > 15, 0)) {
            do {
                ++freq[kZrl];
                *out++ = kZrl;
                run -= 16;
            } while (run > 15);
        }
        const int32_t v = block[k];
        // Branch-free absolute value and extra bits: for v = -5, sign is -1, magnitude 5, size 3,
        // and extra is -6 & 7 = 2, which DecodeBlock turns back into 2 - 8 + 1 = -5.
        const int32_t sign = v >> 31;
        const uint32_t magnitude = static_cast<uint32_t>((v ^ sign) - sign);  // not 0
        const int32_t size = 32 - __builtin_clz(magnitude);
        const int32_t symbol = run * 16 + size;
        ++freq[static_cast<size_t>(symbol)];
        const uint16_t extra = static_cast<uint16_t>(static_cast<uint32_t>(v + sign) & ((1u << size) - 1u));
        out[0] = static_cast<uint8_t>(symbol);
        std::memcpy(out + 1, &extra, 2);  // the second byte of a short token is overwritten next
        out += size > 8 ? 3 : 2;
        next = k + 1;
    }
    // next reaches 64 only when coefficient 63 was non-zero. The other end marker is not counted
    // in freq, because it gets no Huffman code.
    if (next != 64) {
        ++freq[kEob];
        *out++ = kEob;
    } else {
        *out++ = kEndWithoutEob;
    }
    return out;
}

uint8_t* TokenizeBlocksBaseline(const int16_t* blocks, size_t count, uint8_t* out, HuffFreq& freq) {
    for (size_t b = 0; b < count; ++b) out = TokenizeBlock<JpegHuffman::BaselineMask>(blocks + 64 * b, out, freq);
    return out;
}
#if defined(QL_SIMD_X86)
QL_TARGET_AVX2 __attribute__((flatten)) uint8_t* TokenizeBlocksAvx2(const int16_t* blocks, size_t count,
                                                                          uint8_t* out, HuffFreq& freq) {
    for (size_t b = 0; b < count; ++b) out = TokenizeBlock<JpegHuffman::Avx2Mask>(blocks + 64 * b, out, freq);
    return out;
}
#endif

}  // namespace

uint8_t* TokenizeBlocks(const int16_t* blocks, size_t count, uint8_t* out, HuffFreq& freq) {
#if defined(QL_SIMD_X86)
    if (Simd::Avx2()) return TokenizeBlocksAvx2(blocks, count, out, freq);
#endif
    return TokenizeBlocksBaseline(blocks, count, out, freq);
}

const uint8_t* DecodeBlock(const uint8_t* tokens, int16_t* block) {
    // Tokens hold non-zero values only, so the zeros between them must be in place first.
    for (int k = 1; k < 64; ++k) block[k] = 0;
    int32_t k = 1;
    for (;;) {
        const uint8_t symbol = *tokens++;
        if (symbol == kEob || symbol == kEndWithoutEob) return tokens;
        if (symbol == kZrl) {
            k += 16;
            continue;
        }
        const int32_t size = symbol & 15;
        uint16_t bytes;
        std::memcpy(&bytes, tokens, 2);
        const int32_t extra = bytes & ((1 << size) - 1);
        tokens += size > 8 ? 2 : 1;
        k += symbol >> 4;
        // A value whose top extra bit is 0 is negative: its bits are those of value - 1.
        const int32_t value = (extra >> (size - 1)) != 0 ? extra : extra - (1 << size) + 1;
        // Indexes past 63 are dropped, so nothing is written beyond the block.
        if (k < 64) block[k] = static_cast<int16_t>(value);
        ++k;
    }
}

}  // namespace JpegTokens
