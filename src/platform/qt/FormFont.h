#pragma once
// The fixed-size windows are laid out in twips for the classic 8-point dialog font; Linux desktop
// fonts run larger and would clip their captions. This gives a window that font's size (11 px,
// 8 pt at 96 dpi) in the desktop's own family. Fonts the window sets on a control stay as set.
//
// The family still decides how wide a caption is, and so does the scaling of the screen (text is
// hinted at the device's pixel size), so a few helpers give a caption the room it needs where the
// fixed place is too small for it, moving only what has to move.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

inline void UseFormFont(QWidget& window) {
    QFont font = window.font();
    font.setPixelSize(11);
    window.setFont(font);
}

namespace FormFont {

// A caption as it is drawn: a mnemonic's "&" marks the letter under it and takes no room ("&&"
// stands for one "&").
inline QString Shown(const QString& caption) {
    QString shown;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        shown += caption[i];
    }
    return shown;
}

// Pixels a one-line caption needs in the control's own font.
inline int CaptionWidth(const QWidget& control, const QString& caption) {
    return static_cast<int>(std::ceil(QFontMetricsF(control.font()).horizontalAdvance(caption)));
}

// Labels standing left of their fields: each label is made as wide as its caption needs, and
// when the widest would then reach a field, every field's left edge moves right (to the same
// place, so the fields stay aligned) while its right edge stays. Labels read their text from the
// top, as the layouts expect, so a caption lines up with the text of the field beside it.
inline void FitLabelsBeside(std::initializer_list<QLabel*> labels, std::initializer_list<QWidget*> fields,
                            int gap = 4) {
    int fieldsLeft = 0;
    for (QWidget* field : fields) fieldsLeft = std::max(fieldsLeft, field->x());
    for (QLabel* label : labels) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const int needed = CaptionWidth(*label, Shown(label->text())) + 2;
        if (label->width() < needed) label->resize(needed, label->height());
        fieldsLeft = std::max(fieldsLeft, label->x() + needed + gap);
    }
    for (QLabel* label : labels) label->resize(std::min(label->width(), fieldsLeft - gap - label->x()), label->height());
    for (QWidget* field : fields) {
        const QRect g = field->geometry();
        if (g.left() < fieldsLeft) field->setGeometry(QRect(QPoint(fieldsLeft, g.top()), g.bottomRight()));
    }
}

// A button whose caption does not fit between its bevels grows by what is missing, keeping the
// edge named (its right edge for Qt::RightEdge, else its left edge) in place.
inline void WidenForCaption(QAbstractButton* button, Qt::Edge keep, int margin = 8) {
    const int needed = CaptionWidth(*button, Shown(button->text())) + 2 * margin;
    QRect g = button->geometry();
    if (g.width() >= needed) return;
    if (keep == Qt::RightEdge) {
        g.setLeft(g.right() + 1 - needed);
    } else {
        g.setWidth(needed);
    }
    button->setGeometry(g);
}

// A one-line label too narrow for its caption grows to the right.
inline void WidenForCaption(QLabel* label) {
    const int needed = CaptionWidth(*label, Shown(label->text())) + 2;
    if (label->width() < needed) label->resize(needed, label->height());
}

// Controls stacked in a column closer than they are tall (options whose boxes are taller than
// the step between them) would lie over each other, and the lower one would take clicks on the
// upper one's caption. Each gives up at both its edges as much as it overlaps a neighbour (half
// the overlap, rounded up), so no two overlap and every caption stays centred where it was.
inline void SeparateStacked(std::initializer_list<QWidget*> column) {
    const std::vector<QWidget*> w(column);
    std::vector<int> shrink(w.size(), 0);
    for (std::size_t i = 1; i < w.size(); ++i) {
        const int overlap = w[i - 1]->geometry().bottom() - w[i]->geometry().top() + 1;
        if (overlap <= 0) continue;
        shrink[i - 1] = std::max(shrink[i - 1], (overlap + 1) / 2);
        shrink[i] = std::max(shrink[i], (overlap + 1) / 2);
    }
    for (std::size_t i = 0; i < w.size(); ++i) w[i]->setGeometry(w[i]->geometry().adjusted(0, shrink[i], 0, -shrink[i]));
}

// A choice box narrower than its names: each entry says its whole name as a tip, and the
// drop-down list opens as wide as the widest name, so a long name can be read before it is chosen.
inline void ShowWholeEntries(QComboBox* box) {
    int widest = 0;
    for (int i = 0; i < box->count(); ++i) {
        const QString name = box->itemText(i);
        box->setItemData(i, name, Qt::ToolTipRole);
        widest = std::max(widest, CaptionWidth(*box->view(), name));
    }
    // Room for the entry's margins and a scroll bar.
    box->view()->setMinimumWidth(std::min(widest + 40, 1600));
}

}  // namespace FormFont
