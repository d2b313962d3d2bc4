/*
 * Asks for a topic and a subtopic name, writes them to the bank and hands the resulting keys back
 * through modMain's shared variables. The constructor builds the controls, connects them and runs
 * Form_Load, which locks the topic field when NewInfoSubtopicOnly is set. Saving reads that flag
 * again to choose between adding a topic and using the chosen one, so it must not change while the
 * dialog is open.
 */
#include "platform/qt/FormFont.h"
#include "manage/frmNewInfo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Dialogs.h"
#include "manage/ManageControls.h"
#include "store/BankWrites.h"
#include "store/modMain.h"
#include "platform/Tr.h"

using namespace modMain;
using namespace ManageControls;

namespace {

constexpr int kEnterKey = 13;

}  // namespace

frmNewInfo::frmNewInfo(const QComboBox* addQuestionTopics, QWidget* parent)
    : QDialog(parent), addQuestionTopics_(addQuestionTopics) {
    setObjectName("frmNewInfo");
    setWindowTitle(Tr("frmNewInfo", "New Topic and Subtopic"));
    CreateControls();
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(txtNewSubtopic, &QLineEdit::returnPressed, this, [this] { txtNewSubtopic_KeyPress(kEnterKey); });
    // Comes after CreateControls because it writes to txtNewTopic, which is null until then.
    Form_Load();
}

void frmNewInfo::CreateControls() {
    lblNewTopic = MakeLabel(this, "lblNewTopic", Tr("frmNewInfo", "New &Topic:"), Twips::Rect(240, 270, 1440, 315));
    txtNewTopic = MakeTextBox(this, "txtNewTopic", Twips::Rect(1680, 240, 4320, 345));
    lblNewSubtopic =
        MakeLabel(this, "lblNewSubtopic", Tr("frmNewInfo", "New S&ubtopic:"), Twips::Rect(240, 780, 1440, 315));
    txtNewSubtopic = MakeTextBox(this, "txtNewSubtopic", Twips::Rect(1680, 750, 4320, 345));
    cmdSave = MakeButton(this, "cmdSave", Tr("frmNewInfo", "&Save"), Twips::Rect(2400, 1380, 1635, 450));
    cmdCancel = MakeButton(this, "cmdCancel", Tr("frmNewInfo", "&Cancel"), Twips::Rect(4365, 1380, 1635, 450));
    // The buddy lets the label's mnemonic, Alt+T here, move the focus to the text box.
    lblNewTopic->setBuddy(txtNewTopic);
    lblNewSubtopic->setBuddy(txtNewSubtopic);
    setFixedSize(Twips::Rect(0, 0, 6360, 2100).size());
    UseFormFont(*this);
}

void frmNewInfo::Form_Load() {
    // Cleared first, so a cancelled dialog does not leave the true of an earlier save.
    NewInfoSaved = false;
    if (NewInfoSubtopicOnly) {
        txtNewTopic->setText(addQuestionTopics_ ? addQuestionTopics_->currentText() : QString());
        txtNewTopic->setCursorPosition(0);  // a long name shows its start, not its end
        txtNewTopic->setToolTip(txtNewTopic->text());
        txtNewTopic->setEnabled(false);
    }
}

void frmNewInfo::cmdSave_Click() {
    // Trimmed before the test: " Algebra " is saved as "Algebra", and a name of blanks alone is
    // refused with the dialog left open.
    const std::string topic = Blanks::Trim(S(txtNewTopic->text()));
    const std::string subtopic = Blanks::Trim(S(txtNewSubtopic->text()));
    if (topic.empty() || subtopic.empty()) {
        MsgBox(Tr("frmNewInfo", "You need to enter a topic and subtopic before saving."),
               Tr("frmNewInfo", "Save Error"));
        return;
    }
    try {
        if (NewInfoSubtopicOnly) {
            // The key comes from the selected entry, not from the text shown in the locked field.
            NewTopicID = RequireKey(SelectedKey(addQuestionTopics_));
        } else {
            NewTopicID = BankWrites::AddTopic(CurrentAssessmentNum, topic);
        }
        NewSubtopicNum = BankWrites::AddSubtopic(NewTopicID, CurrentAssessmentNum, subtopic);
        // Reached only when no write above threw; after a failure the flag stays false and the
        // dialog stays open with the typed text.
        NewInfoSaved = true;
        MsgBox(Tr("frmNewInfo", "Saved successfully."), Tr("frmNewInfo", "New Info Added"));
        accept();
    } catch (const std::exception& e) {
        MsgBox(BankWrites::FailureMessage(e, Tr("frmNewInfo", "There was an error adding this topic.")),
               Tr("frmNewInfo", "Error"));
    }
}

void frmNewInfo::cmdCancel_Click() { reject(); }

void frmNewInfo::txtNewSubtopic_KeyPress(int keyAscii) {
    if (keyAscii == kEnterKey) cmdSave_Click();
}
