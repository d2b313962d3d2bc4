#pragma once
// The create-presentation window: choose the assessment, switch topics and subtopics on and
// off, watch the eligible count, set the options and the number of questions, and build.
#include <QPointer>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/ChildWindow.h"
#include "deck/ui/CreateWindowSettings.h"
#include "store/CataloguePrefetch.h"
#include "deck/DeckBuilder.h"
#include "deck/DeckDraw.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class ChangeWatch;
class frmSelect;

class frmMain : public ChildWindow {
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    void Form_Load() override;
    void Form_Unload() override;

    // Handlers, public so that the review window and tests can drive the window as a user would.
    void cboAssessment_Click(int index);
    void lstTopics_Click();
    void lstSubtopics_Click(int row);
    void cmdSelectAllTopics_Click();
    void cmdClearAllTopics_Click();
    void cmdSelectAllSub_Click();
    void cmdSelectAllSubTopics_Click();
    void cmdClearAllSubTopics_Click();
    void cmdCreate_Click();
    // The recount after every change of the choice (public for the benchmark). Asked for during
    // an action, it is made once when the action ends.
    void RefreshSelection();
    // Recounts made since the window was created (each is a pass over QuestionList).
    std::int64_t Recounts() const { return recounts_; }

    // The options the slide builder reads.
    DeckBuilder::DeckOptions Options() const;
    // The draw as the builders take it: DeckQuestionList, its captions from the loaded topics and
    // subtopics, the current assessment.
    DeckDraw::Deck CurrentDeck() const;
    // What the output choice asks for, built from DeckQuestionList's chosen positions: the deck,
    // the test sheet, or the deck and then the sheet of the same draw. A draw that produced
    // either is recorded in the history once.
    void BuildOutputs();
    // The choices of the window as they stand (the three option pairs and the output area).
    CreateWindowSettings::Choices Choices() const;
    // The open review window, if any.
    frmSelect* ReviewWindow() const;

    // On a shared bank: the lists read again from the bank after another writer changed it,
    // keeping the assessment, the topics and subtopics switched on and the focused topic (the
    // new ones come switched on), and a number of questions the teacher typed. Called by the
    // watch at a quiet moment; public for tests.
    void RefreshFromBank();
    // Whether a refresh may come now: the window is shown and free (no review open, no dialog
    // over it, no action of the teacher's under way).
    bool QuietForRefresh() const;
    // Another writer's change has been told and waits for a quiet moment.
    bool BankNewsWaiting() const;

    // "Create PowerPoint"'s reading of the number box: the count asked for, or the refusal.
    enum class NumberCheck { Ok, NotANumber, Invalid };
    static NumberCheck ParseQuestionCount(const std::string& text, std::int32_t& count);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The controls, a group at a time, and what each sets off.
    void BuildControls();
    QGroupBox* BuildAssessmentBox();
    QGroupBox* BuildTopics();
    QGroupBox* BuildSubtopics();
    QVBoxLayout* BuildOptionsColumn();  // the three options, the number, Create, the count, the output area
    QGroupBox* BuildOutputArea();
    void ConnectHandlers();
    void ConnectChoices();
    void FillAssessmentList();
    void LoadChosenAssessment();
    void FillTopicList();
    void FillSubtopicList();
    void UpdateTopicCounts();
    std::vector<DeckDraw::TopicEntry> TopicEntries() const;
    bool FocusedTopicKey(std::int32_t& key) const;
    void SwitchTopic(int row, bool on);
    void SwitchSubtopic(int row, bool on);
    void FocusTopic(int row);
    void RecountNow();
    void SetChoices(const CreateWindowSettings::Choices& choices);
    void ChoiceChanged();
    void UpdateOutputControls();

    // One action of the user, or the opening: nothing is painted until it returns, so the
    // recounts it asks for on its way (one per topic for "Select All") are made once, at its end.
    struct Action;
    int actionDepth_ = 0;
    bool recountDue_ = false;
    // The assessment the change handler loaded during this opening, 0 when none.
    std::int32_t loadedAssessment_ = 0;
    // During the first opening of a run: the catalogue read while the program started, taken in
    // place of the load when it is of the assessment chosen.
    std::optional<CataloguePrefetch::Catalogue> prefetched_;

    QComboBox* cboAssessment = nullptr;
    QListWidget* lstTopics = nullptr;
    QListWidget* lstSubtopics = nullptr;
    QPushButton* cmdSelectAllTopics = nullptr;
    QPushButton* cmdClearAllTopics = nullptr;
    QPushButton* cmdSelectAllSub = nullptr;
    QPushButton* cmdSelectAllSubTopics = nullptr;
    QPushButton* cmdClearAllSubTopics = nullptr;
    QRadioButton* optSelectYes = nullptr;
    QRadioButton* optSelectNo = nullptr;
    QRadioButton* optTopicYes = nullptr;
    QRadioButton* optTopicNo = nullptr;
    QRadioButton* optKeyYes = nullptr;
    QRadioButton* optKeyNo = nullptr;
    QLabel* lblQuestionNum = nullptr;
    QLineEdit* txtQuestions = nullptr;
    QPushButton* cmdCreate = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* lblQuestionCount = nullptr;
    // The output area: what to write and how, beyond the deck the window always made.
    QComboBox* cboOutput = nullptr;
    QComboBox* cboLayout = nullptr;
    QCheckBox* chkNotes = nullptr;

    // True while the window itself changes a list, so that only real clicks reach the handlers.
    bool inCode_ = false;
    // True while the assessment box's edit field handles a key or the loss of focus.
    bool typingAssessment_ = false;
    // True while the window sets its choices itself (opening), so that only the teacher's
    // changes are saved; each of those is saved as it is made.
    bool settingChoices_ = false;
    QPointer<frmSelect> review_;
    std::int64_t recounts_ = 0;
    // On a shared bank, the watch for other writers' changes (none on the program folder's store).
    ChangeWatch* watch_ = nullptr;
    // The teacher has typed in the number box since the window last wrote the count there.
    bool numberTyped_ = false;
};
