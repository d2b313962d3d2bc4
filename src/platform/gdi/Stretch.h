#pragma once
// Inside of StretchBlt: what its two algorithms share, and the algorithms themselves, the
// nearest pixel (StretchColorOnColor.cpp, every mode but HALFTONE) and the area-weighted
// average of HALFTONE (StretchHalftone.cpp).
#include "platform/gdi/GdiInternal.h"

#include <cstdint>

namespace gdi {

// One side of a stretch after normalising negative extents: destination [d0, d0 + dn) maps onto
// source [s0, s0 + sn), reversed when `flip`.
struct Axis {
    std::int64_t d0 = 0, dn = 0, s0 = 0, sn = 0;
    bool flip = false;
    std::int64_t lo = 0, hi = 0;  // destination pixels actually drawn (clipped)
};

// Position of destination pixel i (absolute) inside the unflipped destination span.
inline std::int64_t Local(const Axis& a, std::int64_t i) {
    const std::int64_t li = i - a.d0;
    return a.flip ? a.dn - 1 - li : li;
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
    bool Direct24() const { return direct24_; }

private:
    BitmapObject& dst_;
    Converter convert_;
    BYTE rop3_;
    std::uint32_t mask_;
    std::uint32_t pattern_;
    bool direct24_;
};

// The drawn destination pixels of dst from the source pixels nearest to them.
void StretchNearest(BitmapObject& dst, const BitmapObject& src, const Axis& ax, const Axis& ay, DWORD rop);
// The drawn destination pixels of dst as the area-weighted average of the source pixels they cover.
void StretchHalftone(BitmapObject& dst, const BitmapObject& src, const Axis& ax, const Axis& ay, DWORD rop);

}  // namespace gdi
