#pragma once
// The save of a new question: its row in the store and its picture in the bank's pictures (the
// picture folder, or the server's table), so that the question becomes visible only once its
// picture is in place.
#include <QImage>
#include <cstdint>
#include <functional>
#include <string>

struct NewQuestion {
    std::int32_t TopicID = 0;
    std::int32_t SubtopicNum = 0;
    std::int32_t AssessmentNum = 0;
    std::string Answer;
};

// Stores the question and its picture; returns the new SOLIndex. On any failure throws and
// leaves no new visible question behind; a picture over the size limit (JpegProbe::kMaxPixels)
// is refused first, with a PictureWriteError that says so. In this order: the row is inserted
// inside a transaction and its key checked; the picture is encoded to a staging name (never
// following a link) and put in place (renamed beside its final name in the picture folder, or
// written as a row of the same transaction on a server); only then the row is committed.
std::int32_t SaveNewQuestion(const NewQuestion& question, const QImage& picture);

// The named instants of a save, for tests that stop the program there.
enum class SaveStep {
    RowInserted,     // the row is inserted, not yet committed
    PictureStaged,   // the picture is complete under its staging name
    PictureInPlace,  // the picture is in place (its final name, or its row in the transaction)
    BeforeCommit,    // about to commit the row
    Committed,       // the row is committed
};
using SaveStepHook = std::function<void(SaveStep)>;
// Called at each named instant of every later save; an empty hook removes it.
void SetSaveStepHook(SaveStepHook hook);
