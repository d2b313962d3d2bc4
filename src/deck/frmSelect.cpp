/*
 * Shows the drawn questions one at a time and lets the user include or exclude each, then has the
 * deck built from those included. Form_Load must run after construction to show the first
 * question. Each decision is stored in the shared DeckQuestionList, and DecisionMade either moves
 * on or finishes. Every way out ends in close(), whose event enables the owner window again.
 */
#include "frmSelect.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "DeckBuilder.h"
#include "Dialogs.h"
#include "frmMain.h"
#include "modMain.h"

using namespace modMain;

namespace {
// Shown by ShowPosition for a picture that is absent and equally for one that cannot be decoded.
const char* const kMissingPicture =
    "One of the questions you have selected is missing the picture file.  Please go to Manage Assessments and "
    "delete the question that is missing the picture file.";

QLabel* Label(QWidget* parent, const char* name, bool bold) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPointSizeF(13.5);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}
}  // namespace

frmSelect::frmSelect(frmMain& owner) : QWidget(nullptr, Qt::Window), owner_(&owner) {
    setObjectName("frmSelect");
    setWindowTitle("Select Questions");
    // The form is deleted once closed, so it must be created with new and not used by its opener
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    BuildControls();
}

void frmSelect::BuildControls() {
    auto* column = new QVBoxLayout(this);
    imgQuestion = new QLabel(this);
    imgQuestion->setObjectName("imgQuestion");
    imgQuestion->setScaledContents(true);  // stretched to fill the area
    imgQuestion->setMinimumSize(640, 437);
    // Ignoring the pixmap's size hint keeps a large picture from resizing the window; the stretch
    // factor gives the label the spare height instead.
    imgQuestion->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    column->addWidget(imgQuestion, 1);
    column->addWidget(lblTopicDescription = Label(this, "lblTopicDescription", false));
    column->addWidget(lblAnswer = Label(this, "lblAnswer", false));
    auto* counts = new QHBoxLayout;
    counts->addWidget(lblCount1 = Label(this, "lblCount1", true));
    counts->addWidget(lblCount2 = Label(this, "lblCount2", true));
    column->addLayout(counts);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdInclude = Button(this, "cmdInclude", "Include"));
    buttons->addWidget(cmdExclude = Button(this, "cmdExclude", "Exclude"));
    buttons->addWidget(cmdCreate = Button(this, "cmdCreate", "Create"));
    buttons->addWidget(cmdCancel = Button(this, "cmdCancel", "Cancel"));
    column->addLayout(buttons);
    connect(cmdInclude, &QPushButton::clicked, this, [this] { cmdInclude_Click(); });
    connect(cmdExclude, &QPushButton::clicked, this, [this] { cmdExclude_Click(); });
    connect(cmdCreate, &QPushButton::clicked, this, [this] { cmdCreate_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

// Resets the review to the first question; positions count from 1. If that question cannot be
// shown, the counts stay blank.
void frmSelect::Form_Load() {
    ReviewIndex = 1;
    IncludedCount = 0;
    if (!ShowPosition(1)) {
        // Only Cancel (or the close box) is left.
        cmdCreate->setEnabled(false);
        cmdExclude->setEnabled(false);
        cmdInclude->setEnabled(false);
        return;
    }
    ShowCounts(SelectedQuestionCount - ReviewIndex + 1);
}

// Returns false silently for a position outside the list, and after a message for an unreadable
// picture. The picture is read before any control changes, so a failure leaves the previous
// question on display.
bool frmSelect::ShowPosition(std::int32_t position) {
    if (position < 1 || position > DeckQuestionList.UBound()) return false;
    const QuestionRec& q = DeckQuestionList[position];
    QImageReader reader(QString::fromStdString(DeckBuilder::PicturePath(q.PictureNum)));
    const QImage picture = reader.read();
    if (picture.isNull()) {
        MsgBox(kMissingPicture, "File Missing");
        return false;
    }
    imgQuestion->setPixmap(QPixmap::fromImage(picture));
    lblTopicDescription->setText(QString::fromStdString(TopicCaption(q)));
    lblAnswer->setText(QString::fromStdString("Answer: " + q.Answer));
    return true;
}

void frmSelect::ShowCounts(std::int32_t leftToView) {
    lblCount1->setText("Questions Selected: " + QString::number(IncludedCount));
    lblCount2->setText("Questions Left to View: " + QString::number(leftToView));
}

// ReviewIndex must still be the question on display here; DecisionMade moves it on afterwards.
void frmSelect::cmdInclude_Click() {
    ++IncludedCount;
    DeckQuestionList[ReviewIndex].Selected = true;
    DecisionMade();
}

void frmSelect::cmdExclude_Click() {
    DeckQuestionList[ReviewIndex].Selected = false;
    DecisionMade();
}

void frmSelect::DecisionMade() {
    // Runs before the index advances, so the question just decided is no longer counted: with 10
    // questions, deciding the first shows 9 left.
    ShowCounts(SelectedQuestionCount - ReviewIndex);
    ++ReviewIndex;
    // The review goes on until the list ends or enough questions are included. With 3 requested
    // out of 10, a third Include on question 6 finishes at once and builds the deck.
    if (ReviewIndex <= DeckQuestionList.UBound() && IncludedCount < RequestedQuestionCount) {
        // A missing picture midway ends the review without a deck, even if questions were already
        // included.
        if (!ShowPosition(ReviewIndex)) close();  // nothing is built
        return;
    }
    if (IncludedCount > 0 && owner_) DeckBuilder::CreatePresentation(owner_->Options());
    close();
}

// Finishes early. The question on display and those after it have had no decision, so they are
// cleared: pressed at question 4 of 10, it clears 4 to 10 and keeps the choices for 1 to 3.
void frmSelect::cmdCreate_Click() {
    for (std::int32_t i = ReviewIndex; i <= DeckQuestionList.UBound(); ++i) DeckQuestionList[i].Selected = false;
    if (IncludedCount > 0 && owner_) DeckBuilder::CreatePresentation(owner_->Options());
    close();
}

// Builds nothing, but the choices already stored in DeckQuestionList are not undone.
void frmSelect::cmdCancel_Click() { close(); }

// Reached from the buttons and the window's close box alike, which makes it the one place to
// enable the owner.
void frmSelect::closeEvent(QCloseEvent* event) {
    if (owner_) owner_->setEnabled(true);
    event->accept();
}
