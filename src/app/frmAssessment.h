#pragma once
// The multiple-document frame: its menu is the only way between the working windows, at most one
// of which is open at a time. It owns the question store's lifetime.
#include <QMainWindow>
#include <QMargins>
#include <array>
#include <functional>

#include "platform/qt/ChildWindow.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;

enum class ChildId { Main, Manage, Export, Import, Tutorial, About };

class frmAssessment : public QMainWindow {
public:
    using Factory = std::function<ChildWindow*()>;

    explicit frmAssessment(QWidget* parent = nullptr);
    ~frmAssessment() override;

    // Opens the question store. False (after the message) when it cannot be opened.
    bool Form_Load();
    // Unloads the open child window, then closes the store.
    void Form_Unload();

    // A command whose window is not registered stays disabled.
    void RegisterChild(ChildId id, Factory factory);
    // What the window's menu command does: close every child window, then load this one.
    void LoadChild(ChildId id);
    void UnloadChild(ChildId id);
    ChildWindow* Child(ChildId id) const;
    QAction* MenuAction(ChildId id) const;
    // Options, Prefer Questions Not Used Recently: how many of the assessment's last decks the
    // draw looks back on (0, the default, draws every eligible question alike).
    void mnuPreferUnused_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Slot {
        Factory factory;
        ChildWindow* window = nullptr;
        QMdiSubWindow* sub = nullptr;
        QAction* action = nullptr;
    };
    void CloseChildWindows();
    Slot& SlotOf(ChildId id) { return slots_[static_cast<std::size_t>(id)]; }
    const Slot& SlotOf(ChildId id) const { return slots_[static_cast<std::size_t>(id)]; }

    void FitToScreen();

    QMdiArea* mdi_ = nullptr;
    QMargins frameUsed_;  // the window frame FitToScreen allowed for
    std::array<Slot, 6> slots_;
    bool unloaded_ = false;
};
