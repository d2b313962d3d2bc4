// StretchBlt's nearest pixel, the algorithm of every stretch mode but HALFTONE.
#include <cstring>
#include <vector>

#include "platform/gdi/Stretch.h"

namespace gdi {
namespace {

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

}  // namespace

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

}  // namespace gdi
