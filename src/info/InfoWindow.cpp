#include "info/InfoWindow.h"

#include <QFont>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QVariant>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <string_view>
#include <QWidget>

#include "platform/Tr.h"
#include "platform/qt/Controls.h"

namespace {

// Read-only: it can be selected and copied, but nothing changes it, neither keys nor a
// middle-click paste of the selection nor a dropped text. An input method is turned away too: a
// read-only box asks for none, and one that sends its text anyway is ignored.
class AddressBox final : public QLineEdit {
public:
    AddressBox(const QString& address, QWidget* parent) : QLineEdit(address, parent) {
        setReadOnly(true);
        setAcceptDrops(false);
    }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
        if (query == Qt::ImEnabled) return false;
        return QLineEdit::inputMethodQuery(query);
    }

protected:
    void inputMethodEvent(QInputMethodEvent* e) override { e->ignore(); }
};

}  // namespace

InfoWindow::InfoWindow(const char* name, const char* frameName, const char* labelName, const QString& address) {
    setObjectName(name);
    frame_ = new QGroupBox(this);
    frame_->setObjectName(frameName);
    label_ = new QLabel(frame_);
    label_->setObjectName(labelName);
    label_->setWordWrap(true);
    txtLink = new AddressBox(address, frame_);
    txtLink->setObjectName("txtLink");
    txtLink->setAccessibleName(Tr("InfoWindow", "Web address"));
    // A frame without a caption, read as the window it belongs to.
    frame_->setAccessibleName(std::string_view(name) == "frmAbout" ? Tr("InfoWindow", "About")
                                                                   : Tr("InfoWindow", "Tutorial Videos"));
    txtLink->setFont(QFont("MS Sans Serif"));

    auto* inner = new QVBoxLayout(frame_);
    inner->addWidget(label_);
    inner->addWidget(txtLink);
    cmdOK = Controls::Named<QPushButton>(this, "cmdOK", Tr("InfoWindow", "O&K"));
    // A small form in the frame's top-left corner, as an information window should be.
    auto* column = new QWidget(this);
    column->setFixedWidth(520);
    auto* outer = new QVBoxLayout(column);
    outer->addWidget(frame_);
    outer->addWidget(cmdOK, 0, Qt::AlignRight);
    // Placed by stretches rather than by alignment: an aligned item gets its plain size hint, which
    // for a wrapped text is one line's height, and the text would be cut at top and bottom.
    auto* row = new QHBoxLayout;
    row->addWidget(column);
    row->addStretch();
    auto* page = new QVBoxLayout(this);
    page->addLayout(row);
    page->addStretch();
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
}
