/*
 * Turns the catalogue lists into the record files of an archive and fetches the pictures that go
 * with them. Each writer collects its records in a cRecordWriter and saves them in one go, in list
 * order. The order of the Number and Text calls is the file's layout, which the readers rely on.
 */
#include "exchange/ExchangeArchive.h"

#include <cerrno>
#include <vector>

#include "exchange/ArchiveText.h"
#include "platform/JpegProbe.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "store/PictureStore.h"
#include "platform/Tr.h"

namespace fs = std::filesystem;

namespace Exchange {

namespace {
// Staged for an archive, which alone is flushed to disk, once it is whole.
void Save(const fs::path& file, const cRecordWriter& w) { SafeFile::WriteAtomicallyUnflushed(file, w.Bytes()); }
}  // namespace

std::string PictureEntryName(std::int32_t solIndex) { return std::to_string(solIndex) + ".jpg"; }

void WriteTopics(const std::filesystem::path& file, const OneBasedList<TopicRec>& topics) {
    cRecordWriter w;
    for (const TopicRec& t : topics) {
        w.Number(t.TopicID);
        w.Text(t.Topic);
        w.EndRecord();
    }
    Save(file, w);
}

void WriteSubtopics(const std::filesystem::path& file, const OneBasedList<SubtopicRec>& subtopics) {
    cRecordWriter w;
    for (const SubtopicRec& s : subtopics) {
        w.Number(s.TopicID);
        w.Text(s.Subtopic);
        w.Number(s.SubtopicNum);
        w.EndRecord();
    }
    Save(file, w);
}

// Matches layout NNTN in ExactTexts.cpp; a change of field order here has to be made there and in
// WriteExactTexts too.
void WriteQuestions(const std::filesystem::path& file, const OneBasedList<QuestionRec>& questions) {
    cRecordWriter w;
    for (const QuestionRec& q : questions) {
        w.Number(q.SOLIndex);
        w.Number(q.TopicID);
        w.Text(q.Answer);
        w.Number(q.SubtopicNum);
        w.EndRecord();
    }
    Save(file, w);
}

void WriteAssessmentInfo(const std::filesystem::path& file, const std::string& assessmentName) {
    cRecordWriter w;
    w.Text(assessmentName);
    w.EndRecord();
    Save(file, w);
}

// Reports a missing or unusable picture through problem instead of throwing. Callers must go by
// problem and not by empty bytes, as a good picture comes without bytes when keepBytes is false.
PictureToPack ReadPictureToPack(std::int32_t solIndex, bool keepBytes) {
    PictureToPack picture;

    JpegProbe::Result probe;
    if (const std::optional<fs::path> folder = Pictures().FilesFolder()) {
        const fs::path file = Paths::FindPictureFile(*folder, solIndex);
        if (file.empty()) {
            picture.problem = Tr("Exchange", "the picture of question %1 is missing")(solIndex);
            return picture;
        }
        // Bytes and identity come from the same probe that judges the picture, so they describe
        // the file that was checked.
        probe = JpegProbe::ProbeFile(file, JpegProbe::kMaxFileBytes, keepBytes ? &picture.bytes : nullptr,
                                     &picture.identity);
        picture.file = file;
    } else {
        // Without a files folder there is no path to hand on, so the bytes are kept whatever
        // keepBytes says, and file stays empty.
        std::optional<std::string> bytes = Pictures().Read(solIndex);
        if (!bytes) {
            picture.problem = Tr("Exchange", "the picture of question %1 is missing")(solIndex);
            return picture;
        }
        picture.bytes = std::move(*bytes);
        probe = JpegProbe::ProbeBytes(picture.bytes);
    }
    if (!probe.ok) {
        // A picture that failed the probe hands on no bytes, only the reason.
        picture.bytes.clear();
        picture.problem = Tr("Exchange", "the picture of question %1 is not usable: %2")(solIndex, probe.error);
    }
    return picture;
}

bool IsWriteError(int errorNumber) { return SafeFile::IsWriteError(errorNumber); }

bool IsWriteError(const std::error_code& error) { return SafeFile::IsWriteError(error); }

}  // namespace Exchange
