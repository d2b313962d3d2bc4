#pragma once
// The dialogs of a window timed in a process of its own, answered as a teacher would: Yes to every
// question, the file given to every file dialog, the name to the name prompt. The message that
// ends the work (one of doneTitles) is noted; every other message but the quiet ones goes to the
// error stream, where a benchmark run that failed shows why.
#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "platform/Dialogs.h"

class AnsweringDialogs : public IDialogs {
public:
    explicit AnsweringDialogs(std::set<std::string> doneTitles, std::set<std::string> quietTitles = {},
                              std::string file = {}, std::string name = {})
        : doneTitles_(std::move(doneTitles)), quietTitles_(std::move(quietTitles)), file_(std::move(file)),
          name_(std::move(name)) {}
    bool done = false;

    MsgResult MsgBox(const std::string& text, MsgButtons buttons, const std::string& title, MsgIcon) override {
        if (doneTitles_.count(title)) done = true;
        else if (!quietTitles_.count(title)) std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
        return buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::OK;
    }
    std::string InputBox(const std::string&, const std::string&, const std::string&) override { return name_; }
    std::string GetOpenFileName(const std::string&, const std::string&, const std::string&) override { return file_; }
    std::string GetSaveFileName(const std::string&, const std::string&, const std::string&,
                                const std::string&) override {
        return file_;
    }
    void ShowModal(QDialog&) override {}
    void SetWaitCursor(bool) override {}

private:
    std::set<std::string> doneTitles_, quietTitles_;
    std::string file_, name_;
};
