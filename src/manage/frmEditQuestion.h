#pragma once
// The edit-question dialog: changes the topic, subtopic and answer of the question the manage
// window's browser shows (DeckQuestionList at BrowsePosition). Shown modally through
// Dialogs().ShowModal; it prepares itself (Form_Load) when constructed. On return QuestionSaved is
// true exactly when a change was written.
#include <QDialog>
#include <cstdint>
#include <optional>

#include "store/BankWrites.h"

#include "manage/ManageSelection.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmEditQuestion : public QDialog {
public:
    // manage: what is chosen in the manage window, preselected here.
    explicit frmEditQuestion(const ManageSelection& manage, QWidget* parent = nullptr);

    void Form_Load();
    void cboTopics_Click();
    void cmdSave_Click();
    void cmdCancel_Click();

    // The topic whose subtopics cboSubtopics lists.
    std::int32_t EditTopicID = 0;

    QLabel* lblTopic = nullptr;
    QComboBox* cboTopics = nullptr;
    QLabel* lblSubTopic = nullptr;
    QComboBox* cboSubtopics = nullptr;
    QLabel* lblAnswer = nullptr;
    QLineEdit* txtAnswer = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void CreateControls();
    void LoadTopicChoices();
    void LoadSubtopicChoices();

    ManageSelection manage_;
    // The question as the browser showed it when the dialog opened: a save goes through only
    // while the bank still holds it so.
    std::optional<BankWrites::ShownQuestion> shown_;
};
