// QImage <-> drawing-layer bitmaps.
#include "platform/qt/PictureBridge.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Used when FromQImage is asked for depth 0. Formats without a case of their own end at 24, so a
// 32-bit ARGB image becomes a 24-bit picture unless the caller asks for 32.
int DepthFor(QImage::Format format) {
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return 1;
    case QImage::Format_Indexed8: return 8;
    case QImage::Format_RGB555:
    case QImage::Format_RGB16: return 16;
    default: return 24;
    }
}

// Puts the pixels into the layout the bitmap of that depth uses, so that FromQImage can copy whole
// rows as bytes. A depth without a case, such as 4, gives a null image, which FromQImage turns
// into an empty picture.
QImage InFormatOfDepth(const QImage& image, int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1: return image.convertToFormat(QImage::Format_Mono);
    case 8: return image.convertToFormat(QImage::Format_Indexed8);
    case 16: return image.convertToFormat(QImage::Format_RGB555);
    // BGR888 keeps blue first in memory, as 24-bit bitmap rows do; RGB888 would swap red and blue.
    case 24: return image.convertToFormat(QImage::Format_BGR888);
    case 32: return image.convertToFormat(QImage::Format_RGB32);
    default: return QImage();
    }
}

gdi::RGBQUAD ToQuad(QRgb c) {
    return gdi::RGBQUAD{static_cast<gdi::BYTE>(qBlue(c)), static_cast<gdi::BYTE>(qGreen(c)),
                        static_cast<gdi::BYTE>(qRed(c)), 0};
}

}  // namespace

StdPicture::~StdPicture() {
    if (bitmap_) gdi::DeleteObject(bitmap_);
}

// The source gives up its handle, so only one of the two destructors deletes the bitmap.
StdPicture::StdPicture(StdPicture&& other) noexcept : bitmap_(other.bitmap_) { other.bitmap_ = nullptr; }

StdPicture& StdPicture::operator=(StdPicture&& other) noexcept {
    // Without this test, a move onto itself would delete the bitmap and lose the handle.
    if (this != &other) {
        if (bitmap_) gdi::DeleteObject(bitmap_);
        bitmap_ = other.bitmap_;
        other.bitmap_ = nullptr;
    }
    return *this;
}

StdPicture StdPicture::FromQImage(const QImage& image, int bitsPerPixel) {
    if (image.isNull()) return StdPicture();
    if (bitsPerPixel == 0) bitsPerPixel = DepthFor(image.format());
    const QImage src = InFormatOfDepth(image, bitsPerPixel);
    if (src.isNull()) return StdPicture();

    gdi::BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(gdi::BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = src.width();
    bmi.bmiHeader.biHeight = src.height();
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = static_cast<gdi::WORD>(bitsPerPixel);
    if (bitsPerPixel <= 8) {
        QList<QRgb> table = src.colorTable();
        // A monochrome image without a colour table gets black for 0 and white for 1.
        if (table.isEmpty() && bitsPerPixel == 1) table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
        const int n = std::min<int>(static_cast<int>(table.size()), 1 << bitsPerPixel);
        for (int i = 0; i < n; ++i) bmi.bmiColors[i] = ToQuad(table[i]);
        // A count of 0 in this field would mean a full table for the depth, so an empty table is
        // given as one entry.
        bmi.bmiHeader.biClrUsed = static_cast<gdi::DWORD>(std::max(n, 1));
    }
    void* bits = nullptr;
    gdi::HBITMAP bitmap = gdi::CreateDIBSection(nullptr, &bmi, gdi::DIB_RGB_COLORS, &bits);
    if (!bitmap) return StdPicture();
    const std::size_t stride = gdi::DibRowBytes(src.width(), static_cast<gdi::WORD>(bitsPerPixel));
    // The bytes that hold pixels, without the row's padding: 5 pixels at 24 bits need (120 + 7) /
    // 8 = 15 bytes, while a bitmap row is padded to a multiple of four, here 16.
    const std::size_t rowBytes = (static_cast<std::size_t>(src.width()) * bitsPerPixel + 7) / 8;
    auto* out = static_cast<unsigned char*>(bits);
    // The positive biHeight makes the bitmap bottom-up: with a height of 3, image row 0 goes to
    // offset 2 * stride.
    for (int y = 0; y < src.height(); ++y)  // bottom row first
        std::memcpy(out + static_cast<std::size_t>(src.height() - 1 - y) * stride, src.constScanLine(y), rowBytes);
    return StdPicture(bitmap);
}

StdPicture StdPicture::LoadPicture(const QString& path) {
    QImage image;
    if (!image.load(path)) return StdPicture();
    return FromQImage(image);
}

int StdPicture::Width() const {
    gdi::BITMAP rec{};
    return gdi::GetObject(bitmap_, sizeof rec, &rec) ? rec.bmWidth : 0;
}

int StdPicture::Height() const {
    gdi::BITMAP rec{};
    return gdi::GetObject(bitmap_, sizeof rec, &rec) ? rec.bmHeight : 0;
}

int StdPicture::BitsPerPixel() const {
    gdi::BITMAP rec{};
    return gdi::GetObject(bitmap_, sizeof rec, &rec) ? rec.bmBitsPixel : 0;
}

QImage StdPicture::ToQImage() const { return ImageFromBitmap(bitmap_); }

bool StdPicture::SavePicture(const QString& path) const {
    const QImage image = ToQImage();
    // The null test comes first, so an empty picture never reaches the file.
    return !image.isNull() && image.save(path, "BMP");
}

// Reads the rows through a temporary context, then copies them into a new image of its own. The
// bitmap is only read and remains the caller's to delete.
QImage ImageFromBitmap(gdi::HBITMAP bitmap) {
    gdi::BITMAP rec{};
    if (!gdi::GetObject(bitmap, sizeof rec, &rec)) return QImage();
    const int w = rec.bmWidth, h = rec.bmHeight, bpp = rec.bmBitsPixel;
    gdi::BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(gdi::BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;  // top row first, as QImage keeps it
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = static_cast<gdi::WORD>(bpp);
    const std::size_t stride = gdi::DibRowBytes(w, static_cast<gdi::WORD>(bpp));
    std::vector<unsigned char> rows(stride * static_cast<std::size_t>(h));
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    const int got = dc ? gdi::GetDIBits(dc, bitmap, 0, static_cast<gdi::UINT>(h), rows.data(), &bmi, gdi::DIB_RGB_COLORS) : 0;
    if (dc) gdi::DeleteDC(dc);
    // GetDIBits returns the number of rows it copied; anything short of the full height counts as
    // failure. The context is already deleted by then, so this return leaks nothing.
    if (got != h) return QImage();

    QList<QRgb> table;
    // GetDIBits has filled bmiColors for these depths: 2, 16 or 256 entries for 1, 4 or 8 bits.
    // Above 8 bits the loop does not run.
    for (int i = 0; bpp <= 8 && i < (1 << bpp); ++i)
        table.push_back(qRgb(bmi.bmiColors[i].rgbRed, bmi.bmiColors[i].rgbGreen, bmi.bmiColors[i].rgbBlue));
    QImage image;
    switch (bpp) {
    case 1: image = QImage(w, h, QImage::Format_Mono); break;
    // QImage has no 4-bit format, so these pixels are widened to one index per byte below.
    case 4:
    case 8: image = QImage(w, h, QImage::Format_Indexed8); break;
    case 16: image = QImage(w, h, QImage::Format_RGB555); break;
    case 24: image = QImage(w, h, QImage::Format_BGR888); break;
    case 32: image = QImage(w, h, QImage::Format_RGB32); break;
    default: return QImage();
    }
    if (image.isNull()) return QImage();
    if (bpp <= 8) image.setColorTable(table);
    const std::size_t rowBytes = (static_cast<std::size_t>(w) * bpp + 7) / 8;
    for (int y = 0; y < h; ++y) {
        const unsigned char* in = rows.data() + static_cast<std::size_t>(y) * stride;
        uchar* out = image.scanLine(y);
        if (bpp == 4) {
            // The left pixel of each pair is in the high half of the byte: 0x3A gives index 3 for
            // an even x and 10 for the odd x after it.
            for (int x = 0; x < w; ++x) out[x] = (x & 1) ? (in[x >> 1] & 0x0F) : (in[x >> 1] >> 4);
        } else if (bpp == 32) {
            auto* px = reinterpret_cast<QRgb*>(out);
            for (int x = 0; x < w; ++x) {
                QRgb v;
                std::memcpy(&v, in + 4 * x, 4);
                // Format_RGB32 expects 0xFF in the top byte, so 0x00123456 is stored as
                // 0xFF123456.
                px[x] = v | 0xFF000000u;  // the fourth byte is unused, not alpha
            }
        } else {
            std::memcpy(out, in, rowBytes);
        }
    }
    return image;
}

// The pixels are copied, so later drawing in the context does not change the returned image.
QImage ImageFromDC(gdi::HDC hdc) {
    return ImageFromBitmap(static_cast<gdi::HBITMAP>(gdi::GetCurrentObject(hdc, gdi::OBJ_BITMAP)));
}
