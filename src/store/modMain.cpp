#include "store/modMain.h"

#include <array>

#include "platform/Dialogs.h"
#include "store/Statements.h"
#include "store/StoreConnection.h"
#include "store/UserSettings.h"

#include <QCryptographicHash>
#include <QString>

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

// Runs a listing and appends one record per row as the engine hands it over; stops at the first
// failure, keeping what was read, and shows the messages of the loader. The columns are found once,
// then read by position on every row; no snapshot of the rows is kept beside the list.
template <typename List, std::size_t N, typename Fill>
void LoadList(List& list, const std::string& sql, bool showEngineMessage, const char* message,
              const std::array<const char*, N>& columns, Fill fill) {
    list.Clear();
    try {
        StoreConnection::RowStream rows(Store(), sql, {});
        std::array<std::size_t, N> at{};
        for (std::size_t i = 0; i < N; ++i) at[i] = rows.Row().ColumnIndex(columns[i]);
        while (rows.Next()) list.Append(fill(rows.Row(), at));
    } catch (const std::exception& e) {
        if (showEngineMessage) MsgBox(e.what());
        MsgBox(message, kDatabaseError);
    }
}

// The per-user settings file keeps the last assessment of each shared bank by its address.
QString PersonalKey() {
    return "sharedBanks/" + QString::fromUtf8(QCryptographicHash::hash(QByteArray::fromStdString(Store().Address()),
                                                                       QCryptographicHash::Sha256)
                                                  .toHex()
                                                  .left(16)) +
           "/lastAssessment";
}

std::int32_t PersonalLastAssessment() { return UserSettings::Value(PersonalKey(), 0).toInt(); }

void SavePersonalLastAssessment(std::int32_t assessmentNum) { UserSettings::SetValue(PersonalKey(), assessmentNum); }

}  // namespace

namespace {
// The visible assessments into AssessmentList; a failure throws after the rows read so far.
void ReadAssessments() {
    Recordset rs = Store().Query(Sql::SelectAssessments());
    while (!rs.Eof()) {
        AssessmentList.Append({rs.Fields("AssessmentNum").AsLong(), rs.Fields("AssessmentName").AsString()});
        rs.MoveNext();
    }
    rs.Close();
}

void AssessmentsFailed(const std::exception& e) {
    MsgBox(e.what());
    MsgBox("There was an error loading the assessments.", kDatabaseError);
}
}  // namespace

void LoadAssessments() {
    AssessmentList.Clear();
    try {
        ReadAssessments();
        if (Store().Kind() == StoreKind::Server) {
            // A shared bank: which assessment one teacher used last is that teacher's own.
            LastAssessmentNum = PersonalLastAssessment();
        } else {
            Recordset history = Store().Query(Sql::SelectHistory());
            LastAssessmentNum = history.Fields("LastID").AsLong();
            history.Close();
        }
    } catch (const std::exception& e) {
        AssessmentsFailed(e);
    }
}

void LoadAssessmentList() {
    AssessmentList.Clear();
    try {
        ReadAssessments();
    } catch (const std::exception& e) {
        AssessmentsFailed(e);
    }
}

void LoadTopics() {
    LoadList(TopicList, Sql::SelectTopics(CurrentAssessmentNum), true, "There was an error loading the topics.",
             std::array{"TopicID", "Topic"}, [](const StreamRow& rs, const auto& at) {
                 TopicRec r;
                 r.TopicID = rs.AsLong(at[0]);
                 r.Topic = rs.AsString(at[1]);
                 return r;
             });
}

void LoadSubtopics() {
    LoadList(SubtopicList, Sql::SelectSubtopics(CurrentAssessmentNum), false,
             "There was an error loading the subtopics.", std::array{"TopicID", "SubtopicNum", "SubTopic"},
             [](const StreamRow& rs, const auto& at) {
                 SubtopicRec r;
                 r.TopicID = rs.AsLong(at[0]);
                 r.SubtopicNum = rs.AsLong(at[1]);
                 r.Subtopic = rs.AsString(at[2]);
                 return r;
             });
}

void LoadQuestions() {
    LoadList(QuestionList, Sql::SelectQuestions(CurrentAssessmentNum), false,
             "There was an error loading the questions.",
             std::array{"SOLIndex", "TopicID", "SubtopicNum", "Answer"}, [](const StreamRow& rs, const auto& at) {
                 QuestionRec r;
                 r.SOLIndex = rs.AsLong(at[0]);
                 r.PictureNum = r.SOLIndex;
                 r.TopicID = rs.AsLong(at[1]);
                 r.SubtopicNum = rs.AsLong(at[2]);
                 r.Answer = rs.AsString(at[3]);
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
        if (Store().Kind() == StoreKind::Server) {
            SavePersonalLastAssessment(CurrentAssessmentNum);
            return;
        }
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
