#include "InfoWindow.h"

#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {
// Keeps an address box selectable while discarding every key that would change it (characters,
// Backspace, Delete, paste, cut, undo). Selection and copying still work.
class AddressGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool changes = !key->text().isEmpty() || key->matches(QKeySequence::Paste) ||
                                 key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Undo) ||
                                 key->matches(QKeySequence::Redo) || key->key() == Qt::Key_Backspace ||
                                 key->key() == Qt::Key_Delete;
            const bool allowed = key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll);
            if (changes && !allowed) {
                if (event->type() == QEvent::ShortcutOverride) event->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};
}  // namespace

InfoWindow::InfoWindow(const char* name, const char* frameName, const char* labelName, const QString& address) {
    setObjectName(name);
    frame_ = new QGroupBox(this);
    frame_->setObjectName(frameName);
    label_ = new QLabel(frame_);
    label_->setObjectName(labelName);
    label_->setWordWrap(true);
    txtLink = new QLineEdit(address, frame_);
    txtLink->setObjectName("txtLink");
    txtLink->setFont(QFont("MS Sans Serif"));
    // Not read-only: it stays an ordinary, selectable text box; the guard discards typing.
    txtLink->installEventFilter(new AddressGuard(txtLink));
    txtLink->setContextMenuPolicy(Qt::NoContextMenu);
    txtLink->setDragEnabled(false);
    txtLink->setAcceptDrops(false);

    auto* inner = new QVBoxLayout(frame_);
    inner->addWidget(label_);
    inner->addWidget(txtLink);
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    // A small form in the frame's top-left corner, as an information window should be.
    auto* column = new QWidget(this);
    column->setFixedWidth(520);
    auto* outer = new QVBoxLayout(column);
    outer->addWidget(frame_);
    outer->addWidget(cmdOK, 0, Qt::AlignRight);
    auto* page = new QVBoxLayout(this);
    page->addWidget(column, 0, Qt::AlignLeft | Qt::AlignTop);
    page->addStretch();
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
}
