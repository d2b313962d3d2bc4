// The manage window's assessment, topic and subtopic side, on real stores.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ManageFixture.h"
#include "store/modMain.h"

using namespace modMain;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {
// Ask() entries are compared with this text as a whole, so the two blanks after "library." count
// as much as the words do.
const char* kDeleteAssessmentQuestion =
    "Are you sure that you want to delete this assessment library.  Selecting Yes will completely remove "
    "this assessment from the system.";
// The four states build on one another and never switch a flag off on the way: none, the first
// three once an assessment is loaded, the first five after a topic click, all six after a subtopic
// click. cmdAddAssessment is not among the flags: it stays enabled while all six are false, so the
// tests ask about it separately.
const ButtonStates kOnlyCreateAssessment{false, false, false, false, false, false};
const ButtonStates kAssessmentLoaded{true, true, true, false, false, false};
const ButtonStates kTopicClicked{true, true, true, true, true, false};
const ButtonStates kSubtopicClicked{true, true, true, true, true, true};
}  // namespace

using frmManageWindow = ManageFixture;
using ManageAssessments = ManageFixture;
using ManageTopics = ManageFixture;
using ManageSubtopics = ManageFixture;

// The controls are found by object name as well as through the form's members, so renaming a
// widget breaks this test even where the members still compile.
TEST_F(frmManageWindow, ControlsCarryTheirCaptions) {
    OpenManage();
    const std::pair<const char*, const char*> buttons[] = {
        {"cmdAddAssessment", "Create New Assessment"}, {"cmdDeleteAssessment", "Delete Assessment"},
        {"cmdAddNewQuestion", "Add New Question"},     {"cmdNewTopic", "Create New Topic"},
        {"cmdDeleteTopic", "Delete Topic"},            {"cmdNewSubtopic", "Create New Subtopic"},
        {"cmdDeleteSubtopic", "Delete Subtopic"},      {"cmdLeft", "Previous Questions"},
        {"cmdRight", "Next Question"},                 {"cmdEditQuestion", "Edit Question"},
        {"cmdDeleteQuestion", "Delete Question"},
    };
    for (const auto& [name, caption] : buttons) {
        // findChild searches the whole widget tree and gives null when the name or the type does
        // not match. The ASSERT after it ends the test before the null pointer could be used.
        auto* button = form->findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        // An ampersand in a button's text marks its shortcut key, so "&Delete Topic" has to
        // compare equal to "Delete Topic". text() returns a copy, which leaves the button's own
        // caption untouched.
        EXPECT_EQ(button->text().remove('&').toStdString(), caption) << name;
    }
    // The browser's frame has to exist but carry no title, hence the empty caption in the last
    // pair.
    const std::pair<const char*, const char*> frames[] = {
        {"fraAssessments", "Assessments"}, {"fraTopics", "Topics"}, {"fraSubtopics", "Subtopics"}, {"fraQuestions", ""}};
    for (const auto& [name, caption] : frames) {
        auto* frame = form->findChild<QGroupBox*>(name);
        ASSERT_NE(frame, nullptr) << name;
        EXPECT_EQ(frame->title().toStdString(), caption) << name;
    }
    // These controls are of different classes and have no fixed caption to compare, so they are
    // looked up as plain QWidget and only their presence is checked.
    for (const char* name : {"cboAssessment", "lstTopics", "lstSubtopics", "lblQuestions", "imgQuestion",
                             "lblQuestionCount"})
        EXPECT_NE(form->findChild<QWidget*>(name), nullptr) << name;
    // The browser's controls sit inside its frame; the question count label outside it.
    EXPECT_EQ(form->cmdLeft->parentWidget(), form->fraQuestions);
    EXPECT_EQ(form->imgQuestion->parentWidget(), form->fraQuestions);
    EXPECT_NE(form->lblQuestions->parentWidget(), form->fraQuestions);
}

// Starts from an empty store. Creating the first assessment has to do the whole chain in one
// click: write the row, make it current, remember it, list it, select it in the box and enable the
// three buttons that need an assessment.
TEST_F(ManageAssessments, WithoutAnyOnlyCreateIsUsableAndCreatingOneSelectsIt) {
    OpenManage();
    EXPECT_EQ(form->cboAssessment->count(), 0);
    EXPECT_THAT(Entries(form->lstTopics), IsEmpty());
    EXPECT_EQ(Buttons(*form), kOnlyCreateAssessment);
    EXPECT_TRUE(form->cmdAddAssessment->isEnabled());
    EXPECT_FALSE(form->fraQuestions->isVisible());

    // The answer is laid down before the click, because click() returns only after the prompt has
    // been answered.
    dialogs.AnswerInput("Year 7 Science");
    form->cmdAddAssessment->click();

    // The key is read from the store and not from the window, so the comparison with
    // CurrentAssessmentNum below has an independent source. Were no row written, stoi would throw
    // on the empty text and fail the test here.
    const std::int32_t key = std::stoi(Scalar("select AssessmentNum from Assessments where AssessmentName = 'Year 7 Science'"));
    EXPECT_EQ(Scalar("select Available from Assessments where AssessmentNum = " + std::to_string(key)), "1");
    EXPECT_EQ(CurrentAssessmentNum, key);
    // The new assessment is remembered at creation already; the window has not been unloaded at
    // this point.
    EXPECT_EQ(Scalar("select LastID from History"), std::to_string(key));
    EXPECT_THAT(Entries(form->cboAssessment), ElementsAre("Year 7 Science"));
    EXPECT_EQ(form->cboAssessment->currentIndex(), 0);
    EXPECT_EQ(form->cboAssessment->currentText().toStdString(), "Year 7 Science");
    EXPECT_EQ(Buttons(*form), kAssessmentLoaded);
    EXPECT_THAT(dialogs.Messages(),
                ElementsAre(Msg("Please enter the name of the new assessment.", "New Assessment Name"),
                            Msg("Year 7 Science successfully added.", "New Assessment Added")));
}

// The three names cover quotes and a semicolon, which would break a statement pasted together from
// raw text, then blanks at both ends, and letters outside ASCII that have to survive the way from
// the box to the store and back.
TEST_F(ManageAssessments, NameIsStoredExactlyAsTyped) {
    AddAssessment("First");
    OpenManage();
    // Assessment names are not trimmed: blanks around the name stay.
    for (const std::string name : {"O'Brien's \"Best\" quiz; part 1", "  spaced out  ", "Ünïcode — ok"}) {
        dialogs.AnswerInput(name);
        form->cmdAddAssessment->click();
        // Looking the row up by CurrentAssessmentNum works because creating an assessment also
        // makes it the current one. "First" was current before the loop, so a creation that failed
        // to select would return a wrong name here.
        EXPECT_EQ(Scalar("select AssessmentName from Assessments where AssessmentNum = " +
                         std::to_string(CurrentAssessmentNum)),
                  name);
        EXPECT_EQ(form->cboAssessment->currentText().toStdString(), name);
        // Messages pile up over the rounds, a prompt and then a confirmation in each, so only the
        // last one belongs to the name just created.
        EXPECT_EQ(dialogs.Messages().back(), Msg(name + " successfully added.", "New Assessment Added"));
    }
    // One assessment from the set-up plus the three created in the loop.
    EXPECT_EQ(Count("Assessments"), 4);
}

// The recorder keeps prompts along with message boxes. Exactly one entry therefore means that
// neither a confirmation nor an error followed the prompt.
TEST_F(ManageAssessments, EmptyNameOrCancelCreatesNothing) {
    OpenManage();
    dialogs.AnswerInput("");  // Cancel gives an empty answer too
    form->cmdAddAssessment->click();
    EXPECT_EQ(Count("Assessments"), 0);
    EXPECT_THAT(dialogs.Messages(), ElementsAre(Msg("Please enter the name of the new assessment.", "New Assessment Name")));
}

TEST_F(ManageAssessments, OpensOnTheRememberedAssessmentOrTheFirst) {
    const auto a = AddAssessment("Algebra");
    const auto b = AddAssessment("Biology");
    // The row exists but is not available, so a LastID can point to it although the box does not
    // list it.
    const auto removed = AddAssessment("Gone", false);
    AddTopic(a, "Equations");
    AddTopic(b, "Cells");
    struct Case {
        // lastID is what the History row holds before the window opens; the other fields are what
        // the window has to make of it. With a removed assessment remembered, Algebra is really
        // selected (index 0). With 0 remembered, Algebra is current and its topics are loaded, yet
        // the index stays -1. So currentIndex() cannot tell whether an assessment is loaded;
        // CurrentAssessmentNum can.
        std::int32_t lastID;
        std::int32_t current;
        int index;  // -1: the first name is only shown as text
        const char* shown;
        const char* topic;
    } cases[] = {
        {b, b, 1, "Biology", "Cells"},
        {removed, a, 0, "Algebra", "Equations"},
        {0, a, -1, "Algebra", "Equations"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastID);
        SetLastID(c.lastID);
        // The state is global and outlives the window. Without the reset, an assessment left
        // current by the round before could pass for the one found through LastID.
        modMain::ResetState();
        OpenManage();
        EXPECT_EQ(CurrentAssessmentNum, c.current);
        EXPECT_EQ(form->cboAssessment->currentIndex(), c.index);
        EXPECT_EQ(form->cboAssessment->currentText().toStdString(), c.shown);
        EXPECT_THAT(Entries(form->cboAssessment), ElementsAre("Algebra", "Biology"));
        EXPECT_THAT(Entries(form->lstTopics), ElementsAre(c.topic));
        EXPECT_EQ(Buttons(*form), kAssessmentLoaded);
    }
    // Falling back to the first assessment happens silently, also when the remembered one has been
    // removed.
    EXPECT_THAT(dialogs.Messages(), IsEmpty());
}

TEST_F(ManageAssessments, ChoosingAnotherAssessmentReloadsItsTopics) {
    const auto a = AddAssessment("Algebra");
    const auto b = AddAssessment("Biology");
    AddTopic(a, "Equations");
    AddTopic(b, "Cells");
    AddTopic(b, "Organs");
    SetLastID(a);
    OpenManage();
    // A topic is chosen first, which brings the buttons to kTopicClicked. Only then does
    // kAssessmentLoaded at the end show that the change of assessment took the topic's buttons
    // away again.
    ClickTopic("Equations");
    ChooseAssessment(1);
    EXPECT_EQ(CurrentAssessmentNum, b);
    EXPECT_THAT(Entries(form->lstTopics), ElementsAre("Cells", "Organs"));
    EXPECT_THAT(Entries(form->lstSubtopics), IsEmpty());
    EXPECT_EQ(form->lblQuestions->text().toStdString(), "");
    EXPECT_EQ(Buttons(*form), kAssessmentLoaded);
    // Biology has two topics and the upper bound is 2, so it is not the last index of a zero-based
    // list.
    EXPECT_EQ(TopicList.UBound(), 2);
}

// Biology gets a topic, a subtopic and a question so that the test can see that removing an
// assessment marks one row only and does not cascade downwards. It is remembered as well, so that
// the window opens on the assessment to be removed.
TEST_F(ManageAssessments, RemovingTheCurrentShowsTheFirstRemainingAndKeepsItsRows) {
    const auto a = AddAssessment("Algebra");
    const auto b = AddAssessment("Biology");
    const auto t = AddTopic(b, "Cells");
    const auto s = AddSubtopic(b, t, "Mitosis");
    const auto q = AddQuestion(b, t, s, "Prophase");
    AddTopic(a, "Equations");
    SetLastID(b);
    OpenManage();

    // The No comes first, while both assessments are still there: the count has to stay at 2, and
    // the message list at the end shows the question twice but a single confirmation.
    dialogs.AnswerNo();
    form->cmdDeleteAssessment->click();
    EXPECT_EQ(Count("Assessments", "Available = 1"), 2);

    dialogs.AnswerYes();
    form->cmdDeleteAssessment->click();
    EXPECT_EQ(Scalar("select Available from Assessments where AssessmentNum = " + std::to_string(b)), "0");
    // Its topics, subtopics and questions stay as they were.
    EXPECT_EQ(Scalar("select Available from Topics where TopicID = " + std::to_string(t)), "1");
    EXPECT_EQ(Scalar("select Available from Subtopics where SubtopicNum = " + std::to_string(s)), "1");
    EXPECT_EQ(Scalar("select Available from Questions where SOLIndex = " + std::to_string(q)), "1");
    // Removal clears the remembered assessment and does not replace it by the one now shown:
    // LastID is 0 while CurrentAssessmentNum is already Algebra.
    EXPECT_EQ(Scalar("select LastID from History"), "0");
    EXPECT_EQ(CurrentAssessmentNum, a);
    EXPECT_THAT(Entries(form->cboAssessment), ElementsAre("Algebra"));
    EXPECT_EQ(form->cboAssessment->currentText().toStdString(), "Algebra");
    EXPECT_THAT(Entries(form->lstTopics), ElementsAre("Equations"));
    EXPECT_EQ(Buttons(*form), kAssessmentLoaded);
    EXPECT_THAT(dialogs.Messages(),
                ElementsAre(Ask(kDeleteAssessmentQuestion, "Delete Assessment?"),
                            Ask(kDeleteAssessmentQuestion, "Delete Assessment?"),
                            Msg("The assessment was successfully deleted.", "Assessment Deleted")));
}

TEST_F(ManageAssessments, RemovingTheLastLeavesOnlyCreateUsable) {
    const auto a = AddAssessment("Only");
    AddTopic(a, "Lonely topic");
    // Nothing is remembered, so the window opens on the first assessment, which here is the only
    // one.
    OpenManage();
    dialogs.AnswerYes();
    form->cmdDeleteAssessment->click();
    // 0 stands for no assessment at all. The window returns to the state it has on an empty store,
    // although the row is still there with Available 0, as the last check shows.
    EXPECT_EQ(CurrentAssessmentNum, 0);
    EXPECT_EQ(form->cboAssessment->count(), 0);
    EXPECT_THAT(Entries(form->lstTopics), IsEmpty());
    EXPECT_EQ(Buttons(*form), kOnlyCreateAssessment);
    EXPECT_TRUE(form->cmdAddAssessment->isEnabled());
    EXPECT_EQ(Count("Assessments", "Available = 0"), 1);
}

// The test calls Form_Unload itself and does not wait for the window to close. The remembered
// assessment has to be the one chosen last, not the one the window opened on.
TEST_F(ManageAssessments, UnloadRemembersTheCurrentAssessment) {
    AddAssessment("Algebra");
    const auto b = AddAssessment("Biology");
    OpenManage();
    ChooseAssessment(1);
    form->Form_Unload();
    EXPECT_EQ(Scalar("select LastID from History"), std::to_string(b));
}

// A table the store cannot read: the loader alone shows nothing and returns the engine's text and
// its own message; the window opening on that store shows both, in that order.
TEST_F(ManageAssessments, ALoadThatFailsIsShownByTheWindowNotByTheLoader) {
    // Both loaders share one signature, returning their messages and showing none themselves,
    // which lets a plain function pointer stand for either.
    struct Case {
        const char* table;
        UserMessages (*load)();
        const char* message;
    } cases[] = {
        {"Assessments", modMain::LoadAssessments, "There was an error loading the assessments."},
        {"Topics", modMain::LoadTopics, "There was an error loading the topics."},
    };
    const auto a = AddAssessment("Algebra");
    AddTopic(a, "Equations");
    SetLastID(a);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // The window of the round before is destroyed before its store loses a table, and the
        // messages it showed are cleared so that the emptiness check below starts from nothing. In
        // the first round there is no window yet and reset() has no effect.
        form.reset();
        modMain::ResetState();
        dialogs.ClearMessages();
        // Renaming makes reads of the table fail but keeps its rows, so the rename at the end of
        // the round restores the store for the next one.
        ExecSql(tf.Store(), std::string("alter table ") + c.table + " rename to Unreadable");
        // The loader is called without a window that would choose an assessment, so it is set by
        // hand. This has to come after ResetState.
        CurrentAssessmentNum = a;
        const UserMessages told = c.load();
        EXPECT_THAT(dialogs.Messages(), IsEmpty());
        // An ASSERT, because the two lines below index into the list.
        ASSERT_EQ(told.size(), 2u);
        EXPECT_THAT(told[0].text, ::testing::HasSubstr(c.table));  // the engine's own words
        EXPECT_EQ(told[1], (UserMessage{c.message, "Database Error"}));

        // Drops the assessment set by hand, so the window has to go through the failing load from
        // the start.
        modMain::ResetState();
        OpenManage();
        // The engine's wording is taken from the direct call and not written out here. The exact
        // list also shows that a failing load of the assessments is not followed by a second
        // complaint about topics.
        EXPECT_THAT(dialogs.Messages(), ElementsAre(Msg(told[0].text, ""), Msg(c.message, "Database Error")));
        // Must run before the next round: that one breaks a different table and expects only that
        // table's message.
        ExecSql(tf.Store(), std::string("alter table Unreadable rename to ") + c.table);
    }
}

TEST_F(ManageTopics, NewTopicIsTrimmedStoredAndListed) {
    const auto a = AddAssessment("Algebra");
    const auto t = AddTopic(a, "Equations");
    AddSubtopic(a, t, "Linear");
    OpenManage();
    ClickTopic("Equations");
    // Makes sure there is a subtopic on show, otherwise the empty list checked after the creation
    // would prove nothing.
    ASSERT_THAT(Entries(form->lstSubtopics), ElementsAre("Linear"));

    // Three blanks in front and two behind are to go, while the blanks, quotes and semicolon
    // inside the name stay.
    dialogs.AnswerInput("   Pupil's \"own\" topic; 2  ");
    form->cmdNewTopic->click();
    const std::string stored = "Pupil's \"own\" topic; 2";
    // The highest TopicID picks the row just added, since "Equations" was inserted before it.
    EXPECT_EQ(Scalar("select Topic from Topics where TopicID = (select max(TopicID) from Topics)"), stored);
    EXPECT_EQ(Scalar("select AssessmentNum from Topics where TopicID = (select max(TopicID) from Topics)"),
              std::to_string(a));
    EXPECT_THAT(Entries(form->lstTopics), ElementsAre("Equations", stored));
    EXPECT_THAT(Entries(form->lstSubtopics), IsEmpty());
    // The new topic is listed but not selected: the buttons fall back to kAssessmentLoaded, and a
    // subtopic can be created only after a click on a topic.
    EXPECT_EQ(Buttons(*form), kAssessmentLoaded);
    EXPECT_THAT(dialogs.Messages(), ElementsAre(Msg("Please enter the name of the new topic.", "New Topic Name"),
                                                Msg(stored + " successfully added.", "New Topic Added")));
}

TEST_F(ManageTopics, BlankNameOrCancelCreatesNothing) {
    AddAssessment("Algebra");
    OpenManage();
    // The empty answer and the one of four blanks have to end alike, since a topic's name is
    // trimmed.
    for (const std::string answer : {"", "    "}) {
        dialogs.AnswerInput(answer);
        form->cmdNewTopic->click();
    }
    EXPECT_EQ(Count("Topics"), 0);
    EXPECT_EQ(dialogs.Messages().size(), 2u);  // the two prompts, nothing else
    EXPECT_EQ(dialogs.Messages().back(), Msg("Please enter the name of the new topic.", "New Topic Name"));
}

TEST_F(ManageTopics, ClickingATopicListsOnlyItsSubtopicsAndEnablesItsButtons) {
    const auto a = AddAssessment("Algebra");
    const auto t1 = AddTopic(a, "Equations");
    const auto t2 = AddTopic(a, "Geometry");
    // The subtopics of the two topics are stored in turns, so the expected Linear, Quadratic shows
    // both that the list is filtered by topic and that it keeps the stored order. The one added as
    // unavailable must not appear.
    AddSubtopic(a, t1, "Linear");
    AddSubtopic(a, t2, "Angles");
    AddSubtopic(a, t1, "Quadratic");
    AddSubtopic(a, t1, "Removed", false);
    OpenManage();
    EXPECT_EQ(Buttons(*form), kAssessmentLoaded);
    ClickTopic("Equations");
    EXPECT_THAT(Entries(form->lstSubtopics), ElementsAre("Linear", "Quadratic"));
    EXPECT_EQ(Buttons(*form), kTopicClicked);
    ClickSubtopic("Quadratic");
    EXPECT_EQ(Buttons(*form), kSubtopicClicked);
    // Going to another topic drops the chosen subtopic, so the sixth button flag goes off again:
    // kSubtopicClicked turns into kTopicClicked.
    ClickTopic("Geometry");
    EXPECT_THAT(Entries(form->lstSubtopics), ElementsAre("Angles"));
    EXPECT_EQ(Buttons(*form), kTopicClicked);
    // Listing a topic's subtopics clears their mark; the subtopic clicked before keeps its own.
    for (const auto& s : SubtopicList) EXPECT_EQ(s.Selected, s.Subtopic == "Quadratic") << s.Subtopic;
}

// Like a list box, the lists keep their chosen entry: a click beside the entries or a Ctrl-click
// on the chosen one leaves it chosen, so the buttons it enabled still have something to act on.
TEST_F(ManageTopics, ClickingBesideTheEntriesOrCtrlClickingKeepsTheChoice) {
    const auto a = AddAssessment("Algebra");
    const auto t = AddTopic(a, "Equations");
    AddTopic(a, "Geometry");
    const auto s = AddSubtopic(a, t, "Linear");
    AddSubtopic(a, t, "Quadratic");
    WritePicture(AddQuestion(a, t, s, "x = 2"));
    OpenManage();
    ClickTopic("Equations");
    ClickSubtopic("Linear");
    ASSERT_TRUE(form->fraQuestions->isVisible());
    for (QListWidget* list : {form->lstTopics, form->lstSubtopics}) {
        SCOPED_TRACE(list->objectName().toStdString());
        // first() on an empty selection would be invalid, so the test stops here if the choice is
        // already lost. In the second round this also shows that the clicks in the topic list left
        // the subtopic chosen.
        ASSERT_EQ(list->selectedItems().size(), 1);
        // The rectangle is in the viewport's coordinates, which is why the mouse events go to the
        // viewport and not to the list itself.
        const QRect chosen = list->visualItemRect(list->selectedItems().first());
        // Four pixels above the lower edge lies below the two short entries, so this click hits
        // the list but no item.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(chosen.center().x(), list->viewport()->height() - 4));
        // In Qt's ordinary single selection a Ctrl-click on the chosen item deselects it, and
        // Ctrl+Space does the same from the keyboard. Both ways have to be held off, or the
        // enabled buttons would act on nothing.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, chosen.center());
        list->setFocus();
        QTest::keyClick(list->viewport(), Qt::Key_Space, Qt::ControlModifier);
    }
    EXPECT_EQ(SelectedText(form->lstTopics), "Equations");
    EXPECT_EQ(SelectedText(form->lstSubtopics), "Linear");
    EXPECT_EQ(Buttons(*form), kSubtopicClicked);
    EXPECT_TRUE(form->fraQuestions->isVisible());
    // The browser still holds its question, so the clicks have not emptied it behind an unchanged
    // selection.
    EXPECT_EQ(form->lblQuestionCount->text().toStdString(), "1 of 1");
    // The subtopic list still answers to a click, and the chosen subtopic can be acted on.
    ClickSubtopic("Quadratic");
    EXPECT_EQ(form->lblQuestions->text().toStdString(), "Questions: 0");
    dialogs.AnswerYes();
    form->cmdDeleteSubtopic->click();
    EXPECT_EQ(Count("Subtopics", "Available = 0 and Subtopic = 'Quadratic'"), 1);
    EXPECT_EQ(dialogs.Messages().back(), Msg("The Subtopic was deleted successfully.", "Subtopic Deleted"));
}

// A topic counts as having subtopics only while one of them is available. Linear's row stays in
// the store after its removal, and the topic can be removed all the same.
TEST_F(ManageTopics, RemovalRefusedWhileASubtopicRemainsAllowedAfter) {
    const auto a = AddAssessment("Algebra");
    const auto t = AddTopic(a, "Equations");
    AddTopic(a, "Geometry");
    const auto s = AddSubtopic(a, t, "Linear");
    OpenManage();
    ClickTopic("Equations");
    // No answer is prepared, because the refusal has to come before the question whether to
    // delete; the single message below confirms that.
    form->cmdDeleteTopic->click();
    EXPECT_EQ(Scalar("select Available from Topics where TopicID = " + std::to_string(t)), "1");
    EXPECT_THAT(dialogs.Messages(),
                ElementsAre(Msg("Cannot delete a topic that has subtopics.  You must delete delete all subtopics first.",
                                "Delete Error")));
    // The exact list at the end of the test counts from here.
    dialogs.ClearMessages();

    ClickSubtopic("Linear");
    dialogs.AnswerYes();
    form->cmdDeleteSubtopic->click();
    EXPECT_EQ(Scalar("select Available from Subtopics where SubtopicNum = " + std::to_string(s)), "0");
    EXPECT_THAT(Entries(form->lstSubtopics), IsEmpty());

    // The topic is not clicked again. Removing its subtopic left it selected, so the delete button
    // still knows which topic is meant.
    dialogs.AnswerNo();
    form->cmdDeleteTopic->click();
    EXPECT_EQ(Scalar("select Available from Topics where TopicID = " + std::to_string(t)), "1");

    dialogs.AnswerYes();
    form->cmdDeleteTopic->click();
    EXPECT_EQ(Scalar("select Available from Topics where TopicID = " + std::to_string(t)), "0");
    EXPECT_EQ(Count("Topics"), 2);  // still in the store
    EXPECT_THAT(Entries(form->lstTopics), ElementsAre("Geometry"));
    EXPECT_EQ(Buttons(*form), kAssessmentLoaded);
    EXPECT_THAT(dialogs.Messages(),
                ElementsAre(Ask("Are you sure that you want to delete this subtopic?", "Delete Subtopic?"),
                            Msg("The Subtopic was deleted successfully.", "Subtopic Deleted"),
                            Ask("Are you sure that you want to delete this topic?", "Delete Topic?"),
                            Ask("Are you sure that you want to delete this topic?", "Delete Topic?"),
                            Msg("The topic was deleted successfully.", "Topic Deleted")));
}

TEST_F(ManageSubtopics, NewSubtopicGoesUnderTheSelectedTopic) {
    const auto a = AddAssessment("Algebra");
    // "Equations" is stored first and never clicked, so a new subtopic that went to the first
    // topic instead of the selected one would show a wrong TopicID.
    AddTopic(a, "Equations");
    const auto t2 = AddTopic(a, "Geometry");
    OpenManage();
    ClickTopic("Geometry");
    dialogs.AnswerInput("  Triangles' angles ");
    form->cmdNewSubtopic->click();
    // The four columns are joined into one text so that a single comparison covers the row; the
    // final 1 is Available.
    EXPECT_EQ(Scalar("select Subtopic || '|' || TopicID || '|' || AssessmentNum || '|' || Available from Subtopics"),
              "Triangles' angles|" + std::to_string(t2) + "|" + std::to_string(a) + "|1");
    EXPECT_THAT(Entries(form->lstSubtopics), ElementsAre("Triangles' angles"));
    // The topic stays selected after the subtopics are listed anew, which is why the second
    // attempt below needs no further click on it.
    EXPECT_EQ(SelectedText(form->lstTopics), "Geometry");
    EXPECT_THAT(dialogs.Messages(), ElementsAre(Msg("Please enter the name of the new subtopic.", "New Topic Name"),
                                                Msg("Triangles' angles successfully added.", "New Topic Added")));

    dialogs.AnswerInput("   ");
    form->cmdNewSubtopic->click();
    EXPECT_EQ(Count("Subtopics"), 1);
    // Two messages from the successful creation and one more prompt for the blank name.
    EXPECT_EQ(dialogs.Messages().size(), 3u);
}

TEST_F(ManageSubtopics, RemovalRefusedWhileItHasQuestionsAllowedAfterTheyAreRemoved) {
    const auto a = AddAssessment("Algebra");
    const auto t = AddTopic(a, "Equations");
    const auto s = AddSubtopic(a, t, "Linear");
    const auto q = AddQuestion(a, t, s, "x = 2");
    WritePicture(q);
    OpenManage();
    ClickTopic("Equations");
    ClickSubtopic("Linear");
    // The question is still there, so the subtopic's Available has to stay 1 and the last message
    // has to be the refusal.
    form->cmdDeleteSubtopic->click();
    EXPECT_EQ(Scalar("select Available from Subtopics where SubtopicNum = " + std::to_string(s)), "1");
    EXPECT_EQ(dialogs.Messages().back(),
              Msg("You cannot delete a subtopic that has questions associated with it.  The questions for this "
                  "subtopic need to be changed to another subtopic or deleted.",
                  "Delete Error"));

    dialogs.AnswerYes();
    form->cmdDeleteQuestion->click();
    // The click counts the subtopic's questions afresh. The removed one no longer counts, and that
    // is what lets the removal of the subtopic through.
    ClickSubtopic("Linear");
    EXPECT_EQ(form->lblQuestions->text().toStdString(), "Questions: 0");
    dialogs.AnswerYes();
    form->cmdDeleteSubtopic->click();
    EXPECT_EQ(Scalar("select Available from Subtopics where SubtopicNum = " + std::to_string(s)), "0");
    EXPECT_EQ(dialogs.Messages().back(), Msg("The Subtopic was deleted successfully.", "Subtopic Deleted"));
}

// Every store operation reports its own failure and changes nothing when the store refuses it.
struct FailureCase {
    // Becomes the last part of the test's name, so it has to be unique among the cases and made of
    // letters, digits or underscores.
    const char* name;
    const char* refusedTable;
    // A plain function pointer: the lambdas given for it cannot capture and get at the window
    // through the fixture they are handed.
    void (*act)(ManageFixture&);
    const char* message;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of FailureCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// The cases take a ManageFixture and run outside the class, so the fixture's dialogs, form and
// click helpers have to stay public.
class ManageStoreFailures : public ManageFixture, public ::testing::WithParamInterface<FailureCase> {};

// One store serves all cases: "Empty" is a topic without subtopics and "No questions" a subtopic
// without questions, so their removal is stopped by the store and not earlier by the window's own
// refusal. "Linear" carries the question to be removed.
TEST_P(ManageStoreFailures, ShowTheirMessageAndChangeNothing) {
    const auto a = AddAssessment("Algebra");
    const auto t = AddTopic(a, "Equations");
    AddTopic(a, "Empty");
    const auto s = AddSubtopic(a, t, "Linear");
    AddSubtopic(a, t, "No questions");
    WritePicture(AddQuestion(a, t, s, "x = 2"));
    OpenManage();
    // Taken once the window is open, so anything written by opening it is not held against the
    // action.
    const std::string before = StoreDump();
    RefuseWrites(GetParam().refusedTable);

    GetParam().act(*this);

    EXPECT_EQ(StoreDump(), before);
    // back() on an empty list is undefined, hence the ASSERT.
    ASSERT_FALSE(dialogs.Messages().empty());
    // Only the last message is compared, as a prompt or a question comes before it.
    EXPECT_EQ(dialogs.Messages().back(), Msg(GetParam().message, "Error"));
    EXPECT_THAT(Entries(form->lstTopics), ElementsAre("Equations", "Empty"));
}

// Gives seven tests, named for example
// Manage/ManageStoreFailures.ShowTheirMessageAndChangeNothing/CreateAssessment. The lambda at the
// end supplies the last part; without it the cases would be numbered.
INSTANTIATE_TEST_SUITE_P(
    Manage, ManageStoreFailures,
    ::testing::Values(
        FailureCase{"CreateAssessment", "Assessments",
                    [](ManageFixture& f) {
                        f.dialogs.AnswerInput("New one");
                        f.form->cmdAddAssessment->click();
                    },
                    "There was an error adding this assessment."},
        FailureCase{"RemoveAssessment", "Assessments",
                    [](ManageFixture& f) {
                        f.dialogs.AnswerYes();
                        f.form->cmdDeleteAssessment->click();
                    },
                    "There was an error deleting this assessment."},
        FailureCase{"CreateTopic", "Topics",
                    [](ManageFixture& f) {
                        // No click is needed first: the window opens on Algebra, and that is
                        // enough to enable cmdNewTopic.
                        f.dialogs.AnswerInput("T");
                        f.form->cmdNewTopic->click();
                    },
                    "There was an error adding this topic."},
        FailureCase{"CreateSubtopic", "Subtopics",
                    [](ManageFixture& f) {
                        // cmdNewSubtopic is disabled until a topic is chosen, and click() on a
                        // disabled button does nothing, so the store would never be asked.
                        f.ClickTopic("Equations");
                        f.dialogs.AnswerInput("S");
                        f.form->cmdNewSubtopic->click();
                    },
                    "There was an error adding this topic."},
        FailureCase{"RemoveTopic", "Topics",
                    [](ManageFixture& f) {
                        // "Equations" would not do here: it has subtopics, so the window would
                        // refuse before reaching the store.
                        f.ClickTopic("Empty");
                        f.dialogs.AnswerYes();
                        f.form->cmdDeleteTopic->click();
                    },
                    "There was an error deleting this topic."},
        FailureCase{"RemoveSubtopic", "Subtopics",
                    [](ManageFixture& f) {
                        f.ClickTopic("Equations");
                        // "Linear" would be refused because of its question, with another message
                        // than the one expected.
                        f.ClickSubtopic("No questions");
                        f.dialogs.AnswerYes();
                        f.form->cmdDeleteSubtopic->click();
                    },
                    "There was an error deleting this subtopic."},
        FailureCase{"RemoveQuestion", "Questions",
                    [](ManageFixture& f) {
                        f.ClickTopic("Equations");
                        // Linear holds the only question, and choosing it brings that question
                        // into the browser for cmdDeleteQuestion to act on.
                        f.ClickSubtopic("Linear");
                        f.dialogs.AnswerYes();
                        f.form->cmdDeleteQuestion->click();
                    },
                    "There was an error in deleting the question."}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });
