#pragma once
// A small drawing layer in the shape of the Windows GDI calls the program was designed against:
// memory device contexts, DIB sections, colour tables and blits. Plain C++, no toolkit.
//
// Coordinates are device coordinates: x to the right, y downwards, (0, 0) the top-left pixel of
// the bitmap selected into a context. DIB sections with a positive height store their rows
// bottom row first; every row is padded to a multiple of 4 bytes; 24-bit pixels are blue, green,
// red. Failed calls return 0 / false / a null handle and leave nothing half-built. Rectangles
// reaching outside a bitmap are clipped; no call reads or writes outside its bitmaps.
// Handles are checked: a stale or foreign handle makes the call fail instead of crashing.
// The layer keeps one registry of live objects behind a mutex; drawing itself is unsynchronised,
// like GDI's own objects, so one context belongs to one thread at a time.
#include <cstddef>
#include <cstdint>

namespace gdi {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = std::uint32_t;
using BOOL = int;           // nonzero = success, 0 = failure (no TRUE/FALSE names: they are macros elsewhere)
using COLORREF = DWORD;     // 0x00BBGGRR, as built by RGB()

struct DeviceContext;       // opaque: a memory context or a screen-compatible reference context
struct BitmapObject;        // opaque: a DIB section
using HDC = DeviceContext*;
using HBITMAP = BitmapObject*;
using HGDIOBJ = void*;      // any selectable object; an HBITMAP converts to it implicitly
using HWND = void*;         // only the desktop window exists here

// One colour table entry: blue, green, red, reserved.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

// The standard 40-byte bitmap information header.
struct BITMAPINFOHEADER {
    DWORD biSize;           // 40
    LONG biWidth;           // pixels
    LONG biHeight;          // positive: bottom row first; negative: top row first
    WORD biPlanes;          // 1
    WORD biBitCount;        // 1, 4, 8, 16 (5-5-5), 24 or 32 (blue, green, red, unused)
    DWORD biCompression;    // BI_RGB only
    DWORD biSizeImage;      // may be 0; the layer computes it
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;        // 0 = 2^biBitCount entries for depths up to 8
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the header is the standard 40-byte record");

// Header plus a full 256-entry colour table (GDI declares one entry and lets callers overrun it;
// here the table is always big enough for every depth).
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
};

// The bitmap record GetObject fills.
struct BITMAP {
    LONG bmType;            // 0
    LONG bmWidth;
    LONG bmHeight;          // always positive
    LONG bmWidthBytes;      // bytes per row (padded to 4)
    WORD bmPlanes;          // 1
    WORD bmBitsPixel;
    void* bmBits;           // pixel memory of the DIB section
};

// What GetObject fills for a DIB section when given room for it: the bitmap record and the
// header of the section (biHeight negative for a top-down one).
struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    void* dshSection;
    DWORD dsOffset;
};

struct POINT {
    LONG x;
    LONG y;
};

// Header compression and colour usage.
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;  // colour tables hold RGB values (the only usage supported)
constexpr UINT DIB_PAL_COLORS = 1;  // refused

// Raster operations (ternary ROP codes; the pattern is the context's default white brush).
constexpr DWORD SRCCOPY = 0x00CC0020;      // dest = source
constexpr DWORD SRCPAINT = 0x00EE0086;     // dest = source OR dest
constexpr DWORD SRCAND = 0x008800C6;       // dest = source AND dest
constexpr DWORD SRCINVERT = 0x00660046;    // dest = source XOR dest
constexpr DWORD SRCERASE = 0x00440328;     // dest = source AND (NOT dest)
constexpr DWORD NOTSRCCOPY = 0x00330008;   // dest = NOT source
constexpr DWORD NOTSRCERASE = 0x001100A6;  // dest = NOT (source OR dest)
constexpr DWORD MERGECOPY = 0x00C000CA;    // dest = source AND pattern
constexpr DWORD MERGEPAINT = 0x00BB0226;   // dest = (NOT source) OR dest
constexpr DWORD PATCOPY = 0x00F00021;      // dest = pattern
constexpr DWORD PATPAINT = 0x00FB0A09;     // dest = pattern OR (NOT source) OR dest
constexpr DWORD PATINVERT = 0x005A0049;    // dest = pattern XOR dest
constexpr DWORD DSTINVERT = 0x00550009;    // dest = NOT dest
constexpr DWORD BLACKNESS = 0x00000042;    // dest = 0
constexpr DWORD WHITENESS = 0x00FF0062;    // dest = all ones

// Stretch modes for StretchBlt.
constexpr int BLACKONWHITE = 1;  // the default of a new context; sampled like COLORONCOLOR here
constexpr int WHITEONBLACK = 2;  // sampled like COLORONCOLOR here
constexpr int COLORONCOLOR = 3;  // nearest source pixel
constexpr int HALFTONE = 4;      // area-weighted average of the covered source pixels

// Object types for GetCurrentObject.
constexpr UINT OBJ_BITMAP = 7;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// --- contexts -----------------------------------------------------------------------------

// A memory context compatible with hdc, or with the screen when hdc is null; it starts with a
// 1x1 monochrome stock bitmap selected. Null on failure.
HDC CreateCompatibleDC(HDC hdc);
// A reference context for the screen; only the driver name "DISPLAY" is known. Release with DeleteDC.
HDC CreateDC(const char* driver, const char* device = nullptr, const char* output = nullptr,
             const void* initData = nullptr);
inline HDC CreateDCA(const char* driver, const char* device = nullptr, const char* output = nullptr,
                     const void* initData = nullptr) {
    return CreateDC(driver, device, output, initData);
}
// The desktop window (a fixed non-null value).
HWND GetDesktopWindow();
// A screen-compatible reference context of a window (only the desktop or null); release with ReleaseDC.
HDC GetDC(HWND hwnd);
// Releases a context obtained from GetDC; 1 on success, 0 otherwise.
int ReleaseDC(HWND hwnd, HDC hdc);
// Deletes a context made by CreateCompatibleDC or CreateDC; the selected bitmap survives.
BOOL DeleteDC(HDC hdc);

// --- bitmaps ------------------------------------------------------------------------------

// A DIB section from the header (and colour table for depths up to 8); *ppvBits receives the
// address of the pixel memory (zero-filled). hdc may be null. Null handle (and *ppvBits null)
// on failure: bad header, unsupported depth or compression, DIB_PAL_COLORS, a file section,
// an image bigger than 2^31 - 1 bytes, or no memory.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits,
                         void* hSection = nullptr, DWORD offset = 0);
// A bitmap in the format of the bitmap selected into hdc (the screen: 32 bits), black. Null on failure.
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// Selects a bitmap into a memory context; returns the previously selected one, null on failure
// (bad handles, a reference context, or a bitmap already selected into another context).
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
// The object of the given type (OBJ_BITMAP) selected into hdc, null if none.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
// Deletes a bitmap; fails while it is selected into a context. Stock objects are never deleted
// (the call succeeds and does nothing).
BOOL DeleteObject(HGDIOBJ h);
// Fills a BITMAP record (cb >= sizeof(BITMAP)); returns the bytes written, 0 on failure.
// With pv null returns sizeof(BITMAP).
int GetObject(HGDIOBJ h, int cb, void* pv);
inline int GetObjectA(HGDIOBJ h, int cb, void* pv) { return GetObject(h, cb, pv); }

// Copies rows of hbm into bits in the format described by pbmi (rows counted from the bottom,
// as in a bottom-up DIB; a negative height asks for top-down rows). For a destination of depth up
// to 8: when the bitmap has the same depth and a colour table, the indices are copied and the
// bitmap's table is written into pbmi->bmiColors; otherwise pbmi's own table is kept and every
// pixel becomes the nearest entry of it. With bits null only the header is completed (size of
// image, and for a bitmap with a table its colours). Returns the number of rows copied (for bits
// null: the bitmap's height), 0 on failure.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, void* bits, BITMAPINFO* pbmi, UINT usage);

// Colour table of the DIB section selected into hdc: entries read / written, 0 when it has none.
UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors);
UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors);

// --- pixels and transfers -------------------------------------------------------------------

// One pixel as a colour; CLR_INVALID outside the bitmap or on a bad context.
COLORREF GetPixel(HDC hdc, int x, int y);
// Sets one pixel to the nearest colour the bitmap holds; returns that colour, CLR_INVALID on failure.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);

// Transfers cx x cy pixels from (x1, y1) of src to (x, y) of dst with a raster operation.
// Colours are converted when formats differ (to a colour table: the nearest entry; identical
// tables copy indices). src may be null for operations that do not read it. Source and
// destination may overlap. Both contexts must have a bitmap selected.
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop);
// Scales the source rectangle into the destination rectangle under dst's stretch mode. A negative
// width or height on one side mirrors the picture; a rectangle with a negative extent covers
// [x + w, x) (so x = width, w = -width mirrors a whole bitmap). Destination pixels whose source area lies
// entirely outside the source bitmap are left unchanged.
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, int wSrc, int hSrc,
                DWORD rop);
// Sets the stretch mode (BLACKONWHITE .. HALFTONE); returns the previous one, 0 when refused.
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
// Maps the source rectangle onto the parallelogram whose upper-left, upper-right and lower-left
// corners are lpPoint[0..2] (nearest source pixel, copy source). Masks are not supported: hbmMask
// must be null.
BOOL PlgBlt(HDC dst, const POINT* lpPoint, HDC src, int xSrc, int ySrc, int width, int height,
            HBITMAP hbmMask, int xMask, int yMask);

// --- helpers ------------------------------------------------------------------------------

// Bytes per row of a DIB of this width and depth (padded to 4 bytes); 0 for a bad width or depth.
std::size_t DibRowBytes(LONG width, WORD bitCount);
// Live bitmaps and contexts made through this layer (stock objects excluded); for leak checks.
std::size_t LiveObjectCount();
// Lets a test make SetStretchBltMode refuse a mode, as a device may (refuse = false allows it again).
void RefuseStretchModeForTesting(int mode, bool refuse);

}  // namespace gdi
