// The picture edits: moves, drops, erase, crop and center, checked pixel by pixel against the
// test's own model of what each edit must leave on the canvas.
#include <QGroupBox>
#include <QScrollBar>

#include "CaptureTestSupport.h"
#include "ScriptedDialogs.h"
#include "TestFolder.h"

using namespace capture_test;

namespace {

// The tests call the window's edit handlers directly and compare its canvas with a picture built
// here. Open loads the form, then pastes, and keeps the untouched source in shot. A typical test
// draws a frame in twips, runs an edit, whitens the place the piece came from and copies the piece
// from the source to its new place, in pixels of 15 twips. Picture() is the canvas without the
// frame's outline, while Image() includes it, so the choice between them decides whether a
// leftover outline is noticed.
class CaptureEditsTest : public ::testing::Test {
protected:
    void Open(const QImage& picture) {
        shot = picture;
        f.Form_Load();
        Paste(f, shot);
    }
    TestFolder tf;
    ScriptedDialogs dialogs;
    frmAddNewQuestion f;
    QImage shot;
};

// QImage does not report a failed load: a missing corpus file gives a null image, which first
// shows in the later checks.
QImage Desktop() {
    QImage img(CorpusPicture("desktop-1920x1080.png").c_str());
    return img.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// A full step is 100 twips, so only 40 are left here. The step is cut to that and both edges move
// by it, which keeps the height at 1500.
TEST_F(CaptureEditsTest, MoveUpFromFortyTwipsGoesToTheTopThenStays) {
    Open(Pattern(1000, 700));
    DrawFrame(f, 1500, 40, 3000, 1540);  // pixels: x 100, y 3 (40 twips), 100 x 100
    f.cmdUp_Click();
    EXPECT_EQ(f.FrameY1, 0);
    EXPECT_EQ(f.FrameY2, 1500);
    QImage expected = shot;
    // White goes in before the piece, because rows 3..102 and 0..99 overlap and the other order
    // would wipe most of the piece. Only rows 100..102 stay white.
    FillWhite(expected, 100, 3, 100, 100);
    Blit(expected, 100, 0, shot, 100, 3, 100, 100);
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), expected));
    f.cmdUp_Click();
    EXPECT_EQ(f.FrameY1, 0);
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), expected));
    EXPECT_TRUE(f.FrameShown);
}

TEST_F(CaptureEditsTest, MoveRightTakesTheRemainingRoomThenStops) {
    Open(Pattern(1000, 700));
    // Right edge 30 twips (2 pixels) short of the canvas's 15000.
    DrawFrame(f, 13470, 1500, 14970, 3000);
    f.cmdRight_Click();
    // A full step would put the right edge at 15070, past 15000, so the frame moves 30 twips and
    // the piece goes from column 898 to 900.
    EXPECT_EQ(f.FrameX1, 13500);
    EXPECT_EQ(f.FrameX2, 15000);
    QImage expected = shot;
    FillWhite(expected, 898, 100, 100, 100);
    Blit(expected, 900, 100, shot, 898, 100, 100, 100);
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), expected));
    f.cmdRight_Click();
    EXPECT_EQ(f.FrameX1, 13500);
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), expected));
}

TEST_F(CaptureEditsTest, FourMoveDownsLeaveWhiteOnlyAtTheStartAndRestoreWhatTheyPass) {
    Open(Pattern(1000, 700));
    // Drawn from lower-right to upper-left: the press point lies just outside the piece, where the
    // piece passes over it later.
    DrawFrame(f, 3000, 3000, 1500, 1500);
    // The starting place is whitened once, and each expected picture starts again from this copy,
    // so a trail left at an earlier stop would fail the comparison.
    QImage background = shot;
    FillWhite(background, 100, 100, 100, 100);
    // Each top is rounded from the twip position, not added up in pixels: 1700 / 15 = 113.3 gives
    // 113, where steps of 7 pixels would give 114.
    const int tops[] = {107, 113, 120, 127};  // 1600, 1700, 1800, 1900 twips
    for (int i = 0; i < 4; ++i) {
        f.cmdDown_Click();
        // This also proves that the reversed drag was put in order: FrameY1 is the top edge, 1500,
        // before the first move.
        EXPECT_EQ(f.FrameY1, 1600 + 100 * i);
        QImage expected = background;
        Blit(expected, 100, tops[i], shot, 100, 100, 100, 100);
        EXPECT_TRUE(SameImage(f.picQuestion->Picture(), expected)) << "after move " << i + 1;
    }
    EXPECT_EQ(f.FrameY1 - 1500, 400);
}

TEST_F(CaptureEditsTest, MoveLeftAndUpStopAtTheEdge) {
    Open(Pattern(900, 600));
    DrawFrame(f, 45, 45, 1545, 1545);
    f.cmdMoveLeft_Click();
    EXPECT_EQ(f.FrameX1, 0);
    f.cmdMoveLeft_Click();
    EXPECT_EQ(f.FrameX1, 0);
    f.cmdUp_Click();
    EXPECT_EQ(f.FrameY1, 0);
    QImage expected = shot;
    // White belongs only at the first place, (3, 3). The stop in between, at (0, 3), must get its
    // background back when the piece goes on up.
    FillWhite(expected, 3, 3, 100, 100);
    Blit(expected, 0, 0, shot, 3, 3, 100, 100);
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), expected));
}

TEST_F(CaptureEditsTest, EraseWhitensKeepsTheFrameAndLaterMovesRevealWhite) {
    Open(Pattern(1000, 700));
    DrawFrame(f, 1500, 1500, 3000, 3000);
    f.cmdErase_Click();
    QImage erased = shot;
    FillWhite(erased, 100, 100, 100, 100);
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), erased));
    EXPECT_TRUE(f.FrameShown);
    EXPECT_EQ(f.FrameX1, 1500);
    EXPECT_EQ(f.FrameY2, 3000);

    // A piece to the left floats over the erased area and back.
    DrawFrame(f, 300, 1800, 1500, 2400);  // pixels (20, 120), 80 x 40
    // The piece is lifted from the erased picture, so that is the source here, not shot. From the
    // first step on (columns 27..106) it overlaps the white that starts at column 100.
    QImage background = erased;
    FillWhite(background, 20, 120, 80, 40);
    const int lefts[] = {27, 33, 40};
    for (int i = 0; i < 3; ++i) {
        f.cmdRight_Click();
        QImage expected = background;
        Blit(expected, lefts[i], 120, erased, 20, 120, 80, 40);
        EXPECT_TRUE(SameImage(f.picQuestion->Picture(), expected)) << "right " << i + 1;
    }
    // Three steps back put the floating piece over its own white hole, so the whole canvas must
    // equal the erased picture again.
    for (int i = 0; i < 3; ++i) f.cmdMoveLeft_Click();
    EXPECT_EQ(f.FrameX1, 300);
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), erased)) << "the erased area shows white again";
}

TEST_F(CaptureEditsTest, NewFrameMakesAMovedPieceBackground) {
    Open(Pattern(1000, 700));
    DrawFrame(f, 1500, 1500, 3000, 3000);
    f.cmdDown_Click();  // piece to y 107, white at 100..106
    // This snapshot is the source for the second lift: the white rows 100..106 left by the first
    // move are now ordinary background.
    QImage afterFirst = f.picQuestion->Picture();
    // A new frame around the moved piece (the old one dismissed first, a press inside it being a
    // drag): moving it lifts it afresh, leaving white where it was.
    f.picQuestion_MouseDown(1, 2000, 2000);
    f.picQuestion_MouseUp(1, 2000, 2000);
    ASSERT_FALSE(f.FrameShown);
    // 1605 is exactly 107 * 15, so the new frame fits the moved piece to the pixel, although the
    // old frame stood at 1600.
    DrawFrame(f, 1500, 1605, 3000, 3105);  // y 107, 100 x 100
    f.cmdRight_Click();
    QImage expected = afterFirst;
    FillWhite(expected, 100, 107, 100, 100);
    Blit(expected, 107, 107, afterFirst, 100, 107, 100, 100);
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), expected));
}

TEST_F(CaptureEditsTest, CropCentresThePieceOnWhiteOfTheViewportsSize) {
    Open(Desktop());
    // The canvas is scrolled first so that the crop has something to undo: the checks below want
    // it back at (0, 0) with both bars hidden.
    f.HScroll->setValue(3000);
    DrawFrame(f, 1500, 1500, 4500, 3500);  // 3000 x 2000 twips: pixels (100, 100), 200 x 133
    f.cmdCrop_Click();
    // cx = (12495 - 3000) / 2 = 4747.5 -> 4748 twips (pixel 317); cy = 3267.5 -> 3268 (pixel 218).
    QImage expected = White(ViewW, ViewH);
    Blit(expected, 317, 218, shot, 100, 100, 200, 133);
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), expected));
    // The frame follows the piece and keeps its size in twips, 4748 + 3000 = 7748, even though the
    // piece itself is a whole number of pixels.
    EXPECT_EQ(f.FrameX1, 4748);
    EXPECT_EQ(f.FrameY1, 3268);
    EXPECT_EQ(f.FrameX2, 7748);
    EXPECT_EQ(f.FrameY2, 5268);
    EXPECT_TRUE(f.FrameShown);
    EXPECT_TRUE(f.FreshFrame);
    EXPECT_FALSE(f.fraPictureControls->isHidden());
    EXPECT_TRUE(f.HScroll->isHidden());
    EXPECT_TRUE(f.VScroll->isHidden());
    EXPECT_EQ(f.picQuestion->pos(), QPoint(0, 0));
    EXPECT_TRUE(SameImage(f.picSaved->Picture(), expected));
    EXPECT_FALSE(SameImage(f.picQuestion->Image(), expected)) << "the frame is drawn around the piece";
    EXPECT_TRUE(SameImage(f.picCropped->Image(), White(ViewW, ViewH))) << "the viewport is plain white again";

    // The first move after a crop lifts the piece and leaves white.
    f.cmdDown_Click();
    QImage moved = White(ViewW, ViewH);
    Blit(moved, 317, 225, shot, 100, 100, 200, 133);  // 3368 twips -> pixel 225
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), moved));
}

// Two windows get the same paste and frame, one is centred and the other cropped. Only equality is
// checked, so the placement itself rests on the crop test above.
TEST_F(CaptureEditsTest, CenterIsCrop) {
    Open(Desktop());
    DrawFrame(f, 2400, 900, 6000, 3300);
    f.cmdCenter_Click();
    frmAddNewQuestion g;
    g.Form_Load();
    Paste(g, shot);
    DrawFrame(g, 2400, 900, 6000, 3300);
    g.cmdCrop_Click();
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), g.picQuestion->Picture()));
    EXPECT_TRUE(SameImage(f.picQuestion->Image(), g.picQuestion->Image()));
    EXPECT_EQ(f.FrameX1, g.FrameX1);
    EXPECT_EQ(f.FrameY1, g.FrameY1);
}

TEST_F(CaptureEditsTest, CropOfAFrameWiderThanTheViewportClips) {
    Open(Desktop());
    DrawFrame(f, 1500, 1500, 15000, 3000);  // 900 x 100 pixels
    f.cmdCrop_Click();
    // cx = (12495 - 13500) / 2 = -502.5 -> -502 twips (pixel -33); cy = 3517.5 -> 3518 (pixel 235).
    EXPECT_EQ(f.FrameX1, -502);
    // Halves go to the even neighbour: 3517.5 becomes 3518 but -502.5 becomes -502. Plain rounding
    // away from zero would give -503.
    EXPECT_EQ(f.FrameY1, 3518);
    QImage expected = White(ViewW, ViewH);
    // The piece is 900 pixels wide on a canvas of 833, so 33 columns are lost on the left and 34
    // on the right, while FrameX1 stays negative.
    Blit(expected, -33, 235, shot, 100, 100, 900, 100);
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), expected));
}

TEST_F(CaptureEditsTest, ZeroSizedFrameStopsCropAndMoves) {
    Open(Pattern(900, 600));
    DrawFrame(f, 1500, 1500, 1500, 3000);  // a line: zero width
    EXPECT_TRUE(f.FrameShown);
    f.cmdCrop_Click();
    // The drag did leave a frame showing, so it is the crop that dismisses it along with its
    // controls. Comparing Image() as well proves that no outline remains.
    EXPECT_FALSE(f.FrameShown);
    EXPECT_TRUE(f.fraPictureControls->isHidden());
    EXPECT_TRUE(SameImage(f.picQuestion->Image(), shot));
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), shot));
}

// One move near an edge of the view: the scroll values before it, the frame, the handler to call
// and the scroll values wanted after it, all in twips.
struct ViewCase {
    const char* name;
    int hValue, vValue;
    std::int32_t x1, y1, x2, y2;  // the frame
    void (frmAddNewQuestion::*move)();
    int expectH, expectV;
};

TEST_F(CaptureEditsTest, MovedFrameIsKeptInView) {
    // Canvas 2000 x 1500 pixels = 30000 x 22500 twips; viewport 12495 x 8535.
    const ViewCase cases[] = {
        {"down", 0, 0, 1500, 7500, 3000, 8500, &frmAddNewQuestion::cmdDown_Click, 0, 8600 - 8535},
        {"up", 0, 3000, 1500, 2000, 3000, 4000, &frmAddNewQuestion::cmdUp_Click, 0, 1900},
        {"right", 0, 0, 11000, 1500, 12450, 3000, &frmAddNewQuestion::cmdRight_Click, 12550 - 12495, 0},
        {"left", 3000, 0, 2500, 1500, 4000, 3000, &frmAddNewQuestion::cmdMoveLeft_Click, 2400, 0},
    };
    const QImage big = Pattern(2000, 1500);
    // Each case has its own window, so no scroll position carries over. Going down, the bottom
    // edge reaches 8600, which is 65 past the view, so the view scrolls by just 65. Going up, the
    // top edge reaches 1900, above the scroll value of 3000, so the view goes back to 1900.
    for (const auto& c : cases) {
        frmAddNewQuestion g;
        g.Form_Load();
        Paste(g, big);
        g.HScroll->setValue(c.hValue);
        g.VScroll->setValue(c.vValue);
        DrawFrame(g, c.x1, c.y1, c.x2, c.y2);
        (g.*c.move)();
        EXPECT_EQ(g.HScroll->value(), c.expectH) << c.name;
        EXPECT_EQ(g.VScroll->value(), c.expectV) << c.name;
        // The canvas shifts against the scroll value, in rounded pixels: 65 twips down gives y =
        // -4.
        EXPECT_EQ(g.picQuestion->pos(), QPoint(Px(-c.expectH), Px(-c.expectV))) << c.name;
    }
}
