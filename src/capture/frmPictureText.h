#pragma once
// The text dialog of the add-question window: the teacher types one line of text and picks its
// font; the options act at once on the canvas's font and on the sample line. "Add Text" hands the
// text over in modMain::OverlayText.
#include <QDialog>

class PictureBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class frmPictureText : public QDialog {
public:
    // canvas: the add-question window's canvas, whose font the options set.
    explicit frmPictureText(PictureBox& canvas, QWidget* parent = nullptr);

    void Form_Load();

    void optArial_Click();
    void optCalibri_Click();
    void optCourier_Click();
    void optCourierNew_Click();
    void optMSSansSerif_Click();
    void optTimesNewRoman_Click();
    void optVerdana_Click();
    void chkBold_Click();
    void chkItalic_Click();
    void chkUnderline_Click();
    void lstFontSize_Click();
    void cmdAddText_Click();
    void txtText_KeyPress(int keyAscii);
    void cmdCancel_Click();

    QGroupBox* fraFont;
    QRadioButton* optArial;
    QRadioButton* optCalibri;
    QRadioButton* optCourier;
    QRadioButton* optCourierNew;
    QRadioButton* optMSSansSerif;
    QRadioButton* optTimesNewRoman;
    QRadioButton* optVerdana;
    QGroupBox* fraFontStyle;
    QCheckBox* chkBold;
    QCheckBox* chkItalic;
    QCheckBox* chkUnderline;
    QGroupBox* fraFontSize;
    QListWidget* lstFontSize;
    QPushButton* cmdAddText;
    QPushButton* cmdCancel;
    QLabel* lblTextToAdd;
    QLineEdit* txtText;
    QLabel* lblSample;

private:
    void BuildControls();
    void ConnectHandlers();
    void SetFontName(QRadioButton* option);
    void ShowSampleFont();

    PictureBox& canvas_;
};
