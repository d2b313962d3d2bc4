#pragma once
// Every write the windows, the save and the import make to the bank, one function each. Windows
// call these and hold no SQL. Each throws StoreError (or std::runtime_error) on failure; a write
// the store refuses for want of rights is told apart by WriteRefused().
//
// New keys: every insert learns its key from the insert itself (StoreConnection::InsertKey, the
// engine's "returning"). That is the key the store gave this very row, on either engine, whoever
// else writes to the bank meanwhile. The older way of learning a key, the newest row of a
// listing, names the row just inserted only while this program is the bank's only writer; it is
// kept where a check needs it (NewestQuestionKey below).
#include <cstdint>
#include <exception>
#include <string>

#include <QtGlobal>

namespace BankWrites {

// Inserts an available assessment; its key.
std::int32_t AddAssessment(const std::string& name);
// Inserts an available topic of an assessment; its key.
std::int32_t AddTopic(std::int32_t assessmentNum, const std::string& topic);
// Inserts an available subtopic of a topic; its key.
std::int32_t AddSubtopic(std::int32_t topicID, std::int32_t assessmentNum, const std::string& subtopic);

struct QuestionRow {
    std::int32_t TopicID = 0;
    std::int32_t SubtopicNum = 0;
    std::int32_t AssessmentNum = 0;
    std::string Answer;
};
// Inserts an available question (its picture is the caller's); its key, the question's SOLIndex.
std::int32_t AddQuestion(const QuestionRow& question);

// Nothing is removed: these only mark the row unavailable.
void HideAssessment(std::int32_t assessmentNum);
void HideTopic(std::int32_t topicID);
void HideSubtopic(std::int32_t subtopicNum);
void HideQuestion(std::int32_t solIndex);

// Moves a question to a topic and subtopic and sets its answer; its picture stays.
void UpdateQuestion(std::int32_t solIndex, std::int32_t topicID, std::int32_t subtopicNum, const std::string& answer);

// A question's row as a window showed it.
struct ShownQuestion {
    std::int32_t TopicID = 0;
    std::int32_t SubtopicNum = 0;
    std::string Answer;
};
// What became of a save that must not overwrite another writer's change.
enum class EditOutcome { Saved, ChangedMeanwhile, HiddenMeanwhile };
// UpdateQuestion, only while the row is still available and as it was shown: in one statement,
// so that no other writer's change (another teacher, another copy of the program) can come
// between the look and the write. Anything else changes nothing and says why.
EditOutcome UpdateQuestionAsShown(std::int32_t solIndex, const ShownQuestion& shown, std::int32_t topicID,
                                  std::int32_t subtopicNum, const std::string& answer);
// What a person is told when the row changed since it was shown.
inline constexpr const char* ChangedMeanwhileMessage = QT_TRANSLATE_NOOP(
    "BankWrites",
    "Someone else changed this question after it was shown here, so your changes were not saved. "
    "Cancel to see the question as it is now, then make your changes again.");
inline constexpr const char* HiddenMeanwhileMessage = QT_TRANSLATE_NOOP(
    "BankWrites", "Someone else deleted this question after it was shown here, so your changes were not saved.");

// True when no available assessment has this name (the import's check, by the store's own text
// comparison).
bool AssessmentNameFree(const std::string& name);

// The SOLIndex of the first row of the assessment's questions listed newest first. Inside the
// save's transaction on the program folder's store this is the row just inserted (the insert
// holds the file's write lock until the commit), so comparing it with the insert's own key
// proves that the store hands out keys in order and that the picture's name is the row's.
std::int32_t NewestQuestionKey(std::int32_t assessmentNum);

// True when the failure is the store refusing a write for want of rights (a server role that may
// only read, a store file that is read-only), not an error of the bank or the program.
bool WriteRefused(const std::exception& failure);

// What a person is told when the store refuses a change.
inline constexpr const char* RefusedMessage =
    QT_TRANSLATE_NOOP("BankWrites", "You may only read this question bank; the server refused the change.");

// What a window tells of a failed write: its own message, or RefusedMessage when the store
// refused the write, since "there was an error" would send the teacher looking for a fault where
// there is only a missing right. The window shows it under its own title.
std::string FailureMessage(const std::exception& failure, const std::string& message);

}  // namespace BankWrites
