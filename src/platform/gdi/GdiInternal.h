#pragma once
// Inside of the drawing layer: the objects behind the handles, pixel access by depth, colour
// conversion between formats, and the clipped rectangle copy that BitBlt and GetDIBits share.
#include "platform/gdi/Gdi.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace gdi {

// Releases pixel memory made by AllocatePixels.
struct PixelRelease {
    void operator()(BYTE* p) const noexcept { std::free(p); }
};
using PixelStorage = std::unique_ptr<BYTE[], PixelRelease>;
// Zero-filled pixel memory of `bytes` bytes, null when there is none.
PixelStorage AllocatePixels(std::size_t bytes);

// Pixels of one bitmap. `bits` may point into memory the object does not own (a view over a
// caller's buffer, used by GetDIBits).
struct BitmapObject {
    LONG width = 0;
    LONG height = 0;             // always positive
    WORD bpp = 0;
    bool topDown = false;
    bool stock = false;
    std::size_t stride = 0;
    BYTE* bits = nullptr;
    PixelStorage storage;
    std::array<RGBQUAD, 256> table{};
    UINT colors = 0;             // entries of `table` in use (0 above depth 8)
    DeviceContext* selectedInto = nullptr;

    // Row y counted from the top of the picture.
    BYTE* Row(LONG y) const {
        const std::size_t memRow = topDown ? static_cast<std::size_t>(y) : static_cast<std::size_t>(height - 1 - y);
        return bits + memRow * stride;
    }
    bool Indexed() const { return bpp <= 8; }
};

struct DeviceContext {
    bool reference = false;      // a screen reference context: nothing selected, nothing drawn
    bool fromGetDC = false;      // released with ReleaseDC, not DeleteDC
    BitmapObject* bitmap = nullptr;
    int stretchMode = BLACKONWHITE;
};

// Registry checks (lock held inside). Null when the handle is not a live object of that kind.
BitmapObject* LiveBitmap(const void* h);
DeviceContext* LiveDC(const void* h);
// The bitmap a context draws into, null for a bad context or a reference context.
BitmapObject* TargetOf(HDC hdc);

// True when a test has made SetStretchBltMode refuse this mode.
bool StretchModeRefused(int mode);

// --- pixel values -----------------------------------------------------------------------------
// A pixel "value" is what the format stores: an index for depths up to 8, a 5-5-5 word for 16,
// 0x00RRGGBB for 24 and the whole word for 32. Colours travel as 0x00RRGGBB (blue in the low byte,
// as the bytes lie in memory).

inline std::uint32_t GetValue(const BYTE* row, LONG x, WORD bpp) {
    switch (bpp) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    case 8: return row[x];
    case 16: return static_cast<std::uint32_t>(row[2 * x]) | (static_cast<std::uint32_t>(row[2 * x + 1]) << 8);
    case 24: {
        const BYTE* p = row + 3 * static_cast<std::size_t>(x);
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16);
    }
    default: {
        const BYTE* p = row + 4 * static_cast<std::size_t>(x);
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    }
}

inline void SetValue(BYTE* row, LONG x, WORD bpp, std::uint32_t v) {
    switch (bpp) {
    case 1: {
        const BYTE bit = static_cast<BYTE>(0x80u >> (x & 7));
        row[x >> 3] = static_cast<BYTE>((v & 1u) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
        break;
    }
    case 4:
        if (x & 1) row[x >> 1] = static_cast<BYTE>((row[x >> 1] & 0xF0u) | (v & 0x0Fu));
        else row[x >> 1] = static_cast<BYTE>((row[x >> 1] & 0x0Fu) | ((v & 0x0Fu) << 4));
        break;
    case 8: row[x] = static_cast<BYTE>(v); break;
    case 16:
        row[2 * x] = static_cast<BYTE>(v);
        row[2 * x + 1] = static_cast<BYTE>(v >> 8);
        break;
    case 24: {
        BYTE* p = row + 3 * static_cast<std::size_t>(x);
        p[0] = static_cast<BYTE>(v);
        p[1] = static_cast<BYTE>(v >> 8);
        p[2] = static_cast<BYTE>(v >> 16);
        break;
    }
    default: {
        BYTE* p = row + 4 * static_cast<std::size_t>(x);
        p[0] = static_cast<BYTE>(v);
        p[1] = static_cast<BYTE>(v >> 8);
        p[2] = static_cast<BYTE>(v >> 16);
        p[3] = static_cast<BYTE>(v >> 24);
        break;
    }
    }
}

// Bits a value of this depth has.
inline std::uint32_t ValueMask(WORD bpp) {
    switch (bpp) {
    case 1: return 0x1u;
    case 4: return 0xFu;
    case 8: return 0xFFu;
    case 16: return 0x7FFFu;
    case 24: return 0xFFFFFFu;
    default: return 0xFFFFFFFFu;
    }
}

inline std::uint32_t QuadToRgb(const RGBQUAD& q) {
    return static_cast<std::uint32_t>(q.rgbBlue) | (static_cast<std::uint32_t>(q.rgbGreen) << 8) |
           (static_cast<std::uint32_t>(q.rgbRed) << 16);
}

// Colour of a value of bitmap bm.
inline std::uint32_t ValueToRgb(const BitmapObject& bm, std::uint32_t v) {
    switch (bm.bpp) {
    case 1:
    case 4:
    case 8: return QuadToRgb(bm.table[v & 0xFFu]);
    case 16: {
        const std::uint32_t r = (v >> 10) & 31u, g = (v >> 5) & 31u, b = v & 31u;
        return ((b << 3) | (b >> 2)) | (((g << 3) | (g >> 2)) << 8) | (((r << 3) | (r >> 2)) << 16);
    }
    default: return v & 0xFFFFFFu;
    }
}

// Nearest entry of a colour table (squared distance in RGB; ties go to the lower index), with a
// small exact cache since pictures repeat their colours.
class NearestEntry {
public:
    NearestEntry(const RGBQUAD* table, UINT count);
    std::uint32_t operator()(std::uint32_t rgb) {
        if (greyRamp_) {
            // Entry i is (i, i, i): the nearest is the rounded mean (a third never ties).
            return ((rgb & 0xFF) + ((rgb >> 8) & 0xFF) + ((rgb >> 16) & 0xFF) + 1) / 3;
        }
        if (cache_.empty()) cache_.resize(kSlots);  // made on first use: SetPixel needs one colour
        Slot& s = cache_[(rgb ^ (rgb >> 12)) & (kSlots - 1)];
        if (s.key != rgb) {
            s.key = rgb;
            s.index = Search(rgb);
        }
        return s.index;
    }

private:
    static constexpr std::size_t kSlots = 4096;
    struct Slot {
        std::uint32_t key = 0xFFFFFFFFu;  // no colour has the top byte set
        std::uint32_t index = 0;
    };
    std::uint32_t Search(std::uint32_t rgb);
    std::uint32_t SearchAmong(std::uint32_t rgb, const std::uint32_t* candidates, std::size_t n) const;
    void BuildGrid();
    std::vector<std::uint32_t> colours_;
    std::vector<Slot> cache_;
    // After many misses: per 16x16x16 cell of colour space, the only entries that can be nearest.
    std::size_t misses_ = 0;
    bool greyRamp_ = false;
    std::vector<std::uint32_t> cellFirst_;
    std::vector<std::uint32_t> cellEntries_;
};

// Turns values of one bitmap into values of another (same colour, or the nearest one).
class Converter {
public:
    Converter(const BitmapObject& src, const BitmapObject& dst);
    bool Identity() const { return kind_ == Kind::Identity; }
    std::uint32_t operator()(std::uint32_t v) {
        switch (kind_) {
        case Kind::Identity: return v;
        case Kind::Lookup: return lut_[v & 0xFFu];
        default: return FromRgb(ValueToRgb(src_, v));
        }
    }
    // Value of a colour in the destination format.
    std::uint32_t FromRgb(std::uint32_t rgb);

private:
    enum class Kind { Identity, Lookup, General };
    const BitmapObject& src_;
    const BitmapObject& dst_;
    Kind kind_ = Kind::General;
    std::array<std::uint32_t, 256> lut_{};
    std::unique_ptr<NearestEntry> nearest_;
};

// Applies a ternary raster operation bitwise (pattern, source, destination values).
inline std::uint32_t ApplyRop(BYTE rop3, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    std::uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if ((rop3 >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}
inline BYTE Rop3(DWORD rop) { return static_cast<BYTE>((rop >> 16) & 0xFFu); }
inline bool RopUsesSource(BYTE rop3) { return (((rop3 >> 2) ^ rop3) & 0x33) != 0; }
inline bool RopUsesDest(BYTE rop3) { return (((rop3 >> 1) ^ rop3) & 0x55) != 0; }

// Copies a w x h rectangle from (sx, sy) of src to (dx, dy) of dst with a raster operation,
// clipped to both bitmaps; src may be null when the operation does not read it.
void CopyRect(BitmapObject& dst, std::int64_t dx, std::int64_t dy, const BitmapObject* src, std::int64_t sx,
              std::int64_t sy, std::int64_t w, std::int64_t h, DWORD rop);

// A non-owning bitmap over a caller's buffer in the format of a header; false for a bad header.
bool MakeView(const BITMAPINFO& bmi, void* bits, LONG rows, BitmapObject& view);
// Checks a header and gives the depth, width, height and row size it describes.
bool ReadHeader(const BITMAPINFOHEADER& h, LONG& width, LONG& height, bool& topDown, std::size_t& stride);

}  // namespace gdi
