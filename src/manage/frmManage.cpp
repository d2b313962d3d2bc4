/*
 * Drives the manage window: the teacher picks an assessment, a topic and a subtopic, pages through
 * that subtopic's questions, and adds, edits, deletes or searches. Each choice feeds the next: an
 * assessment reloads TopicList, SubtopicList and QuestionList, a topic filters SubtopicList into
 * its list box, and a subtopic marks questions that go into DeckQuestionList, where BrowsePosition
 * counts from 1 and 0 means no question is on show. After a write the handlers load the changed
 * lists again before they refill the controls, because the controls are filled from those lists
 * and not from the bank. Code that selects a row itself blocks the list's signals and then calls
 * the click handler, so each step runs once and in order. Changes by other teachers go the same
 * way through RefreshFromBank, which waits for a quiet moment and finds the former selection again
 * by key.
 */
#include "manage/frmManage.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <optional>
#include <tuple>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>

#include "store/DeckHistory.h"
#include "platform/Dialogs.h"
#include "platform/JpegProbe.h"
#include "platform/qt/ChangeWatch.h"
#include "store/BankChanges.h"
#include "store/ChangeRecord.h"
#include "manage/ManageControls.h"
#include "store/BankWrites.h"
#include "store/PictureStore.h"
#include "store/ServerFailure.h"
#include "store/StoreConnection.h"
#include "platform/Paths.h"
#include "manage/QuestionSearch.h"
#include "manage/frmEditQuestion.h"
#include "store/modMain.h"
#include "platform/Tr.h"

using namespace modMain;
using namespace ManageControls;

// Empty until it is assigned from elsewhere; cmdAddNewQuestion_Click returns without a word while
// it is.
frmManage::AddQuestionOpenerFn frmManage::AddQuestionOpener;

namespace {

// A label for text that may not fit its fixed place: it wraps at word boundaries and ends in an
// ellipsis on the last line that fits; the whole text is its tooltip.
class WrappedElidedLabel final : public QLabel {
public:
    // Plain text, so an answer that contains something like "<b>" is not taken for markup.
    explicit WrappedElidedLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }
    void SetWholeText(const QString& text) {
        setText(text);
        setToolTip(text);
        update();
    }

protected:
    // Replaces QLabel's own drawing, which can wrap but not end in an ellipsis. QTextLayout
    // decides where each line breaks, and the style draws the lines one below the other. FitAnswer
    // lays the text out with the same width and alignment, so its line count agrees with what is
    // drawn here.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const QRect area = contentsRect();
        const QFontMetrics metrics = fontMetrics();
        QTextLayout layout(text(), font());
        layout.setTextOption(QTextOption(Qt::AlignHCenter));
        layout.beginLayout();
        // Whole lines only, but at least one even in a label lower than a line. With 28 pixels of
        // height and a spacing of 13, two lines fit and the block starts (28 - 26) / 2 = 1 pixel
        // down.
        const int lines = std::max(1, area.height() / metrics.lineSpacing());
        int y = area.top() + std::max(0, (area.height() - lines * metrics.lineSpacing()) / 2);
        for (int n = 0; n < lines; ++n) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            // The width must be set before the next createLine: it decides how much text this line
            // takes and so where the next one starts.
            line.setLineWidth(area.width());
            QString shown = text().mid(line.textStart(), line.textLength());
            // The last line that fits gets all the remaining text, not just its own part. Its own
            // part fits the width by construction, so elidedText would return it whole and nothing
            // would show that more follows.
            if (n == lines - 1 && line.textStart() + line.textLength() < text().size())
                shown = metrics.elidedText(text().mid(line.textStart()), Qt::ElideRight, area.width());
            // Trimmed because a wrapped line keeps the blank it was broken at, which would push
            // the centred text off the middle.
            style()->drawItemText(&painter, QRect(area.left(), y, area.width(), metrics.lineSpacing()),
                                  Qt::AlignHCenter | Qt::AlignTop, palette(), isEnabled(), shown.trimmed(),
                                  foregroundRole());
            y += metrics.lineSpacing();
        }
        layout.endLayout();
    }
};

}  // namespace

// Makes and connects the controls, in that order since the connections need them. The lists stay
// empty until Form_Load runs.
frmManage::frmManage(QWidget* parent) : ChildWindow(parent) {
    setObjectName("frmManage");
    CreateControls();
    ConnectHandlers();
}

// The places of the assessment frame and box, the questions frame, the answer and the three lines
// under it are repeated as constants further down, from which FitAssessmentRow and FitAnswer
// calculate. Change both together, or the controls jump at the first fit.
void frmManage::CreateControls() {
    fraAssessments =
        MakeFrame(this, "fraAssessments", Tr("frmManage", "Assessments"), Twips::Rect(120, 120, 9240, 1380));
    cboAssessment = Controls::AssessmentBox(fraAssessments, typingAssessment_);
    cboAssessment->setGeometry(Twips::Rect(240, 390, 3960, 345));
    cmdAddAssessment = MakeButton(fraAssessments, "cmdAddAssessment", Tr("frmManage", "Create New &Assessment"),
                                  Twips::Rect(4380, 330, 2400, 450));
    cmdDeleteAssessment = MakeButton(fraAssessments, "cmdDeleteAssessment", Tr("frmManage", "&Delete Assessment"),
                                     Twips::Rect(6900, 330, 2160, 450));
    cmdAddNewQuestion = MakeButton(fraAssessments, "cmdAddNewQuestion", Tr("frmManage", "Add &New Question"),
                                   Twips::Rect(4380, 840, 4680, 450));
    // The search, in the free room under the assessment box.
    txtSearch = MakeTextBox(fraAssessments, "txtSearch", Twips::Rect(240, 892, 2100, 345));
    txtSearch->setPlaceholderText(Tr("frmManage", "Find answer or topic"));
    txtSearch->setToolTip(
        Tr("frmManage", "Find a question of this assessment by its answer, topic or subtopic (Enter: next)"));
    cmdFindPrevious = MakeButton(fraAssessments, "cmdFindPrevious", "<", Twips::Rect(2400, 840, 450, 450));
    cmdFindPrevious->setToolTip(Tr("frmManage", "Previous question found"));
    cmdFindNext = MakeButton(fraAssessments, "cmdFindNext", ">", Twips::Rect(2910, 840, 450, 450));
    cmdFindNext->setToolTip(Tr("frmManage", "Next question found"));
    lblFound = new QLabel(fraAssessments);
    lblFound->setObjectName("lblFound");
    lblFound->setGeometry(Twips::Rect(3420, 907, 900, 315));

    fraTopics = MakeFrame(this, "fraTopics", Tr("frmManage", "Topics"), Twips::Rect(120, 1620, 4560, 4200));
    lstTopics = MakeList(fraTopics, "lstTopics", Twips::Rect(180, 360, 4200, 3060));
    lstTopics->setAccessibleName(Tr("frmManage", "Topics"));
    cmdNewTopic =
        MakeButton(fraTopics, "cmdNewTopic", Tr("frmManage", "C&reate New Topic"), Twips::Rect(180, 3570, 2070, 450));
    cmdDeleteTopic =
        MakeButton(fraTopics, "cmdDeleteTopic", Tr("frmManage", "De&lete Topic"), Twips::Rect(2310, 3570, 2070, 450));

    fraSubtopics = MakeFrame(this, "fraSubtopics", Tr("frmManage", "Subtopics"), Twips::Rect(4800, 1620, 4560, 4200));
    lstSubtopics = MakeList(fraSubtopics, "lstSubtopics", Twips::Rect(180, 360, 4200, 3060));
    lstSubtopics->setAccessibleName(Tr("frmManage", "Subtopics"));
    cmdNewSubtopic = MakeButton(fraSubtopics, "cmdNewSubtopic", Tr("frmManage", "Create New &Subtopic"),
                                Twips::Rect(180, 3570, 2070, 450));
    cmdDeleteSubtopic = MakeButton(fraSubtopics, "cmdDeleteSubtopic", Tr("frmManage", "Delete Subtopi&c"),
                                   Twips::Rect(2310, 3570, 2070, 450));

    lblQuestions = new QLabel(this);
    lblQuestions->setObjectName("lblQuestions");
    lblQuestions->setGeometry(Twips::Rect(120, 5940, 4200, 300));

    fraQuestions = MakeFrame(this, "fraQuestions", "", Twips::Rect(9480, 120, 6960, 6900));
    fraQuestions->setAccessibleName(Tr("frmManage", "Questions"));  // a frame without a caption, read by its content
    imgQuestion = new QLabel(fraQuestions);
    imgQuestion->setObjectName("imgQuestion");
    imgQuestion->setAccessibleName(Tr("frmManage", "Question picture"));
    imgQuestion->setScaledContents(true);  // the picture is stretched to fill its area
    imgQuestion->setGeometry(Twips::Rect(180, 240, 6600, 4800));
    lblQuestionCount = new QLabel(fraQuestions);
    lblQuestionCount->setObjectName("lblQuestionCount");
    lblQuestionCount->setAlignment(Qt::AlignCenter);
    lblQuestionCount->setGeometry(Twips::Rect(2340, 5235, 2280, 300));
    cmdLeft =
        MakeButton(fraQuestions, "cmdLeft", Tr("frmManage", "Pre&vious Questions"), Twips::Rect(180, 5160, 2040, 450));
    cmdRight =
        MakeButton(fraQuestions, "cmdRight", Tr("frmManage", "Next &Question"), Twips::Rect(4740, 5160, 2040, 450));
    cmdEditQuestion = MakeButton(fraQuestions, "cmdEditQuestion", Tr("frmManage", "&Edit Question"),
                                 Twips::Rect(180, 5760, 2040, 450));
    cmdDeleteQuestion = MakeButton(fraQuestions, "cmdDeleteQuestion", Tr("frmManage", "Dele&te Question"),
                                   Twips::Rect(4740, 5760, 2040, 450));
    // The answer, between the edit and delete buttons, under the counter.
    lblAnswer = new WrappedElidedLabel(fraQuestions);
    lblAnswer->setObjectName("lblAnswer");
    lblAnswer->setGeometry(Twips::Rect(2340, 5580, 2280, 420));
    lblLastUsed = new QLabel(fraQuestions);
    lblLastUsed->setObjectName("lblLastUsed");
    lblLastUsed->setAlignment(Qt::AlignCenter);
    lblLastUsed->setGeometry(Twips::Rect(2250, 6030, 2460, 270));
    lblLastUsed->hide();
    // Under the buttons, the whole width of the browser: who added and who changed the question.
    for (auto [label, name, top] : {std::tuple{&lblAdded, "lblAdded", 6300}, std::tuple{&lblChanged, "lblChanged", 6570}}) {
        *label = new QLabel(fraQuestions);
        (*label)->setObjectName(name);
        (*label)->setAlignment(Qt::AlignCenter);
        (*label)->setGeometry(Twips::Rect(180, top, 6600, 270));
        (*label)->hide();
    }

    // The questions frame ends at 9480 + 6960 = 16440 across and 120 + 6900 = 7020 down, so this
    // leaves a margin of 120 on both sides. The fits only add to the layout's sizes, so a smaller
    // window would cut controls off.
    const QRect all = Twips::Rect(0, 0, 16560, 7140);
    setMinimumSize(all.size());
}

void frmManage::ConnectHandlers() {
    // Programmatic fills block these signals, so the handlers run only for the teacher's choices.
    // An assessment is chosen in the box's list only (mouse, arrow keys, wheel), never by typing.
    connect(cboAssessment, &QComboBox::activated, this, [this](int index) {
        // An editable combo box can also emit activated when Return is pressed in its field, so a
        // choice made while typing is dropped here.
        if (typingAssessment_ || index < 0) return;
        lblFound->clear();  // the count was another assessment's
        cboAssessment_Click();
        // Must follow the click handler. It records the new entry as the one ShowAssessmentAgain
        // puts back; without it the next end of typing would bring back the former name while
        // CurrentAssessmentNum already names the new assessment.
        KeepAssessmentShown();
    });
    // Typing ends (Return, leaving the field, opening the list): the box shows the assessment
    // the window works on again, so a delete never acts on another name than the one shown.
    connect(cboAssessment->lineEdit(), &QLineEdit::editingFinished, this, [this] { ShowAssessmentAgain(); });
    // The combo box's own handling of a typed name may have moved its current entry already.
    connect(cboAssessment, &QComboBox::currentIndexChanged, this, [this] {
        // Limited to typing because a choice from the list changes the index as well, before
        // activated arrives. Putting the old entry back then would undo the choice.
        if (typingAssessment_) ShowAssessmentAgain();
    });
    connect(lstTopics, &QListWidget::itemSelectionChanged, this, [this] {
        // The signal also comes when the selection becomes empty, and then there is no key to work
        // with.
        if (SelectedKey(lstTopics)) lstTopics_Click();
    });
    connect(lstSubtopics, &QListWidget::itemSelectionChanged, this, [this] {
        if (SelectedKey(lstSubtopics)) lstSubtopics_Click();
    });
    const std::pair<QPushButton*, void (frmManage::*)()> buttons[] = {
        {cmdAddAssessment, &frmManage::cmdAddAssessment_Click},
        {cmdDeleteAssessment, &frmManage::cmdDeleteAssessment_Click},
        {cmdAddNewQuestion, &frmManage::cmdAddNewQuestion_Click},
        {cmdNewTopic, &frmManage::cmdNewTopic_Click},
        {cmdDeleteTopic, &frmManage::cmdDeleteTopic_Click},
        {cmdNewSubtopic, &frmManage::cmdNewSubtopic_Click},
        {cmdDeleteSubtopic, &frmManage::cmdDeleteSubtopic_Click},
        {cmdLeft, &frmManage::cmdLeft_Click},
        {cmdRight, &frmManage::cmdRight_Click},
        {cmdEditQuestion, &frmManage::cmdEditQuestion_Click},
        {cmdDeleteQuestion, &frmManage::cmdDeleteQuestion_Click},
    };
    // The handler is copied into the lambda, as the table is a local that is gone when this method
    // returns.
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    connect(cmdFindNext, &QPushButton::clicked, this, [this] { cmdFindNext_Click(); });
    connect(cmdFindPrevious, &QPushButton::clicked, this, [this] { cmdFindPrevious_Click(); });
    connect(txtSearch, &QLineEdit::returnPressed, this, [this] { cmdFindNext_Click(); });
    // The count belongs to the words it was found with. searchText_ is left alone, so typing the
    // same words again goes on from the question last found.
    connect(txtSearch, &QLineEdit::textEdited, this, [this] { lblFound->clear(); });
    // A name longer than the box can show says itself as a tip.
    connect(cboAssessment, &QComboBox::currentTextChanged, cboAssessment, &QWidget::setToolTip);
    // Fills that block the box's signals do not get here, which is why KeepAssessmentShown sets
    // the tip and fits the row itself.
    connect(cboAssessment, &QComboBox::currentTextChanged, this, [this] { FitAssessmentRow(); });
    // Lets eventFilter see the browser appear and disappear.
    fraQuestions->installEventFilter(this);
}

namespace {
// The layout's places of what moves when the assessment box widens or the answer grows.
const QRect kAssessmentsPlace = Twips::Rect(120, 120, 9240, 1380);
const QRect kAssessmentBoxPlace = Twips::Rect(240, 390, 3960, 345);
const QRect kQuestionsPlace = Twips::Rect(9480, 120, 6960, 6900);
const QRect kAnswerPlace = Twips::Rect(2340, 5580, 2280, 420);
const QRect kLastUsedPlace = Twips::Rect(2250, 6030, 2460, 270);
const QRect kAddedPlace = Twips::Rect(180, 6300, 6600, 270);
const QRect kChangedPlace = Twips::Rect(180, 6570, 6600, 270);
// Pixels kept free at the window's right and lower edge when the assessment row or the answer
// grows.
constexpr int kEdge = 8;
}  // namespace

void frmManage::resizeEvent(QResizeEvent* event) {
    ChildWindow::resizeEvent(event);
    FitAssessmentRow();
    FitAnswer();
}

bool frmManage::eventFilter(QObject* watched, QEvent* event) {
    // The assessment row may spread only while the browser is hidden, so it is fitted anew at both
    // changes. The event itself is passed on and handled as usual.
    if (watched == fraQuestions && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        FitAssessmentRow();
    return ChildWindow::eventFilter(watched, event);
}

// Widens the assessment box until the name on show fits, and moves the three buttons right of it
// along. This happens only while the questions frame is hidden, since the wider row takes that
// frame's place; with the frame on show extra stays 0 and the row returns to the layout's size.
void frmManage::FitAssessmentRow() {
    int extra = 0;
    if (fraQuestions->isHidden()) {
        const QFontMetrics metrics(cboAssessment->font());
        // The name, the field's margins and the arrow button.
        const int wanted = metrics.horizontalAdvance(cboAssessment->currentText()) + 4 +
                           (cboAssessment->width() - cboAssessment->lineEdit()->width());
        // QRect::right() is the last pixel inside, hence the extra 1: a frame from 8 with width
        // 616 has right() 623, and a window 1104 wide leaves 1104 - 8 - 623 - 1 = 472. The inner
        // max keeps the upper bound from falling below 0, since std::clamp needs its bounds in
        // order.
        extra = std::clamp(wanted - kAssessmentBoxPlace.width(), 0,
                           std::max(0, width() - kEdge - kAssessmentsPlace.right() - 1));
    }
    // How far the buttons are from where they belong, measured from the present width. If extra
    // was 36 and is now 0, shift is -36 and they move back; with equal values nothing moves. The
    // sizes are set from the constants, so repeated fits do not add up.
    const int shift = extra - (cboAssessment->width() - kAssessmentBoxPlace.width());
    if (shift == 0) return;
    fraAssessments->resize(kAssessmentsPlace.width() + extra, kAssessmentsPlace.height());
    cboAssessment->resize(kAssessmentBoxPlace.width() + extra, kAssessmentBoxPlace.height());
    for (QWidget* w : {static_cast<QWidget*>(cmdAddAssessment), static_cast<QWidget*>(cmdDeleteAssessment),
                       static_cast<QWidget*>(cmdAddNewQuestion)})
        w->move(w->x() + shift, w->y());
    cboAssessment->lineEdit()->setCursorPosition(0);
}

// Gives the answer as many lines as it needs and the window has room for, moves the lines under it
// down and lengthens the frame by the same amount. It starts from the layout's places each time,
// so a shorter answer shrinks everything back. Text that still does not fit is cut with an
// ellipsis when the label is painted.
void frmManage::FitAnswer() {
    const QRect room = lblAnswer->contentsRect();
    QTextLayout layout(lblAnswer->text(), lblAnswer->font());
    layout.setTextOption(QTextOption(Qt::AlignHCenter));
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room.width());
        ++lines;
    }
    layout.endLayout();
    const int spacing = QFontMetrics(lblAnswer->font()).lineSpacing();
    const int frameExtra = lblAnswer->height() - room.height();
    // Measured from the frame's place in the layout, not from its present height, or the room
    // would shrink each time the frame had grown.
    const int roomBelow = std::max(0, height() - kEdge - kQuestionsPlace.bottom() - 1);
    // With 4 lines of 13 pixels, no frame and a layout height of 28 the answer lacks 52 - 28 = 24
    // pixels; if only 10 are free below the frame, it grows by 10. An answer that fits already
    // gives a negative number, which becomes 0.
    const int grow = std::clamp(lines * spacing + frameExtra - kAnswerPlace.height(), 0, roomBelow);
    lblAnswer->setGeometry(kAnswerPlace.adjusted(0, 0, 0, grow));
    lblLastUsed->setGeometry(kLastUsedPlace.translated(0, grow));
    lblAdded->setGeometry(kAddedPlace.translated(0, grow));
    lblChanged->setGeometry(kChangedPlace.translated(0, grow));
    fraQuestions->resize(kQuestionsPlace.width(), kQuestionsPlace.height() + grow);
}

// ---- Opening and closing ----

void frmManage::Form_Load() {
    ClearTopicAndSubtopicLists();
    fraQuestions->hide();
    cmdDeleteAssessment->setEnabled(true);
    cmdAddNewQuestion->setEnabled(true);
    cmdNewTopic->setEnabled(true);
    cmdNewSubtopic->setEnabled(false);
    cmdDeleteTopic->setEnabled(false);
    cmdDeleteSubtopic->setEnabled(false);
    HandlePictureButtons();
    lblQuestions->clear();
    ShowMessages(LoadAssessments());
    // Besides filling the box this settles CurrentAssessmentNum, which the branch below tests, so
    // it has to come after the assessments are loaded and before the topics are.
    FillAssessmentList();
    if (CurrentAssessmentNum < 1) {
        cmdDeleteAssessment->setEnabled(false);
        cmdAddNewQuestion->setEnabled(false);
        cmdNewTopic->setEnabled(false);
        cmdNewSubtopic->setEnabled(false);
    } else {
        ShowMessages(LoadTopics());
        ShowMessages(LoadSubtopics());
        ShowMessages(LoadQuestions());
        FillTopicList();
    }
    // Without an assessment there is nothing to find.
    for (QWidget* w : std::initializer_list<QWidget*>{txtSearch, cmdFindPrevious, cmdFindNext})
        w->setEnabled(CurrentAssessmentNum >= 1);
    lblFound->clear();
    // A shared bank tells of other teachers' changes; the lists follow at a quiet moment.
    if (!watch_ && BankChanges::Told())
        watch_ = new ChangeWatch({BankChanges::Descriptor, BankChanges::Take}, [this] { return QuietForRefresh(); },
                                 [this] { RefreshFromBank(); }, this);
}

// The watch goes first, so no refresh can start on a window that is closing. The null pointer
// matters: other handlers test it, and Form_Load makes a new watch only when there is none.
void frmManage::Form_Unload() {
    delete watch_;
    watch_ = nullptr;
    ShowMessages(SaveLastAssessment());
}

// ---- Filling the lists ----

void frmManage::ClearTopicAndSubtopicLists() {
    const QSignalBlocker topics(lstTopics);
    const QSignalBlocker subtopics(lstSubtopics);
    lstTopics->clear();
    lstSubtopics->clear();
}

void frmManage::FillAssessmentList() {
    const QSignalBlocker block(cboAssessment);
    cboAssessment->clear();
    for (const auto& a : AssessmentList) cboAssessment->addItem(Q(a.AssessmentName), a.AssessmentNum);
    FormFont::ShowWholeEntries(cboAssessment);
    // CurrentAssessmentNum is not touched when there are no assessments.
    if (AssessmentList.Empty()) return;
    if (LastAssessmentNum < 1) {
        // Nothing remembered: the first name is shown as the box's text, no entry chosen.
        cboAssessment->setCurrentIndex(-1);
        // The list counts from 1, so this is its first entry.
        cboAssessment->setEditText(Q(AssessmentList[1].AssessmentName));
        CurrentAssessmentNum = AssessmentList[1].AssessmentNum;
    } else {
        int index = cboAssessment->findData(LastAssessmentNum);
        // The remembered assessment may no longer be in the list; findData then gives -1 and the
        // first entry is taken.
        if (index < 0) index = 0;
        cboAssessment->setCurrentIndex(index);
        CurrentAssessmentNum = cboAssessment->itemData(index).toInt();
    }
    KeepAssessmentShown();
}

// Keeps the index and the text, since one does not follow from the other: FillAssessmentList can
// show a name with no entry chosen, index -1. ShowAssessmentAgain restores exactly this pair.
void frmManage::KeepAssessmentShown() {
    shownAssessmentIndex_ = cboAssessment->currentIndex();
    shownAssessmentText_ = cboAssessment->currentText();
    cboAssessment->setToolTip(shownAssessmentText_);
    FitAssessmentRow();
    ShowStartOfAssessmentName();
}

void frmManage::ShowAssessmentAgain() {
    const QSignalBlocker block(cboAssessment);
    // The index comes before the text because setCurrentIndex overwrites the edit field; the other
    // way round a name shown without an entry would be lost. The signals are blocked so that this
    // does not call the method again through currentIndexChanged.
    if (cboAssessment->currentIndex() != shownAssessmentIndex_) cboAssessment->setCurrentIndex(shownAssessmentIndex_);
    if (cboAssessment->currentText() != shownAssessmentText_) cboAssessment->setEditText(shownAssessmentText_);
    ShowStartOfAssessmentName();
}

// A long name is shown from its start: the edit field would otherwise scroll to its end, where
// the cursor is left after the text is set.
void frmManage::ShowStartOfAssessmentName() {
    if (QLineEdit* field = cboAssessment->lineEdit()) field->setCursorPosition(0);
}

// Fills the topics with none selected and so switches off what needs a topic or a subtopic. It
// leaves lstSubtopics and lblQuestions as they are: Form_Load and cboAssessment_Click empty them
// beforehand, cmdNewTopic_Click afterwards.
void frmManage::FillTopicList() {
    {
        const QSignalBlocker block(lstTopics);
        lstTopics->clear();
        for (const auto& t : TopicList) AddItem(lstTopics, t.Topic, t.TopicID);
    }
    cmdDeleteTopic->setEnabled(false);
    cmdDeleteSubtopic->setEnabled(false);
    cmdNewSubtopic->setEnabled(false);
    BrowsePosition = 0;
    fraQuestions->hide();
}

// Shows the selected topic's part of SubtopicList, which holds subtopics of several topics. The
// old content and the browser are cleared first, so without a selected topic the list is left
// empty. BrowsePosition is set to 0 before HandlePictureButtons, which reads it to disable both
// paging buttons.
void frmManage::FillSubtopicList() {
    {
        const QSignalBlocker block(lstSubtopics);
        lstSubtopics->clear();
    }
    cmdDeleteSubtopic->setEnabled(false);
    lblQuestions->clear();
    fraQuestions->hide();
    BrowsePosition = 0;
    HandlePictureButtons();
    const auto topicID = SelectedKey(lstTopics);
    if (!topicID) return;
    const QSignalBlocker block(lstSubtopics);
    for (auto& s : SubtopicList) {
        if (s.TopicID != *topicID) continue;
        AddItem(lstSubtopics, s.Subtopic, s.SubtopicNum);
        // Resets this topic's subtopics only. Marks on other topics' subtopics stay until
        // lstSubtopics_Click clears them all.
        s.Selected = false;
    }
}

// ---- Assessments ----

void frmManage::cboAssessment_Click() {
    // With no entry chosen the number stays as it is, so this also serves to reload the assessment
    // on show, as cmdAddNewQuestion_Click does.
    if (const auto key = SelectedKey(cboAssessment)) CurrentAssessmentNum = *key;
    ClearTopicAndSubtopicLists();
    lblQuestions->clear();
    if (CurrentAssessmentNum > 0) {
        ShowMessages(LoadTopics());
        ShowMessages(LoadSubtopics());
        ShowMessages(LoadQuestions());
        FillTopicList();
    }
}

void frmManage::cmdAddAssessment_Click() {
    // Used as typed: an assessment name keeps its blanks, but blanks alone are no name.
    const std::string name = Dialogs().InputBox(Tr("frmManage", "Please enter the name of the new assessment."),
                                                Tr("frmManage", "New Assessment Name"));
    if (Blanks::Only(name)) return;
    // The write comes first in the block: if it throws, the box, the lists and
    // CurrentAssessmentNum are still as they were when the message appears.
    try {
        const std::int32_t newKey = BankWrites::AddAssessment(name);
        {
            const QSignalBlocker block(cboAssessment);
            cboAssessment->clear();
        }
        CurrentAssessmentNum = newKey;
        // Saved before Form_Load, because FillAssessmentList chooses the entry by
        // LastAssessmentNum and not by CurrentAssessmentNum.
        ShowMessages(SaveLastAssessment());
        Form_Load();
        MsgBox(Tr("frmManage", "%1 successfully added.")(name), Tr("frmManage", "New Assessment Added"));
    } catch (const std::exception& e) {
        MsgBox(BankWrites::FailureMessage(e, Tr("frmManage", "There was an error adding this assessment.")),
               Tr("frmManage", "Error"));
    }
}

void frmManage::cmdDeleteAssessment_Click() {
    if (!AskYesNo(Tr("frmManage",
                     "Are you sure that you want to delete this assessment library.  Selecting Yes will "
                     "completely remove this assessment from the system."),
                  Tr("frmManage", "Delete Assessment?")))
        return;
    try {
        BankWrites::HideAssessment(CurrentAssessmentNum);
        {
            const QSignalBlocker block(cboAssessment);
            cboAssessment->clear();
        }
        // Zero stands for no assessment. If none is left, FillAssessmentList does not change it,
        // and Form_Load then disables the buttons and the search.
        CurrentAssessmentNum = 0;
        ShowMessages(SaveLastAssessment());
        Form_Load();
        MsgBox(Tr("frmManage", "The assessment was successfully deleted."), Tr("frmManage", "Assessment Deleted"));
    } catch (const std::exception& e) {
        MsgBox(BankWrites::FailureMessage(e, Tr("frmManage", "There was an error deleting this assessment.")),
               Tr("frmManage", "Error"));
    }
}

void frmManage::cmdAddNewQuestion_Click() {
    // One topic and one subtopic somewhere in the assessment are enough; neither has to be
    // selected, as Selection() may hand over empty keys.
    if (TopicList.Empty() || SubtopicList.Empty()) {
        MsgBox(Tr("frmManage", "Cannot add a question until a topic and subtopic has been created."),
               Tr("frmManage", "Add Error"));
        return;
    }
    if (!AddQuestionOpener) return;
    // Above 0 this makes QuietForRefresh answer no, so the lists are not exchanged while the
    // question is being made.
    ++busy_;
    AddQuestionOpener(Selection());
    --busy_;
    // Reloads everything and thereby drops the selected topic and subtopic. If nothing was
    // changed, the selection stays.
    if (QuestionSaved || CatalogueChanged) cboAssessment_Click();
    // Another teacher's change that came while the question was being made.
    if (watch_) watch_->Check();
}

// ---- Topics ----

void frmManage::lstTopics_Click() {
    // Reached from the list and also called directly after a write. It works on the lists in
    // memory and loads nothing itself, so callers load what they changed first. FillSubtopicList
    // closes the browser, and a subtopic has to be chosen again.
    FillSubtopicList();
    lblQuestions->clear();
    cmdDeleteTopic->setEnabled(true);
    cmdNewSubtopic->setEnabled(true);
}

void frmManage::cmdNewTopic_Click() {
    if (CurrentAssessmentNum == 0) {
        MsgBox(Tr("frmManage", "Cannot add a Topic until an Assessment has been created."), Tr("frmManage", "Error"));
        return;
    }
    // Trimmed, unlike an assessment's name, so an entry of blanks alone ends up empty and is
    // dropped by the next test.
    const std::string name = Blanks::Trim(Dialogs().InputBox(Tr("frmManage", "Please enter the name of the new topic."),
                                                             Tr("frmManage", "New Topic Name")));
    if (name.empty()) return;
    try {
        BankWrites::AddTopic(CurrentAssessmentNum, name);
        ShowMessages(LoadTopics());
        ShowMessages(LoadSubtopics());
        ShowMessages(LoadQuestions());
        // No topic is selected after this, so the subtopics still listed for the former one are
        // removed as well.
        FillTopicList();
        {
            const QSignalBlocker block(lstSubtopics);
            lstSubtopics->clear();
        }
        lblQuestions->clear();
        MsgBox(Tr("frmManage", "%1 successfully added.")(name), Tr("frmManage", "New Topic Added"));
    } catch (const std::exception& e) {
        MsgBox(BankWrites::FailureMessage(e, Tr("frmManage", "There was an error adding this topic.")),
               Tr("frmManage", "Error"));
    }
}

void frmManage::cmdDeleteTopic_Click() {
    // The list box holds the subtopics of the selected topic, so its count answers for that topic
    // without asking the bank.
    if (lstSubtopics->count() > 0) {
        MsgBox(
            Tr("frmManage", "Cannot delete a topic that has subtopics.  You must delete delete all subtopics first."),
            Tr("frmManage", "Delete Error"));
        return;
    }
    if (!AskYesNo(Tr("frmManage", "Are you sure that you want to delete this topic?"),
                  Tr("frmManage", "Delete Topic?")))
        return;
    try {
        BankWrites::HideTopic(RequireKey(SelectedKey(lstTopics)));
        ShowMessages(LoadTopics());
        FillTopicList();
        MsgBox(Tr("frmManage", "The topic was deleted successfully."), Tr("frmManage", "Topic Deleted"));
    } catch (const std::exception& e) {
        MsgBox(BankWrites::FailureMessage(e, Tr("frmManage", "There was an error deleting this topic.")),
               Tr("frmManage", "Error"));
    }
}

// ---- Subtopics ----

void frmManage::cmdNewSubtopic_Click() {
    if (CurrentAssessmentNum == 0) {
        MsgBox(Tr("frmManage", "Cannot add a Subtopic until an Assessment has been created."),
               Tr("frmManage", "Error"));
        return;
    }
    const std::string name = Blanks::Trim(Dialogs().InputBox(
        Tr("frmManage", "Please enter the name of the new subtopic."), Tr("frmManage", "New Topic Name")));
    if (name.empty()) return;
    try {
        const std::int32_t topicID = RequireKey(SelectedKey(lstTopics));
        BankWrites::AddSubtopic(topicID, CurrentAssessmentNum, name);
        ShowMessages(LoadSubtopics());
        // The topic is still selected, so this lists its subtopics anew from the reloaded
        // SubtopicList, the new one among them but not selected.
        lstTopics_Click();
        MsgBox(Tr("frmManage", "%1 successfully added.")(name), Tr("frmManage", "New Topic Added"));
    } catch (const std::exception& e) {
        MsgBox(BankWrites::FailureMessage(e, Tr("frmManage", "There was an error adding this topic.")),
               Tr("frmManage", "Error"));
    }
}

void frmManage::cmdDeleteSubtopic_Click() {
    // The count is that of the selected subtopic, because the delete button is enabled only after
    // lstSubtopics_Click has counted. It includes questions of the topic whose own subtopic has no
    // entry, since IsQuestionSelected puts those under each of its subtopics.
    if (SelectedQuestionCount >= 1) {
        MsgBox(Tr("frmManage",
                  "You cannot delete a subtopic that has questions associated with it.  The questions for "
                  "this subtopic need to be changed to another subtopic or deleted."),
               Tr("frmManage", "Delete Error"));
        return;
    }
    if (!AskYesNo(Tr("frmManage", "Are you sure that you want to delete this subtopic?"),
                  Tr("frmManage", "Delete Subtopic?")))
        return;
    try {
        BankWrites::HideSubtopic(RequireKey(SelectedKey(lstSubtopics)));
        ShowMessages(LoadSubtopics());
        FillSubtopicList();
        MsgBox(Tr("frmManage", "The Subtopic was deleted successfully."), Tr("frmManage", "Subtopic Deleted"));
    } catch (const std::exception& e) {
        MsgBox(BankWrites::FailureMessage(e, Tr("frmManage", "There was an error deleting this subtopic.")),
               Tr("frmManage", "Error"));
    }
}

// ---- Question browser ----

void frmManage::lstSubtopics_Click() {
    const auto topicID = SelectedKey(lstTopics);
    const auto subtopicNum = SelectedKey(lstSubtopics);
    if (!topicID || !subtopicNum) return;
    // Cleared across all topics, since a subtopic chosen earlier under another topic may still be
    // marked. The one mark is then set before LoadQuestionBrowser, which reads it through
    // IsQuestionSelected.
    for (auto& s : SubtopicList) s.Selected = false;
    SetSubtopicSelected(*topicID, *subtopicNum, true);
    LoadQuestionBrowser();
    cmdDeleteSubtopic->setEnabled(true);
}

// Tells whether a question belongs to what is selected: its topic must be the selected row, and
// its subtopic must be marked. Topic and subtopic number have to match together. For a question
// with topic 4 and subtopic 9, an entry with both numbers decides by its mark; if there is none,
// the answer is true as soon as topic 4 is selected.
bool frmManage::IsQuestionSelected(std::int32_t topicID, std::int32_t subtopicNum) const {
    bool answer = false;
    for (int i = 0; i < lstTopics->count(); ++i) {
        const QListWidgetItem* item = lstTopics->item(i);
        if (KeyOf(item) == topicID) {
            answer = item->isSelected();
            break;
        }
    }
    if (!answer) return false;
    // A question whose subtopic has no entry is listed under every subtopic of its topic.
    for (const auto& s : SubtopicList)
        if (s.SubtopicNum == subtopicNum && s.TopicID == topicID) return s.Selected;
    return true;
}

void frmManage::UpdateCount2() {
    SelectedQuestionCount = 0;
    for (const auto& q : QuestionList)
        if (q.Selected) ++SelectedQuestionCount;
}

// Marks the questions that belong to the selection, counts them and opens the browser at the
// first, or hides it if there are none. The marks must be set before the count, and the count
// before the counter and buttons, which read it.
void frmManage::LoadQuestionBrowser() {
    for (auto& q : QuestionList) q.Selected = IsQuestionSelected(q.TopicID, q.SubtopicNum);
    UpdateCount2();
    lblQuestions->setText(Tr("frmManage", "Questions: %1")(SelectedQuestionCount));
    if (SelectedQuestionCount == 0) {
        fraQuestions->hide();
        BrowsePosition = 0;
    } else {
        fraQuestions->show();
        // Filled in the order of QuestionList, one entry per marked question, so its upper bound
        // equals SelectedQuestionCount. Paging relies on that: it stops at the count but reads
        // from this list.
        DeckQuestionList.Clear();
        for (const auto& q : QuestionList)
            if (q.Selected) DeckQuestionList.Append(q);
        ShowQuestionPicture(1);
        BrowsePosition = 1;
        // Reads BrowsePosition, so it comes after the assignment; the picture got its position as
        // an argument.
        ShowQuestionCounter();
    }
    HandlePictureButtons();
}

void frmManage::ShowLastUsed(std::int32_t position) {
    std::optional<std::string> when;
    if (position >= 1 && position <= DeckQuestionList.UBound()) when = DeckHistory::LastUsed(DeckQuestionList[position].SOLIndex);
    const QDateTime at = when ? QDateTime::fromString(QString::fromStdString(*when), Qt::ISODate) : QDateTime();
    // One test for three cases: a position outside the list, a question without a recorded use,
    // and a time that cannot be parsed all leave an invalid QDateTime.
    if (!at.isValid()) {
        lblLastUsed->hide();
        lblLastUsed->clear();
        return;
    }
    // The day can change with the zone: a time recorded as 23:30 UTC is shown under the next day's
    // date one hour further east.
    const QDateTime local = at.toLocalTime();
    // The dates as the language writes them.
    lblLastUsed->setText(
        Tr("frmManage", "Last used: %1")(local.toString(Tr("frmManage", "yyyy-MM-dd", "date format"))));
    lblLastUsed->setToolTip(Tr("frmManage", "Last in a deck on %1")(
        local.toString(Tr("frmManage", "yyyy-MM-dd HH:mm", "date and time format"))));
    lblLastUsed->show();
}

// Fills the two lines about who added and who changed the question. Each is judged by its own
// mark, so one can show while the other is hidden; a position outside the list leaves both marks
// empty and hides both.
void frmManage::ShowChanges(std::int32_t position) {
    ChangeRecord::QuestionMarks marks;
    if (position >= 1 && position <= DeckQuestionList.UBound()) marks = ChangeRecord::OfQuestion(DeckQuestionList[position].SOLIndex);
    // "Added by anna on 2026-03-01 14:05", the date as the language writes it.
    const auto show = [](QLabel* label, const Tr& byOn, const std::optional<ChangeRecord::Mark>& mark) {
        const QDateTime at = mark ? QDateTime::fromString(Q(mark->at), Qt::ISODate) : QDateTime();
        if (!at.isValid()) {
            label->hide();
            label->clear();
            return;
        }
        const QDateTime local = at.toLocalTime();
        label->setText(byOn(mark->by, local.toString(Tr("frmManage", "yyyy-MM-dd HH:mm", "date and time format"))));
        label->setToolTip(local.toString(Qt::ISODate));
        label->show();
    };
    show(lblAdded, Tr("frmManage", "Added by %1 on %2"), marks.added);
    show(lblChanged, Tr("frmManage", "Changed by %1 on %2"), marks.changed);
}

// Fills the browser for a position without changing BrowsePosition, which is the caller's part.
// The text labels are set first, because the picture part has several early returns and the labels
// must match the question even when its picture cannot be shown.
void frmManage::ShowQuestionPicture(std::int32_t position) {
    ShowLastUsed(position);
    ShowChanges(position);
    ShowQuestionAnswer(position);
    QPixmap picture;
    if (position >= 1 && position <= DeckQuestionList.UBound()) {
        // One picture at a time, from the picture folder or the server's bank; a picture that
        // cannot be read is as missing as one that is not there, one over the size limit is not.
        const std::int32_t pictureNum = DeckQuestionList[position].SOLIndex;
        try {
            if (const auto bytes = Pictures().Read(pictureNum)) {
                // fromRawData makes no copy, so bytes has to outlive data, buffer and reader; all
                // of them end with this block.
                QByteArray data = QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
                QBuffer buffer(&data);
                QImageReader reader(&buffer);
                // The size comes from the picture's header, before its pixels are decoded, so one
                // that is too large is turned away without taking the memory for it. If the header
                // gives no size, the check is skipped and loading decides.
                if (const QSize size = reader.size(); size.isValid() && JpegProbe::TooLarge(size.width(), size.height())) {
                    imgQuestion->clear();
                    MsgBox(Tr("frmManage",
                              "The picture of question %1 is too large to show: %2. Please delete this "
                              "question.")(pictureNum, JpegProbe::TooLargeReason(size.width(), size.height())),
                           Tr("frmManage", "Picture Too Large"));
                    return;
                }
                picture.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<uint>(bytes->size()));
            }
        } catch (const StoreError& e) {
            // The server failed, not the question: nothing to delete.
            imgQuestion->clear();
            MsgBox(ServerFailure::Describe("", e), Tr("frmManage", "Error"));
            return;
        } catch (const std::exception&) {
            picture = QPixmap();
        }
    }
    // Reached with nothing to show when no bytes were found, when they could not be decoded, when
    // reading threw something other than a StoreError, or when the position is outside the list.
    if (picture.isNull()) {
        imgQuestion->clear();
        MsgBox(Tr("frmManage", "The picture file is missing from this picture.  Please delete this question."),
               Tr("frmManage", "File Missing"));
        return;
    }
    imgQuestion->setPixmap(picture);
}

void frmManage::ShowQuestionAnswer(std::int32_t position) {
    // The cast is unchecked and holds because CreateControls makes lblAnswer a WrappedElidedLabel.
    // Making it another kind of label there would break this.
    auto* label = static_cast<WrappedElidedLabel*>(lblAnswer);
    if (position >= 1 && position <= DeckQuestionList.UBound())
        label->SetWholeText(Tr("frmManage", "Answer: %1")(DeckQuestionList[position].Answer));
    else
        label->SetWholeText(QString());
    // After the text is set, since the height is worked out from it.
    FitAnswer();
}

void frmManage::ShowQuestionCounter() {
    lblQuestionCount->setText(Tr("frmManage", "%1 of %2")(BrowsePosition, SelectedQuestionCount));
}

// Call this after BrowsePosition and SelectedQuestionCount are both up to date. Of 3 questions,
// position 1 enables only Next, 2 enables both and 3 only Previous; position 0 disables both.
void frmManage::HandlePictureButtons() {
    const std::int32_t p = BrowsePosition;
    cmdLeft->setEnabled(p > 1);
    cmdRight->setEnabled(p >= 1);
    if (p == SelectedQuestionCount) cmdRight->setEnabled(false);
}

void frmManage::cmdLeft_Click() {
    // Checked here as well as by the button's state, so the position cannot go below 1 by paging;
    // cmdRight_Click does the same at the other end.
    if (BrowsePosition > 1) --BrowsePosition;
    ShowQuestionPicture(BrowsePosition);
    ShowQuestionCounter();
    HandlePictureButtons();
}

void frmManage::cmdRight_Click() {
    if (BrowsePosition < SelectedQuestionCount) ++BrowsePosition;
    ShowQuestionPicture(BrowsePosition);
    ShowQuestionCounter();
    HandlePictureButtons();
}

void frmManage::cmdDeleteQuestion_Click() {
    if (!AskYesNo(Tr("frmManage", "Are you sure that you want to delete this question?"),
                  Tr("frmManage", "Delete Question?")))
        return;
    try {
        // Tested inside the try, so a position outside the list ends in the same message as a
        // failed write.
        if (BrowsePosition < 1 || BrowsePosition > DeckQuestionList.UBound())
            throw std::runtime_error("no question is shown");
        BankWrites::HideQuestion(DeckQuestionList[BrowsePosition].SOLIndex);
        ShowMessages(LoadQuestions());
        // Closes the browser and resets BrowsePosition, so the deleted question can no longer be
        // paged to or edited.
        lstTopics_Click();
        MsgBox(Tr("frmManage", "Question deleted successfully."), Tr("frmManage", "Question Deleted"));
    } catch (const std::exception& e) {
        MsgBox(BankWrites::FailureMessage(e, Tr("frmManage", "There was an error in deleting the question.")),
               Tr("frmManage", "Error"));
    }
}

void frmManage::cmdEditQuestion_Click() {
    if (BrowsePosition <= 0) return;
    {
        frmEditQuestion dialog(Selection(), this);
        // The dialog works on DeckQuestionList at BrowsePosition, and a refresh would change both.
        // busy_ holds it off until the dialog has returned.
        ++busy_;
        Dialogs().ShowModal(dialog);
        --busy_;
    }
    // A save may have moved the question to another topic or subtopic, so the questions are loaded
    // again and the browser is closed. After a cancel it stays at its place.
    if (QuestionSaved) {
        ShowMessages(LoadQuestions());
        lstTopics_Click();
    }
    // Another teacher's change that came while the question was being edited.
    if (watch_) watch_->Check();
}

// ---- Finding questions ----

void frmManage::cmdFindNext_Click() { FindQuestion(1); }

void frmManage::cmdFindPrevious_Click() { FindQuestion(-1); }

// Goes to the next (step 1) or previous (step -1) question that matches the search text. The place
// is remembered as a question's SOLIndex and not as a number in the hits, so it still holds when
// the catalogue has changed between two presses.
void frmManage::FindQuestion(int step) {
    const QString text = txtSearch->text().trimmed();
    if (text.isEmpty()) return;
    // Found again on every press: the catalogue may have been reloaded since the last one.
    const auto hits = CurrentAssessmentNum < 1 ? std::vector<QuestionSearch::Hit>{} : QuestionSearch::Find(S(text));
    if (hits.empty()) {
        lblFound->clear();
        searchShown_ = 0;
        MsgBox(Tr("frmManage", "No question of this assessment matches \"%1\".")(text), Tr("frmManage", "Not Found"));
        return;
    }
    const int n = static_cast<int>(hits.size());
    // Where a new search starts: forward at the first hit, backward at the last. It also applies
    // when the question last found is no longer among the hits.
    int at = step > 0 ? 0 : n - 1;
    // The same words, in whatever case, go on from the last hit and wrap round at the ends. With 3
    // hits, 1 forward from index 2 gives 3 % 3 = 0. Backward from index 0 gives -1 % 3 = -1 in
    // C++, and adding 3 before the second remainder makes it 2.
    if (text.compare(searchText_, Qt::CaseInsensitive) == 0)
        for (int i = 0; i < n; ++i)
            if (hits[i].SOLIndex == searchShown_) at = ((i + step) % n + n) % n;
    searchText_ = text;
    searchShown_ = hits[at].SOLIndex;
    BrowseTo(hits[at].SOLIndex, hits[at].TopicID, hits[at].SubtopicNum);
    lblFound->setText(Tr("frmManage", "%1 of %2")(at + 1, n));
}

// Shows a question as the teacher would reach it: the topic clicked, then the subtopic, then
// paged to. A subtopic already on show is only paged.
void frmManage::BrowseTo(std::int32_t solIndex, std::int32_t topicID, std::int32_t subtopicNum) {
    const auto positionOf = [solIndex] {
        for (std::int32_t p = 1; p <= DeckQuestionList.UBound(); ++p)
            if (DeckQuestionList[p].SOLIndex == solIndex) return p;
        return std::int32_t{0};
    };
    // The selected rows alone are not enough: the question must also be in DeckQuestionList, which
    // may have been filled before the question got there. Otherwise the whole path is walked
    // again.
    const bool onShow = fraQuestions->isVisible() && BrowsePosition > 0 && SelectedKey(lstTopics) == topicID &&
                        SelectedKey(lstSubtopics) == subtopicNum && positionOf() > 0;
    if (!onShow) {
        const auto rowOf = [](QListWidget* list, std::int32_t key) {
            for (int i = 0; i < list->count(); ++i)
                if (KeyOf(list->item(i)) == key) return i;
            return -1;
        };
        const int topicRow = rowOf(lstTopics, topicID);
        if (topicRow < 0) return;
        {
            // Blocked because the handler is called directly below. With signals on, a changed row
            // would run it twice, and without the direct call a row that was already selected
            // would not run it at all.
            const QSignalBlocker block(lstTopics);
            lstTopics->setCurrentRow(topicRow, QItemSelectionModel::ClearAndSelect);
        }
        lstTopics_Click();
        // Looked up only now, because lstTopics_Click has just filled the subtopic list. If the
        // subtopic has no row, the topic stays selected and the browser closed.
        const int subtopicRow = rowOf(lstSubtopics, subtopicNum);
        if (subtopicRow < 0) return;
        {
            const QSignalBlocker block(lstSubtopics);
            lstSubtopics->setCurrentRow(subtopicRow, QItemSelectionModel::ClearAndSelect);
        }
        lstSubtopics_Click();
        lstTopics->scrollToItem(lstTopics->item(topicRow));
        lstSubtopics->scrollToItem(lstSubtopics->item(subtopicRow));
    }
    const std::int32_t position = positionOf();
    // lstSubtopics_Click has already shown question 1, so nothing is left to do if that is the
    // one; this saves reading its picture twice. Position 0 means the question is not in the list.
    if (position < 1 || position == BrowsePosition) return;
    BrowsePosition = position;
    ShowQuestionPicture(BrowsePosition);
    ShowQuestionCounter();
    HandlePictureButtons();
}

bool frmManage::BankNewsWaiting() const { return watch_ && watch_->Pending(); }

bool frmManage::QuietForRefresh() const {
    // A refresh refills the lists and the assessment box, which would wipe out a half-typed name,
    // change a drop-down list while it is open, or pull the data from under a dialog. The watch
    // asks this before it calls RefreshFromBank.
    return isVisible() && isEnabled() && busy_ == 0 && !typingAssessment_ && !QApplication::activeModalWidget() &&
           !QApplication::activePopupWidget();
}

void frmManage::RefreshFromBank() {
    // What is on show, by key.
    const std::int32_t assessment = CurrentAssessmentNum;
    // The box may show a name with no entry chosen, and that state is put back as it was.
    const bool assessmentChosen = cboAssessment->currentIndex() >= 0;
    const auto topic = SelectedKey(lstTopics);
    const auto subtopic = SelectedKey(lstSubtopics);
    const bool browsing = fraQuestions->isVisible() && BrowsePosition >= 1 && BrowsePosition <= DeckQuestionList.UBound();
    const std::int32_t question = browsing ? DeckQuestionList[BrowsePosition].SOLIndex : 0;
    const std::int32_t position = browsing ? BrowsePosition : 0;

    ShowMessages(LoadAssessmentList());
    // Points into AssessmentList, so the list must not be loaded again before the last use of
    // shown below.
    const AssessmentRec* shown = nullptr;
    for (const auto& a : AssessmentList)
        if (a.AssessmentNum == assessment) shown = &a;
    if (!shown) {
        // The assessment on show is gone (hidden by another teacher): the window opens afresh.
        LastAssessmentNum = 0;
        CurrentAssessmentNum = 0;
        Form_Load();
        return;
    }
    {
        const QSignalBlocker block(cboAssessment);
        cboAssessment->clear();
        for (const auto& a : AssessmentList) cboAssessment->addItem(Q(a.AssessmentName), a.AssessmentNum);
        FormFont::ShowWholeEntries(cboAssessment);
        if (assessmentChosen) {
            // The key is certain to be found, as the box was just filled from the list in which
            // shown was found.
            cboAssessment->setCurrentIndex(cboAssessment->findData(assessment));
        } else {
            cboAssessment->setCurrentIndex(-1);
            cboAssessment->setEditText(Q(shown->AssessmentName));
        }
    }
    KeepAssessmentShown();
    ShowMessages(LoadTopics());
    ShowMessages(LoadSubtopics());
    ShowMessages(LoadQuestions());
    // This closes the browser and deselects the topic; the steps below then go the way a teacher
    // would, as far as the former keys still exist.
    FillTopicList();
    const auto select = [](QListWidget* list, std::int32_t key) {
        for (int i = 0; i < list->count(); ++i)
            if (KeyOf(list->item(i)) == key) {
                // As in BrowseTo, the selection is made silently and the caller runs the click
                // handler once.
                const QSignalBlocker block(list);
                list->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
                return true;
            }
        return false;
    };
    // A missing topic ends the restoring here; a missing subtopic ends it after the topic's
    // subtopics have been listed.
    if (!topic || !select(lstTopics, *topic)) return;
    lstTopics_Click();
    if (!subtopic || !select(lstSubtopics, *subtopic)) return;
    lstSubtopics_Click();
    if (!browsing || DeckQuestionList.UBound() < 1) return;
    // The same question where it still is; else the one now at its place.
    std::int32_t at = std::min(position, DeckQuestionList.UBound());
    // At question 5 of 5 before and 4 left now, the start value is 4. If the former question is
    // still in the list, say at 2, the loop replaces that with 2.
    for (std::int32_t p = 1; p <= DeckQuestionList.UBound(); ++p)
        if (DeckQuestionList[p].SOLIndex == question) at = p;
    // The browser has just been opened at its first question, so there is nothing to page to when
    // that is the wanted one.
    if (at == BrowsePosition) return;
    BrowsePosition = at;
    ShowQuestionPicture(BrowsePosition);
    ShowQuestionCounter();
    HandlePictureButtons();
}

// A key is empty when its list has no row selected, and the dialogs that get this must expect
// that.
ManageSelection frmManage::Selection() const { return {SelectedKey(lstTopics), SelectedKey(lstSubtopics)}; }
