// Loading the shared catalogue and its small lookups, against real stores.
#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "store/Statements.h"
#include "store/StoreConnection.h"
#include "TestFolder.h"
#include "store/modMain.h"

using namespace modMain;

namespace {

// Two assessments; the first has topics 1 (Fractions: subtopics 1, 2) and 2 (Decimals: 3),
// one removed topic, subtopic and question, and a question whose subtopic was removed.
void MakeFixture(const std::filesystem::path& store) {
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

    LoadAssessments();
    ASSERT_EQ(AssessmentList.UBound(), 2);
    EXPECT_EQ(AssessmentList[1].AssessmentNum, 1);
    EXPECT_EQ(AssessmentList[2].AssessmentNum, 3);
    EXPECT_EQ(AssessmentList[2].AssessmentName, "Maths");  // same names told apart by key
    EXPECT_EQ(LastAssessmentNum, 3);

    CurrentAssessmentNum = 1;
    LoadCurrentAssessment();
    ASSERT_EQ(TopicList.UBound(), 2);
    EXPECT_EQ(TopicList[1].Topic, "Fractions");
    EXPECT_EQ(TopicList[1].SelectedSubtopics, "0");
    EXPECT_EQ(TopicList[1].SubtopicCount, 0);
    ASSERT_EQ(SubtopicList.UBound(), 3);
    EXPECT_EQ(SubtopicList[2].Subtopic, "Simplifying");
    EXPECT_TRUE(SubtopicList[2].Selected);
    ASSERT_EQ(QuestionList.UBound(), 4);
    EXPECT_EQ(QuestionList[1].Answer, "b");
    EXPECT_EQ(QuestionList[1].SOLIndex, 1);
    EXPECT_EQ(QuestionList[1].PictureNum, 1);
    EXPECT_EQ(QuestionList[3].Answer, "orphan");  // its subtopic was removed; it still loads
    EXPECT_EQ(QuestionList[3].SubtopicNum, 4);
    EXPECT_EQ(QuestionList[4].SOLIndex, 5);
    EXPECT_TRUE(dialogs.Messages().empty());

    // Reloading discards the old records; an assessment without topics gives empty lists.
    CurrentAssessmentNum = 3;
    LoadCurrentAssessment();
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
        TestFolder folder(true);
        MakeFixture(folder.Store());
        ExecSql(folder.Store(), c.poison);
        OpenStore(folder.Store());
        ScriptedDialogs dialogs;
        CurrentAssessmentNum = 1;
        int kept = -1;
        if (std::string(c.name) == "assessments") {
            LoadAssessments();
            kept = AssessmentList.UBound();
        } else {
            LoadCurrentAssessment();
            kept = std::string(c.name) == "topics"      ? TopicList.UBound()
                   : std::string(c.name) == "subtopics" ? SubtopicList.UBound()
                                                        : QuestionList.UBound();
        }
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
    LastAssessmentNum = 9;
    LoadAssessments();
    EXPECT_EQ(AssessmentList.UBound(), 2);
    EXPECT_EQ(LastAssessmentNum, 9);
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[0].title, "");
    EXPECT_EQ(dialogs.Messages()[1],
              (RecordedMessage{"There was an error loading the assessments.", "Database Error", MsgButtons::OK}));
}

TEST(CatalogueLookups, TopicCaptionCases) {
    TopicList.Clear();
    SubtopicList.Clear();
    TopicList.Append({1, "Fractions", "0", 0});
    TopicList.Append({1, "Duplicate id, never reached", "0", 0});
    SubtopicList.Append({1, 10, "Adding", true});
    SubtopicList.Append({2, 20, "Rounding", true});
    struct Case {
        std::int32_t topic, subtopic;
        const char* expected;
    };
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
    ResetState();
}

TEST(CatalogueLookups, SetSubtopicSelectedTouchesOnlyMatches) {
    SubtopicList.Clear();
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
    CurrentAssessmentNum = 42;
    SaveLastAssessment();
    EXPECT_EQ(QueryScalar(folder.Store(), "SELECT LastID FROM History"), "42");
    EXPECT_TRUE(dialogs.Messages().empty());
    Store().Execute("DROP TABLE History");
    SaveLastAssessment();
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<RecordedMessage>{{"Error updating history information.", "Error", MsgButtons::OK}}));
}
