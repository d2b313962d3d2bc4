#pragma once
// What an exchange archive holds: four record files and one picture per question, all at the top
// level. The export writes the record files from the catalogue lists; the import reads them back
// through cArchiveImport (ArchiveImport.h).
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include <QtGlobal>

#include "exchange/WorkFolder.h"
#include "store/modMain.h"

namespace Exchange {

inline constexpr const char* TopicsFile = "topics.txt";
inline constexpr const char* SubtopicsFile = "subtopics.txt";
inline constexpr const char* QuestionsFile = "questions.txt";
inline constexpr const char* AssessmentInfoFile = "AssessmentInfo.txt";

// "<SOLIndex>.jpg", the entry name of a question's picture.
std::string PictureEntryName(std::int32_t solIndex);

// Each creates or replaces one record file; std::system_error (a std::runtime_error carrying the
// errno) when it cannot be written.
// topics.txt: TopicID, Topic
void WriteTopics(const std::filesystem::path& file, const OneBasedList<TopicRec>& topics);
// subtopics.txt: TopicID, Subtopic, SubtopicNum
void WriteSubtopics(const std::filesystem::path& file, const OneBasedList<SubtopicRec>& subtopics);
// questions.txt: SOLIndex, TopicID, Answer, SubtopicNum
void WriteQuestions(const std::filesystem::path& file, const OneBasedList<QuestionRec>& questions);
// AssessmentInfo.txt: the assessment's name
void WriteAssessmentInfo(const std::filesystem::path& file, const std::string& assessmentName);

// A question's picture as the export packs it, from wherever the bank keeps pictures: its bytes
// when an import would take them (they decode whole), else why not, naming the question ("the
// picture of question 57 is missing", "... is not usable: <why>"). In Files/ it is never read
// through a link, whose target's bytes would otherwise leave with the archive.
// With keepBytes false a picture of Files/ comes without its bytes: file and identity say which
// file was checked, as fstat saw it then (a server's picture always comes with its bytes).
struct PictureToPack {
    std::string bytes;
    std::string problem;  // empty when the picture may be packed
    std::filesystem::path file;
    struct stat identity {};
};
PictureToPack ReadPictureToPack(std::int32_t solIndex, bool keepBytes = true);

// What the teacher is told when a file of the export cannot be written (a full disk, a folder
// without write permission), as opposed to a missing picture.
inline constexpr const char* CannotWriteMessage =
    QT_TRANSLATE_NOOP("Exchange", "The export file could not be written. The disk may be full or not writable.");
// True for the errors of writing that the teacher can mend (space, quota, permissions).
bool IsWriteError(int errorNumber);
bool IsWriteError(const std::error_code& error);

// A folder of one export's own under a parent (the program folder): the files it stages and the
// archive it packs live there and nowhere else. Making one first removes the folders that
// killed exports left.
class PrivateFolder : public cWorkFolder {
public:
    // Throws std::system_error when the folder cannot be made.
    explicit PrivateFolder(const std::filesystem::path& parent) : cWorkFolder((RemoveStale(parent), parent), kTag) {}

    static void RemoveStale(const std::filesystem::path& parent) { RemoveAbandoned(parent, kTag); }
    static bool IsPrivateFolderName(const std::string& name) { return IsWorkFolderName(name, kTag); }

private:
    static constexpr const char* kTag = "quizloom-export";
};

}  // namespace Exchange
