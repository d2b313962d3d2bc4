#pragma once
// The export of one assessment into an exchange archive, the same for the export window and for
// quizloom-bank export: the four record files (and the exact texts beside them when a text needs
// it) are written into the run's private folder, every question's picture is checked as an import
// checks it before anything is packed, and the pictures of Files/ are then packed straight from
// there, without copies. A server's pictures are copied into the private folder as they are
// checked (one read from the server each). Nothing staged is flushed to disk: only the finished
// archive is, once, before it is renamed into place (cZip).
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <QtGlobal>

#include "exchange/cZip.h"
#include "store/OneBasedList.h"
#include "store/modMain.h"

namespace Exchange {

// What the teacher is told when the assessment is more than an archive may hold (more questions
// than the import takes, a record file over its limit), before anything is written; the reason
// goes on a line of its own.
inline constexpr const char* TooLargeMessage =
    QT_TRANSLATE_NOOP("Exchange", "The assessment is too large for one export file.");

class ArchiveExport {
public:
    // The assessment as the catalogue lists hold it. workFolder is the run's private folder
    // (PrivateFolder): the record files are written there, a server's pictures copied there, and
    // the archive is built there.
    ArchiveExport(std::string assessmentName, const OneBasedList<TopicRec>& topics,
                  const OneBasedList<SubtopicRec>& subtopics, const OneBasedList<QuestionRec>& questions,
                  std::filesystem::path workFolder);
    ~ArchiveExport();
    ArchiveExport(const ArchiveExport&) = delete;
    ArchiveExport& operator=(const ArchiveExport&) = delete;

    // What Prepare found, when the export cannot go on.
    struct Problem {
        enum class Kind { None, Picture, TooLarge };
        Kind kind = Kind::None;
        // Picture: the first question in list order whose picture an import would refuse, "the
        // picture of question 57 is missing" or "... is not usable: <why>". TooLarge: what is
        // over which limit.
        std::string why;
        explicit operator bool() const { return kind != Kind::None; }
    };

    // The archive's limits, an import's own by default (cZip::Limits): nothing is exported that
    // an import with these limits would refuse.
    void SetLimits(const cZip::Limits& limits) { limits_ = limits; }

    // Writes the record files and checks every picture (several at once, on worker threads).
    // Throws std::system_error when a file of the private folder cannot be written.
    Problem Prepare();

    // Packs what Prepare checked into archive, replacing any older file only when the new one is
    // whole. A picture changed since Prepare checked it (saved again meanwhile) is checked again.
    // Throws as cZip's packing does, showing nothing: a ZipError with the message to show, or one
    // that is Refused, saying why an import would refuse a picture; WorkCancelled.
    void Pack(const std::filesystem::path& archive, IZipProgress& progress);

private:
    struct CheckedPicture;
    class PackedEntries;
    Problem CheckFolderPictures();
    Problem CheckServerPictures();
    // The bytes of the k-th picture of Files/ to pack (on a packing thread), or why it may not be.
    std::string ReadChecked(std::size_t k, std::string& bytes, std::time_t& mtime) const;

    std::string name_;
    const OneBasedList<TopicRec>& topics_;
    const OneBasedList<SubtopicRec>& subtopics_;
    const OneBasedList<QuestionRec>& questions_;
    std::filesystem::path work_;
    cZip::Limits limits_;
    // The files packed, in archive order: the record files, a server's pictures as copied and the
    // exact texts; the pictures of Files/ are packed after the record files, as checked.
    std::vector<cZip::Entry> entries_;
    std::vector<CheckedPicture> pictures_;  // of Files/, in list order
    std::filesystem::path exactTexts_;      // empty when the record files carry every text
};

}  // namespace Exchange
