#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>

ScriptedDialogs::ScriptedDialogs() { InstallDialogs(this); }

ScriptedDialogs::~ScriptedDialogs() {
    InstallDialogs(nullptr);
    EXPECT_TRUE(yesNo_.empty()) << yesNo_.size() << " Yes/No answers left unused";
    EXPECT_TRUE(inputs_.empty()) << inputs_.size() << " input answers left unused";
    EXPECT_TRUE(files_.empty()) << files_.size() << " file answers left unused";
    EXPECT_TRUE(passwords_.empty()) << passwords_.size() << " passwords left unused";
    EXPECT_TRUE(modals_.empty()) << modals_.size() << " modal actions left unused";
}

std::vector<std::string> ScriptedDialogs::MessageTexts() const {
    std::vector<std::string> out;
    for (const auto& m : messages_) out.push_back(m.text);
    return out;
}

MsgResult ScriptedDialogs::MsgBox(const std::string& text, MsgButtons buttons, const std::string& title,
                                  MsgIcon) {
    messages_.push_back({text, title, buttons});
    if (buttons == MsgButtons::OK) return MsgResult::OK;
    if (yesNo_.empty()) {
        ADD_FAILURE() << "unexpected question: \"" << text << "\" (" << title << ")";
        return MsgResult::No;
    }
    MsgResult r = yesNo_.front();
    yesNo_.pop_front();
    return r;
}

std::string ScriptedDialogs::InputBox(const std::string& prompt, const std::string& title,
                                      const std::string& preset) {
    inputPrompts_.push_back(prompt);
    messages_.push_back({prompt, title, MsgButtons::OK});
    lastInputPreset = preset;
    inputPresets_.push_back(preset);
    if (inputs_.empty()) {
        ADD_FAILURE() << "unexpected input box: \"" << prompt << "\" (" << title << ")";
        return {};
    }
    std::string r = inputs_.front();
    inputs_.pop_front();
    return r;
}

std::optional<std::string> ScriptedDialogs::PasswordBox(const std::string& prompt, const std::string& title) {
    passwordPrompts_.push_back(prompt + " (" + title + ")");
    if (passwords_.empty()) {
        ADD_FAILURE() << "unexpected password box: \"" << prompt << "\" (" << title << ")";
        return std::nullopt;
    }
    std::optional<std::string> r = passwords_.front();
    passwords_.pop_front();
    return r;
}

std::string ScriptedDialogs::GetOpenFileName(const std::string& title, const std::string& folder,
                                             const std::string& filter) {
    lastFileTitle = title;
    lastFileFolder = folder;
    lastFileFilter = filter;
    if (files_.empty()) {
        ADD_FAILURE() << "unexpected open dialog: " << title;
        return {};
    }
    std::string r = files_.front();
    files_.pop_front();
    fileFilters_.pop_front();
    return r;
}

std::string ScriptedDialogs::GetSaveFileName(const std::string& title, const std::string& folder,
                                             const std::string& presetName, const std::string& filter) {
    lastFilePreset = presetName;
    selectedSaveFilter_ = fileFilters_.empty() ? std::string() : fileFilters_.front();
    return GetOpenFileName(title, folder, filter);
}

void ScriptedDialogs::ShowModal(QDialog& dialog) {
    if (modals_.empty()) {
        ADD_FAILURE() << "unexpected modal window: " << dialog.objectName().toStdString();
        return;
    }
    auto act = std::move(modals_.front());
    modals_.pop_front();
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QApplication::processEvents();
    act(dialog);
    QApplication::processEvents();
    if (dialog.isVisible()) {
        ADD_FAILURE() << "modal window left open: " << dialog.objectName().toStdString();
        dialog.hide();
    }
}

void ScriptedDialogs::SetWaitCursor(bool on) {
    if (on) {
        ++waitShown_;
        ++waitDepth_;
    } else if (waitDepth_ > 0) {
        --waitDepth_;
    }
}

bool AnyTopLevelVisible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) return true;
    return false;
}
