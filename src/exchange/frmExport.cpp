#include "exchange/frmExport.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <cctype>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "platform/AsciiCase.h"
#include "platform/Dialogs.h"
#include "platform/qt/BusyWindow.h"
#include "platform/qt/Controls.h"
#include "exchange/AnkiPackage.h"
#include "exchange/ArchiveExport.h"
#include "exchange/ExchangeArchive.h"
#include "exchange/MoodleXml.h"
#include "platform/Paths.h"
#include "platform/SafeName.h"
#include "store/modMain.h"
#include "platform/Tr.h"

namespace fs = std::filesystem;
using namespace modMain;
using Controls::MakeButton;
using Controls::MakeLabel;

namespace {
// The assessment box shows a long name's start with an ellipsis (the whole name in its tooltip and
// list) instead of cutting it off mid-word at the box's edge.
class ElidingCombo final : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect text = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, text.width());
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

std::string Capitalized(std::string text) {
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// The progress labels as cZip drives them, and the progress window over the window, which has
// the steps, runs the pending events and has the Cancel button. Should the window go meanwhile,
// the labels are left alone.
class LabelProgress : public IZipProgress {
public:
    LabelProgress(QLabel* back, QLabel* face, IProgress& window) : back_(back), face_(face), window_(window) {}
    double BackWidth() const override { return back_ ? back_->width() : 0; }
    void SetFaceWidth(double width) override {
        if (face_) face_->resize(static_cast<int>(width + 0.5), face_->height());
    }
    void SetFaceCaption(const std::string& caption) override {
        if (face_) face_->setText(QString::fromStdString(caption));
    }
    void SetProgress(std::int64_t done, std::int64_t total) override { window_.SetProgress(done, total); }
    void ProcessPendingEvents() override { window_.ProcessPendingEvents(); }
    bool CancelRequested() const override { return window_.CancelRequested(); }

private:
    QPointer<QLabel> back_;
    QPointer<QLabel> face_;
    IProgress& window_;
};
}  // namespace

frmExport::frmExport(QWidget* parent) : ChildWindow(parent) {
    setObjectName("frmExport");
    lblAssessment = MakeLabel(this, "lblAssessment", Tr("frmExport", "&Assessment to Export:"), {24, 24, 360, 20});
    cboAssessment = new ElidingCombo(this);
    cboAssessment->setObjectName("cboAssessment");
    cboAssessment->setEditable(false);
    cboAssessment->setGeometry(24, 48, 360, 26);
    cboAssessment->view()->setTextElideMode(Qt::ElideNone);
    connect(cboAssessment, &QComboBox::currentTextChanged, cboAssessment, &QWidget::setToolTip);
    lblAssessment->setBuddy(cboAssessment);
    cmdExport = MakeButton(this, "cmdExport", Tr("frmExport", "&Export"), {400, 47, 100, 28});
    lblMessage =
        MakeLabel(this, "lblMessage", Tr("frmExport", "Exporting may take a couple of minutes."), {24, 88, 476, 20});
    lblBack = MakeLabel(this, "lblBack", QString(), {24, 120, 476, 22});
    lblBack->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblBack->setStyleSheet("background-color: white;");
    lblFace = MakeLabel(this, "lblFace", QString(), {24, 120, 0, 22});
    lblFace->setAlignment(Qt::AlignCenter);
    lblFace->setStyleSheet("background-color: #1e5aa8; color: white;");
    ShowProgress(false);

    connect(cboAssessment, &QComboBox::currentIndexChanged, this, [this](int) { cboAssessment_Click(); });
    connect(cmdExport, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
}

void frmExport::Form_Load() {
    cboAssessment->blockSignals(true);
    cboAssessment->clear();
    cboAssessment->blockSignals(false);
    ShowProgress(false);
    LoadAssessmentInfo();
    if (AssessmentList.Empty()) cmdExport->setEnabled(false);
    else FillAssessmentList();
}

void frmExport::LoadAssessmentInfo() { ShowMessages(LoadAssessmentList()); }

void frmExport::FillAssessmentList() {
    cboAssessment->blockSignals(true);
    for (const AssessmentRec& a : AssessmentList)
        cboAssessment->addItem(QString::fromStdString(a.AssessmentName), a.AssessmentNum);
    cboAssessment->setCurrentIndex(-1);
    cboAssessment->blockSignals(false);
    cboAssessment->setCurrentIndex(0);  // runs cboAssessment_Click
}

void frmExport::cboAssessment_Click() {
    if (cboAssessment->currentIndex() >= 0) CurrentAssessmentNum = cboAssessment->currentData().toInt();
    if (CurrentAssessmentNum > 0) ShowMessages(LoadCurrentAssessment());
}

void frmExport::cmdExport_Click() {
    // The packing's progress steps run pending events, which may close this window.
    const QPointer<frmExport> alive(this);
    // The record files are written and the archive is packed in a folder of this run's own,
    // removed on every way out; the export folder is only where the save dialog starts.
    std::optional<Exchange::PrivateFolder> work;
    try {
        work.emplace(Paths::ProgramFolder());
        const std::string name = cboAssessment->currentText().toStdString();
        Exchange::ArchiveExport exporter(name, TopicList, SubtopicList, QuestionList, work->Path());
        // Every picture is checked as an import checks it before the teacher is asked anything:
        // an archive that an import refuses may be the teacher's only copy.
        const Exchange::ArchiveExport::Problem problem = exporter.Prepare();
        if (problem.kind == Exchange::ArchiveExport::Problem::Kind::Picture) {
            ShowPictureNotPacked(problem.why);
            UnloadMe();
            return;
        }
        if (problem) {
            MsgBox(Tr::Of("Exchange", Exchange::TooLargeMessage).S() + "\n" + Capitalized(problem.why) + ".",
                   Tr("frmExport", "Export Error"));
            return;
        }
        const std::string archive = AskArchivePath();
        if (archive.empty()) {
            ShowProgress(false);
            return;
        }
        // The dialog asked about replacing; the store and the picture folder are never the archive.
        if (const std::string refusal = Paths::OutputRefusal(archive, true); !refusal.empty()) {
            MsgBox(refusal, Tr("frmExport", "Export Error"));
            ShowProgress(false);
            return;
        }
        if (chosenType_ == Moodle::kExtension) {
            WriteMoodleFile(archive);
            return;
        }
        bool packed = false;
        {
            // No second export from inside the first; a Cancel is a failure without a message.
            BusyWindow busy(*this, Tr("frmExport", "Packing the archive..."));
            ShowProgress(true);
            LabelProgress progress(lblBack, lblFace, busy.Progress());
            try {
                if (chosenType_ == Anki::Extension) {
                    // The package is made of its own entries, in a folder of its own beside the staging.
                    const fs::path folder = work->Path() / "anki";
                    fs::create_directory(folder);
                    Anki::WritePackage({name, TopicList, SubtopicList, QuestionList}, folder, archive, progress);
                } else {
                    exporter.Pack(archive, progress);
                }
                packed = true;
            } catch (const ZipError& e) {
                if (e.Refused()) {  // a picture saved again since the check
                    ShowPictureNotPacked(e.what());
                    if (alive) UnloadMe();
                    return;
                }
                ShowPackingFailure(e);
            } catch (const WorkCancelled&) {
            }
        }
        if (packed) MsgBox(Tr("frmExport", "Export was successful."), Tr("frmExport", "Export Complete"));
        if (alive) {
            cmdExport->setEnabled(true);
            ShowProgress(false);
        }
    } catch (const Anki::UnusablePicture&) {
        // Found while the package was made: what the archive's check says of a missing picture.
        MsgBox(Tr("frmExport",
                  "Export was aborted because one of the questions is missing a picture file.  "
                  "Please go to Manage Assessments and delete that question."),
               Tr("frmExport", "File Missing"));
        ExportAborted = true;
        if (alive) UnloadMe();
    } catch (const std::system_error& e) {
        ShowStagingFailure(Exchange::IsWriteError(e.code()));
        if (alive) {
            cmdExport->setEnabled(true);
            ShowProgress(false);
        }
    } catch (const std::exception&) {
        ShowStagingFailure(false);
        if (alive) {
            cmdExport->setEnabled(true);
            ShowProgress(false);
        }
    }
}

void frmExport::ShowStagingFailure(bool writeFailed) {
    if (writeFailed)
        MsgBox(Tr::Of("Exchange", Exchange::CannotWriteMessage), Tr("frmExport", "Export Error"));
    else
        MsgBox(Tr("frmExport", "There was an error creating this export file."), Tr("frmExport", "Export Error"));
}

void frmExport::ShowPackingFailure(const ZipError& failure) {
    ShowMessages(failure.ToShow());
}

void frmExport::ShowPictureNotPacked(std::string why) {
    MsgBox(Tr("frmExport",
              "Export was aborted because one of the questions is missing a picture file.  "
              "Please go to Manage Assessments and delete that question.\n%1.")(Capitalized(std::move(why))),
           Tr("frmExport", "File Missing"));
    ExportAborted = true;
}

std::string frmExport::AskArchivePath() {
    // The export folder is the teacher's place for archives: the dialog starts there.
    std::error_code made;
    fs::create_directories(Paths::ExportFolder(), made);
    // The dialog would read a quoted part of the name as the file name: offer a safe name.
    std::string preset = SafeName::FileStem(cboAssessment->currentText().toStdString());
    if (preset.empty()) preset = "Export";
    // Further types of other programs' files follow the archive, the default.
    // The types as the dialog shows them, in the program's language; the one chosen is told by them.
    const std::string zipType = Tr("frmExport", "Zip Files (*.zip)");
    const std::string ankiType = Tr::Of("Anki", Anki::FileFilter);
    const std::string moodleType = Tr::Of("Moodle", Moodle::kFileType);
    std::string path = Dialogs().GetSaveFileName(Tr("frmExport", "Save As"), Paths::ExportFolder().string(), preset,
                                                 zipType + ";;" + ankiType + ";;" + moodleType);
    if (path.empty()) return path;
    const std::string ext = AsciiCase::Lower(fs::path(path).extension().string());
    // What is written: the type the name's extension says, or else the type chosen in the dialog.
    const std::string chosen = Dialogs().SelectedSaveFilter();
    if (ext == Anki::Extension || ext == Moodle::kExtension) chosenType_ = ext;
    else if (ext != ".zip" && chosen == ankiType)
        chosenType_ = Anki::Extension;
    else if (ext != ".zip" && chosen == moodleType)
        chosenType_ = Moodle::kExtension;
    else chosenType_ = ".zip";
    if (ext == chosenType_) return path;
    // The dialog asked about the name as typed; the name with the extension may be another file.
    path += chosenType_;
    std::error_code ec;
    if (fs::exists(path, ec) &&
        !AskYesNo(Tr("frmExport", "%1 already exists.\nDo you want to replace it?")(fs::path(path).filename()),
                  Tr("frmExport", "Confirm Save As")))
        return std::string();
    return path;
}

void frmExport::ShowProgress(bool visible) {
    lblBack->setVisible(visible);
    lblFace->setVisible(visible);
    if (!visible) {
        lblFace->resize(0, lblFace->height());
        lblFace->clear();
    }
}
