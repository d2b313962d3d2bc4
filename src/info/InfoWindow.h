#pragma once
// What the about and tutorial windows share: a frame with a text, an address box that can be
// selected and copied but not changed, and OK.
#include <QString>

#include "platform/qt/ChildWindow.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class InfoWindow : public ChildWindow {
public:
    QPushButton* cmdOK = nullptr;
    QLineEdit* txtLink = nullptr;

protected:
    InfoWindow(const char* name, const char* frameName, const char* labelName, const QString& address);
    QGroupBox* frame_ = nullptr;
    QLabel* label_ = nullptr;

private:
    void cmdOK_Click() { UnloadMe(); }
};
