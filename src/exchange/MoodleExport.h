#pragma once
// Writing an assessment as a Moodle XML question file, for a learning platform's question bank.
// Each question becomes a "shortanswer" question whose text shows its picture (the JPEG's exact
// bytes in a <file> element, named "<SOLIndex>.jpg") and whose one correct answer (100%) is the
// question's answer as stored; a category question ("$course$/top/<assessment>/<topic>/
// <subtopic>") comes before the questions of each subtopic. The file is written as it goes, one
// picture in memory at a time, into a temporary file that is renamed over the target when whole.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "store/OneBasedList.h"
#include "store/modMain.h"

class IProgress;

namespace Moodle {

// A question whose picture is missing, does not decode whole, is too large or is a link in Files/
// (never followed): nothing is written. The message names the question and says why.
class PictureMissing : public std::runtime_error {
public:
    PictureMissing(std::int32_t question, const std::string& why) : std::runtime_error(why), question_(question) {}
    std::int32_t Question() const { return question_; }

private:
    std::int32_t question_;
};

// The name a question gets in the file ("Question 17 (Fractions)"), and the alternative text of
// its picture, which names the question, its topic and subtopic but never the answer.
std::string QuestionName(std::int32_t solIndex, const std::string& topic);
std::string PictureText(std::int32_t solIndex, const std::string& topic, const std::string& subtopic);

// Writes the questions (with their topics and subtopics, as the catalogue lists them) into file,
// reading each picture from the bank's pictures. Throws PictureMissing; std::system_error when
// the file cannot be written; std::runtime_error for a text that XML cannot carry (a control
// character) and for a failure of the bank. The target is left as it was on every failure. With
// a progress: one step per question; a Cancel there throws WorkCancelled.
void WriteQuiz(const std::filesystem::path& file, const std::string& assessmentName,
               const OneBasedList<TopicRec>& topics, const OneBasedList<SubtopicRec>& subtopics,
               const OneBasedList<QuestionRec>& questions, IProgress* progress = nullptr);

}  // namespace Moodle
