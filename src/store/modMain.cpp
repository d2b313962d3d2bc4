#include "modMain.h"

#include "Dialogs.h"
#include "Statements.h"
#include "StoreConnection.h"

namespace modMain {

OneBasedList<AssessmentRec> AssessmentList;
OneBasedList<TopicRec> TopicList;
OneBasedList<SubtopicRec> SubtopicList;
OneBasedList<QuestionRec> QuestionList;
OneBasedList<QuestionRec> DeckQuestionList;

std::int32_t CurrentAssessmentNum = 0;
std::int32_t LastAssessmentNum = 0;
std::int32_t SelectedQuestionCount = 0;
std::int32_t RequestedQuestionCount = 0;
std::int32_t BrowsePosition = 0;

bool TopicClickEnabled = false;
bool SubtopicClickRecount = false;
bool StartupDone = false;
bool QuestionSaved = false;
bool CatalogueChanged = false;
bool NewInfoSubtopicOnly = false;
bool NewInfoSaved = false;
std::int32_t NewTopicID = 0;
std::int32_t NewSubtopicNum = 0;
std::string OverlayText;

namespace {

constexpr const char* kDatabaseError = "Database Error";

// Runs a listing and appends one record per row; stops at the first failure, keeping what was
// read, and shows the messages of the loader.
template <typename List, typename Fill>
void LoadList(List& list, const std::string& sql, bool showEngineMessage, const char* message, Fill fill) {
    list.Clear();
    try {
        Recordset rs = Store().Query(sql);
        list.Reserve(static_cast<std::size_t>(rs.RecordCount()));
        while (!rs.Eof()) {
            list.Append(fill(rs));
            rs.MoveNext();
        }
        rs.Close();
    } catch (const std::exception& e) {
        if (showEngineMessage) MsgBox(e.what());
        MsgBox(message, kDatabaseError);
    }
}

}  // namespace

void LoadAssessments() {
    AssessmentList.Clear();
    try {
        Recordset rs = Store().Query(Sql::SelectAssessments());
        while (!rs.Eof()) {
            AssessmentList.Append({rs.Fields("AssessmentNum").AsLong(), rs.Fields("AssessmentName").AsString()});
            rs.MoveNext();
        }
        rs.Close();
        Recordset history = Store().Query(Sql::SelectHistory());
        LastAssessmentNum = history.Fields("LastID").AsLong();
        history.Close();
    } catch (const std::exception& e) {
        MsgBox(e.what());
        MsgBox("There was an error loading the assessments.", kDatabaseError);
    }
}

void LoadTopics() {
    LoadList(TopicList, Sql::SelectTopics(CurrentAssessmentNum), true, "There was an error loading the topics.",
             [](const Recordset& rs) {
                 TopicRec r;
                 r.TopicID = rs.Fields("TopicID").AsLong();
                 r.Topic = rs.Fields("Topic").AsString();
                 return r;
             });
}

void LoadSubtopics() {
    LoadList(SubtopicList, Sql::SelectSubtopics(CurrentAssessmentNum), false,
             "There was an error loading the subtopics.", [](const Recordset& rs) {
                 SubtopicRec r;
                 r.TopicID = rs.Fields("TopicID").AsLong();
                 r.SubtopicNum = rs.Fields("SubtopicNum").AsLong();
                 r.Subtopic = rs.Fields("SubTopic").AsString();
                 return r;
             });
}

void LoadQuestions() {
    LoadList(QuestionList, Sql::SelectQuestions(CurrentAssessmentNum), false,
             "There was an error loading the questions.", [](const Recordset& rs) {
                 QuestionRec r;
                 r.SOLIndex = rs.Fields("SOLIndex").AsLong();
                 r.PictureNum = rs.Fields("SOLIndex").AsLong();
                 r.TopicID = rs.Fields("TopicID").AsLong();
                 r.SubtopicNum = rs.Fields("SubtopicNum").AsLong();
                 r.Answer = rs.Fields("Answer").AsString();
                 return r;
             });
}

void LoadCurrentAssessment() {
    if (CurrentAssessmentNum <= 0) return;
    LoadTopics();
    LoadSubtopics();
    LoadQuestions();
}

void SetSubtopicSelected(std::int32_t topicID, std::int32_t subtopicNum, bool selected) {
    for (auto& s : SubtopicList)
        if (s.TopicID == topicID && s.SubtopicNum == subtopicNum) s.Selected = selected;
}

std::string TopicCaption(const QuestionRec& question) {
    std::string result;
    for (const auto& t : TopicList) {
        if (t.TopicID == question.TopicID) {
            result = t.Topic;
            break;
        }
    }
    for (const auto& s : SubtopicList) {
        if (s.TopicID == question.TopicID && s.SubtopicNum == question.SubtopicNum) {
            result += " - " + s.Subtopic;
            break;
        }
    }
    return result;
}

void SaveLastAssessment() {
    try {
        Store().Execute(Sql::UpdateHistory(CurrentAssessmentNum));
    } catch (const std::exception&) {
        MsgBox("Error updating history information.", "Error");
    }
}

void ResetState() {
    AssessmentList.Clear();
    TopicList.Clear();
    SubtopicList.Clear();
    QuestionList.Clear();
    DeckQuestionList.Clear();
    CurrentAssessmentNum = LastAssessmentNum = SelectedQuestionCount = RequestedQuestionCount = 0;
    BrowsePosition = 0;
    TopicClickEnabled = SubtopicClickRecount = StartupDone = false;
    QuestionSaved = CatalogueChanged = NewInfoSubtopicOnly = NewInfoSaved = false;
    NewTopicID = NewSubtopicNum = 0;
    OverlayText.clear();
}

}  // namespace modMain
