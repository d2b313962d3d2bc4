// Quantisation tables from the quality setting, the float AAN forward DCT and the quantiser.
#include "cJpegTables.h"

#include <cmath>
#include <cstring>

#include "JpegError.h"

namespace JpegTables {
namespace {

// T.81 Annex K, tables K.1 (luminance) and K.2 (chrominance), in row order.
constexpr int16_t kLuminance[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,   12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,   14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,   24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101,  72, 92, 95, 98, 112, 100, 103, 99};
constexpr int16_t kChrominance[64] = {
    17, 18, 24, 47, 99, 99, 99, 99,  18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99,  47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,  99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,  99, 99, 99, 99, 99, 99, 99, 99};

std::array<int16_t, 64> ToZigZag(const int16_t (&natural)[64], const ZigZagMap& zigZag) {
    std::array<int16_t, 64> out{};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) out[zigZag[x][y]] = natural[y * 8 + x];
    return out;
}

// Rounds to the nearest integer, halves to even (the default floating-point rounding mode).
double RoundHalfEven(double v) { return std::nearbyint(v); }

// One 1-D AAN pass over the eight columns of b (each column one transform, the eight run side
// by side). Products with the constants are formed in double precision and rounded to float
// where a named value is stored; sums of floats stay float.
inline void ColumnPass(float (&b)[8][8]) {
    for (int x = 0; x < 8; ++x) {
        const float d0 = b[0][x], d1 = b[1][x], d2 = b[2][x], d3 = b[3][x];
        const float d4 = b[4][x], d5 = b[5][x], d6 = b[6][x], d7 = b[7][x];
        const float t0 = d0 + d7, t7 = d0 - d7;
        const float t1 = d1 + d6, t6 = d1 - d6;
        const float t2 = d2 + d5, t5 = d2 - d5;
        const float t3 = d3 + d4, t4 = d3 - d4;

        const float t10 = t0 + t3, t13 = t0 - t3;
        const float t11 = t1 + t2, t12 = t1 - t2;
        b[0][x] = t10 + t11;
        b[4][x] = t10 - t11;
        const float z1 = static_cast<float>(static_cast<double>(t12 + t13) * 0.707106781186548);
        b[2][x] = t13 + z1;
        b[6][x] = t13 - z1;

        const float p10 = t4 + t5, p11 = t5 + t6, p12 = t6 + t7;
        const float z5 = static_cast<float>(static_cast<double>(p10 - p12) * 0.382683432365091);
        const float z2 = static_cast<float>(0.541196100146196 * static_cast<double>(p10) + static_cast<double>(z5));
        const float z4 = static_cast<float>(1.30656296487638 * static_cast<double>(p12) + static_cast<double>(z5));
        const float z3 = static_cast<float>(static_cast<double>(p11) * 0.707106781186548);
        const float z11 = t7 + z3, z13 = t7 - z3;
        b[5][x] = z13 + z2;
        b[3][x] = z13 - z2;
        b[1][x] = z11 + z4;
        b[7][x] = z11 - z4;
    }
}

inline void Transpose(float (&b)[8][8]) {
    for (int y = 0; y < 8; ++y)
        for (int x = y + 1; x < 8; ++x) {
            const float t = b[y][x];
            b[y][x] = b[x][y];
            b[x][y] = t;
        }
}

// float product rounded to the nearest integer, halves to even: adding and taking away
// 1.5 * 2^23 leaves exactly that integer for any |v| below 2^22.
inline float RoundFloat(float v) {
    constexpr float kMagic = 12582912.0f;
    return (v + kMagic) - kMagic;
}

}  // namespace

ZigZagMap MakeZigZag() {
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

std::array<int16_t, 64> LuminanceBase(const ZigZagMap& zigZag) { return ToZigZag(kLuminance, zigZag); }
std::array<int16_t, 64> ChrominanceBase(const ZigZagMap& zigZag) { return ToZigZag(kChrominance, zigZag); }

std::array<double, 8> MakeDctScale() {
    return {0.353553390593273, 0.25489778955208,  0.270598050073098, 0.300672443467523,
            0.353553390593273, 0.449988111568207, 0.653281482438186, 1.28145772387074};
}

int32_t QualityScale(int32_t quality) {
    if (quality >= 50) return 200 - 2 * quality;
    return static_cast<int32_t>(RoundHalfEven(5000.0 / quality));
}

int16_t ScaledEntry(int32_t base, int32_t scale) {
    double v = RoundHalfEven(static_cast<double>(base * scale + 50) / 100.0);
    if (v < 1) v = 1;
    if (v > 255) v = 255;
    return static_cast<int16_t>(v);
}

void ScaleTable(const std::array<int16_t, 64>& base, int32_t scale, QuantTableRec& table) {
    for (int k = 0; k < 64; ++k) table.Qk[k] = ScaledEntry(base[k], scale);
}

void PrepareDivisors(QuantTableRec& table, int32_t precision, const std::array<double, 8>& dctScale,
                     const ZigZagMap& zigZag) {
    const int32_t limit = precision == 12 ? 65535 : 255;
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            const int k = zigZag[x][y];
            const int32_t q = table.Qk[k];
            if (q < 1 || q > limit) JpegErrors::Raise(JpegErrors::kEncoder, "Bad Quantization Table");
            const float d = static_cast<float>(dctScale[x] * dctScale[y] / q);
            table.Divisors[k] = d;
            table.DivisorsByColumn[x * 8 + y] = d;
        }
}

void ForwardDct(DctBlock& block) {
    ColumnPass(block);
    Transpose(block);
    ColumnPass(block);
    Transpose(block);
}

int32_t QuantizeBlock(int16_t* coefs, int32_t p, const DctBlock& block, const QuantTableRec& table,
                      const ZigZagMap& zigZag) {
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int k = zigZag[x][y];
            coefs[p + k] = static_cast<int16_t>(RoundFloat(block[y][x] * table.Divisors[k]));
        }
    return p + 64;
}

void TransformAndQuantize(DctBlock& block, const QuantTableRec& table, const uint8_t* zigZagByColumn,
                          int16_t* out) {
    ColumnPass(block);
    Transpose(block);
    ColumnPass(block);
    // block[u][v] now holds the coefficient of horizontal frequency u, vertical v.
    alignas(32) int16_t q[64];
    const float* b = &block[0][0];
    for (int i = 0; i < 64; ++i) q[i] = static_cast<int16_t>(RoundFloat(b[i] * table.DivisorsByColumn[i]));
    for (int i = 0; i < 64; ++i) out[zigZagByColumn[i]] = q[i];
}

}  // namespace JpegTables
