// Quantisation tables from the quality setting, the float AAN forward DCT and the quantiser.
#include "jpeg/cJpegTables.h"

#include <cmath>
#include <cstring>

#include "jpeg/JpegError.h"
#include "platform/Simd.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// The same AAN pass on eight lanes at once, written with vector types so that it compiles to
// whole-register operations on any target; lane x is column x of the block.
typedef float V8f __attribute__((vector_size(32)));
typedef double V8d __attribute__((vector_size(64)));
typedef int32_t V8i __attribute__((vector_size(32)));
typedef int16_t V8s __attribute__((vector_size(16)));

#define QL_INLINE __attribute__((always_inline)) inline
// The transform's double products (a * c, and a * c + b), each rounded to float once.
struct PortableProducts {
    static QL_INLINE V8f Mul(V8f a, double c) { return __builtin_convertvector(__builtin_convertvector(a, V8d) * c, V8f); }
    static QL_INLINE V8f MulAdd(V8f a, double c, V8f b) {
        return __builtin_convertvector(__builtin_convertvector(a, V8d) * c + __builtin_convertvector(b, V8d), V8f);
    }
};
#if defined(QL_SIMD_X86)
// The same operations written for 512-bit registers: the compiler splits the portable form's
// conversions of eight floats into halves and joins them again, which cost more than the
// arithmetic itself. The multiply and the add stay separate instructions (no fused form).
struct Avx512Products {
    // Zero-masked with every lane selected: the plain instructions, written so because the
    // unmasked intrinsics of GCC 12 warn of an uninitialised value of their own.
    static constexpr __mmask8 kAll = 0xFF;
    static QL_TARGET_AVX512 inline __m512d Wide(V8f a) { return _mm512_maskz_cvtps_pd(kAll, reinterpret_cast<__m256>(a)); }
    static QL_TARGET_AVX512 inline V8f Narrow(__m512d a) { return reinterpret_cast<V8f>(_mm512_maskz_cvtpd_ps(kAll, a)); }
    static QL_TARGET_AVX512 inline V8f Mul(V8f a, double c) { return Narrow(_mm512_mul_pd(Wide(a), _mm512_set1_pd(c))); }
    static QL_TARGET_AVX512 inline V8f MulAdd(V8f a, double c, V8f b) {
        return Narrow(_mm512_add_pd(_mm512_mul_pd(Wide(a), _mm512_set1_pd(c)), Wide(b)));
    }
};
#endif

template <class Products>
QL_INLINE void VectorPass(V8f (&r)[8]) {
    const V8f t0 = r[0] + r[7], t7 = r[0] - r[7], t1 = r[1] + r[6], t6 = r[1] - r[6];
    const V8f t2 = r[2] + r[5], t5 = r[2] - r[5], t3 = r[3] + r[4], t4 = r[3] - r[4];
    const V8f t10 = t0 + t3, t13 = t0 - t3, t11 = t1 + t2, t12 = t1 - t2;
    r[0] = t10 + t11;
    r[4] = t10 - t11;
    const V8f z1 = Products::Mul(t12 + t13, 0.707106781186548);
    r[2] = t13 + z1;
    r[6] = t13 - z1;
    const V8f p10 = t4 + t5, p11 = t5 + t6, p12 = t6 + t7;
    const V8f z5 = Products::Mul(p10 - p12, 0.382683432365091);
    const V8f z2 = Products::MulAdd(p10, 0.541196100146196, z5);
    const V8f z4 = Products::MulAdd(p12, 1.30656296487638, z5);
    const V8f z3 = Products::Mul(p11, 0.707106781186548);
    const V8f z11 = t7 + z3, z13 = t7 - z3;
    r[5] = z13 + z2;
    r[3] = z13 - z2;
    r[1] = z11 + z4;
    r[7] = z11 - z4;
}

// 8 x 8 transpose in three rounds of two-register shuffles.
QL_INLINE void VectorTranspose(V8f (&r)[8]) {
    V8f a[8], b[8];
    for (int i = 0; i < 4; ++i) {
        a[2 * i] = __builtin_shufflevector(r[2 * i], r[2 * i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        a[2 * i + 1] = __builtin_shufflevector(r[2 * i], r[2 * i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            b[4 * i + j] = __builtin_shufflevector(a[4 * i + j], a[4 * i + j + 2], 0, 1, 8, 9, 4, 5, 12, 13);
            b[4 * i + j + 2] = __builtin_shufflevector(a[4 * i + j], a[4 * i + j + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        }
    constexpr int kColumn[4] = {0, 2, 1, 3};
    for (int j = 0; j < 4; ++j) {
        r[j] = __builtin_shufflevector(b[kColumn[j]], b[kColumn[j] + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        r[j + 4] = __builtin_shufflevector(b[kColumn[j]], b[kColumn[j] + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

constexpr std::array<uint8_t, 64> kZigZagByColumn = [] {
    const ZigZagMap z = MakeZigZag();
    std::array<uint8_t, 64> out{};
    for (int u = 0; u < 8; ++u)
        for (int v = 0; v < 8; ++v) out[static_cast<size_t>(u * 8 + v)] = static_cast<uint8_t>(z[static_cast<size_t>(u)][static_cast<size_t>(v)]);
    return out;
}();

}  // namespace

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

void TransformAndQuantize(const DctBlock& block, const QuantTableRec& table, int16_t* out) {
    TransformAndQuantizeRows(&block[0][0], 8, table, out);
}

namespace {

template <class Products = PortableProducts>
QL_INLINE void TransformAndQuantizeBody(const float* rows, size_t stride, const QuantTableRec& table, int16_t* out) {
    V8f r[8];
    for (size_t y = 0; y < 8; ++y) std::memcpy(&r[y], rows + y * stride, sizeof r[y]);
    VectorPass<Products>(r);
    VectorTranspose(r);
    VectorPass<Products>(r);
    // r[u] now holds the coefficients of horizontal frequency u, lane v the vertical one.
    constexpr float kMagic = 12582912.0f;  // rounds halves to even, as RoundFloat
    alignas(32) int16_t q[64];
    for (int u = 0; u < 8; ++u) {
        V8f d;
        std::memcpy(&d, table.DivisorsByColumn.data() + 8 * u, sizeof d);
        const V8f rounded = (r[u] * d + kMagic) - kMagic;
        const V8s s = __builtin_convertvector(__builtin_convertvector(rounded, V8i), V8s);
        std::memcpy(q + 8 * u, &s, sizeof s);
    }
    // Through memory: plain loads and stores are cheaper here than moving words between registers.
    asm volatile("" : : "r"(q) : "memory");
#pragma GCC unroll 64
    for (int i = 0; i < 64; ++i) out[kZigZagByColumn[static_cast<size_t>(i)]] = q[i];
}

// Column-order index (u * 8 + v) of each zig-zag position.
constexpr std::array<uint8_t, 64> kColumnByZigZag = [] {
    std::array<uint8_t, 64> out{};
    for (int i = 0; i < 64; ++i) out[kZigZagByColumn[static_cast<size_t>(i)]] = static_cast<uint8_t>(i);
    return out;
}();

// 8 x 8 transpose of 16-bit lanes in three rounds of interleaves.
QL_INLINE void TransposeWords(V8s (&w)[8]) {
    V8s a[8], b[8];
    for (int i = 0; i < 4; ++i) {
        a[2 * i] = __builtin_shufflevector(w[2 * i], w[2 * i + 1], 0, 8, 1, 9, 2, 10, 3, 11);
        a[2 * i + 1] = __builtin_shufflevector(w[2 * i], w[2 * i + 1], 4, 12, 5, 13, 6, 14, 7, 15);
    }
    typedef int32_t V4i __attribute__((vector_size(16)));
    typedef int64_t V2l __attribute__((vector_size(16)));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const V4i x = reinterpret_cast<V4i>(a[4 * i + j]), y = reinterpret_cast<V4i>(a[4 * i + j + 2]);
            b[4 * i + 2 * j] = reinterpret_cast<V8s>(__builtin_shufflevector(x, y, 0, 4, 1, 5));
            b[4 * i + 2 * j + 1] = reinterpret_cast<V8s>(__builtin_shufflevector(x, y, 2, 6, 3, 7));
        }
    for (int j = 0; j < 4; ++j) {
        const V2l x = reinterpret_cast<V2l>(b[j]), y = reinterpret_cast<V2l>(b[j + 4]);
        w[2 * j] = reinterpret_cast<V8s>(__builtin_shufflevector(x, y, 0, 2));
        w[2 * j + 1] = reinterpret_cast<V8s>(__builtin_shufflevector(x, y, 1, 3));
    }
}

// Eight neighbouring blocks at once, lane b of every vector belonging to block b: each lane
// goes through exactly the operations TransformAndQuantizeBody gives its block, in the same
// order, so the coefficients are the same; only no transpose is needed between the passes and
// the zig-zag order comes from which vector is stored where.
template <class Products = PortableProducts>
QL_INLINE void TransformAndQuantizeEightBody(const float* rows, size_t stride, const QuantTableRec& table, int16_t* out) {
    V8f t[8][8];  // t[y][x], then t[v][x], then t[v][u]
#pragma GCC unroll 8
    for (size_t y = 0; y < 8; ++y) {
        V8f r[8];  // r[b]: row y of block b
        for (size_t b = 0; b < 8; ++b) std::memcpy(&r[b], rows + y * stride + 8 * b, sizeof r[b]);
        VectorTranspose(r);  // r[x]: lane b
        for (int x = 0; x < 8; ++x) t[y][x] = r[x];
    }
#pragma GCC unroll 8
    for (int x = 0; x < 8; ++x) {
        V8f c[8];
        for (int y = 0; y < 8; ++y) c[y] = t[y][x];
        VectorPass<Products>(c);
        for (int v = 0; v < 8; ++v) t[v][x] = c[v];
    }
#pragma GCC unroll 8
    for (int v = 0; v < 8; ++v) VectorPass<Products>(t[v]);
    constexpr float kMagic = 12582912.0f;  // rounds halves to even, as RoundFloat
#pragma GCC unroll 8
    for (int g = 0; g < 8; ++g) {
        V8s w[8];  // w[j]: zig-zag position 8g + j, lane b
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j) {
            const int i = kColumnByZigZag[static_cast<size_t>(8 * g + j)];  // u * 8 + v
            // The sum with the magic number holds the rounded integer in the low bits of its
            // mantissa (exactly what taking the magic number away again would leave), so its
            // low 16 bits are already the coefficient.
            const V8f biased = t[i % 8][i / 8] * table.DivisorsByColumn[static_cast<size_t>(i)] + kMagic;
            w[j] = __builtin_convertvector(reinterpret_cast<V8i>(biased), V8s);
        }
        TransposeWords(w);  // w[b]: positions 8g.. of block b
        for (int b = 0; b < 8; ++b) std::memcpy(out + 64 * b + 8 * g, &w[b], sizeof w[b]);
    }
}

void TransformAndQuantizeBaseline(const float* rows, size_t stride, const QuantTableRec& table, int16_t* out) {
    TransformAndQuantizeBody(rows, stride, table, out);
}
void TransformAndQuantizeEightBaseline(const float* rows, size_t stride, const QuantTableRec& table, int16_t* out) {
    TransformAndQuantizeEightBody(rows, stride, table, out);
}
#if defined(QL_SIMD_X86)
QL_TARGET_AVX2 void TransformAndQuantizeAvx2(const float* rows, size_t stride, const QuantTableRec& table,
                                                  int16_t* out) {
    TransformAndQuantizeBody(rows, stride, table, out);
}
QL_TARGET_AVX2 void TransformAndQuantizeEightAvx2(const float* rows, size_t stride, const QuantTableRec& table,
                                                       int16_t* out) {
    TransformAndQuantizeEightBody(rows, stride, table, out);
}
QL_TARGET_AVX512 __attribute__((flatten)) void TransformAndQuantizeEightAvx512(const float* rows, size_t stride, const QuantTableRec& table,
                                                           int16_t* out) {
    TransformAndQuantizeEightBody<Avx512Products>(rows, stride, table, out);
}
#endif

}  // namespace

void TransformAndQuantizeRows(const float* rows, size_t stride, const QuantTableRec& table, int16_t* out) {
#if defined(QL_SIMD_X86)
    if (Simd::Avx2()) return TransformAndQuantizeAvx2(rows, stride, table, out);
#endif
    TransformAndQuantizeBaseline(rows, stride, table, out);
}

namespace {

bool FlatBlockBaseline(const float* rows, size_t stride, float& value) {
    uint32_t first;
    std::memcpy(&first, rows, sizeof first);
    for (size_t y = 0; y < 8; ++y)
        for (size_t x = 0; x < 8; ++x) {
            uint32_t v;
            std::memcpy(&v, rows + y * stride + x, sizeof v);
            if (v != first) return false;
        }
    value = rows[0];
    return true;
}
#if defined(QL_SIMD_X86)
// The block's rows compared as 32-bit patterns with its first sample.
QL_TARGET_AVX2 inline bool FlatBlockAvx2(const float* rows, size_t stride, float& value) {
    const __m256i first = _mm256_castps_si256(_mm256_broadcast_ss(rows));
    __m256i same = _mm256_cmpeq_epi32(_mm256_castps_si256(_mm256_loadu_ps(rows)), first);
    for (size_t y = 1; y < 8; ++y)
        same = _mm256_and_si256(same, _mm256_cmpeq_epi32(_mm256_castps_si256(_mm256_loadu_ps(rows + y * stride)), first));
    if (_mm256_movemask_epi8(same) != -1) return false;
    value = rows[0];
    return true;
}
// A block at a time: a group that is not flat mostly shows it in its first block.
QL_TARGET_AVX2 bool EightFlatBlocksAvx2(const float* rows, size_t stride, float* values) {
    for (size_t b = 0; b < 8; ++b)
        if (!FlatBlockAvx2(rows + 8 * b, stride, values[b])) return false;
    return true;
}
#endif

}  // namespace

bool FlatBlock(const float* rows, size_t stride, float& value) {
#if defined(QL_SIMD_X86)
    if (Simd::Avx2()) return FlatBlockAvx2(rows, stride, value);
#endif
    return FlatBlockBaseline(rows, stride, value);
}

bool EightFlatBlocks(const float* rows, size_t stride, float* values) {
#if defined(QL_SIMD_X86)
    if (Simd::Avx2()) return EightFlatBlocksAvx2(rows, stride, values);
#endif
    for (size_t b = 0; b < 8; ++b)
        if (!FlatBlockBaseline(rows + 8 * b, stride, values[b])) return false;
    return true;
}

int16_t FlatBlockDc(float value, const QuantTableRec& table) {
    const float dc = value * 64.0f;  // the three doublings of each pass, exact
    constexpr float kMagic = 12582912.0f;  // as in the transforms
    const float biased = dc * table.DivisorsByColumn[0] + kMagic;
    int32_t bits;
    std::memcpy(&bits, &biased, sizeof bits);
    return static_cast<int16_t>(bits);
}

void TransformAndQuantizeEight(const float* rows, size_t stride, const QuantTableRec& table, int16_t* out) {
#if defined(QL_SIMD_X86)
    if (Simd::Avx512()) return TransformAndQuantizeEightAvx512(rows, stride, table, out);
    if (Simd::Avx2()) return TransformAndQuantizeEightAvx2(rows, stride, table, out);
#endif
    TransformAndQuantizeEightBaseline(rows, stride, table, out);
}

}  // namespace JpegTables
