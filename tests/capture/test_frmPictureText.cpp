// The text dialog and the text it prints on the canvas.
#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "CaptureTestSupport.h"
#include "ScriptedDialogs.h"
#include "TestFolder.h"
#include "WidgetFit.h"
#include "capture/frmPictureText.h"
#include "store/modMain.h"

using namespace capture_test;

namespace {

// Runs the text dialog against a bare canvas and then inside the add-question window, and checks
// what each leaves behind. Form_Load puts a plain starting font on the canvas and clears
// modMain::OverlayText; the options then write straight to the canvas font and the sample label,
// while accepting the dialog stores the trimmed text in OverlayText. That global outlives a
// dialog, so the tests call Form_Load before they use one. The later fixture opens the dialog
// through cmdText_Click with a scripted handler and compares pixels of the resulting picture, with
// positions given in twips at 15 to the pixel.
class frmPictureTextTest : public ::testing::Test {
protected:
    // Members are built from top to bottom and destroyed in reverse, so the folder outlasts the
    // rest. The canvas also outlives the dialogs, which are locals of the tests and work on it by
    // reference.
    TestFolder tf;
    ScriptedDialogs dialogs;
    PictureBox canvas;
};

// Push buttons, radio buttons and check boxes share the first branch through QAbstractButton. The
// text is copied because remove() edits in place, and it drops each '&', so a doubled one would
// vanish too. Group titles come back unstripped, and another kind of widget gives an empty string.
QString CaptionOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return QString(b->text()).remove('&');  // without its mnemonic
    if (auto* l = qobject_cast<QLabel*>(w)) return QString(l->text()).remove('&');
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    return {};
}

// Pixels clearly darker than the background in a region.
int DarkPixels(const QImage& img, QRect r) {
    int n = 0;
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128) ++n;
    return n;
}

}  // namespace

TEST_F(frmPictureTextTest, ControlsHaveTheirCaptionsAndTwipGeometry) {
    frmPictureText d(canvas);
    d.Form_Load();
    EXPECT_EQ(d.windowTitle(), "Create Text");
    EXPECT_EQ(d.size(), QSize(12375 / 15, 6210 / 15));
    // Equal minimum and maximum sizes mean the user cannot resize the dialog, which suits its
    // fixed positions.
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    // Positions and sizes are in twips and relative to the widget's parent, so an option's numbers
    // count from its frame and not from the dialog. A null caption skips the caption check.
    struct Case {
        const char* name;
        const char* caption;
        int l, t, w, h;
    };
    const Case cases[] = {
        {"fraFont", "Font", 360, 240, 2415, 3135},
        {"optArial", "Arial", 240, 240, 1935, 495},
        {"optCalibri", "Calibri", 240, 600, 1935, 495},
        {"optCourier", "Courier", 240, 960, 1935, 495},
        {"optCourierNew", "Courier New", 240, 1320, 1935, 495},
        {"optMSSansSerif", "MS Sans Serif", 240, 1680, 1935, 495},
        {"optTimesNewRoman", "Times New Roman", 240, 2040, 1935, 495},
        {"optVerdana", "Verdana", 240, 2400, 1935, 495},
        {"fraFontStyle", "Font Style", 3000, 240, 2415, 3135},
        {"chkBold", "Bold", 240, 360, 1575, 375},
        {"chkItalic", "Italic", 240, 720, 1575, 495},
        {"chkUnderline", "Underline", 240, 1200, 1575, 375},
        {"fraFontSize", "Font Size", 5760, 240, 2415, 3135},
        {"lstFontSize", nullptr, 120, 360, 2175, 2595},
        {"cmdAddText", "Add Text", 9120, 1080, 2055, 975},
        {"cmdCancel", "Cancel", 9120, 2400, 2055, 975},
        {"lblTextToAdd", "Text to Add:", 480, 3960, 2055, 255},
        {"txtText", nullptr, 1440, 3840, 9855, 405},
        {"lblSample", "Sample Message", 1080, 4680, 10335, 1335},
    };
    for (const auto& c : cases) {
        auto* w = d.findChild<QWidget*>(c.name);
        // An assertion and not an expectation, because the widget is dereferenced below; a missing
        // name ends the test here.
        ASSERT_NE(w, nullptr) << c.name;
        const QRect part(c.l / 15, c.t / 15, c.w / 15, c.h / 15);
        // At its nominal 2055 twips the caption would run from pixel 32 to 168, across a box that
        // starts at 1440 / 15 = 96. So the box may move its left edge while its right edge stays
        // at 96 + 657 - 1 = 752, and the caption's width is left open.
        if (w == d.txtText) {
            // It gives up room at its left where the caption beside it needs more.
            EXPECT_EQ(w->geometry().right(), part.right());
            EXPECT_EQ(w->y(), part.y());
            EXPECT_EQ(w->height(), part.height());
            EXPECT_GE(w->x(), d.lblTextToAdd->x() + WidgetFit::TextWidth(d.lblTextToAdd, "Text to Add:") + 4);
        } else if (w == d.lblTextToAdd) {
            EXPECT_EQ(w->pos(), part.topLeft());
            EXPECT_EQ(w->height(), part.height());
            EXPECT_LT(w->geometry().right(), d.txtText->x());
        } else if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)) {
            // Options closer than they are tall give up their overlap; their captions stay put.
            EXPECT_EQ(w->x(), part.x()) << c.name;
            EXPECT_EQ(w->width(), part.width()) << c.name;
            EXPECT_LE(w->height(), part.height()) << c.name;
            EXPECT_LE(std::abs(w->geometry().center().y() - part.center().y()), 1) << c.name;
        } else {
            EXPECT_EQ(w->geometry(), part) << c.name;
        }
        if (c.caption) {
            EXPECT_EQ(CaptionOf(w), QString(c.caption)) << c.name;
        }
    }
    // The parents matter to the table above: the same numbers under another parent would put the
    // option elsewhere on screen.
    EXPECT_EQ(d.optArial->parentWidget(), d.fraFont);
    EXPECT_EQ(d.chkBold->parentWidget(), d.fraFontStyle);
    EXPECT_EQ(d.lstFontSize->parentWidget(), d.fraFontSize);
    // Row i holds the size 6 + 2 * i, from 6 in row 0 to 40 in row 17. Other tests choose sizes by
    // row and depend on this order.
    QStringList sizes;
    for (int i = 0; i < d.lstFontSize->count(); ++i) sizes << d.lstFontSize->item(i)->text();
    EXPECT_EQ(sizes, (QStringList{"6", "8", "10", "12", "14", "16", "18", "20", "22", "24", "26", "28", "30", "32",
                                  "34", "36", "38", "40"}));
}

TEST_F(frmPictureTextTest, EveryOpeningStartsPlainMSSansSerifTen) {
    // Each value differs from the starting font, so a setting that Form_Load failed to reset would
    // show up below.
    canvas.Font() = CanvasFont{"Verdana", 30, true, true, true};
    modMain::OverlayText = "left over";
    frmPictureText d(canvas);
    // Ticked before loading, to prove that the reset reaches the controls as well as the canvas.
    d.chkBold->setChecked(true);
    d.Form_Load();
    EXPECT_EQ(modMain::OverlayText, "");
    EXPECT_EQ(canvas.Font().Name, "MS Sans Serif");
    EXPECT_EQ(canvas.Font().Size, 10);
    EXPECT_FALSE(canvas.Font().Bold);
    EXPECT_FALSE(canvas.Font().Italic);
    EXPECT_FALSE(canvas.Font().Underline);
    EXPECT_TRUE(d.optMSSansSerif->isChecked());
    EXPECT_FALSE(d.chkBold->isChecked());
    EXPECT_EQ(d.lstFontSize->currentItem()->text(), "10");
    EXPECT_EQ(d.lblSample->font().family(), StandInFamily("MS Sans Serif"));
    EXPECT_FALSE(d.lblSample->font().bold());
}

TEST_F(frmPictureTextTest, OptionsSetTheCanvasAndTheSample) {
    frmPictureText d(canvas);
    d.Form_Load();
    // MS Sans Serif stands last because it is already chosen on opening; clicked first, it would
    // pass without any change of font.
    const std::pair<QRadioButton*, const char*> options[] = {
        {d.optArial, "Arial"},           {d.optCalibri, "Calibri"},
        {d.optCourier, "Courier"},       {d.optCourierNew, "Courier New"},
        {d.optTimesNewRoman, "Times New Roman"}, {d.optVerdana, "Verdana"},
        {d.optMSSansSerif, "MS Sans Serif"},
    };
    for (const auto& [option, name] : options) {
        option->click();
        EXPECT_EQ(canvas.Font().Name, QString(name));
        EXPECT_EQ(d.lblSample->font().family(), StandInFamily(name)) << name;
    }
    d.chkBold->click();
    d.chkItalic->click();
    d.chkUnderline->click();
    EXPECT_TRUE(canvas.Font().Bold);
    EXPECT_TRUE(canvas.Font().Italic);
    EXPECT_TRUE(canvas.Font().Underline);
    EXPECT_TRUE(d.lblSample->font().bold());
    EXPECT_TRUE(d.lblSample->font().italic());
    EXPECT_TRUE(d.lblSample->font().underline());
    // A second click clears the box, so the style has to follow the box in both directions.
    d.chkItalic->click();
    EXPECT_FALSE(canvas.Font().Italic);
    // Row 9 is 6 + 2 * 9 = 24 points. The sample's font is set in pixels: 24 * 96 / 72 = 32 at 96
    // dots to the inch.
    d.lstFontSize->setCurrentRow(9);
    EXPECT_EQ(canvas.Font().Size, 24);
    EXPECT_EQ(d.lblSample->font().pixelSize(), 32);
}

TEST_F(frmPictureTextTest, MissingFontsFallBackToInstalledStandIns) {
    // The stand-ins this machine has (Liberation, Carlito, DejaVu); a name that is installed stays.
    for (const char* name : {"Arial", "Calibri", "Courier", "Courier New", "MS Sans Serif", "Times New Roman", "Verdana"}) {
        const QString family = StandInFamily(name);
        EXPECT_TRUE(QFontDatabase::hasFamily(family)) << name << " -> " << family.toStdString();
    }
    // The named replacement is checked only where the real font is absent, since an installed one
    // is used under its own name.
    if (!QFontDatabase::hasFamily("Times New Roman")) {
        EXPECT_EQ(StandInFamily("Times New Roman"), "Liberation Serif");
    }
    if (!QFontDatabase::hasFamily("Calibri")) {
        EXPECT_EQ(StandInFamily("Calibri"), "Carlito");
    }
}

TEST_F(frmPictureTextTest, BlankTextIsMissingAndTrimmedTextIsAccepted) {
    frmPictureText d(canvas);
    d.Form_Load();
    // Shown without running modally, so that the test keeps control. Without this isVisible()
    // would be false from the start and could not tell a refused text from an accepted one.
    d.show();
    d.txtText->setText("    ");
    d.cmdAddText->click();
    // Must hold before the first message is read by index.
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0],
              (RecordedMessage{"Please enter the text you would like to add.", "Missing Text", MsgButtons::OK}));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.txtText->text(), "    ");
    EXPECT_EQ(modMain::OverlayText, "");

    d.txtText->setText("  x = 5  ");
    // Return in the text box has to do the work of Add Text. sendEvent delivers the key before it
    // returns, so the outcome can be read right after it. Only the outer blanks go: those around
    // the equals sign stay.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(d.txtText, &enter);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(modMain::OverlayText, "x = 5");
}

// Printing on the canvas through the add-question window ------------------------------------

namespace {

class CaptureTextTest : public ::testing::Test {
protected:
    // The order counts: the form is loaded, then gets a picture, then a frame on it, whose top
    // left corner is where text will be printed.
    void SetUp() override {
        f.Form_Load();
        Paste(f, White(600, 400));
        DrawFrame(f, 1500, 1500, 6000, 4500);  // corner at pixel (100, 100)
    }
    // Opens "Enter Text", lets act work inside the dialog.
    void EnterText(std::function<void(frmPictureText&)> act) {
        dialogs.OnModal([act](QDialog& d) { act(dynamic_cast<frmPictureText&>(d)); });
        f.cmdText_Click();
    }
    // Static, so that lambdas which capture nothing can call it.
    static void Type(frmPictureText& d, const char* text) {
        d.txtText->setText(text);
        d.cmdAddText->click();
    }
    TestFolder tf;
    ScriptedDialogs dialogs;
    frmAddNewQuestion f;
};

}  // namespace

TEST_F(CaptureTextTest, CancelAfterChangingTheFontDrawsNothing) {
    // Taken with the frame showing, so the comparison below covers the frame as well as the
    // picture.
    const QImage before = f.picQuestion->Image();
    EnterText([](frmPictureText& d) {
        d.optTimesNewRoman->click();
        d.chkBold->click();
        // The text is filled in so that an empty OverlayText afterwards proves Cancel ignored it,
        // not that there was nothing to take.
        d.txtText->setText("not wanted");
        d.cmdCancel->click();
    });
    EXPECT_EQ(modMain::OverlayText, "");
    EXPECT_TRUE(SameImage(f.picQuestion->Image(), before));
    EXPECT_TRUE(f.FrameShown) << "the frame stays as it was";
    EXPECT_FALSE(f.fraPictureControls->isHidden());
    // The font set in the dialog stays on the canvas after Cancel.
    EXPECT_EQ(f.picQuestion->Font().Name, "Times New Roman");
    EXPECT_TRUE(f.picQuestion->Font().Bold);
}

TEST_F(CaptureTextTest, TextIsPrintedInBlackRightOfTheFramesCorner) {
    EnterText([](frmPictureText& d) { Type(d, "Label 42"); });
    const QImage pic = f.picQuestion->Picture();
    EXPECT_GT(DarkPixels(pic, QRect(100, 100, 150, 20)), 20) << "text right of and below the corner";
    EXPECT_EQ(DarkPixels(pic, QRect(0, 0, 600, 100)), 0) << "nothing above the corner";
    EXPECT_EQ(DarkPixels(pic, QRect(0, 0, 100, 400)), 0) << "nothing left of the corner";
    // Ten points are about 13 pixels at 96 dots to the inch, so a single line starting at 100 ends
    // well above 130.
    EXPECT_EQ(DarkPixels(pic, QRect(100, 130, 500, 270)), 0) << "one line of a 10 point font";
    // Black ink on the white picture: no other colour appears.
    int other = 0;
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x) {
            // The mask drops the alpha byte, leaving pure black or pure white as the accepted
            // values. Smoothed letter edges would be grey and count as other.
            const QRgb p = pic.pixel(x, y) & 0xFFFFFF;
            if (p != 0 && p != 0xFFFFFF) ++other;
        }
    EXPECT_EQ(other, 0);
    EXPECT_FALSE(f.FrameShown);
    EXPECT_TRUE(f.fraPictureControls->isHidden());
    EXPECT_TRUE(SameImage(f.picQuestion->Image(), pic)) << "no frame is drawn again";
    EXPECT_TRUE(SameImage(f.picSaved->Picture(), pic));
}

TEST_F(CaptureTextTest, BackgroundShowsBetweenTheLetters) {
    frmAddNewQuestion g;
    g.Form_Load();
    // On a white picture, cells filled with white could not be told from untouched background; a
    // pattern reveals them.
    const QImage shot = Pattern(600, 400);
    Paste(g, shot);
    DrawFrame(g, 1500, 1500, 6000, 4500);
    dialogs.OnModal([](QDialog& d) { Type(dynamic_cast<frmPictureText&>(d), "o o"); });
    g.cmdText_Click();
    const QImage pic = g.picQuestion->Picture();
    int unchanged = 0, changed = 0;
    // The area is 30 x 18 = 540 pixels, so the letters may change fewer than half of them, 269 at
    // most.
    for (int y = 100; y < 118; ++y)
        for (int x = 100; x < 130; ++x) (pic.pixel(x, y) == shot.pixel(x, y) ? unchanged : changed)++;
    EXPECT_GT(changed, 10);
    EXPECT_GT(unchanged, changed) << "the letters' cells are not filled";
}

TEST_F(CaptureTextTest, BlanksAroundTheTextAreNotDrawn) {
    EnterText([](frmPictureText& d) { Type(d, "   Hello   "); });
    // A second window with the same picture and frame gives the reference print, so equal images
    // mean that the outer blanks did not shift the text either.
    frmAddNewQuestion g;
    g.Form_Load();
    Paste(g, White(600, 400));
    DrawFrame(g, 1500, 1500, 6000, 4500);
    dialogs.OnModal([](QDialog& d) { Type(dynamic_cast<frmPictureText&>(d), "Hello"); });
    g.cmdText_Click();
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), g.picQuestion->Picture()));
}

TEST_F(CaptureTextTest, FontOptionsChangeThePrintedText) {
    EnterText([](frmPictureText& d) { Type(d, "Wide words"); });
    const int plain = DarkPixels(f.picQuestion->Picture(), QRect(100, 100, 500, 300));
    frmAddNewQuestion g;
    g.Form_Load();
    Paste(g, White(600, 400));
    DrawFrame(g, 1500, 1500, 6000, 4500);
    dialogs.OnModal([](QDialog& d) {
        auto& t = dynamic_cast<frmPictureText&>(d);
        t.chkBold->click();
        t.lstFontSize->setCurrentRow(7);  // 20 points
        Type(t, "Wide words");
    });
    g.cmdText_Click();
    const QImage big = g.picQuestion->Picture();
    // Doubling the size from 10 to 20 points gives about four times the inked area, and bold adds
    // more. The factor 3 leaves room for rounding to pixels.
    EXPECT_GT(DarkPixels(big, QRect(100, 100, 500, 300)), 3 * plain);
    EXPECT_GT(DarkPixels(big, QRect(100, 118, 500, 20)), 0) << "a 20 point line is taller than a 10 point one";
}

TEST_F(CaptureTextTest, TextSurvivesALaterCrop) {
    EnterText([](frmPictureText& d) { Type(d, "Keep me"); });
    const QImage withText = f.picQuestion->Picture();
    // Printing took the first frame away, so the crop needs a new one.
    DrawFrame(f, 1200, 1200, 4500, 2100);  // pixels (80, 80), 220 x 60, holding the text
    f.cmdCrop_Click();
    // cx = (12495 - 3300) / 2 = 4597.5 -> 4598 (pixel 307); cy = (8535 - 900) / 2 = 3817.5 -> 3818 (pixel 255).
    QImage expected = White(ViewW, ViewH);
    Blit(expected, 307, 255, withText, 80, 80, 220, 60);
    EXPECT_TRUE(SameImage(f.picQuestion->Picture(), expected));
    // The crop moves its contents by 307 - 80 = 227 and 255 - 80 = 175 pixels, so text printed at
    // (100, 100) now starts at (327, 275).
    EXPECT_GT(DarkPixels(f.picQuestion->Picture(), QRect(327, 275, 150, 20)), 20);
}

// Every caption whole and nothing overlapping, with the sample in the largest size and boldest
// style the dialog offers.
TEST(CaptureFit, TextDialog) {
    TestFolder tf;
    ScriptedDialogs dialogs;
    PictureBox canvas;
    frmPictureText d(canvas);
    d.Form_Load();
    d.show();
    // Lets the pending show and layout events run before widgets are measured.
    QApplication::processEvents();
    WidgetFit::ExpectScaleTook(d);
    EXPECT_TRUE(WidgetFit::Fits(d));
    // The caption keeps a gap of its own to the box.
    EXPECT_GE(d.txtText->x() - (d.lblTextToAdd->x() + WidgetFit::TextWidth(d.lblTextToAdd, "Text to Add:")), 4);
    d.optTimesNewRoman->click();
    d.chkBold->click();
    // The last row is 40 points, the largest size in the list.
    d.lstFontSize->setCurrentRow(d.lstFontSize->count() - 1);
    EXPECT_TRUE(WidgetFit::Fits(d));
}

// The dialog opens with the text box taking the keys: typing a text with blanks neither chooses
// another font nor loses its characters.
TEST_F(frmPictureTextTest, TypingAtOnceGoesIntoTheTextBox) {
    frmPictureText d(canvas);
    d.Form_Load();
    d.show();
    // Keyboard focus needs an active window, and the events must be processed before focusWidget()
    // can report it.
    d.activateWindow();
    QApplication::processEvents();
    // Keys go to whichever widget has the focus; sent to txtText directly, they would arrive even
    // if an option had it. A blank pressed on a focused radio button would choose that option,
    // which is why the typed text contains some.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClicks(focus, "A label here");
    EXPECT_EQ(d.txtText->text(), "A label here");
    EXPECT_TRUE(d.optMSSansSerif->isChecked());
    EXPECT_EQ(canvas.Font().Name, "MS Sans Serif");
}
