// The review window inside the real frame: it is one of the frame's windows, kept in front of the
// create window that opened it (which is disabled while it is open) and placed over it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "platform/Paths.h"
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

QRect InViewport(QWidget* w, QMdiArea* area) { return QRect(w->mapTo(area->viewport(), QPoint(0, 0)), w->size()); }

bool IsWithin(QWidget* w, QWidget* ancestor) {
    for (; w; w = w->parentWidget())
        if (w == ancestor) return true;
    return false;
}

struct ReviewInFrame {
    std::unique_ptr<frmAssessment> frame;
    frmMain* create = nullptr;
    QMdiArea* area = nullptr;
    QPointer<frmSelect> review;
    QMdiSubWindow* sub = nullptr;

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
        sub = qobject_cast<QMdiSubWindow*>(review->parentWidget());
        ASSERT_NE(sub, nullptr) << "the review window is not one of the frame's windows";
        ASSERT_EQ(sub->mdiArea(), area);
    }
};

}  // namespace

TEST(ReviewInFrame, StaysInFrontOfTheCreateWindowAndOpensOverIt) {
    TestFolder folder(true);
    MakeQuestions(folder.Store(), "Fractions");
    ScriptedDialogs dialogs;
    ReviewInFrame r;
    r.Start();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(r.create->isEnabled());
    EXPECT_EQ(r.area->activeSubWindow(), r.sub);
    EXPECT_EQ(r.sub->windowTitle(), "Select Questions");

    const QRect bounds = r.area->viewport()->rect();
    const QRect over = InViewport(r.create, r.area) & bounds;
    const QRect placed = r.sub->geometry();
    EXPECT_TRUE(bounds.contains(placed));
    EXPECT_TRUE(over.contains(placed));
    if (placed.width() < over.width()) { EXPECT_LE(std::abs(placed.center().x() - over.center().x()), 1); }
    if (placed.height() < over.height()) { EXPECT_LE(std::abs(placed.center().y() - over.center().y()), 1); }

    // The teacher clicks the disabled create window beside the review window: the review window
    // stays in front and active; made active by the frame, the create window stays behind it.
    auto* createSub = qobject_cast<QMdiSubWindow*>(r.create->parentWidget());
    ASSERT_NE(createSub, nullptr);
    const QPoint beside = r.create->mapFrom(r.area->viewport(), QPoint(placed.left() - 5, placed.top() + 5));
    QTest::mouseClick(r.create, Qt::LeftButton, {}, beside);
    QApplication::processEvents();
    EXPECT_EQ(r.area->activeSubWindow(), r.sub);  // nothing can be done there meanwhile
    r.area->setActiveSubWindow(createSub);
    QApplication::processEvents();
    EXPECT_EQ(r.area->subWindowList(QMdiArea::StackingOrder).last(), r.sub);
    EXPECT_TRUE(IsWithin(r.area->viewport()->childAt(placed.center()), r.sub));
    EXPECT_TRUE(r.sub->isVisible());

    // Cancel: the review window leaves the frame and the create window is usable again.
    r.review->findChild<QAbstractButton*>("cmdCancel")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(r.review.isNull());
    EXPECT_EQ(r.area->subWindowList().size(), 1);
    EXPECT_TRUE(r.create->isEnabled());
    EXPECT_TRUE(dialogs.Messages().empty());
    r.frame->close();
}

TEST(ReviewInFrame, CloseBoxAndMenuCommandTakeTheReviewWindowAway) {
    TestFolder folder(true);
    MakeQuestions(folder.Store(), "Fractions");
    ScriptedDialogs dialogs;
    ReviewInFrame r;
    r.Start();
    if (HasFatalFailure()) return;
    r.sub->close();  // the review window's own close box
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(r.review.isNull());
    EXPECT_EQ(r.area->subWindowList().size(), 1);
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
        widths[i] = r.sub->width();
        r.frame->close();
    }
    EXPECT_EQ(widths[1], widths[0]);
}
