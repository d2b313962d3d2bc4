#pragma once
// The new topic and subtopic dialog, opened modally (Dialogs().ShowModal) from the add-question
// window. The dialog prepares itself when it is constructed, so that window sets
// modMain::NewInfoSubtopicOnly before constructing it; afterwards it reads NewInfoSaved,
// NewTopicID and NewSubtopicNum.
//   NewInfoSubtopicOnly false: a topic and its first subtopic are created.
//   NewInfoSubtopicOnly true: only a subtopic is created, under the topic chosen in the
//   add-question window's topic box (its text is shown, its selected entry's item data is the
//   TopicID).
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmNewInfo : public QDialog {
public:
    // addQuestionTopics: the add-question window's topic box; read only in subtopic-only mode.
    explicit frmNewInfo(const QComboBox* addQuestionTopics = nullptr, QWidget* parent = nullptr);

    void Form_Load();
    void cmdSave_Click();
    void cmdCancel_Click();
    // The Enter key (character code 13) saves as the button does.
    void txtNewSubtopic_KeyPress(int keyAscii);

    QLabel* lblNewTopic = nullptr;
    QLineEdit* txtNewTopic = nullptr;
    QLabel* lblNewSubtopic = nullptr;
    QLineEdit* txtNewSubtopic = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void CreateControls();

    const QComboBox* addQuestionTopics_;
};
