#pragma once
// The entropy coder's bit writer (with byte stuffing) and the block coder of T.81 F.1.2.
#include <cstdint>
#include <vector>

#include "jpeg/cJpegHuffman.h"

// Writes bits most significant first into a preallocated buffer, stuffing a 00 after every
// data byte FF. Up to 63 pending bits are kept in a 64-bit accumulator and stored a word at a
// time; the bytes are exactly those of writing one bit at a time. Writing past the end of the
// buffer raises error 9 and leaves the bytes before it in place.
class JpegBitWriter {
public:
    JpegBitWriter(uint8_t* buffer, size_t size, int32_t& outPos) : buffer_(buffer), size_(size), outPos_(outPos) {}

    void ResetBits() { acc_ = 0; count_ = 0; }
    // Appends the bits of v from bit value T (a power of two, or 0 for nothing) down to bit 1.
    void WriteBits(int32_t T, int32_t v);
    // Completes a partial byte with 1-bits and stores every pending byte.
    void FlushBits();
    // Codes one block (64 values, zig-zag order) and makes its DC the predictor.
    void EncodeBlock(const int16_t* block, int32_t& predictor, const HuffTableRec& dc, const HuffTableRec& ac);

    // The writer's state (accumulator, count, output pointers), taken out by Load so that a
    // whole run of blocks is coded with it in registers, and put back by Store.
    struct State {
        uint64_t acc;
        int32_t count;  // pending bits in acc (low bits)
        uint8_t* out;
        uint8_t* end;
    };
    State Load();
    void Store(const State& s);

private:
    uint8_t* buffer_;
    size_t size_;
    int32_t& outPos_;
    uint64_t acc_ = 0;
    int32_t count_ = 0;
};
