// The review window with the real frame: a window of its own that the frame owns, in front of the
// create window that opened it (which is disabled while it is open), placed over it and never
// larger than the screen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "platform/Paths.h"
#include "WidgetFit.h"
#include <QScreen>
#include <QWindow>
#include "ScriptedDialogs.h"
#include "app/Startup.h"
#include "TestFolder.h"
#include "app/frmAssessment.h"
#include "deck/ui/frmMain.h"
#include "deck/ui/frmSelect.h"

namespace {

void MakeQuestions(const std::filesystem::path& store, const std::string& name) {
    ExecSql(store, "INSERT INTO Assessments (AssessmentName, Available) VALUES ('" + name + "', 1);"
                   "INSERT INTO Topics (Topic, AssessmentNum, Available) VALUES ('" + name + "', 1, 1);"
                   "INSERT INTO Subtopics (TopicID, Subtopic, AssessmentNum, Available) VALUES (1, '" + name + "', 1, 1);");
    for (int i = 1; i <= 3; ++i) {
        ExecSql(store, "INSERT INTO Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) "
                       "VALUES (1, 1, '" + name + "', 1, 1)");
        QImage picture(200, 120, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(QString::fromStdString(Paths::NewPictureFile(i).string()), "JPG"));
    }
}

struct ReviewInFrame {
    std::unique_ptr<frmAssessment> frame;
    frmMain* create = nullptr;
    QMdiArea* area = nullptr;
    QPointer<frmSelect> review;

    void Start() {
        frame = StartProgram();
        ASSERT_NE(frame, nullptr);
        QApplication::processEvents();
        create = dynamic_cast<frmMain*>(frame->Child(ChildId::Main));
        ASSERT_NE(create, nullptr);
        area = frame->findChild<QMdiArea*>();
        ASSERT_NE(area, nullptr);
        create->findChild<QAbstractButton*>("cmdCreate")->click();  // "Select Questions" is Yes
        QApplication::processEvents();
        review = create->ReviewWindow();
        ASSERT_TRUE(review);
    }
};

}  // namespace

// A window of its own that the frame owns: the desktop keeps it above the frame and gives it no
// taskbar entry; it is not one of the frame's inner windows, so a small frame hides nothing of it.
TEST(ReviewWindow, IsAWindowOfItsOwnOwnedByTheFrameAndCentredOverTheCreateWindow) {
    TestFolder folder(true);
    MakeQuestions(folder.Store(), "Fractions");
    ScriptedDialogs dialogs;
    ReviewInFrame r;
    r.Start();
    if (HasFatalFailure()) return;
    WidgetFit::ExpectScreenTook(*r.frame);
    EXPECT_FALSE(r.create->isEnabled());
    ASSERT_TRUE(r.review->isWindow());
    EXPECT_TRUE(r.review->isVisible());
    EXPECT_EQ(r.review->windowTitle(), "Select Questions");
    EXPECT_EQ(r.review->windowType(), Qt::Dialog) << "a window of its own on the taskbar";
    ASSERT_NE(r.review->windowHandle(), nullptr);
    EXPECT_EQ(r.review->windowHandle()->transientParent(), r.frame->windowHandle()) << "not owned by the frame";
    EXPECT_EQ(r.area->subWindowList().size(), 1) << "the review is inside the frame";
    EXPECT_TRUE(r.review->isEnabled());
    EXPECT_TRUE(r.review->findChild<QAbstractButton*>("cmdInclude")->isEnabled());

    // Never larger than the screen, and centred over the create window where it fits there.
    EXPECT_TRUE(WidgetFit::OnScreen(*r.review));
    const QRect over(r.create->mapToGlobal(QPoint(0, 0)), r.create->size());
    const QRect placed = r.review->frameGeometry();
    const QRect available = r.review->screen()->availableGeometry();
    if (over.contains(placed)) {
        EXPECT_LE(std::abs(placed.center().x() - over.center().x()), 1);
        EXPECT_LE(std::abs(placed.center().y() - over.center().y()), 1);
    } else {
        EXPECT_TRUE(placed.width() >= over.width() || placed.height() >= over.height() || !available.contains(over))
            << "not placed over the create window";
    }
    // Include, Exclude and Back are in the window, whole.
    for (const char* name : {"cmdInclude", "cmdExclude", "cmdCreate", "cmdCancel", "cmdBack", "imgQuestion"}) {
        auto* w = r.review->findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_TRUE(r.review->rect().contains(QRect(w->mapTo(r.review, QPoint(0, 0)), w->size()))) << name;
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << name;
    }

    // Cancel: the review window goes and the create window is usable again.
    r.review->findChild<QAbstractButton*>("cmdCancel")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(r.review.isNull());
    EXPECT_TRUE(r.create->isEnabled());
    EXPECT_TRUE(dialogs.Messages().empty());
    r.frame->close();
}

TEST(ReviewWindowOnEveryScreen, AtEachScaleAndScreenSize) {
    for (const auto& c : WidgetFit::CommonScreens()) {
        const auto run = WidgetFit::RunOnScreen("ReviewWindow.*", c);
        EXPECT_EQ(run.exitCode, 0) << c.screen << " at " << c.scale << ":\n" << run.output;
    }
}

TEST(ReviewInFrame, CloseBoxAndMenuCommandTakeTheReviewWindowAway) {
    TestFolder folder(true);
    MakeQuestions(folder.Store(), "Fractions");
    ScriptedDialogs dialogs;
    ReviewInFrame r;
    r.Start();
    if (HasFatalFailure()) return;
    r.review->close();  // the review window's own close box
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(r.review.isNull());
    EXPECT_TRUE(r.create->isEnabled());

    // A menu command while the review is open closes it with the create window.
    r.create->findChild<QAbstractButton*>("cmdCreate")->click();
    QPointer<frmSelect> again = r.create->ReviewWindow();
    ASSERT_TRUE(again);
    r.frame->MenuAction(ChildId::About)->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(again.isNull());
    ASSERT_EQ(r.area->subWindowList().size(), 1);
    EXPECT_EQ(r.area->subWindowList()[0]->widget(), r.frame->Child(ChildId::About));
    r.frame->close();
}

// A caption of 100 characters does not widen the review window.
TEST(ReviewInFrame, WidthDoesNotFollowTheCaption) {
    int widths[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        TestFolder folder(true);
        MakeQuestions(folder.Store(), std::string(i == 0 ? 8 : 100, 'W'));
        ScriptedDialogs dialogs;
        ReviewInFrame r;
        r.Start();
        if (HasFatalFailure()) return;
        widths[i] = r.review->width();
        r.frame->close();
    }
    EXPECT_EQ(widths[1], widths[0]);
}
