#pragma once
// An in-memory device-independent bitmap with its own memory drawing context, so that other code
// can draw into it, copy pictures into it, or read its pixels through the context (the JPEG
// encoder samples the finished question picture this way).
//
// The object owns hMemDC and hDIB and releases both when it is re-created or destroyed; it never
// owns a context or picture passed to it. hMemDC, hDIB, hOldBitmap and DIBits are either all set
// (a usable surface) or all null (empty). No method throws; failures give false or an empty
// surface.
#include "platform/gdi/Gdi.h"

#include <cstdint>
#include <memory>

class cImage {
public:
    cImage() = default;
    ~cImage();
    cImage(const cImage&) = delete;
    cImage& operator=(const cImage&) = delete;

    // Header width, height and bit count; not meaningful after a failed Create.
    std::int32_t Width() const { return BitmapInfo.bmiHeader.biWidth; }
    std::int32_t Height() const { return BitmapInfo.bmiHeader.biHeight; }
    std::int16_t BitCount() const { return static_cast<std::int16_t>(BitmapInfo.bmiHeader.biBitCount); }
    gdi::HDC hDC() const { return hMemDC; }
    void* DIBitsPtr() const { return DIBits; }
    // Bytes per pixel row, padded to a multiple of 4, from the header width and bit count.
    std::int32_t BytesPerScanLine() const;

    // A new surface of 1, 4, 8 or 24 bits per pixel (grey ramp colour table below 24).
    bool Create(std::int32_t lWidth, std::int32_t lHeight, std::int16_t iBitCount);
    // Copies a picture object (anything with a Handle() giving its bitmap). iBitCount 0 takes the
    // picture's depth (16 taken as 24) and reports it back.
    template <class Picture>
    bool CopyStdPicture(const Picture& TheStdPicture, std::int16_t& iBitCount) {
        return CopyStdPictureBitmap(TheStdPicture.Handle(), iBitCount);
    }
    template <class Picture>
    bool CopyStdPicture(const Picture& TheStdPicture) {
        std::int16_t iBitCount = 0;
        return CopyStdPictureBitmap(TheStdPicture.Handle(), iBitCount);
    }
    bool CopyStdPictureBitmap(gdi::HBITMAP hPicture, std::int16_t& iBitCount);
    // Copies lWidth x lHeight pixels from (lSrcLeft, lSrcTop) of a context; iBitCount 0 takes the
    // depth from the size of the context's colour table.
    bool CopyHDC(gdi::HDC lHDC, std::int32_t lWidth, std::int32_t lHeight, std::int16_t iBitCount = 0,
                 std::int32_t lSrcLeft = 0, std::int32_t lSrcTop = 0);
    // Copies the colour table of a context into this surface.
    bool CopyPalletHDC(gdi::HDC lHDC);
    // Transfers the whole surface to (lDestLeft, lDestTop) of a context.
    void PaintHDC(gdi::HDC lHDC, std::int32_t lDestLeft = 0, std::int32_t lDestTop = 0,
                  std::int32_t eRop = 13369376 /* SRCCOPY */);

    // New surfaces owned by the caller; this one is not changed.
    std::unique_ptr<cImage> Greyscale() const;
    std::unique_ptr<cImage> Resample(std::int32_t lWidth, std::int32_t lHeight) const;
    std::unique_ptr<cImage> Mirror(bool Vertical) const;
    // Only quarter turns (90 counter-clockwise, 180, 270); anything else gives null.
    std::unique_ptr<cImage> Rotate(std::int32_t Degrees) const;

private:
    void Release();
    bool CopyPictureInto(gdi::HBITMAP hPicture, std::int16_t& iBitCount);
    // A new surface of the given size and this one's depth, with this one's colour table.
    std::unique_ptr<cImage> SameDepth(std::int32_t lWidth, std::int32_t lHeight) const;
    std::unique_ptr<cImage> MapThrough(std::int32_t lWidth, std::int32_t lHeight, const gdi::POINT (&pts)[3]) const;

    gdi::HBITMAP hDIB = nullptr;
    gdi::HGDIOBJ hOldBitmap = nullptr;
    gdi::HDC hMemDC = nullptr;
    void* DIBits = nullptr;
    gdi::BITMAPINFO BitmapInfo{};
    gdi::RGBQUAD Palette[256]{};
};
