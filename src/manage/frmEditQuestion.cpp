/*
 * Lets the user move the question at BrowsePosition in DeckQuestionList to another topic or
 * subtopic and change its answer. The constructor builds the controls, connects them and then
 * loads them; from then on a topic choice sets EditTopicID, which decides the entries of the
 * subtopic list. Loading also keeps a copy of the question in shown_, and saving passes that copy
 * along with the new values so that a change made in between is noticed. QuestionSaved turns true
 * only once the write has reported success.
 */
#include "platform/qt/FormFont.h"
#include "manage/frmEditQuestion.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "platform/Dialogs.h"
#include "manage/ManageControls.h"
#include "store/BankWrites.h"
#include "store/modMain.h"
#include "platform/Tr.h"

using namespace modMain;
using namespace ManageControls;

frmEditQuestion::frmEditQuestion(const ManageSelection& manage, QWidget* parent)
    : QDialog(parent), manage_(manage) {
    setObjectName("frmEditQuestion");
    setWindowTitle(Tr("frmEditQuestion", "Edit Question"));
    CreateControls();
    // Qt reports index -1 when a combo loses its selection; that is no choice of a topic, so it is
    // passed over.
    connect(cboTopics, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) cboTopics_Click();
    });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // Comes last because it fills the controls made above.
    Form_Load();
}

void frmEditQuestion::CreateControls() {
    lblTopic = MakeLabel(this, "lblTopic", Tr("frmEditQuestion", "&Topic:"), Twips::Rect(240, 240, 1200, 315));
    cboTopics = MakeCombo(this, "cboTopics", Twips::Rect(1440, 210, 4560, 345));
    lblSubTopic = MakeLabel(this, "lblSubTopic", Tr("frmEditQuestion", "S&ubtopic:"), Twips::Rect(240, 750, 1200, 315));
    cboSubtopics = MakeCombo(this, "cboSubtopics", Twips::Rect(1440, 720, 4560, 345));
    lblAnswer = MakeLabel(this, "lblAnswer", Tr("frmEditQuestion", "&Answer:"), Twips::Rect(240, 1260, 1200, 315));
    txtAnswer = new QLineEdit(this);
    txtAnswer->setObjectName("txtAnswer");
    txtAnswer->setGeometry(Twips::Rect(1440, 1230, 4560, 345));
    cmdSave = MakeButton(this, "cmdSave", Tr("frmEditQuestion", "&Save"), Twips::Rect(2400, 1860, 1635, 450));
    cmdCancel = MakeButton(this, "cmdCancel", Tr("frmEditQuestion", "&Cancel"), Twips::Rect(4365, 1860, 1635, 450));
    // A QLabel's & letter works as a shortcut only through a buddy, which receives the focus.
    lblTopic->setBuddy(cboTopics);
    lblSubTopic->setBuddy(cboSubtopics);
    lblAnswer->setBuddy(txtAnswer);
    setFixedSize(Twips::Rect(0, 0, 6360, 2580).size());
    UseFormFont(*this);
}

void frmEditQuestion::Form_Load() {
    QuestionSaved = false;
    EditTopicID = manage_.TopicID.value_or(0);
    LoadTopicChoices();
    // With topics present this repeats the fill cboTopics_Click has just done, with the same
    // result. With none, LoadTopicChoices returns early and this call alone sets up the subtopic
    // list.
    LoadSubtopicChoices();
    shown_.reset();
    // Positions count from 1. Outside the list, shown_ stays empty, and cmdSave_Click then refuses
    // to write.
    if (BrowsePosition >= 1 && BrowsePosition <= DeckQuestionList.UBound()) {
        const QuestionRec& q = DeckQuestionList[BrowsePosition];
        txtAnswer->setText(Q(q.Answer));
        // Taken from the question itself, not from the combos, whose preselection comes from
        // manage_.
        shown_ = BankWrites::ShownQuestion{q.TopicID, q.SubtopicNum, q.Answer};
        // A long answer is read from its start (setting the text leaves the cursor at its end),
        // and says itself whole as a tip.
        txtAnswer->setCursorPosition(0);
        txtAnswer->setToolTip(txtAnswer->text());
    }
}

void frmEditQuestion::LoadTopicChoices() {
    int index = -1;
    {
        // Adding the first entry to an empty combo makes it current and emits currentIndexChanged,
        // so without the blocker the subtopics would be loaded for the wrong topic first. The
        // block ends before the explicit cboTopics_Click below.
        const QSignalBlocker block(cboTopics);
        cboTopics->clear();
        for (const auto& t : TopicList) cboTopics->addItem(Q(t.Topic), t.TopicID);
        FormFont::ShowWholeEntries(cboTopics);
        if (cboTopics->count() == 0) return;
        index = manage_.TopicID ? cboTopics->findData(*manage_.TopicID) : -1;
        if (index < 0) index = 0;
        cboTopics->setCurrentIndex(index);
    }
    // Choosing the entry here has the same effect as the teacher choosing it.
    cboTopics_Click();
}

void frmEditQuestion::LoadSubtopicChoices() {
    const QSignalBlocker block(cboSubtopics);
    cboSubtopics->clear();
    for (const auto& s : SubtopicList)
        if (s.TopicID == EditTopicID) cboSubtopics->addItem(Q(s.Subtopic), s.SubtopicNum);
    FormFont::ShowWholeEntries(cboSubtopics);
    // No subtopic can be chosen here, so RequireKey makes a save fail.
    if (cboSubtopics->count() == 0) {
        cboSubtopics->setCurrentIndex(-1);
        return;
    }
    // The number from manage_ is looked up after every topic change too: with SubtopicNum 3, a
    // newly chosen topic that has a subtopic 3 shows it, and any other shows its first entry.
    int index = manage_.SubtopicNum ? cboSubtopics->findData(*manage_.SubtopicNum) : -1;
    cboSubtopics->setCurrentIndex(index < 0 ? 0 : index);
}

void frmEditQuestion::cboTopics_Click() {
    // Without a selection EditTopicID keeps its former value.
    if (const auto key = SelectedKey(cboTopics)) EditTopicID = *key;
    LoadSubtopicChoices();
}

void frmEditQuestion::cmdSave_Click() {
    // Exactly empty only: an answer of blanks passes and is stored trimmed.
    if (txtAnswer->text().isEmpty()) {
        MsgBox(Tr("frmEditQuestion", "Cannot save because Answer is a required field."),
               Tr("frmEditQuestion", "Save Error"));
        return;
    }
    if (!AskYesNo(Tr("frmEditQuestion", "Are you sure you want to save these changes to this question?"),
                  Tr("frmEditQuestion", "Save?")))
        return;
    try {
        if (BrowsePosition < 1 || BrowsePosition > DeckQuestionList.UBound() || !shown_)
            throw std::runtime_error("no question is being edited");
        // The index is read now but shown_ dates from loading, so BrowsePosition must still point
        // to the same question.
        const std::int32_t solIndex = DeckQuestionList[BrowsePosition].SOLIndex;
        const std::int32_t topicID = RequireKey(SelectedKey(cboTopics));
        const std::int32_t subtopicNum = RequireKey(SelectedKey(cboSubtopics));
        const std::string answer = Blanks::Trim(S(txtAnswer->text()));
        // Never over a change made since the question was shown: the teacher's edit stays in the
        // dialog, and nothing is written.
        switch (BankWrites::UpdateQuestionAsShown(solIndex, *shown_, topicID, subtopicNum, answer)) {
        case BankWrites::EditOutcome::Saved: break;
        case BankWrites::EditOutcome::ChangedMeanwhile:
            MsgBox(Tr::Of("BankWrites", BankWrites::ChangedMeanwhileMessage), Tr("frmEditQuestion", "Save Error"));
            return;
        case BankWrites::EditOutcome::HiddenMeanwhile:
            MsgBox(Tr::Of("BankWrites", BankWrites::HiddenMeanwhileMessage), Tr("frmEditQuestion", "Save Error"));
            return;
        }
        MsgBox(Tr("frmEditQuestion", "The question was saved successfully."), Tr("frmEditQuestion", "Question Saved"));
        // Set before accept(), whose signals can run connected code at once.
        QuestionSaved = true;
        accept();
    } catch (const std::exception& e) {
        // Neither accept() nor reject() is called on failure, so the dialog stays open with the
        // entries as typed.
        MsgBox(BankWrites::FailureMessage(
                   e, Tr("frmEditQuestion", "There was an error saving the changes for this question.")),
               Tr("frmEditQuestion", "Save Error"));
    }
}

void frmEditQuestion::cmdCancel_Click() { reject(); }
