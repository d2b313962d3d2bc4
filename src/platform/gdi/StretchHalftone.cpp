// StretchBlt's HALFTONE: each destination pixel the area-weighted average of the source pixels
// it covers, with an exact path for halving a 24-bit picture.
#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <type_traits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/Simd.h"
#include "platform/gdi/Stretch.h"

namespace gdi {
namespace {

// Source pixels covering the drawn destination pixels of one axis, with integer weights
// proportional to the covered length (in units of gcd-reduced sizes, so 2:1 gives weights 1 and 1).
// Only destination pixels [lo, hi) cover anything inside the bitmap (a contiguous run, since the
// covered span moves monotonically); the others are left as they are. Each of those has `width`
// weights for the source pixels first, first + 1, ...: the covered ones are positive and come
// first, the rest are zero, so kernels run a fixed number of taps per pixel.
struct Taps {
    std::int64_t lo = 0, hi = 0;       // absolute destination pixels with a covered source
    std::int64_t width = 0;            // weights per destination pixel
    std::vector<std::int64_t> first;   // per destination pixel in [lo, hi): first covered source pixel
    std::vector<std::uint32_t> weight; // width per destination pixel
    std::vector<std::uint32_t> total;  // sum of a destination pixel's weights (positive)
    std::int64_t minSrc = 0, maxSrc = -1;
    bool Empty() const { return lo >= hi; }
    const std::uint32_t* Weights(std::int64_t i) const { return &weight[static_cast<std::size_t>((i - lo) * width)]; }
};

Taps AreaTaps(const Axis& a, LONG srcSize) {
    const std::int64_t g = std::gcd(a.sn, a.dn);
    const std::int64_t sUnit = a.dn / g;  // length of one source pixel
    const std::int64_t dUnit = a.sn / g;  // length of one destination pixel
    // Destination pixel i covers [begin, begin + dUnit) with begin = Local(a, i) * dUnit, that is
    // the source pixels k in [begin / sUnit, ceil((begin + dUnit) / sUnit)), relative to s0. Only
    // source pixels inside the bitmap count: k in [-s0, srcSize - s0). Every k of that range
    // overlaps. begin = q * sUnit + r is stepped from pixel to pixel (Local moves by one), which
    // takes no division: those were most of the time of a picture-wide axis.
    const std::int64_t n = a.hi - a.lo;
    std::vector<std::int64_t> cover(static_cast<std::size_t>(2 * n));  // kFirst, kEnd per pixel; all written
    {
        const std::int64_t dq = dUnit / sUnit, dr = dUnit % sUnit;
        const std::int64_t begin0 = Local(a, a.lo) * dUnit;
        std::int64_t q = begin0 / sUnit, r = begin0 % sUnit;
        for (std::int64_t j = 0; j < n; ++j) {
            if (j > 0) {
                if (!a.flip) {
                    q += dq;
                    r += dr;
                    if (r >= sUnit) r -= sUnit, ++q;
                } else {
                    q -= dq;
                    r -= dr;
                    if (r < 0) r += sUnit, --q;
                }
            }
            // end = (q + dq) * sUnit + r + dr, with r + dr below 2 sUnit.
            std::int64_t qe = q + dq, re = r + dr;
            if (re >= sUnit) re -= sUnit, ++qe;
            cover[static_cast<std::size_t>(2 * j)] = std::max(q, -a.s0);
            cover[static_cast<std::size_t>(2 * j + 1)] = std::min(qe + (re > 0 ? 1 : 0), srcSize - a.s0);
        }
    }
    Taps t;
    t.lo = a.hi;
    t.hi = a.lo;
    for (std::int64_t j = 0; j < n; ++j) {
        const std::int64_t kFirst = cover[static_cast<std::size_t>(2 * j)], kEnd = cover[static_cast<std::size_t>(2 * j + 1)];
        if (kFirst >= kEnd) continue;
        t.lo = std::min(t.lo, a.lo + j);
        t.hi = std::max(t.hi, a.lo + j + 1);
        t.width = std::max(t.width, kEnd - kFirst);
    }
    if (t.Empty()) return t;
    const std::size_t count = static_cast<std::size_t>(t.hi - t.lo);
    t.first.resize(count);
    t.total.resize(count);
    t.weight.assign(count * static_cast<std::size_t>(t.width), 0);
    t.minSrc = srcSize;
    for (std::int64_t i = t.lo; i < t.hi; ++i) {
        const std::size_t j = static_cast<std::size_t>(i - a.lo);
        const std::int64_t kFirst = cover[2 * j], kEnd = cover[2 * j + 1];
        const std::int64_t begin = Local(a, i) * dUnit, end = begin + dUnit;
        const std::size_t at = static_cast<std::size_t>(i - t.lo);
        std::uint32_t* w = &t.weight[at * static_cast<std::size_t>(t.width)];
        std::uint32_t total = 0;
        for (std::int64_t k = kFirst; k < kEnd; ++k) {
            const auto wk = static_cast<std::uint32_t>(std::min((k + 1) * sUnit, end) - std::max(k * sUnit, begin));
            w[k - kFirst] = wk;
            total += wk;
        }
        t.first[at] = a.s0 + kFirst;
        t.total[at] = total;
        t.minSrc = std::min(t.minSrc, a.s0 + kFirst);
        t.maxSrc = std::max(t.maxSrc, a.s0 + kEnd - 1);
    }
    return t;
}

// Each destination pixel's three column weights four times over, for the AVX2 column sums.
struct alignas(16) Spread {
    std::uint32_t w[12];
};

// Three-tap column weights for a kernel that slides a three-pixel window two source pixels per
// destination pixel, which is how a width a little under twice the destination's (an odd width
// halved) falls: pixel xi's window starts at source column start + 2 xi (counted from minSrc; -1
// at the least), and weight[t][3 xi + c] is the weight of the window's pixel t, once for each
// channel c, zero past the last pixel. `fits` is false when some pixel's covered columns do not
// lie inside its window.
struct SlidingWindow {
    bool fits = false;
    std::int64_t start = 0;
    std::vector<std::uint32_t> weight[3];
};

// The column taps of the last horizontal axis stretched on this thread, with what is derived
// from them. A picture drawn in several clipped calls (a band of rows at a time) has the same
// horizontal axis in each, so its taps are made once. The key is everything AreaTaps reads.
struct ColumnGeometry {
    Taps taps;
    std::vector<Spread> spread;  // made on first use; empty until then
    bool windowMade = false;
    SlidingWindow window;        // made on first use
    const Spread* Spreads() {
        if (spread.empty() && taps.width == 3) {
            spread.resize(static_cast<std::size_t>(taps.hi - taps.lo));
            for (std::size_t xi = 0; xi < spread.size(); ++xi)
                for (int k = 0; k < 12; ++k) spread[xi].w[k] = taps.weight[3 * xi + static_cast<std::size_t>(k / 4)];
        }
        return spread.data();
    }
    // The sliding window over source columns [minSrc, minSrc + cols), whose zero tail of
    // taps.width columns a window may reach into.
    const SlidingWindow& Window(std::int64_t cols) {
        if (windowMade) return window;
        windowMade = true;
        const std::int64_t n = taps.hi - taps.lo, width = taps.width;
        if (width != 3 || n <= 0) return window;
        // Every start from lo to hi puts each pixel's covered columns (its positive weights,
        // which come first) inside its window.
        std::int64_t lo = -1, hi = INT64_MAX;
        for (std::int64_t xi = 0; xi < n; ++xi) {
            const std::uint32_t* w = &taps.weight[static_cast<std::size_t>(3 * xi)];
            const std::int64_t covered = w[2] ? 3 : w[1] ? 2 : 1;
            const std::int64_t first = taps.first[static_cast<std::size_t>(xi)] - taps.minSrc;
            lo = std::max(lo, first + covered - 3 - 2 * xi);
            hi = std::min(hi, first - 2 * xi);
        }
        if (lo > hi || lo + 2 * (n - 1) + 3 > cols + width) return window;
        window.start = lo;
        for (auto& column : window.weight) column.assign(static_cast<std::size_t>(3 * n + 16), 0);
        for (std::int64_t xi = 0; xi < n; ++xi) {
            const std::int64_t first = taps.first[static_cast<std::size_t>(xi)] - taps.minSrc;
            for (std::int64_t k = 0; k < width; ++k) {
                const std::int64_t t = first + k - (lo + 2 * xi);
                const std::uint32_t wk = taps.weight[static_cast<std::size_t>(3 * xi + k)];
                if (wk == 0) continue;
                for (std::int64_t c = 0; c < 3; ++c) window.weight[t][static_cast<std::size_t>(3 * xi + c)] = wk;
            }
        }
        window.fits = true;
        return window;
    }
};

ColumnGeometry& ColumnsFor(const Axis& a, LONG srcSize) {
    struct Entry {
        bool valid = false;
        Axis axis;
        LONG srcSize = 0;
        ColumnGeometry geometry;
    };
    thread_local Entry cache;
    const bool same = cache.valid && cache.srcSize == srcSize && cache.axis.d0 == a.d0 && cache.axis.dn == a.dn &&
                      cache.axis.s0 == a.s0 && cache.axis.sn == a.sn && cache.axis.flip == a.flip &&
                      cache.axis.lo == a.lo && cache.axis.hi == a.hi;
    if (!same) {
        cache.valid = false;  // stays so if making the taps throws
        cache.geometry.spread.clear();
        cache.geometry.windowMade = false;
        cache.geometry.window = SlidingWindow{};
        cache.geometry.taps = AreaTaps(a, srcSize);
        cache.axis = a;
        cache.srcSize = srcSize;
        cache.valid = true;
    }
    return cache.geometry;
}

// The plain loops below are compiled in the baseline and in the AVX2 form (their Body inlined
// into each), and run in the form Simd chose; only the wrappers differ.

// The rounded mean of each 2 x 2 block of two rows a and b (n output pixels, 6n bytes read from
// each row): the rows summed byte by byte into v, then each pixel pair's sums (blue, green, red).
__attribute__((always_inline)) inline void HalveRowsBody(const BYTE* __restrict a, const BYTE* __restrict b,
                                                        std::uint16_t* __restrict v, BYTE* __restrict out, std::size_t n) {
    for (std::size_t i = 0; i < 6 * n; ++i) v[i] = static_cast<std::uint16_t>(a[i] + b[i]);
    for (std::size_t i = 0; i < n; ++i) {
        out[3 * i] = static_cast<BYTE>((v[6 * i] + v[6 * i + 3] + 2) >> 2);
        out[3 * i + 1] = static_cast<BYTE>((v[6 * i + 1] + v[6 * i + 4] + 2) >> 2);
        out[3 * i + 2] = static_cast<BYTE>((v[6 * i + 2] + v[6 * i + 5] + 2) >> 2);
    }
}
void HalveRowsBaseline(const BYTE* a, const BYTE* b, std::uint16_t* v, BYTE* out, std::size_t n) {
    HalveRowsBody(a, b, v, out, n);
}
#if defined(QL_SIMD_X86)
QL_TARGET_AVX2 void HalveRowsLoopAvx2(const BYTE* a, const BYTE* b, std::uint16_t* v, BYTE* out, std::size_t n) {
    HalveRowsBody(a, b, v, out, n);
}
#endif
void HalveRows(const BYTE* a, const BYTE* b, std::uint16_t* v, BYTE* out, std::size_t n) {
#if defined(QL_SIMD_X86)
    if (Simd::Avx2()) return HalveRowsLoopAvx2(a, b, v, out, n);
#endif
    HalveRowsBaseline(a, b, v, out, n);
}

#if defined(QL_SIMD_X86)
QL_TARGET_AVX2 __attribute__((always_inline)) inline __m256i Widen16(const BYTE* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
// The rounded mean of each 2 x 2 block of two rows a and b (n output pixels, 6n bytes read from
// each row), 16 output pixels at a time. t[j] = (a[j] + b[j] + a[j+3] + b[j+3] + 2) >> 2 is made
// for every byte j of the rows, the same sum HalveRows forms, and the bytes with j mod 6 below 3
// (the blue, green and red of each pixel pair's first pixel) are kept. The last pixels, for
// which the loads would reach past the rows, are left to HalveRows. Returns the pixels done.
QL_TARGET_AVX2 std::size_t HalveRowsAvx2(const BYTE* a, const BYTE* b, BYTE* out, std::size_t n) {
    const __m256i two = _mm256_set1_epi16(2);
    // Bytes kept of 48 (j mod 6 < 3), as two shuffles of 16-byte pieces: out[0..15] from u[0..31]
    // and out[16..23] from u[32..47] with u[16..31] (for the 8 bytes below 24 each side gives).
    alignas(16) static constexpr std::int8_t kFirstLo[16] = {0, 1, 2, 6, 7, 8, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1};
    alignas(16) static constexpr std::int8_t kFirstHi[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 3, 4, 8, 9, 10, 14};
    alignas(16) static constexpr std::int8_t kSecondLo[16] = {15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    alignas(16) static constexpr std::int8_t kSecondHi[16] = {-1, 0, 4, 5, 6, 10, 11, 12, -1, -1, -1, -1, -1, -1, -1, -1};
    const __m128i firstLo = _mm_load_si128(reinterpret_cast<const __m128i*>(kFirstLo));
    const __m128i firstHi = _mm_load_si128(reinterpret_cast<const __m128i*>(kFirstHi));
    const __m128i secondLo = _mm_load_si128(reinterpret_cast<const __m128i*>(kSecondLo));
    const __m128i secondHi = _mm_load_si128(reinterpret_cast<const __m128i*>(kSecondHi));
    std::size_t i = 0;
    alignas(32) BYTE u[96];
    for (; i + 17 <= n; i += 16) {
        const BYTE* pa = a + 6 * i;
        const BYTE* pb = b + 6 * i;
        for (int k = 0; k < 6; k += 2) {
            __m256i t0 = _mm256_add_epi16(_mm256_add_epi16(Widen16(pa + 16 * k), Widen16(pb + 16 * k)),
                                          _mm256_add_epi16(Widen16(pa + 16 * k + 3), Widen16(pb + 16 * k + 3)));
            __m256i t1 = _mm256_add_epi16(_mm256_add_epi16(Widen16(pa + 16 * k + 16), Widen16(pb + 16 * k + 16)),
                                          _mm256_add_epi16(Widen16(pa + 16 * k + 19), Widen16(pb + 16 * k + 19)));
            t0 = _mm256_srli_epi16(_mm256_add_epi16(t0, two), 2);
            t1 = _mm256_srli_epi16(_mm256_add_epi16(t1, two), 2);
            const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(t0, t1), 0xD8);
            _mm256_store_si256(reinterpret_cast<__m256i*>(u + 16 * k), packed);
        }
        for (int h = 0; h < 2; ++h) {
            const BYTE* q = u + 48 * h;
            const __m128i u0 = _mm_load_si128(reinterpret_cast<const __m128i*>(q));
            const __m128i u1 = _mm_load_si128(reinterpret_cast<const __m128i*>(q + 16));
            const __m128i u2 = _mm_load_si128(reinterpret_cast<const __m128i*>(q + 32));
            const __m128i lo = _mm_or_si128(_mm_shuffle_epi8(u0, firstLo), _mm_shuffle_epi8(u1, firstHi));
            const __m128i hi = _mm_or_si128(_mm_shuffle_epi8(u1, secondLo), _mm_shuffle_epi8(u2, secondHi));
            BYTE* o = out + 3 * i + 24 * h;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), lo);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 16), hi);
        }
    }
    return i;
}
#endif

// Exact 2:1 reduction of a 24-bit picture into a 24-bit one: the rounded mean of each 2 x 2
// block, the two rows summed first.
void HalveBgr24(BitmapObject& dst, const BitmapObject& src, const Axis& ax, const Axis& ay) {
    const std::int64_t n = ax.hi - ax.lo;
    std::vector<std::uint16_t> sums(static_cast<std::size_t>(6 * n));
    for (std::int64_t y = ay.lo; y < ay.hi; ++y) {
        const std::int64_t sy = ay.s0 + 2 * (y - ay.d0);
        const BYTE* a = src.Row(static_cast<LONG>(sy)) + 3 * (ax.s0 + 2 * (ax.lo - ax.d0));
        const BYTE* b = src.Row(static_cast<LONG>(sy + 1)) + 3 * (ax.s0 + 2 * (ax.lo - ax.d0));
        BYTE* out = dst.Row(static_cast<LONG>(y)) + 3 * ax.lo;
        std::size_t done = 0;
#if defined(QL_SIMD_X86)
        if (Simd::Avx2()) done = HalveRowsAvx2(a, b, out, static_cast<std::size_t>(n));
#endif
        const std::size_t rest = static_cast<std::size_t>(n) - done;
        HalveRows(a + 6 * done, b + 6 * done, sums.data(), out + 3 * done, rest);
    }
}

// Rounded quotient (n + d / 2) / d by a multiplication, exact for every numerator below 2^kBits:
// with l = ceil(log2 d), s = kBits + l and m = ceil(2^s / d), n * m / 2^s exceeds n / d by less
// than n / 2^s < 2^-l <= 1/d, which never reaches the next integer. Since d > 2^(l-1), m is at
// most 2^(kBits + 1) - 1, and for kBits = 31 below 2^32 (d = 1 gives 2^31).
template <int kBits>
class RoundedDivider {
public:
    using Numerator = std::conditional_t<(kBits <= 31), std::uint32_t, std::uint64_t>;
    RoundedDivider() = default;
    explicit RoundedDivider(std::uint64_t d) : half_(static_cast<Numerator>(d / 2)) {
        int l = 0;
        while ((std::uint64_t{1} << l) < d) ++l;
        shift_ = kBits + l;
        const unsigned __int128 p = static_cast<unsigned __int128>(1) << shift_;
        mul_ = static_cast<std::uint64_t>((p + d - 1) / d);
    }
    std::uint32_t operator()(Numerator sum) const {
        const Numerator n = sum + half_;
        if constexpr (kBits <= 31)
            return static_cast<std::uint32_t>((static_cast<std::uint64_t>(n) * mul_) >> shift_);
        else
            return static_cast<std::uint32_t>((static_cast<unsigned __int128>(n) * mul_) >> shift_);
    }
    Numerator Half() const { return half_; }
    std::uint64_t Multiplier() const { return mul_; }
    int Shift() const { return shift_; }

private:
    Numerator half_ = 0;
    std::uint64_t mul_ = 0;
    int shift_ = 0;
};

// Plain division, for extents too large for the multiplying one.
class WideDivider {
public:
    using Numerator = unsigned __int128;
    WideDivider() = default;
    explicit WideDivider(unsigned __int128 d) : d_(d) {}
    std::uint32_t operator()(Numerator sum) const { return static_cast<std::uint32_t>((sum + d_ / 2) / d_); }

private:
    unsigned __int128 d_ = 1;
};

// One destination row's divisors: one per column, remade when the row total changes (only rows
// whose source reaches past the bitmap have a smaller total).
template <class Div>
class RowDivisors {
public:
    explicit RowDivisors(const Taps& tx) : tx_(tx), d_(static_cast<std::size_t>(tx.hi - tx.lo)) {
        uniform_ = std::all_of(tx.total.begin(), tx.total.end(), [&](std::uint32_t t) { return t == tx.total[0]; });
    }
    void ForRowTotal(std::uint32_t totalY) {
        if (totalY == madeFor_) return;  // totals are positive: the first row always makes them
        madeFor_ = totalY;
        using Sum = typename Div::Numerator;
        for (std::size_t i = 0; i < d_.size(); ++i)
            d_[i] = (uniform_ && i > 0) ? d_[0] : Div(static_cast<Sum>(tx_.total[i]) * totalY);
    }
    bool Uniform() const { return uniform_; }
    const Div& operator[](std::size_t i) const { return d_[i]; }

private:
    const Taps& tx_;
    std::vector<Div> d_;
    bool uniform_ = false;
    std::uint32_t madeFor_ = 0;
};

// 24-bit rows of the source, or the source's colours converted into 24-bit scratch rows.
class SourceRows {
public:
    SourceRows(const BitmapObject& src, std::int64_t minSrc, std::int64_t cols)
        : src_(src), minSrc_(minSrc), cols_(cols),
          scratch_(src.bpp == 24 ? 0 : static_cast<std::size_t>(3 * 3 * cols)) {}
    // Blue, green and red of columns minSrc.. of row y; slot (0..2) picks the scratch row.
    const BYTE* Row(std::int64_t y, int slot) {
        const BYTE* srow = src_.Row(static_cast<LONG>(y));
        if (src_.bpp == 24) return srow + 3 * minSrc_;
        BYTE* out = &scratch_[static_cast<std::size_t>(slot * 3 * cols_)];
        for (std::int64_t c = 0; c < cols_; ++c) {
            const std::uint32_t rgb = ValueToRgb(src_, GetValue(srow, static_cast<LONG>(minSrc_ + c), src_.bpp));
            out[3 * c] = static_cast<BYTE>(rgb);
            out[3 * c + 1] = static_cast<BYTE>(rgb >> 8);
            out[3 * c + 2] = static_cast<BYTE>(rgb >> 16);
        }
        return out;
    }

private:
    const BitmapObject& src_;
    std::int64_t minSrc_, cols_;
    std::vector<BYTE> scratch_;
};

// acc[i] (=|+=) w0 * p0[i] + w1 * p1[i] + w2 * p2[i]. With 16-bit weights the products are
// 16 x 16 -> 32-bit ones, which vectorise on every x86-64.
template <class W, bool kAdd, class Acc>
__attribute__((always_inline)) inline void WeighThreeRowsBody(Acc* __restrict acc, const BYTE* __restrict p0,
                                                             const BYTE* __restrict p1, const BYTE* __restrict p2,
                                                             std::size_t n, W w0, W w1, W w2) {
    for (std::size_t i = 0; i < n; ++i) {
        const Acc v = static_cast<Acc>(w0) * static_cast<W>(p0[i]) + static_cast<Acc>(w1) * static_cast<W>(p1[i]) +
                      static_cast<Acc>(w2) * static_cast<W>(p2[i]);
        acc[i] = kAdd ? acc[i] + v : v;
    }
}
template <class W, bool kAdd, class Acc>
void WeighThreeRowsBaseline(Acc* acc, const BYTE* p0, const BYTE* p1, const BYTE* p2, std::size_t n, W w0, W w1, W w2) {
    WeighThreeRowsBody<W, kAdd>(acc, p0, p1, p2, n, w0, w1, w2);
}
#if defined(QL_SIMD_X86)
template <class W, bool kAdd, class Acc>
QL_TARGET_AVX2 void WeighThreeRowsLoopAvx2(Acc* acc, const BYTE* p0, const BYTE* p1, const BYTE* p2, std::size_t n, W w0,
                                           W w1, W w2) {
    WeighThreeRowsBody<W, kAdd>(acc, p0, p1, p2, n, w0, w1, w2);
}
#endif
template <class W, bool kAdd, class Acc>
void WeighThreeRows(Acc* acc, const BYTE* p0, const BYTE* p1, const BYTE* p2, std::size_t n, W w0, W w1, W w2) {
#if defined(QL_SIMD_X86)
    if (Simd::Avx2()) return WeighThreeRowsLoopAvx2<W, kAdd>(acc, p0, p1, p2, n, w0, w1, w2);
#endif
    WeighThreeRowsBaseline<W, kAdd>(acc, p0, p1, p2, n, w0, w1, w2);
}

#if defined(QL_SIMD_X86)
QL_TARGET_AVX2 __attribute__((always_inline)) inline __m256i Widen32(const BYTE* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
// WeighThreeRows for 16-bit weights below 2^15, eight bytes at a time: each byte widened into a
// 32-bit lane whose upper half is 0, so one vpmaddwd multiplies it by its weight, exactly.
template <bool kAdd>
QL_TARGET_AVX2 void WeighThreeRowsAvx2(std::uint32_t* acc, const BYTE* p0, const BYTE* p1, const BYTE* p2,
                                                        std::size_t n, std::uint16_t w0, std::uint16_t w1, std::uint16_t w2) {
    const __m256i m0 = _mm256_set1_epi32(w0), m1 = _mm256_set1_epi32(w1), m2 = _mm256_set1_epi32(w2);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i v = _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(Widen32(p0 + i), m0), _mm256_madd_epi16(Widen32(p1 + i), m1)),
                                     _mm256_madd_epi16(Widen32(p2 + i), m2));
        if constexpr (kAdd) v = _mm256_add_epi32(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(acc + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(acc + i), v);
    }
    for (; i < n; ++i) {
        const std::uint32_t v = std::uint32_t{w0} * p0[i] + std::uint32_t{w1} * p1[i] + std::uint32_t{w2} * p2[i];
        acc[i] = kAdd ? acc[i] + v : v;
    }
}
QL_TARGET_AVX512 __attribute__((always_inline)) inline __m512i Widen32x16(const BYTE* p) {
    // the zero-masked form: GCC 12's plain one warns of its own undefined source
    return _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
// The same, sixteen bytes at a time.
template <bool kAdd>
QL_TARGET_AVX512 void WeighThreeRowsAvx512(std::uint32_t* acc, const BYTE* p0, const BYTE* p1,
                                                             const BYTE* p2, std::size_t n, std::uint16_t w0,
                                                             std::uint16_t w1, std::uint16_t w2) {
    const __m512i m0 = _mm512_set1_epi32(w0), m1 = _mm512_set1_epi32(w1), m2 = _mm512_set1_epi32(w2);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m512i v = _mm512_add_epi32(_mm512_add_epi32(_mm512_madd_epi16(Widen32x16(p0 + i), m0), _mm512_madd_epi16(Widen32x16(p1 + i), m1)),
                                     _mm512_madd_epi16(Widen32x16(p2 + i), m2));
        if constexpr (kAdd) v = _mm512_add_epi32(v, _mm512_loadu_si512(acc + i));
        _mm512_storeu_si512(acc + i, v);
    }
    WeighThreeRowsAvx2<kAdd>(acc + i, p0 + i, p1 + i, p2 + i, n - i, w0, w1, w2);
}
#endif

// Weighted sum over the covered source rows of destination row y, for columns minSrc.. (blue,
// green, red interleaved): three rows per pass, a missing row repeating the first with weight 0.
template <class W, class Acc>
void WeighRows(Acc* acc, std::size_t n, const Taps& ty, std::int64_t y, SourceRows& rows) {
    const std::uint32_t* w = ty.Weights(y);
    const std::int64_t first = ty.first[static_cast<std::size_t>(y - ty.lo)];
    std::int64_t count = 0;
    while (count < ty.width && w[count] != 0) ++count;
    for (std::int64_t k = 0; k < count; k += 3) {
        const BYTE* p0 = rows.Row(first + k, 0);
        const BYTE* p1 = k + 1 < count ? rows.Row(first + k + 1, 1) : p0;
        const BYTE* p2 = k + 2 < count ? rows.Row(first + k + 2, 2) : p0;
        const W w0 = static_cast<W>(w[k]);
        const W w1 = k + 1 < count ? static_cast<W>(w[k + 1]) : W{0};
        const W w2 = k + 2 < count ? static_cast<W>(w[k + 2]) : W{0};
#if defined(QL_SIMD_X86)
        if constexpr (std::is_same_v<W, std::uint16_t> && std::is_same_v<Acc, std::uint32_t>) {
            // [AVX-512][adding to what the rows before left]
            using Kernel = void (*)(std::uint32_t*, const BYTE*, const BYTE*, const BYTE*, std::size_t, std::uint16_t,
                                    std::uint16_t, std::uint16_t);
            static constexpr Kernel kKernels[2][2] = {{WeighThreeRowsAvx2<false>, WeighThreeRowsAvx2<true>},
                                                      {WeighThreeRowsAvx512<false>, WeighThreeRowsAvx512<true>}};
            if (Simd::Avx2() && std::max({w0, w1, w2}) < 0x8000u) {
                kKernels[Simd::Avx512()][k != 0](acc, p0, p1, p2, n, w0, w1, w2);
                continue;
            }
        }
#endif
        if (k == 0)
            WeighThreeRows<W, false>(acc, p0, p1, p2, n, w0, w1, w2);
        else
            WeighThreeRows<W, true>(acc, p0, p1, p2, n, w0, w1, w2);
    }
}

// The general kernel: Acc holds a column's weighted sum over rows (at most 255 times a row
// total), Div's numerator a pixel's over rows and columns (at most 255 times the product of the
// totals, plus half of it); the caller picks them wide enough.
template <class Acc, class Div>
void StretchHalftoneGeneral(BitmapObject& dst, const BitmapObject& src, const Taps& tx, const Taps& ty, DWORD rop) {
    using Sum = typename Div::Numerator;
    const std::int64_t cols = tx.maxSrc - tx.minSrc + 1;
    // Zero-weight taps past a pixel's last covered column read the zeroed tail.
    std::vector<Acc> acc(static_cast<std::size_t>(3 * (cols + tx.width)));
    SourceRows rows(src, tx.minSrc, cols);
    RowDivisors<Div> divide(tx);
    PixelWriter out(src, dst, rop);
    for (std::int64_t y = ty.lo; y < ty.hi; ++y) {
        divide.ForRowTotal(ty.total[static_cast<std::size_t>(y - ty.lo)]);
        WeighRows<std::uint32_t>(acc.data(), static_cast<std::size_t>(3 * cols), ty, y, rows);
        BYTE* drow = dst.Row(static_cast<LONG>(y));
        for (std::int64_t x = tx.lo; x < tx.hi; ++x) {
            const std::size_t xi = static_cast<std::size_t>(x - tx.lo);
            const Acc* a = &acc[static_cast<std::size_t>(3 * (tx.first[xi] - tx.minSrc))];
            const std::uint32_t* w = tx.Weights(x);
            Sum b = 0, g = 0, r = 0;
            for (std::int64_t k = 0; k < tx.width; ++k, a += 3) {
                b += static_cast<Sum>(w[k]) * a[0];
                g += static_cast<Sum>(w[k]) * a[1];
                r += static_cast<Sum>(w[k]) * a[2];
            }
            const Div& d = divide[xi];
            out.PutRgb(drow, x, d(b) | (d(g) << 8) | (d(r) << 16));
        }
    }
}

// Sums over T column taps (T = 0: tx.width of them) of blue, green and red, for every drawn
// destination pixel of a row. Blue and green travel together in one 64-bit word: every sum is
// below 2^31 here, so the fields never carry into each other.
template <int T>
void ColumnSums(const std::uint32_t* acc, const Taps& tx, std::uint32_t* sums) {
    const std::int64_t n = T > 0 ? T : tx.width;
    for (std::int64_t x = tx.lo; x < tx.hi; ++x) {
        const std::size_t xi = static_cast<std::size_t>(x - tx.lo);
        const std::uint32_t* a = acc + 3 * (tx.first[xi] - tx.minSrc);
        const std::uint32_t* w = tx.Weights(x);
        std::uint64_t bg = 0;
        std::uint32_t r = 0;
        for (std::int64_t k = 0; k < n; ++k, a += 3) {
            if constexpr (std::endian::native == std::endian::little) {
                std::uint64_t pair;
                std::memcpy(&pair, a, sizeof pair);
                bg += w[k] * pair;
            } else {
                bg += w[k] * (a[0] | (static_cast<std::uint64_t>(a[1]) << 32));
            }
            r += w[k] * a[2];
        }
        sums[3 * xi] = static_cast<std::uint32_t>(bg);
        sums[3 * xi + 1] = static_cast<std::uint32_t>(bg >> 32);
        sums[3 * xi + 2] = r;
    }
}

#if defined(QL_SIMD_X86)
// Four words from low and four from high in one vector.
QL_TARGET_AVX2 __attribute__((always_inline)) inline __m256i LoadPair(const std::uint32_t* low, const std::uint32_t* high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

// ColumnSums<3> with the three channels of a pixel in one half of a vector, two pixels at a
// time: the same 32-bit sums (each below 2^31, so no field ever wraps). The fourth lane of each
// half is junk that the next pixel's store overwrites; sums holds one entry more than the pixels
// need for the last one. spread holds each pixel's three weights four times over (made once per
// stretch, the same for every row).
QL_TARGET_AVX2 void ColumnSums3Avx2(const std::uint32_t* acc, const Taps& tx, const std::uint32_t* spread,
                                                     std::uint32_t* sums) {
    const std::size_t n = static_cast<std::size_t>(tx.hi - tx.lo);
    const std::int64_t* first = tx.first.data();
    const std::uint32_t* base = acc - 3 * tx.minSrc;
    std::size_t xi = 0;
    for (; xi + 2 <= n; xi += 2, spread += 24) {
        const std::uint32_t* a = base + 3 * first[xi];
        const std::uint32_t* b = base + 3 * first[xi + 1];
        const __m256i p0 = _mm256_mullo_epi32(LoadPair(a, b), LoadPair(spread, spread + 12));
        const __m256i p1 = _mm256_mullo_epi32(LoadPair(a + 3, b + 3), LoadPair(spread + 4, spread + 16));
        const __m256i p2 = _mm256_mullo_epi32(LoadPair(a + 6, b + 6), LoadPair(spread + 8, spread + 20));
        const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(p0, p1), p2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + 3 * xi), _mm256_castsi256_si128(sum));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + 3 * xi + 3), _mm256_extracti128_si256(sum, 1));
    }
    for (; xi < n; ++xi, spread += 12) {
        const std::uint32_t* a = base + 3 * first[xi];
        const __m128i p0 = _mm_mullo_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                           _mm_load_si128(reinterpret_cast<const __m128i*>(spread)));
        const __m128i p1 = _mm_mullo_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 3)),
                                           _mm_load_si128(reinterpret_cast<const __m128i*>(spread + 4)));
        const __m128i p2 = _mm_mullo_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 6)),
                                           _mm_load_si128(reinterpret_cast<const __m128i*>(spread + 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + 3 * xi), _mm_add_epi32(_mm_add_epi32(p0, p1), p2));
    }
}

// ColumnSums<3> for columns that fit a sliding window (see SlidingWindow), with DivideRow's
// division by one divisor for the whole row, four pixels (twelve sums) at a time: each tap's
// twelve values are picked out of the 32 accumulated words the four windows span by one
// two-register permutation. The same 32-bit sums and quotients as the other forms. Reads up to
// 32 words from the window start on; writes the 3 n bytes of out and nothing past them.
QL_TARGET_AVX512 void ColumnSums3DivideAvx512(const std::uint32_t* acc, std::size_t n,
                                                                        const SlidingWindow& win, std::uint32_t half,
                                                                        std::uint32_t mul, int shift, BYTE* out) {
    // Sum o = 3 p + c of the four (pixel p, channel c) takes, for tap t, word 6 p + 3 t + c of
    // the span; the last four lanes are not kept.
    const __m512i tap0 = _mm512_setr_epi32(0, 1, 2, 6, 7, 8, 12, 13, 14, 18, 19, 20, 0, 0, 0, 0);
    const __m512i tap1 = _mm512_setr_epi32(3, 4, 5, 9, 10, 11, 15, 16, 17, 21, 22, 23, 0, 0, 0, 0);
    const __m512i tap2 = _mm512_setr_epi32(6, 7, 8, 12, 13, 14, 18, 19, 20, 24, 25, 26, 0, 0, 0, 0);
    const std::uint32_t* span = acc + 3 * win.start;
    const std::uint32_t* w0 = win.weight[0].data();
    const std::uint32_t* w1 = win.weight[1].data();
    const std::uint32_t* w2 = win.weight[2].data();
    const __m512i halfV = _mm512_set1_epi32(static_cast<int>(half)), mulV = _mm512_set1_epi64(mul);
    const __m128i count = _mm_cvtsi32_si128(shift);
    constexpr __mmask8 kAll = 0xFF;
    const std::size_t bytes = 3 * n;
    for (std::size_t i = 0; i < bytes; i += 12, span += 24) {
        const __m512i lo = _mm512_loadu_si512(span), hi = _mm512_loadu_si512(span + 16);
        const __m512i p0 = _mm512_mullo_epi32(_mm512_permutex2var_epi32(lo, tap0, hi), _mm512_loadu_si512(w0 + i));
        const __m512i p1 = _mm512_mullo_epi32(_mm512_permutex2var_epi32(lo, tap1, hi), _mm512_loadu_si512(w1 + i));
        const __m512i p2 = _mm512_mullo_epi32(_mm512_permutex2var_epi32(lo, tap2, hi), _mm512_loadu_si512(w2 + i));
        const __m512i num = _mm512_add_epi32(_mm512_add_epi32(_mm512_add_epi32(p0, p1), p2), halfV);
        // (num * mul) >> shift for the even words and the odd ones, each in a 64-bit lane; the
        // quotients are below 256, so they fit back into their words. Zero-masked forms
        // throughout: GCC 12's plain ones warn of their own undefined sources.
        const __m512i even = _mm512_maskz_srl_epi64(kAll, _mm512_maskz_mul_epu32(kAll, num, mulV), count);
        const __m512i odd = _mm512_maskz_srl_epi64(kAll, _mm512_maskz_mul_epu32(kAll, _mm512_maskz_srli_epi64(kAll, num, 32), mulV), count);
        const __m512i q = _mm512_or_si512(even, _mm512_maskz_slli_epi64(kAll, odd, 32));
        const std::size_t left = bytes - i;
        const __mmask16 keep = left >= 12 ? __mmask16{0x0FFF} : static_cast<__mmask16>((1u << left) - 1u);
        _mm512_mask_cvtepi32_storeu_epi8(out + i, keep, q);
    }
}
#endif

// out[i] = (sums[i] + half) * mul >> shift, with mul below 2^32: a vectorisable loop.
__attribute__((always_inline)) inline void DivideRowBody(const std::uint32_t* __restrict sums, std::size_t n, std::uint32_t half,
                                                        std::uint32_t mul, int shift, BYTE* __restrict out) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<BYTE>((static_cast<std::uint64_t>(sums[i] + half) * mul) >> shift);
}
void DivideRowBaseline(const std::uint32_t* __restrict sums, std::size_t n, std::uint32_t half, std::uint32_t mul, int shift,
                       BYTE* __restrict out) {
    DivideRowBody(sums, n, half, mul, shift, out);
}
#if defined(QL_SIMD_X86)
QL_TARGET_AVX2 void DivideRowAvx2(const std::uint32_t* __restrict sums, std::size_t n, std::uint32_t half, std::uint32_t mul,
                                  int shift, BYTE* __restrict out) {
    DivideRowBody(sums, n, half, mul, shift, out);
}
#endif
void DivideRow(const std::uint32_t* sums, std::size_t n, std::uint32_t half, std::uint32_t mul, int shift, BYTE* out) {
#if defined(QL_SIMD_X86)
    if (Simd::Avx2()) return DivideRowAvx2(sums, n, half, mul, shift, out);
#endif
    DivideRowBaseline(sums, n, half, mul, shift, out);
}

// The kernel for every pixel sum below 2^31 (all but extreme extents): 32-bit column sums
// weighted with W-wide row weights, exact division by multiplication.
template <class W, int T>
void StretchHalftone31(BitmapObject& dst, const BitmapObject& src, ColumnGeometry& gx, const Taps& ty, DWORD rop) {
    const Taps& tx = gx.taps;
    using Div = RoundedDivider<31>;
    const std::int64_t cols = tx.maxSrc - tx.minSrc + 1;
    const std::size_t nx = static_cast<std::size_t>(tx.hi - tx.lo);
    // Zero-weight taps past a pixel's last covered column read the zeroed tail; a sliding
    // window may also start one column before the first and read 64 words past the tail.
    std::vector<std::uint32_t> accStore(static_cast<std::size_t>(3 + 3 * (cols + tx.width) + 64));
    std::uint32_t* const acc = accStore.data() + 3;
    SourceRows rows(src, tx.minSrc, cols);
    RowDivisors<Div> divide(tx);
    PixelWriter out(src, dst, rop);
    // Every pixel of a row divided by the same number, written straight into 24-bit rows.
    const bool oneDivisor = divide.Uniform() && out.Direct24();
#if defined(QL_SIMD_X86)
    // The sliding window divides as it sums; the other kernels leave the sums to divide.
    const SlidingWindow* window = T == 3 && oneDivisor && Simd::Avx512() ? &gx.Window(cols) : nullptr;
    if (window && !window->fits) window = nullptr;
    const bool avx2 = T == 3 && !window && Simd::Avx2();
    const Spread* spread = avx2 ? gx.Spreads() : nullptr;
#else
    const void* const window = nullptr;
#endif
    std::vector<std::uint32_t> sums(window ? 0 : 3 * nx + 1);
    for (std::int64_t y = ty.lo; y < ty.hi; ++y) {
        divide.ForRowTotal(ty.total[static_cast<std::size_t>(y - ty.lo)]);
        WeighRows<W>(acc, static_cast<std::size_t>(3 * cols), ty, y, rows);
        BYTE* drow = dst.Row(static_cast<LONG>(y));
#if defined(QL_SIMD_X86)
        if (window) {
            const Div& d = divide[0];
            ColumnSums3DivideAvx512(acc, nx, *window, d.Half(), static_cast<std::uint32_t>(d.Multiplier()), d.Shift(),
                                    drow + 3 * tx.lo);
            continue;
        }
        if (avx2)
            ColumnSums3Avx2(acc, tx, spread->w, sums.data());
        else
#endif
            ColumnSums<T>(acc, tx, sums.data());
        if (oneDivisor) {
            const Div& d = divide[0];
            DivideRow(sums.data(), 3 * nx, d.Half(), static_cast<std::uint32_t>(d.Multiplier()), d.Shift(),
                      drow + 3 * tx.lo);
            continue;
        }
        for (std::size_t xi = 0; xi < nx; ++xi) {
            const Div& d = divide[xi];
            const std::uint32_t* s = &sums[3 * xi];
            out.PutRgb(drow, tx.lo + static_cast<std::int64_t>(xi), d(s[0]) | (d(s[1]) << 8) | (d(s[2]) << 16));
        }
    }
}

template <class W>
void StretchHalftone31(BitmapObject& dst, const BitmapObject& src, ColumnGeometry& gx, const Taps& ty, DWORD rop) {
    switch (gx.taps.width) {
    case 1: StretchHalftone31<W, 1>(dst, src, gx, ty, rop); break;
    case 2: StretchHalftone31<W, 2>(dst, src, gx, ty, rop); break;
    case 3: StretchHalftone31<W, 3>(dst, src, gx, ty, rop); break;
    case 4: StretchHalftone31<W, 4>(dst, src, gx, ty, rop); break;
    default: StretchHalftone31<W, 0>(dst, src, gx, ty, rop); break;
    }
}

void StretchAreaAverage(BitmapObject& dst, const BitmapObject& src, const Axis& ax, const Axis& ay, DWORD rop) {
    ColumnGeometry& gx = ColumnsFor(ax, src.width);
    const Taps& tx = gx.taps;
    const Taps ty = AreaTaps(ay, src.height);
    if (tx.Empty() || ty.Empty()) return;
    // Weights per destination pixel total at most the gcd-reduced source extent, so a pixel's
    // weighted sum plus half its divisor stays below 256 times their product.
    const unsigned __int128 unitX = static_cast<std::uint64_t>(ax.sn / std::gcd(ax.sn, ax.dn));
    const unsigned __int128 unitY = static_cast<std::uint64_t>(ay.sn / std::gcd(ay.sn, ay.dn));
    const unsigned __int128 bound = 256 * unitX * unitY;
    if (bound <= (static_cast<unsigned __int128>(1) << 31)) {
        const bool narrowY = *std::max_element(ty.weight.begin(), ty.weight.end()) <= 0xFFFFu;
        if (narrowY)
            StretchHalftone31<std::uint16_t>(dst, src, gx, ty, rop);
        else
            StretchHalftone31<std::uint32_t>(dst, src, gx, ty, rop);
    } else if (bound <= (static_cast<unsigned __int128>(1) << 62)) {
        StretchHalftoneGeneral<std::uint64_t, RoundedDivider<62>>(dst, src, tx, ty, rop);
    } else {
        StretchHalftoneGeneral<std::uint64_t, WideDivider>(dst, src, tx, ty, rop);
    }
}

}  // namespace

void StretchHalftone(BitmapObject& dst, const BitmapObject& src, const Axis& ax, const Axis& ay, DWORD rop) {
    const bool exactHalf = ax.sn == 2 * ax.dn && ay.sn == 2 * ay.dn && !ax.flip && !ay.flip;
    const bool inside = ax.s0 >= 0 && ax.s0 + ax.sn <= src.width && ay.s0 >= 0 && ay.s0 + ay.sn <= src.height;
    if (exactHalf && inside && src.bpp == 24 && dst.bpp == 24 && Rop3(rop) == 0xCC)
        HalveBgr24(dst, src, ax, ay);
    else
        StretchAreaAverage(dst, src, ax, ay, rop);
}

}  // namespace gdi
