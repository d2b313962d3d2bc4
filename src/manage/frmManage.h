#pragma once
// The manage window: assessments, topics and subtopics on the left, the question browser of the
// chosen subtopic on the right. Works on the shared catalogue of modMain and writes the store.
#include <cstdint>
#include <QString>
#include <functional>

#include "platform/qt/ChildWindow.h"
#include "manage/ManageSelection.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class ChangeWatch;

class frmManage : public ChildWindow {
public:
    // Opens the add-question window modally and returns once it has closed. Installed by the
    // program once the add-question window exists; while it is empty "Add New Question" only
    // runs its guard.
    using AddQuestionOpenerFn = std::function<void(const ManageSelection&)>;
    static AddQuestionOpenerFn AddQuestionOpener;

    explicit frmManage(QWidget* parent = nullptr);

    void Form_Load() override;
    void Form_Unload() override;

    // Handlers.
    void cboAssessment_Click();
    void cmdAddAssessment_Click();
    void cmdDeleteAssessment_Click();
    void cmdAddNewQuestion_Click();
    void lstTopics_Click();
    void cmdNewTopic_Click();
    void cmdDeleteTopic_Click();
    void lstSubtopics_Click();
    void cmdNewSubtopic_Click();
    void cmdDeleteSubtopic_Click();
    void cmdLeft_Click();
    void cmdRight_Click();
    void cmdDeleteQuestion_Click();
    void cmdEditQuestion_Click();
    // The search field: the next or the previous question of the current assessment whose answer,
    // topic or subtopic holds the text, opened in the browser; a message when none does.
    void cmdFindNext_Click();
    void cmdFindPrevious_Click();

    // On a shared bank: the lists read again from the bank after another writer changed it,
    // keeping the assessment, the topic, the subtopic and the question on show. Called by the
    // watch at a quiet moment; public for tests.
    void RefreshFromBank();
    // Whether a refresh may come now: the window is shown and free (no question being added or
    // edited, no dialog over it).
    bool QuietForRefresh() const;
    // Another writer's change has been told and waits for a quiet moment.
    bool BankNewsWaiting() const;

    // Routines other windows may call.
    void UpdateCount2();
    void HandlePictureButtons();
    ManageSelection Selection() const;

    // Controls.
    QGroupBox* fraAssessments = nullptr;
    QComboBox* cboAssessment = nullptr;
    QPushButton* cmdAddAssessment = nullptr;
    QPushButton* cmdDeleteAssessment = nullptr;
    QPushButton* cmdAddNewQuestion = nullptr;
    QGroupBox* fraTopics = nullptr;
    QListWidget* lstTopics = nullptr;
    QPushButton* cmdNewTopic = nullptr;
    QPushButton* cmdDeleteTopic = nullptr;
    QGroupBox* fraSubtopics = nullptr;
    QListWidget* lstSubtopics = nullptr;
    QPushButton* cmdNewSubtopic = nullptr;
    QPushButton* cmdDeleteSubtopic = nullptr;
    QLabel* lblQuestions = nullptr;
    QGroupBox* fraQuestions = nullptr;
    QLabel* imgQuestion = nullptr;
    QLabel* lblQuestionCount = nullptr;
    QPushButton* cmdLeft = nullptr;
    QPushButton* cmdRight = nullptr;
    QPushButton* cmdEditQuestion = nullptr;
    QPushButton* cmdDeleteQuestion = nullptr;
    // When the shown question was last in a deck; hidden when it never was or there is no history.
    QLabel* lblLastUsed = nullptr;
    // On a shared bank, who added the shown question and who changed it last, and when; hidden
    // on the program folder's store and where the bank keeps no record.
    QLabel* lblAdded = nullptr;
    QLabel* lblChanged = nullptr;
    // The answer of the shown question, inside the browser.
    QLabel* lblAnswer = nullptr;
    // The search field and its buttons, under the assessment box; lblFound shows "2 of 5".
    QLineEdit* txtSearch = nullptr;
    QPushButton* cmdFindPrevious = nullptr;
    QPushButton* cmdFindNext = nullptr;
    QLabel* lblFound = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void ConnectHandlers();
    // Beside a hidden browser the assessment box takes the room up to the window's edge that a
    // long name needs; with the browser on show, the layout's places.
    void FitAssessmentRow();
    // The browser's answer on as many lines as it needs, the browser growing down into the room
    // under it (as far as the window goes; a longer one ends in "..." and says itself as a tip).
    void FitAnswer();
    void ShowLastUsed(std::int32_t position);
    void ShowChanges(std::int32_t position);

    void FillAssessmentList();
    void KeepAssessmentShown();
    void ShowAssessmentAgain();
    void ShowStartOfAssessmentName();
    void FillTopicList();
    void FillSubtopicList();
    void ClearTopicAndSubtopicLists();

    void LoadQuestionBrowser();
    bool IsQuestionSelected(std::int32_t topicID, std::int32_t subtopicNum) const;
    void ShowQuestionPicture(std::int32_t position);
    void ShowQuestionCounter();
    void ShowQuestionAnswer(std::int32_t position);
    void FindQuestion(int step);
    void BrowseTo(std::int32_t solIndex, std::int32_t topicID, std::int32_t subtopicNum);

    // True while the assessment box's edit field handles a key or the loss of focus.
    bool typingAssessment_ = false;
    // The entry and text of the assessment the window works on, shown again when typing ends.
    int shownAssessmentIndex_ = -1;
    QString shownAssessmentText_;
    // The search last made and the question it showed, so that the next press goes on from it.
    QString searchText_;
    std::int32_t searchShown_ = 0;
    // On a shared bank, the watch for other writers' changes (none on the program folder's store).
    ChangeWatch* watch_ = nullptr;
    // Above 0 while a question is being added or edited in a window of its own.
    int busy_ = 0;
};
