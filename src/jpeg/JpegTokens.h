#pragma once
// The AC coefficients of each block kept as the symbols the entropy coder will write, made while
// sampling: the Huffman tables are optimised for the whole picture before a bit is coded, and
// the symbols of a text screenshot's mostly empty blocks take a byte or so instead of the 126 of
// their coefficients, so much less memory is touched (the cost that counts on a fresh process).
//
// The tokens of one block, in coding order:
//   each run of 16 zeros followed by more: the byte F0 (ZRL);
//   each non-zero coefficient: its symbol (run * 16 + size) and its `size` extra bits (the low
//     bits of the value, of value - 1 when negative): one byte up to 8 bits, else two, little
//     endian. A reader takes two bytes either way and keeps `size` bits of them: the byte
//     after a short token always exists (a block's tokens end with a byte of their own);
//   the end: 00 (the end-of-block symbol, coded) when zeros follow the last non-zero value,
//     else kEndWithoutEob (a symbol of size 0 that no coefficient makes, never coded).
// The DC values are kept apart (their differences follow the scan's block order, not the
// sampling's), so a token stream starts with the first AC symbol.
#include <cstddef>
#include <cstdint>

#include "jpeg/cJpegHuffman.h"

namespace JpegTokens {

constexpr uint8_t kZrl = 0xF0;
constexpr uint8_t kEob = 0x00;
constexpr uint8_t kEndWithoutEob = 0x10;
// The most bytes one block can take: 63 non-zero coefficients of 3 bytes each, and the end.
constexpr size_t kMaxBlockBytes = 63 * 3 + 1;

// The tokens of `count` consecutive blocks (64 values each, zig-zag order) into out, and their
// AC symbols counted into freq; returns the end of what was written.
uint8_t* TokenizeBlocks(const int16_t* blocks, size_t count, uint8_t* out, HuffFreq& freq);

// The AC values of one block back from its tokens into block[1..63] (block[0] is left as it
// is); returns the start of the next block's tokens. For checks.
const uint8_t* DecodeBlock(const uint8_t* tokens, int16_t* block);

}  // namespace JpegTokens

// Where one block row's tokens start: a chunk of the component's token storage and an offset;
// and how many bytes they take (what coding the row costs, roughly).
struct TokenRow {
    uint32_t chunk = 0;
    uint32_t offset = 0;
    uint32_t bytes = 0;
};
