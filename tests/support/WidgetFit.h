#pragma once
// Checks that a window's controls show their captions whole and stay apart: every label, button,
// option, group title and text field has the room its text needs in its own font, every control
// lies inside its parent, and no two controls of one parent overlap. Only named controls count
// (the parts Qt adds inside a control are its own business).
//
// RunScaled runs tests of this same program again in a child process with QT_SCALE_FACTOR set,
// since the factor is read once when the application starts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace WidgetFit {

inline bool Counts(const QWidget* w) {
    const QString name = w->objectName();
    return !name.isEmpty() && !name.startsWith("qt_");
}

inline std::string Name(const QWidget* w) { return w->objectName().toStdString(); }

inline double TextWidth(const QWidget* w, const QString& text) {
    return QFontMetricsF(w->font()).horizontalAdvance(text);
}

// What a layout may do on purpose: pairs of siblings that overlap (either order), and controls
// that reach outside their parent (a canvas scrolled inside its viewport).
struct Allowed {
    std::set<std::pair<std::string, std::string>> overlaps;
    std::set<std::string> outside;
};

inline std::vector<std::string> Problems(const QWidget& window, const Allowed& allowed = {}) {
    std::vector<std::string> problems;
    auto problem = [&](const QWidget* w, const std::string& what) { problems.push_back(Name(w) + ": " + what); };
    std::vector<const QWidget*> controls;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (Counts(w) && w->isVisibleTo(&window)) controls.push_back(w);
    }
    for (const QWidget* w : controls) {
        const QFontMetricsF fm(w->font());
        const QWidget* parent = w->parentWidget();
        if (parent && !parent->rect().contains(w->geometry()) && !allowed.outside.count(Name(w)))
            problem(w, "reaches outside its parent");
        if (auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->text().isEmpty()) continue;
            const QRect room = label->contentsRect();
            if (label->wordWrap()) {
                if (label->heightForWidth(room.width()) > room.height()) problem(w, "wrapped text cut at top or bottom");
            } else {
                const QRectF text = fm.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, label->text());
                if (text.width() > room.width()) problem(w, "text wider than the label");
                if (text.height() > room.height()) problem(w, "text taller than the label");
            }
        } else if (auto* button = qobject_cast<const QPushButton*>(w)) {
            // A few pixels each side, or the caption touches the bevel.
            if (TextWidth(w, button->text()) + 12 > button->width()) problem(w, "caption touches the button's edges");
            if (fm.height() + 6 > button->height()) problem(w, "caption taller than the button");
        } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
            if (w->sizeHint().width() > w->width()) problem(w, "caption wider than the option");
            if (w->sizeHint().height() > w->height()) problem(w, "option taller than its place");
        } else if (auto* frame = qobject_cast<const QGroupBox*>(w)) {
            if (TextWidth(w, frame->title()) + 16 > frame->width()) problem(w, "title wider than the frame");
        } else if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)) {
            // The text line and the box's frame.
            if (fm.height() + 4 > w->height()) problem(w, "text taller than the box");
        }
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const QWidget* a = controls[i];
            const QWidget* b = controls[j];
            if (a->parentWidget() != b->parentWidget() || !a->geometry().intersects(b->geometry())) continue;
            if (allowed.overlaps.count({Name(a), Name(b)}) || allowed.overlaps.count({Name(b), Name(a)})) continue;
            problems.push_back(Name(a) + " overlaps " + Name(b));
        }
    }
    return problems;
}

// For EXPECT_TRUE: names every problem found.
inline ::testing::AssertionResult Fits(const QWidget& window, const Allowed& allowed = {}) {
    const auto problems = Problems(window, allowed);
    if (problems.empty()) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << window.objectName().toStdString() << " at scale " << window.devicePixelRatioF() << ":";
    for (const auto& p : problems) failure << "\n  " << p;
    return failure;
}

// Set in the child process: the scale the child's windows must show (proof that the factor took).
inline const char* ExpectedScale() { return std::getenv("QUIZLOOM_EXPECT_SCALE"); }

inline void ExpectScaleTook(const QWidget& window) {
    if (const char* scale = ExpectedScale()) {
        EXPECT_DOUBLE_EQ(window.devicePixelRatioF(), std::atof(scale)) << "QT_SCALE_FACTOR did not reach the window";
    }
}

struct ChildRun {
    int exitCode = -1;
    std::string output;
};

// Runs the tests matching filter in a fresh copy of this program at the given screen scale.
inline ChildRun RunScaled(const std::string& filter, const std::string& scale) {
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_SCALE_FACTOR", QString::fromStdString(scale));
    env.insert("QUIZLOOM_EXPECT_SCALE", QString::fromStdString(scale));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromStdString("--gtest_filter=" + filter), "--gtest_also_run_disabled_tests=0"});
    ChildRun run;
    if (!child.waitForFinished(120000)) {
        child.kill();
        run.output = "the child did not finish";
        return run;
    }
    run.output = child.readAll().toStdString();
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    // A filter matching nothing passes without running anything.
    if (run.output.find("Running 0 tests") != std::string::npos) run.exitCode = -2;
    return run;
}

}  // namespace WidgetFit
