/*
 * Lets the user type a line of text and style it, with the canvas's own font as the working state:
 * an option writes its setting there, and the sample line is then redrawn from that font. The
 * constructor builds the controls and connects them; Form_Load must run before the dialog is
 * shown, because it clears the last result and puts font and controls into a known start state.
 * The text leaves through modMain::OverlayText, which is filled only when a non-blank text is
 * accepted, so an empty value tells the caller that nothing is to be added.
 */
#include "platform/qt/FormFont.h"
#include "capture/frmPictureText.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "platform/Blanks.h"
#include "platform/Dialogs.h"
#include "capture/PictureBox.h"
#include "platform/qt/Controls.h"
#include "platform/qt/Twips.h"
#include "store/modMain.h"
#include "platform/Tr.h"

using Twips::Place;
using Controls::MakeControl;

// The dialog keeps a reference to the canvas, so the canvas must outlive it. Controls are built
// before handlers are connected, since connecting uses the control pointers.
frmPictureText::frmPictureText(PictureBox& canvas, QWidget* parent) : QDialog(parent), canvas_(canvas) {
    setObjectName("frmPictureText");
    setWindowTitle(Tr("frmPictureText", "Create Text"));
    // CustomizeWindowHint switches off the default title bar hints, so the title and the close
    // button have to be asked for by name.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Twips::ToPx(12375), Twips::ToPx(6210));
    UseFormFont(*this);
    BuildControls();
    ConnectHandlers();
}

void frmPictureText::BuildControls() {
    // Positions are in twips and relative to the parent: a button at 240 in this group, itself at
    // 360, starts 600 from the dialog's left edge. Sharing the group as parent also makes the
    // radio buttons exclude one another.
    fraFont = MakeControl<QGroupBox>(this, "fraFont", Tr("frmPictureText", "Font"), 360, 240, 2415, 3135);
    // The font captions do not go through Tr, because SetFontName uses the caption itself as the
    // font name.
    optArial = MakeControl<QRadioButton>(fraFont, "optArial", "Arial", 240, 240, 1935, 495);
    optCalibri = MakeControl<QRadioButton>(fraFont, "optCalibri", "Calibri", 240, 600, 1935, 495);
    optCourier = MakeControl<QRadioButton>(fraFont, "optCourier", "Courier", 240, 960, 1935, 495);
    optCourierNew = MakeControl<QRadioButton>(fraFont, "optCourierNew", "Courier New", 240, 1320, 1935, 495);
    optMSSansSerif = MakeControl<QRadioButton>(fraFont, "optMSSansSerif", "MS Sans Serif", 240, 1680, 1935, 495);
    optTimesNewRoman = MakeControl<QRadioButton>(fraFont, "optTimesNewRoman", "Times New Roman", 240, 2040, 1935, 495);
    optVerdana = MakeControl<QRadioButton>(fraFont, "optVerdana", "Verdana", 240, 2400, 1935, 495);

    fraFontStyle =
        MakeControl<QGroupBox>(this, "fraFontStyle", Tr("frmPictureText", "Font Style"), 3000, 240, 2415, 3135);
    chkBold = MakeControl<QCheckBox>(fraFontStyle, "chkBold", Tr("frmPictureText", "&Bold"), 240, 360, 1575, 375);
    chkItalic = MakeControl<QCheckBox>(fraFontStyle, "chkItalic", Tr("frmPictureText", "&Italic"), 240, 720, 1575, 495);
    chkUnderline =
        MakeControl<QCheckBox>(fraFontStyle, "chkUnderline", Tr("frmPictureText", "&Underline"), 240, 1200, 1575, 375);

    fraFontSize = MakeControl<QGroupBox>(this, "fraFontSize", Tr("frmPictureText", "Font Size"), 5760, 240, 2415, 3135);
    lstFontSize = new QListWidget(fraFontSize);
    lstFontSize->setObjectName("lstFontSize");
    lstFontSize->setAccessibleName(Tr("frmPictureText", "Font Size"));
    Place(lstFontSize, 120, 360, 2175, 2595);
    // Fills the list with 6, 8, 10 and so on up to 40. Form_Load looks up the entry "10" and takes
    // the first match unchecked, so that size must stay in the list.
    for (int size = 6; size <= 40; size += 2) lstFontSize->addItem(QString::number(size));

    cmdAddText = Controls::MakeButton(this, "cmdAddText", Tr("frmPictureText", "&Add Text"), 9120, 1080, 2055, 975);
    cmdCancel = Controls::MakeButton(this, "cmdCancel", Tr("frmPictureText", "&Cancel"), 9120, 2400, 2055, 975);
    lblTextToAdd =
        MakeControl<QLabel>(this, "lblTextToAdd", Tr("frmPictureText", "&Text to Add:"), 480, 3960, 2055, 255);
    txtText = new QLineEdit(this);
    txtText->setObjectName("txtText");
    Place(txtText, 1440, 3840, 9855, 405);
    // The buddy makes the caption's Alt+T shortcut move the focus to the text box.
    lblTextToAdd->setBuddy(txtText);
    lblSample = MakeControl<QLabel>(this, "lblSample", Tr("frmPictureText", "Sample Message"), 1080, 4680, 10335, 1335);
    // The buttons stand 360 apart but are 495 tall, so as placed each overlaps the next by 135
    // twips.
    FormFont::SeparateStacked(
        {optArial, optCalibri, optCourier, optCourierNew, optMSSansSerif, optTimesNewRoman, optVerdana});
    FormFont::SeparateStacked({chkBold, chkItalic, chkUnderline});
    // The caption keeps a gap to its box whatever the desktop's font and scale.
    FormFont::FitLabelsBeside({lblTextToAdd}, {txtText}, 6);
}

void frmPictureText::ConnectHandlers() {
    const std::pair<QRadioButton*, void (frmPictureText::*)()> options[] = {
        {optArial, &frmPictureText::optArial_Click},
        {optCalibri, &frmPictureText::optCalibri_Click},
        {optCourier, &frmPictureText::optCourier_Click},
        {optCourierNew, &frmPictureText::optCourierNew_Click},
        {optMSSansSerif, &frmPictureText::optMSSansSerif_Click},
        {optTimesNewRoman, &frmPictureText::optTimesNewRoman_Click},
        {optVerdana, &frmPictureText::optVerdana_Click},
    };
    for (const auto& [option, handler] : options) {
        // A change of choice makes two buttons emit toggled, the one going off and the one going
        // on; only the latter may set the font. The handler is captured by value because the
        // options array is gone once this method returns.
        connect(option, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on) (this->*handler)();
        });
    }
    connect(chkBold, &QCheckBox::toggled, this, [this] { chkBold_Click(); });
    connect(chkItalic, &QCheckBox::toggled, this, [this] { chkItalic_Click(); });
    connect(chkUnderline, &QCheckBox::toggled, this, [this] { chkUnderline_Click(); });
    connect(lstFontSize, &QListWidget::currentRowChanged, this, [this] { lstFontSize_Click(); });
    connect(cmdAddText, &QPushButton::clicked, this, [this] { cmdAddText_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(txtText, &QLineEdit::returnPressed, this, [this] { txtText_KeyPress(13); });
}

// Must run before each showing. The direct handler calls at the end leave the canvas font at MS
// Sans Serif, size 10, with bold, italic and underline off.
void frmPictureText::Form_Load() {
    modMain::OverlayText = "";
    // The controls are set quietly and each handler runs once, so the canvas and the sample
    // start plain whatever the previous opening left.
    for (QObject* o : std::initializer_list<QObject*>{optMSSansSerif, chkBold, chkItalic, chkUnderline, lstFontSize}) {
        o->blockSignals(true);
    }
    // A different button that goes off here is not muted, but it reports false, which the lambda
    // in ConnectHandlers ignores.
    optMSSansSerif->setChecked(true);
    chkBold->setChecked(false);
    chkItalic->setChecked(false);
    chkUnderline->setChecked(false);
    const auto ten = lstFontSize->findItems("10", Qt::MatchExactly);
    lstFontSize->setCurrentItem(ten.first());
    for (QObject* o : std::initializer_list<QObject*>{optMSSansSerif, chkBold, chkItalic, chkUnderline, lstFontSize}) {
        o->blockSignals(false);
    }
    optMSSansSerif_Click();
    chkBold_Click();
    chkItalic_Click();
    chkUnderline_Click();
    lstFontSize_Click();
    // Typing goes into the text box; a blank typed on the first option would choose Arial.
    txtText->setFocus();
}

void frmPictureText::SetFontName(QRadioButton* option) {
    canvas_.Font().Name = option->text();
    ShowSampleFont();
}

// Reads the font back from the canvas, not from the controls, so the sample shows all settings
// made so far together.
void frmPictureText::ShowSampleFont() {
    CanvasFont sample = canvas_.Font();
    lblSample->setFont(sample.ToQFont());
}

void frmPictureText::optArial_Click() { SetFontName(optArial); }
void frmPictureText::optCalibri_Click() { SetFontName(optCalibri); }
void frmPictureText::optCourier_Click() { SetFontName(optCourier); }
void frmPictureText::optCourierNew_Click() { SetFontName(optCourierNew); }
void frmPictureText::optMSSansSerif_Click() { SetFontName(optMSSansSerif); }
void frmPictureText::optTimesNewRoman_Click() { SetFontName(optTimesNewRoman); }
void frmPictureText::optVerdana_Click() { SetFontName(optVerdana); }

void frmPictureText::chkBold_Click() {
    canvas_.Font().Bold = chkBold->isChecked();
    ShowSampleFont();
}

void frmPictureText::chkItalic_Click() {
    canvas_.Font().Italic = chkItalic->isChecked();
    ShowSampleFont();
}

void frmPictureText::chkUnderline_Click() {
    canvas_.Font().Underline = chkUnderline->isChecked();
    ShowSampleFont();
}

void frmPictureText::lstFontSize_Click() {
    const QListWidgetItem* item = lstFontSize->currentItem();
    // Without a current row the font keeps the size it had.
    if (!item) return;
    canvas_.Font().Size = item->text().toInt();
    ShowSampleFont();
}

// Blanks at both ends are cut before the check, so a text of blanks alone counts as missing and
// the dialog stays open. An empty text must not be handed over, since cmdText_Click takes it for a
// cancel.
void frmPictureText::cmdAddText_Click() {
    const std::string text = Blanks::Trim(txtText->text().toStdString());
    if (text.empty()) {
        MsgBox(Tr("frmPictureText", "Please enter the text you would like to add."),
               Tr("frmPictureText", "Missing Text"));
        return;
    }
    modMain::OverlayText = text;
    accept();
}

// 13 is the carriage return, which the returnPressed connection passes in, so Enter in the text
// box acts like the Add Text button.
void frmPictureText::txtText_KeyPress(int keyAscii) {
    if (keyAscii == 13) cmdAddText_Click();
}

// OverlayText stays empty as Form_Load left it. Font settings already chosen remain on the canvas
// until the next Form_Load resets them.
void frmPictureText::cmdCancel_Click() { reject(); }
