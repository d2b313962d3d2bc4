#pragma once
// Every statement the program sends to the question store, in one place. Numbers are appended
// as plain decimal; texts a person typed or a file supplied are bound parameters ("?").
#include <cstdint>
#include <string>

namespace Sql {

inline std::string Num(std::int32_t n) { return std::to_string(n); }

// Catalogue loading.
inline std::string SelectAssessments() { return "Select * from Assessments Where Available = true"; }
inline std::string SelectHistory() { return "Select * from History"; }
inline std::string SelectTopics(std::int32_t a) {
    return "Select * from Topics Where Available = true and AssessmentNum = " + Num(a);
}
inline std::string SelectSubtopics(std::int32_t a) {
    return "Select * from SubTopics where Available = true and AssessmentNum = " + Num(a);
}
inline std::string SelectQuestions(std::int32_t a) {
    return "Select * from Questions where Available = true and AssessmentNum = " + Num(a);
}
inline std::string UpdateHistory(std::int32_t a) { return "Update History Set LastId = " + Num(a); }

// Inserts. Parameters: the name (or answer) text.
// ?1 = AssessmentName
inline std::string InsertAssessment() {
    return "Insert into Assessments (AssessmentName, Available) Values (?, true)";
}
// ?1 = Topic
inline std::string InsertTopic(std::int32_t a) {
    return "Insert into Topics (Topic, AssessmentNum, Available) Values (?, " + Num(a) + ", true)";
}
// ?1 = Subtopic
inline std::string InsertSubtopic(std::int32_t t, std::int32_t a) {
    return "Insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) Values (" + Num(t) +
           ", ?, " + Num(a) + ", true)";
}
// ?1 = Answer
inline std::string InsertQuestion(std::int32_t t, std::int32_t a, std::int32_t s) {
    return "Insert into Questions (TopicID, Answer, AssessmentNum, Available, SubtopicNum) Values (" +
           Num(t) + ", ?, " + Num(a) + ", true, " + Num(s) + ")";
}

// Removal: nothing is deleted, rows are only marked unavailable.
inline std::string DeleteAssessment(std::int32_t a) {
    return "Update Assessments set Available = false where AssessmentNum = " + Num(a);
}
inline std::string DeleteTopic(std::int32_t t) {
    return "Update Topics Set Available = false where TopicID = " + Num(t);
}
inline std::string DeleteSubtopic(std::int32_t s) {
    return "Update Subtopics Set Available = false where SubtopicNum = " + Num(s);
}
inline std::string DeleteQuestion(std::int32_t n) {
    return "Update Questions Set Available = false where SOLIndex = " + Num(n);
}

// Editing a question. ?1 = Answer
inline std::string UpdateQuestion(std::int32_t n, std::int32_t t, std::int32_t s) {
    return "Update Questions Set TopicID = " + Num(t) + ", SubtopicNum = " + Num(s) +
           ", Answer = ? where SOLIndex = " + Num(n);
}

// Learning a new key after an insert.
inline std::string NewAssessmentKeyListing() { return "Select * from Assessments where Available = true"; }
inline std::string NewTopicKeyListing(std::int32_t a) {
    return "Select * from Topics where Available = true and AssessmentNum = " + Num(a) + " order by TopicID desc";
}
inline std::string NewSubtopicKeyListing(std::int32_t a) {
    return "Select * from Subtopics where Available = true and AssessmentNum = " + Num(a) +
           " order by SubtopicNum desc";
}
inline std::string NewQuestionKeyListing(std::int32_t a) {
    return "Select * from Questions where Available = true and AssessmentNum = " + Num(a) +
           " order by SOLIndex desc";
}
inline std::string MaxAssessmentNum() { return "Select Max(AssessmentNum) as NewAssessmentNum from Assessments"; }
inline std::string MaxTopicID() { return "Select Max(TopicID) as MaxValue from Topics"; }
inline std::string MaxSubtopicNum() { return "Select Max(SubTopicNum) as MaxValue from SubTopics"; }
inline std::string MaxSOLIndex() { return "Select Max(SOLIndex) as MaxValue from Questions"; }


// Import name check. ?1 = AssessmentName
inline std::string AssessmentsNamed() {
    return "Select * from Assessments where AssessmentName = ? and Available = true";
}

}  // namespace Sql
