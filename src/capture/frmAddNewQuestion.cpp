#include "platform/qt/FormFont.h"
#include "capture/frmAddNewQuestion.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QDragEnterEvent>
#include <QCloseEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QUrl>
#include <QWindow>
#include <algorithm>

#include "platform/Dialogs.h"
#include "platform/qt/Controls.h"
#include "platform/qt/Twips.h"
#include "manage/frmManage.h"
#include "manage/frmNewInfo.h"
#include "store/modMain.h"
#include "platform/Tr.h"
#include "platform/qt/WindowFrame.h"

using Twips::Place;
using Controls::MakeControl;

namespace {

QScrollBar* ScrollBar(QWidget* parent, const char* name, Qt::Orientation o, int left, int top, int width,
                      int height) {
    auto* s = new QScrollBar(o, parent);
    s->setObjectName(name);
    Place(s, left, top, width, height);
    // Bar values are twips, since the change handlers pass them straight to MoveTwips: an arrow
    // click scrolls 100 twips, a page click 500.
    s->setSingleStep(100);
    s->setPageStep(500);
    // The empty range pins the value at 0 until UpdateScrollBars finds a canvas larger than the
    // viewport.
    s->setRange(0, 0);
    s->hide();
    return s;
}

// The picture a clipboard or drop carries: a bitmap, or an image file copied in a file manager.
// Null when there is none.
QImage PictureFromMime(const QMimeData* data) {
    if (!data) return {};
    if (data->hasImage()) {
        // Data can announce an image and still yield a null one; the search then goes on with the
        // file links.
        QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull()) return image;
    }
    if (data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            // Remote links and folders are skipped, and the first file that loads as an image
            // wins: a text file followed by a PNG gives the PNG.
            if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile()) continue;
            QImage image(url.toLocalFile());
            if (!image.isNull()) return image;
        }
    }
    return {};
}

}  // namespace

frmAddNewQuestion::frmAddNewQuestion(ManageSelection manage, QWidget* parent)
    : QDialog(parent), manage_(manage) {
    setObjectName("frmAddNewQuestion");
    setWindowTitle(Tr("frmAddNewQuestion", "Add New Question"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    UseFormFont(*this);
    BuildControls();
    // Never larger than the layout (the picture it saves has the viewport's size); smaller where
    // the screen is, down to what still shows every control whole.
    setMaximumSize(Twips::ToPx(19065), Twips::ToPx(9570));
    setMinimumSize(CompactMinimum(*this));
    resize(maximumSize());
}

// The controls in the order the layout and the Tab key follow them: the question's fields, the
// picture controls, the picture area with its scroll bars and hints; then the captions fitted,
// the hidden buffers, the buttons and keys wired, and the layout's places remembered.
void frmAddNewQuestion::BuildControls() {
    BuildQuestionFields();
    BuildPictureControls();
    BuildPictureArea();
    FitCaptions();
    BuildPictureBuffers();
    ConnectControls();
    BindKeys();
    RememberLayoutPlaces();
}

// Topic, subtopic and answer with their captions, the two buttons that add topics, Save and Cancel.
void frmAddNewQuestion::BuildQuestionFields() {
    lblTopic = MakeControl<QLabel>(this, "lblTopic", Tr("frmAddNewQuestion", "T&opic:"), 240, 915, 735, 375);
    cboTopics = new QComboBox(this);
    cboTopics->setObjectName("cboTopics");
    Place(cboTopics, 960, 840, 4095, 315);
    lblSubTopic = MakeControl<QLabel>(this, "lblSubTopic", Tr("frmAddNewQuestion", "Subtop&ic:"), 240, 1470, 735, 375);
    cboSubtopics = new QComboBox(this);
    cboSubtopics->setObjectName("cboSubtopics");
    Place(cboSubtopics, 960, 1395, 4095, 315);
    lblAnswer = MakeControl<QLabel>(this, "lblAnswer", Tr("frmAddNewQuestion", "&Answer:"), 240, 1995, 735, 375);
    txtAnswer = new QLineEdit(this);
    txtAnswer->setObjectName("txtAnswer");
    Place(txtAnswer, 960, 1875, 3975, 375);
    lblTopic->setBuddy(cboTopics);
    lblSubTopic->setBuddy(cboSubtopics);
    lblAnswer->setBuddy(txtAnswer);
    cmdNewTopic = Controls::MakeButton(this, "cmdNewTopic", Tr("frmAddNewQuestion", "New &Topic and Subtopic"), 960,
                                       240, 2295, 375);
    cmdNewSubtopic =
        Controls::MakeButton(this, "cmdNewSubtopic", Tr("frmAddNewQuestion", "New Su&btopic"), 3360, 240, 1455, 375);
    cmdSave = Controls::MakeButton(this, "cmdSave", Tr("frmAddNewQuestion", "&Save"), 1200, 2640, 1455, 735);
    cmdCancel = Controls::MakeButton(this, "cmdCancel", Tr("frmAddNewQuestion", "&Cancel"), 3000, 2640, 1455, 735);
}

// The frame of editing buttons, hidden until a picture is pasted.
void frmAddNewQuestion::BuildPictureControls() {
    fraPictureControls = MakeControl<QGroupBox>(this, "fraPictureControls", Tr("frmAddNewQuestion", "Picture Controls"),
                                                120, 3840, 4935, 4455);
    QWidget* g = fraPictureControls;
    cmdCrop = Controls::MakeButton(g, "cmdCrop", Tr("frmAddNewQuestion", "C&rop"), 240, 360, 1455, 735);
    cmdErase = Controls::MakeButton(g, "cmdErase", Tr("frmAddNewQuestion", "&Erase"), 1800, 360, 1455, 735);
    cmdText = Controls::MakeButton(g, "cmdText", Tr("frmAddNewQuestion", "Enter Te&xt"), 3360, 360, 1455, 735);
    cmdUp = Controls::MakeButton(g, "cmdUp", Tr("frmAddNewQuestion", "Move &Up"), 1680, 1560, 1455, 735);
    cmdMoveLeft = Controls::MakeButton(g, "cmdMoveLeft", Tr("frmAddNewQuestion", "Move &Left"), 240, 2520, 1455, 735);
    cmdCenter = Controls::MakeButton(g, "cmdCenter", Tr("frmAddNewQuestion", "Ce&nter"), 1920, 2640, 1095, 495);
    cmdRight = Controls::MakeButton(g, "cmdRight", Tr("frmAddNewQuestion", "Move Ri&ght"), 3240, 2520, 1455, 735);
    cmdDown = Controls::MakeButton(g, "cmdDown", Tr("frmAddNewQuestion", "Move &Down"), 1680, 3600, 1455, 735);
    fraPictureControls->hide();
}

// The picture area (the question picture inside its viewport), its scroll bars, "Paste Screenshot"
// and the two hints under it.
void frmAddNewQuestion::BuildPictureArea() {
    picCropped = new PictureBox(this);
    picCropped->setObjectName("picCropped");
    Place(picCropped, 5520, 240, 12495, 8535);
    picCropped->SetSizeTwips(12495, 8535);
    picQuestion = new PictureBox(picCropped);
    picQuestion->setObjectName("picQuestion");
    picQuestion->SetAutoSize(true);
    picQuestion->MoveTwips(0, 0);
    picQuestion->SetSizeTwips(12495, 8535);
    VScroll = ScrollBar(this, "VScroll", Qt::Vertical, 17880, 240, 255, 8535);
    HScroll = ScrollBar(this, "HScroll", Qt::Horizontal, 5520, 8760, 12495, 255);
    // Read by what they show: the two picture areas are pictures to a screen reader.
    picCropped->setAccessibleName(Tr("frmAddNewQuestion", "Question picture area"));
    picQuestion->setAccessibleName(Tr("frmAddNewQuestion", "Question picture"));
    VScroll->setAccessibleName(Tr("frmAddNewQuestion", "Scroll the picture up and down"));
    HScroll->setAccessibleName(Tr("frmAddNewQuestion", "Scroll the picture left and right"));
    cmdPaste =
        Controls::MakeButton(this, "cmdPaste", Tr("frmAddNewQuestion", "&Paste Screenshot"), 3480, 8640, 1455, 735);
    lblPrintScreen = MakeControl<QLabel>(this, "lblPrintScreen",
                                         Tr("frmAddNewQuestion", "Type PrintScreen on keyboard for screen capture"),
                                         5160, 9120, 4335, 375);
    lblHelp = MakeControl<QLabel>(this, "lblHelp",
                                  Tr("frmAddNewQuestion", "Click and hold to draw frames around what you want to edit"),
                                  11160, 9120, 5055, 375);
}

// Captions that the desktop's font or the screen's scale makes wider than their places get the
// room they need; everything else stays where the layout puts it.
void frmAddNewQuestion::FitCaptions() {
    FormFont::FitLabelsBeside({lblTopic, lblSubTopic, lblAnswer}, {cboTopics, cboSubtopics, txtAnswer});
    FormFont::WidenForCaption(cmdPaste, Qt::RightEdge);
    for (QLabel* hint : {lblPrintScreen, lblHelp}) {
        hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        FormFont::WidenForCaption(hint);
    }
}

// The two buffers are never shown; they only hold pictures.
void frmAddNewQuestion::BuildPictureBuffers() {
    picSaved = new PictureBox(this);
    picSaved->setObjectName("picSaved");
    picSaved->SetAutoSize(true);
    picSaved->hide();
    picTemp = new PictureBox(this);
    picTemp->setObjectName("picTemp");
    picTemp->hide();
}

// Each button, box and scroll bar to its handler, and the mouse on the picture to the frames.
void frmAddNewQuestion::ConnectControls() {
    connect(cboTopics, &QComboBox::activated, this, [this] { cboTopics_Click(); });
    connect(cmdNewTopic, &QPushButton::clicked, this, [this] { cmdNewTopic_Click(); });
    connect(cmdNewSubtopic, &QPushButton::clicked, this, [this] { cmdNewSubtopic_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdPaste, &QPushButton::clicked, this, [this] { cmdPaste_Click(); });
    connect(cmdCrop, &QPushButton::clicked, this, [this] { cmdCrop_Click(); });
    connect(cmdCenter, &QPushButton::clicked, this, [this] { cmdCenter_Click(); });
    connect(cmdErase, &QPushButton::clicked, this, [this] { cmdErase_Click(); });
    connect(cmdText, &QPushButton::clicked, this, [this] { cmdText_Click(); });
    connect(cmdUp, &QPushButton::clicked, this, [this] { cmdUp_Click(); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { cmdDown_Click(); });
    connect(cmdMoveLeft, &QPushButton::clicked, this, [this] { cmdMoveLeft_Click(); });
    connect(cmdRight, &QPushButton::clicked, this, [this] { cmdRight_Click(); });
    connect(HScroll, &QScrollBar::valueChanged, this, [this] { HScroll_Change(); });
    connect(VScroll, &QScrollBar::valueChanged, this, [this] { VScroll_Change(); });
    picQuestion->MouseDown = [this](int b, std::int32_t x, std::int32_t y) { picQuestion_MouseDown(b, x, y); };
    picQuestion->MouseMove = [this](int b, std::int32_t x, std::int32_t y) { picQuestion_MouseMove(b, x, y); };
    picQuestion->MouseUp = [this](int b, std::int32_t x, std::int32_t y) { picQuestion_MouseUp(b, x, y); };
}

// Dropping a picture, and the keys that paste, undo and redo.
void frmAddNewQuestion::BindKeys() {
    setAcceptDrops(true);
    // Ctrl+V takes the screenshot as "Paste Screenshot" does; in the answer box it pastes text,
    // which the box takes before the window sees the key.
    auto* paste = new QShortcut(QKeySequence::Paste, this);
    connect(paste, &QShortcut::activated, this, [this] { cmdPaste_Click(); });
    auto* undo = new QShortcut(QKeySequence::Undo, this);
    connect(undo, &QShortcut::activated, this, [this] { UndoEdit(); });
    // Redo answers both usual keys on every desktop, each key once (a key bound twice would be
    // ambiguous and do nothing).
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    for (const QKeySequence& k : {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}) {
        if (!redoKeys.contains(k)) redoKeys << k;
    }
    auto* redo = new QShortcut(this);
    redo->setKeys(redoKeys);
    connect(redo, &QShortcut::activated, this, [this] { RedoEdit(); });
}

// Where each control stands at the layout's size, for ArrangeControls.
void frmAddNewQuestion::RememberLayoutPlaces() {
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w == picQuestion || w->objectName().isEmpty() || w->objectName().startsWith("qt_")) continue;
        layoutPlaces_.emplace_back(w, w->geometry());
    }
}

void frmAddNewQuestion::ShowAddNewQuestion(const ManageSelection& manage, QWidget* parent) {
    frmAddNewQuestion window(manage, parent);
    window.Form_Load();
    // The screen of the window that asked for it.
    const QWidget* asker = parent ? parent : QApplication::activeWindow();
    window.FitToScreen(asker ? asker->screen() : QApplication::primaryScreen());
    Dialogs().ShowModal(window);
}

namespace {

constexpr int kMargin = 8;     // between the controls and the window's edges, in the smaller window
constexpr int kViewLeft = 368;  // the picture area's left edge in the layout (5520 twips)

}  // namespace

void frmAddNewQuestion::FitToScreen(const QScreen* screen) {
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    frameUsed_ = FrameOf(*this);
    const QSize room = available.size().shrunkBy(frameUsed_);
    resize(maximumSize().boundedTo(room).expandedTo(minimumSize()));
    QRect outer(QPoint(0, 0), size().grownBy(frameUsed_));
    outer.moveCenter(available.center());
    outer.moveLeft(std::max(available.left(), std::min(outer.left(), available.right() + 1 - outer.width())));
    outer.moveTop(std::max(available.top(), std::min(outer.top(), available.bottom() + 1 - outer.height())));
    move(outer.topLeft());  // a window's position is its frame's
}

void frmAddNewQuestion::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The frame the desktop really gives the window is known once it is shown.
    if (FrameOf(*this) != frameUsed_ && screen()) FitToScreen(screen());
}

void frmAddNewQuestion::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    ArrangeControls();
}

std::int32_t frmAddNewQuestion::ViewShownWidth() const { return Twips::FromPx(picCropped->width()); }
std::int32_t frmAddNewQuestion::ViewShownHeight() const { return Twips::FromPx(picCropped->height()); }

namespace {

// The picture controls' buttons in rows of the Center button's height, for a short window.
void ShortenPictureControls(frmAddNewQuestion& f) {
    const int h = f.cmdCenter->height();
    const int step = h + 8;
    const int top = 22;
    for (QPushButton* b : {f.cmdCrop, f.cmdErase, f.cmdText}) b->setGeometry(b->x(), top, b->width(), h);
    f.cmdUp->setGeometry(f.cmdUp->x(), top + step, f.cmdUp->width(), h);
    for (QPushButton* b : {f.cmdMoveLeft, f.cmdCenter, f.cmdRight}) b->setGeometry(b->x(), top + 2 * step, b->width(), h);
    f.cmdDown->setGeometry(f.cmdDown->x(), top + 3 * step, f.cmdDown->width(), h);
    QRect g = f.fraPictureControls->geometry();
    g.setTop(f.cmdSave->geometry().bottom() + 1 + kMargin);
    g.setHeight(top + 3 * step + h + 10);
    f.fraPictureControls->setGeometry(g);
}

// Under the picture area in the smaller window: the two hints, one above the other.
int HintsHeight(const frmAddNewQuestion& f) { return f.lblPrintScreen->height() + f.lblHelp->height(); }

}  // namespace

QSize frmAddNewQuestion::CompactMinimum(const frmAddNewQuestion& f) {
    const int width = kViewLeft + std::max(f.lblPrintScreen->width(), f.lblHelp->width()) + kMargin;
    // The controls' column with the shorter picture controls and "Paste Screenshot" under them,
    // or a picture area of some use.
    const int groupHeight = 22 + 3 * (f.cmdCenter->height() + 8) + f.cmdCenter->height() + 10;
    const int column =
        f.cmdSave->geometry().bottom() + 1 + 2 * kMargin + groupHeight + f.cmdPaste->height() + kMargin;
    const int pictures = f.picCropped->y() + 160 + f.HScroll->height() + kMargin + HintsHeight(f) + kMargin;
    return {width, std::max(column, pictures)};
}

void frmAddNewQuestion::ArrangeControls() {
    if (layoutPlaces_.empty()) return;  // still being built
    for (const auto& [w, place] : layoutPlaces_) w->setGeometry(place);
    const QSize s = size();
    if (s.width() < maximumWidth() || s.height() < maximumHeight()) {
        const int pasteH = cmdPaste->height();
        if (fraPictureControls->geometry().bottom() + 1 + 2 * kMargin + pasteH > s.height())
            ShortenPictureControls(*this);
        cmdPaste->move(cmdPaste->x(), fraPictureControls->geometry().bottom() + 1 + kMargin);
        const int hintsTop = s.height() - kMargin - HintsHeight(*this);
        lblPrintScreen->move(kViewLeft, hintsTop);
        lblHelp->move(kViewLeft, hintsTop + lblPrintScreen->height());
        const int bar = VScroll->width();
        const int top = picCropped->y();
        const int w = std::min(Twips::ToPx(12495), s.width() - kMargin - bar - kViewLeft);
        const int h = std::min(Twips::ToPx(8535), hintsTop - kMargin - HScroll->height() - top);
        picCropped->setGeometry(kViewLeft, top, w, h);
        VScroll->setGeometry(kViewLeft + w, top, bar, h);
        HScroll->setGeometry(kViewLeft, top + h, w, HScroll->height());
    }
    FitScrollRanges();
}

void InstallAddNewQuestionOpener() {
    frmManage::AddQuestionOpener = [](const ManageSelection& manage) { frmAddNewQuestion::ShowAddNewQuestion(manage); };
}

void frmAddNewQuestion::Form_Load() {
    // Cleared here and set by SaveQuestion, so it still reads false after a cancel.
    modMain::QuestionSaved = false;
    // The four picture areas are white from the start (PictureBox's own background).
    FillTopicCombo();
    // A preselected topic that is missing from the box, for instance because it has no subtopics,
    // ends up as the first entry through MatchingEntry.
    if (manage_.TopicID) {
        SelectTopicItem(*manage_.TopicID);
    } else if (cboTopics->count() > 0) {
        cboTopics->setCurrentIndex(0);
        cboTopics_Click();
    }
    txtAnswer->setText("");
    Drawing = FrameShown = FreshFrame = MovingFrame = FirstMove = false;
    fraPictureControls->hide();
    modMain::CatalogueChanged = false;
}

// Topics and subtopics -----------------------------------------------------------------------

void frmAddNewQuestion::FillTopicCombo() {
    cboTopics->clear();
    for (const TopicRec& topic : modMain::TopicList) {
        int subtopics = 0;
        for (const SubtopicRec& s : modMain::SubtopicList) {
            if (s.TopicID == topic.TopicID) ++subtopics;
        }
        // Topics without subtopics are left out, because saving needs a chosen entry in both
        // boxes.
        if (subtopics >= 1) cboTopics->addItem(QString::fromStdString(topic.Topic), topic.TopicID);
    }
    FormFont::ShowWholeEntries(cboTopics);
}

void frmAddNewQuestion::cboTopics_Click() {
    // With an empty box the previous SelectedTopicID stays in force, and the subtopics are still
    // refilled from it.
    if (cboTopics->currentIndex() >= 0) SelectedTopicID = cboTopics->currentData().toInt();
    FillSubtopicCombo();
}

void frmAddNewQuestion::FillSubtopicCombo() {
    cboSubtopics->clear();
    for (const SubtopicRec& s : modMain::SubtopicList) {
        if (s.TopicID == SelectedTopicID) cboSubtopics->addItem(QString::fromStdString(s.Subtopic), s.SubtopicNum);
    }
    FormFont::ShowWholeEntries(cboSubtopics);
    // manage_ keeps its subtopic number for as long as the window lives, so it is tried again
    // after each refill; where no entry carries it, the first one is taken.
    if (manage_.SubtopicNum) {
        SelectSubtopicItem(*manage_.SubtopicNum);
    } else if (cboSubtopics->count() > 0) {
        cboSubtopics->setCurrentIndex(0);
    }
}

namespace {

// The last entry whose item data equals the key, else the first; -1 for an empty box.
int MatchingEntry(const QComboBox* box, std::int32_t key) {
    // With item keys 4, 7, 7 the key 7 gives index 2, and an unknown key 9 gives index 0.
    int chosen = box->count() > 0 ? 0 : -1;
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i).toInt() == key) chosen = i;
    }
    return chosen;
}

}  // namespace

void frmAddNewQuestion::SelectTopicItem(std::int32_t topicID) {
    const int entry = MatchingEntry(cboTopics, topicID);
    if (entry < 0) return;
    cboTopics->setCurrentIndex(entry);
    // This refills the subtopic box, so a particular subtopic has to be selected after this call,
    // not before it.
    cboTopics_Click();
}

void frmAddNewQuestion::SelectSubtopicItem(std::int32_t subtopicNum) {
    const int entry = MatchingEntry(cboSubtopics, subtopicNum);
    if (entry >= 0) cboSubtopics->setCurrentIndex(entry);
}

namespace {

// The dialog is gone when this returns, so its results come back through modMain.
// NewInfoSubtopicOnly must be set before the call.
void ShowNewInfo(const QComboBox* topics, QWidget* parent) {
    frmNewInfo dialog(topics, parent);
    dialog.Form_Load();
    Dialogs().ShowModal(dialog);
}

}  // namespace

void frmAddNewQuestion::cmdNewTopic_Click() {
    modMain::NewInfoSubtopicOnly = false;
    ShowNewInfo(cboTopics, this);
    if (!modMain::NewInfoSaved) return;
    cboTopics->clear();
    cboSubtopics->clear();
    ShowMessages(modMain::LoadTopics());
    ShowMessages(modMain::LoadSubtopics());
    FillTopicCombo();
    SelectTopicItem(modMain::NewTopicID);
    SelectSubtopicItem(modMain::NewSubtopicNum);
    modMain::CatalogueChanged = true;
}

void frmAddNewQuestion::cmdNewSubtopic_Click() {
    modMain::NewInfoSubtopicOnly = true;
    ShowNewInfo(cboTopics, this);
    if (!modMain::NewInfoSaved) return;
    cboSubtopics->clear();
    ShowMessages(modMain::LoadSubtopics());
    FillSubtopicCombo();
    SelectSubtopicItem(modMain::NewSubtopicNum);
    modMain::CatalogueChanged = true;
}

void frmAddNewQuestion::cmdCancel_Click() { reject(); }

void frmAddNewQuestion::closeEvent(QCloseEvent* e) {
    // The close box, unlike Cancel, is easily hit by mistake: a pasted picture or a typed answer
    // goes only when the teacher says so.
    const bool unsaved = picQuestion->HasPicture() || !txtAnswer->text().isEmpty();
    if (unsaved &&
        !AskYesNo(Tr("frmAddNewQuestion", "This question has not been saved. Close the window and discard it?"),
                  Tr("frmAddNewQuestion", "Discard Question?"))) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void frmAddNewQuestion::keyPressEvent(QKeyEvent* e) {
    // This standard key covers Escape and also Command+period on macOS. Accepting the event here
    // keeps it from QDialog, which would reject the dialog.
    if (e->matches(QKeySequence::Cancel)) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Paste and scrolling ------------------------------------------------------------------------

void frmAddNewQuestion::cmdPaste_Click() {
    RemoveShownFrame();
    fraPictureControls->hide();
    Drawing = false;
    const QImage pasted = PictureFromMime(QApplication::clipboard()->mimeData());
    if (pasted.isNull()) {
        MsgBox(Tr("frmAddNewQuestion", "A question needs to be copied before it can be pasted."),
               Tr("frmAddNewQuestion", "Paste Error"));
        return;
    }
    PastePicture(pasted);
}

void frmAddNewQuestion::PastePicture(const QImage& pasted) {
    // dropEvent comes here directly, so the frame is cleared here too; after cmdPaste_Click this
    // second call does nothing.
    RemoveShownFrame();
    fraPictureControls->hide();
    Drawing = false;
    // Has to come before ClearPicture, or undo would have no earlier picture to return to.
    RecordEdit();
    picQuestion->ClearPicture();
    HScroll->setValue(0);
    VScroll->setValue(0);
    picQuestion->MoveTwips(0, 0);
    picQuestion->SetPicture(pasted);
    // The canvas is never smaller than the viewport. With a viewport of 12495 by 8535, a picture
    // of 9000 by 10000 gets a canvas of 12495 by 10000.
    const std::int32_t w = std::max(picQuestion->ScaleWidth(), picCropped->ScaleWidth());
    const std::int32_t h = std::max(picQuestion->ScaleHeight(), picCropped->ScaleHeight());
    if (w != picQuestion->ScaleWidth() || h != picQuestion->ScaleHeight()) {
        picQuestion->SetSizeTwips(w, h);
        // The white margin belongs to the picture, so every edit and the save see the whole canvas.
        picQuestion->CommitImage();
    }
    // Copied after the margin has been added, so that the background has the same size and
    // coordinates as the canvas.
    picSaved->SetPicture(picQuestion->Image());
    UpdateScrollBars();
}

void frmAddNewQuestion::UpdateScrollBars() {
    picQuestion->MoveTwips(0, 0);
    // Bars whose range does not change hide and show without scrolling the canvas.
    HScroll->setValue(0);
    VScroll->setValue(0);
    FitScrollRanges();
}

void frmAddNewQuestion::FitScrollRanges() {
    // Against the part of the viewport on show: in a window smaller than the layout, a picture of
    // the viewport's own size scrolls too.
    const std::int32_t extraW = picQuestion->OuterWidth() - ViewShownWidth();
    const std::int32_t extraH = picQuestion->OuterHeight() - ViewShownHeight();
    HScroll->setRange(0, std::max(extraW, 0));
    HScroll->setVisible(extraW > 0);
    VScroll->setRange(0, std::max(extraH, 0));
    VScroll->setVisible(extraH > 0);
    picQuestion->MoveTwips(-HScroll->value(), -VScroll->value());
}

// Each handler changes its own axis and keeps the other. A value of 300 puts the left edge at
// -300, which brings parts further right into view.
void frmAddNewQuestion::HScroll_Change() { picQuestion->MoveTwips(-HScroll->value(), picQuestion->TopTwips()); }
void frmAddNewQuestion::VScroll_Change() { picQuestion->MoveTwips(picQuestion->LeftTwips(), -VScroll->value()); }

// The selection frame ------------------------------------------------------------------------

void frmAddNewQuestion::ToggleFrame() { picQuestion->InvertBox(FrameX1, FrameY1, FrameX2, FrameY2); }
// A second inversion of the same box restores the pixels, so the Drag coordinates may change only
// while no outline is drawn with them.
void frmAddNewQuestion::ToggleDragOutline() { picQuestion->InvertBox(DragX1, DragY1, DragX2, DragY2); }

void frmAddNewQuestion::RemoveShownFrame() {
    // Without this test a second call would invert once more and draw the outline instead of
    // removing it.
    if (!FrameShown) return;
    FrameShown = false;
    ToggleFrame();
}

// A frame dragged from (900, 800) up to (300, 200) becomes (300, 200) to (900, 800), so widths and
// heights come out non-negative.
void frmAddNewQuestion::NormaliseFrame() {
    if (FrameX1 > FrameX2) std::swap(FrameX1, FrameX2);
    if (FrameY1 > FrameY2) std::swap(FrameY1, FrameY2);
}

void frmAddNewQuestion::picQuestion_MouseDown(int, std::int32_t x, std::int32_t y) {
    // A second button pressed while one is held goes on with the gesture under way; starting
    // another would leave the rubber band or drag outline drawn on the canvas for good.
    if (Drawing || MovingFrame) return;
    if (FrameShown && FrameX1 <= x && x <= FrameX2 && FrameY1 <= y && y <= FrameY2) {
        // No drag outline exists yet, so the first move must not try to remove one.
        FirstMove = true;
        MovingFrame = true;
        // The grab offset keeps the frame from jumping to the pointer. With the frame's left edge
        // at 1000 and a press at 1300, GrabDX is 300; moving to 1700 puts the outline at 1400.
        GrabDX = std::abs(FrameX1 - x);
        GrabDY = std::abs(FrameY1 - y);
        // The drag starts at the frame's own place, so a press released without moving is seen by
        // MouseUp as no move at all.
        DragX1 = x - GrabDX;
        DragY1 = y - GrabDY;
        DragX2 = DragX1 + (FrameX2 - FrameX1);
        DragY2 = DragY1 + (FrameY2 - FrameY1);
        return;
    }
    RemoveShownFrame();
    // The background copy is taken before the new frame's first point is drawn, so that point
    // never reappears when a moved piece uncovers it.
    picSaved->SetPicture(picQuestion->Image());
    fraPictureControls->show();
    Drawing = true;
    FrameX1 = FrameX2 = x;
    FrameY1 = FrameY2 = y;
    // FrameShown stays false while the band is being stretched; Drawing stands for this outline
    // until the button is released.
    ToggleFrame();
}

void frmAddNewQuestion::picQuestion_MouseMove(int, std::int32_t x, std::int32_t y) {
    if (MovingFrame) {
        // The old outline has to be removed with the old coordinates, before they are overwritten
        // below.
        if (!FirstMove) ToggleDragOutline();
        FirstMove = false;
        DragX1 = x - GrabDX;
        DragY1 = y - GrabDY;
        DragX2 = DragX1 + (FrameX2 - FrameX1);
        DragY2 = DragY1 + (FrameY2 - FrameY1);
        ToggleDragOutline();
    } else if (Drawing) {
        // Same order as for a drag: invert at the old corner, change the corner, invert again.
        ToggleFrame();
        FrameX2 = x;
        FrameY2 = y;
        ToggleFrame();
    }
}

void frmAddNewQuestion::picQuestion_MouseUp(int, std::int32_t, std::int32_t) {
    if (MovingFrame) {
        MovingFrame = false;
        // A drag outline that came back to the frame's own place is still drawn over it; it
        // goes first, or it would stay on the picture.
        if (!FirstMove) ToggleDragOutline();
        // A click inside the frame, or a drag brought back to its start, dismisses the frame
        // without an edit or a history entry.
        if (DragX1 == FrameX1 && DragY1 == FrameY1) {
            FrameShown = false;
            ToggleFrame();
            fraPictureControls->hide();
        } else {
            // FrameShown is still true here; MoveSelection removes the frame outline itself and
            // takes the target from DragX1 and DragY1.
            MoveSelection(Drop);
        }
    } else if (Drawing) {
        Drawing = false;
        // Tells MoveSelection that the piece has not been lifted yet, so its old place is to turn
        // white.
        FreshFrame = true;
        if (FrameX1 == FrameX2 && FrameY1 == FrameY2) {
            // The single point drawn by the press goes as well.
            ToggleFrame();
            FrameShown = false;
            fraPictureControls->hide();
        } else {
            FrameShown = true;
            // The outline is redrawn at the clamped place: one drawn past the left or top edge
            // would otherwise leave a line at the edge when it is removed.
            ToggleFrame();
            NormaliseFrame();
            // Keeps the frame on the canvas: corners (500, 500) and (-200, 900) are first ordered
            // to X -200 to 500, then clamped to X 0 to 500, with Y 500 to 900.
            FrameX1 = std::max(FrameX1, 0);
            FrameY1 = std::max(FrameY1, 0);
            FrameX2 = std::min(FrameX2, picQuestion->ScaleWidth());
            FrameY2 = std::min(FrameY2, picQuestion->ScaleHeight());
            ToggleFrame();
        }
    }
}

// Undo, redo and dropped pictures ---------------------------------------------------------------

void frmAddNewQuestion::ShowHistoryPicture(const QImage& picture) {
    RemoveShownFrame();
    fraPictureControls->hide();
    // Undo can arrive while a mouse button is held. With these flags cleared, the moves and the
    // release that follow do nothing.
    Drawing = MovingFrame = FreshFrame = false;
    // A null picture stands for the blank canvas, which is then given the viewport's size again.
    if (picture.isNull()) {
        picQuestion->ClearPicture();
        picQuestion->SetSizeTwips(picCropped->ScaleWidth(), picCropped->ScaleHeight());
    } else {
        picQuestion->SetPicture(picture);
    }
    picSaved->SetPicture(picQuestion->Image());
    UpdateScrollBars();
}

void frmAddNewQuestion::UndoEdit() {
    // The argument is evaluated first, so history_ gets the picture still on the canvas before
    // ShowHistoryPicture replaces it.
    if (history_.CanUndo()) ShowHistoryPicture(history_.Undo(picQuestion->Picture()));
}

void frmAddNewQuestion::RedoEdit() {
    if (history_.CanRedo()) ShowHistoryPicture(history_.Redo(picQuestion->Picture()));
}

void frmAddNewQuestion::dragEnterEvent(QDragEnterEvent* e) {
    // The data is decoded on entry, so a drag without a usable picture is not accepted here.
    // dropEvent decodes it again, as nothing is kept between the two events.
    if (!PictureFromMime(e->mimeData()).isNull()) e->acceptProposedAction();
}

void frmAddNewQuestion::dropEvent(QDropEvent* e) {
    const QImage picture = PictureFromMime(e->mimeData());
    if (picture.isNull()) return;
    e->acceptProposedAction();
    PastePicture(picture);
}
