/*
 * Fills the catalogue lists from the bank and turns failures into messages. A loader clears its
 * list, then LoadList hands the open store to a Read function, which runs a statement and appends
 * a record for each row; whatever it throws becomes the returned messages. The lists and variables
 * are globals without a lock, so loaders must not run on two threads at once. CurrentAssessmentNum
 * must be set before topics, subtopics or questions are loaded, since their loaders take it from
 * there.
 */
#include "store/modMain.h"

#include <array>
#include <atomic>

#include "store/Statements.h"
#include "store/StoreConnection.h"
#include "store/UserSettings.h"
#include "platform/Tr.h"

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

constexpr const char* kDatabaseError = QT_TRANSLATE_NOOP("modMain", "Database Error");

// Runs a listing and appends one record per row as the engine hands it over; a failure throws,
// keeping what was read. The columns are found once, then read by position on every row; no
// snapshot of the rows is kept beside the list.
template <typename List, std::size_t N, typename Fill>
void ReadList(StoreConnection& store, List& list, const std::string& sql, const std::array<const char*, N>& columns,
              Fill fill) {
    list.Clear();
    StoreConnection::RowStream rows(store, sql, {});
    // Keeps the order of columns, which is the order the fill function counts on: for questions,
    // at[3] is "Answer". Reordering the names in a Read function means changing its fill function
    // too.
    std::array<std::size_t, N> at{};
    for (std::size_t i = 0; i < N; ++i) at[i] = rows.Row().ColumnIndex(columns[i]);
    while (rows.Next()) list.Append(fill(rows.Row(), at));
}

void Append(UserMessages& told, const UserMessages& more) { told.insert(told.end(), more.begin(), more.end()); }

// A listing into its list; a failure is told as the loader tells it (the engine's text where it
// gives it, then its own message), and the rows read before it stay.
template <typename Read>
UserMessages LoadList(bool tellEngineText, const char* message, Read read) {
    // Store() is called inside the try, so a store that is not open comes back as messages like a
    // failed statement.
    try {
        read(Store());
        return {};
    } catch (const std::exception& e) {
        UserMessages told;
        if (tellEngineText) told.push_back({e.what(), {}});
        // QT_TRANSLATE_NOOP only marks a text for translation, so both are looked up here, when
        // the failure is told.
        told.push_back({Tr::Of("modMain", message), Tr::Of("modMain", kDatabaseError)});
        return told;
    }
}

// A Null in a column throws here and so ends the listing. SelectedSubtopics and SubtopicCount keep
// their defaults, as the listing does not supply them.
TopicRec TopicFrom(const StreamRow& rs, const std::array<std::size_t, 2>& at) {
    TopicRec r;
    r.TopicID = rs.AsLong(at[0]);
    r.Topic = rs.AsString(at[1]);
    return r;
}

SubtopicRec SubtopicFrom(const StreamRow& rs, const std::array<std::size_t, 3>& at) {
    SubtopicRec r;
    r.TopicID = rs.AsLong(at[0]);
    r.SubtopicNum = rs.AsLong(at[1]);
    r.Subtopic = rs.AsString(at[2]);
    return r;
}

// Selected is not read from the bank and stays true, so a reload forgets which questions were
// deselected.
QuestionRec QuestionFrom(const StreamRow& rs, const std::array<std::size_t, 4>& at) {
    QuestionRec r;
    r.SOLIndex = rs.AsLong(at[0]);
    r.TopicID = rs.AsLong(at[1]);
    r.SubtopicNum = rs.AsLong(at[2]);
    r.Answer = rs.AsString(at[3]);
    return r;
}

// Atomic because question listings may run on several threads; relaxed order is enough, as no
// other data depends on the count.
std::atomic<std::int64_t> questionListings{0};

// The per-user settings file keeps the last assessment of each shared bank by its address.
QString PersonalKey() {
    // The address is hashed because its slashes would split the settings key into groups. The
    // first 16 hex digits (64 bits) name the bank, so the same server under a differently written
    // address has an entry of its own.
    return "sharedBanks/" + QString::fromUtf8(QCryptographicHash::hash(QByteArray::fromStdString(Store().Address()),
                                                                       QCryptographicHash::Sha256)
                                                  .toHex()
                                                  .left(16)) +
           "/lastAssessment";
}

// A missing entry gives 0, the same as no assessment.
std::int32_t PersonalLastAssessment() { return UserSettings::Value(PersonalKey(), 0).toInt(); }

void SavePersonalLastAssessment(std::int32_t assessmentNum) { UserSettings::SetValue(PersonalKey(), assessmentNum); }

constexpr const char* kAssessmentsFailed = QT_TRANSLATE_NOOP("modMain", "There was an error loading the assessments.");

}  // namespace

// Appends without clearing, unlike the readers built on ReadList; a caller with a filled list
// clears it first, as the loaders do.
void ReadAssessments(StoreConnection& store, OneBasedList<AssessmentRec>& into) {
    Recordset rs = store.Query(Sql::SelectAssessments());
    while (!rs.Eof()) {
        into.Append({rs.Fields("AssessmentNum").AsLong(), rs.Fields("AssessmentName").AsString()});
        rs.MoveNext();
    }
    rs.Close();
}

std::int32_t ReadLastAssessment(StoreConnection& store) {
    Recordset history = store.Query(Sql::SelectHistory());
    const std::int32_t last = history.Fields("LastID").AsLong();
    history.Close();
    return last;
}

void ReadTopics(StoreConnection& store, std::int32_t assessmentNum, OneBasedList<TopicRec>& into) {
    ReadList(store, into, Sql::SelectTopics(assessmentNum), std::array{"TopicID", "Topic"}, TopicFrom);
}

void ReadSubtopics(StoreConnection& store, std::int32_t assessmentNum, OneBasedList<SubtopicRec>& into) {
    ReadList(store, into, Sql::SelectSubtopics(assessmentNum), std::array{"TopicID", "SubtopicNum", "SubTopic"},
             SubtopicFrom);
}

void ReadQuestions(StoreConnection& store, std::int32_t assessmentNum, OneBasedList<QuestionRec>& into) {
    // Counted before the statement runs, so a listing that fails counts too.
    questionListings.fetch_add(1, std::memory_order_relaxed);
    ReadList(store, into, Sql::SelectQuestions(assessmentNum),
             std::array{"SOLIndex", "TopicID", "SubtopicNum", "Answer"}, QuestionFrom);
}

std::int64_t QuestionListings() { return questionListings.load(std::memory_order_relaxed); }

UserMessages LoadAssessments() {
    AssessmentList.Clear();
    // If only the last assessment cannot be read, the list stays filled and LastAssessmentNum
    // keeps its former value, though the messages are those of a failed list.
    return LoadList(true, kAssessmentsFailed, [](StoreConnection& store) {
        ReadAssessments(store, AssessmentList);
        // A shared bank: which assessment one teacher used last is that teacher's own.
        LastAssessmentNum = store.Kind() == StoreKind::Server ? PersonalLastAssessment() : ReadLastAssessment(store);
    });
}

UserMessages LoadAssessmentList() {
    AssessmentList.Clear();
    return LoadList(true, kAssessmentsFailed, [](StoreConnection& store) { ReadAssessments(store, AssessmentList); });
}

UserMessages LoadTopics() {
    // Cleared here as well as in ReadList: when no store is open, Store() throws before ReadList
    // is reached, and the former topics would otherwise stay.
    TopicList.Clear();
    return LoadList(true, QT_TRANSLATE_NOOP("modMain", "There was an error loading the topics."),
                    [](StoreConnection& store) { ReadTopics(store, CurrentAssessmentNum, TopicList); });
}

UserMessages LoadSubtopics() {
    SubtopicList.Clear();
    return LoadList(false, QT_TRANSLATE_NOOP("modMain", "There was an error loading the subtopics."),
                    [](StoreConnection& store) { ReadSubtopics(store, CurrentAssessmentNum, SubtopicList); });
}

UserMessages LoadQuestions() {
    QuestionList.Clear();
    return LoadList(false, QT_TRANSLATE_NOOP("modMain", "There was an error loading the questions."),
                    [](StoreConnection& store) { ReadQuestions(store, CurrentAssessmentNum, QuestionList); });
}

UserMessages LoadCurrentAssessment() {
    // Returns before any loader runs, so the lists keep what they held.
    if (CurrentAssessmentNum <= 0) return {};
    UserMessages told = LoadTopics();
    // A failed loader does not stop the next. If topics and questions both fail, three messages
    // come back: two for the topics and one for the questions.
    Append(told, LoadSubtopics());
    Append(told, LoadQuestions());
    return told;
}

void SetSubtopicSelected(std::int32_t topicID, std::int32_t subtopicNum, bool selected) {
    // Changes only the flag in SubtopicList; the topic's SelectedSubtopics count is left to the
    // caller. A pair that is not in the list changes nothing.
    for (auto& s : SubtopicList)
        if (s.TopicID == topicID && s.SubtopicNum == subtopicNum) s.Selected = selected;
}

// Topic "Algebra" with subtopic "Lines" gives "Algebra - Lines"; when the subtopic is not in its
// list, just "Algebra". The names come from the loaded lists, so these must belong to the
// question's assessment.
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

UserMessages SaveLastAssessment() {
    try {
        // Must choose the place by the same test as LoadAssessments, or the number saved would not
        // be the one read at the next start. A settings file that cannot be written throws and
        // gives the same message as a failed statement.
        if (Store().Kind() == StoreKind::Server) {
            SavePersonalLastAssessment(CurrentAssessmentNum);
            return {};
        }
        Store().Execute(Sql::UpdateHistory(CurrentAssessmentNum));
        return {};
    } catch (const std::exception&) {
        return {{Tr("modMain", "Error updating history information."), Tr("modMain", "Error")}};
    }
}

// Touches neither the bank nor the settings file, and leaves the count of question listings
// running, so a test compares that count before and after.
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
