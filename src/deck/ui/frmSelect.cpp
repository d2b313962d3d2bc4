#include "deck/ui/frmSelect.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "deck/DeckBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Tr.h"
#include "platform/JpegProbe.h"
#include "deck/ui/frmMain.h"
#include "store/modMain.h"
#include "store/ServerFailure.h"
#include "store/StoreConnection.h"
#include "platform/qt/Controls.h"

using namespace modMain;

namespace {
const char* const kMissingPicture = QT_TRANSLATE_NOOP(
    "frmSelect",
    "One of the questions you have selected is missing the picture file.  Please go to Manage Assessments and "
    "delete the question that is missing the picture file.");

// A caption that never widens its window: it takes the width the window gives it and shows what
// fits, ending in an ellipsis when the text is longer (a long topic or answer).
class ElidedLabel final : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return {0, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(), shown,
                              foregroundRole());
    }
};

// The picture area asks for the picture's usual size but yields to a small screen.
class PictureArea final : public QLabel {
public:
    explicit PictureArea(QWidget* parent) : QLabel(parent) {
        setScaledContents(true);  // stretched to fill the area
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override { return {640, 437}; }
    QSize minimumSizeHint() const override { return {320, 218}; }
};

QLabel* Label(QWidget* parent, const char* name, bool bold, bool elided) {
    QLabel* label = elided ? new ElidedLabel(parent) : new QLabel(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPointSizeF(13.5);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    return Controls::Named<QPushButton>(parent, name, caption);
}
}  // namespace

frmSelect::frmSelect(frmMain& owner) : QWidget(nullptr, Qt::Window), owner_(&owner) {
    setObjectName("frmSelect");
    setWindowTitle(Tr("frmSelect", "Select Questions"));
    setAttribute(Qt::WA_DeleteOnClose);
    BuildControls();
}

frmSelect::~frmSelect() = default;

namespace {
// A rectangle of the given size centred on `over`, moved inside `bounds` as far as it fits.
QRect CentredWithin(QSize size, const QRect& over, const QRect& bounds) {
    size = size.boundedTo(bounds.size());
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(over.center());
    placed.moveLeft(std::clamp(placed.left(), bounds.left(), bounds.right() - size.width() + 1));
    placed.moveTop(std::clamp(placed.top(), bounds.top(), bounds.bottom() - size.height() + 1));
    return placed;
}

}  // namespace

void frmSelect::ShowOverOwner() {
    if (!owner_) return;
    QWidget* owner = owner_.data();
    QWidget* frame = owner->window();
    const Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (frame != owner) {
        // A window of its own that the frame owns: the desktop keeps it above the frame and gives
        // it no taskbar entry, and a small frame clips nothing of it. The create window, which is
        // disabled meanwhile, is not its parent, so it stays usable.
        setParent(frame, flags);
        winId();
    } else {
        // Outside a frame: owned through the window system only, as a child widget would be
        // disabled with the create window.
        setWindowFlags(flags);
        winId();
        windowHandle()->setTransientParent(owner->windowHandle());
    }
    const QRect bounds = owner->screen()->availableGeometry();
    const QRect over = QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size()) & bounds;
    // Until the desktop has framed the window, a title bar and borders as they usually are.
    QMargins frameMargins(4, 36, 4, 4);
    if (windowHandle() && !windowHandle()->frameMargins().isNull()) frameMargins = windowHandle()->frameMargins();
    const QSize wanted = sizeHint().expandedTo(minimumSizeHint()).grownBy(frameMargins);
    const QRect outer = CentredWithin(wanted, over, bounds);
    resize(outer.size().shrunkBy(frameMargins));
    move(outer.topLeft());  // a window's position is its frame's
    show();
    raise();
    activateWindow();
}

void frmSelect::BuildControls() {
    auto* column = new QVBoxLayout(this);
    imgQuestion = new PictureArea(this);
    imgQuestion->setObjectName("imgQuestion");
    imgQuestion->setAccessibleName(Tr("frmSelect", "Question picture"));
    column->addWidget(imgQuestion, 1);
    column->addWidget(lblTopicDescription = Label(this, "lblTopicDescription", false, true));
    column->addWidget(lblAnswer = Label(this, "lblAnswer", false, true));
    auto* counts = new QHBoxLayout;
    counts->addWidget(lblCount1 = Label(this, "lblCount1", true, false));
    counts->addWidget(lblCount2 = Label(this, "lblCount2", true, false));
    column->addLayout(counts);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdInclude = Button(this, "cmdInclude", Tr("frmSelect", "&Include")));
    buttons->addWidget(cmdExclude = Button(this, "cmdExclude", Tr("frmSelect", "&Exclude")));
    buttons->addWidget(cmdCreate = Button(this, "cmdCreate", Tr("frmSelect", "C&reate")));
    buttons->addWidget(cmdCancel = Button(this, "cmdCancel", Tr("frmSelect", "&Cancel")));
    // Last in the row, so the four buttons keep their order and their places from the left.
    buttons->addWidget(cmdBack = Button(this, "cmdBack", Tr("frmSelect", "&Back")));
    // A long review goes faster with one key per question: I includes, E excludes (in English; a
    // translation names its own keys, those of its captions' words).
    cmdInclude->setToolTip(Tr("frmSelect", "Include this question (I)"));
    cmdExclude->setToolTip(Tr("frmSelect", "Leave this question out (E)"));
    const QString includeKey = Tr("frmSelect", "I", "the key that includes the question on show");
    const QString excludeKey = Tr("frmSelect", "E", "the key that excludes the question on show");
    for (auto [key, button] : {std::pair{includeKey, cmdInclude}, std::pair{excludeKey, cmdExclude}}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, button, [b = button] {
            if (b->isEnabled()) b->click();
        });
    }
    cmdBack->setToolTip(Tr("frmSelect", "Take back the last Include or Exclude (Ctrl+Z)"));
    cmdBack->setEnabled(false);
    column->addLayout(buttons);
    auto* undo = new QShortcut(QKeySequence::Undo, this);
    undo->setContext(Qt::WidgetWithChildrenShortcut);
    connect(undo, &QShortcut::activated, this, [this] {
        if (cmdBack->isEnabled()) cmdBack_Click();
    });
    connect(cmdBack, &QPushButton::clicked, this, [this] { cmdBack_Click(); });
    connect(cmdInclude, &QPushButton::clicked, this, [this] { cmdInclude_Click(); });
    connect(cmdExclude, &QPushButton::clicked, this, [this] { cmdExclude_Click(); });
    connect(cmdCreate, &QPushButton::clicked, this, [this] { cmdCreate_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmSelect::Form_Load() {
    ReviewIndex = 1;
    IncludedCount = 0;
    decisions_.clear();
    cmdBack->setEnabled(false);
    if (!ShowPosition(1)) {
        // Only Cancel (or the close box) is left.
        cmdCreate->setEnabled(false);
        cmdExclude->setEnabled(false);
        cmdInclude->setEnabled(false);
        return;
    }
    ShowCounts(SelectedQuestionCount - ReviewIndex + 1);
}

bool frmSelect::ShowPosition(std::int32_t position) {
    if (position < 1 || position > DeckQuestionList.UBound()) return false;
    const QuestionRec& q = DeckQuestionList[position];
    std::string path;
    try {
        path = DeckBuilder::PicturePath(q.SOLIndex);
    } catch (const StoreError& e) {
        // Not a missing picture: the review goes on as for one that cannot be shown.
        MsgBox(ServerFailure::Describe("", e), Tr("frmSelect", "Error"));
        return false;
    }
    QImageReader reader(QString::fromStdString(path));
    // A picture that is there but over the size limit is not called missing.
    if (const QSize size = reader.size(); size.isValid() && JpegProbe::TooLarge(size.width(), size.height())) {
        MsgBox(Tr("frmSelect",
                  "The picture of question %1 is too large to show: %2. Please go to Manage "
                  "Assessments and delete that question.")(q.SOLIndex,
                                                           JpegProbe::TooLargeReason(size.width(), size.height())),
               Tr("frmSelect", "Picture Too Large"));
        return false;
    }
    const QImage picture = reader.read();
    if (picture.isNull()) {
        MsgBox(Tr::Of("frmSelect", kMissingPicture), Tr("frmSelect", "File Missing"));
        return false;
    }
    imgQuestion->setPixmap(QPixmap::fromImage(picture));
    lblTopicDescription->setText(QString::fromStdString(TopicCaption(q)));
    lblAnswer->setText(Tr("frmSelect", "Answer: %1")(q.Answer));
    // What a long caption's ellipsis hides.
    lblTopicDescription->setToolTip(lblTopicDescription->text());
    lblAnswer->setToolTip(lblAnswer->text());
    return true;
}

void frmSelect::ShowCounts(std::int32_t leftToView) {
    lblCount1->setText(Tr("frmSelect", "Questions Selected: %1")(IncludedCount));
    lblCount2->setText(Tr("frmSelect", "Questions Left to View: %1")(leftToView));
}

void frmSelect::cmdInclude_Click() { Decide(true); }

void frmSelect::cmdExclude_Click() { Decide(false); }

void frmSelect::Decide(bool include) {
    if (ReviewIndex < 1 || ReviewIndex > DeckQuestionList.UBound()) return;
    decisions_.push_back({ReviewIndex, include, DeckQuestionList[ReviewIndex].Selected});
    if (include) ++IncludedCount;
    DeckQuestionList[ReviewIndex].Selected = include;
    cmdBack->setEnabled(true);
    DecisionMade();
}

void frmSelect::cmdBack_Click() {
    if (decisions_.empty()) return;
    const Decision last = decisions_.back();
    decisions_.pop_back();
    ReviewIndex = last.Position;
    if (last.Included) --IncludedCount;
    DeckQuestionList[ReviewIndex].Selected = last.SelectedBefore;
    cmdBack->setEnabled(!decisions_.empty());
    // As after a decision: a picture that went missing meanwhile ends the review, unbuilt.
    if (!ShowPosition(ReviewIndex)) {
        close();
        return;
    }
    ShowCounts(SelectedQuestionCount - ReviewIndex + 1);
}

void frmSelect::DecisionMade() {
    ShowCounts(SelectedQuestionCount - ReviewIndex);
    ++ReviewIndex;
    if (ReviewIndex <= DeckQuestionList.UBound() && IncludedCount < RequestedQuestionCount) {
        if (!ShowPosition(ReviewIndex)) close();  // nothing is built
        return;
    }
    if (IncludedCount > 0 && owner_) owner_->BuildOutputs();
    close();
}

void frmSelect::cmdCreate_Click() {
    for (std::int32_t i = ReviewIndex; i <= DeckQuestionList.UBound(); ++i) DeckQuestionList[i].Selected = false;
    if (IncludedCount > 0 && owner_) owner_->BuildOutputs();
    close();
}

void frmSelect::cmdCancel_Click() { close(); }

void frmSelect::closeEvent(QCloseEvent* event) {
    if (owner_) owner_->setEnabled(true);
    event->accept();
}
