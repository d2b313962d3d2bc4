// StretchBlt and the stretch modes; the algorithms are in StretchColorOnColor.cpp and
// StretchHalftone.cpp.
#include "platform/gdi/Stretch.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace gdi {

// Stores a device context's stretch mode and picks the path a StretchBlt call takes. Each side of
// the call is normalised and clipped into an Axis. Same-size unflipped copies and source-free
// operations go to CopyRect, the rest to StretchHalftone or StretchNearest by the destination's
// mode.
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

// One side of a stretch from the call's extents; false when none of its destination pixels lies
// inside the destination bitmap.
bool MakeAxis(int d, int dn, int s, int sn, LONG dstSize, Axis& a) {
    // Widened before adding or negating, so an extent of INT_MIN cannot overflow. With d = 10 and
    // dn = -4 this gives d0 = 6, dn = 4.
    a.d0 = dn < 0 ? static_cast<std::int64_t>(d) + dn : d;
    a.dn = dn < 0 ? -static_cast<std::int64_t>(dn) : dn;
    a.s0 = sn < 0 ? static_cast<std::int64_t>(s) + sn : s;
    a.sn = sn < 0 ? -static_cast<std::int64_t>(sn) : sn;
    // Two negative extents cancel out: only differing signs mirror the picture.
    a.flip = (dn < 0) != (sn < 0);
    // Only lo and hi are clipped; d0 and dn stay whole because they set the scale.
    a.lo = std::max<std::int64_t>(a.d0, 0);
    a.hi = std::min<std::int64_t>(a.d0 + a.dn, dstSize);
    return a.lo < a.hi;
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
    copy->storage = AllocatePixels(size);
    if (!copy->storage) return nullptr;
    std::memcpy(copy->storage.get(), b.bits, size);
    copy->bits = copy->storage.get();
    return copy;
}

}  // namespace

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop) {
    BitmapObject* d = TargetOf(dst);
    if (!d) return 0;
    const int mode = LiveDC(dst)->stretchMode;
    // The source DC is not looked at here, so it may be null; 0, 1 is a placeholder source side.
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
    // Compares pixel memory, since writing the destination would change source pixels still to be
    // read. `copy` is declared outside this block to outlive the stretch.
    if (s->bits == d->bits) {
        copy = Snapshot(*s);
        if (!copy) return 0;
        s = copy.get();
    }
    if (mode == HALFTONE)
        StretchHalftone(*d, *s, ax, ay, rop);
    else
        StretchNearest(*d, *s, ax, ay, rop);
    return 1;
}

}  // namespace gdi
