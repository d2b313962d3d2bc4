/*
 * Stands in for the program's dialogs while a test runs: each call records what was asked and
 * takes the next answer from the queue for its kind. The object installs itself on construction
 * and uninstalls itself on destruction, where leftover answers fail the test. When an answer is
 * missing, the test also fails, but the call still returns a harmless reply so the program can go
 * on. Progress windows work through records kept in the owner, which stay readable after the
 * window has closed.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>

#include "platform/Progress.h"

ScriptedDialogs::ScriptedDialogs() { InstallDialogs(this); }

ScriptedDialogs::~ScriptedDialogs() {
    InstallDialogs(nullptr);
    // EXPECT and not ASSERT, so one run reports all the leftovers. The file filters need no check,
    // as they are queued and taken together with the files.
    EXPECT_TRUE(yesNo_.empty()) << yesNo_.size() << " Yes/No answers left unused";
    EXPECT_TRUE(inputs_.empty()) << inputs_.size() << " input answers left unused";
    EXPECT_TRUE(files_.empty()) << files_.size() << " file answers left unused";
    EXPECT_TRUE(passwords_.empty()) << passwords_.size() << " passwords left unused";
    EXPECT_TRUE(modals_.empty()) << modals_.size() << " modal actions left unused";
    EXPECT_TRUE(progressCancels_.empty()) << progressCancels_.size() << " progress scripts left unused";
    for (const RecordedProgress& p : progresses_) EXPECT_FALSE(p.open) << "progress window left open: " << p.text;
}

// A progress window as the program sees it: every step is recorded, the pending events really
// run (so the windows repaint and re-entry is possible, as with the real window), and Cancel is
// pressed where the test said.
class ScriptedDialogs::Progress : public IProgress {
public:
    Progress(ScriptedDialogs& owner, std::size_t index, std::optional<std::int64_t> cancelAt)
        : owner_(owner), index_(index), cancelAt_(cancelAt) {}
    ~Progress() override { Record().open = false; }

    void SetProgress(std::int64_t done, std::int64_t total) override {
        Record().steps.emplace_back(done, total);
        // With CancelProgressAt(3), steps 1 and 2 leave the flag alone and step 3 sets it. Nothing
        // clears it afterwards.
        if (cancelAt_ && done >= *cancelAt_) Record().cancelled = true;
        if (owner_.progressLook_) owner_.progressLook_(Record());
    }
    void ProcessPendingEvents() override {
        // A cancel at 0 also takes effect here, so work that pumps events before reporting a step
        // is cancelled too.
        if (cancelAt_ && *cancelAt_ == 0) Record().cancelled = true;
        QApplication::processEvents();
    }
    bool CancelRequested() const override { return owner_.progresses_[index_].cancelled; }

private:
    RecordedProgress& Record() { return owner_.progresses_[index_]; }

    ScriptedDialogs& owner_;
    // An index and not a pointer: progresses_ is a vector, and opening another window may move its
    // records.
    std::size_t index_;
    std::optional<std::int64_t> cancelAt_;
};

std::unique_ptr<IProgress> ScriptedDialogs::OpenProgress(const std::string& text, QWidget* over) {
    // Stays empty, meaning no cancel, when nothing is queued; unlike the other dialogs, an
    // unscripted progress window is no failure.
    std::optional<std::int64_t> cancelAt;
    if (!progressCancels_.empty()) {
        cancelAt = progressCancels_.front();
        progressCancels_.pop_front();
    }
    // The record must exist before the window, which finds it by its index, the last one.
    progresses_.push_back({text, over, {}, false, true});
    return std::make_unique<Progress>(*this, progresses_.size() - 1, cancelAt);
}

std::vector<std::string> ScriptedDialogs::MessageTexts() const {
    std::vector<std::string> out;
    for (const auto& m : messages_) out.push_back(m.text);
    return out;
}

MsgResult ScriptedDialogs::MsgBox(const std::string& text, MsgButtons buttons, const std::string& title,
                                  MsgIcon) {
    messages_.push_back({text, title, buttons});
    // A plain OK box has only one outcome, so it takes nothing from the queue.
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
    // Input boxes also count as messages, so MessageTexts shows them in order among the message
    // boxes.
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
        // The same value as a queued Cancel.
        return std::nullopt;
    }
    std::optional<std::string> r = passwords_.front();
    passwords_.pop_front();
    return r;
}

std::string ScriptedDialogs::GetOpenFileName(const std::string& title, const std::string& folder,
                                             const std::string& filter) {
    // Noted before the queue is checked, so a test can look at them even after an unexpected
    // dialog.
    lastFileTitle = title;
    lastFileFolder = folder;
    lastFileFilter = filter;
    if (files_.empty()) {
        ADD_FAILURE() << "unexpected open dialog: " << title;
        return {};
    }
    std::string r = files_.front();
    files_.pop_front();
    // Each file was queued with a filter, possibly empty; taking both here keeps the two queues in
    // step for open and save dialogs alike.
    fileFilters_.pop_front();
    return r;
}

std::string ScriptedDialogs::GetSaveFileName(const std::string& title, const std::string& folder,
                                             const std::string& presetName, const std::string& filter) {
    lastFilePreset = presetName;
    // Has to be read before GetOpenFileName, which removes the front filter along with the file.
    selectedSaveFilter_ = fileFilters_.empty() ? std::string() : fileFilters_.front();
    return GetOpenFileName(title, folder, filter);
}

void ScriptedDialogs::ShowModal(QDialog& dialog) {
    if (modals_.empty()) {
        ADD_FAILURE() << "unexpected modal window: " << dialog.objectName().toStdString();
        return;
    }
    // Taken off the queue before it runs, so a modal window opened by the action itself gets the
    // next action and not this one again.
    auto act = std::move(modals_.front());
    modals_.pop_front();
    dialog.setWindowModality(Qt::ApplicationModal);
    // Shown without an event loop of its own: the events are run once so the window really
    // appears, then the action works on it, then what the action posted is delivered.
    dialog.show();
    QApplication::processEvents();
    act(dialog);
    QApplication::processEvents();
    if (dialog.isVisible()) {
        ADD_FAILURE() << "modal window left open: " << dialog.objectName().toStdString();
        // Hidden so that an application-modal window does not go on blocking input to the others.
        dialog.hide();
    }
}

// Calls nest: on, on, off leaves the depth at 1, so the cursor is still on, while waitShown_ has
// counted 2. An off without an on is ignored, keeping the depth from going negative.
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
