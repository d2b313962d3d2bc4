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
#include <QScreen>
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

// A caption as drawn: a mnemonic's "&" takes no room ("&&" is one "&").
inline QString Shown(const QString& caption) {
    QString shown;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        shown += caption[i];
    }
    return shown;
}

inline double TextWidth(const QWidget* w, const QString& text) {
    return QFontMetricsF(w->font()).horizontalAdvance(Shown(text));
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
                const QString shown = label->buddy() ? Shown(label->text()) : label->text();
                const QRectF text = fm.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, shown);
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

// The screens and scales a teacher's desktop commonly has: every window must fit each of them.
struct ScreenCase {
    const char* screen;  // WIDTHxHEIGHT, a file of QUIZLOOM_TEST_SCREENS
    const char* scale;
};
inline std::vector<ScreenCase> CommonScreens() {
    std::vector<ScreenCase> cases;
    for (const char* screen : {"1366x768", "1600x1000", "1920x1080"})
        for (const char* scale : {"1", "1.25", "1.5"}) cases.push_back({screen, scale});
    return cases;
}

// Set in the child process: the screen it runs on, as WIDTHxHEIGHT in device pixels.
inline const char* ExpectedScreen() { return std::getenv("QUIZLOOM_EXPECT_SCREEN"); }

// Runs the tests matching filter in a fresh copy of this program on the offscreen platform with
// one screen of the given size, at the given scale.
inline ChildRun RunOnScreen(const std::string& filter, const ScreenCase& c) {
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", QString("offscreen:configfile=%1/%2.json").arg(QUIZLOOM_TEST_SCREENS, c.screen));
    env.insert("QT_SCALE_FACTOR", c.scale);
    env.insert("QUIZLOOM_EXPECT_SCALE", c.scale);
    env.insert("QUIZLOOM_EXPECT_SCREEN", c.screen);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromStdString("--gtest_filter=" + filter)});
    ChildRun run;
    if (!child.waitForFinished(120000)) {
        child.kill();
        run.output = "the child did not finish";
        return run;
    }
    run.output = child.readAll().toStdString();
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    if (run.output.find("Running 0 tests") != std::string::npos) run.exitCode = -2;
    return run;
}

// In a child of RunOnScreen: the screen the window is on has the size and scale asked for.
inline void ExpectScreenTook(const QWidget& window) {
    ExpectScaleTook(window);
    const char* screen = ExpectedScreen();
    if (!screen || !window.screen()) return;
    const QSizeF device = QSizeF(window.screen()->geometry().size()) * window.screen()->devicePixelRatio();
    const std::string wanted(screen);
    const int width = std::stoi(wanted.substr(0, wanted.find('x'))), height = std::stoi(wanted.substr(wanted.find('x') + 1));
    // A scale that does not divide the screen rounds its logical size.
    EXPECT_LE(std::abs(device.width() - width), 1.5) << "the screen file did not reach the window";
    EXPECT_LE(std::abs(device.height() - height), 1.5) << "the screen file did not reach the window";
}

// The window's outer frame (title bar and borders included, where the platform knows them)
// lies on the available part of its screen.
inline ::testing::AssertionResult OnScreen(const QWidget& window) {
    const QRect available = window.screen()->availableGeometry();
    const QRect outer = window.frameGeometry();
    if (available.contains(outer)) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << window.objectName().toStdString() << " at " << outer.x() << "," << outer.y() << " " << outer.width()
            << "x" << outer.height() << " goes beyond the screen's " << available.width() << "x"
            << available.height();
    return failure;
}

}  // namespace WidgetFit
