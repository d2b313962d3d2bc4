#pragma once
// Shared pieces of the capture tests: patterned pictures, pasting through the real clipboard,
// drawing frames through the window's mouse handlers, and image comparison.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMouseEvent>
#include <cstdint>
#include <string>

#include "platform/qt/Twips.h"
#include "capture/QuestionSave.h"
#include "capture/frmAddNewQuestion.h"

namespace capture_test {

// The viewport's inner size in pixels (12495 x 8535 twips).
constexpr int ViewW = 833;
constexpr int ViewH = 569;

// The name of a save's instant, for the names of the tests killed there.
inline const char* StepName(SaveStep step) {
    switch (step) {
    case SaveStep::RowInserted: return "RowInserted";
    case SaveStep::PictureStaged: return "PictureStaged";
    case SaveStep::PictureInPlace: return "PictureInPlace";
    case SaveStep::BeforeCommit: return "BeforeCommit";
    case SaveStep::Committed: return "Committed";
    }
    return "?";
}

// Every pixel different from its neighbours and never white, so that shifts and whitening show.
inline QImage Pattern(int w, int h, int seed = 0) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            img.setPixel(x, y, qRgb(10 + (x * 37 + y * 11 + seed) % 200, 10 + (x * 13 + y * 29 + seed * 3) % 200,
                                    10 + (x * 7 + y * 53 + seed * 7) % 200));
        }
    }
    return img;
}

inline QImage White(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Copies the area (sx, sy, w, h) of src onto dst at (dx, dy), clipped to both: the test's own model
// of an unscaled paint.
inline void Blit(QImage& dst, int dx, int dy, const QImage& src, int sx, int sy, int w, int h) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int fx = sx + x, fy = sy + y, tx = dx + x, ty = dy + y;
            if (fx < 0 || fy < 0 || fx >= src.width() || fy >= src.height()) continue;
            if (tx < 0 || ty < 0 || tx >= dst.width() || ty >= dst.height()) continue;
            dst.setPixel(tx, ty, src.pixel(fx, fy));
        }
    }
}

inline void FillWhite(QImage& img, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (x >= 0 && y >= 0 && x < img.width() && y < img.height()) img.setPixel(x, y, qRgb(255, 255, 255));
}

// Equal size and pixels; on a difference, names the first differing pixel.
inline ::testing::AssertionResult SameImage(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << ", expected "
                                             << expected.width() << "x" << expected.height();
    }
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y) & 0xFFFFFF, e = expected.pixel(x, y) & 0xFFFFFF;
            if (a != e) {
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex << a
                                                     << ", expected " << e;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

inline void PutOnClipboard(const QImage& img) { QApplication::clipboard()->setImage(img); }

inline void Paste(frmAddNewQuestion& f, const QImage& img) {
    PutOnClipboard(img);
    f.cmdPaste_Click();
}

// A frame drawn with the mouse, corner to corner, in twips.
inline void DrawFrame(frmAddNewQuestion& f, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    f.picQuestion_MouseDown(1, x1, y1);
    f.picQuestion_MouseMove(1, (x1 + x2) / 2, (y1 + y2) / 2);
    f.picQuestion_MouseMove(1, x2, y2);
    f.picQuestion_MouseUp(1, x2, y2);
}

inline int Px(std::int32_t twips) { return Twips::ToPx(twips); }

}  // namespace capture_test
