#pragma once
// The fixed-size windows are laid out in twips for the classic 8-point dialog font; Linux desktop
// fonts run larger and would clip their captions. This gives a window that font's size (11 px,
// 8 pt at 96 dpi) in the desktop's own family. Fonts the window sets on a control stay as set.
#include <QFont>
#include <QWidget>

inline void UseFormFont(QWidget& window) {
    QFont font = window.font();
    font.setPixelSize(11);
    window.setFont(font);
}
