#pragma once
// Reading an unpacked exchange archive into the question store as a new assessment. Every row
// gets a new key from this store; the keys in the archive only tie the records together and are
// translated on the way in. Texts reach the store only as bound parameters.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QtGlobal>

#include "exchange/ArchiveLimits.h"
#include "exchange/ArchiveText.h"
#include "exchange/ExactTexts.h"
#include "platform/JpegProbe.h"
#include "platform/PictureMark.h"
#include "store/OneBasedList.h"
#include "store/PictureStore.h"

class IProgress;
struct stat;

struct ImportTopicRec {
    std::int32_t OldTopicID = 0;
    std::string Topic;
    std::int32_t AssessmentNum = 0;
    std::int32_t NewTopicID = 0;
};

struct ImportSubtopicRec {
    std::int32_t OldTopicID = 0;
    std::int32_t OldSubtopicNum = 0;
    std::string Subtopic;
    std::int32_t AssessmentNum = 0;
    std::int32_t NewTopicID = 0;
    std::int32_t NewSubtopicNum = 0;
};

struct ImportQuestionRec {
    std::int32_t OldSOLIndex = 0;
    std::int32_t OldTopicID = 0;
    std::int32_t OldSubtopicNum = 0;
    std::int32_t AssessmentNum = 0;
    std::string Answer;
    std::int32_t NewSOLIndex = 0;
    std::int32_t NewTopicID = 0;
    std::int32_t NewSubtopicNum = 0;
};

class cArchiveImport {
public:
    // Where the rows go whose topic or subtopic the archive does not hold (deleted in the bank it
    // came from while they were not): the keys they name translate to 0, which no window lists,
    // no draw takes and the bank check calls broken. They go instead under a topic and subtopics
    // made for them in the new assessment, named so that the teacher sees why:
    // - a subtopic whose topic is missing, under the topic UnfiledTopic;
    // - a question whose topic is missing, under UnfiledTopic, in its own subtopic when that went
    //   there too, else in the subtopic TopicMissingSubtopic;
    // - a question whose topic came but whose subtopic is not one of that topic's, in a subtopic
    //   SubtopicMissingSubtopic of its own topic (its topic is what the slides show with it).
    // Each is made at its first use only.
    // The names in English; the bank gets them in the program's language.
    static constexpr const char* UnfiledTopic = QT_TRANSLATE_NOOP("cArchiveImport", "Unfiled questions");
    static constexpr const char* TopicMissingSubtopic =
        QT_TRANSLATE_NOOP("cArchiveImport", "Topic missing from the archive");
    static constexpr const char* SubtopicMissingSubtopic =
        QT_TRANSLATE_NOOP("cArchiveImport", "Subtopic missing from the archive");

    // The assessment name in AssessmentInfo.txt, without the NUL characters no bank keeps (so the
    // name offered is the name stored); nullopt when the file is missing or unreadable. The exact
    // name when the archive carries its exact texts beside that file (ExactTexts.h).
    static std::optional<std::string> ReadAssessmentInfo(const std::filesystem::path& file);
    // True when no available assessment has this name.
    static bool CheckAssessmentName(const std::string& name);
    // Inserts an available assessment and returns its key.
    static std::int32_t AddAssessment(const std::string& name);

    // What an import accepts as a question picture.
    struct Limits {
        std::uint64_t maxPictureBytes = JpegProbe::kMaxFileBytes;
        // Space the import leaves free on the picture folder's disk: a twentieth of the disk,
        // at least this much.
        std::uint64_t minSpareBytes = 16ull << 20;
        // The exact texts beside the record files are read up to this size, an entry's largest.
        std::uint64_t maxTextsBytes = Exchange::kMaxTextEntryBytes;
    };

    // Each inserts the records of one file and fills its list, with the archive's exact texts in
    // place of the file's when it carries them beside its record files; throws on an unreadable
    // record, a store error or (for questions) a missing picture, one that does not decode cleanly as a
    // JPEG, one too large, or pictures that would leave too little space on the disk. Pictures
    // are found in the folder of questions.txt whatever the letter case of their names; a
    // failing LoadImportQuestions removes the pictures it wrote. That folder is an unpacked
    // archive of the caller's own: its pictures are moved (renamed) into the picture folder when
    // both are on one disk, and copied otherwise or when a picture serves several questions.
    void LoadImportTopics(std::int32_t assessmentNum, const std::filesystem::path& file);
    void LoadImportSubTopics(std::int32_t assessmentNum, const std::filesystem::path& file);
    void LoadImportQuestions(std::int32_t assessmentNum, const std::filesystem::path& file);

    // The three loaders in their order on the record files of an unpacked archive in folder,
    // found whatever the letter case of their names. The inserts are written to disk together;
    // on a failure the rows inserted so far are kept (on a server nothing is kept: its pictures
    // are rows of the same transaction), the pictures written are removed and the failure is
    // rethrown.
    void LoadImportFiles(std::int32_t assessmentNum, const std::filesystem::path& folder);
    // The whole import: the new assessment (AddAssessment) and the three loaders, written to disk
    // in one go. On a failure in the records the assessment is hidden, with the rows inserted so
    // far kept under it; a failed write to disk leaves nothing. Either way the pictures this
    // import wrote are removed again. On a server the pictures are rows of the import's one
    // transaction, which a failure rolls back whole: nothing of the import stays. Rethrows;
    // returns the new key.
    std::int32_t ImportAssessment(const std::string& name, const std::filesystem::path& folder);
    // A record file of the unpacked archive; a path that does not exist when it is missing.
    static std::filesystem::path ArchiveFile(const std::filesystem::path& folder, const char* name);

    // New key of an old one through the lists (the last match), 0 when there is none.
    std::int32_t GetNewTopicID(std::int32_t oldTopicID) const;
    std::int32_t GetNewSubTopicID(std::int32_t oldSubtopicNum) const;

    // What the last import did beyond its three counts, one line each for its result message:
    // the rows filed under the topics and subtopics made for them, the texts that lost NUL
    // characters, and exact texts beside the record files that could not be used (so that the
    // record files' stand-ins were taken). Empty when there was nothing of the kind.
    std::vector<std::string> Notes() const;

    OneBasedList<ImportTopicRec> ImportTopics;
    OneBasedList<ImportSubtopicRec> ImportSubtopics;
    OneBasedList<ImportQuestionRec> ImportQuestions;
    std::int32_t TopicsImported = 0;
    std::int32_t SubtopicsImported = 0;
    std::int32_t QuestionsImported = 0;
    // Rows of the last import filed under the topics and subtopics made for them (see above).
    std::int32_t SubtopicsWithoutTopic = 0;
    std::int32_t QuestionsWithoutTopic = 0;
    std::int32_t QuestionsWithoutSubtopic = 0;
    // Names and answers of the last import's records that held NUL characters, kept without them.
    std::int32_t TextsWithNul() const { return nulTopics_ + nulSubtopics_ + nulAnswers_; }

    void SetLimits(const Limits& limits) { limits_ = limits; }
    // Where the loaders report: one step per question record, pending events at every record.
    // A Cancel there ends ImportAssessment and LoadImportFiles with WorkCancelled, as a failure
    // would, except that nothing of the import stays at all (the rows inserted so far are rolled
    // back instead of hidden). Null: no reports.
    void ReportProgressTo(IProgress* progress) { progress_ = progress; }
    // The numbers of the pictures the last import wrote (and that are still there).
    const std::vector<std::int32_t>& PicturesWritten() const { return written_.Numbers(); }

private:
    void LoadRecordFiles(std::int32_t assessmentNum, const std::filesystem::path& folder);
    // The records an old key names (the last match, as the translation takes), nullptr for none.
    const ImportTopicRec* FindTopic(std::int32_t oldTopicID) const;
    const ImportSubtopicRec* FindSubtopic(std::int32_t oldSubtopicNum) const;
    // The topic UnfiledTopic of the assessment, and the subtopic made in a topic for questions
    // without their own; each made at its first use in an import (StartMadeRows).
    void StartMadeRows(std::int32_t assessmentNum);
    std::int32_t UnfiledTopicID(std::int32_t assessmentNum);
    std::int32_t MadeSubtopic(std::int32_t topicID, std::int32_t assessmentNum);
    // The exact texts of the archive unpacked in folder, read once per import.
    const Exchange::ArchiveTexts& TextsFor(const std::filesystem::path& folder);
    // A record file of the archive, giving the exact texts of `texts` when there are any.
    cRecordReader OpenRecords(const std::filesystem::path& file, std::vector<std::string> Exchange::ArchiveTexts::*texts);
    class PictureChecker;
    // Puts the picture of the checker's job into the picture folder as the picture of newSOLIndex.
    void PlacePicture(PictureChecker& checker, std::size_t job, std::int32_t newSOLIndex);
    // The same for a picture already checked, from any thread (a worker of the checker's):
    // `source`, checked as `checked` with bytes of `mark`, is moved in whole where the store can
    // take it, else its bytes are written (`kept`: the bytes the check read, when the file has to
    // stay for another record); either way the store notes it checked.
    void PlaceChecked(PictureStore& pictures, const std::filesystem::path& source, const struct stat& checked,
                      const PictureMark::Mark& mark, std::optional<std::string> kept, std::int32_t newSOLIndex);

    Limits limits_;
    IProgress* progress_ = nullptr;
    std::int32_t madeIn_ = 0;        // the assessment of the two below
    std::int32_t unfiledTopic_ = 0;  // 0 until made
    std::unordered_map<std::int32_t, std::int32_t> madeSubtopics_;  // topic -> its made subtopic
    std::int32_t nulTopics_ = 0, nulSubtopics_ = 0, nulAnswers_ = 0;
    Exchange::ArchiveTexts texts_;
    std::filesystem::path textsFolder_;
    bool textsRead_ = false;
    WrittenPictures written_;
    std::mutex budgetMutex_;  // writeBudget_, while the checker's workers place pictures
    std::uint64_t writeBudget_ = 0;
};
