#include "QuestionPicture.h"

#include <cstring>

#include "cImage.h"
#include "cJpeg.h"
#include "gdi/Gdi.h"

namespace {

// A picture object for the image surface: a 24-bit DIB section holding a copy of a QImage, owned
// for the object's lifetime. This is the bridge between Qt's pictures and the drawing layer.
class QImagePicture {
public:
    explicit QImagePicture(const QImage& image) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        gdi::BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(gdi::BITMAPINFOHEADER);
        info.bmiHeader.biWidth = rgb.width();
        info.bmiHeader.biHeight = rgb.height();  // bottom row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = gdi::BI_RGB;
        void* bits = nullptr;
        bitmap_ = gdi::CreateDIBSection(nullptr, &info, gdi::DIB_RGB_COLORS, &bits);
        if (!bitmap_ || !bits) throw PictureWriteError("no bitmap for the picture");
        const std::size_t rowBytes = gdi::DibRowBytes(rgb.width(), 24);
        auto* out = static_cast<unsigned char*>(bits);
        for (int y = 0; y < rgb.height(); ++y) {
            const unsigned char* in = rgb.constScanLine(y);
            unsigned char* row = out + rowBytes * static_cast<std::size_t>(rgb.height() - 1 - y);
            for (int x = 0; x < rgb.width(); ++x) {
                row[3 * x] = in[3 * x + 2];  // blue, green, red
                row[3 * x + 1] = in[3 * x + 1];
                row[3 * x + 2] = in[3 * x];
            }
        }
    }
    ~QImagePicture() { gdi::DeleteObject(bitmap_); }
    QImagePicture(const QImagePicture&) = delete;
    QImagePicture& operator=(const QImagePicture&) = delete;

    gdi::HBITMAP Handle() const { return bitmap_; }

private:
    gdi::HBITMAP bitmap_ = nullptr;
};

}  // namespace

void WriteQuestionPicture(const QImage& picture, const std::filesystem::path& file) {
    if (picture.isNull()) throw PictureWriteError("no picture");
    cJpeg jpeg;
    cImage surface;
    {
        // The picture goes straight into the surface; no working bitmap file is needed.
        const QImagePicture source(picture);
        std::int16_t bitCount = 0;
        if (!surface.CopyStdPicture(source, bitCount)) throw PictureWriteError("the image surface was not made");
    }
    jpeg.SetSamplingFrequencies(2, 2, 1, 1, 1, 1);
    jpeg.Quality(75);
    if (jpeg.SampleHDC(surface.hDC(), surface.Width(), surface.Height(), 0, 0) != 0) {
        throw PictureWriteError("the picture could not be sampled");
    }
    if (jpeg.SaveFile(file.string()) != 0) throw PictureWriteError("the picture file was not written");
}
