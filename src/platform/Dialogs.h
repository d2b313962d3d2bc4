#pragma once
// The one seam through which every window talks to the person: message boxes, questions,
// input boxes, file dialogs, modal windows and the wait cursor. The program installs the Qt
// implementation; tests install a scripted one that records every message and answers from a queue.
// The windows show here what went wrong; the engines never do: the store, the zip packer and the
// deck and sheet builders throw, or return their messages (the catalogue's loaders, the
// builders), and the window that asked shows them.
#include <memory>
#include <optional>
#include <string>

#include "platform/UserMessage.h"

class IProgress;
class QDialog;
class QWidget;

enum class MsgButtons { OK, YesNo };
enum class MsgIcon { None, Information, Question, Exclamation, Critical };
// Dismissed: a Yes/No box closed with Escape or its close button, neither answer given (callers
// that only ask "Yes?" take it as No).
enum class MsgResult { OK, Yes, No, Dismissed };

class IDialogs {
public:
    virtual ~IDialogs() = default;

    // An empty title means the program's own title, "Quizloom".
    virtual MsgResult MsgBox(const std::string& text, MsgButtons buttons = MsgButtons::OK,
                             const std::string& title = {}, MsgIcon icon = MsgIcon::None) = 0;
    // Returns the text typed; Cancel returns an empty string, as the windows expect.
    virtual std::string InputBox(const std::string& prompt, const std::string& title,
                                 const std::string& preset = {}) = 0;
    // A password box: what is typed is not shown. Nothing when cancelled or when no person can
    // be asked (scripts, tests).
    virtual std::optional<std::string> PasswordBox(const std::string& /*prompt*/, const std::string& /*title*/) {
        return std::nullopt;
    }
    // Filters in Qt's form ("Zip files (*.zip)"). An empty result means the dialog was cancelled.
    virtual std::string GetOpenFileName(const std::string& title, const std::string& folder,
                                        const std::string& filter) = 0;
    virtual std::string GetSaveFileName(const std::string& title, const std::string& folder,
                                        const std::string& presetName, const std::string& filter) = 0;
    // The type chosen in the last save dialog, one entry of its filter ("Zip Files (*.zip)");
    // empty when the dialog does not tell.
    virtual std::string SelectedSaveFilter() const { return {}; }
    // Shows the dialog modally and returns when it has closed.
    virtual void ShowModal(QDialog& dialog) = 0;
    virtual void SetWaitCursor(bool on) = 0;
    // A progress window with a Cancel button over the window at work (over), for work that may take
    // more than a moment: it appears only once the work has lasted about a second, and goes when
    // the object does. The default shows nothing and never cancels (programs without windows).
    virtual std::unique_ptr<IProgress> OpenProgress(const std::string& text, QWidget* over);
};

// The installed implementation. Installing nullptr is allowed only at shutdown.
IDialogs& Dialogs();
void InstallDialogs(IDialogs* dialogs);

// Convenience for the common "OK" message box.
inline void MsgBox(const std::string& text, const std::string& title = {},
                   MsgIcon icon = MsgIcon::None) {
    Dialogs().MsgBox(text, MsgButtons::OK, title, icon);
}
// Shows, one after the other, what a layer that shows nothing reported (a failed load of the
// catalogue: the store's own text, then the loader's message).
inline void ShowMessages(const UserMessages& messages) {
    for (const UserMessage& m : messages) MsgBox(m.text, m.title);
}
inline bool AskYesNo(const std::string& text, const std::string& title,
                     MsgIcon icon = MsgIcon::Question) {
    return Dialogs().MsgBox(text, MsgButtons::YesNo, title, icon) == MsgResult::Yes;
}

// Shows the wait cursor for the lifetime of the object, also when a failure unwinds.
class WaitCursor {
public:
    WaitCursor() { Dialogs().SetWaitCursor(true); }
    ~WaitCursor() { Dialogs().SetWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
