/*
 * An information window whose text AboutText builds without needing a window.
 */
#pragma once
#include "info/InfoWindow.h"

class frmAbout : public InfoWindow {
public:
    frmAbout();
    void Form_Load() override;
    QLabel* lblAbout() const { return label_; }
    static QString AboutText();
};
