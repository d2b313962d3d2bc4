// Loading the shared catalogue and its small lookups, against real stores.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <tuple>

#include "ScriptedDialogs.h"
#include "store/Statements.h"
#include "store/StoreConnection.h"
#include "TestFolder.h"
#include "store/modMain.h"
#include "store/CataloguePrefetch.h"
#include "store/StoreSession.h"

#include <iterator>

using namespace modMain;

namespace {

// Two assessments; the first has topics 1 (Fractions: subtopics 1, 2) and 2 (Decimals: 3),
// one removed topic, subtopic and question, and a question whose subtopic was removed.
void MakeFixture(const std::filesystem::path& store) {
    // The rows name no keys, so the store numbers them in insertion order and the tests count on
    // that: 'Maths' is 1 and 3, 'Old' is 2, the subtopic 'Removed' is 4, and the questions run
    // from 1 to 5. A row added anywhere but at the end shifts the keys that later rows and the
    // expectations refer to.
    ExecSql(store, R"(
        INSERT INTO Assessments (AssessmentName, Available) VALUES ('Maths', 1), ('Old', 0), ('Maths', 1);
        INSERT INTO Topics (Topic, AssessmentNum, Available) VALUES ('Fractions', 1, 1), ('Decimals', 1, 1), ('Gone', 1, 0);
        INSERT INTO Subtopics (TopicID, Subtopic, AssessmentNum, Available) VALUES
            (1, 'Adding', 1, 1), (1, 'Simplifying', 1, 1), (2, 'Rounding', 1, 1), (1, 'Removed', 1, 0);
        INSERT INTO Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) VALUES
            (1, 2, 'b', 1, 1), (1, 1, 'a', 1, 1), (2, 3, 'c', 1, 0), (1, 4, 'orphan', 1, 1), (2, 3, 'd', 1, 1);
        UPDATE History SET LastID = 3;
    )");
}

}  // namespace

TEST(CatalogueLoad, ListsInStoreOrderWithoutRemovedRows) {
    TestFolder folder(true);
    MakeFixture(folder.Store());
    OpenStore(folder.Store());
    ScriptedDialogs dialogs;

    EXPECT_TRUE(LoadAssessments().empty());
    // The lists count from 1 and UBound is the last index. Three assessments are stored and 'Old'
    // is not available, so key 3 sits at index 2: position and key differ from there on.
    ASSERT_EQ(AssessmentList.UBound(), 2);
    EXPECT_EQ(AssessmentList[1].AssessmentNum, 1);
    EXPECT_EQ(AssessmentList[2].AssessmentNum, 3);
    EXPECT_EQ(AssessmentList[2].AssessmentName, "Maths");  // same names told apart by key
    // This comes from LastID in History, which the fixture sets to 3, and not from the end of the
    // list.
    EXPECT_EQ(LastAssessmentNum, 3);

    // LoadCurrentAssessment takes its assessment from this variable, so it must be set before the
    // call.
    CurrentAssessmentNum = 1;
    EXPECT_TRUE(LoadCurrentAssessment().empty());
    ASSERT_EQ(TopicList.UBound(), 2);
    EXPECT_EQ(TopicList[1].Topic, "Fractions");
    // A freshly loaded topic starts with "0" and a count of 0, although every loaded subtopic
    // starts selected.
    EXPECT_EQ(TopicList[1].SelectedSubtopics, "0");
    EXPECT_EQ(TopicList[1].SubtopicCount, 0);
    ASSERT_EQ(SubtopicList.UBound(), 3);
    EXPECT_EQ(SubtopicList[2].Subtopic, "Simplifying");
    EXPECT_TRUE(SubtopicList[2].Selected);
    // Question 3 is not available, so the keys 1, 2, 4 and 5 land at indexes 1 to 4. Index 1 holds
    // 'b' of subtopic 2 ahead of 'a' of subtopic 1, which shows that the order is the store's and
    // not that of the subtopics.
    ASSERT_EQ(QuestionList.UBound(), 4);
    EXPECT_EQ(QuestionList[1].Answer, "b");
    EXPECT_EQ(QuestionList[1].SOLIndex, 1);
    EXPECT_EQ(QuestionList[3].Answer, "orphan");  // its subtopic was removed; it still loads
    EXPECT_EQ(QuestionList[3].SubtopicNum, 4);
    EXPECT_EQ(QuestionList[4].SOLIndex, 5);
    EXPECT_TRUE(dialogs.Messages().empty());

    // Reloading discards the old records; an assessment without topics gives empty lists.
    CurrentAssessmentNum = 3;
    EXPECT_TRUE(LoadCurrentAssessment().empty());
    EXPECT_EQ(TopicList.UBound(), 0);
    EXPECT_EQ(SubtopicList.UBound(), 0);
    EXPECT_EQ(QuestionList.UBound(), 0);
}

TEST(CatalogueLoad, NullStopsTheLoaderKeepingRecordsReadSoFar) {
    struct Case {
        const char* name;
        const char* poison;
        std::vector<RecordedMessage> messages;
        int kept;
    };
    // Each kept count is the number of available rows ahead of the Null. Question 4 is the third
    // that loads, since 3 is not available, so two are kept; assessment 3 is the second that
    // loads, so one is kept. Topics and assessments report the Null itself, with an empty title,
    // before the loading error; subtopics and questions report only the loading error.
    const Case cases[] = {
        {"topics", "UPDATE Topics SET Topic = NULL WHERE TopicID = 2",
         {{"Invalid use of Null", "", MsgButtons::OK},
          {"There was an error loading the topics.", "Database Error", MsgButtons::OK}},
         1},
        {"subtopics", "UPDATE Subtopics SET TopicID = NULL WHERE SubtopicNum = 3",
         {{"There was an error loading the subtopics.", "Database Error", MsgButtons::OK}},
         2},
        {"questions", "UPDATE Questions SET Answer = NULL WHERE SOLIndex = 4",
         {{"There was an error loading the questions.", "Database Error", MsgButtons::OK}},
         2},
        {"assessments", "UPDATE Assessments SET AssessmentName = NULL WHERE AssessmentNum = 3",
         {{"Invalid use of Null", "", MsgButtons::OK},
          {"There was an error loading the assessments.", "Database Error", MsgButtons::OK}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a folder and fixture of its own, so the Null of one case cannot stop the
        // loader in the next.
        TestFolder folder(true);
        MakeFixture(folder.Store());
        ExecSql(folder.Store(), c.poison);
        OpenStore(folder.Store());
        ScriptedDialogs dialogs;
        CurrentAssessmentNum = 1;
        int kept = -1;
        UserMessages told;
        if (std::string(c.name) == "assessments") {
            told = LoadAssessments();
            kept = AssessmentList.UBound();
        } else {
            told = LoadCurrentAssessment();
            // One call loads all three lists, so the case's name picks the list whose length is
            // compared; a name that matches neither test means the questions.
            kept = std::string(c.name) == "topics"      ? TopicList.UBound()
                   : std::string(c.name) == "subtopics" ? SubtopicList.UBound()
                                                        : QuestionList.UBound();
        }
        // The loader only reports; shown, its report is the messages the windows show.
        EXPECT_TRUE(dialogs.Messages().empty());
        ShowMessages(told);
        EXPECT_EQ(dialogs.Messages(), c.messages);
        EXPECT_EQ(kept, c.kept);
    }
}

TEST(CatalogueLoad, HistoryWithoutRowKeepsListAndLastValue) {
    TestFolder folder(true);
    MakeFixture(folder.Store());
    ExecSql(folder.Store(), "DELETE FROM History");
    OpenStore(folder.Store());
    ScriptedDialogs dialogs;
    // The fixture's history holds 3, so a 9 found after loading can only be the value set here,
    // left alone because there was no row to read.
    LastAssessmentNum = 9;
    const UserMessages told = LoadAssessments();
    // Both available assessments are in the list although the load reports an error: a missing
    // history row costs only the remembered key.
    EXPECT_EQ(AssessmentList.UBound(), 2);
    EXPECT_EQ(LastAssessmentNum, 9);
    EXPECT_TRUE(dialogs.Messages().empty());
    ShowMessages(told);
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[0].title, "");
    EXPECT_EQ(dialogs.Messages()[1],
              (RecordedMessage{"There was an error loading the assessments.", "Database Error", MsgButtons::OK}));
}

TEST(CatalogueLookups, TopicCaptionCases) {
    TopicList.Clear();
    SubtopicList.Clear();
    // The lookup takes the first topic with a matching key, so the second record with key 1 must
    // never show in a caption.
    TopicList.Append({1, "Fractions", "0", 0});
    TopicList.Append({1, "Duplicate id, never reached", "0", 0});
    SubtopicList.Append({1, 10, "Adding", true});
    SubtopicList.Append({2, 20, "Rounding", true});
    struct Case {
        std::int32_t topic, subtopic;
        const char* expected;
    };
    // The separator belongs to the subtopic part: without a topic the caption is " - Rounding",
    // and without a subtopic nothing trails the topic. Subtopic 20 is loaded but under topic 2, so
    // asking for 1 and 20 gives "Fractions" alone.
    const Case cases[] = {
        {1, 10, "Fractions - Adding"},
        {1, 99, "Fractions"},      // subtopic not loaded
        {2, 20, " - Rounding"},    // topic not loaded
        {3, 30, ""},               // neither
        {1, 20, "Fractions"},      // subtopic key of another topic does not match
    };
    for (const auto& c : cases) {
        QuestionRec q;
        q.TopicID = c.topic;
        q.SubtopicNum = c.subtopic;
        EXPECT_EQ(TopicCaption(q), c.expected) << c.topic << "/" << c.subtopic;
    }
    // The lists are shared by the whole program, so records appended here would otherwise still be
    // there for tests that run later in the same process.
    ResetState();
}

TEST(CatalogueLookups, SetSubtopicSelectedTouchesOnlyMatches) {
    SubtopicList.Clear();
    // The second record shares only the subtopic key with the first, and the third shares only the
    // topic key. Changing 1/10 must leave both alone, which shows that the two keys have to match
    // together.
    SubtopicList.Append({1, 10, "a", true});
    SubtopicList.Append({2, 10, "b", true});
    SubtopicList.Append({1, 11, "c", true});
    SetSubtopicSelected(1, 10, false);
    EXPECT_FALSE(SubtopicList[1].Selected);
    EXPECT_TRUE(SubtopicList[2].Selected);
    EXPECT_TRUE(SubtopicList[3].Selected);
    SetSubtopicSelected(9, 9, false);  // no match: nothing changes
    EXPECT_TRUE(SubtopicList[2].Selected && SubtopicList[3].Selected);
    SetSubtopicSelected(1, 10, true);
    EXPECT_TRUE(SubtopicList[1].Selected);
    ResetState();
}

TEST(CatalogueHistory, SaveLastAssessmentWritesAndReportsFailure) {
    TestFolder folder(true, true);
    ScriptedDialogs dialogs;
    // SaveLastAssessment takes no argument: it writes the current assessment's key to LastID.
    CurrentAssessmentNum = 42;
    EXPECT_TRUE(SaveLastAssessment().empty());
    EXPECT_EQ(QueryScalar(folder.Store(), "SELECT LastID FROM History"), "42");
    // With the table gone the next save must fail, and the failure has to come back as a message
    // instead of an exception.
    Store().Execute("DROP TABLE History");
    const UserMessages told = SaveLastAssessment();
    EXPECT_TRUE(dialogs.Messages().empty());
    ShowMessages(told);
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<RecordedMessage>{{"Error updating history information.", "Error", MsgButtons::OK}}));
}

namespace {
// Linux lists one entry per thread in this directory. The default-constructed iterator marks the
// end, so the distance is the number of threads.
std::ptrdiff_t ThreadsOfThisProcess() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator());
}

// The threads of this process once a joined thread has left the kernel's list too (a join
// returns a moment before that).
std::ptrdiff_t ThreadsAfterJoin(std::ptrdiff_t expected) {
    // Waits at most 400 times 5 ms, about two seconds. If a thread is still there after that, the
    // higher count is returned and the caller's comparison fails instead of the test hanging.
    for (int i = 0; i < 400 && ThreadsOfThisProcess() > expected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return ThreadsOfThisProcess();
}
}  // namespace

// The read ahead holds what the loaders load for the assessment the create window opens on (the
// remembered one, else the first), on a thread that is gone once it is taken or stopped.
TEST(CataloguePrefetch, ReadsWhatTheLoadersLoadAndLeavesNoThread) {
    TestFolder folder(true);
    MakeFixture(folder.Store());
    OpenStore(folder.Store());
    ScriptedDialogs dialogs;
    // Counted before the first start, so threads that the process already has for other reasons
    // are part of the number to come back to.
    const auto threads = ThreadsOfThisProcess();
    for (const char* last : {"3", "2", "0"}) {  // remembered; removed, so the first; none
        SCOPED_TRACE(last);
        ExecSql(folder.Store(), std::string("UPDATE History SET LastID = ") + last);
        CataloguePrefetch::Start(folder.Store());
        // Taken right after the start, with no pause between, so the value expected below depends
        // on Take waiting for the read to finish.
        auto read = CataloguePrefetch::Take();
        EXPECT_EQ(ThreadsAfterJoin(threads), threads);
        ASSERT_TRUE(read.has_value());

        // Clears what the previous round loaded, so the comparison is with lists loaded in this
        // round.
        ResetState();
        EXPECT_TRUE(LoadAssessments().empty());
        // The test applies the rule for the opening assessment itself: 3 is available and is used,
        // while 2 is removed and 0 names no row, so both fall back to 1, the first in the list.
        CurrentAssessmentNum = std::string(last) == "3" ? 3 : 1;
        EXPECT_TRUE(LoadCurrentAssessment().empty());
        EXPECT_EQ(read->AssessmentNum, CurrentAssessmentNum);
        EXPECT_EQ(read->LastAssessmentNum, LastAssessmentNum);
        // Compares the lengths first, so no index runs past the shorter list, then each record
        // from index 1 to UBound. The key function picks the fields that count, so the record
        // types need no comparison of their own.
        auto same = [](const auto& a, const auto& b, auto key) {
            if (a.UBound() != b.UBound()) return false;
            for (std::int32_t i = 1; i <= a.UBound(); ++i)
                if (key(a[i]) != key(b[i])) return false;
            return true;
        };
        EXPECT_TRUE(same(read->Assessments, AssessmentList,
                         [](const AssessmentRec& r) { return std::tuple(r.AssessmentNum, r.AssessmentName); }));
        EXPECT_TRUE(same(read->Topics, TopicList, [](const TopicRec& r) {
            return std::tuple(r.TopicID, r.Topic, r.SelectedSubtopics, r.SubtopicCount);
        }));
        EXPECT_TRUE(same(read->Subtopics, SubtopicList, [](const SubtopicRec& r) {
            return std::tuple(r.TopicID, r.SubtopicNum, r.Subtopic, r.Selected);
        }));
        EXPECT_TRUE(same(read->Questions, QuestionList, [](const QuestionRec& r) {
            return std::tuple(r.SOLIndex, r.TopicID, r.SubtopicNum, r.Answer, r.Selected);
        }));
        // Two empty lists would also compare equal. Assessment 1 must therefore show its four
        // questions, and only assessment 3, which has none, may give 0.
        EXPECT_EQ(read->Questions.UBound(), CurrentAssessmentNum == 1 ? 4 : 0);
    }
    EXPECT_TRUE(dialogs.Messages().empty());

    // Stopped, or of a file that is not there: nothing to take, no thread left.
    CataloguePrefetch::Start(folder.Store());
    // The read may be finished or still running at this point; either way its result is dropped,
    // and the Take below finds nothing.
    CataloguePrefetch::Stop();
    EXPECT_EQ(ThreadsAfterJoin(threads), threads);
    EXPECT_FALSE(CataloguePrefetch::Take().has_value());
    CataloguePrefetch::Start(folder.Path() / "Missing.mdb");
    EXPECT_FALSE(CataloguePrefetch::Take().has_value());
    EXPECT_EQ(ThreadsAfterJoin(threads), threads);
    // SQLite by default creates a missing file when it opens one, so the read ahead must not leave
    // an empty store behind.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Missing.mdb"));
    // Taken once only.
    CataloguePrefetch::Start(folder.Store());
    EXPECT_TRUE(CataloguePrefetch::Take().has_value());
    EXPECT_FALSE(CataloguePrefetch::Take().has_value());
    CloseStore();
}
