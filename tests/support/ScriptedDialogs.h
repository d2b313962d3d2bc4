#pragma once
// Dialogs for tests: every message is recorded (text, title, buttons) and every answer comes from
// a queue. A dialog the test did not expect fails the test.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

// A progress window the program opened: what it said, over which window, and every step its work
// reported (done, total), in order.
struct RecordedProgress {
    std::string text;
    QWidget* over = nullptr;
    std::vector<std::pair<std::int64_t, std::int64_t>> steps;
    bool cancelled = false;  // its Cancel was pressed
    bool open = true;        // until the program closes it
};

struct RecordedMessage {
    std::string text;
    std::string title;
    MsgButtons buttons = MsgButtons::OK;
    bool operator==(const RecordedMessage&) const = default;
};

class ScriptedDialogs : public IDialogs {
public:
    ScriptedDialogs();   // installs itself
    ~ScriptedDialogs() override;  // uninstalls; fails the test if answers were left unused

    // Queue answers, consumed in order by the kind of dialog that asks.
    void AnswerYes() { yesNo_.push_back(MsgResult::Yes); }
    void AnswerNo() { yesNo_.push_back(MsgResult::No); }
    // Escape or the close button of a Yes/No box: neither answer.
    void AnswerDismissed() { yesNo_.push_back(MsgResult::Dismissed); }
    void AnswerInput(std::string text) { inputs_.push_back(std::move(text)); }
    // filter: the type the person chose in a save dialog (empty: the dialog does not tell).
    void AnswerFile(std::string path, std::string filter = {}) {
        files_.push_back(std::move(path));
        fileFilters_.push_back(std::move(filter));
    }
    // A password typed into the next password box; nothing: its Cancel.
    void AnswerPassword(std::optional<std::string> password) { passwords_.push_back(std::move(password)); }
    // Acts inside the next modal window while it is shown; the window should be closed by it.
    void OnModal(std::function<void(QDialog&)> act) { modals_.push_back(std::move(act)); }
    // The next progress window opened has its Cancel pressed once its work has reported step
    // `done` (0: at its first report); LetProgressFinish lets the next one run to its end.
    void CancelProgressAt(std::int64_t done) { progressCancels_.push_back(done); }
    void LetProgressFinish() { progressCancels_.push_back(std::nullopt); }
    // Runs at every step any progress window is told of, after it was recorded and before the
    // pending events run: for looking at (and poking) the windows while the work goes on.
    void OnProgressStep(std::function<void(const RecordedProgress&)> look) { progressLook_ = std::move(look); }
    const std::vector<RecordedProgress>& Progresses() const { return progresses_; }

    const std::vector<RecordedMessage>& Messages() const { return messages_; }
    std::vector<std::string> MessageTexts() const;
    void ClearMessages() {
        messages_.clear();
        inputPresets_.clear();
    }
    const std::vector<std::string>& InputPrompts() const { return inputPrompts_; }
    const std::vector<std::string>& PasswordPrompts() const { return passwordPrompts_; }
    // What each input box showed when it opened, since the messages were last cleared.
    const std::vector<std::string>& InputPresets() const { return inputPresets_; }
    int WaitCursorShown() const { return waitShown_; }
    bool WaitCursorOn() const { return waitDepth_ > 0; }

    MsgResult MsgBox(const std::string& text, MsgButtons buttons, const std::string& title,
                     MsgIcon icon) override;
    std::string InputBox(const std::string& prompt, const std::string& title,
                         const std::string& preset) override;
    std::optional<std::string> PasswordBox(const std::string& prompt, const std::string& title) override;
    std::string GetOpenFileName(const std::string& title, const std::string& folder,
                                const std::string& filter) override;
    std::string GetSaveFileName(const std::string& title, const std::string& folder,
                                const std::string& presetName, const std::string& filter) override;
    std::string SelectedSaveFilter() const override { return selectedSaveFilter_; }
    void ShowModal(QDialog& dialog) override;
    void SetWaitCursor(bool on) override;
    std::unique_ptr<IProgress> OpenProgress(const std::string& text, QWidget* over) override;

    // What the last file dialog was opened with.
    std::string lastFileTitle, lastFileFolder, lastFilePreset, lastFileFilter;
    std::string lastInputPreset;

private:
    std::vector<RecordedMessage> messages_;
    std::vector<std::string> inputPrompts_;
    std::vector<std::string> passwordPrompts_;
    std::deque<std::optional<std::string>> passwords_;
    std::vector<std::string> inputPresets_;
    std::deque<MsgResult> yesNo_;
    std::deque<std::string> inputs_;
    std::deque<std::string> files_;
    std::deque<std::string> fileFilters_;
    std::string selectedSaveFilter_;
    std::deque<std::function<void(QDialog&)>> modals_;
    std::deque<std::optional<std::int64_t>> progressCancels_;
    std::function<void(const RecordedProgress&)> progressLook_;
    std::vector<RecordedProgress> progresses_;
    class Progress;
    int waitShown_ = 0;
    int waitDepth_ = 0;
};

// Whether any top-level window of the application is showing (a start that ends early shows none).
bool AnyTopLevelVisible();
