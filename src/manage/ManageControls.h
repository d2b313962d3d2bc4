#pragma once
// Small helpers the manage windows share: text conversion, the control makers, and the keys
// that list and combo entries carry as item data.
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
#include "platform/qt/Controls.h"
#include "platform/qt/FormFont.h"
#include "platform/qt/Twips.h"

namespace ManageControls {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }

using Controls::MakeButton;
using Controls::MakeCombo;
using Controls::MakeFrame;
using Controls::MakeLabel;
using Controls::MakeList;
using Controls::MakeTextBox;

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
