// The whole program's start-up and shutdown with its real windows: the create window opens on the
// remembered assessment, the frame's close stores the current one, and its menu command reloads it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "ScriptedDialogs.h"
#include "app/Startup.h"
#include "TestFolder.h"
#include "app/frmAssessment.h"
#include "store/CataloguePrefetch.h"
#include "store/StoreSession.h"
#include "store/modMain.h"

#include <cstdlib>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Rows are numbered in the order they are inserted: Maths is 1 with the topic Fractions, Geography
// is 2 with the topics Rivers (2) and Capitals (3). LastID = 2 makes Geography the remembered
// assessment, which is not the first in the list. The UPDATE changes an existing History row and
// adds none.
void MakeTwoAssessments(const std::filesystem::path& store) {
    ExecSql(store, R"(
        INSERT INTO Assessments (AssessmentName, Available) VALUES ('Maths', 1), ('Geography', 1);
        INSERT INTO Topics (Topic, AssessmentNum, Available) VALUES ('Fractions', 1, 1), ('Rivers', 2, 1), ('Capitals', 2, 1);
        INSERT INTO Subtopics (TopicID, Subtopic, AssessmentNum, Available) VALUES (1, 'Adding', 1, 1), (2, 'Europe', 2, 1), (3, 'Asia', 2, 1);
        UPDATE History SET LastID = 2;
    )");
}

// An environment variable set for one scope, then put back as it was.
class EnvSet {
public:
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    EnvSet(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    // A variable that was not set before is removed again, not left behind with an empty value.
    ~EnvSet() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    // A copy would put the old value back a second time, perhaps over a newer one.
    EnvSet(const EnvSet&) = delete;
    EnvSet& operator=(const EnvSet&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    // Empty when the variable was not set, which differs from a variable set to an empty text.
    std::optional<std::string> old_;
};

// Finds a child widget by type and object name. A missing one is reported with its name, but the
// test goes on with a null pointer: ASSERT cannot be used in a function that returns a value.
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
        // The inner block destroys the first frame before the store is read and the program is
        // started again.
        auto frame = StartProgram();
        ASSERT_NE(frame, nullptr);
        ChildWindow* create = frame->Child(ChildId::Main);
        ASSERT_NE(create, nullptr);
        EXPECT_TRUE(create->isVisible());
        auto* combo = Find<QComboBox>(create, "cboAssessment");
        EXPECT_EQ(combo->currentText(), "Geography");
        EXPECT_EQ(modMain::CurrentAssessmentNum, 2);
        // Rivers and Capitals; the topic of Maths is not listed.
        EXPECT_EQ(Find<QListWidget>(create, "lstTopics")->count(), 2);

        // As the teacher would: the arrow key moves to the previous entry and chooses it.
        combo->setFocus();
        // Geography is the second entry, so one step up reaches Maths, and CurrentAssessmentNum
        // must follow from 2 to 1.
        QTest::keyClick(combo, Qt::Key_Up);
        QApplication::processEvents();
        EXPECT_EQ(combo->currentText(), "Maths");
        EXPECT_EQ(modMain::CurrentAssessmentNum, 1);
        frame->close();
    }
    // Closing the frame has replaced the 2 from the setup with the number of Maths.
    EXPECT_EQ(QueryScalar(folder.Store(), "SELECT LastID FROM History"), "1");
    EXPECT_TRUE(dialogs.Messages().empty());

    // The next start opens on it.
    modMain::ResetState();
    // The state in modMain outlives the frame, so it is reset before this second start in the same
    // process.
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
    // Three things are moved away from their starting state: two options and the selection of the
    // first topic. The reload must undo them all.
    Find<QRadioButton>(create, "optKeyNo")->setChecked(true);
    Find<QRadioButton>(create, "optSelectNo")->setChecked(true);
    auto* topics = Find<QListWidget>(create, "lstTopics");
    topics->item(0)->setSelected(false);
    QApplication::processEvents();

    frame->MenuAction(ChildId::Main)->trigger();
    QApplication::processEvents();
    // Fetched again, since the command may have replaced the window; the earlier pointers are not
    // used after it.
    ChildWindow* reloaded = frame->Child(ChildId::Main);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(Find<QComboBox>(reloaded, "cboAssessment")->currentText(), "Geography");
    for (const char* yes : {"optKeyYes", "optTopicYes", "optSelectYes"})
        EXPECT_TRUE(Find<QRadioButton>(reloaded, yes)->isChecked()) << yes;
    auto* reloadedTopics = Find<QListWidget>(reloaded, "lstTopics");
    ASSERT_EQ(reloadedTopics->count(), 2);
    // Includes the first topic, which was deselected above.
    for (int i = 0; i < reloadedTopics->count(); ++i) EXPECT_TRUE(reloadedTopics->item(i)->isSelected());
    // The selection is also kept in modMain's own list, which must agree with the widgets.
    for (const auto& s : modMain::SubtopicList) EXPECT_TRUE(s.Selected);
    frame->close();
    EXPECT_TRUE(dialogs.Messages().empty());
}

// A store file named by QUIZLOOM_STORE keeps its pictures in the Files folder beside it: the
// program builds its decks from there, not from the program folder's own Files.
TEST(Program, AStoreFileNamedByTheEnvironmentHasItsPicturesBesideIt) {
    // The assessments go only into the copy under bank, after it is made, so the store in the
    // program folder does not receive them.
    TestFolder folder(true);
    const fs::path bank = folder.Path() / "bank";
    fs::create_directories(bank / "Files");
    const fs::path store = bank / "bank.mdb";
    fs::copy_file(folder.Store(), store);
    MakeTwoAssessments(store);
    // Each question gets the picture named after its number: questions 1 to 3 use 1.jpg to 3.jpg
    // in the Files folder beside the store.
    for (int i = 1; i <= 3; ++i) {
        ExecSql(store, "INSERT INTO Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) VALUES (1, 1, 'q" +
                           std::to_string(i) + "', 1, 1)");
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(QString::fromStdString((bank / "Files" / (std::to_string(i) + ".jpg")).string()), "JPG"));
    }
    // The setup left Geography (2) as the remembered assessment, but the three questions belong to
    // Maths (1).
    ExecSql(store, "UPDATE History SET LastID = 1");
    // Set before the start, which reads them, and put back only after the frame is destroyed,
    // because the frame is declared later.
    EnvSet home("QUIZLOOM_HOME", folder.Path().string());
    EnvSet storeAddress("QUIZLOOM_STORE", store.string());
    EnvSet viewer("QUIZLOOM_VIEWER", "none");
    ScriptedDialogs dialogs;
    auto frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    ChildWindow* create = frame->Child(ChildId::Main);
    ASSERT_EQ(Find<QComboBox>(create, "cboAssessment")->currentText(), "Maths");
    // With Yes, the create button would open the review window first instead of saving the deck at
    // once.
    Find<QRadioButton>(create, "optSelectNo")->setChecked(true);
    // All the questions there are, so each picture is needed.
    Find<QLineEdit>(create, "txtQuestions")->setText("3");
    QTest::mouseClick(Find<QPushButton>(create, "cmdCreate"), Qt::LeftButton);
    // The message texts are printed on failure, since an unexpected message usually tells what
    // went wrong.
    ASSERT_EQ(dialogs.Messages().size(), 1u) << ::testing::PrintToString(dialogs.MessageTexts());
    EXPECT_EQ(dialogs.Messages()[0].title, "Presentation Saved") << dialogs.Messages()[0].text;
    EXPECT_EQ(QueryScalar(store, "SELECT count(*) FROM DeckQuestions"), "3");
    // The program folder's Files has no pictures to offer, and the run has put none there.
    EXPECT_TRUE(fs::is_empty(folder.Files()));
    frame->close();
}

// The start-up reads the create window's catalogue before the application exists; the window
// takes it instead of listing the questions again. The menu command loads anew.
TEST(Program, CreateWindowTakesTheCatalogueReadAtStartup) {
    TestFolder folder(true);
    MakeTwoAssessments(folder.Store());
    // Three questions belong to Geography and one to Maths, so the label's 3 shows that only the
    // current assessment is counted.
    ExecSql(folder.Store(), "INSERT INTO Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) VALUES "
                            "(2, 2, 'Danube', 2, 1), (3, 3, 'Tokyo', 2, 1), (3, 3, 'Seoul', 2, 1), (1, 1, 'half', 1, 1)");
    ScriptedDialogs dialogs;
    EnvSet home("QUIZLOOM_HOME", folder.Path().string());
    modMain::ResetState();
    // The tests compare differences from this value, because the counter may already have moved in
    // an earlier test of the same process.
    const auto listings = modMain::QuestionListings();
    StartCataloguePrefetch();
    // Without the wait, the listing could still be under way when it is counted on the next line.
    CataloguePrefetch::Wait();
    EXPECT_EQ(modMain::QuestionListings() - listings, 1);
    {
        auto frame = StartProgram();
        ASSERT_NE(frame, nullptr);
        ChildWindow* create = frame->Child(ChildId::Main);
        ASSERT_NE(create, nullptr);
        EXPECT_EQ(Find<QComboBox>(create, "cboAssessment")->currentText(), "Geography");
        EXPECT_EQ(Find<QListWidget>(create, "lstTopics")->count(), 2);
        EXPECT_EQ(Find<QLabel>(create, "lblQuestionCount")->text(), "3");
        // Still the one listing made ahead: the window has shown its 3 questions without a second
        // one.
        EXPECT_EQ(modMain::QuestionListings() - listings, 1) << "listed again";

        frame->MenuAction(ChildId::Main)->trigger();
        QApplication::processEvents();
        EXPECT_EQ(Find<QLabel>(frame->Child(ChildId::Main), "lblQuestionCount")->text(), "3");
        // The reload makes the second listing, so the catalogue read ahead serves only the first
        // opening.
        EXPECT_EQ(modMain::QuestionListings() - listings, 2);
        frame->close();
    }
    EXPECT_TRUE(dialogs.Messages().empty());
    // Nothing else was chosen, so closing leaves Geography remembered.
    EXPECT_EQ(QueryScalar(folder.Store(), "SELECT LastID FROM History"), "2");
}

// A store the start cannot use ends it before any window, with the same message with or without
// the catalogue read ahead.
TEST(Program, StoreProblemsEndBeforeAnyWindowWithOrWithoutTheStartupRead) {
    // One kind of unusable store: make builds it at the path given, and name tells the cases apart
    // in failure messages.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"no store", [](const fs::path&) {}},
        {"zero bytes", [](const fs::path& f) { std::ofstream(f).flush(); }},
        {"text file", [](const fs::path& f) { std::ofstream(f) << "not a database\r\n"; }},
        {"no tables",
         [](const fs::path& f) {
             // The file is created empty first, then given a table the program does not use, so it
             // is a real database without the expected ones.
             std::ofstream(f).flush();
             ExecSql(f, "CREATE TABLE Other (x INTEGER)");
         }},
        {"a key the store does not assign",
         [](const fs::path& f) {
             // Starts from a good store and changes only Questions: SOLIndex becomes a plain
             // column, so an inserted question would get no number.
             fs::copy_file(PreparedStore(), f);
             ExecSql(f, "DROP TABLE Questions");
             ExecSql(f, "CREATE TABLE Questions (SOLIndex INTEGER, TopicID INTEGER, SubtopicNum INTEGER, "
                        "Answer TEXT, AssessmentNum INTEGER, Available INTEGER)");
         }},
    };
    // Five cases, each without and with the read ahead, make ten starts.
    for (const bool readAhead : {false, true})
        for (const auto& c : cases) {
            // A failure then names its round, for instance "zero bytes, read ahead".
            SCOPED_TRACE(std::string(c.name) + (readAhead ? ", read ahead" : ""));
            // The folder comes without a store, so that the first case can leave it missing and
            // the others can make their own.
            TestFolder folder(false);
            c.make(folder.Store());
            EnvSet home("QUIZLOOM_HOME", folder.Path().string());
            ScriptedDialogs dialogs;
            // Not waited for here, so the start may meet the read while it is still running.
            if (readAhead) StartCataloguePrefetch();
            auto frame = StartProgram();
            EXPECT_EQ(frame, nullptr);
            // The whole list is compared, so a second message, or one from the read ahead, would
            // fail the test too.
            EXPECT_EQ(dialogs.Messages(),
                      (std::vector<RecordedMessage>{{"Error:  Database not found", "Error", MsgButtons::OK}}));
            EXPECT_FALSE(AnyTopLevelVisible());
            EXPECT_FALSE(StoreIsOpen());
            // Ends a read that may remain from this round before its folder and environment go out
            // of scope. The call is also made in rounds that started none.
            CataloguePrefetch::Stop();
        }
}

// Nothing is read ahead where the store is not surely the program folder's own file: an address
// in the environment or in the folder's settings file (which may name a server that asks for a
// password). The start then goes as it always did.
TEST(Program, NoStartupReadForAConfiguredStore) {
    TestFolder folder(true);
    MakeTwoAssessments(folder.Store());
    ExecSql(folder.Store(), "INSERT INTO Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) "
                            "VALUES (2, 2, 'Danube', 2, 1)");
    EnvSet home("QUIZLOOM_HOME", folder.Path().string());
    // The order matters: the settings file written by the second entry stays in the folder, so the
    // environment has to be tried first to be tested alone.
    const std::function<void()> configure[] = {
        [&] { ::setenv("QUIZLOOM_STORE", folder.Store().c_str(), 1); },
        [&] { std::ofstream(folder.Path() / "Quizloom.ini") << "[store]\naddress=" << folder.Store().string() << "\n"; },
    };
    for (const auto& set : configure) {
        // Made before set() runs, so that its destructor also undoes the plain setenv of the first
        // entry.
        EnvSet store("QUIZLOOM_STORE", "");
        set();
        ScriptedDialogs dialogs;
        modMain::ResetState();
        const auto listings = modMain::QuestionListings();
        StartCataloguePrefetch();
        CataloguePrefetch::Wait();
        // No listing at all, although the address names the program folder's own store: that it is
        // configured is enough to skip the read.
        EXPECT_EQ(modMain::QuestionListings(), listings);
        auto frame = StartProgram();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(Find<QLabel>(frame->Child(ChildId::Main), "lblQuestionCount")->text(), "1");
        // The one listing is made by the start itself, which finds the single question.
        EXPECT_EQ(modMain::QuestionListings() - listings, 1);
        frame->close();
        EXPECT_TRUE(dialogs.Messages().empty());
    }
}
