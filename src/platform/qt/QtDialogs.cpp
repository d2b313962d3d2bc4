#include "platform/qt/QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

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

MsgResult QtDialogs::MsgBox(const std::string& text, MsgButtons buttons, const std::string& title,
                            MsgIcon icon) {
    QMessageBox box(ToQt(icon), title.empty() ? QStringLiteral("Quizloom") : Q(title), Q(text),
                    QMessageBox::NoButton, parent_);
    box.setTextFormat(Qt::PlainText);  // names in messages are shown as typed, never as markup
    if (buttons == MsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? MsgResult::Yes : MsgResult::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MsgResult::OK;
}

std::string QtDialogs::InputBox(const std::string& prompt, const std::string& title,
                                const std::string& preset) {
    bool ok = false;
    QString answer = QInputDialog::getText(parent_, Q(title), Q(prompt), QLineEdit::Normal,
                                           Q(preset), &ok);
    return ok ? answer.toStdString() : std::string();
}

std::optional<std::string> QtDialogs::PasswordBox(const std::string& prompt, const std::string& title) {
    bool ok = false;
    QString answer = QInputDialog::getText(parent_, Q(title), Q(prompt), QLineEdit::Password, QString(), &ok);
    if (!ok) return std::nullopt;
    return answer.toStdString();
}

std::string QtDialogs::GetOpenFileName(const std::string& title, const std::string& folder,
                                       const std::string& filter) {
    return QFileDialog::getOpenFileName(parent_, Q(title), Q(folder), Q(filter)).toStdString();
}

std::string QtDialogs::GetSaveFileName(const std::string& title, const std::string& folder,
                                       const std::string& presetName, const std::string& filter) {
    QString start = QDir(Q(folder)).filePath(Q(presetName));
    QString selected;
    const std::string chosen = QFileDialog::getSaveFileName(parent_, Q(title), start, Q(filter), &selected).toStdString();
    selectedSaveFilter_ = selected.toStdString();
    return chosen;
}

void QtDialogs::ShowModal(QDialog& dialog) {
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
