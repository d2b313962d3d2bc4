/*
 * Keeps two pixel buffers and moves content between them: drawing calls change image_ alone,
 * CommitImage copies it into picture_, and SetPicture rebuilds it from picture_. Callers speak in
 * twips, which the methods convert to pixels on the way in and back on the way out. The drawing
 * methods end in update(), and paintEvent then puts image_ on the screen. Mouse events go the
 * other way, through Report to the handlers, in the same coordinates as the drawing.
 */
#include "capture/PictureBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/qt/Twips.h"

using Twips::FromPx;
using Twips::ToPx;

namespace {

// Screen resolution the twip layouts assume: 1440 twips per inch at 15 twips per pixel.
constexpr double PixelsPerPoint = 96.0 / 72.0;

// Negative sizes count as 0, which gives a null image. The format is fixed because InvertBox reads
// the rows as 32-bit QRgb values.
QImage WhiteImage(int widthPx, int heightPx) {
    QImage image(std::max(widthPx, 0), std::max(heightPx, 0), QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

}  // namespace

QString StandInFamily(const QString& name) {
    static const std::pair<const char*, const char*> standIns[] = {
        {"Arial", "Liberation Sans"},        {"Calibri", "Carlito"},
        {"Courier", "Liberation Mono"},      {"Courier New", "Liberation Mono"},
        {"MS Sans Serif", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"},
        {"Verdana", "DejaVu Sans"},
    };
    if (QFontDatabase::hasFamily(name)) return name;
    for (const auto& [wanted, standIn] : standIns) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0 && QFontDatabase::hasFamily(standIn)) {
            return standIn;
        }
    }
    return "DejaVu Sans";
}

QFont CanvasFont::ToQFont() const {
    QFont f(StandInFamily(Name));
    // Rounds to the nearest pixel: 10 points are 10 × 96 / 72 = 13.33, plus 0.5 is 13.83, cut to
    // 13. At least 1, since Qt refuses a pixel size of 0 or less.
    f.setPixelSize(std::max(1, static_cast<int>(Size * PixelsPerPoint + 0.5)));
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    // Solid black letters: every pixel is either ink or the picture beneath.
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

namespace {
// A screen reader takes a picture box for a picture, not for an empty area.
QAccessibleInterface* PictureBoxAccessible(const QString&, QObject* object) {
    auto* box = dynamic_cast<PictureBox*>(object);
    // Qt asks the factory about objects of other classes too; a null answer lets it go on to its
    // other factories.
    return box ? new QAccessibleWidget(box, QAccessible::Graphic) : nullptr;
}
}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    // The factory is registered for the whole process, so the static makes the first box do it
    // once for those that follow.
    static const bool installed = [] {
        QAccessible::installFactory(PictureBoxAccessible);
        return true;
    }();
    (void)installed;
    image_ = WhiteImage(0, 0);
    // Promises Qt that paintEvent covers the whole widget, so Qt does not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

std::int32_t PictureBox::ScaleWidth() const { return FromPx(image_.width()); }
std::int32_t PictureBox::ScaleHeight() const { return FromPx(image_.height()); }
std::int32_t PictureBox::LeftTwips() const { return FromPx(x()); }
std::int32_t PictureBox::TopTwips() const { return FromPx(y()); }

// A smaller size cuts off the right and bottom of image_ for good; picture_ keeps its size and
// content.
void PictureBox::ResizeImage(int widthPx, int heightPx) {
    if (widthPx == image_.width() && heightPx == image_.height()) return;
    QImage grown = WhiteImage(widthPx, heightPx);
    QPainter p(&grown);
    p.drawImage(0, 0, image_);
    p.end();
    image_ = grown;
    resize(widthPx, heightPx);
    update();
}

void PictureBox::SetSizeTwips(std::int32_t width, std::int32_t height) {
    ResizeImage(ToPx(width), ToPx(height));
}

void PictureBox::MoveTwips(std::int32_t left, std::int32_t top) { move(ToPx(left), ToPx(top)); }

void PictureBox::SetPicture(const QImage& picture) {
    picture_ = Normalised(picture);
    // Without AutoSize the box keeps its size: a larger picture is shown cut off, though picture_
    // holds it whole.
    int w = autoSize_ ? picture_.width() : image_.width();
    int h = autoSize_ ? picture_.height() : image_.height();
    image_ = WhiteImage(w, h);
    QPainter p(&image_);
    p.drawImage(0, 0, picture_);
    p.end();
    resize(w, h);
    update();
}

void PictureBox::ClearPicture() {
    picture_ = QImage();
    image_.fill(Qt::white);
    update();
}

// Takes in whatever is drawn at this moment, an outline from InvertBox included, so temporary
// drawing has to be undone first.
void PictureBox::CommitImage() { picture_ = image_.copy(); }

void PictureBox::PaintPicture(const QImage& source, std::int32_t destX, std::int32_t destY, std::int32_t width,
                              std::int32_t height, std::int32_t srcX, std::int32_t srcY) {
    if (source.isNull()) return;
    QPainter p(&image_);
    // Source mode replaces the pixels beneath instead of blending with them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(ToPx(destX), ToPx(destY)), source, QRect(ToPx(srcX), ToPx(srcY), ToPx(width), ToPx(height)));
    p.end();
    update();
}

void PictureBox::FillWhite(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    QPainter p(&image_);
    p.fillRect(QRect(ToPx(x), ToPx(y), ToPx(width), ToPx(height)), Qt::white);
    p.end();
    update();
}

void PictureBox::InvertBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    // The corners may come in either order, and both belong to the outline: pixels 2 to 5 make it
    // four wide.
    const int left = std::min(ToPx(x1), ToPx(x2)), right = std::max(ToPx(x1), ToPx(x2));
    const int top = std::min(ToPx(y1), ToPx(y2)), bottom = std::max(ToPx(y1), ToPx(y2));
    auto invert = [this](int x, int y) {
        if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
        QRgb* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        // Taking 255 - v twice gives v again: 200 becomes 55, then 200.
        line[x] = qRgb(255 - qRed(line[x]), 255 - qGreen(line[x]), 255 - qBlue(line[x]));
    };
    // Every pixel of the outline exactly once, also for a line or a single point.
    for (int y = top; y <= bottom; ++y) {
        if (y == top || y == bottom) {
            for (int x = left; x <= right; ++x) invert(x, y);
        } else {
            invert(left, y);
            // In an outline one pixel wide both sides are the same pixel, and a second inversion
            // would wipe out the first.
            if (right != left) invert(right, y);
        }
    }
    update();
}

void PictureBox::PrintText(std::int32_t x, std::int32_t y, const QString& text) {
    QFont f = font_.ToQFont();
    QPainter p(&image_);
    p.setFont(f);
    p.setPen(Qt::black);
    p.setBackgroundMode(Qt::TransparentMode);
    // drawText places the baseline, so the ascent is added to bring the top of the line to y.
    p.drawText(QPoint(ToPx(x), ToPx(y) + p.fontMetrics().ascent()), text);
    p.end();
    update();
}

QImage PictureBox::Normalised(const QImage& image) {
    // Null stays null, so HasPicture is false after SetPicture with an empty image.
    if (image.isNull()) return {};
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB32);
    QImage out = WhiteImage(image.width(), image.height());
    QPainter p(&out);
    p.drawImage(0, 0, image);
    p.end();
    return out;
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Covers what image_ may not reach when the widget is larger, as the opaque attribute
    // requires.
    p.fillRect(rect(), Qt::white);
    p.drawImage(0, 0, image_);
}

void PictureBox::Report(const MouseHandler& handler, QMouseEvent* e) {
    if (!handler) return;
    int button = 0;
    // A move has no button of its own, so the held ones are reported; a release needs button(), as
    // buttons() no longer holds the one let go. Left and right held together give 1 + 2 = 3.
    const Qt::MouseButtons b = e->type() == QEvent::MouseMove ? e->buttons() : e->button();
    if (b & Qt::LeftButton) button |= 1;
    if (b & Qt::RightButton) button |= 2;
    if (b & Qt::MiddleButton) button |= 4;
    const QPoint pos = e->position().toPoint();
    handler(button, FromPx(pos.x()), FromPx(pos.y()));
}

void PictureBox::mousePressEvent(QMouseEvent* e) { Report(MouseDown, e); }
void PictureBox::mouseMoveEvent(QMouseEvent* e) { Report(MouseMove, e); }
void PictureBox::mouseReleaseEvent(QMouseEvent* e) { Report(MouseUp, e); }
