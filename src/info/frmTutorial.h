/*
 * An information window whose label stays empty until Form_Load runs.
 */
#pragma once
#include "info/InfoWindow.h"

class frmTutorial : public InfoWindow {
public:
    frmTutorial();
    void Form_Load() override;
    QLabel* lblTutorial() const { return label_; }
};
