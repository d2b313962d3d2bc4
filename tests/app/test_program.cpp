// The whole program's start-up and shutdown with its real windows: the create window opens on the
// remembered assessment, the frame's close stores the current one, and its menu command reloads it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include "ScriptedDialogs.h"
#include "app/Startup.h"
#include "TestFolder.h"
#include "app/frmAssessment.h"
#include "store/modMain.h"

namespace {

void MakeTwoAssessments(const std::filesystem::path& store) {
    ExecSql(store, R"(
        INSERT INTO Assessments (AssessmentName, Available) VALUES ('Maths', 1), ('Geography', 1);
        INSERT INTO Topics (Topic, AssessmentNum, Available) VALUES ('Fractions', 1, 1), ('Rivers', 2, 1), ('Capitals', 2, 1);
        INSERT INTO Subtopics (TopicID, Subtopic, AssessmentNum, Available) VALUES (1, 'Adding', 1, 1), (2, 'Europe', 2, 1), (3, 'Asia', 2, 1);
        UPDATE History SET LastID = 2;
    )");
}

template <typename T>
T* Find(QWidget* w, const char* name) {
    T* found = w->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

}  // namespace

TEST(Program, CreateWindowOpensOnTheRememberedAssessmentAndCloseStoresTheCurrentOne) {
    TestFolder folder(true);
    MakeTwoAssessments(folder.Store());
    ScriptedDialogs dialogs;
    {
        auto frame = StartProgram();
        ASSERT_NE(frame, nullptr);
        ChildWindow* create = frame->Child(ChildId::Main);
        ASSERT_NE(create, nullptr);
        EXPECT_TRUE(create->isVisible());
        auto* combo = Find<QComboBox>(create, "cboAssessment");
        EXPECT_EQ(combo->currentText(), "Geography");
        EXPECT_EQ(modMain::CurrentAssessmentNum, 2);
        EXPECT_EQ(Find<QListWidget>(create, "lstTopics")->count(), 2);

        // As the teacher would: the arrow key moves to the previous entry and chooses it.
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Up);
        QApplication::processEvents();
        EXPECT_EQ(combo->currentText(), "Maths");
        EXPECT_EQ(modMain::CurrentAssessmentNum, 1);
        frame->close();
    }
    EXPECT_EQ(QueryScalar(folder.Store(), "SELECT LastID FROM History"), "1");
    EXPECT_TRUE(dialogs.Messages().empty());

    // The next start opens on it.
    modMain::ResetState();
    auto frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Find<QComboBox>(frame->Child(ChildId::Main), "cboAssessment")->currentText(), "Maths");
    frame->close();
}

TEST(Program, CreateCommandReloadsTheOpenCreateWindow) {
    TestFolder folder(true);
    MakeTwoAssessments(folder.Store());
    ScriptedDialogs dialogs;
    auto frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    ChildWindow* create = frame->Child(ChildId::Main);
    Find<QRadioButton>(create, "optKeyNo")->setChecked(true);
    Find<QRadioButton>(create, "optSelectNo")->setChecked(true);
    auto* topics = Find<QListWidget>(create, "lstTopics");
    topics->item(0)->setSelected(false);
    QApplication::processEvents();

    frame->MenuAction(ChildId::Main)->trigger();
    QApplication::processEvents();
    ChildWindow* reloaded = frame->Child(ChildId::Main);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(Find<QComboBox>(reloaded, "cboAssessment")->currentText(), "Geography");
    for (const char* yes : {"optKeyYes", "optTopicYes", "optSelectYes"})
        EXPECT_TRUE(Find<QRadioButton>(reloaded, yes)->isChecked()) << yes;
    auto* reloadedTopics = Find<QListWidget>(reloaded, "lstTopics");
    ASSERT_EQ(reloadedTopics->count(), 2);
    for (int i = 0; i < reloadedTopics->count(); ++i) EXPECT_TRUE(reloadedTopics->item(i)->isSelected());
    for (const auto& s : modMain::SubtopicList) EXPECT_TRUE(s.Selected);
    frame->close();
    EXPECT_TRUE(dialogs.Messages().empty());
}
