/*
 * Gets a question's picture into JPEG form when it is not a JPEG already. The caller sorts the
 * bytes with KindOf, then obtains an image either from DecodePicture (PNG or GIF) or from
 * DrawQuestionText (no usable picture). EncodeJpeg takes that image, copies it into a Surface,
 * lets cJpeg sample it through the Surface's drawing context, and passes the result through a
 * scratch file back into memory. The functions share no state; the image is all that links the
 * steps, and a null one must be caught before encoding.
 */
#include "exchange/MoodlePictures.h"

#include <QBuffer>
#include <QFont>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "jpeg/cJpeg.h"
#include "platform/JpegProbe.h"
#include "platform/gdi/Gdi.h"

namespace fs = std::filesystem;

namespace Moodle {

namespace {

// A document that loads nothing a text names (a file, a web address, a style sheet): what is
// drawn is the text alone.
class TextOnlyDocument final : public QTextDocument {
public:
    TextOnlyDocument() {
        // With a provider of its own the document does not consult the application-wide default
        // one. An invalid answer makes Qt go on to loadResource, whose standard version can read
        // local files, so both are needed.
        setResourceProvider([](const QUrl&) { return QVariant(); });
    }

protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

// The pixels of a bitmap of the drawing layer: a 24-bit section holding the image, selected
// into a context of its own, released with the object.
class Surface {
public:
    explicit Surface(const QImage& image) {
        // BGR888 has the byte order of a 24-bit section, so rows can be copied without touching
        // single pixels.
        const QImage src = image.convertToFormat(QImage::Format_BGR888);
        gdi::BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(gdi::BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = src.width();
        // A positive height makes the section bottom-up, which is why the copy below turns the
        // rows over.
        bmi.bmiHeader.biHeight = src.height();
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        bitmap_ = gdi::CreateDIBSection(nullptr, &bmi, gdi::DIB_RGB_COLORS, &bits);
        if (!bitmap_) throw std::runtime_error("no bitmap for the picture");
        // Section rows are padded to a multiple of four bytes: 5 pixels take 15 bytes in a row of
        // 16. Only the pixel bytes are copied, while the target advances by the full stride.
        const std::size_t stride = gdi::DibRowBytes(src.width(), 24);
        const std::size_t rowBytes = static_cast<std::size_t>(src.width()) * 3;
        auto* out = static_cast<unsigned char*>(bits);
        for (int y = 0; y < src.height(); ++y)  // bottom row first
            std::memcpy(out + static_cast<std::size_t>(src.height() - 1 - y) * stride, src.constScanLine(y), rowBytes);
        dc_ = gdi::CreateCompatibleDC(nullptr);
        if (!dc_ || !(old_ = gdi::SelectObject(dc_, bitmap_))) {
            // The destructor does not run for an object whose constructor throws, so what was made
            // so far is released here.
            Release();
            throw std::runtime_error("no drawing context for the picture");
        }
    }
    ~Surface() { Release(); }
    // A copy would release the same handles a second time.
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    gdi::HDC Dc() const { return dc_; }

private:
    // Copes with a half-built object. The order matters: the bitmap is deselected by putting the
    // old object back, then the context goes, and the bitmap last, since a bitmap still selected
    // into a context cannot be deleted.
    void Release() {
        if (dc_) {
            if (old_) gdi::SelectObject(dc_, old_);
            gdi::DeleteDC(dc_);
        }
        if (bitmap_) gdi::DeleteObject(bitmap_);
        dc_ = nullptr;
        bitmap_ = nullptr;
        old_ = nullptr;
    }
    gdi::HBITMAP bitmap_ = nullptr;
    gdi::HDC dc_ = nullptr;
    // What the context held before the bitmap; null as long as the bitmap is not selected.
    gdi::HGDIOBJ old_ = nullptr;
};

// Takes the tags out before the text is parsed, so that no placeholder is drawn for an image that
// is never loaded.
QString WithoutImages(QString html) {
    static const QRegularExpression img(R"(<img\b[^>]*>)", QRegularExpression::CaseInsensitiveOption);
    return html.remove(img);
}

}  // namespace

PictureKind KindOf(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF") return PictureKind::Jpeg;
    if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8)) return PictureKind::Png;
    if (bytes.size() >= 6 && (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a")) return PictureKind::Gif;
    return PictureKind::Other;
}

// Call it for Png or Gif only: any other kind is handed to the GIF decoder. tooLarge must not be
// null. The bytes are used in place, not copied, but the image returned has pixels of its own and
// may outlive them.
QImage DecodePicture(std::string_view bytes, PictureKind kind, bool* tooLarge) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // Only the decoder of the kind the bytes show, never one guessed from the content.
    QImageReader reader(&buffer, kind == PictureKind::Png ? "png" : "gif");
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    // The size comes from the header, so an oversized picture is turned away before its pixels are
    // decoded. When the header gives no valid size, read() decides.
    const QSize size = reader.size();
    if (size.isValid() && JpegProbe::TooLarge(static_cast<std::uint64_t>(size.width()),
                                              static_cast<std::uint64_t>(size.height()))) {
        *tooLarge = true;
        return QImage();
    }
    *tooLarge = false;
    QImage image = reader.read();
    if (image.isNull()) return QImage();
    // A transparent part shows the white of a slide.
    QImage onWhite(image.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    QPainter painter(&onWhite);
    painter.drawImage(0, 0, image);
    painter.end();
    return onWhite;
}

QImage DrawQuestionText(const QString& text, TextFormat format, const QString& fallback) {
    TextOnlyDocument doc;
    doc.setDocumentMargin(24);
    switch (format) {
    case TextFormat::Html: doc.setHtml(WithoutImages(text)); break;
    case TextFormat::MoodleAuto: {
        // Moodle's automatic format: HTML where there is some, and a line break where one is typed.
        QString html = WithoutImages(text);
        html.replace("\r\n", "\n").replace('\n', "<br>");
        doc.setHtml(html);
        break;
    }
    case TextFormat::Plain: doc.setPlainText(text); break;
    case TextFormat::Markdown: doc.setMarkdown(WithoutImages(text)); break;
    }
    // A text of nothing but images is empty by now and gets the fallback. This must come before
    // the font search, which measures what will be drawn.
    if (doc.toPlainText().trimmed().isEmpty()) doc.setPlainText(fallback);
    doc.setTextWidth(kQuestionWidth);
    QFont font;
    font.setFamilies({"Liberation Sans", "Carlito", "DejaVu Sans"});
    constexpr int kLargest = 36, kSmallest = 14;
    // Tries 36, 34, ... down to 14 pixels and stops at the first size whose height, margins
    // included, fits. If none does, 14 stays set and the picture's lower edge cuts the text.
    for (int pixels = kLargest; pixels >= kSmallest; pixels -= 2) {
        font.setPixelSize(pixels);
        doc.setDefaultFont(font);
        if (doc.size().height() <= kQuestionHeight) break;
    }
    QImage picture(kQuestionWidth, kQuestionHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    doc.drawContents(&painter, QRectF(0, 0, kQuestionWidth, kQuestionHeight));
    painter.end();
    return picture;
}

std::string EncodeJpeg(const QImage& image, const fs::path& scratchFile) {
    if (image.isNull()) throw std::runtime_error("no picture to write");
    cJpeg jpeg;
    jpeg.SetSamplingFrequencies(2, 2, 1, 1, 1, 1);
    jpeg.Quality(75);
    {
        const Surface surface(image);
        if (jpeg.SampleHDC(surface.Dc(), image.width(), image.height(), 0, 0) != 0)
            throw std::runtime_error("the picture could not be sampled");
    }
    if (jpeg.SaveFile(scratchFile.string()) != 0) throw std::runtime_error("the picture could not be written");
    std::ifstream in(scratchFile, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool read = !in.bad();
    std::error_code ec;
    // Removed before the read result is judged, so a failed read leaves no scratch file either.
    fs::remove(scratchFile, ec);
    if (!read) throw std::runtime_error("the picture written could not be read back");
    return bytes;
}

}  // namespace Moodle
