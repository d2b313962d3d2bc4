#pragma once
// Window and canvas positions are kept in twips, as the layouts are written; the screen has
// 15 twips per pixel.
#include <QRect>
#include <QWidget>
#include <cmath>
#include <cstdint>

namespace Twips {

constexpr int PerPixel = 15;

// Nearest pixel (a twip count never falls exactly half-way, 15 being odd).
inline int ToPx(std::int32_t twips) { return static_cast<int>(std::lround(twips / double(PerPixel))); }
inline std::int32_t FromPx(int px) { return static_cast<std::int32_t>(px) * PerPixel; }

inline QRect Rect(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    return QRect(ToPx(left), ToPx(top), ToPx(width), ToPx(height));
}

inline void Place(QWidget* w, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    w->setGeometry(Rect(left, top, width, height));
}

}  // namespace Twips
