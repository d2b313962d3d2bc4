#include "app/frmAssessment.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "platform/Blanks.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "store/StoreAddress.h"
#include "store/StorePassword.h"
#include "platform/qt/ProgramFolderResolver.h"
#include "store/StoreSession.h"
#include "store/UserSettings.h"
#include "platform/Tr.h"
#include "platform/qt/WindowFrame.h"

namespace {
struct MenuEntry {
    ChildId id;
    const char* name;
    const char* caption;
};
// Menu order as the teacher sees it (the captions' English texts, translated when the menu is made).
constexpr MenuEntry kMenu[] = {
    {ChildId::Main, "mnuCreate", QT_TRANSLATE_NOOP("frmAssessment", "Create &PowerPoints")},
    {ChildId::Manage, "mnuManageAssessments", QT_TRANSLATE_NOOP("frmAssessment", "&Manage Assessments")},
    {ChildId::Export, "mnuExport", QT_TRANSLATE_NOOP("frmAssessment", "E&xport Assessment")},
    {ChildId::Import, "mnuImport", QT_TRANSLATE_NOOP("frmAssessment", "&Import Assessment")},
    {ChildId::Tutorial, "mnuTutorial", QT_TRANSLATE_NOOP("frmAssessment", "T&utorial Videos")},
    {ChildId::About, "mnAbout", QT_TRANSLATE_NOOP("frmAssessment", "A&bout")},
};
// The order in which a menu command unloads the open windows.
constexpr ChildId kUnloadOrder[] = {ChildId::Manage, ChildId::Main,  ChildId::Export,
                                    ChildId::Import, ChildId::About, ChildId::Tutorial};
}  // namespace

frmAssessment::frmAssessment(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmAssessment");
    setWindowTitle("Quizloom");
    mdi_ = new QMdiArea(this);
    mdi_->setViewMode(QMdiArea::SubWindowView);
    // The working window fills the frame; a window opened over it (the review) keeps its own size.
    mdi_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(mdi_);
    for (const auto& entry : kMenu) {
        QAction* action = menuBar()->addAction(Tr::Of("frmAssessment", entry.caption));
        action->setObjectName(entry.name);
        action->setEnabled(false);
        const ChildId id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { LoadChild(id); });
        SlotOf(id).action = action;
    }
    // Choices a teacher makes only when wanted, after the six commands.
    QMenu* options = menuBar()->addMenu(Tr("frmAssessment", "&Options"));
    options->menuAction()->setObjectName("mnuOptions");
    QAction* preferUnused = options->addAction(Tr("frmAssessment", "&Prefer Questions Not Used Recently..."));
    preferUnused->setObjectName("mnuPreferUnused");
    connect(preferUnused, &QAction::triggered, this, [this] { mnuPreferUnused_Click(); });
    FitToScreen();
}

void frmAssessment::FitToScreen() {
    // As large as the working windows were laid out for, but never beyond the screen's free area,
    // title bar and borders included (a small screen, or a large scale factor, leaves fewer pixels).
    const QRect available = screen()->availableGeometry();
    frameUsed_ = FrameOf(*this);
    resize(QSize(1100, 780).boundedTo(available.size().shrunkBy(frameUsed_)));
    const QSize outer = size().grownBy(frameUsed_);
    QRect placed(frameGeometry().topLeft(), outer);
    if (!available.contains(placed)) {
        placed.moveCenter(available.center());
        placed.moveTopLeft(QPoint(std::max(placed.left(), available.left()), std::max(placed.top(), available.top())));
        move(placed.topLeft());  // a window's position is its frame's
    }
}

void frmAssessment::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The frame the desktop really gives the window is known once it is shown.
    if (FrameOf(*this) != frameUsed_) FitToScreen();
}

frmAssessment::~frmAssessment() { Form_Unload(); }

bool frmAssessment::Form_Load() {
    std::string address;
    try {
        address = StoreAddress::Configured();
        // A server that wants a password nobody gave it asks the person; again (three tries in
        // all) when it did not take the one typed.
        StorePassword::SetAsker([](const std::string&, int attempt) {
            const std::string prompt = Tr("frmAssessment", "Password for the question bank on the server:");
            return Dialogs().PasswordBox(
                attempt > 1 ? Tr("frmAssessment", "The server did not accept that password. %1")(prompt).S() : prompt,
                Tr("frmAssessment", "Question Bank"));
        });
        OpenStoreAt(address);
    } catch (const std::exception& e) {
        // A shared bank's failure says why: the server's own reason (unreachable, refused, ...).
        if (StoreAddress::IsServer(address) || address.empty())
            MsgBox(Tr("frmAssessment", "Error:  Database not found").S() + "\n\n" + e.what(),
                   Tr("frmAssessment", "Error"));
        else
            MsgBox(Tr("frmAssessment", "Error:  Database not found"), Tr("frmAssessment", "Error"));
        return false;
    }
    // A store copied without its picture folder gets one; a file or link in its place stops the
    // start, as every save and import would fail on it.
    if (const std::string problem =
            !StoreOnServer() ? PreparePictureFolder(Paths::PictureFolder()) : "";
        !problem.empty()) {
        CloseStore();
        MsgBox(problem, Tr("frmAssessment", "Error"));
        return false;
    }
    unloaded_ = false;
    return true;
}

void frmAssessment::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    CloseChildWindows();
    CloseStore();
}

void frmAssessment::RegisterChild(ChildId id, Factory factory) {
    Slot& slot = SlotOf(id);
    slot.factory = std::move(factory);
    slot.action->setEnabled(static_cast<bool>(slot.factory));
}

void frmAssessment::LoadChild(ChildId id) {
    CloseChildWindows();
    Slot& slot = SlotOf(id);
    if (!slot.factory) return;
    slot.window = slot.factory();
    slot.window->SetUnloadRequest([this, id] { UnloadChild(id); });
    // A child window has no caption of its own: it fills the frame.
    slot.sub = mdi_->addSubWindow(slot.window, Qt::FramelessWindowHint);
    slot.sub->setAttribute(Qt::WA_DeleteOnClose, false);
    slot.window->Form_Load();
    // Form_Load may have unloaded the window again (a window that closes itself on a failure).
    if (slot.sub) slot.sub->showMaximized();
}

void frmAssessment::UnloadChild(ChildId id) {
    Slot& slot = SlotOf(id);
    if (!slot.window) return;
    ChildWindow* window = slot.window;
    QMdiSubWindow* sub = slot.sub;
    slot.window = nullptr;
    slot.sub = nullptr;
    window->Form_Unload();
    sub->hide();
    mdi_->removeSubWindow(sub);
    // Deferred: the window may be unloading itself from inside one of its own handlers.
    sub->deleteLater();
}

ChildWindow* frmAssessment::Child(ChildId id) const { return SlotOf(id).window; }

QAction* frmAssessment::MenuAction(ChildId id) const { return SlotOf(id).action; }

void frmAssessment::CloseChildWindows() {
    for (ChildId id : kUnloadOrder) UnloadChild(id);
}

void frmAssessment::mnuPreferUnused_Click() {
    // The box is called as the menu entry is; a wrong entry is said and asked for again, showing
    // what was typed, until a number or Cancel.
    const std::string title = Tr("frmAssessment", "Prefer Questions Not Used Recently");
    std::string preset = std::to_string(UserSettings::PreferUnusedDecks());
    int decks = -1;
    for (;;) {
        const std::string typed =
            Dialogs().InputBox(Tr("frmAssessment",
                                  "Prefer questions not used in how many of the assessment's most recent decks? "
                                  "0 draws every question alike."),
                               title, preset);
        const std::string text = Blanks::Trim(typed);
        if (text.empty()) return;  // cancelled
        decks = -1;
        if (text.size() <= 4 && text.find_first_not_of("0123456789") == std::string::npos) decks = std::stoi(text);
        if (decks >= 0 && decks <= UserSettings::kMaxPreferUnusedDecks) break;
        MsgBox(Tr("frmAssessment", "Please enter a whole number from 0 to %1.")(UserSettings::kMaxPreferUnusedDecks),
               title);
        preset = typed;
    }
    try {
        UserSettings::SetPreferUnusedDecks(decks);
    } catch (const std::exception& e) {
        MsgBox(e.what(), Tr("frmAssessment", "Error"));
    }
}

void frmAssessment::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}
