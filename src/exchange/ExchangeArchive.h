#pragma once
// What an exchange archive holds: four record files and one picture per question, all at the top
// level. The export writes the record files from the catalogue lists; the import reads them back
// through cArchiveImport (ArchiveImport.h).
#include <cstdint>
#include <filesystem>
#include <string>

#include "modMain.h"

namespace Exchange {

inline constexpr const char* TopicsFile = "topics.txt";
inline constexpr const char* SubtopicsFile = "subtopics.txt";
inline constexpr const char* QuestionsFile = "questions.txt";
inline constexpr const char* AssessmentInfoFile = "AssessmentInfo.txt";

// "<SOLIndex>.jpg", the entry name of a question's picture.
std::string PictureEntryName(std::int32_t solIndex);

// Each creates or replaces one record file; std::runtime_error when it cannot be written.
// topics.txt: TopicID, Topic
void WriteTopics(const std::filesystem::path& file, const OneBasedList<TopicRec>& topics);
// subtopics.txt: TopicID, Subtopic, SubtopicNum
void WriteSubtopics(const std::filesystem::path& file, const OneBasedList<SubtopicRec>& subtopics);
// questions.txt: SOLIndex, TopicID, Answer, SubtopicNum
void WriteQuestions(const std::filesystem::path& file, const OneBasedList<QuestionRec>& questions);
// AssessmentInfo.txt: the assessment's name
void WriteAssessmentInfo(const std::filesystem::path& file, const std::string& assessmentName);

}  // namespace Exchange
