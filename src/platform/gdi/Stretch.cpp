// StretchBlt and the stretch modes: nearest pixel, and the area-weighted average of HALFTONE.
#include "gdi/GdiInternal.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <numeric>

namespace gdi {

int SetStretchBltMode(HDC hdc, int mode) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    if (StretchModeRefused(mode)) return 0;
    const int old = dc->stretchMode;
    dc->stretchMode = mode;
    return old;
}

int GetStretchBltMode(HDC hdc) {
    DeviceContext* dc = LiveDC(hdc);
    return dc ? dc->stretchMode : 0;
}

namespace {

// One side of a stretch after normalising negative extents: destination [d0, d0 + dn) maps onto
// source [s0, s0 + sn), reversed when `flip`.
struct Axis {
    std::int64_t d0 = 0, dn = 0, s0 = 0, sn = 0;
    bool flip = false;
    std::int64_t lo = 0, hi = 0;  // destination pixels actually drawn (clipped)
};

bool MakeAxis(int d, int dn, int s, int sn, LONG dstSize, Axis& a) {
    a.d0 = dn < 0 ? static_cast<std::int64_t>(d) + dn : d;
    a.dn = dn < 0 ? -static_cast<std::int64_t>(dn) : dn;
    a.s0 = sn < 0 ? static_cast<std::int64_t>(s) + sn : s;
    a.sn = sn < 0 ? -static_cast<std::int64_t>(sn) : sn;
    a.flip = (dn < 0) != (sn < 0);
    a.lo = std::max<std::int64_t>(a.d0, 0);
    a.hi = std::min<std::int64_t>(a.d0 + a.dn, dstSize);
    return a.lo < a.hi;
}

// Position of destination pixel i (absolute) inside the unflipped destination span.
std::int64_t Local(const Axis& a, std::int64_t i) {
    const std::int64_t li = i - a.d0;
    return a.flip ? a.dn - 1 - li : li;
}

// Nearest source index for each drawn destination pixel; -1 where it falls outside the bitmap.
std::vector<std::int64_t> NearestMap(const Axis& a, LONG srcSize) {
    std::vector<std::int64_t> map;
    map.reserve(static_cast<std::size_t>(a.hi - a.lo));
    for (std::int64_t i = a.lo; i < a.hi; ++i) {
        const std::int64_t m = Local(a, i);
        // (2m + 1) * sn reaches 2^64 for extreme extents: 128-bit product.
        const std::int64_t s = a.s0 + static_cast<std::int64_t>((static_cast<__int128>(2 * m + 1) * a.sn) / (2 * a.dn));
        map.push_back((s >= 0 && s < srcSize) ? s : -1);
    }
    return map;
}

// Source pixels covering each drawn destination pixel, with integer weights proportional to the
// covered length (in units of gcd-reduced sizes, so 2:1 gives weights 1 and 1).
struct Taps {
    std::vector<std::int64_t> first;  // per destination pixel: index into src/weight
    std::vector<std::int64_t> count;
    std::vector<std::uint32_t> total;  // sum of weights (0: nothing covered inside the bitmap)
    std::vector<std::int64_t> src;
    std::vector<std::uint32_t> weight;
    std::int64_t minSrc = 0, maxSrc = -1;
};

Taps AreaTaps(const Axis& a, LONG srcSize) {
    Taps t;
    const std::int64_t g = std::gcd(a.sn, a.dn);
    const std::int64_t sUnit = a.dn / g;  // length of one source pixel
    const std::int64_t dUnit = a.sn / g;  // length of one destination pixel
    t.minSrc = srcSize;
    for (std::int64_t i = a.lo; i < a.hi; ++i) {
        const std::int64_t m = Local(a, i);
        const std::int64_t begin = m * dUnit, end = begin + dUnit;
        t.first.push_back(static_cast<std::int64_t>(t.src.size()));
        std::uint32_t total = 0;
        // Only source pixels inside the bitmap count: k in [-s0, srcSize - s0).
        const std::int64_t kFirst = std::max(begin / sUnit, -a.s0);
        const std::int64_t kEnd = std::min((end + sUnit - 1) / sUnit, srcSize - a.s0);
        for (std::int64_t k = kFirst; k < kEnd; ++k) {
            const std::int64_t w = std::min((k + 1) * sUnit, end) - std::max(k * sUnit, begin);
            const std::int64_t s = a.s0 + k;
            if (w <= 0) continue;
            t.src.push_back(s);
            t.weight.push_back(static_cast<std::uint32_t>(w));
            total += static_cast<std::uint32_t>(w);
            t.minSrc = std::min(t.minSrc, s);
            t.maxSrc = std::max(t.maxSrc, s);
        }
        t.count.push_back(static_cast<std::int64_t>(t.src.size()) - t.first.back());
        t.total.push_back(total);
    }
    return t;
}

// Writes one colour (0x00RRGGBB) into the destination with the raster operation.
class PixelWriter {
public:
    PixelWriter(const BitmapObject& src, BitmapObject& dst, DWORD rop)
        : dst_(dst), convert_(src, dst), rop3_(Rop3(rop)), mask_(ValueMask(dst.bpp)),
          pattern_(convert_.FromRgb(0xFFFFFFu)), direct24_(dst.bpp == 24 && rop3_ == 0xCC) {}

    void PutRgb(BYTE* row, std::int64_t x, std::uint32_t rgb) {
        if (direct24_) {
            BYTE* p = row + 3 * x;
            p[0] = static_cast<BYTE>(rgb);
            p[1] = static_cast<BYTE>(rgb >> 8);
            p[2] = static_cast<BYTE>(rgb >> 16);
            return;
        }
        Put(row, x, convert_.FromRgb(rgb));
    }
    // A value already in the destination format.
    void Put(BYTE* row, std::int64_t x, std::uint32_t s) {
        const LONG lx = static_cast<LONG>(x);
        const std::uint32_t out =
            rop3_ == 0xCC ? s : ApplyRop(rop3_, pattern_, s, GetValue(row, lx, dst_.bpp));
        SetValue(row, lx, dst_.bpp, out & mask_);
    }
    Converter& Convert() { return convert_; }

private:
    BitmapObject& dst_;
    Converter convert_;
    BYTE rop3_;
    std::uint32_t mask_;
    std::uint32_t pattern_;
    bool direct24_;
};

void StretchNearest(BitmapObject& dst, const BitmapObject& src, const Axis& ax, const Axis& ay, DWORD rop) {
    const std::vector<std::int64_t> xs = NearestMap(ax, src.width);
    const std::vector<std::int64_t> ys = NearestMap(ay, src.height);
    PixelWriter out(src, dst, rop);
    const bool copy24 = src.bpp == 24 && dst.bpp == 24 && Rop3(rop) == 0xCC;
    for (std::int64_t y = ay.lo; y < ay.hi; ++y) {
        const std::int64_t sy = ys[static_cast<std::size_t>(y - ay.lo)];
        if (sy < 0) continue;
        const BYTE* srow = src.Row(static_cast<LONG>(sy));
        BYTE* drow = dst.Row(static_cast<LONG>(y));
        for (std::int64_t x = ax.lo; x < ax.hi; ++x) {
            const std::int64_t sx = xs[static_cast<std::size_t>(x - ax.lo)];
            if (sx < 0) continue;
            if (copy24) {
                std::memcpy(drow + 3 * x, srow + 3 * sx, 3);
            } else {
                out.Put(drow, x, out.Convert()(GetValue(srow, static_cast<LONG>(sx), src.bpp)));
            }
        }
    }
}

// Exact 2:1 reduction of a 24-bit picture into a 24-bit one: the rounded mean of each 2 x 2 block.
void HalveBgr24(BitmapObject& dst, const BitmapObject& src, const Axis& ax, const Axis& ay) {
    for (std::int64_t y = ay.lo; y < ay.hi; ++y) {
        const std::int64_t sy = ay.s0 + 2 * (y - ay.d0);
        const BYTE* a = src.Row(static_cast<LONG>(sy)) + 3 * (ax.s0 + 2 * (ax.lo - ax.d0));
        const BYTE* b = src.Row(static_cast<LONG>(sy + 1)) + 3 * (ax.s0 + 2 * (ax.lo - ax.d0));
        BYTE* out = dst.Row(static_cast<LONG>(y)) + 3 * ax.lo;
        const std::int64_t n = ax.hi - ax.lo;
        for (std::int64_t i = 0; i < n; ++i, a += 6, b += 6, out += 3) {
            out[0] = static_cast<BYTE>((a[0] + a[3] + b[0] + b[3] + 2) >> 2);
            out[1] = static_cast<BYTE>((a[1] + a[4] + b[1] + b[4] + 2) >> 2);
            out[2] = static_cast<BYTE>((a[2] + a[5] + b[2] + b[5] + 2) >> 2);
        }
    }
}

// Acc holds a column's weighted sum over rows, Sum a pixel's over rows and columns; the caller
// picks types wide enough for 255 times the weights' totals.
template <class Acc, class Sum>
void StretchHalftone(BitmapObject& dst, const BitmapObject& src, const Axis& ax, const Axis& ay, const Taps& tx,
                     const Taps& ty, DWORD rop) {
    const std::int64_t cols = tx.maxSrc - tx.minSrc + 1;
    std::vector<Acc> acc(static_cast<std::size_t>(3 * cols));
    std::vector<BYTE> scratch(src.bpp == 24 ? 0 : static_cast<std::size_t>(3 * cols));
    PixelWriter out(src, dst, rop);

    for (std::int64_t y = ay.lo; y < ay.hi; ++y) {
        const std::size_t yi = static_cast<std::size_t>(y - ay.lo);
        const std::uint32_t totalY = ty.total[yi];
        if (totalY == 0) continue;
        // Weighted sum of the covered source rows.
        std::fill(acc.begin(), acc.end(), Acc{0});
        for (std::int64_t k = 0; k < ty.count[yi]; ++k) {
            const std::size_t tap = static_cast<std::size_t>(ty.first[yi] + k);
            const Acc w = ty.weight[tap];
            const BYTE* srow = src.Row(static_cast<LONG>(ty.src[tap]));
            const BYTE* p;
            if (src.bpp == 24) {
                p = srow + 3 * tx.minSrc;
            } else {
                for (std::int64_t c = 0; c < cols; ++c) {
                    const std::uint32_t rgb = ValueToRgb(src, GetValue(srow, static_cast<LONG>(tx.minSrc + c), src.bpp));
                    scratch[static_cast<std::size_t>(3 * c)] = static_cast<BYTE>(rgb);
                    scratch[static_cast<std::size_t>(3 * c + 1)] = static_cast<BYTE>(rgb >> 8);
                    scratch[static_cast<std::size_t>(3 * c + 2)] = static_cast<BYTE>(rgb >> 16);
                }
                p = scratch.data();
            }
            for (std::size_t i = 0; i < acc.size(); ++i) acc[i] += w * p[i];
        }
        // Then across the covered columns, one rounding at the end.
        BYTE* drow = dst.Row(static_cast<LONG>(y));
        for (std::int64_t x = ax.lo; x < ax.hi; ++x) {
            const std::size_t xi = static_cast<std::size_t>(x - ax.lo);
            const std::uint32_t totalX = tx.total[xi];
            if (totalX == 0) continue;
            Sum sum[3] = {0, 0, 0};
            for (std::int64_t k = 0; k < tx.count[xi]; ++k) {
                const std::size_t tap = static_cast<std::size_t>(tx.first[xi] + k);
                const Sum w = tx.weight[tap];
                const Acc* a = &acc[static_cast<std::size_t>(3 * (tx.src[tap] - tx.minSrc))];
                sum[0] += w * a[0];
                sum[1] += w * a[1];
                sum[2] += w * a[2];
            }
            const Sum den = static_cast<Sum>(totalX) * totalY;
            const std::uint32_t rgb = static_cast<std::uint32_t>((sum[0] + den / 2) / den) |
                                      (static_cast<std::uint32_t>((sum[1] + den / 2) / den) << 8) |
                                      (static_cast<std::uint32_t>((sum[2] + den / 2) / den) << 16);
            out.PutRgb(drow, x, rgb);
        }
    }
}

void StretchHalftone(BitmapObject& dst, const BitmapObject& src, const Axis& ax, const Axis& ay, DWORD rop) {
    const Taps tx = AreaTaps(ax, src.width);
    const Taps ty = AreaTaps(ay, src.height);
    if (tx.maxSrc < tx.minSrc || ty.maxSrc < ty.minSrc) return;
    // Weights per destination pixel total at most the gcd-reduced source extent.
    const unsigned __int128 unitX = static_cast<std::uint64_t>(ax.sn / std::gcd(ax.sn, ax.dn));
    const unsigned __int128 unitY = static_cast<std::uint64_t>(ay.sn / std::gcd(ay.sn, ay.dn));
    if (255 * unitY <= 0xFFFFFFFFu && 255 * unitX * unitY <= 0xFFFFFFFFFFFFFFFFu)
        StretchHalftone<std::uint32_t, std::uint64_t>(dst, src, ax, ay, tx, ty, rop);
    else
        StretchHalftone<std::uint64_t, unsigned __int128>(dst, src, ax, ay, tx, ty, rop);
}

// A private copy of a bitmap, for stretching a bitmap onto itself.
std::unique_ptr<BitmapObject> Snapshot(const BitmapObject& b) {
    auto copy = std::make_unique<BitmapObject>();
    copy->width = b.width;
    copy->height = b.height;
    copy->bpp = b.bpp;
    copy->topDown = b.topDown;
    copy->stride = b.stride;
    copy->table = b.table;
    copy->colors = b.colors;
    const std::size_t size = b.stride * static_cast<std::size_t>(b.height);
    copy->storage.reset(new BYTE[size]);
    std::memcpy(copy->storage.get(), b.bits, size);
    copy->bits = copy->storage.get();
    return copy;
}

}  // namespace

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop) {
    BitmapObject* d = TargetOf(dst);
    if (!d) return 0;
    const int mode = LiveDC(dst)->stretchMode;
    if (!RopUsesSource(Rop3(rop))) {
        Axis ax, ay;
        if (w == 0 || h == 0 || !MakeAxis(x, w, 0, 1, d->width, ax) || !MakeAxis(y, h, 0, 1, d->height, ay)) return 1;
        CopyRect(*d, ax.d0, ay.d0, nullptr, 0, 0, ax.dn, ay.dn, rop);
        return 1;
    }
    BitmapObject* s = TargetOf(src);
    if (!s) return 0;
    if (w == 0 || h == 0 || wSrc == 0 || hSrc == 0) return 1;
    Axis ax, ay;
    if (!MakeAxis(x, w, xSrc, wSrc, d->width, ax) || !MakeAxis(y, h, ySrc, hSrc, d->height, ay)) return 1;
    if (ax.dn == ax.sn && ay.dn == ay.sn && !ax.flip && !ay.flip) {
        CopyRect(*d, ax.d0, ay.d0, s, ax.s0, ay.s0, ax.dn, ay.dn, rop);
        return 1;
    }
    std::unique_ptr<BitmapObject> copy;
    if (s->bits == d->bits) {
        copy = Snapshot(*s);
        s = copy.get();
    }
    if (mode != HALFTONE) {
        StretchNearest(*d, *s, ax, ay, rop);
        return 1;
    }
    const bool exactHalf = ax.sn == 2 * ax.dn && ay.sn == 2 * ay.dn && !ax.flip && !ay.flip;
    const bool inside = ax.s0 >= 0 && ax.s0 + ax.sn <= s->width && ay.s0 >= 0 && ay.s0 + ay.sn <= s->height;
    if (exactHalf && inside && s->bpp == 24 && d->bpp == 24 && Rop3(rop) == 0xCC) {
        HalveBgr24(*d, *s, ax, ay);
    } else {
        StretchHalftone(*d, *s, ax, ay, rop);
    }
    return 1;
}

}  // namespace gdi
