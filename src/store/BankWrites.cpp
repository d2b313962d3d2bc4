/*
 * Runs the bank's inserts, updates and hidings on the open store and picks the message for a write
 * that failed. Sql builds each statement with the numeric keys in it, while names and answers go
 * beside it as StoreValue parameters. Adding returns the new row's key, which the next level down
 * takes as its parent. Nothing here catches, so callers hand what they caught to FailureMessage.
 */
#include "store/BankWrites.h"

#include "store/Statements.h"
#include "store/StoreConnection.h"
#include "platform/Tr.h"

namespace BankWrites {

std::int32_t AddAssessment(const std::string& name) {
    return Store().InsertKey(Sql::InsertAssessment(), {StoreValue(name)}, "AssessmentNum");
}

std::int32_t AddTopic(std::int32_t assessmentNum, const std::string& topic) {
    return Store().InsertKey(Sql::InsertTopic(assessmentNum), {StoreValue(topic)}, "TopicID");
}

std::int32_t AddSubtopic(std::int32_t topicID, std::int32_t assessmentNum, const std::string& subtopic) {
    return Store().InsertKey(Sql::InsertSubtopic(topicID, assessmentNum), {StoreValue(subtopic)}, "SubtopicNum");
}

std::int32_t AddQuestion(const QuestionRow& q) {
    return Store().InsertKey(Sql::InsertQuestion(q.TopicID, q.AssessmentNum, q.SubtopicNum), {StoreValue(q.Answer)},
                             "SOLIndex");
}

void HideAssessment(std::int32_t assessmentNum) { Store().Execute(Sql::DeleteAssessment(assessmentNum)); }
void HideTopic(std::int32_t topicID) { Store().Execute(Sql::DeleteTopic(topicID)); }
void HideSubtopic(std::int32_t subtopicNum) { Store().Execute(Sql::DeleteSubtopic(subtopicNum)); }
void HideQuestion(std::int32_t solIndex) { Store().Execute(Sql::DeleteQuestion(solIndex)); }

void UpdateQuestion(std::int32_t solIndex, std::int32_t topicID, std::int32_t subtopicNum, const std::string& answer) {
    Store().Execute(Sql::UpdateQuestion(solIndex, topicID, subtopicNum), {StoreValue(answer)});
}

EditOutcome UpdateQuestionAsShown(std::int32_t solIndex, const ShownQuestion& shown, std::int32_t topicID,
                                  std::int32_t subtopicNum, const std::string& answer) {
    // The new answer must come first and the shown one second; both are plain text, so a swap
    // would still compile.
    Recordset saved =
        Store().Query(Sql::UpdateQuestionAsShown(solIndex, topicID, subtopicNum, shown.TopicID, shown.SubtopicNum),
                      {StoreValue(answer), StoreValue(shown.Answer)});
    if (saved.RecordCount() == 1) return EditOutcome::Saved;
    // No single row came back, so a second query tells why: a question still available was changed
    // meanwhile, one unavailable or without a row counts as hidden. Eof is tested first, so no
    // field is read from an empty result.
    Recordset now = Store().Query(Sql::QuestionAvailable(solIndex));
    return !now.Eof() && now.Fields("Available").AsBool() ? EditOutcome::ChangedMeanwhile : EditOutcome::HiddenMeanwhile;
}

bool AssessmentNameFree(const std::string& name) {
    Recordset rs = Store().Query(Sql::AssessmentsNamed(), {StoreValue(name)});
    const bool free = rs.RecordCount() == 0;
    rs.Close();
    return free;
}

std::int32_t NewestQuestionKey(std::int32_t assessmentNum) {
    Recordset rs = Store().Query(Sql::NewQuestionKeyListing(assessmentNum));
    const std::int32_t key = rs.Fields("SOLIndex").AsLong();
    rs.Close();
    return key;
}

bool WriteRefused(const std::exception& failure) {
    // The pointer cast gives null for other exception types, which therefore count as not refused.
    const auto* store = dynamic_cast<const StoreError*>(&failure);
    return store && store->Refused();
}

std::string FailureMessage(const std::exception& failure, const std::string& message) {
    return WriteRefused(failure) ? Tr::Of("BankWrites", RefusedMessage).S() : message;
}

}  // namespace BankWrites
