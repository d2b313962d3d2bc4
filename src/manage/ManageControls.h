#pragma once
// Small helpers the manage windows share: text conversion, layout in twips, and the keys that
// list and combo entries carry as item data.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/Blanks.h"
#include "platform/qt/FormFont.h"
#include "platform/qt/Twips.h"

namespace ManageControls {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }

// Controls named and placed as the fixed layouts give them.
inline QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, QRect where) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(where);
    return label;
}

// Buttons are never pressed by Enter in a box: each window says what Enter does.
inline QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, QRect where) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(where);
    button->setAutoDefault(false);
    return button;
}

inline QLineEdit* MakeTextBox(QWidget* parent, const char* name, QRect where) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(where);
    return box;
}

inline QComboBox* MakeChoiceList(QWidget* parent, const char* name, QRect where) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(false);
    combo->setGeometry(where);
    return combo;
}

inline QGroupBox* MakeFrame(QWidget* parent, const char* name, const char* caption, QRect where) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    frame->setGeometry(where);
    return frame;
}

// A list box keeps its chosen entry until the program refills it: a click beside the entries or
// a Ctrl-click on the chosen one would otherwise leave the buttons it enabled with nothing chosen.
class ListBox : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override {
        const auto command = QListWidget::selectionCommand(index, event);
        if (!index.isValid() || !(command & QItemSelectionModel::Select)) return QItemSelectionModel::NoUpdate;
        return command;
    }
};

inline QListWidget* MakeList(QWidget* parent, const char* name, QRect where) {
    auto* list = new ListBox(parent);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setGeometry(where);
    return list;
}

inline void AddItem(QListWidget* list, const std::string& text, std::int32_t key) {
    auto* item = new QListWidgetItem(Q(text), list);
    item->setData(Qt::UserRole, key);
    item->setToolTip(Q(text));  // the whole name, where the list is too narrow for it
}

inline std::int32_t KeyOf(const QListWidgetItem* item) { return item->data(Qt::UserRole).toInt(); }

inline std::optional<std::int32_t> SelectedKey(const QListWidget* list) {
    const auto selected = list->selectedItems();
    if (selected.isEmpty()) return std::nullopt;
    return KeyOf(selected.first());
}

inline std::optional<std::int32_t> SelectedKey(const QComboBox* combo) {
    if (!combo || combo->currentIndex() < 0) return std::nullopt;
    return combo->currentData().toInt();
}

// The key of the chosen entry for an operation that cannot go on without one; the failure goes
// to the operation's own failure path.
inline std::int32_t RequireKey(const std::optional<std::int32_t>& key) {
    if (!key) throw std::runtime_error("no entry is selected");
    return *key;
}

}  // namespace ManageControls
