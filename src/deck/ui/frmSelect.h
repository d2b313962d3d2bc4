#pragma once
// The review window: shows the shuffled draw one question at a time and lets the teacher
// include or exclude each until enough are chosen, then builds the presentation from them.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <vector>

class QLabel;
class QPushButton;
class frmMain;

class frmSelect : public QWidget {
public:
    // The create window that opened the review; it is enabled again when the review closes.
    explicit frmSelect(frmMain& owner);
    ~frmSelect() override;

    // Shows the window centred over the create window, as a window of its own that the frame (or,
    // outside a frame, the create window) owns, never larger than the screen's free area.
    void ShowOverOwner();

    void Form_Load();
    void cmdInclude_Click();
    void cmdExclude_Click();
    void cmdCreate_Click();
    void cmdCancel_Click();
    // Takes back the last Include or Exclude: that question is shown again, undecided, with the
    // counters as they were before it was decided. Ctrl+Z does the same.
    void cmdBack_Click();

    std::int32_t ReviewIndex = 0;
    std::int32_t IncludedCount = 0;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    // Picture, then topic caption and answer of a position; false (after the message) when the
    // picture cannot be loaded.
    bool ShowPosition(std::int32_t position);
    void ShowCounts(std::int32_t leftToView);
    void DecisionMade();
    void Decide(bool include);

    // The decisions made so far, the last one last, with what they changed.
    struct Decision {
        std::int32_t Position = 0;
        bool Included = false;
        bool SelectedBefore = false;
    };
    std::vector<Decision> decisions_;

    QPointer<frmMain> owner_;
    QLabel* imgQuestion = nullptr;
    QLabel* lblTopicDescription = nullptr;
    QLabel* lblAnswer = nullptr;
    QLabel* lblCount1 = nullptr;
    QLabel* lblCount2 = nullptr;
    QPushButton* cmdInclude = nullptr;
    QPushButton* cmdExclude = nullptr;
    QPushButton* cmdCreate = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdBack = nullptr;
};
