#pragma once
// Quantisation tables, the float AAN forward DCT and the quantiser.
#include <array>
#include <cstddef>
#include <cstdint>

using ZigZagMap = std::array<std::array<int32_t, 8>, 8>;  // [column x][row y] -> 0..63
using DctBlock = float[8][8];                              // [row y][column x]

struct QuantTableRec {
    std::array<int16_t, 64> Qk{};      // quantiser values, zig-zag order
    std::array<float, 64> Divisors{};  // multipliers, zig-zag order
    // The same multipliers laid out as the fast transform leaves its output ([u][v], u the
    // horizontal frequency), so the quantiser can run straight down the block.
    alignas(32) std::array<float, 64> DivisorsByColumn{};
};

namespace JpegTables {

// Walks the anti-diagonals alternately up and down (T.81 Figure A.6).
constexpr ZigZagMap MakeZigZag() {
    ZigZagMap map{};
    int index = 0;
    for (int d = 0; d < 15; ++d) {
        const int lo = d > 7 ? d - 7 : 0, hi = d < 7 ? d : 7;
        if (d % 2 == 0) {
            for (int y = hi; y >= lo; --y) map[d - y][y] = index++;  // up and to the right
        } else {
            for (int x = hi; x >= lo; --x) map[x][d - x] = index++;  // down and to the left
        }
    }
    return map;
}
// T.81 Annex K tables K.1 and K.2, in zig-zag order.
std::array<int16_t, 64> LuminanceBase(const ZigZagMap& zigZag);
std::array<int16_t, 64> ChrominanceBase(const ZigZagMap& zigZag);
// s(0..7): the AAN output scale of each frequency.
std::array<double, 8> MakeDctScale();

// The scale S of a quality 1..100.
int32_t QualityScale(int32_t quality);
// One table entry for base value b and scale S: (b*S + 50) / 100, halves to even, kept in 1..255.
int16_t ScaledEntry(int32_t base, int32_t scale);
void ScaleTable(const std::array<int16_t, 64>& base, int32_t scale, QuantTableRec& table);

// Fills the multipliers from Qk; raises "Bad Quantization Table" for an entry outside
// 1..255 (1..65535 at precision 12).
void PrepareDivisors(QuantTableRec& table, int32_t precision, const std::array<double, 8>& dctScale,
                     const ZigZagMap& zigZag);

// The transform in place: Block[v][u] becomes the coefficient of horizontal frequency u and
// vertical frequency v, times 8 a(u) a(v).
void ForwardDct(DctBlock& block);
// Block (as ForwardDct leaves it) times Divisors, rounded halves to even, into coefs[p..p+63]
// in zig-zag order; returns p + 64.
int32_t QuantizeBlock(int16_t* coefs, int32_t p, const DctBlock& block, const QuantTableRec& table,
                      const ZigZagMap& zigZag);

// The hot loops have AVX2 (and some AVX-512) forms chosen at run time (see platform/Simd.h);
// the float operations are the same in every form, so are the results.

// ForwardDct and QuantizeBlock in one go, with the same arithmetic but without putting the
// block back into row order. The block is left transposed.
void TransformAndQuantize(const DctBlock& block, const QuantTableRec& table, int16_t* out);
// The same for the block whose rows start at rows, rows + stride, ... (8 floats each).
void TransformAndQuantizeRows(const float* rows, size_t stride, const QuantTableRec& table, int16_t* out);
// The same for the eight blocks side by side from rows (block b's rows start at rows + 8 b),
// into out[64 b ...]: the same coefficients as eight calls of TransformAndQuantizeRows.
void TransformAndQuantizeEight(const float* rows, size_t stride, const QuantTableRec& table, int16_t* out);

// Whether each of the eight blocks side by side from rows (as for TransformAndQuantizeEight)
// holds a single value in all its 64 samples (the same bits); the values then go into
// values[0..7]. The plain background of a screenshot is mostly such blocks.
bool EightFlatBlocks(const float* rows, size_t stride, float* values);
// The same for the one block whose rows start at rows, rows + stride, ...
bool FlatBlock(const float* rows, size_t stride, float& value);
// The quantised DC coefficient the transforms give a block whose 64 samples are all `value`;
// its AC coefficients are exactly 0 (each of the transform's differences is 0 and each sum
// doubles equal values, so nothing is rounded on the way).
int16_t FlatBlockDc(float value, const QuantTableRec& table);

}  // namespace JpegTables
