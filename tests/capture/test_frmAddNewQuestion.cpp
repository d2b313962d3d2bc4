// The add-question window: its controls, topic and subtopic choices, paste, scroll bars and the
// selection frame drawn with the mouse.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <set>
#include <string>

#include "CaptureTestSupport.h"
#include "ScriptedDialogs.h"
#include "TestFolder.h"
#include "WidgetFit.h"
#include "store/modMain.h"

using namespace capture_test;

namespace {

// One row of the geometry table. Positions and sizes are in twips, 15 to a pixel, and are relative
// to the widget's parent, so cmdCrop's 240, 360 is pixel (16, 24) inside the group box rather than
// inside the window.
struct ControlCase {
    const char* name;
    const char* caption;  // nullptr: not checked
    int left, top, width, height;
};

// Tries the three captioned widget types in turn and gives an empty string for anything else. The
// text is copied before '&' is removed because remove() changes the string in place. A group box
// title is returned as it stands, so a mnemonic there would show up as a difference.
QString CaptionOf(QWidget* w) {
    if (auto* b = qobject_cast<QPushButton*>(w)) return QString(b->text()).remove('&');  // without its mnemonic
    if (auto* l = qobject_cast<QLabel*>(w)) return QString(l->text()).remove('&');
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    return {};
}

// googletest builds a new fixture for each test, so every window test starts with its own folder
// and its own recorded messages. Members are destroyed in reverse order: dialogs goes before tf.
class frmAddNewQuestionTest : public ::testing::Test {
protected:
    TestFolder tf{true, true};
    ScriptedDialogs dialogs;
};

}  // namespace

// Walks a table of designed positions and compares it with the live widgets after Form_Load. The
// window is not shown here, so what is measured is the geometry the form has set by itself.
TEST_F(frmAddNewQuestionTest, ControlsHaveTheirCaptionsAndTwipGeometry) {
    frmAddNewQuestion f;
    f.Form_Load();
    EXPECT_EQ(f.windowTitle(), "Add New Question");
    // 19065 x 9570 twips are 1271 x 638 pixels.
    EXPECT_EQ(f.size(), QSize(19065 / 15, 9570 / 15));
    EXPECT_EQ(f.maximumSize(), f.size());  // never larger than the layout
    const ControlCase cases[] = {
        {"lblTopic", "Topic:", 240, 915, 735, 375},
        {"cboTopics", nullptr, 960, 840, 4095, 315},
        {"lblSubTopic", "Subtopic:", 240, 1470, 735, 375},
        {"cboSubtopics", nullptr, 960, 1395, 4095, 315},
        {"lblAnswer", "Answer:", 240, 1995, 735, 375},
        {"txtAnswer", nullptr, 960, 1875, 3975, 375},
        {"cmdNewTopic", "New Topic and Subtopic", 960, 240, 2295, 375},
        {"cmdNewSubtopic", "New Subtopic", 3360, 240, 1455, 375},
        {"cmdSave", "Save", 1200, 2640, 1455, 735},
        {"cmdCancel", "Cancel", 3000, 2640, 1455, 735},
        {"fraPictureControls", "Picture Controls", 120, 3840, 4935, 4455},
        {"cmdCrop", "Crop", 240, 360, 1455, 735},
        {"cmdErase", "Erase", 1800, 360, 1455, 735},
        {"cmdText", "Enter Text", 3360, 360, 1455, 735},
        {"cmdUp", "Move Up", 1680, 1560, 1455, 735},
        {"cmdMoveLeft", "Move Left", 240, 2520, 1455, 735},
        {"cmdCenter", "Center", 1920, 2640, 1095, 495},
        {"cmdRight", "Move Right", 3240, 2520, 1455, 735},
        {"cmdDown", "Move Down", 1680, 3600, 1455, 735},
        {"picCropped", nullptr, 5520, 240, 12495, 8535},
        {"picQuestion", nullptr, 0, 0, 12495, 8535},
        {"VScroll", nullptr, 17880, 240, 255, 8535},
        {"HScroll", nullptr, 5520, 8760, 12495, 255},
        {"cmdPaste", "Paste Screenshot", 3480, 8640, 1455, 735},
        {"lblPrintScreen", "Type PrintScreen on keyboard for screen capture", 5160, 9120, 4335, 375},
        {"lblHelp", "Click and hold to draw frames around what you want to edit", 11160, 9120, 5055, 375},
    };
    // Where the desktop's font needs more room for a caption, a label grows to the right and the
    // box beside it gives up room at its left; a button grows to the left. Tops and heights stay.
    const std::set<std::string> fitted{"lblTopic", "lblSubTopic", "lblAnswer", "lblPrintScreen", "lblHelp"};
    // These keep their right edge and may start further right than designed, except cmdPaste,
    // which may start further left. A name must not stand in both sets, since the loop looks at
    // fitted first.
    const std::set<std::string> givesLeft{"cboTopics", "cboSubtopics", "txtAnswer", "cmdPaste"};
    for (const auto& c : cases) {
        // The lookup goes by objectName through all descendants, so renaming a widget's object
        // breaks the table even if the member keeps its name. The assertion stops the test before
        // a null pointer is used.
        auto* w = f.findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        // The table's values divide evenly by 15, so nothing is lost here: cboTopics at 960, 840
        // with 4095 x 315 becomes (64, 56) with 273 x 21 pixels.
        const QRect part(c.left / 15, c.top / 15, c.width / 15, c.height / 15);
        if (fitted.count(c.name)) {
            EXPECT_EQ(w->x(), part.x()) << c.name;
            // Only a lower bound is checked, because the width needed depends on the font of the
            // machine the test runs on.
            EXPECT_GE(w->width(), WidgetFit::TextWidth(w, CaptionOf(w))) << c.name;
        } else if (givesLeft.count(c.name)) {
            EXPECT_EQ(w->geometry().right(), part.right()) << c.name;
            // A choice box gives room to its label, so it may not start left of its designed
            // place. The paste button grows to the left instead, and its limit is the window's
            // edge at 0.
            EXPECT_GE(w->x(), c.name == std::string("cmdPaste") ? 0 : part.x()) << c.name;
        } else {
            EXPECT_EQ(w->geometry(), part) << c.name;
        }
        if (c.caption) {
            EXPECT_EQ(CaptionOf(w), QString(c.caption)) << c.name;
        }
        EXPECT_EQ(w->y(), part.y()) << c.name;
        EXPECT_EQ(w->height(), part.height()) << c.name;
    }
    // The three boxes stay aligned.
    EXPECT_EQ(f.cboSubtopics->x(), f.cboTopics->x());
    // Each label needs a different width, so the boxes can only line up if they share one left
    // edge that suits the widest label.
    EXPECT_EQ(f.txtAnswer->x(), f.cboTopics->x());
    // Moves and crops sit inside the group, the canvas inside the viewport.
    EXPECT_EQ(f.cmdCrop->parentWidget(), f.fraPictureControls);
    EXPECT_EQ(f.picQuestion->parentWidget(), f.picCropped);
    // isHidden() is asked rather than isVisible(): the window has not been shown, so isVisible()
    // would be false for every child and would tell nothing about the form's own choice.
    EXPECT_TRUE(f.fraPictureControls->isHidden());
    EXPECT_TRUE(f.HScroll->isHidden());
    EXPECT_TRUE(f.VScroll->isHidden());
    // The scroll bars count in twips, so a single step of 100 is a little under 7 pixels and a
    // page of 500 about 33.
    EXPECT_EQ(f.HScroll->singleStep(), 100);
    EXPECT_EQ(f.HScroll->pageStep(), 500);
    EXPECT_EQ(f.VScroll->singleStep(), 100);
    EXPECT_EQ(f.VScroll->pageStep(), 500);
}

// Topics 10 (subtopics 100, 101), 11 (none), 12 (subtopic 120), in list order.
static void SetCatalogue() {
    // The lists belong to modMain and not to a window, so whatever they hold is replaced here
    // before a form reads them. Call this before Form_Load.
    modMain::TopicList.Clear();
    modMain::SubtopicList.Clear();
    // Naming std::pair in the first element fixes the element type of the braced list; the later
    // elements convert to it. The tuple list below works the same way.
    for (auto [id, name] : {std::pair{10, "Fractions"}, {11, "Empty"}, {12, "Geometry"}}) {
        TopicRec t;
        t.TopicID = id;
        t.Topic = name;
        modMain::TopicList.Append(t);
    }
    for (auto [topic, num, name] : {std::tuple{10, 100, "Adding"}, {10, 101, "Halves"}, {12, 120, "Angles"}}) {
        SubtopicRec s;
        s.TopicID = topic;
        s.SubtopicNum = num;
        s.Subtopic = name;
        modMain::SubtopicList.Append(s);
    }
}

// Gives the texts in display order, so a comparison with a list checks the content, the order and
// the number of entries at once.
static QStringList Entries(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

// Topic 11 has no subtopic and is dropped from the box, which shifts the rows: row 1 is topic 12,
// Geometry. Code that used the row as an index into TopicList would pick the wrong topic.
TEST_F(frmAddNewQuestionTest, TopicsWithoutSubtopicsAreNotOfferedAndFirstEntriesAreChosen) {
    SetCatalogue();
    // Both flags are set beforehand so that finding them false afterwards shows that Form_Load
    // resets them, and not that they were false all along.
    modMain::QuestionSaved = true;
    modMain::CatalogueChanged = true;
    frmAddNewQuestion f;
    f.Form_Load();
    EXPECT_EQ(Entries(f.cboTopics), (QStringList{"Fractions", "Geometry"}));
    EXPECT_EQ(f.cboTopics->currentText(), "Fractions");
    EXPECT_EQ(f.SelectedTopicID, 10);
    EXPECT_EQ(Entries(f.cboSubtopics), (QStringList{"Adding", "Halves"}));
    EXPECT_EQ(f.cboSubtopics->currentText(), "Adding");
    EXPECT_FALSE(modMain::QuestionSaved);
    EXPECT_FALSE(modMain::CatalogueChanged);
    EXPECT_EQ(f.txtAnswer->text(), "");

    // Choosing another topic refills the subtopics.
    f.cboTopics->setCurrentIndex(1);
    // The row has to be set before the handler is called, since SelectedTopicID and the subtopic
    // list are expected to follow the new row.
    f.cboTopics_Click();
    EXPECT_EQ(f.SelectedTopicID, 12);
    EXPECT_EQ(Entries(f.cboSubtopics), (QStringList{"Angles"}));
    EXPECT_EQ(f.cboSubtopics->currentText(), "Angles");
}

// The selection handed to the constructor takes effect in Form_Load, once the boxes are filled.
// The subtopic is looked for among those of the selected topic, which is why the second window,
// asking for 101 under topic 12, ends on Angles.
TEST_F(frmAddNewQuestionTest, ManageSelectionIsPreselected) {
    SetCatalogue();
    ManageSelection sel;
    sel.TopicID = 10;
    sel.SubtopicNum = 101;
    frmAddNewQuestion f(sel);
    f.Form_Load();
    EXPECT_EQ(f.cboTopics->currentText(), "Fractions");
    EXPECT_EQ(f.cboSubtopics->currentText(), "Halves");

    // A subtopic that the chosen topic does not have falls back to the first entry.
    ManageSelection other;
    other.TopicID = 12;
    other.SubtopicNum = 101;
    frmAddNewQuestion g(other);
    g.Form_Load();
    EXPECT_EQ(g.cboTopics->currentText(), "Geometry");
    EXPECT_EQ(g.cboSubtopics->currentText(), "Angles");
}

// With a key present twice, the later entry wins. The topic box holds Fractions, Geometry and
// Fractions again, as Empty is left out, so the chosen row is 2. Its subtopics are found by
// TopicID 10, and of the two entries numbered 101 the second is chosen.
TEST_F(frmAddNewQuestionTest, TheLastEntryWithTheKeyIsChosen) {
    SetCatalogue();
    TopicRec dup;
    dup.TopicID = 10;
    dup.Topic = "Fractions again";
    modMain::TopicList.Append(dup);
    SubtopicRec sdup;
    sdup.TopicID = 10;
    sdup.SubtopicNum = 101;
    sdup.Subtopic = "Halves again";
    modMain::SubtopicList.Append(sdup);
    ManageSelection sel;
    sel.TopicID = 10;
    sel.SubtopicNum = 101;
    frmAddNewQuestion f(sel);
    f.Form_Load();
    EXPECT_EQ(f.cboTopics->currentIndex(), 2);
    EXPECT_EQ(f.cboTopics->currentText(), "Fractions again");
    EXPECT_EQ(f.cboSubtopics->currentText(), "Halves again");
}

// SetCatalogue is not called, so there is nothing to offer. Index -1 is how QComboBox reports that
// no entry is current; code reading the choice must allow for it.
TEST_F(frmAddNewQuestionTest, EmptyCatalogueLeavesBothBoxesWithoutAChoice) {
    frmAddNewQuestion f;
    f.Form_Load();
    EXPECT_EQ(f.cboTopics->count(), 0);
    EXPECT_EQ(f.cboTopics->currentIndex(), -1);
    EXPECT_EQ(f.cboSubtopics->currentIndex(), -1);
}

// Paste ------------------------------------------------------------------------------------

TEST_F(frmAddNewQuestionTest, PasteWithoutAPictureShowsItsMessageAndKeepsTheCanvas) {
    frmAddNewQuestion f;
    f.Form_Load();
    // A picture is pasted first so that there is something the failed paste could destroy.
    Paste(f, Pattern(100, 80));
    const QImage before = f.picQuestion->Picture();
    // The clipboard takes ownership of the mime data in setMimeData, so it must not be deleted
    // here.
    auto* text = new QMimeData;
    text->setText("no picture here");
    QApplication::clipboard()->setMimeData(text);
    // Clearing here makes the count below cover the second paste alone. The size is then asserted,
    // not just expected, because element 0 is read next.
    dialogs.ClearMessages();
    f.cmdPaste_Click();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0],
              (RecordedMessage{"A question needs to be copied before it can be pasted.", "Paste Error", MsgButtons::OK}));
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), before));
}

TEST_F(frmAddNewQuestionTest, SmallPictureGivesAWhiteViewportSizedCanvasWithoutScrollBars) {
    frmAddNewQuestion f;
    f.Form_Load();
    const QImage shot = Pattern(300, 200);
    Paste(f, shot);
    // The viewport is 12495 x 8535 twips, or 833 x 569 pixels. A smaller picture goes to the
    // top-left corner and the rest stays white, so the canvas never shrinks below the viewport.
    QImage expected = White(ViewW, ViewH);
    Blit(expected, 0, 0, shot, 0, 0, 300, 200);
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), expected));
    // Picture() is what has been committed and Image() what is displayed. Without a selection
    // frame the two are equal, and picSaved starts out with the same pixels.
    EXPECT_TRUE(SameImage(f.picQuestion->Image(), expected));
    EXPECT_TRUE(SameImage(f.picSaved->Picture(), expected));
    EXPECT_EQ(f.picQuestion->ScaleWidth(), 12495);
    EXPECT_EQ(f.picQuestion->ScaleHeight(), 8535);
    EXPECT_TRUE(f.HScroll->isHidden());
    EXPECT_TRUE(f.VScroll->isHidden());
    EXPECT_EQ(f.picQuestion->pos(), QPoint(0, 0));
}

TEST_F(frmAddNewQuestionTest, LargePictureShowsScrollBarsWithTheSizeDifferenceAsMaximum) {
    frmAddNewQuestion f;
    f.Form_Load();
    Paste(f, Pattern(1000, 700));
    EXPECT_FALSE(f.HScroll->isHidden());
    EXPECT_FALSE(f.VScroll->isHidden());
    // The maximum is the part of the canvas that does not fit, in twips: (1000 - 833) * 15 = 2505
    // across and (700 - 569) * 15 = 1965 down. At that value the canvas's far edge meets the
    // viewport's.
    EXPECT_EQ(f.HScroll->maximum(), (1000 - ViewW) * 15);
    EXPECT_EQ(f.VScroll->maximum(), (700 - ViewH) * 15);
    EXPECT_EQ(f.HScroll->minimum(), 0);

    // Scrolling moves the canvas inside the viewport; a new paste puts it back at the top-left.
    f.HScroll->setValue(1500);
    f.VScroll->setValue(300);
    // The canvas moves against the scroll direction and in pixels: 1500 / 15 = 100 to the left and
    // 300 / 15 = 20 up.
    EXPECT_EQ(f.picQuestion->pos(), QPoint(-100, -20));
    Paste(f, Pattern(900, 600, 5));
    EXPECT_EQ(f.HScroll->value(), 0);
    EXPECT_EQ(f.VScroll->value(), 0);
    EXPECT_EQ(f.picQuestion->pos(), QPoint(0, 0));
    EXPECT_EQ(f.HScroll->maximum(), (900 - ViewW) * 15);

    // Only one direction larger: only that bar.
    Paste(f, Pattern(900, 100));
    EXPECT_FALSE(f.HScroll->isHidden());
    EXPECT_TRUE(f.VScroll->isHidden());
}

// The clipboard holds just a file URL and no image data, so the paste has to load the file itself.
// PNG is lossless, which allows an exact pixel comparison.
TEST_F(frmAddNewQuestionTest, ImageFileCopiedInAFileManagerIsPastedAsThatImage) {
    QTemporaryDir dir;
    const QString file = dir.filePath("shot.png");
    const QImage shot = Pattern(120, 90, 3);
    ASSERT_TRUE(shot.save(file));
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(file)});
    QApplication::clipboard()->setMimeData(data);
    frmAddNewQuestion f;
    f.Form_Load();
    f.cmdPaste_Click();
    EXPECT_TRUE(dialogs.Messages().empty());
    QImage expected = White(ViewW, ViewH);
    Blit(expected, 0, 0, shot, 0, 0, 120, 90);
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), expected));
}

TEST_F(frmAddNewQuestionTest, RealCorpusScreenshotPastes) {
    const QImage desktop(CorpusPicture("desktop-1920x1080.png").c_str());
    // QImage gives a null image when a file cannot be read, so a missing picture stops the test
    // here instead of failing later in the paste.
    ASSERT_FALSE(desktop.isNull());
    frmAddNewQuestion f;
    f.Form_Load();
    Paste(f, desktop);
    EXPECT_EQ(f.picQuestion->Picture().size(), QSize(1920, 1080));
    // (1920 - 833) * 15 = 16305 across, and (1080 - 569) * 15 = 7665 down. Both bars count in
    // twips, so a large screenshot gives maxima well above its pixel size.
    EXPECT_EQ(f.HScroll->maximum(), (1920 - ViewW) * 15);
    EXPECT_EQ(f.VScroll->maximum(), (1080 - ViewH) * 15);
}

// The frame ---------------------------------------------------------------------------------

// The displayed image is the committed picture with exactly the frame outline inverted.
static QImage WithOutline(QImage img, int x1, int y1, int x2, int y2) {
    // Both ends are included, so a frame from 100 to 160 marks 61 columns although the piece it
    // encloses is 60 wide. img is a copy; the caller's picture stays as it was.
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            if (x != x1 && x != x2 && y != y1 && y != y2) continue;
            // A frame clamped to the canvas ends at x = width or y = height, one past the last
            // pixel. That edge is skipped, so such a frame shows no line on that side.
            if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) continue;
            const QRgb p = img.pixel(x, y);
            // Each outline pixel is visited once, corners included. Inverting a corner twice would
            // give back its old colour and leave a gap in the line.
            img.setPixel(x, y, qRgb(255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p)));
        }
    return img;
}

// Gives each test a loaded window with a 1000 x 700 picture, larger than the viewport in both
// directions. SetUp runs after the base members and f are constructed, and f is destroyed before
// the dialogs and the folder it was used with.
class frmAddNewQuestionFrameTest : public frmAddNewQuestionTest {
protected:
    void SetUp() override {
        f.Form_Load();
        Paste(f, shot);
    }
    QImage shot = Pattern(1000, 700);
    frmAddNewQuestion f;
};

// The press alone brings up the picture controls; the release at the same point finds a frame
// without extent and takes them away again. The arguments are the button and the position in
// twips, so 1500 is pixel 100.
TEST_F(frmAddNewQuestionFrameTest, PressAndReleaseWithoutMovingLeavesNoFrame) {
    f.picQuestion_MouseDown(1, 1500, 1500);
    EXPECT_FALSE(f.fraPictureControls->isHidden());
    f.picQuestion_MouseUp(1, 1500, 1500);
    EXPECT_FALSE(f.FrameShown);
    EXPECT_TRUE(f.fraPictureControls->isHidden());
    EXPECT_TRUE(SameImage(f.picQuestion->Image(), shot)) << "no point of the press is left on the canvas";
}

// The corners are sorted, so FrameX1 and FrameY1 are the smaller values whatever the drawing
// direction. In pixels the drag runs from (200, 160) to (100, 60).
TEST_F(frmAddNewQuestionFrameTest, FrameDrawnFromLowerRightToUpperLeftIsNormalised) {
    DrawFrame(f, 3000, 2400, 1500, 900);
    EXPECT_TRUE(f.FrameShown);
    EXPECT_EQ(f.FrameX1, 1500);
    EXPECT_EQ(f.FrameY1, 900);
    EXPECT_EQ(f.FrameX2, 3000);
    EXPECT_EQ(f.FrameY2, 2400);
    EXPECT_TRUE(f.FreshFrame);
    EXPECT_FALSE(f.fraPictureControls->isHidden());
    EXPECT_TRUE(SameImage(f.picQuestion->Image(), WithOutline(shot, 100, 60, 200, 160)));
    // Keeping the outline out of Picture() matters because edits work on the committed picture; a
    // line in it would become part of the question.
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), shot)) << "the outline is never committed";
}

// The frame spans pixels (10, 10) to (200, 200), and the click at (400, 400) lies outside it. The
// canvas matches the pasted picture again once the second inversion has undone the first.
TEST_F(frmAddNewQuestionFrameTest, InvertDrawingTwiceRestoresThePixels) {
    DrawFrame(f, 150, 150, 3000, 3000);
    // A click outside removes the frame and starts a point; releasing it leaves nothing.
    f.picQuestion_MouseDown(1, 6000, 6000);
    f.picQuestion_MouseUp(1, 6000, 6000);
    EXPECT_TRUE(SameImage(f.picQuestion->Image(), shot));
}

// The first four values are the drag's start and end, the last four the frame expected after
// sorting and clamping, all in twips.
struct ClampCase {
    std::int32_t x1, y1, x2, y2;
    std::int32_t ex1, ey1, ex2, ey2;
};

TEST_F(frmAddNewQuestionFrameTest, FramesPastTheEdgesAreClamped) {
    // The canvas's size in twips, 15000 x 10500. A frame may reach these values themselves, one
    // past the last pixel in pixel terms.
    const std::int32_t W = 1000 * 15, H = 700 * 15;
    const ClampCase cases[] = {
        {1500, 1500, -450, 3000, 0, 1500, 1500, 3000},      // past the left edge
        {1500, 1500, 3000, -300, 1500, 0, 3000, 1500},      // past the top edge
        {1500, 1500, W + 600, 3000, 1500, 1500, W, 3000},   // past the right edge
        {1500, 1500, 3000, H + 900, 1500, 1500, 3000, H},   // past the bottom edge
        {W + 300, H + 300, -300, -300, 0, 0, W, H},         // past all four
    };
    for (const auto& c : cases) {
        // All cases share one window, so each relies on the one before having dismissed its frame.
        // The last case starts outside the canvas too, which shows that the starting point is
        // clamped as well as the end.
        DrawFrame(f, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(f.FrameX1, c.ex1);
        EXPECT_EQ(f.FrameY1, c.ey1);
        EXPECT_EQ(f.FrameX2, c.ex2);
        EXPECT_EQ(f.FrameY2, c.ey2);
        EXPECT_TRUE(SameImage(f.picQuestion->Image(), WithOutline(shot, Px(c.ex1), Px(c.ey1), Px(c.ex2), Px(c.ey2))))
            << "the outline is where the clamped frame is";
        // Dismiss it; nothing of it stays on the canvas.
        f.picQuestion_MouseDown(1, c.ex1, c.ey1);
        f.picQuestion_MouseUp(1, c.ex1, c.ey1);
        EXPECT_FALSE(f.FrameShown);
        EXPECT_TRUE(SameImage(f.picQuestion->Image(), shot));
    }
}

// A press inside the frame starts a move, as MovingFrame shows, and it is the release at the same
// point that turns it into a click. The frame must therefore survive the press and go only on
// release.
TEST_F(frmAddNewQuestionFrameTest, ClickInsideAShownFrameDismissesIt) {
    DrawFrame(f, 1500, 1500, 4500, 3000);
    f.picQuestion_MouseDown(1, 3000, 2250);
    EXPECT_TRUE(f.MovingFrame);
    f.picQuestion_MouseUp(1, 3000, 2250);
    EXPECT_FALSE(f.FrameShown);
    EXPECT_FALSE(f.MovingFrame);
    EXPECT_TRUE(f.fraPictureControls->isHidden());
    EXPECT_TRUE(SameImage(f.picQuestion->Image(), shot));
}

// What counts is where the button is released compared with where it was pressed, not whether the
// mouse moved in between. Returning to the start is treated as a click, and the drag outline drawn
// on the way has to be undone as well.
TEST_F(frmAddNewQuestionFrameTest, DragThatComesBackToItsPlaceLeavesNoOutline) {
    DrawFrame(f, 1500, 1500, 4500, 3000);
    f.picQuestion_MouseDown(1, 3000, 2250);
    f.picQuestion_MouseMove(1, 3600, 2700);
    f.picQuestion_MouseMove(1, 3000, 2250);
    f.picQuestion_MouseUp(1, 3000, 2250);
    EXPECT_FALSE(f.FrameShown);
    EXPECT_TRUE(SameImage(f.picQuestion->Image(), shot));
}

// A press of a second button while the first is held goes on with the gesture already started:
// no outline of it may be left behind on the canvas, where the next edit would commit it.
TEST_F(frmAddNewQuestionFrameTest, PressOfASecondButtonDuringAGestureLeavesNoStrayOutline) {
    // Drawing a frame: the rubber band is at (100, 100)-(200, 160) when the right button goes down.
    f.picQuestion_MouseDown(1, 1500, 1500);
    f.picQuestion_MouseMove(1, 3000, 2400);
    // The first argument of a press or release is the button concerned; in a move it is the set of
    // held buttons, so 3 means 1 and 2 together.
    f.picQuestion_MouseDown(2, 3000, 2400);
    f.picQuestion_MouseMove(3, 4500, 3000);
    // The first release completes the frame. The second, at the same place, must neither dismiss
    // it nor start anything new.
    f.picQuestion_MouseUp(1, 4500, 3000);
    f.picQuestion_MouseUp(2, 4500, 3000);
    // The second half drags this very frame, so there is no point in going on without it.
    ASSERT_TRUE(f.FrameShown);
    EXPECT_EQ(f.FrameX1, 1500);
    EXPECT_EQ(f.FrameY1, 1500);
    EXPECT_EQ(f.FrameX2, 4500);
    EXPECT_EQ(f.FrameY2, 3000);
    EXPECT_TRUE(SameImage(f.picQuestion->Image(), WithOutline(shot, 100, 100, 300, 200)));

    // Dragging it: the drag outline is away from the frame when the right button goes down.
    f.picQuestion_MouseDown(1, 3000, 2250);
    f.picQuestion_MouseMove(1, 6000, 4500);
    f.picQuestion_MouseDown(2, 6000, 4500);
    f.picQuestion_MouseMove(3, 7500, 6000);
    f.picQuestion_MouseUp(1, 7500, 6000);
    f.picQuestion_MouseUp(2, 7500, 6000);
    QImage expected = shot;
    // The grab point moves from pixel (200, 150) to (500, 400), by 300 and 250. The 200 x 100
    // piece therefore goes from (100, 100) to (400, 350), and its old place turns white.
    FillWhite(expected, 100, 100, 200, 100);
    Blit(expected, 400, 350, shot, 100, 100, 200, 100);
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), expected));
    EXPECT_TRUE(SameImage(f.picQuestion->Image(), WithOutline(expected, 400, 350, 600, 450)));
}

// Mixes two units: the release point is in twips, as the mouse handlers take it, and the expected
// corner in pixels.
struct DropCase {
    std::int32_t toX, toY;   // where the grab point is released
    int ex, ey;              // expected new top-left of the piece, pixels
};

// The piece keeps its offset to the grab point, then is clamped so that it stays whole. Released
// at (400, 300) its corner is 400 - 15 = 385, 300 - 10 = 290. Released at (995, 695) it would be
// (980, 685), but 1000 - 60 = 940 and 700 - 40 = 660 are the limits.
TEST_F(frmAddNewQuestionFrameTest, DragDropsThePieceAtTheOutlinesPlaceClamped) {
    // A 60 x 40 pixel frame at (100, 100); grabbed 15 pixels right and 10 below its corner.
    const DropCase cases[] = {
        {400 * 15, 300 * 15, 385, 290},  // inside the canvas
        {5 * 15, 5 * 15, 0, 0},          // partly above and left: to 0
        {995 * 15, 695 * 15, 940, 660},  // partly beyond right and bottom: flush with the edges
    };
    for (const auto& c : cases) {
        // A drop changes the committed picture, so each case gets a window of its own instead of
        // the fixture's f.
        frmAddNewQuestion g;
        g.Form_Load();
        Paste(g, shot);
        DrawFrame(g, 1500, 1500, 2400, 2100);
        g.picQuestion_MouseDown(1, 1725, 1650);
        // 2000 twips are 133.3 pixels, so this step falls between pixels. The drop must still land
        // exactly, which it could not if rounding from intermediate moves added up.
        g.picQuestion_MouseMove(1, 2000, 2000);
        g.picQuestion_MouseMove(1, c.toX, c.toY);
        g.picQuestion_MouseUp(1, c.toX, c.toY);
        EXPECT_EQ(g.FrameX1, c.ex * 15);
        EXPECT_EQ(g.FrameY1, c.ey * 15);
        EXPECT_TRUE(g.FrameShown);
        QImage expected = shot;
        FillWhite(expected, 100, 100, 60, 40);
        // The piece is copied from the untouched shot and not from expected, where its source area
        // has just been made white.
        Blit(expected, c.ex, c.ey, shot, 100, 100, 60, 40);
        EXPECT_TRUE(SameImage(g.picQuestion->Picture(), expected)) << c.toX << "," << c.toY;
        EXPECT_TRUE(SameImage(g.picQuestion->Image(), WithOutline(expected, c.ex, c.ey, c.ex + 60, c.ey + 40)));
    }
}

// Sends Qt events to the canvas instead of calling the handlers, which covers the conversion from
// pixels to twips: (40, 30) becomes (600, 450) and (90, 70) becomes (1350, 1050).
TEST_F(frmAddNewQuestionFrameTest, RealMouseEventsOnTheCanvasDrawAFrameInTwips) {
    f.show();
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons bs) {
        // Qt tells the button that caused an event from the buttons held after it. A move has no
        // causing button, and on release the held set is already empty. sendEvent delivers at once
        // and does not take ownership, so the event can live on the stack.
        QMouseEvent e(type, QPointF(p), f.picQuestion->mapToGlobal(QPointF(p)), b, bs, Qt::NoModifier);
        QApplication::sendEvent(f.picQuestion, &e);
    };
    send(QEvent::MouseButtonPress, {40, 30}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {90, 70}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {90, 70}, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(f.FrameShown);
    EXPECT_EQ(f.FrameX1, 600);
    EXPECT_EQ(f.FrameY1, 450);
    EXPECT_EQ(f.FrameX2, 1350);
    EXPECT_EQ(f.FrameY2, 1050);
    f.hide();
}

TEST_F(frmAddNewQuestionFrameTest, CancelClosesWithoutSaving) {
    f.show();
    f.cmdCancel->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_FALSE(modMain::QuestionSaved);
    EXPECT_EQ(QueryScalar(tf.Store(), "select count(*) from Questions"), "0");
}

// Escape does nothing: it neither closes the window nor throws away the picture, wherever the
// focus is. Only Cancel closes.
TEST_F(frmAddNewQuestionFrameTest, EscapeNeitherClosesNorDiscardsThePicture) {
    f.show();
    f.txtAnswer->setText("42");
    const QImage before = f.picQuestion->Picture();
    // The list's type is spelled out because the elements are pointers to different widget classes
    // and no common type could be deduced from them.
    for (QWidget* target : std::initializer_list<QWidget*>{&f, f.txtAnswer, f.cboTopics, f.cmdSave, f.picQuestion}) {
        SCOPED_TRACE(target->objectName().toStdString());
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        // Lets queued events run, so a close that was merely posted would be seen by the checks
        // below.
        QApplication::processEvents();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.result(), 0);
    }
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), before));
    EXPECT_EQ(f.txtAnswer->text(), "42");
    f.cmdCancel->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

// The window's close box asks before it throws away a picture or a typed answer; No keeps the
// window as it was. Cancel closes at once, as always; with nothing to lose the close box does too.
TEST_F(frmAddNewQuestionTest, CloseBoxAsksBeforeDiscardingUnsavedWork) {
    // The wording, title and buttons are compared as a whole, so a change to the message in the
    // window needs the same change here.
    const RecordedMessage question{"This question has not been saved. Close the window and discard it?",
                                   "Discard Question?", MsgButtons::YesNo};
    {
        frmAddNewQuestion f;
        f.Form_Load();
        f.show();
        // QWidget::close() returns whether the window accepted the close. No answer has been
        // scripted at this point, as no question should come up.
        EXPECT_TRUE(f.close());  // nothing to lose: no question
        EXPECT_FALSE(f.isVisible());
    }
    // Either kind of work alone must be enough to bring up the question, so each round creates
    // only one of them.
    for (const bool picture : {true, false}) {
        SCOPED_TRACE(picture ? "a pasted picture" : "a typed answer");
        dialogs.ClearMessages();
        frmAddNewQuestion f;
        f.Form_Load();
        f.show();
        if (picture) Paste(f, Pattern(300, 200));
        else f.txtAnswer->setText("3/4");
        const QImage before = f.picQuestion->Picture();
        // The answer has to be scripted before close(), which does not return until the question
        // is dealt with.
        dialogs.AnswerNo();
        EXPECT_FALSE(f.close());
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(SameImage(f.picQuestion->Picture(), before));
        EXPECT_EQ(f.txtAnswer->text(), picture ? "" : "3/4");
        dialogs.AnswerYes();
        EXPECT_TRUE(f.close());
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.result(), QDialog::Rejected);
        // Two entries, one for each attempt to close: the refused one and the accepted one.
        // Answering No must not silence the question the next time.
        EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{question, question}));
        EXPECT_FALSE(modMain::QuestionSaved);
    }
    frmAddNewQuestion f;
    f.Form_Load();
    f.show();
    Paste(f, Pattern(300, 200));
    dialogs.ClearMessages();
    f.cmdCancel->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(QueryScalar(tf.Store(), "select count(*) from Questions"), "0");
}

// Long topic and subtopic names, the picture controls and both scroll bars shown: every caption
// whole, nothing overlapping except the scroll bars laid over the viewport's edges.
TEST(CaptureFit, AddNewQuestionWithLongNames) {
    // A plain TEST has no fixture, so the folder and the scripted dialogs are created here, before
    // the window that uses them.
    TestFolder tf(true, true);
    ScriptedDialogs dialogs;
    const QString topic = "Arithmetic with whole numbers, fractions and decimals, first and second term";
    const QString subtopic = "Addition of two- and three-digit numbers with and without carrying";
    modMain::TopicList.Clear();
    modMain::SubtopicList.Clear();
    TopicRec t;
    t.TopicID = 7;
    t.Topic = topic.toStdString();
    modMain::TopicList.Append(t);
    SubtopicRec s;
    s.TopicID = 7;
    s.SubtopicNum = 70;
    s.Subtopic = subtopic.toStdString();
    modMain::SubtopicList.Append(s);
    frmAddNewQuestion f;
    f.Form_Load();
    // 1200 x 900 exceeds the 833 x 569 viewport both ways, so both scroll bars appear and the most
    // crowded layout is measured.
    Paste(f, Pattern(1200, 900));
    // The group is shown directly, without drawing a frame first, since only the space it takes
    // matters here.
    f.fraPictureControls->show();
    f.show();
    QApplication::processEvents();
    WidgetFit::ExpectScaleTook(f);
    ASSERT_TRUE(f.HScroll->isVisible() && f.VScroll->isVisible());
    EXPECT_TRUE(WidgetFit::Fits(
        f, {{{"picCropped", "VScroll"}, {"picCropped", "HScroll"}, {"VScroll", "HScroll"}}, {"picQuestion"}}));
    // The choice boxes say the whole names their width cuts.
    EXPECT_EQ(f.cboTopics->itemData(0, Qt::ToolTipRole).toString(), topic);
    // The closed box is at most 273 pixels wide and cuts long names, so its drop-down list has to
    // be wide enough to show them whole.
    EXPECT_GE(f.cboSubtopics->view()->minimumWidth(), WidgetFit::TextWidth(f.cboSubtopics->view(), subtopic));
}

TEST(CaptureFitScaled, At125And150Percent) {
    // The dot in the pattern matters: it selects the suite CaptureFit but not CaptureFitScaled, so
    // the scaled run does not start this test again. The run's output goes into the failure
    // message, as its own failures would otherwise not be seen here.
    for (const char* scale : {"1.25", "1.5"}) {
        const auto run = WidgetFit::RunScaled("CaptureFit.*", scale);
        EXPECT_EQ(run.exitCode, 0) << "at scale " << scale << ":\n" << run.output;
    }
}
