#include "platform/qt/QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QAbstractButton>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QPushButton>
#include <QProgressDialog>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <limits>

#include "platform/Progress.h"
#include "platform/Tr.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

QMessageBox::Icon ToQt(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The progress window of long work. It shows itself when the work has lasted a second (sooner
// when Qt reckons it will last longer than that), and is modal then: only its Cancel button takes
// input. Until it shows, the events that run at each step are all but the person's input, so the
// window keeps repainting while nothing can start a second action or close the window under the
// work.
class ProgressWindow : public IProgress {
public:
    static constexpr int kShowAfterMs = 1000;

    ProgressWindow(const std::string& text, QWidget* over) : dialog_(new QProgressDialog(over)) {
        dialog_->setObjectName("ProgressWindow");
        dialog_->setWindowTitle(QStringLiteral("Quizloom"));
        dialog_->setLabelText(Q(text));
        dialog_->setCancelButtonText(Tr("ProgressWindow", "Cancel"));
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumDuration(kShowAfterMs);
        dialog_->setRange(0, 0);
        dialog_->setValue(0);  // starts the clock that shows the window
    }
    ~ProgressWindow() override {
        if (dialog_) {
            dialog_->hide();
            delete dialog_.data();
        }
    }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    void SetProgress(std::int64_t done, std::int64_t total) override {
        if (!dialog_) return;
        // The bar counts in int: a longer count is scaled down.
        const std::int64_t limit = std::numeric_limits<int>::max();
        const std::int64_t scale = total > limit ? total / limit + 1 : 1;
        const int maximum = static_cast<int>(std::max<std::int64_t>(total, 0) / scale);
        if (dialog_->maximum() != maximum) dialog_->setMaximum(maximum);
        const int value = static_cast<int>(std::clamp<std::int64_t>(done / scale, 0, maximum));
        if (value != dialog_->value()) dialog_->setValue(value);
    }
    void ProcessPendingEvents() override {
        if (dialog_ && dialog_->isVisible()) QCoreApplication::processEvents();
        else QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    bool CancelRequested() const override { return !dialog_ || dialog_->wasCanceled(); }

private:
    QPointer<QProgressDialog> dialog_;  // goes with the window it is over
};
}  // namespace

std::unique_ptr<IProgress> QtDialogs::OpenProgress(const std::string& text, QWidget* over) {
    return std::make_unique<ProgressWindow>(text, over ? over : Asker());
}

QWidget* QtDialogs::Asker() const {
    // The modal window in front (Add New Question, a dialog of its own) asked, else the window
    // the teacher works in; the frame when nothing is active (at start-up).
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return parent_;
}

MsgResult QtDialogs::MsgBox(const std::string& text, MsgButtons buttons, const std::string& title,
                            MsgIcon icon) {
    QMessageBox box(ToQt(icon), title.empty() ? QStringLiteral("Quizloom") : Q(title), Q(text),
                    QMessageBox::NoButton, Asker());
    box.setTextFormat(Qt::PlainText);  // names in messages are shown as typed, never as markup
    // A short message would make the box narrower than its title, which the title bar then cuts:
    // room for the title in a bold title font beside the window's buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont bold = box.font();
        bold.setBold(true);
        const int titleWidth = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + 120;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    if (buttons == MsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // Escape and the close button answer neither: a button of their own that is never shown.
        QPushButton* dismiss = box.addButton(QMessageBox::Cancel);
        dismiss->hide();
        box.setEscapeButton(dismiss);
        box.exec();
        if (box.clickedButton() == box.button(QMessageBox::Yes)) return MsgResult::Yes;
        if (box.clickedButton() == box.button(QMessageBox::No)) return MsgResult::No;
        return MsgResult::Dismissed;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MsgResult::OK;
}

std::string QtDialogs::InputBox(const std::string& prompt, const std::string& title,
                                const std::string& preset) {
    bool ok = false;
    QString answer = QInputDialog::getText(Asker(), Q(title), Q(prompt), QLineEdit::Normal,
                                           Q(preset), &ok);
    return ok ? answer.toStdString() : std::string();
}

std::optional<std::string> QtDialogs::PasswordBox(const std::string& prompt, const std::string& title) {
    bool ok = false;
    QString answer = QInputDialog::getText(Asker(), Q(title), Q(prompt), QLineEdit::Password, QString(), &ok);
    if (!ok) return std::nullopt;
    return answer.toStdString();
}

std::string QtDialogs::GetOpenFileName(const std::string& title, const std::string& folder,
                                       const std::string& filter) {
    return QFileDialog::getOpenFileName(Asker(), Q(title), Q(folder), Q(filter)).toStdString();
}

std::string QtDialogs::GetSaveFileName(const std::string& title, const std::string& folder,
                                       const std::string& presetName, const std::string& filter) {
    QString start = QDir(Q(folder)).filePath(Q(presetName));
    QString selected;
    const std::string chosen = QFileDialog::getSaveFileName(Asker(), Q(title), start, Q(filter), &selected).toStdString();
    selectedSaveFilter_ = selected.toStdString();
    return chosen;
}

void QtDialogs::ShowModal(QDialog& dialog) {
    // A window made without a parent is still owned by the one that opened it, so the desktop
    // keeps it in front of that window.
    if (!dialog.parentWidget()) {
        if (QWidget* asker = Asker(); asker && asker != &dialog) {
            dialog.winId();
            asker->window()->winId();
            dialog.windowHandle()->setTransientParent(asker->window()->windowHandle());
        }
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
}

void QtDialogs::SetWaitCursor(bool on) {
    if (on) {
        // Qt stacks override cursors, so only the outermost request sets one: on, on, off, off
        // takes the depth through 1, 2, 1, 0 and restores once, at the end. An off at depth 0 is
        // ignored.
        if (waitDepth_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (waitDepth_ > 0 && --waitDepth_ == 0) {
        QApplication::restoreOverrideCursor();
    }
}
