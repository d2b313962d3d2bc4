#pragma once
// The add-question window: paste a screenshot, frame the part that matters, crop, move, erase,
// add text, choose topic and subtopic, type the answer and save the question with its picture.
#include <QDialog>
#include <QMargins>
#include <cstdint>
#include <utility>
#include <vector>

#include "manage/ManageSelection.h"
#include "capture/PictureBox.h"
#include "capture/PictureHistory.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScreen;
class QScrollBar;

class frmAddNewQuestion : public QDialog {
public:
    // manage: what the manage window has selected in its topic and subtopic lists.
    explicit frmAddNewQuestion(ManageSelection manage = {}, QWidget* parent = nullptr);

    // Opens a fresh window modally over the manage window and returns when it has closed.
    static void ShowAddNewQuestion(const ManageSelection& manage, QWidget* parent = nullptr);

    void Form_Load();

    void cboTopics_Click();
    void cmdNewTopic_Click();
    void cmdNewSubtopic_Click();
    void cmdCancel_Click();
    void cmdPaste_Click();
    void cmdSave_Click();
    void HScroll_Change();
    void VScroll_Change();
    void picQuestion_MouseDown(int button, std::int32_t x, std::int32_t y);
    void picQuestion_MouseMove(int button, std::int32_t x, std::int32_t y);
    void picQuestion_MouseUp(int button, std::int32_t x, std::int32_t y);
    void cmdCrop_Click();
    void cmdCenter_Click();
    void cmdUp_Click();
    void cmdRight_Click();
    void cmdDown_Click();
    void cmdMoveLeft_Click();
    void cmdErase_Click();
    void cmdText_Click();

    // Undo and redo of the picture edits (paste, crop, moves, erase, text); Ctrl+Z and Ctrl+Y or
    // Ctrl+Shift+Z. Either leaves the picture without a frame.
    void UndoEdit();
    void RedoEdit();
    // A picture that came by other means than the clipboard (dropped on the canvas), taken as a paste.
    void PastePicture(const QImage& picture);

    // Controls.
    QLabel* lblTopic;
    QComboBox* cboTopics;
    QLabel* lblSubTopic;
    QComboBox* cboSubtopics;
    QLabel* lblAnswer;
    QLineEdit* txtAnswer;
    QPushButton* cmdNewTopic;
    QPushButton* cmdNewSubtopic;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;
    QGroupBox* fraPictureControls;
    QPushButton* cmdCrop;
    QPushButton* cmdErase;
    QPushButton* cmdText;
    QPushButton* cmdUp;
    QPushButton* cmdMoveLeft;
    QPushButton* cmdCenter;
    QPushButton* cmdRight;
    QPushButton* cmdDown;
    PictureBox* picCropped;  // the viewport
    PictureBox* picQuestion;  // the canvas, inside the viewport
    QScrollBar* VScroll;
    QScrollBar* HScroll;
    QPushButton* cmdPaste;
    QLabel* lblPrintScreen;
    QLabel* lblHelp;
    PictureBox* picSaved;  // background copy while a piece floats
    PictureBox* picTemp;   // the piece being moved

    // Window state.
    std::int32_t SelectedTopicID = 0;
    std::int32_t FrameX1 = 0, FrameY1 = 0, FrameX2 = 0, FrameY2 = 0;
    bool Drawing = false;
    bool FrameShown = false;
    bool FreshFrame = false;
    bool MovingFrame = false;
    bool FirstMove = false;
    std::int32_t DragX1 = 0, DragY1 = 0, DragX2 = 0, DragY2 = 0;
    std::int32_t GrabDX = 0, GrabDY = 0;

    // Direction codes of MoveSelection.
    enum Direction { MoveUp = 1, MoveRight = 2, MoveDown = 3, MoveLeft = 4, Drop = 5, Erase = 6 };
    void MoveSelection(int direction);

    // Sizes the window for its screen: the whole layout where the screen has room for it, else
    // as much as the screen's free area takes (title bar and borders included), and centres it there.
    void FitToScreen(const QScreen* screen);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // Escape does nothing here: it would close the window and throw the picture away unasked.
    void keyPressEvent(QKeyEvent* e) override;
    // The close box asks first when a picture was pasted or an answer typed.
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void BuildControls();
    void BuildQuestionFields();
    void BuildPictureControls();
    void BuildPictureArea();
    void FitCaptions();
    void BuildPictureBuffers();
    void ConnectControls();
    void BindKeys();
    void RememberLayoutPlaces();
    void FillTopicCombo();
    void FillSubtopicCombo();
    void SelectTopicItem(std::int32_t topicID);
    void SelectSubtopicItem(std::int32_t subtopicNum);
    void UpdateScrollBars();
    // The scroll bars' ranges for the part of the viewport on show; the scroll positions stay
    // where they were as far as the new ranges allow.
    void FitScrollRanges();
    // The part of the viewport on show, in twips: all of it, except in a window too small for it.
    std::int32_t ViewShownWidth() const;
    std::int32_t ViewShownHeight() const;
    // The layout's places at the layout's size. In a smaller window the picture area takes what is
    // left beside the controls and scrolls, the two hints go under it, one above the other, and
    // "Paste Screenshot" right under the picture controls (whose buttons get shorter when the
    // window is short for them).
    void ArrangeControls();
    // The smallest window that still shows every control whole.
    static QSize CompactMinimum(const frmAddNewQuestion& f);

    void ToggleFrame();      // draws or removes the frame outline (the same invert drawing)
    void ToggleDragOutline();
    void RemoveShownFrame();  // when shown: FrameShown = false and the outline removed
    void NormaliseFrame();
    void KeepFrameInView(int direction);

    bool SaveChecksPass();
    QImage PictureToSave();
    void SaveQuestion(const QImage& picture);
    QImage ViewportPicture();

    void RecordEdit() { history_.Record(picQuestion->Picture()); }
    void ShowHistoryPicture(const QImage& picture);

    ManageSelection manage_;
    PictureHistory history_;
    // Where the layout places each control, kept to go back to when the window is made whole again.
    std::vector<std::pair<QWidget*, QRect>> layoutPlaces_;
    QMargins frameUsed_;  // the window frame FitToScreen allowed for
};

// Makes the manage window's "Add New Question" open this window (the program calls it once).
void InstallAddNewQuestionOpener();
