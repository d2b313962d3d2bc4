#pragma once
// Checks that a laid-out window shows its controls whole: each named control is visible, lies
// inside the window and inside its parent, has at least the room its own content asks for (so a
// caption is not cut), and overlaps no other named control. Returns the problems found, in words.
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <QWidget>
#include <string>
#include <vector>

namespace LayoutCheck {

inline std::string Describe(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

inline QRect InWindow(QWidget* w, QWidget* window) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

inline std::vector<std::string> Problems(QWidget* window, const std::vector<const char*>& names) {
    std::vector<std::string> problems;
    std::vector<std::pair<std::string, QWidget*>> found;
    for (const char* name : names) {
        auto* w = window->findChild<QWidget*>(name);
        if (!w) {
            problems.push_back(std::string(name) + " is missing");
            continue;
        }
        found.emplace_back(name, w);
        const QRect r = InWindow(w, window);
        if (!w->isVisibleTo(window)) problems.push_back(std::string(name) + " is hidden");
        if (!window->rect().contains(r))
            problems.push_back(std::string(name) + " at " + Describe(r) + " goes outside the window " +
                               Describe(window->rect()));
        if (w->parentWidget() && w->parentWidget() != window && !w->parentWidget()->rect().contains(w->geometry()))
            problems.push_back(std::string(name) + " goes outside its frame");
        const QSize need = w->minimumSizeHint();
        if (w->width() < need.width() || w->height() < need.height())
            problems.push_back(std::string(name) + " is " + Describe(r) + ", smaller than its content needs (" +
                               std::to_string(need.width()) + "x" + std::to_string(need.height()) + ")");
    }
    for (std::size_t i = 0; i < found.size(); ++i)
        for (std::size_t j = i + 1; j < found.size(); ++j) {
            QWidget* a = found[i].second;
            QWidget* b = found[j].second;
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
            if (InWindow(a, window).intersects(InWindow(b, window)))
                problems.push_back(found[i].first + " overlaps " + found[j].first);
        }
    return problems;
}

// How many of the widest digit a text box shows whole.
inline int DigitsShown(QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.state |= QStyle::State_Sunken;
    const QRect text = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                           .marginsRemoved(edit->textMargins());
    const int room = text.width() - 2 * 2;  // the line edit's own margin each side
    int widest = 0;
    for (char d = '0'; d <= '9'; ++d) widest = std::max(widest, edit->fontMetrics().horizontalAdvance(QChar(d)));
    return widest > 0 ? room / widest : 0;
}

}  // namespace LayoutCheck
