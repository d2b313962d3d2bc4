#pragma once
// The program's dialogs: real Qt message boxes, input boxes and file dialogs.
#include "platform/Dialogs.h"

class QWidget;

class QtDialogs : public IDialogs {
public:
    // Dialogs open above the window that asked for them; above this one (the frame) when no window
    // is active. May be null.
    void SetParentWindow(QWidget* parent) { parent_ = parent; }

    MsgResult MsgBox(const std::string& text, MsgButtons buttons, const std::string& title,
                     MsgIcon icon) override;
    std::optional<std::string> PasswordBox(const std::string& prompt, const std::string& title) override;
    std::string InputBox(const std::string& prompt, const std::string& title,
                         const std::string& preset) override;
    std::string GetOpenFileName(const std::string& title, const std::string& folder,
                                const std::string& filter) override;
    std::string GetSaveFileName(const std::string& title, const std::string& folder,
                                const std::string& presetName, const std::string& filter) override;
    std::string SelectedSaveFilter() const override { return selectedSaveFilter_; }
    void ShowModal(QDialog& dialog) override;
    void SetWaitCursor(bool on) override;
    // A QProgressDialog over the window at work, application-modal once it shows.
    std::unique_ptr<IProgress> OpenProgress(const std::string& text, QWidget* over) override;

private:
    QWidget* Asker() const;
    QWidget* parent_ = nullptr;
    std::string selectedSaveFilter_;
    int waitDepth_ = 0;
};
