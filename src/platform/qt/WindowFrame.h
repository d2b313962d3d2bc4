#pragma once
// The frame a desktop puts around a top-level window, for the windows that fit themselves on a
// screen whose free area counts title bar and borders too.
#include <QMargins>
#include <QWidget>
#include <QWindow>

// The window's frame as the platform knows it, or what a title bar and borders usually take
// (before the window is shown, or on a platform that does not say).
inline QMargins FrameOf(const QWidget& window) {
    if (const QWindow* handle = window.windowHandle()) {
        const QMargins m = handle->frameMargins();
        if (!m.isNull()) return m;
    }
    return QMargins(4, 36, 4, 4);
}
