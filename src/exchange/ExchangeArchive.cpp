#include "ExchangeArchive.h"

#include "ArchiveText.h"

namespace Exchange {

std::string PictureEntryName(std::int32_t solIndex) { return std::to_string(solIndex) + ".jpg"; }

void WriteTopics(const std::filesystem::path& file, const OneBasedList<TopicRec>& topics) {
    cRecordWriter w;
    for (const TopicRec& t : topics) {
        w.Number(t.TopicID);
        w.Text(t.Topic);
        w.EndRecord();
    }
    w.Save(file);
}

void WriteSubtopics(const std::filesystem::path& file, const OneBasedList<SubtopicRec>& subtopics) {
    cRecordWriter w;
    for (const SubtopicRec& s : subtopics) {
        w.Number(s.TopicID);
        w.Text(s.Subtopic);
        w.Number(s.SubtopicNum);
        w.EndRecord();
    }
    w.Save(file);
}

void WriteQuestions(const std::filesystem::path& file, const OneBasedList<QuestionRec>& questions) {
    cRecordWriter w;
    for (const QuestionRec& q : questions) {
        w.Number(q.SOLIndex);
        w.Number(q.TopicID);
        w.Text(q.Answer);
        w.Number(q.SubtopicNum);
        w.EndRecord();
    }
    w.Save(file);
}

void WriteAssessmentInfo(const std::filesystem::path& file, const std::string& assessmentName) {
    cRecordWriter w;
    w.Text(assessmentName);
    w.EndRecord();
    w.Save(file);
}

}  // namespace Exchange
