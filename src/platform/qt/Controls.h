#pragma once
// The program's one set of control makers: each control named and placed as the fixed layouts
// give them, in pixels (QRect) or in twips.
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>

#include "platform/qt/Twips.h"

namespace Controls {

// A control with a caption and a name, for a window whose layout places it.
template <typename T>
T* Named(QWidget* parent, const char* name, const QString& caption) {
    auto* w = new T(caption, parent);
    w->setObjectName(name);
    return w;
}

// A control with a caption, placed where the fixed layout says.
template <typename T>
T* MakeControl(QWidget* parent, const char* name, const QString& caption, QRect where) {
    auto* w = Named<T>(parent, name, caption);
    w->setGeometry(where);
    return w;
}

template <typename T>
T* MakeControl(QWidget* parent, const char* name, const QString& caption, int left, int top, int width, int height) {
    return MakeControl<T>(parent, name, caption, Twips::Rect(left, top, width, height));
}

inline QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QRect where) {
    return MakeControl<QLabel>(parent, name, caption, where);
}

inline QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& caption, QRect where) {
    return MakeControl<QGroupBox>(parent, name, caption, where);
}

// Buttons are never pressed by Enter in a box: each window says what Enter does.
inline QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect where) {
    auto* button = MakeControl<QPushButton>(parent, name, caption, where);
    button->setAutoDefault(false);
    return button;
}

inline QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                               int height) {
    return MakeButton(parent, name, caption, Twips::Rect(left, top, width, height));
}

inline QLineEdit* MakeTextBox(QWidget* parent, const char* name, QRect where) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(where);
    return box;
}

// A drop-down list of fixed entries (nothing typed into it).
inline QComboBox* MakeCombo(QWidget* parent, const char* name, QRect where) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(false);
    combo->setGeometry(where);
    return combo;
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

// The edit field of an assessment box. The combo box chooses the entry whose name matches the
// typed text when Return is pressed or the field is left; `typing` is set while that happens,
// so the window can tell such a choice from one made in the list.
class AssessmentEdit final : public QLineEdit {
public:
    AssessmentEdit(bool& typing, QWidget* parent) : QLineEdit(parent), typing_(typing) {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        Typing busy(typing_);
        QLineEdit::keyPressEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        Typing busy(typing_);
        QLineEdit::focusOutEvent(e);
    }

private:
    struct Typing {
        explicit Typing(bool& f) : flag(f), saved(f) { flag = true; }
        ~Typing() { flag = saved; }
        bool& flag;
        bool saved;
    };
    bool& typing_;
};

// The windows' assessment box ("cboAssessment"): editable, a typed name chooses its entry (see
// AssessmentEdit), and nothing typed is ever added to the list or completed.
inline QComboBox* AssessmentBox(QWidget* parent, bool& typing) {
    auto* box = new QComboBox(parent);
    box->setObjectName("cboAssessment");
    box->setEditable(true);
    box->setLineEdit(new AssessmentEdit(typing, box));
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);  // typing in the field chooses nothing
    return box;
}

}  // namespace Controls
