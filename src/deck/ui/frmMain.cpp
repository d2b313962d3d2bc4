#include "deck/ui/frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "platform/Blanks.h"
#include "platform/Dialogs.h"
#include "platform/Tr.h"
#include "platform/qt/ChangeWatch.h"
#include "store/BankChanges.h"
#include "deck/PdfHandout.h"
#include "deck/ui/PresentationViewer.h"
#include "store/UserSettings.h"
#include "deck/ui/frmSelect.h"
#include "store/modMain.h"
#include "platform/qt/BusyWindow.h"
#include "platform/qt/Controls.h"

using namespace modMain;

namespace {
// Reads back the key that NewEntry stored, which ties a row to its catalogue record independently
// of its caption.
std::int32_t KeyOf(const QListWidgetItem* item) { return item->data(Qt::UserRole).toInt(); }

// A name longer than the list is wide goes on over further lines of its entry, so the counts at
// its end show without scrolling sideways.
void WrapEntries(QListWidget* list) {
    list->setWordWrap(true);
    list->setTextElideMode(Qt::ElideNone);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setResizeMode(QListView::Adjust);
}

QListWidgetItem* NewEntry(const std::string& text, std::int32_t key) {
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    item->setToolTip(item->text());
    item->setData(Qt::UserRole, key);
    return item;
}

QRadioButton* OptionPair(QWidget* parent, QVBoxLayout* into, const QString& caption, const char* yesName,
                         const char* noName, QRadioButton*& no) {
    auto* box = new QGroupBox(caption, parent);
    auto* row = new QHBoxLayout(box);
    auto* yes = new QRadioButton(Tr("frmMain", "Yes"), box);
    yes->setObjectName(yesName);
    no = new QRadioButton(Tr("frmMain", "No"), box);
    no->setObjectName(noName);
    row->addWidget(yes);
    row->addWidget(no);
    into->addWidget(box);
    return yes;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    return Controls::Named<QPushButton>(parent, name, caption);
}

// Flips inCode for the lifetime of the guard.
struct InCode {
    bool& flag;
    // Restoring the earlier value instead of false lets guards nest: an inner guard that ends
    // leaves the flag set for the outer one.
    bool saved;
    explicit InCode(bool& f) : flag(f), saved(f) { flag = true; }
    ~InCode() { flag = saved; }
};

// Holds a list's painting off while the window refills it: a shown list would lay its entries out
// again for every entry switched on between two additions, and "Select All" over the topics
// refills the subtopics once per topic.
struct UpdatesOff {
    QWidget* widget;
    // As with InCode, an inner guard that finds updates already off leaves them off until the
    // outer one ends.
    bool saved;
    explicit UpdatesOff(QWidget* w) : widget(w), saved(w->updatesEnabled()) { widget->setUpdatesEnabled(false); }
    ~UpdatesOff() { widget->setUpdatesEnabled(saved); }
};

// The number box keeps room for five digits in its current font, however little room the window
// has: a squeezed box showed only three.
class NumberEdit final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Takes the larger of Qt's own hint and the room for five digits, so the box can still grow
    // but not shrink below that.
    QSize minimumSizeHint() const override { return QLineEdit::minimumSizeHint().expandedTo(RoomFor(5)); }

private:
    QSize RoomFor(int digits) const {
        int widest = 0;
        // Digits may differ in width in a proportional font, so the widest counts. At 9 px the
        // content is 5 * 9 + 4 = 49 px plus the margins.
        for (char d = '0'; d <= '9'; ++d) widest = std::max(widest, fontMetrics().horizontalAdvance(QChar(d)));
        const QMargins text = textMargins();
        const QMargins own = contentsMargins();
        // 2 px each side is the line edit's own margin around its text.
        const QSize content(digits * widest + 2 * 2 + text.left() + text.right() + own.left() + own.right(),
                            fontMetrics().height());
        // The style adds its frame to the content size, so the result suits whichever style is in
        // use.
        QStyleOptionFrame option;
        initStyleOption(&option);
        return style()->sizeFromContents(QStyle::CT_LineEdit, &option, content, this);
    }
};

// The topic list hands every mouse or key press to the window as one action: a click that moves
// the focus mark and switches the entry reports both changes, and is counted once.
class ActionList final : public QListWidget {
public:
    using Runner = std::function<void(const std::function<void()>&)>;
    // The runner is given each base class handler as a function. The selection signals are emitted
    // while that handler runs, so they fall inside the action the runner opens.
    ActionList(Runner asOneAction, QWidget* parent) : QListWidget(parent), asOne_(std::move(asOneAction)) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        asOne_([&] { QListWidget::mousePressEvent(e); });
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        asOne_([&] { QListWidget::mouseMoveEvent(e); });
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        asOne_([&] { QListWidget::mouseReleaseEvent(e); });
    }
    void keyPressEvent(QKeyEvent* e) override {
        asOne_([&] { QListWidget::keyPressEvent(e); });
    }

private:
    Runner asOne_;
};
}  // namespace

// Marks a stretch of work that ends in one recount at most. Actions nest by counting depth, and
// only the outermost one acts on recountDue_.
struct frmMain::Action {
    frmMain& window;
    explicit Action(frmMain& w) : window(w) { ++window.actionDepth_; }
    ~Action() {
        if (--window.actionDepth_ > 0 || !window.recountDue_) return;
        // Cleared before the recount because RecountNow reaches lstTopics_Click, which opens and
        // ends an Action of its own. That one would find the flag still set and recount again
        // without end.
        window.recountDue_ = false;
        window.RecountNow();
    }
    // A copy would lower the depth a second time for a single increase.
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;
};

frmMain::frmMain(QWidget* parent) : ChildWindow(parent) {
    setObjectName("frmMain");
    BuildControls();
    InstallPresentationViewer();
}

frmMain::~frmMain() {
    // The review was built on this window, so one that is still there goes first.
    if (review_) delete review_.data();
}

void frmMain::BuildControls() {
    // Made in the order Tab follows: the assessment, the two lists, then the options column.
    auto* grid = new QGridLayout(this);
    grid->addWidget(BuildAssessmentBox(), 0, 0, 1, 2);
    grid->addWidget(BuildTopics(), 1, 0);
    grid->addWidget(BuildSubtopics(), 1, 1);
    grid->addLayout(BuildOptionsColumn(), 0, 2, 2, 1);
    // The lists take what room there is; the options column keeps what its captions need.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    ConnectHandlers();
    ConnectChoices();
}

QGroupBox* frmMain::BuildAssessmentBox() {
    auto* fraAssessment = Controls::Named<QGroupBox>(this, "fraAssessment", Tr("frmMain", "Assessments"));
    cboAssessment = Controls::AssessmentBox(fraAssessment, typingAssessment_);
    // The box keeps the width the window gives it, whatever the longest name; the list that drops
    // down still shows names whole, and a name too long for the box starts at its beginning.
    cboAssessment->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboAssessment->setMinimumContentsLength(24);
    connect(cboAssessment, &QComboBox::currentTextChanged, cboAssessment, &QWidget::setToolTip);
    connect(cboAssessment->lineEdit(), &QLineEdit::cursorPositionChanged, cboAssessment, [this] {
        QLineEdit* field = cboAssessment->lineEdit();
        if (!typingAssessment_ && !field->hasFocus()) field->setCursorPosition(0);
    });
    (new QVBoxLayout(fraAssessment))->addWidget(cboAssessment);
    return fraAssessment;
}

QGroupBox* frmMain::BuildTopics() {
    auto* fraTopics = Controls::Named<QGroupBox>(this, "fraTopics", Tr("frmMain", "Topics"));
    auto* topics = new QVBoxLayout(fraTopics);
    lstTopics = new ActionList([this](const std::function<void()>& act) {
        Action action(*this);
        act();
    }, fraTopics);
    lstTopics->setObjectName("lstTopics");
    lstTopics->setAccessibleName(Tr("frmMain", "Topics"));
    WrapEntries(lstTopics);
    lstTopics->setSelectionMode(QAbstractItemView::MultiSelection);
    topics->addWidget(lstTopics);
    auto* topicButtons = new QHBoxLayout;
    topicButtons->addWidget(cmdSelectAllTopics = Button(fraTopics, "cmdSelectAllTopics", Tr("frmMain", "&Select All")));
    topicButtons->addWidget(cmdClearAllTopics = Button(fraTopics, "cmdClearAllTopics", Tr("frmMain", "&Clear All")));
    topicButtons->addWidget(cmdSelectAllSub =
                                Button(fraTopics, "cmdSelectAllSub", Tr("frmMain", "S&elect All Subtopics")));
    topics->addLayout(topicButtons);
    return fraTopics;
}

QGroupBox* frmMain::BuildSubtopics() {
    auto* fraSubtopics = Controls::Named<QGroupBox>(this, "fraSubtopics", Tr("frmMain", "SubTopics"));
    auto* subtopics = new QVBoxLayout(fraSubtopics);
    lstSubtopics = new QListWidget(fraSubtopics);
    lstSubtopics->setObjectName("lstSubtopics");
    lstSubtopics->setAccessibleName(Tr("frmMain", "SubTopics"));
    WrapEntries(lstSubtopics);
    lstSubtopics->setSelectionMode(QAbstractItemView::MultiSelection);
    subtopics->addWidget(lstSubtopics);
    auto* subButtons = new QHBoxLayout;
    subButtons->addWidget(cmdSelectAllSubTopics =
                              Button(fraSubtopics, "cmdSelectAllSubTopics", Tr("frmMain", "Se&lect All")));
    subButtons->addWidget(cmdClearAllSubTopics =
                              Button(fraSubtopics, "cmdClearAllSubTopics", Tr("frmMain", "Cle&ar All")));
    subtopics->addLayout(subButtons);
    return fraSubtopics;
}

QVBoxLayout* frmMain::BuildOptionsColumn() {
    auto* options = new QVBoxLayout;
    // A little closer than the default, so that the column fits a 1366x768 screen at 150 %.
    options->setSpacing(3);
    optSelectYes =
        OptionPair(this, options, Tr("frmMain", "Select Questions"), "optSelectYes", "optSelectNo", optSelectNo);
    optTopicYes =
        OptionPair(this, options, Tr("frmMain", "Include Topic on Slides"), "optTopicYes", "optTopicNo", optTopicNo);
    optKeyYes = OptionPair(this, options, Tr("frmMain", "Include Answer Key"), "optKeyYes", "optKeyNo", optKeyNo);
    auto* fraOrder = Controls::Named<QGroupBox>(this, "fraOrder", Tr("frmMain", "PowerPoint Questions Needed"));
    auto* order = new QHBoxLayout(fraOrder);
    lblQuestionNum = Controls::Named<QLabel>(fraOrder, "lblQuestionNum", Tr("frmMain", "Number of  &Questions:"));
    txtQuestions = new NumberEdit(fraOrder);
    txtQuestions->setObjectName("txtQuestions");
    lblQuestionNum->setBuddy(txtQuestions);
    order->addWidget(lblQuestionNum);
    order->addWidget(txtQuestions);
    options->addWidget(fraOrder);
    cmdCreate = Button(this, "cmdCreate", Tr("frmMain", "Crea&te PowerPoint"));
    options->addWidget(cmdCreate);
    lblMessage = Controls::Named<QLabel>(this, "lblMessage", Tr("frmMain", "Questions Selected:"));
    lblQuestionCount = Controls::Named<QLabel>(this, "lblQuestionCount", "0");
    QFont big = lblQuestionCount->font();
    big.setBold(true);
    big.setPointSize(24);
    lblQuestionCount->setFont(big);
    options->addWidget(lblMessage);
    options->addWidget(lblQuestionCount);
    // The output area comes last in the column, so the controls above keep their places.
    options->addWidget(BuildOutputArea());
    options->addStretch();
    return options;
}

QGroupBox* frmMain::BuildOutputArea() {
    auto* fraOutput = Controls::Named<QGroupBox>(this, "fraOutput", Tr("frmMain", "Output"));
    auto* output = new QFormLayout(fraOutput);
    cboOutput = new QComboBox(fraOutput);
    cboOutput->setObjectName("cboOutput");
    cboOutput->addItem(Tr("frmMain", "PowerPoint"), static_cast<int>(CreateWindowSettings::Output::PowerPoint));
    cboOutput->addItem(Tr("frmMain", "PDF"), static_cast<int>(CreateWindowSettings::Output::Pdf));
    cboOutput->addItem(Tr("frmMain", "both"), static_cast<int>(CreateWindowSettings::Output::Both));
    cboOutput->setToolTip(Tr("frmMain", "PDF: a printable test sheet of the same questions, then its answer key"));
    cboLayout = new QComboBox(fraOutput);
    cboLayout->setObjectName("cboLayout");
    cboLayout->addItem(Tr("frmMain", "Standard"), static_cast<int>(DeckBuilder::SlideLayout::Classic));
    cboLayout->addItem(Tr("frmMain", "Fit"), static_cast<int>(DeckBuilder::SlideLayout::Fit));
    cboLayout->setToolTip(Tr("frmMain", "Fit: each picture fills its slide"));
    chkNotes = Controls::Named<QCheckBox>(fraOutput, "chkNotes", Tr("frmMain", "Answers in speaker &notes"));
    auto* lblOutput = Controls::Named<QLabel>(fraOutput, "lblOutput", Tr("frmMain", "&Deck:"));
    auto* lblLayout = Controls::Named<QLabel>(fraOutput, "lblLayout", Tr("frmMain", "La&yout:"));
    lblOutput->setBuddy(cboOutput);
    lblLayout->setBuddy(cboLayout);
    output->addRow(lblOutput, cboOutput);
    output->addRow(lblLayout, cboLayout);
    output->addRow(chkNotes);
    return fraOutput;
}

void frmMain::ConnectHandlers() {
    connect(cboAssessment, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        if (!typingAssessment_) cboAssessment_Click(i);
    });
    connect(lstTopics->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!inCode_) lstTopics_Click();
    });
    // Moving the focus mark with the keyboard focuses another topic, as a click does.
    connect(lstTopics->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!inCode_) lstTopics_Click();
    });
    connect(lstSubtopics->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& on, const QItemSelection& off) {
                if (inCode_) return;
                Action action(*this);
                for (const auto& range : {on, off})
                    for (const QModelIndex& index : range.indexes()) lstSubtopics_Click(index.row());
            });
    connect(cmdSelectAllTopics, &QPushButton::clicked, this, [this] { cmdSelectAllTopics_Click(); });
    connect(cmdClearAllTopics, &QPushButton::clicked, this, [this] { cmdClearAllTopics_Click(); });
    connect(cmdSelectAllSub, &QPushButton::clicked, this, [this] { cmdSelectAllSub_Click(); });
    connect(cmdSelectAllSubTopics, &QPushButton::clicked, this, [this] { cmdSelectAllSubTopics_Click(); });
    connect(cmdClearAllSubTopics, &QPushButton::clicked, this, [this] { cmdClearAllSubTopics_Click(); });
    connect(cmdCreate, &QPushButton::clicked, this, [this] { cmdCreate_Click(); });
    // Enter after typing the number builds, as the button does.
    connect(txtQuestions, &QLineEdit::returnPressed, this, [this] { cmdCreate_Click(); });
    // Only the teacher's typing: the window's own setText is no edit.
    connect(txtQuestions, &QLineEdit::textEdited, this, [this] { numberTyped_ = true; });
}

void frmMain::ConnectChoices() {
    // Only the teacher's own changes are kept (clicks, keys, the lists' choices): a choice set by
    // the program, as the opening sets all three options to Yes, is not the teacher's.
    for (QRadioButton* option : {optSelectYes, optSelectNo, optTopicYes, optTopicNo, optKeyYes, optKeyNo})
        connect(option, &QRadioButton::clicked, this, [this] { ChoiceChanged(); });
    for (QComboBox* box : {cboOutput, cboLayout})
        connect(box, &QComboBox::activated, this, [this] { ChoiceChanged(); });
    connect(chkNotes, &QCheckBox::clicked, this, [this] { ChoiceChanged(); });
    connect(cboOutput, &QComboBox::currentIndexChanged, this, [this] { UpdateOutputControls(); });
}

void frmMain::Form_Load() {
    Action action(*this);
    if (!StartupDone) {
        DeckDraw::Random().SeedFromClock();
        StartupDone = true;
    }
    TopicClickEnabled = true;
    SubtopicClickRecount = true;
    // The first opening of a run may find its catalogue read already (the start-up's), taken
    // only while it is what the store holds.
    prefetched_ = CataloguePrefetch::Take();
    if (prefetched_) {
        AssessmentList = std::move(prefetched_->Assessments);
        LastAssessmentNum = prefetched_->LastAssessmentNum;
    } else {
        ShowMessages(LoadAssessments());
    }
    loadedAssessment_ = 0;
    FillAssessmentList();
    if (AssessmentList.Empty()) {
        // With no assessment left, the lists of the last one browsed (here or in the manage
        // window) belong to nothing that can be shown: empty lists and a count of 0.
        CurrentAssessmentNum = 0;
        TopicList.Clear();
        SubtopicList.Clear();
        QuestionList.Clear();
        DeckQuestionList.Clear();
        {
            InCode guard(inCode_);
            cboAssessment->setEditText(QString());
            lstTopics->clear();
            lstSubtopics->clear();
        }
        RefreshSelection();
    } else if (CurrentAssessmentNum > 0 && loadedAssessment_ != CurrentAssessmentNum) {
        // Choosing the remembered entry above has loaded and listed that assessment already.
        LoadChosenAssessment();
        FillTopicList();
        // An assessment without topics gets no topic click, which is what recounts otherwise;
        // the count must not be one that another window left.
        RefreshSelection();
    }
    {
        InCode guard(settingChoices_);
        optKeyYes->setChecked(true);
        optTopicYes->setChecked(true);
        optSelectYes->setChecked(true);
    }
    // The choices this teacher left last time replace the opening state; with none saved, the
    // opening state above and the output area's defaults stand.
    CreateWindowSettings::Choices choices = Choices();
    choices.Deck = CreateWindowSettings::Output::PowerPoint;
    choices.AnswersInNotes = false;
    choices.Layout = DeckBuilder::SlideLayout::Classic;
    if (const auto saved = CreateWindowSettings::Load()) choices = *saved;
    SetChoices(choices);
    prefetched_.reset();
    // A shared bank tells of other teachers' changes; the lists follow at a quiet moment.
    if (!watch_ && BankChanges::Told())
        watch_ = new ChangeWatch({BankChanges::Descriptor, BankChanges::Take}, [this] { return QuietForRefresh(); },
                                 [this] { RefreshFromBank(); }, this);
}

void frmMain::Form_Unload() {
    delete watch_;
    watch_ = nullptr;
    // A review left open would work on a draw this window no longer owns.
    if (review_) review_->close();
    ShowMessages(SaveLastAssessment());
}

CreateWindowSettings::Choices frmMain::Choices() const {
    CreateWindowSettings::Choices c;
    // Asks the No button, as cmdCreate_Click does, so that both agree on a review when neither
    // button is checked.
    c.SelectQuestions = !optSelectNo->isChecked();
    c.IncludeTopic = optTopicYes->isChecked();
    c.IncludeKey = optKeyYes->isChecked();
    c.Deck = static_cast<CreateWindowSettings::Output>(cboOutput->currentData().toInt());
    c.AnswersInNotes = chkNotes->isChecked();
    c.Layout = static_cast<DeckBuilder::SlideLayout>(cboLayout->currentData().toInt());
    return c;
}

void frmMain::SetChoices(const CreateWindowSettings::Choices& c) {
    InCode guard(settingChoices_);
    (c.SelectQuestions ? optSelectYes : optSelectNo)->setChecked(true);
    (c.IncludeTopic ? optTopicYes : optTopicNo)->setChecked(true);
    (c.IncludeKey ? optKeyYes : optKeyNo)->setChecked(true);
    // findData gives -1 for a value the box does not list, and the first entry is then taken
    // instead.
    cboOutput->setCurrentIndex(std::max(0, cboOutput->findData(static_cast<int>(c.Deck))));
    cboLayout->setCurrentIndex(std::max(0, cboLayout->findData(static_cast<int>(c.Layout))));
    chkNotes->setChecked(c.AnswersInNotes);
    // Called directly because setting an index that is already current emits no change signal.
    UpdateOutputControls();
}

// Refreshes the dependent controls in either case, but saves only when the change did not come
// from SetChoices or the opening.
void frmMain::ChoiceChanged() {
    UpdateOutputControls();
    if (settingChoices_) return;
    // A settings file that cannot be written costs the memory of the choice, not the choice.
    CreateWindowSettings::Save(Choices());
}

void frmMain::UpdateOutputControls() {
    // The sheet alone has no slides to lay out and no speaker notes.
    const bool slides = cboOutput->currentData().toInt() != static_cast<int>(CreateWindowSettings::Output::Pdf);
    cboLayout->setEnabled(slides);
    chkNotes->setEnabled(slides);
}

// Refills the box and settles which assessment is current. A remembered one is loaded here through
// its click handler; the fallback to the first entry only sets the number, and Form_Load then does
// the loading.
void frmMain::FillAssessmentList() {
    {
        InCode guard(inCode_);
        cboAssessment->clear();
        for (const auto& a : AssessmentList)
            cboAssessment->addItem(QString::fromStdString(a.AssessmentName), a.AssessmentNum);
    }
    if (AssessmentList.Empty()) return;
    const int found = LastAssessmentNum < 1 ? -1 : cboAssessment->findData(LastAssessmentNum);
    if (found < 0) {
        // The catalogue lists count from 1, so this is the first assessment.
        cboAssessment->setEditText(QString::fromStdString(AssessmentList[1].AssessmentName));
        CurrentAssessmentNum = AssessmentList[1].AssessmentNum;
        return;
    }
    cboAssessment->setCurrentIndex(found);
    cboAssessment_Click(found);
    CurrentAssessmentNum = cboAssessment->itemData(found).toInt();
}

// Loads the chosen assessment and rebuilds both lists. A negative index keeps the current number,
// and without a valid number nothing happens.
void frmMain::cboAssessment_Click(int index) {
    Action action(*this);
    if (index >= 0) CurrentAssessmentNum = cboAssessment->itemData(index).toInt();
    if (CurrentAssessmentNum <= 0) return;
    LoadChosenAssessment();
    loadedAssessment_ = CurrentAssessmentNum;
    {
        // The lists now hold rows of the previous assessment while the catalogue is already the
        // new one, so clearing them must not set off the click handlers.
        InCode guard(inCode_);
        lstTopics->clear();
        lstSubtopics->clear();
    }
    FillTopicList();
    // Needed for an assessment without topics, where no topic click asks for the recount.
    // Otherwise the Action merges it with the others.
    RefreshSelection();
}

void frmMain::LoadChosenAssessment() {
    if (prefetched_ && prefetched_->AssessmentNum == CurrentAssessmentNum) {
        TopicList = std::move(prefetched_->Topics);
        SubtopicList = std::move(prefetched_->Subtopics);
        QuestionList = std::move(prefetched_->Questions);
        prefetched_.reset();
        return;
    }
    // Another assessment than the one read ahead: that read is of no use any more.
    prefetched_.reset();
    ShowMessages(LoadCurrentAssessment());
}

void frmMain::FillTopicList() {
    {
        InCode guard(inCode_);
        lstTopics->clear();
        // This caption is provisional; the recount replaces it with the form that also shows how
        // many subtopics are on.
        for (const auto& t : TopicList)
            lstTopics->addItem(NewEntry(t.Topic + " (" + std::to_string(t.SubtopicCount) + ")", t.TopicID));
    }
    // A newly listed assessment starts with all its topics on and the first one focused.
    cmdSelectAllTopics_Click();
}

// The focused topic is the list's current entry, whether it is switched on or not. Without one,
// key is left unchanged and the result is false.
bool frmMain::FocusedTopicKey(std::int32_t& key) const {
    const QListWidgetItem* item = lstTopics->currentItem();
    if (!item) return false;
    key = KeyOf(item);
    return true;
}

void frmMain::FillSubtopicList() {
    // Without the guard, restoring each entry's state would be taken for a click and written back
    // to the catalogue.
    InCode guard(inCode_);
    UpdatesOff quiet(lstSubtopics);
    lstSubtopics->clear();
    std::int32_t topic = 0;
    if (!FocusedTopicKey(topic)) return;
    for (const auto& s : SubtopicList) {
        if (s.TopicID != topic) continue;
        auto* item = NewEntry(s.Subtopic, s.SubtopicNum);
        lstSubtopics->addItem(item);
        // The state can be set only after the entry is in the list, because the list's selection
        // model holds it.
        item->setSelected(s.Selected);
    }
}

std::vector<DeckDraw::TopicEntry> frmMain::TopicEntries() const {
    std::vector<DeckDraw::TopicEntry> entries;
    entries.reserve(static_cast<std::size_t>(lstTopics->count()));
    for (int i = 0; i < lstTopics->count(); ++i) entries.push_back({KeyOf(lstTopics->item(i)), lstTopics->item(i)->isSelected()});
    return entries;
}

// The way to ask for a recount: inside an Action it is only noted, outside one it runs at once.
void frmMain::RefreshSelection() {
    if (actionDepth_ > 0) {
        recountDue_ = true;
        return;
    }
    RecountNow();
}

void frmMain::RecountNow() {
    ++recounts_;
    DeckDraw::MarkEligibleQuestions(TopicEntries(), SubtopicList, QuestionList);
    UpdateTopicCounts();
    txtQuestions->setText(QString::number(SelectedQuestionCount));
    numberTyped_ = false;
}

void frmMain::UpdateTopicCounts() {
    std::int32_t selected = 0;
    for (const auto& q : QuestionList) selected += q.Selected ? 1 : 0;
    SelectedQuestionCount = selected;
    lblQuestionCount->setText(QString::number(SelectedQuestionCount));

    std::unordered_map<std::int32_t, std::pair<std::int32_t, std::int32_t>> counts;  // topic -> (all, on)
    for (const auto& s : SubtopicList) {
        auto& c = counts[s.TopicID];
        ++c.first;
        c.second += s.Selected ? 1 : 0;
    }
    for (auto& t : TopicList) {
        const auto c = counts.find(t.TopicID);
        t.SubtopicCount = c == counts.end() ? 0 : c->second.first;
        t.SelectedSubtopics = std::to_string(c == counts.end() ? 0 : c->second.second);
    }

    TopicClickEnabled = false;
    const int focused = lstTopics->currentRow();
    {
        InCode guard(inCode_);
        for (int i = 0; i < lstTopics->count() && i < TopicList.UBound(); ++i) {
            const TopicRec& t = TopicList[i + 1];
            lstTopics->item(i)->setText(
                Tr("frmMain", "%1 (%2 of %3 topics)")(t.Topic, t.SelectedSubtopics, t.SubtopicCount));
            lstTopics->item(i)->setToolTip(lstTopics->item(i)->text());
        }
    }
    if (focused >= 0) FocusTopic(focused);
    TopicClickEnabled = true;
}

void frmMain::FocusTopic(int row) {
    {
        InCode guard(inCode_);
        // NoUpdate moves the focus only; without it the move could also change which topics are
        // switched on.
        lstTopics->setCurrentRow(row, QItemSelectionModel::NoUpdate);
    }
    // The signals were silenced, so the handler is called by hand. It also runs when the row
    // already had the focus.
    lstTopics_Click();
}

// Changes the topic's state but not the focus, so the handler lists the subtopics of the focused
// topic, which may be a different one.
void frmMain::SwitchTopic(int row, bool on) {
    {
        InCode guard(inCode_);
        lstTopics->item(row)->setSelected(on);
    }
    lstTopics_Click();
}

void frmMain::SwitchSubtopic(int row, bool on) {
    {
        InCode guard(inCode_);
        lstSubtopics->item(row)->setSelected(on);
    }
    lstSubtopics_Click(row);
}

void frmMain::lstTopics_Click() {
    Action action(*this);
    if (!TopicClickEnabled) return;
    // While this is off, a subtopic click still records its state but does not ask for a recount;
    // the topic click asks for one itself.
    SubtopicClickRecount = false;
    FillSubtopicList();
    RefreshSelection();
    SubtopicClickRecount = true;
}

void frmMain::lstSubtopics_Click(int row) {
    Action action(*this);
    std::int32_t topic = 0;
    QListWidgetItem* item = lstSubtopics->item(row);
    // A row outside the list gives no item, and without a focused topic there is no key to store
    // the state under.
    if (!item || !FocusedTopicKey(topic)) return;
    // The catalogue keeps the state, so it survives when the list is refilled for another topic
    // and comes back with FillSubtopicList.
    SetSubtopicSelected(topic, KeyOf(item), item->isSelected());
    if (SubtopicClickRecount) RefreshSelection();
}

void frmMain::cmdSelectAllTopics_Click() {
    Action action(*this);
    for (int i = 0; i < lstTopics->count(); ++i) SwitchTopic(i, true);
    // Ends on the first topic, which also fills the subtopic list when nothing had the focus
    // before.
    if (lstTopics->count() > 0) FocusTopic(0);
}

// Switches the topics off but leaves the focus and the subtopics' own states as they are.
void frmMain::cmdClearAllTopics_Click() {
    Action action(*this);
    for (int i = 0; i < lstTopics->count(); ++i) SwitchTopic(i, false);
}

void frmMain::cmdSelectAllSub_Click() {
    Action action(*this);
    // Reaches the subtopics of every topic, listed or not, so it works on the catalogue and
    // refills the list afterwards.
    for (auto& s : SubtopicList) s.Selected = true;
    FillSubtopicList();
    if (lstTopics->count() > 0) FocusTopic(0);
}

// Affects only the subtopics of the focused topic, the ones the list shows, and does nothing
// without a focused topic.
void frmMain::cmdSelectAllSubTopics_Click() {
    Action action(*this);
    std::int32_t topic = 0;
    if (!FocusedTopicKey(topic)) return;
    for (int i = 0; i < lstSubtopics->count(); ++i) {
        SetSubtopicSelected(topic, KeyOf(lstSubtopics->item(i)), true);
        SwitchSubtopic(i, true);
    }
    if (lstSubtopics->count() > 0) {
        {
            InCode guard(inCode_);
            lstSubtopics->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        }
        lstSubtopics_Click(0);
    }
}

// The counterpart for switching off; the Action again makes one recount of all the rows.
void frmMain::cmdClearAllSubTopics_Click() {
    Action action(*this);
    std::int32_t topic = 0;
    if (!FocusedTopicKey(topic)) return;
    for (int i = 0; i < lstSubtopics->count(); ++i) {
        SetSubtopicSelected(topic, KeyOf(lstSubtopics->item(i)), false);
        SwitchSubtopic(i, false);
    }
}

// Sets count only when the result is Ok. NotANumber is for text that is no number at all, Invalid
// for a number too large to be a count; cmdCreate_Click shows a different message for each.
frmMain::NumberCheck frmMain::ParseQuestionCount(const std::string& text, std::int32_t& count) {
    // A plain decimal number, optionally signed, with a fraction or an exponent ("3.5", "1e2");
    // blanks around it are allowed.
    const std::string t = Blanks::Trim(text);
    if (t.empty()) return NumberCheck::NotANumber;
    // Keeps out words such as "inf" and "nan", which from_chars would accept as values.
    if (t.find_first_not_of("0123456789+-.eE") != std::string::npos) return NumberCheck::NotANumber;
    // from_chars reads "." whatever the user's locale says the decimal mark is; it takes no "+".
    const char* begin = t.data() + (t[0] == '+' && t.size() > 1 && t[1] != '-' ? 1 : 0);
    const char* const stop = t.data() + t.size();
    double value = 0;
    const auto [end, error] = std::from_chars(begin, stop, value);
    // Text left over, as in "3.5.1", makes the whole entry no number.
    if (end != stop || error == std::errc::invalid_argument) return NumberCheck::NotANumber;
    if (error == std::errc::result_out_of_range) return NumberCheck::Invalid;
    // Beyond 32 bits cannot be a number of questions.
    if (!(value > std::numeric_limits<std::int32_t>::min() - 0.5 && value < std::numeric_limits<std::int32_t>::max() + 0.5))
        return NumberCheck::Invalid;
    // With this mode 2.5 becomes 2 and 3.5 becomes 4. The range test above excludes the half steps
    // beyond the limits, so the rounded value fits the 32-bit type.
    std::fesetround(FE_TONEAREST);  // halves go to the even neighbour
    count = static_cast<std::int32_t>(std::nearbyint(value));
    return NumberCheck::Ok;
}

void frmMain::cmdCreate_Click() {
    if (SelectedQuestionCount == 0) {
        MsgBox(Tr("frmMain", "There are no questions selected."), Tr("frmMain", "No Questions"));
        return;
    }
    std::int32_t requested = 0;
    const NumberCheck check = ParseQuestionCount(txtQuestions->text().toStdString(), requested);
    if (check == NumberCheck::NotANumber) {
        MsgBox(Tr("frmMain", "Please enter a number for the number of questions."), Tr("frmMain", "Error"));
        return;
    }
    if (check == NumberCheck::Invalid || requested < 1 || requested > SelectedQuestionCount) {
        MsgBox(Tr("frmMain", "Invalid number of questions."), Tr("frmMain", "Error"));
        return;
    }
    RequestedQuestionCount = requested;
    DeckDraw::FormDraw(QuestionList, DeckQuestionList);
    DeckDraw::ShuffleForAssessment(DeckQuestionList, SelectedQuestionCount, CurrentAssessmentNum,
                                   UserSettings::PreferUnusedDecks());
    if (optSelectNo->isChecked()) {
        DeckDraw::ChooseFirst(DeckQuestionList, RequestedQuestionCount);
        BuildOutputs();
        return;
    }
    review_ = new frmSelect(*this);
    review_->ShowOverOwner();
    setEnabled(false);
    review_->Form_Load();
}

DeckBuilder::DeckOptions frmMain::Options() const {
    DeckBuilder::DeckOptions o;
    o.IncludeTopic = optTopicYes->isChecked();
    o.IncludeKey = optKeyYes->isChecked();
    o.AnswersInNotes = chkNotes->isChecked();
    o.Layout = static_cast<DeckBuilder::SlideLayout>(cboLayout->currentData().toInt());
    return o;
}

DeckDraw::Deck frmMain::CurrentDeck() const {
    std::string name;
    for (const AssessmentRec& a : AssessmentList)
        if (a.AssessmentNum == CurrentAssessmentNum) name = a.AssessmentName;
    return {DeckQuestionList, TopicCaption, CurrentAssessmentNum, name};
}

void frmMain::BuildOutputs() {
    const DeckDraw::Deck draw = CurrentDeck();
    const auto output = Choices().Deck;
    // Each build in a progress window over this window, which takes no second build meanwhile. A
    // Cancel saves nothing of what was asked for, records no draw and says nothing. What a build
    // could not do is said as soon as it is over, before the deck it saved is opened.
    std::filesystem::path deck;
    bool deckWhole = false;
    PdfHandout::Handout sheet;
    try {
        if (output != CreateWindowSettings::Output::Pdf) {
            DeckBuilder::HeldOpening held;
            UserMessages failures;
            {
                BusyWindow busy(*this, Tr("frmMain", "Building the presentation..."));
                failures = DeckBuilder::CreatePresentation(draw, Options(), &busy.Progress());
            }
            deck = held.Deck();
            deckWhole = failures.empty();
            ShowMessages(failures);
        }
        if (output != CreateWindowSettings::Output::PowerPoint) {
            try {
                BusyWindow busy(*this, Tr("frmMain", "Making the test sheet..."));
                // With both, one name for both files: the deck's, which may carry a number.
                sheet = PdfHandout::CreateHandout(draw, Options(), deck.empty() ? "" : deck.stem().string(),
                                                  &busy.Progress());
            } catch (const WorkCancelled&) {
                // The deck, not shown to anyone yet, goes with the pair.
                std::error_code ignored;
                if (!deck.empty()) std::filesystem::remove(deck, ignored);
                throw;
            }
            if (sheet.Failed) ShowMessages({*sheet.Failed});
        }
    } catch (const WorkCancelled&) {
        return;
    }
    // Deck and sheet both made: the deck is opened, and one message says where the sheet went.
    if (!deck.empty() && !sheet.File.empty()) OpenPresentationWithSheet(deck, sheet.File);
    else if (!deck.empty()) DeckBuilder::OpenSaved(deck);
    else if (!sheet.File.empty()) MsgBox(PdfHandout::SheetSavedMessage(sheet.File), PdfHandout::SheetSavedTitle());
    // A printed test shows its questions as a deck does: the draw is in the history once.
    if (deckWhole || !sheet.File.empty()) DeckBuilder::RecordDraw(draw);
}

// Gives null while there is no review.
frmSelect* frmMain::ReviewWindow() const { return review_.data(); }

bool frmMain::BankNewsWaiting() const { return watch_ && watch_->Pending(); }

bool frmMain::QuietForRefresh() const {
    // A review works on the draw made from the lists as they are; a popup or a dialog over the
    // window is the teacher in the middle of something.
    return isVisible() && isEnabled() && !(review_ && review_->isVisible()) && actionDepth_ == 0 && !inCode_ &&
           !typingAssessment_ && !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
}

void frmMain::changeEvent(QEvent* event) {
    ChildWindow::changeEvent(event);
    // Enabled again: the review has closed, and news that waited for it may come now (once the
    // review's own closing is over).
    if (event->type() == QEvent::EnabledChange && isEnabled() && watch_)
        QTimer::singleShot(0, this, [this] {
            if (watch_) watch_->Check();
        });
}

void frmMain::RefreshFromBank() {
    // What the teacher chose, by key.
    const std::int32_t assessment = CurrentAssessmentNum;
    std::unordered_map<std::int32_t, bool> topicOn;
    for (int i = 0; i < lstTopics->count(); ++i) topicOn[KeyOf(lstTopics->item(i))] = lstTopics->item(i)->isSelected();
    std::int32_t focused = 0;
    const bool hadFocus = FocusedTopicKey(focused);
    std::unordered_map<std::int32_t, bool> subtopicOn;
    for (const auto& sub : SubtopicList) subtopicOn[sub.SubtopicNum] = sub.Selected;
    const QString typed = txtQuestions->text();
    const bool countTyped = numberTyped_;

    ShowMessages(LoadAssessmentList());
    bool listed = false;
    for (const auto& a : AssessmentList) listed = listed || a.AssessmentNum == assessment;
    if (!listed) {
        // The assessment on show is gone (hidden by another teacher): the window opens afresh.
        LastAssessmentNum = 0;
        {
            InCode guard(inCode_);
            cboAssessment->clear();
        }
        Action action(*this);
        loadedAssessment_ = 0;
        CurrentAssessmentNum = 0;
        FillAssessmentList();
        if (AssessmentList.Empty()) {
            TopicList.Clear();
            SubtopicList.Clear();
            QuestionList.Clear();
            InCode guard(inCode_);
            lstTopics->clear();
            lstSubtopics->clear();
        } else if (loadedAssessment_ != CurrentAssessmentNum) {
            LoadChosenAssessment();
            FillTopicList();
        }
        RefreshSelection();
        return;
    }
    {
        Action action(*this);
        {
            InCode guard(inCode_);
            const QString shown = cboAssessment->currentText();
            cboAssessment->clear();
            for (const auto& a : AssessmentList)
                cboAssessment->addItem(QString::fromStdString(a.AssessmentName), a.AssessmentNum);
            cboAssessment->setCurrentIndex(cboAssessment->findData(assessment));
        }
        ShowMessages(LoadCurrentAssessment());
        for (auto& sub : SubtopicList) {
            const auto was = subtopicOn.find(sub.SubtopicNum);
            if (was != subtopicOn.end()) sub.Selected = was->second;
        }
        int focusRow = -1;
        {
            InCode guard(inCode_);
            UpdatesOff quiet(lstTopics);
            lstTopics->clear();
            for (const auto& t : TopicList) {
                auto* item = NewEntry(t.Topic + " (" + std::to_string(t.SubtopicCount) + ")", t.TopicID);
                lstTopics->addItem(item);
                const auto was = topicOn.find(t.TopicID);
                item->setSelected(was == topicOn.end() || was->second);
                if (hadFocus && t.TopicID == focused) focusRow = lstTopics->count() - 1;
            }
        }
        if (focusRow < 0 && lstTopics->count() > 0) focusRow = 0;
        if (focusRow >= 0) FocusTopic(focusRow);
        else {
            InCode guard(inCode_);
            lstSubtopics->clear();
        }
        RefreshSelection();
    }
    // A number the teacher typed stays; one the window wrote follows the new count.
    if (countTyped) {
        txtQuestions->setText(typed);
        numberTyped_ = true;
    }
}
