// Colour matching, BitBlt, PlgBlt and single pixels.
#include "platform/gdi/GdiInternal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace gdi {

// --- colour matching ------------------------------------------------------------------------

NearestEntry::NearestEntry(const RGBQUAD* table, UINT count) {
    colours_.reserve(count);
    for (UINT i = 0; i < count; ++i) colours_.push_back(QuadToRgb(table[i]));
    greyRamp_ = count == 256;
    // The flag survives only if entry i is exactly grey i, so entry 5 must be 0x050505; the first
    // mismatch ends the check.
    for (UINT i = 0; i < count && greyRamp_; ++i) greyRamp_ = colours_[i] == i * 0x010101u;
}

// Returns the index with the least squared distance in red, green and blue. With candidates null,
// k itself is the index and the first n entries are scanned; with n zero the result is 0.
std::uint32_t NearestEntry::SearchAmong(std::uint32_t rgb, const std::uint32_t* candidates, std::size_t n) const {
    const int b = static_cast<int>(rgb & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF),
              r = static_cast<int>((rgb >> 16) & 0xFF);
    std::uint32_t best = 0;
    // Larger than the greatest possible distance, 3 * 255 * 255 = 195075, so the first entry
    // examined replaces it.
    int bestDist = 1 << 30;
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t i = candidates ? candidates[k] : static_cast<std::uint32_t>(k);
        const std::uint32_t c = colours_[i];
        const int db = static_cast<int>(c & 0xFF) - b, dg = static_cast<int>((c >> 8) & 0xFF) - g,
                  dr = static_cast<int>((c >> 16) & 0xFF) - r;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDist) {  // strict: among equals the lowest index wins (candidates are ascending)
            bestDist = d;
            best = i;
            if (d == 0) break;
        }
    }
    return best;
}

// Scans the whole table at first. A table of more than 16 colours gets a grid once more than 256
// searches have been counted, since building it costs 4096 passes over the table; after that a
// search reads one cell's candidates.
std::uint32_t NearestEntry::Search(std::uint32_t rgb) {
    if (cellFirst_.empty() && colours_.size() > 16 && ++misses_ > 256) BuildGrid();
    if (cellFirst_.empty()) return SearchAmong(rgb, nullptr, colours_.size());
    // The top four bits of each channel pick the cell, in the same order as BuildGrid unpacks
    // them: 0x12A4F0 gives 1, A and F, so cell 0x1AF.
    const std::uint32_t cell = (((rgb >> 20) & 0xF) << 8) | (((rgb >> 12) & 0xF) << 4) | ((rgb >> 4) & 0xF);
    return SearchAmong(rgb, cellEntries_.data() + cellFirst_[cell], cellFirst_[cell + 1] - cellFirst_[cell]);
}

// Splits the colour cube into 4096 cells of 16 values a side and lists for each the entries that
// can win there. The lists lie end to end in cellEntries_; cell k owns the range from
// cellFirst_[k] up to cellFirst_[k + 1].
void NearestEntry::BuildGrid() {
    // An entry can be nearest to some colour of a cell only if its least distance to the cell is
    // no more than the smallest greatest distance of any entry to that cell.
    auto channel = [](std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    // Distance from v to the nearest and, below, the farthest value in lo..lo + 15. For v = 40 and
    // lo = 16 these are 9 and 24.
    auto minGap = [](int v, int lo) { return v < lo ? lo - v : (v > lo + 15 ? v - (lo + 15) : 0); };
    auto maxGap = [](int v, int lo) { return std::max(std::abs(v - lo), std::abs(v - (lo + 15))); };
    cellFirst_.assign(4097, 0);
    std::vector<int> lower(colours_.size());
    for (std::uint32_t cell = 0; cell < 4096; ++cell) {
        const int r0 = static_cast<int>((cell >> 8) & 0xF) * 16, g0 = static_cast<int>((cell >> 4) & 0xF) * 16,
                  b0 = static_cast<int>(cell & 0xF) * 16;
        int bound = 1 << 30;
        for (std::size_t i = 0; i < colours_.size(); ++i) {
            const std::uint32_t c = colours_[i];
            const int r = channel(c, 16), g = channel(c, 8), b = channel(c, 0);
            const int hiR = maxGap(r, r0), hiG = maxGap(g, g0), hiB = maxGap(b, b0);
            const int loR = minGap(r, r0), loG = minGap(g, g0), loB = minGap(b, b0);
            bound = std::min(bound, hiR * hiR + hiG * hiG + hiB * hiB);
            lower[i] = loR * loR + loG * loG + loB * loB;
        }
        cellFirst_[cell] = static_cast<std::uint32_t>(cellEntries_.size());
        // Indices are added in ascending order, which keeps SearchAmong's choice among equal
        // distances the same as in a full scan. This needs the final bound, hence a second pass.
        for (std::size_t i = 0; i < colours_.size(); ++i)
            if (lower[i] <= bound) cellEntries_.push_back(static_cast<std::uint32_t>(i));
    }
    // Closing offset, so that cell 4095 also finds its end at cell + 1.
    cellFirst_[4096] = static_cast<std::uint32_t>(cellEntries_.size());
}

Converter::Converter(const BitmapObject& src, const BitmapObject& dst) : src_(src), dst_(dst) {
    // Must come before the lookup table is filled, because FromRgb uses nearest_ for an indexed
    // destination.
    if (dst.Indexed()) nearest_ = std::make_unique<NearestEntry>(dst.table.data(), std::max<UINT>(dst.colors, 1));
    if (src.bpp == dst.bpp) {
        // Equal depth is enough without a colour table. With one, the counts and colours must
        // agree too, as an index means nothing without its table; the reserved byte is not
        // compared.
        const bool sameTable = !src.Indexed() ||
                               (src.colors == dst.colors &&
                                std::equal(src.table.begin(), src.table.begin() + src.colors, dst.table.begin(),
                                           [](const RGBQUAD& a, const RGBQUAD& b) {
                                               return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen &&
                                                      a.rgbRed == b.rgbRed;
                                           }));
        if (sameTable) {
            kind_ = Kind::Identity;
            return;
        }
    }
    if (src.Indexed()) {
        // Matching each possible index once here saves a nearest-colour search for every pixel
        // later.
        for (std::uint32_t i = 0; i < 256; ++i) lut_[i] = FromRgb(ValueToRgb(src, i));
        kind_ = Kind::Lookup;
    }
}

// Turns 0xRRGGBB into a raw pixel value of the destination: a table index up to 8 bits, a packed
// 5-5-5 value at 16, the colour itself otherwise.
std::uint32_t Converter::FromRgb(std::uint32_t rgb) {
    switch (dst_.bpp) {
    case 1:
    case 4:
    case 8: return (*nearest_)(rgb);
    case 16: {
        // Each channel drops its low three bits: 0xFF8040 becomes 31, 16 and 8, packed as 0x7E08.
        const std::uint32_t b = (rgb & 0xFF) >> 3, g = ((rgb >> 8) & 0xFF) >> 3, r = ((rgb >> 16) & 0xFF) >> 3;
        return (r << 10) | (g << 5) | b;
    }
    default: return rgb & 0xFFFFFFu;
    }
}

// --- rectangle copy -------------------------------------------------------------------------

namespace {

// Shrinks a span [d, d + len) so that it lies inside [0, dstSize) and its partner span
// [s, s + len) inside [0, srcSize); false when nothing is left.
bool ClipSpan(std::int64_t& d, std::int64_t& s, std::int64_t& len, std::int64_t dstSize, std::int64_t srcSize) {
    // Both starts move together so that pixels stay paired: d = -3, s = 5, len = 10 becomes d = 0,
    // s = 8, len = 7. The next line can only raise d, so it stays nonnegative.
    if (d < 0) { s -= d; len += d; d = 0; }
    if (s < 0) { d -= s; len += s; s = 0; }
    len = std::min({len, dstSize - d, srcSize - s});
    return len > 0;
}

// Compares pixel memory, not rectangles, so two separate areas of one bitmap also count as
// overlapping.
bool Overlaps(const BitmapObject& a, const BitmapObject* b) { return b && a.bits == b->bits; }

}  // namespace

// Clips both rectangles together, then takes a row copy when formats match and the operation is a
// plain copy, or else combines pixel by pixel. Clipping comes first because the row and pixel
// accesses below do no bounds checks.
void CopyRect(BitmapObject& dst, std::int64_t dx, std::int64_t dy, const BitmapObject* src, std::int64_t sx,
              std::int64_t sy, std::int64_t w, std::int64_t h, DWORD rop) {
    const BYTE rop3 = Rop3(rop);
    const bool usesSrc = RopUsesSource(rop3);
    if (usesSrc && !src) return;
    if (usesSrc) {
        if (!ClipSpan(dx, sx, w, dst.width, src->width) || !ClipSpan(dy, sy, h, dst.height, src->height)) return;
    } else {
        // Without a source, a partner span of 2^40 pixels leaves the destination as the sole
        // limit.
        std::int64_t ignoredX = 0, ignoredY = 0;
        const std::int64_t big = std::int64_t{1} << 40;
        if (!ClipSpan(dx, ignoredX, w, dst.width, big) || !ClipSpan(dy, ignoredY, h, dst.height, big)) return;
    }

    // Same format, plain copy: whole bytes per row.
    if (usesSrc && rop3 == 0xCC && dst.bpp >= 8 && Converter(*src, dst).Identity()) {
        const std::size_t bytesPerPixel = dst.bpp / 8;
        const std::size_t rowBytes = static_cast<std::size_t>(w) * bytesPerPixel;
        // Moving rows from sy = 0 to dy = 2 in ascending order would overwrite row 2 before it was
        // read, so the last row goes first.
        const bool upwards = Overlaps(dst, src) && dy > sy;  // copy the lowest row first
        for (std::int64_t i = 0; i < h; ++i) {
            const std::int64_t r = upwards ? h - 1 - i : i;
            BYTE* d = dst.Row(static_cast<LONG>(dy + r)) + static_cast<std::size_t>(dx) * bytesPerPixel;
            const BYTE* s = src->Row(static_cast<LONG>(sy + r)) + static_cast<std::size_t>(sx) * bytesPerPixel;
            // With dy equal to sy, source and destination bytes can overlap within a row, which
            // memcpy would not allow.
            std::memmove(d, s, rowBytes);
        }
        return;
    }

    // General path, pixel by pixel. An overlapping source is read from a snapshot first.
    std::vector<std::uint32_t> snapshot;
    // Holds raw source values, converted later in the loop. After clipping w and h are positive,
    // so an empty snapshot reliably means the source is read directly.
    if (usesSrc && Overlaps(dst, src)) {
        snapshot.resize(static_cast<std::size_t>(w * h));
        for (std::int64_t r = 0; r < h; ++r) {
            const BYTE* row = src->Row(static_cast<LONG>(sy + r));
            for (std::int64_t c = 0; c < w; ++c)
                snapshot[static_cast<std::size_t>(r * w + c)] = GetValue(row, static_cast<LONG>(sx + c), src->bpp);
        }
    }
    // With no source, the destination stands in for it, as the converter is then needed just for
    // the pattern colour.
    const BitmapObject& srcFormat = src ? *src : dst;
    Converter convert(srcFormat, dst);
    const std::uint32_t mask = ValueMask(dst.bpp);
    // White in the destination's format; for an indexed bitmap that is the index of the entry
    // nearest white, not necessarily all ones.
    const std::uint32_t pattern = convert.FromRgb(0xFFFFFFu);
    const bool usesDst = RopUsesDest(rop3);
    for (std::int64_t r = 0; r < h; ++r) {
        BYTE* drow = dst.Row(static_cast<LONG>(dy + r));
        const BYTE* srow = (usesSrc && snapshot.empty()) ? src->Row(static_cast<LONG>(sy + r)) : nullptr;
        for (std::int64_t c = 0; c < w; ++c) {
            std::uint32_t s = 0;
            if (usesSrc) {
                const std::uint32_t v = snapshot.empty() ? GetValue(srow, static_cast<LONG>(sx + c), src->bpp)
                                                         : snapshot[static_cast<std::size_t>(r * w + c)];
                // Conversion precedes the raster operation, which therefore combines raw
                // destination values; in an indexed bitmap those are indices, not colours.
                s = convert(v);
            }
            const LONG x = static_cast<LONG>(dx + c);
            const std::uint32_t d = usesDst ? GetValue(drow, x, dst.bpp) : 0;
            const std::uint32_t out = rop3 == 0xCC ? s : ApplyRop(rop3, pattern, s, d);
            // Operations with NOT can set bits above the pixel's depth. The mask removes them:
            // inverting 4-bit index 5 stores 10.
            SetValue(drow, x, dst.bpp, out & mask);
        }
    }
}

BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop) {
    BitmapObject* d = TargetOf(dst);
    if (!d) return 0;
    const bool usesSrc = RopUsesSource(Rop3(rop));
    BitmapObject* s = nullptr;
    // The source context is looked up only when the operation reads it, so a null src is accepted
    // for fills such as PATCOPY.
    if (usesSrc) {
        s = TargetOf(src);
        if (!s) return 0;
    }
    // An empty or negative extent succeeds without drawing, but only after the contexts have been
    // checked.
    if (cx <= 0 || cy <= 0) return 1;
    CopyRect(*d, x, y, s, x1, y1, cx, cy, rop);
    return 1;
}

// --- single pixels --------------------------------------------------------------------------

COLORREF GetPixel(HDC hdc, int x, int y) {
    BitmapObject* b = TargetOf(hdc);
    if (!b || x < 0 || y < 0 || x >= b->width || y >= b->height) return CLR_INVALID;
    const std::uint32_t rgb = ValueToRgb(*b, GetValue(b->Row(y), x, b->bpp));
    // Pixel colours here carry red in the high byte while COLORREF carries it in the low one:
    // 0xFF8000 is returned as 0x0080FF.
    return RGB(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    BitmapObject* b = TargetOf(hdc);
    if (!b || x < 0 || y < 0 || x >= b->width || y >= b->height) return CLR_INVALID;
    // Used for FromRgb alone. On an indexed bitmap this builds a colour matcher on every call, so
    // setting many pixels this way is costly.
    Converter convert(*b, *b);
    const std::uint32_t rgb = static_cast<std::uint32_t>(GetBValue(color)) |
                              (static_cast<std::uint32_t>(GetGValue(color)) << 8) |
                              (static_cast<std::uint32_t>(GetRValue(color)) << 16);
    SetValue(b->Row(y), x, b->bpp, convert.FromRgb(rgb));
    // Reading back reports the colour actually stored, which can differ from the request after
    // matching or 5-5-5 rounding.
    return GetPixel(hdc, x, y);
}

// --- PlgBlt ---------------------------------------------------------------------------------

namespace {

using Wide = __int128;  // products of coordinates near 2^31 need more than 64 bits

// Rounds towards minus infinity, where C++ division rounds towards zero. -1 / 4 must give -1,
// which the range test rejects; 0 would draw a pixel just outside the parallelogram.
Wide FloorDiv(Wide a, Wide b) {
    if (b < 0) { a = -a; b = -b; }
    const Wide q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

}  // namespace

// Works backwards: visits each destination pixel in the parallelogram's clipped bounding box and
// solves for the source pixel under its centre, so the result has no holes when enlarged or
// rotated.
BOOL PlgBlt(HDC dst, const POINT* lpPoint, HDC src, int xSrc, int ySrc, int width, int height, HBITMAP hbmMask,
            int, int) {
    BitmapObject* d = TargetOf(dst);
    BitmapObject* s = TargetOf(src);
    if (!d || !s || !lpPoint || hbmMask || width <= 0 || height <= 0) return 0;
    // Destination point D = P0 + a * u/W + b * v/H for source offsets (u, v) in the rectangle.
    const Wide p0x = lpPoint[0].x, p0y = lpPoint[0].y;
    const Wide ax = lpPoint[1].x - p0x, ay = lpPoint[1].y - p0y;
    const Wide bx = lpPoint[2].x - p0x, by = lpPoint[2].y - p0y;
    const Wide det = ax * by - ay * bx;
    // The three points lie on one line, so the shape has no area and the mapping cannot be
    // inverted.
    if (det == 0) return 0;
    // The fourth corner is implied by the other three, P0 + a + b; the extremes of all four bound
    // the loops.
    const Wide xs[4] = {p0x, p0x + ax, p0x + bx, p0x + ax + bx};
    const Wide ys[4] = {p0y, p0y + ay, p0y + by, p0y + ay + by};
    const std::int64_t left = static_cast<std::int64_t>(std::max<Wide>(0, *std::min_element(xs, xs + 4)));
    const std::int64_t right = static_cast<std::int64_t>(std::min<Wide>(d->width, *std::max_element(xs, xs + 4)));
    const std::int64_t top = static_cast<std::int64_t>(std::max<Wide>(0, *std::min_element(ys, ys + 4)));
    const std::int64_t bottom = static_cast<std::int64_t>(std::min<Wide>(d->height, *std::max_element(ys, ys + 4)));
    if (left >= right || top >= bottom) return 1;

    // Read the part of the source rectangle inside its bitmap first: source and destination may
    // be the same bitmap.
    const std::int64_t u0 = std::max<std::int64_t>(0, -static_cast<std::int64_t>(xSrc));
    const std::int64_t u1 = std::min<std::int64_t>(width, static_cast<std::int64_t>(s->width) - xSrc);
    const std::int64_t v0 = std::max<std::int64_t>(0, -static_cast<std::int64_t>(ySrc));
    const std::int64_t v1 = std::min<std::int64_t>(height, static_cast<std::int64_t>(s->height) - ySrc);
    if (u0 >= u1 || v0 >= v1) return 1;
    const std::int64_t cols = u1 - u0;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(cols * (v1 - v0)));
    for (std::int64_t v = v0; v < v1; ++v) {
        const BYTE* row = s->Row(static_cast<LONG>(ySrc + v));
        for (std::int64_t u = u0; u < u1; ++u)
            pixels[static_cast<std::size_t>((v - v0) * cols + (u - u0))] = GetValue(row, static_cast<LONG>(xSrc + u), s->bpp);
    }
    Converter convert(*s, *d);
    // Pixel centres, doubled to stay in integers: (2x + 1, 2y + 1) / 2.
    const Wide det2 = 2 * det;
    for (std::int64_t y = top; y < bottom; ++y) {
        BYTE* row = d->Row(static_cast<LONG>(y));
        // Twice the distance of the pixel's centre from P0, matching the doubled determinant.
        const Wide ry = 2 * static_cast<Wide>(y) + 1 - 2 * p0y;
        for (std::int64_t x = left; x < right; ++x) {
            const Wide rx = 2 * static_cast<Wide>(x) + 1 - 2 * p0x;
            // Fractions along a and b are nu / det2 and nv / det2.
            const Wide nu = rx * by - ry * bx;
            const Wide nv = ax * ry - ay * rx;
            // With P0 at the origin, a = (4, 0), b = (0, 2) and width 8, pixel (1, 0) has rx = 3,
            // ry = 1, nu = 6 and det2 = 16, so u = 48 / 16 = 3.
            const Wide u = FloorDiv(nu * width, det2);
            const Wide v = FloorDiv(nv * height, det2);
            // The bounding box also covers pixels outside the parallelogram, and some offsets lie
            // outside the source bitmap; both keep their old destination value.
            if (u < u0 || u >= u1 || v < v0 || v >= v1) continue;
            // The saved pixels start at (u0, v0), so both offsets are taken relative to that
            // corner.
            const std::size_t i = static_cast<std::size_t>((static_cast<std::int64_t>(v) - v0) * cols + (static_cast<std::int64_t>(u) - u0));
            SetValue(row, static_cast<LONG>(x), d->bpp, convert(pixels[i]));
        }
    }
    return 1;
}

}  // namespace gdi
