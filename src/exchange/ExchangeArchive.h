#pragma once
// What an exchange archive holds: four record files and one picture per question, all at the top
// level. The export writes the record files from the catalogue lists; the import reads them back
// through cArchiveImport (ArchiveImport.h).
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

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

// What the teacher is told when a file of the export cannot be written (a full disk, a folder
// without write permission), as opposed to a missing picture.
inline constexpr const char* CannotWriteMessage =
    "The export file could not be written. The disk may be full or not writable.";
// True for the errors of writing that the teacher can mend (space, quota, permissions).
bool IsWriteError(int errorNumber);
bool IsWriteError(const std::error_code& error);

// A folder of one export's own under a parent (the program folder): the files it stages and the
// archive it packs live there and nowhere else, so two copies of the program never see each
// other's files. It is removed with everything in it when the object goes. While it lives it is
// locked (flock on the folder itself, released by the kernel even when the run is killed), so a
// later run can tell a folder of a live export from one left by a killed run, and removes the
// latter when it makes its own.
class PrivateFolder {
public:
    // Throws std::system_error when the folder cannot be made.
    explicit PrivateFolder(const std::filesystem::path& parent);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // Removes the folders under parent that were left by runs that have ended. Errors are ignored.
    static void RemoveStale(const std::filesystem::path& parent);
    // True for a name this class gives its folders.
    static bool IsPrivateFolderName(const std::string& name);

private:
    std::filesystem::path path_;
    int lockFd_ = -1;
};

}  // namespace Exchange
