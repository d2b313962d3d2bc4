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
#include <QWindow>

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
}  // namespace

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
        if (waitDepth_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (waitDepth_ > 0 && --waitDepth_ == 0) {
        QApplication::restoreOverrideCursor();
    }
}
