// Handles, contexts, DIB sections, colour tables, GetObject and GetDIBits.
#include "platform/gdi/GdiInternal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <set>
#include <unordered_set>

namespace gdi {
namespace {

// Keeps the set of live handles and serves the context, bitmap, colour table and GetDIBits calls
// on top of it. A handle is simply the address of its object, so calls look it up in these sets
// before casting it back. Objects are registered on creation and unregistered just before
// deletion. Contexts and bitmaps point at each other through `bitmap` and `selectedInto`, which
// SelectObject, UnregisterDC and DeleteObject keep in step. The mutex guards the sets, not the
// objects found through them, and is not recursive.
struct Registry {
    std::mutex mutex;
    std::unordered_set<const void*> bitmaps;
    std::unordered_set<const void*> dcs;
    std::set<int> refusedModes;
};

Registry& Reg() {
    static Registry r;
    return r;
}

// The 1x1 monochrome bitmap a new memory context starts with.
BitmapObject& StockBitmap() {
    // Built once, on first use, and never freed. The initialiser takes the registry lock, so the
    // first call must not come from code that already holds it.
    static BitmapObject* stock = [] {
        auto* b = new BitmapObject;
        b->width = 1;
        b->height = 1;
        b->bpp = 1;
        b->stock = true;
        // Rows are padded to 4 bytes, so even a single 1-bit pixel takes 4.
        b->stride = 4;
        b->storage = AllocatePixels(4);
        b->bits = b->storage.get();
        // Entry 0 stays zero, which is black; index 1 is white.
        b->table[1] = RGBQUAD{255, 255, 255, 0};
        b->colors = 2;
        std::lock_guard<std::mutex> lock(Reg().mutex);
        Reg().bitmaps.insert(b);
        return b;
    }();
    return *stock;
}

int desktopWindowTag;  // its address is the desktop window handle

HDC RegisterDC(DeviceContext* dc) {
    std::lock_guard<std::mutex> lock(Reg().mutex);
    Reg().dcs.insert(dc);
    return dc;
}

// The handle leaves the registry before the object is deleted, so later lookups no longer find it.
// The selected bitmap survives and becomes free for another context or for DeleteObject. The stock
// bitmap carries no back pointer because many contexts can hold it at once.
void UnregisterDC(DeviceContext* dc) {
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        Reg().dcs.erase(dc);
    }
    if (dc->bitmap && !dc->bitmap->stock) dc->bitmap->selectedInto = nullptr;
    delete dc;
}

// Number of colour table entries a header describes. Zero or too large a biClrUsed means the full
// table: at 4 bits, 0 and 20 both give 16, while 10 gives 10. Depths above 8 have no table.
UINT TableEntries(const BITMAPINFOHEADER& h) {
    if (h.biBitCount > 8) return 0;
    const UINT full = 1u << h.biBitCount;
    return (h.biClrUsed == 0 || h.biClrUsed > full) ? full : h.biClrUsed;
}

}  // namespace

PixelStorage AllocatePixels(std::size_t bytes) {
    // calloc takes a picture-sized block as fresh pages the system has zeroed: nothing is
    // cleared twice.
    return PixelStorage(static_cast<BYTE*>(std::calloc(bytes == 0 ? 1 : bytes, 1)));
}

// Bytes per row, rounded up to a multiple of 4; 0 marks a bad width or depth. Five pixels at 24
// bits are 120 bits: (120 + 31) / 32 = 4 words, so 16 bytes.
std::size_t DibRowBytes(LONG width, WORD bitCount) {
    if (width <= 0) return 0;
    switch (bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return 0;
    }
    // Widened to 64 bits before multiplying, since a large width times 32 does not fit a 32-bit
    // LONG.
    const std::uint64_t bitsPerRow = static_cast<std::uint64_t>(width) * bitCount;
    return static_cast<std::size_t>(((bitsPerRow + 31) / 32) * 4);
}

BitmapObject* LiveBitmap(const void* h) {
    if (!h) return nullptr;
    // Makes sure the stock bitmap is registered before the search. It has to happen ahead of the
    // lock, because its first call locks the same mutex.
    StockBitmap();
    std::lock_guard<std::mutex> lock(Reg().mutex);
    return Reg().bitmaps.count(h) ? static_cast<BitmapObject*>(const_cast<void*>(h)) : nullptr;
}

DeviceContext* LiveDC(const void* h) {
    if (!h) return nullptr;
    std::lock_guard<std::mutex> lock(Reg().mutex);
    return Reg().dcs.count(h) ? static_cast<DeviceContext*>(const_cast<void*>(h)) : nullptr;
}

BitmapObject* TargetOf(HDC hdc) {
    DeviceContext* dc = LiveDC(hdc);
    // A memory context has a bitmap from creation on, so null here means a dead handle or a
    // reference context.
    return (dc && !dc->reference) ? dc->bitmap : nullptr;
}

std::size_t LiveObjectCount() {
    BitmapObject& stock = StockBitmap();
    std::lock_guard<std::mutex> lock(Reg().mutex);
    // The stock bitmap is left out of the total, so creating it on first use does not change the
    // count.
    return Reg().bitmaps.size() - (Reg().bitmaps.count(&stock) ? 1 : 0) + Reg().dcs.size();
}

void RefuseStretchModeForTesting(int mode, bool refuse) {
    std::lock_guard<std::mutex> lock(Reg().mutex);
    if (refuse) Reg().refusedModes.insert(mode);
    else Reg().refusedModes.erase(mode);
}

bool StretchModeRefused(int mode) {
    std::lock_guard<std::mutex> lock(Reg().mutex);
    return Reg().refusedModes.count(mode) != 0;
}

// --- contexts -------------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC hdc) {
    // A null context is accepted. A given one only has to be live; its format is not copied, and
    // the new context starts on the 1x1 stock bitmap.
    if (hdc && !LiveDC(hdc)) return nullptr;
    auto* dc = new (std::nothrow) DeviceContext;
    if (!dc) return nullptr;
    dc->bitmap = &StockBitmap();
    return RegisterDC(dc);
}

HDC CreateDC(const char* driver, const char*, const char*, const void*) {
    if (!driver || std::strcmp(driver, "DISPLAY") != 0) return nullptr;
    auto* dc = new (std::nothrow) DeviceContext;
    if (!dc) return nullptr;
    dc->reference = true;
    return RegisterDC(dc);
}

HWND GetDesktopWindow() { return &desktopWindowTag; }

HDC GetDC(HWND hwnd) {
    // Null and the desktop handle both mean the screen. Each call makes a new context, which stays
    // registered until ReleaseDC.
    if (hwnd && hwnd != GetDesktopWindow()) return nullptr;
    auto* dc = new (std::nothrow) DeviceContext;
    if (!dc) return nullptr;
    dc->reference = true;
    dc->fromGetDC = true;
    return RegisterDC(dc);
}

int ReleaseDC(HWND, HDC hdc) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || !dc->fromGetDC) return 0;
    UnregisterDC(dc);
    return 1;
}

BOOL DeleteDC(HDC hdc) {
    DeviceContext* dc = LiveDC(hdc);
    // The mirror of the test in ReleaseDC: a context can be ended only by the call that matches
    // how it was obtained.
    if (!dc || dc->fromGetDC) return 0;
    UnregisterDC(dc);
    return 1;
}

// --- bitmaps --------------------------------------------------------------------------------

bool ReadHeader(const BITMAPINFOHEADER& h, LONG& width, LONG& height, bool& topDown, std::size_t& stride) {
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB) return false;
    // The minimum LONG is refused because its negation below would overflow. A negative height is
    // otherwise valid and means the rows are stored top first.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == std::numeric_limits<LONG>::min()) return false;
    stride = DibRowBytes(h.biWidth, h.biBitCount);
    if (stride == 0) return false;
    width = h.biWidth;
    topDown = h.biHeight < 0;
    height = topDown ? -h.biHeight : h.biHeight;
    return true;
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, void* hSection,
                         DWORD offset) {
    // Cleared before any check, so the caller sees null after every failure.
    if (ppvBits) *ppvBits = nullptr;
    if (!pbmi || usage != DIB_RGB_COLORS || hSection || offset != 0) return nullptr;
    if (hdc && !LiveDC(hdc)) return nullptr;
    LONG width = 0, height = 0;
    bool topDown = false;
    std::size_t stride = 0;
    if (!ReadHeader(pbmi->bmiHeader, width, height, topDown, stride)) return nullptr;
    // Cannot wrap: a stride below 2^33 times a height below 2^31 stays under 2^64. The limit that
    // follows keeps sizes within a signed 32-bit value.
    const std::uint64_t size = static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(height);
    if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return nullptr;

    auto* b = new (std::nothrow) BitmapObject;
    if (!b) return nullptr;
    b->storage = AllocatePixels(static_cast<std::size_t>(size));
    if (!b->storage) {
        delete b;
        return nullptr;
    }
    b->width = width;
    b->height = height;
    b->bpp = pbmi->bmiHeader.biBitCount;
    b->topDown = topDown;
    b->stride = stride;
    b->bits = b->storage.get();
    b->colors = TableEntries(pbmi->bmiHeader);
    std::copy(pbmi->bmiColors, pbmi->bmiColors + b->colors, b->table.begin());
    // The reserved byte is forced to zero here and in SetDIBColorTable, so tables read back the
    // same whatever the caller left in it.
    for (UINT i = 0; i < b->colors; ++i) b->table[i].rgbReserved = 0;
    {
        // Registered only once every field is set, so a lookup cannot return a half-built bitmap.
        std::lock_guard<std::mutex> lock(Reg().mutex);
        Reg().bitmaps.insert(b);
    }
    // The pixels still belong to the bitmap; this pointer is valid until DeleteObject frees them.
    if (ppvBits) *ppvBits = b->bits;
    return b;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || cx <= 0 || cy <= 0) return nullptr;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    // A memory context passes on the depth and table of its selected bitmap, so a fresh one, still
    // holding the stock bitmap, yields a 1-bit bitmap. A reference context has no bitmap and
    // yields 32 bits.
    if (!dc->reference && dc->bitmap) {
        bmi.bmiHeader.biBitCount = dc->bitmap->bpp;
        bmi.bmiHeader.biClrUsed = dc->bitmap->colors;
        std::copy(dc->bitmap->table.begin(), dc->bitmap->table.end(), bmi.bmiColors);
    }
    return CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, nullptr);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    DeviceContext* dc = LiveDC(hdc);
    BitmapObject* b = LiveBitmap(h);
    if (!dc || dc->reference || !b) return nullptr;
    // Reselecting the current bitmap succeeds without change; without this test the next line
    // would refuse it as already in use.
    if (dc->bitmap == b) return b;
    // A bitmap other than the stock one can be in one context at a time, since `selectedInto`
    // holds a single owner.
    if (!b->stock && b->selectedInto) return nullptr;
    BitmapObject* old = dc->bitmap;
    if (old && !old->stock) old->selectedInto = nullptr;
    dc->bitmap = b;
    if (!b->stock) b->selectedInto = dc;
    // The previous bitmap is returned so the caller can put it back, which must happen before the
    // new one can be deleted.
    return old;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || type != OBJ_BITMAP) return nullptr;
    return dc->bitmap;
}

BOOL DeleteObject(HGDIOBJ h) {
    BitmapObject* b = LiveBitmap(h);
    if (!b) return 0;
    // Deleting the stock bitmap reports success but leaves it in place, as contexts share it.
    if (b->stock) return 1;
    // Refused while selected, because the context would keep a dangling pointer.
    if (b->selectedInto) return 0;
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        Reg().bitmaps.erase(b);
    }
    delete b;
    return 1;
}

int GetObject(HGDIOBJ h, int cb, void* pv) {
    BitmapObject* b = LiveBitmap(h);
    if (!b) return 0;
    if (!pv) return static_cast<int>(sizeof(BITMAP));
    if (cb < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP rec{};
    rec.bmType = 0;
    rec.bmWidth = b->width;
    rec.bmHeight = b->height;
    rec.bmWidthBytes = static_cast<LONG>(b->stride);
    rec.bmPlanes = 1;
    rec.bmBitsPixel = b->bpp;
    rec.bmBits = b->bits;
    // A buffer large enough for DIBSECTION gets the longer record, so the return value tells the
    // caller which one was written. The stock bitmap gives only BITMAP.
    if (cb >= static_cast<int>(sizeof(DIBSECTION)) && !b->stock) {
        DIBSECTION ds{};
        ds.dsBm = rec;
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = b->width;
        // The sign restores the row order that BitmapObject keeps apart from its positive height.
        ds.dsBmih.biHeight = b->topDown ? -b->height : b->height;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = b->bpp;
        ds.dsBmih.biCompression = BI_RGB;
        ds.dsBmih.biSizeImage = static_cast<DWORD>(b->stride * static_cast<std::size_t>(b->height));
        ds.dsBmih.biClrUsed = b->colors;
        std::memcpy(pv, &ds, sizeof ds);
        return static_cast<int>(sizeof(DIBSECTION));
    }
    std::memcpy(pv, &rec, sizeof rec);
    return static_cast<int>(sizeof(BITMAP));
}

// --- colour tables --------------------------------------------------------------------------

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors) {
    BitmapObject* b = TargetOf(hdc);
    // Rejecting a start at or past `colors` also keeps the unsigned subtraction below from
    // wrapping.
    if (!b || !colors || !b->Indexed() || start >= b->colors) return 0;
    const UINT n = std::min(count, b->colors - start);
    std::copy(b->table.begin() + start, b->table.begin() + start + n, colors);
    return n;
}

UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors) {
    BitmapObject* b = TargetOf(hdc);
    if (!b || b->stock || !colors || !b->Indexed()) return 0;
    const UINT full = 1u << b->bpp;
    if (start >= full) return 0;
    const UINT n = std::min(count, full - start);
    for (UINT i = 0; i < n; ++i) {
        b->table[start + i] = colors[i];
        b->table[start + i].rgbReserved = 0;
    }
    // Writing past the entries in use extends the table: with 16 in use at 8 bits, start 20 and
    // count 4 make it 24, and entries 16 to 19 keep what they held. Writing lower entries never
    // shrinks it.
    b->colors = std::max(b->colors, start + n);
    return n;
}

// --- GetDIBits ------------------------------------------------------------------------------

bool MakeView(const BITMAPINFO& bmi, void* bits, LONG rows, BitmapObject& view) {
    LONG width = 0, height = 0;
    bool topDown = false;
    std::size_t stride = 0;
    if (!ReadHeader(bmi.bmiHeader, width, height, topDown, stride)) return false;
    view.width = width;
    // The height is the number of rows to transfer, not the header's height, so Row() on a
    // bottom-up view starts from the last transferred row. `storage` stays empty, so the view
    // never frees the caller's buffer.
    view.height = rows;
    view.bpp = bmi.bmiHeader.biBitCount;
    view.topDown = topDown;
    view.stride = stride;
    view.bits = static_cast<BYTE*>(bits);
    view.colors = TableEntries(bmi.bmiHeader);
    std::copy(bmi.bmiColors, bmi.bmiColors + view.colors, view.table.begin());
    return true;
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, void* bits, BITMAPINFO* pbmi, UINT usage) {
    BitmapObject* b = LiveBitmap(hbm);
    if (!LiveDC(hdc) || !b || !pbmi || usage != DIB_RGB_COLORS) return 0;
    BITMAPINFOHEADER& h = pbmi->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
    // Query form: no buffer and a zero depth ask for the bitmap's format. The height is reported
    // positive, so a buffer read with this header is bottom-up, and biClrUsed 0 stands for a full
    // table.
    if (!bits && h.biBitCount == 0) {
        // Describe the bitmap itself.
        h.biWidth = b->width;
        h.biHeight = b->height;
        h.biPlanes = 1;
        h.biBitCount = b->bpp;
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(b->stride * static_cast<std::size_t>(b->height));
        h.biClrUsed = 0;
        return b->height;
    }
    const bool sameTable = b->Indexed() && h.biBitCount == b->bpp && b->colors > 0;
    LONG width = 0, height = 0;
    bool topDown = false;
    std::size_t stride = 0;
    // Width must match exactly, as rows are never scaled or cropped. The header's height supplies
    // only its sign and the image size.
    if (!ReadHeader(h, width, height, topDown, stride) || width != b->width) return 0;
    h.biSizeImage = static_cast<DWORD>(stride * static_cast<std::size_t>(height));
    if (sameTable) {
        std::copy(b->table.begin(), b->table.begin() + b->colors, pbmi->bmiColors);
        // Unused entries are zeroed up to the full table, so the caller's bmiColors needs room for
        // 2, 16 or 256 entries according to depth.
        for (UINT i = b->colors; i < (1u << b->bpp); ++i) pbmi->bmiColors[i] = RGBQUAD{0, 0, 0, 0};
    }
    // Without a buffer the call ends here, having filled in the image size and, at equal indexed
    // depth, the colour table.
    if (!bits) return b->height;
    if (start >= static_cast<UINT>(b->height)) return 0;
    // Clipped to the rows that remain: height 10, start 4 and 1000 lines give 6.
    const LONG rows = static_cast<LONG>(std::min<std::uint64_t>(lines, static_cast<std::uint64_t>(b->height) - start));
    if (rows <= 0) return 0;
    BitmapObject view;
    if (!MakeView(*pbmi, bits, rows, view)) return 0;
    if (sameTable) {
        // Same depth and table: the indices themselves are copied.
        view.table = b->table;
        view.colors = b->colors;
    }
    // Rows are counted from the bottom of the bitmap for a bottom-up buffer, from the top otherwise.
    const std::int64_t srcTop = topDown ? static_cast<std::int64_t>(start)
                                        : static_cast<std::int64_t>(b->height) - start - rows;
    CopyRect(view, 0, 0, b, 0, srcTop, b->width, rows, SRCCOPY);
    return rows;
}

}  // namespace gdi
