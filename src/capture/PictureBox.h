#pragma once
// A picture area as the capture window uses it: a committed picture (what a paste or an edit
// produced) and a displayed image (the picture plus whatever is drawn over it: the frame outline,
// pieces being placed, text). Coordinates are twips; the box has no border, so its inner and outer
// sizes are the same. The background is white.
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

// The font the box prints text in, by the names the text dialog offers.
struct CanvasFont {
    QString Name = "MS Sans Serif";
    int Size = 10;  // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;

    // The font to draw with: the named family when installed, else its nearest installed stand-in.
    QFont ToQFont() const;
};

// The installed family that stands in for a font name the dialog offers.
QString StandInFamily(const QString& name);

class PictureBox : public QWidget {
public:
    using MouseHandler = std::function<void(int button, std::int32_t x, std::int32_t y)>;

    explicit PictureBox(QWidget* parent = nullptr);

    // A box with AutoSize takes the size of every picture set into it.
    void SetAutoSize(bool on) { autoSize_ = on; }

    std::int32_t ScaleWidth() const;   // inner width, twips
    std::int32_t ScaleHeight() const;  // inner height, twips
    std::int32_t OuterWidth() const { return ScaleWidth(); }
    std::int32_t OuterHeight() const { return ScaleHeight(); }
    std::int32_t LeftTwips() const;
    std::int32_t TopTwips() const;
    // New size; the displayed image keeps its content and the added area is white.
    void SetSizeTwips(std::int32_t width, std::int32_t height);
    void MoveTwips(std::int32_t left, std::int32_t top);

    bool HasPicture() const { return !picture_.isNull(); }
    const QImage& Picture() const { return picture_; }
    const QImage& Image() const { return image_; }

    // Sets the committed picture and redraws the displayed image: white, the picture at the top-left.
    void SetPicture(const QImage& picture);
    void ClearPicture();
    // The displayed image becomes the committed picture.
    void CommitImage();

    // Copies the area (srcX, srcY, width, height) of a picture, unscaled, to (destX, destY) of the
    // displayed image. Whatever falls outside either picture is left out.
    void PaintPicture(const QImage& source, std::int32_t destX, std::int32_t destY, std::int32_t width,
                      std::int32_t height, std::int32_t srcX, std::int32_t srcY);
    void FillWhite(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // A one-pixel rectangle outline in invert mode: drawing it twice restores every pixel.
    void InvertBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

    CanvasFont& Font() { return font_; }
    const CanvasFont& Font() const { return font_; }
    // One line of text in black with a transparent background, its top-left corner at (x, y).
    void PrintText(std::int32_t x, std::int32_t y, const QString& text);

    MouseHandler MouseDown, MouseMove, MouseUp;

    // Pictures from elsewhere (clipboard, files) in the format the boxes work in: 32-bit RGB,
    // transparent parts laid on white.
    static QImage Normalised(const QImage& image);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void ResizeImage(int widthPx, int heightPx);
    void Report(const MouseHandler& handler, QMouseEvent* e);

    QImage picture_;
    QImage image_;
    CanvasFont font_;
    bool autoSize_ = false;
};
