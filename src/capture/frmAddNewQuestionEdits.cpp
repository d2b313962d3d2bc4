// The picture edits of the add-question window: crop (and center), the four moves, dropping a
// dragged frame, erase, and the text overlay.
#include <QGroupBox>
#include <QScrollBar>
#include <cmath>

#include "platform/Dialogs.h"
#include "capture/frmAddNewQuestion.h"
#include "capture/frmPictureText.h"
#include "store/modMain.h"

namespace {

// A move gets shorter near an edge: with FrameY1 at 40 an up move goes 40, and with 60 left on the
// right a right move goes 60.
constexpr std::int32_t Step = 100;  // twips per move

// Half of a twip count, halves going to the even neighbour (the default rounding mode).
std::int32_t HalfToEven(std::int32_t value) { return static_cast<std::int32_t>(std::nearbyint(value / 2.0)); }

}  // namespace

// Paints the framed piece into the middle of picCropped, then makes that picture the new canvas,
// so what lay outside the frame is dropped. With a viewport 9000 wide and a frame 3000 wide, cx is
// 3000 and the new frame runs from 3000 to 6000.
void frmAddNewQuestion::cmdCrop_Click() {
    // The outline is an invert drawing, so it has to come off while the frame fields still hold
    // the corners it was drawn with.
    RemoveShownFrame();
    fraPictureControls->hide();
    Drawing = false;
    NormaliseFrame();
    const std::int32_t w = FrameX2 - FrameX1, h = FrameY2 - FrameY1;
    if (w == 0 || h == 0 || !picQuestion->HasPicture()) return;
    // Recorded after the checks, so a click without a frame or picture adds no undo step.
    RecordEdit();
    const std::int32_t cx = HalfToEven(picCropped->ScaleWidth() - w);
    const std::int32_t cy = HalfToEven(picCropped->ScaleHeight() - h);

    picCropped->PaintPicture(picQuestion->Picture(), cx, cy, w, h, FrameX1, FrameY1);
    picCropped->CommitImage();
    picQuestion->ClearPicture();
    picQuestion->SetPicture(picCropped->Picture());
    picCropped->ClearPicture();

    picQuestion->MoveTwips(0, 0);
    VScroll->setValue(0);
    HScroll->setValue(0);
    UpdateScrollBars();

    FrameX1 = cx;
    FrameY1 = cy;
    FrameX2 = cx + w;
    FrameY2 = cy + h;
    ToggleFrame();
    FrameShown = true;
    fraPictureControls->show();
    picSaved->SetPicture(picQuestion->Picture());
    // picSaved still contains the piece itself here, so the first move must whiten the old place
    // instead of restoring it from there.
    FreshFrame = true;
}

// Crop already puts the piece in the middle, so centring is the same operation.
void frmAddNewQuestion::cmdCenter_Click() { cmdCrop_Click(); }
void frmAddNewQuestion::cmdUp_Click() { MoveSelection(MoveUp); }
void frmAddNewQuestion::cmdRight_Click() { MoveSelection(MoveRight); }
void frmAddNewQuestion::cmdDown_Click() { MoveSelection(MoveDown); }
void frmAddNewQuestion::cmdMoveLeft_Click() { MoveSelection(MoveLeft); }
void frmAddNewQuestion::cmdErase_Click() { MoveSelection(Erase); }

// Lifts the piece into picTemp, uncovers the old place, then paints the piece at the new one. The
// two places can overlap, so uncovering last would wipe part of the moved piece.
void frmAddNewQuestion::MoveSelection(int direction) {
    RemoveShownFrame();
    Drawing = false;
    const std::int32_t w = FrameX2 - FrameX1, h = FrameY2 - FrameY1;
    if (w == 0 || h == 0 || !picQuestion->HasPicture()) return;
    RecordEdit();

    std::int32_t nx = FrameX1, ny = FrameY1;
    switch (direction) {
    case MoveUp: ny = FrameY1 - std::min(FrameY1, Step); break;
    case MoveLeft: nx = FrameX1 - std::min(FrameX1, Step); break;
    case MoveRight: {
        const std::int32_t room = picQuestion->ScaleWidth() - (FrameX1 + w);
        nx = FrameX1 + (room < Step ? room : Step);
        break;
    }
    case MoveDown: {
        const std::int32_t room = picQuestion->ScaleHeight() - (FrameY1 + h);
        ny = FrameY1 + (room < Step ? room : Step);
        break;
    }
    case Drop:
        // A drop past the edge is pulled back: on a canvas 6000 wide, a piece 2000 wide dropped at
        // 4500 would end at 6500, so nx becomes 4000.
        nx = std::max(DragX1, 0);
        ny = std::max(DragY1, 0);
        if (nx + w > picQuestion->OuterWidth()) nx = picQuestion->OuterWidth() - w;
        if (ny + h > picQuestion->OuterHeight()) ny = picQuestion->OuterHeight() - h;
        break;
    default: break;  // Erase stays in place
    }

    // Lift the piece.
    picTemp->SetSizeTwips(w, h);
    picTemp->ClearPicture();
    picTemp->PaintPicture(picQuestion->Picture(), 0, 0, w, h, FrameX1, FrameY1);
    picTemp->CommitImage();

    // Uncover the old place: what the floating piece covered, or white where it was first lifted.
    if (!FreshFrame && direction != Erase) {
        picQuestion->PaintPicture(picSaved->Picture(), FrameX1, FrameY1, w, h, FrameX1, FrameY1);
    } else {
        // Once whitened, picSaved is the background without the piece, and later moves restore
        // from it.
        FreshFrame = false;
        picQuestion->FillWhite(FrameX1, FrameY1, w, h);
        picSaved->FillWhite(FrameX1, FrameY1, w, h);
        picSaved->CommitImage();
    }

    if (direction != Erase) picQuestion->PaintPicture(picTemp->Picture(), nx, ny, w, h, 0, 0);
    picQuestion->CommitImage();
    picTemp->ClearPicture();
    picQuestion->MoveTwips(-HScroll->value(), -VScroll->value());

    FrameX1 = nx;
    FrameY1 = ny;
    FrameX2 = nx + w;
    FrameY2 = ny + h;
    KeepFrameInView(direction);
    FrameShown = true;
    ToggleFrame();
}

// Scrolls just far enough to show the edge that leads the move. With 5000 shown, HScroll at 0 and
// FrameX2 at 5080, a right move sets HScroll to 80. A drop or an erase does not scroll.
void frmAddNewQuestion::KeepFrameInView(int direction) {
    switch (direction) {
    case MoveUp:
        if (VScroll->value() > FrameY1) VScroll->setValue(FrameY1);
        break;
    case MoveLeft:
        if (HScroll->value() > FrameX1) HScroll->setValue(FrameX1);
        break;
    case MoveRight:
        if (HScroll->value() + ViewShownWidth() < FrameX2) HScroll->setValue(FrameX2 - ViewShownWidth());
        break;
    case MoveDown:
        if (VScroll->value() + ViewShownHeight() < FrameY2) VScroll->setValue(FrameY2 - ViewShownHeight());
        break;
    default: break;
    }
}

void frmAddNewQuestion::cmdText_Click() {
    {
        frmPictureText dialog(*picQuestion, this);
        dialog.Form_Load();
        Dialogs().ShowModal(dialog);
    }
    // Form_Load empties OverlayText, so it is still empty here after a cancel, and the canvas and
    // its undo history stay untouched.
    if (modMain::OverlayText.empty()) return;
    RemoveShownFrame();
    RecordEdit();
    picQuestion->PrintText(FrameX1, FrameY1, QString::fromStdString(modMain::OverlayText));
    picQuestion->CommitImage();
    fraPictureControls->hide();
    picSaved->SetPicture(picQuestion->Picture());
}
