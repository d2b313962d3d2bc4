/*
 * Builds bitmaps in memory through GDI and copies or transforms pixels between drawing contexts.
 * Create is the base of it all: it empties the surface, then makes a context and a DIB section and
 * selects one into the other. The copy methods call it before they transfer pixels into this
 * object, while Resample, Mirror and Rotate draw into a new object from SameDepth. After a failed
 * Create hMemDC is null, and that, not the width or height in the header, tells whether there is a
 * surface.
 */
#include "capture/cImage.h"

#include <cmath>

using namespace gdi;

cImage::~cImage() { Release(); }

// Empties the surface: the old bitmap goes back into the context before the DIB is destroyed.
void cImage::Release() {
    if (hMemDC) {
        // GDI does not delete a bitmap that is still selected into a context.
        SelectObject(hMemDC, hOldBitmap);
        if (hDIB) DeleteObject(hDIB);
        DeleteDC(hMemDC);
    }
    hMemDC = nullptr;
    hDIB = nullptr;
    hOldBitmap = nullptr;
    DIBits = nullptr;
}

// Rounds each row up to whole groups of four bytes. For a width of 10, depth 1 needs 2 bytes and
// gives 4, depth 4 needs 5 and gives 8, depth 8 gives 12, and depth 24 needs 30 and gives 32.
std::int32_t cImage::BytesPerScanLine() const {
    const std::int64_t w = Width();
    std::int64_t bytes;
    switch (BitCount()) {
    case 1: bytes = ((w - 1) / 8 + 4) & ~std::int64_t{3}; break;
    case 4: bytes = ((w - 1) / 2 + 4) & ~std::int64_t{3}; break;
    case 8: bytes = (w + 3) & ~std::int64_t{3}; break;
    default: bytes = (3 * w + 3) & ~std::int64_t{3}; break;
    }
    return static_cast<std::int32_t>(bytes);
}

// The old surface is released first, so it is lost even when the new one cannot be made. A depth
// other than 1, 4, 8 or 24 leaves hMemDC null and returns false.
bool cImage::Create(std::int32_t lWidth, std::int32_t lHeight, std::int16_t iBitCount) {
    Release();
    if (iBitCount == 1 || iBitCount == 4 || iBitCount == 8) {
        HDC display = CreateDCA("DISPLAY");
        if (display) {
            hMemDC = CreateCompatibleDC(display);
            DeleteDC(display);
        }
    } else if (iBitCount == 24) {
        hMemDC = CreateCompatibleDC(nullptr);
    }
    if (!hMemDC) return false;

    BITMAPINFOHEADER& h = BitmapInfo.bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = lWidth;
    h.biHeight = lHeight;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(iBitCount);
    h.biCompression = BI_RGB;
    // BytesPerScanLine reads the width and depth from the header, so both must be set before this
    // line.
    h.biSizeImage = static_cast<DWORD>(static_cast<std::int64_t>(BytesPerScanLine()) * lHeight);
    h.biXPelsPerMeter = 0;
    h.biYPelsPerMeter = 0;
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    if (iBitCount < 24) {
        // Spreads the entries evenly from black to white: depth 4 has last = 15 and steps of 17,
        // depth 1 has just 0 and 255.
        const int last = (1 << iBitCount) - 1;
        for (int i = 0; i <= last; ++i) {
            // Rounded to nearest, halves to even (the default rounding mode).
            const auto v = static_cast<BYTE>(std::nearbyint(i * 255.0 / last));
            BitmapInfo.bmiColors[i].rgbBlue = v;
            BitmapInfo.bmiColors[i].rgbGreen = v;
            BitmapInfo.bmiColors[i].rgbRed = v;
        }
    }

    void* bits = nullptr;
    hDIB = CreateDIBSection(hMemDC, &BitmapInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (hDIB) hOldBitmap = SelectObject(hMemDC, hDIB);
    if (!hDIB || !hOldBitmap) {
        // Never half-built: whatever was made goes again.
        if (hDIB) DeleteObject(hDIB);
        DeleteDC(hMemDC);
        hMemDC = nullptr;
        hDIB = nullptr;
        hOldBitmap = nullptr;
        DIBits = nullptr;
        return false;
    }
    DIBits = bits;
    return true;
}

bool cImage::CopyStdPictureBitmap(HBITMAP hPicture, std::int16_t& iBitCount) {
    // A copy that fails leaves the surface empty, as a failed re-creation does.
    if (CopyPictureInto(hPicture, iBitCount)) return true;
    Release();
    return false;
}

// May return false with the surface already created; CopyStdPictureBitmap then releases it, so
// call this only through there.
bool cImage::CopyPictureInto(HBITMAP hPicture, std::int16_t& iBitCount) {
    BITMAP rec{};
    if (!GetObjectA(hPicture, sizeof rec, &rec)) return false;
    bool depthFromPicture = false;
    if (iBitCount == 0) {
        // Create makes no 16-bit surface, so such a picture is widened to 24.
        iBitCount = static_cast<std::int16_t>(rec.bmBitsPixel == 16 ? 24 : rec.bmBitsPixel);
        depthFromPicture = true;
    }
    if (!Create(rec.bmWidth, rec.bmHeight, iBitCount)) return false;

    // A reference context compatible with the screen, released as soon as the temporary one exists.
    HDC tempDC = nullptr;
    if (iBitCount != 24) {
        HDC display = CreateDCA("DISPLAY");
        if (!display) return false;
        tempDC = CreateCompatibleDC(display);
        DeleteDC(display);
    } else {
        HDC desktop = GetDC(GetDesktopWindow());
        if (!desktop) return false;
        tempDC = CreateCompatibleDC(desktop);
        ReleaseDC(GetDesktopWindow(), desktop);
    }
    if (!tempDC) return false;

    HGDIOBJ tempOld = SelectObject(tempDC, hPicture);
    if (!tempOld) {
        // The picture's bitmap is held by another context: nothing can be read through this one.
        DeleteDC(tempDC);
        return false;
    }
    if (iBitCount < 24) {
        // The table is read through the bitmap selected into tempDC, so this must follow the
        // selection. When the caller chose the depth, the surface keeps the grey ramp from Create.
        if (depthFromPicture) {
            const UINT n = GetDIBColorTable(tempDC, 0, 1u << iBitCount, Palette);
            if (n > 0) SetDIBColorTable(hMemDC, 0, n, Palette);
        }
        GetDIBits(tempDC, hPicture, 0, static_cast<UINT>(Height()), DIBits, &BitmapInfo, DIB_RGB_COLORS);
    } else {
        BitBlt(hMemDC, 0, 0, Width(), Height(), tempDC, 0, 0, SRCCOPY);
    }
    // Deselecting frees the caller's bitmap for use in another context.
    SelectObject(tempDC, tempOld);
    DeleteDC(tempDC);
    return true;
}

// lHDC must not be this surface's own context, because Create releases that before the pixels are
// read.
bool cImage::CopyHDC(HDC lHDC, std::int32_t lWidth, std::int32_t lHeight, std::int16_t iBitCount,
                     std::int32_t lSrcLeft, std::int32_t lSrcTop) {
    UINT n = 0;
    if (iBitCount == 0) {
        // A context without a colour table gives 0 and so depth 24; 16 entries give depth 4, and
        // 17 give depth 8. With a depth passed in, n stays 0 and the grey ramp remains.
        n = GetDIBColorTable(lHDC, 0, 256, Palette);
        if (n == 1 || n == 2) iBitCount = 1;
        else if (n >= 3 && n <= 16) iBitCount = 4;
        else if (n >= 17 && n <= 256) iBitCount = 8;
        else iBitCount = 24;
    }
    if (!Create(lWidth, lHeight, iBitCount)) return false;
    if (n > 0) SetDIBColorTable(hMemDC, 0, n, Palette);
    BitBlt(hMemDC, 0, 0, lWidth, lHeight, lHDC, lSrcLeft, lSrcTop, SRCCOPY);
    return true;
}

bool cImage::CopyPalletHDC(HDC lHDC) {
    const int depth = BitCount();
    const UINT wanted = (depth >= 0 && depth <= 8) ? (1u << depth) : 256u;  // Palette holds 256
    const UINT n = GetDIBColorTable(lHDC, 0, wanted, Palette);
    if (n == 0) return false;
    // Succeeds only if every entry read was also stored.
    return SetDIBColorTable(hMemDC, 0, n, Palette) == n;
}

void cImage::PaintHDC(HDC lHDC, std::int32_t lDestLeft, std::int32_t lDestTop, std::int32_t eRop) {
    BitBlt(lHDC, lDestLeft, lDestTop, Width(), Height(), hMemDC, 0, 0, static_cast<DWORD>(eRop));
}

std::unique_ptr<cImage> cImage::Greyscale() const {
    auto grey = std::make_unique<cImage>();
    // The grey ramp of depth 8 is the target; colour matching picks the nearest grey.
    if (grey->Create(Width(), Height(), 8)) BitBlt(grey->hMemDC, 0, 0, Width(), Height(), hMemDC, 0, 0, SRCCOPY);
    return grey;
}

std::unique_ptr<cImage> cImage::SameDepth(std::int32_t lWidth, std::int32_t lHeight) const {
    auto image = std::make_unique<cImage>();
    // The blits that follow match colours against the target's table, so without this copy an
    // image below 24 bits would come out in greys.
    if (image->Create(lWidth, lHeight, BitCount()) && BitCount() < 24) image->CopyPalletHDC(hMemDC);
    return image;
}

std::unique_ptr<cImage> cImage::Resample(std::int32_t lWidth, std::int32_t lHeight) const {
    auto image = SameDepth(lWidth, lHeight);
    if (!image->hMemDC) return image;
    if (lWidth == Width() && lHeight == Height()) {
        BitBlt(image->hMemDC, 0, 0, lWidth, lHeight, hMemDC, 0, 0, SRCCOPY);
    } else {
        // HALFTONE averages source pixels for a smoother result; if it cannot be set, COLORONCOLOR
        // simply drops rows and columns when shrinking.
        if (SetStretchBltMode(image->hMemDC, HALFTONE) == 0) SetStretchBltMode(image->hMemDC, COLORONCOLOR);
        StretchBlt(image->hMemDC, 0, 0, lWidth, lHeight, hMemDC, 0, 0, Width(), Height(), SRCCOPY);
    }
    return image;
}

std::unique_ptr<cImage> cImage::MapThrough(std::int32_t lWidth, std::int32_t lHeight, const POINT (&pts)[3]) const {
    auto image = SameDepth(lWidth, lHeight);
    // PlgBlt takes three target corners and derives the fourth, which is enough for both flips and
    // quarter turns. The null argument means no mask.
    if (image->hMemDC) PlgBlt(image->hMemDC, pts, hMemDC, 0, 0, Width(), Height(), nullptr, 0, 0);
    return image;
}

std::unique_ptr<cImage> cImage::Mirror(bool Vertical) const {
    const LONG W = Width(), H = Height();
    // Destination points of the source's upper-left, upper-right and lower-left corners.
    const POINT flipTopToBottom[3] = {{0, H}, {W, H}, {0, 0}};
    // The upper-left corner goes to the right edge and the upper-right to the left, while the
    // lower-left stays at the bottom, now on the right.
    const POINT flipLeftToRight[3] = {{W, 0}, {0, 0}, {W, H}};
    return MapThrough(W, H, Vertical ? flipTopToBottom : flipLeftToRight);
}

std::unique_ptr<cImage> cImage::Rotate(std::int32_t Degrees) const {
    std::int32_t angle = Degrees % 360;
    // The remainder keeps the sign of Degrees, so -90 stays -90 and becomes 270 here; 450 is
    // already 90.
    if (angle < 0) angle += 360;
    const LONG W = Width(), H = Height();
    switch (angle) {
    case 90: {
        // Width and height trade places. A 4 x 3 source gives a 3 x 4 image, with its upper-left
        // corner at the bottom-left (0, 4) and its upper-right at (0, 0).
        const POINT pts[3] = {{0, W}, {0, 0}, {H, W}};
        return MapThrough(H, W, pts);
    }
    case 180: {
        const POINT pts[3] = {{W, H}, {0, H}, {W, 0}};
        return MapThrough(W, H, pts);
    }
    case 270: {
        const POINT pts[3] = {{H, 0}, {H, W}, {0, 0}};
        return MapThrough(H, W, pts);
    }
    // This includes 0 and full turns such as 360, so callers must expect null there too.
    default: return nullptr;
    }
}
