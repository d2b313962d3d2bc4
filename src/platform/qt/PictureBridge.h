#pragma once
// The standard picture object the windows pass around: one bitmap of the drawing layer with its
// handle. It is made from a QImage (the clipboard's, a loaded file's) and turned back into one;
// this is the only place where Qt images and the drawing layer meet.
#include "platform/gdi/Gdi.h"

#include <QImage>
#include <QString>

class StdPicture {
public:
    StdPicture() = default;
    ~StdPicture();
    StdPicture(StdPicture&& other) noexcept;
    StdPicture& operator=(StdPicture&& other) noexcept;
    StdPicture(const StdPicture&) = delete;
    StdPicture& operator=(const StdPicture&) = delete;

    // A picture of the image. bitsPerPixel 0 takes the depth from the image's format: 1 for
    // monochrome, 8 for indexed, 16 for 5-5-5 and 5-6-5, 24 for everything else (alpha is dropped,
    // as a picture object has none). 1, 8, 16, 24 and 32 may also be asked for. Empty on failure.
    static StdPicture FromQImage(const QImage& image, int bitsPerPixel = 0);
    // Loads a picture file in any format Qt reads; empty when it cannot be read.
    static StdPicture LoadPicture(const QString& path);

    // The bitmap; null when empty. The picture keeps owning it.
    gdi::HBITMAP Handle() const { return bitmap_; }
    bool IsEmpty() const { return bitmap_ == nullptr; }
    int Width() const;
    int Height() const;
    int BitsPerPixel() const;

    // The pixels as a QImage (null image when empty).
    QImage ToQImage() const;
    // Writes the picture as a Windows bitmap file; false on failure.
    bool SavePicture(const QString& path) const;

private:
    explicit StdPicture(gdi::HBITMAP bitmap) : bitmap_(bitmap) {}
    gdi::HBITMAP bitmap_ = nullptr;
};

// A QImage of a bitmap of the drawing layer, in the nearest Qt format of its depth (1: mono,
// 4 and 8: indexed, 16: RGB555, 24: BGR888, 32: RGB32); null image on failure.
QImage ImageFromBitmap(gdi::HBITMAP bitmap);
// A QImage of the bitmap selected into a context.
QImage ImageFromDC(gdi::HDC hdc);
