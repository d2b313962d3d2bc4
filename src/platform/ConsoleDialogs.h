#pragma once
// Dialogs for command-line programs (the deck builder, tools, benchmarks): every message goes to
// the error stream with the program's name and is counted, questions are answered No, input and
// file dialogs are cancelled. A run that showed a message can then fail on it.
#include <cstdio>
#include <string>

#include "platform/Dialogs.h"
#include "platform/Progress.h"

class ConsoleDialogs : public IDialogs {
public:
    // Installs itself for its lifetime.
    explicit ConsoleDialogs(std::string program) : program_(std::move(program)) { InstallDialogs(this); }
    ~ConsoleDialogs() override { InstallDialogs(nullptr); }
    ConsoleDialogs(const ConsoleDialogs&) = delete;
    ConsoleDialogs& operator=(const ConsoleDialogs&) = delete;

    int Messages() const { return messages_; }

    MsgResult MsgBox(const std::string& text, MsgButtons buttons, const std::string& title, MsgIcon) override {
        TerminalProgress::BreakLine();
        std::fprintf(stderr, "%s: %s%s\n", program_.c_str(), title.empty() ? "" : (title + ": ").c_str(),
                     text.c_str());
        ++messages_;
        return buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::OK;
    }
    std::string InputBox(const std::string&, const std::string&, const std::string&) override { return {}; }
    std::string GetOpenFileName(const std::string&, const std::string&, const std::string&) override { return {}; }
    std::string GetSaveFileName(const std::string&, const std::string&, const std::string&,
                                const std::string&) override {
        return {};
    }
    void ShowModal(QDialog&) override {}
    void SetWaitCursor(bool) override {}

private:
    std::string program_;
    int messages_ = 0;
};
