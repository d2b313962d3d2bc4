// The frame and its create window with long names, on the screen the tests run on. The same
// tests run again at 125 % and 150 % (QT_SCALE_FACTOR) on a 1920x1080 screen (see CMakeLists).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QScreen>

#include "LayoutCheck.h"
#include "WidgetFit.h"
#include "ScriptedDialogs.h"
#include "app/Startup.h"
#include "TestFolder.h"
#include "app/Translations.h"
#include "app/frmAssessment.h"

namespace {
// Every character counts here: the check below first asserts the length of 169, so a shortened
// name stops the test instead of making the layout easy to pass.
const std::string kLongAssessment =
    "Grade 7 Mathematics Common Assessment, Second Semester: Number Sense, Fractions, Decimals, Ratios and "
    "Proportional Reasoning, with Extended Response Practice Items, 2024";

// The rows refer to each other by number: both topics belong to assessment 1, and the subtopics to
// topics 1 and 2, so the store must not hold such rows yet. The names are pasted between single
// quotes, so none may contain an apostrophe.
void MakeLongNames(const std::filesystem::path& store) {
    ExecSql(store, "INSERT INTO Assessments (AssessmentName, Available) VALUES ('" + kLongAssessment + "', 1);"
                   "INSERT INTO Topics (Topic, AssessmentNum, Available) VALUES "
                   "('Fractions: Operations With Unlike Denominators and Mixed Numbers In Context', 1, 1),"
                   "('Ratios and Rates: Unit Rates, Equivalent Ratios and Tables of Values', 1, 1);"
                   "INSERT INTO Subtopics (TopicID, Subtopic, AssessmentNum, Available) VALUES "
                   "(1, 'Adding and Subtracting With Regrouping Across Several Place Values', 1, 1),"
                   "(2, 'Comparing Ratios Given in Words, in Tables and on Double Number Lines', 1, 1);");
}


// A failed ASSERT returns only from this function, so the German test still reaches its
// UnloadTranslations.
void CheckFrameAndCreateWindow() {
    ASSERT_EQ(kLongAssessment.size(), 169u);
    TestFolder folder(true);
    MakeLongNames(folder.Store());
    // Declared before the frame, so it is destroyed after it.
    ScriptedDialogs dialogs;
    auto frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    // Pending show, resize and layout events must be handled before any size is read.
    QApplication::processEvents();
    const QRect screen = frame->screen()->availableGeometry();
    EXPECT_LE(frame->width(), screen.width());
    EXPECT_LE(frame->height(), screen.height());
    // Title bar and borders included.
    EXPECT_TRUE(WidgetFit::OnScreen(*frame));

    QWidget* create = frame->Child(ChildId::Main);
    ASSERT_NE(create, nullptr);
    // The create window fills the frame's working area; it is not wider than the frame.
    EXPECT_EQ(create->size(), frame->findChild<QMdiArea*>()->viewport()->size());
    // The combo box holds the whole name even where only part of it is visible, so the text and
    // the cursor are checked separately. A cursor at the end would scroll a long name to its last
    // words.
    auto* combo = create->findChild<QComboBox*>("cboAssessment");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText().toStdString(), kLongAssessment);
    EXPECT_EQ(combo->lineEdit()->cursorPosition(), 0) << "a long name is shown from its beginning";
    // Compared with an empty list rather than counted, so that a failure prints the problems
    // found.
    EXPECT_EQ(LayoutCheck::Problems(create, {"fraAssessment", "cboAssessment", "fraTopics", "lstTopics",
                                             "cmdSelectAllTopics", "cmdClearAllTopics", "cmdSelectAllSub",
                                             "fraSubtopics", "lstSubtopics", "cmdSelectAllSubTopics",
                                             "cmdClearAllSubTopics", "optSelectYes", "optSelectNo", "optTopicYes",
                                             "optTopicNo", "optKeyYes", "optKeyNo", "fraOrder", "lblQuestionNum",
                                             "txtQuestions", "cmdCreate", "lblMessage", "lblQuestionCount"}),
              std::vector<std::string>{});
    // Room for four digits, such as 9999.
    EXPECT_GE(LayoutCheck::DigitsShown(create->findChild<QLineEdit*>("txtQuestions")), 4);
    frame->close();
}
}  // namespace

TEST(Layout, FrameFitsTheScreenAndTheCreateWindowShowsItsControlsWhole) { CheckFrameAndCreateWindow(); }

// The same in German, whose captions are longer.
TEST(Layout, InGermanTheFrameFitsTheScreenAndTheCreateWindowShowsItsControlsWhole) {
    // Loaded before the frame is built, so that the windows are made with German captions.
    ASSERT_EQ(LoadTranslations(QLocale(QLocale::German, QLocale::Germany)), "de");
    CheckFrameAndCreateWindow();
    UnloadTranslations();
}

TEST(LayoutOnEveryScreen, AtEachScaleAndScreenSize) {
    for (const auto& c : WidgetFit::CommonScreens()) {
        // The filter needs the dot right after "Layout", so it leaves out this suite,
        // LayoutOnEveryScreen, and a run does not start further runs.
        const auto run = WidgetFit::RunOnScreen("Layout.*", c);
        EXPECT_EQ(run.exitCode, 0) << c.screen << " at " << c.scale << ":\n" << run.output;
    }
}
