#pragma once
// Small helpers the manage windows share: text conversion, layout in twips, and the keys that
// list and combo entries carry as item data.
#include <QComboBox>
#include <QListWidget>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "Twips.h"

namespace ManageControls {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }

// Removes leading and trailing blanks (spaces only, as the name prompts always have).
inline std::string TrimBlanks(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

inline void AddItem(QListWidget* list, const std::string& text, std::int32_t key) {
    auto* item = new QListWidgetItem(Q(text), list);
    item->setData(Qt::UserRole, key);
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
