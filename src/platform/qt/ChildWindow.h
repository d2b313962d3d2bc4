#pragma once
// Base of the frame's working windows. The frame creates a fresh instance each time the window's
// menu command loads it, calls Form_Load, and calls Form_Unload before the window goes away.
#include <QWidget>
#include <functional>

class ChildWindow : public QWidget {
public:
    explicit ChildWindow(QWidget* parent = nullptr) : QWidget(parent) {}

    virtual void Form_Load() {}
    virtual void Form_Unload() {}

    // Closes this window through the frame (an OK button, say). Outside a frame (in a test that
    // made the window itself) it runs the unload handler and hides the window.
    void UnloadMe() {
        if (unloadRequest_) {
            unloadRequest_();
        } else {
            Form_Unload();
            hide();
        }
    }
    void SetUnloadRequest(std::function<void()> request) { unloadRequest_ = std::move(request); }

private:
    std::function<void()> unloadRequest_;
};
