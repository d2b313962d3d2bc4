#pragma once
// Writes a question picture as the JPEG file of its question: through an image surface into the
// encoder, sampling factors 2x2, 1x1, 1x1 and quality 75. And the save of a new question: its row
// in the store and its picture in the picture folder, so that the question becomes visible only
// once its picture is in place.
#include <QImage>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

// A picture that could not be written; the message says which step failed.
class PictureWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws PictureWriteError (or the encoder's own error) on any failure; never leaves a working
// bitmap behind. The file is written where it is named, which must not exist yet.
void WriteQuestionPicture(const QImage& picture, const std::filesystem::path& file);

struct NewQuestion {
    std::int32_t TopicID = 0;
    std::int32_t SubtopicNum = 0;
    std::int32_t AssessmentNum = 0;
    std::string Answer;
};

// Stores the question and its picture; returns the new SOLIndex. On any failure throws and
// leaves no new visible question behind. The row is inserted inside a transaction; the picture
// is encoded to a temporary name beside its final one (never following a link), renamed into
// place, and only then the row is committed.
std::int32_t SaveNewQuestion(const NewQuestion& question, const QImage& picture);

// The named instants of a save, for tests that stop the program there.
enum class SaveStep {
    RowInserted,     // the row is inserted, not yet committed
    PictureStaged,   // the picture is complete under its temporary name
    PictureInPlace,  // the picture is renamed to its final name
    BeforeCommit,    // about to commit the row
    Committed,       // the row is committed
};
using SaveStepHook = std::function<void(SaveStep)>;
// Called at each named instant of every later save; an empty hook removes it.
void SetSaveStepHook(SaveStepHook hook);
