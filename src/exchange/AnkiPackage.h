#pragma once
// Anki packages (.apkg) of an assessment, for pupils who revise with Anki: one deck named after the
// assessment with a subdeck per topic ("Assessment::Topic"), one note per question whose card shows
// the picture on the front and adds the answer on the back, tagged with its topic and subtopic.
//
// The package is a zip file of: "collection.anki2", an SQLite collection in Anki's schema 11 (the
// one every Anki since 2.1 imports, and writes beside its newer forms for older versions); the
// pictures as entries "0", "1", ...; and "media", a JSON object naming them ({"0": "name.jpg"}).
// The note type is Quizloom's own ("Quizloom question": fields Picture and Answer, one card
// template, sorted by the answer), with a fixed id, and every note's guid comes from the
// assessment's name and the question's key: importing a newer package of the same assessment
// updates its notes (and keeps the pupil's reviews) instead of adding them again.
//
// Names become Anki's thus: a deck name or tag holds "::" only between levels, so a colon that
// touches another colon or the end of a name becomes "_"; tags cannot hold blanks, so a run of
// blanks inside a tag becomes one "_" (blanks at either end go); the topic's tag is the topic's
// name, the subtopic's is "Topic::Subtopic". Texts in fields are HTML: <, > and & are escaped.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <QtGlobal>

#include "exchange/cZip.h"
#include "store/modMain.h"

namespace Anki {

// The save dialogs' entry for a package, and its extension.
inline constexpr const char* FileFilter = QT_TRANSLATE_NOOP("Anki", "Anki Package (*.apkg)");
inline constexpr const char* Extension = ".apkg";

// A question whose picture cannot go into the package: there is none, it is a link, or it is not
// a JPEG picture that decodes. what() says which.
class UnusablePicture : public std::runtime_error {
public:
    UnusablePicture(std::int32_t solIndex, const std::string& why);
    std::int32_t SOLIndex() const { return solIndex_; }

private:
    std::int32_t solIndex_;
};

// What a package holds: the assessment's name and its catalogue lists, as the export loads them.
struct Assessment {
    const std::string& name;
    const OneBasedList<TopicRec>& topics;
    const OneBasedList<SubtopicRec>& subtopics;
    const OneBasedList<QuestionRec>& questions;
};

// Writes the package's entries into folder (a private folder of the caller's, which holds nothing
// else of these names) and returns them in the order they are packed. The pictures are read one at
// a time from where the bank keeps them, never through a link, and each must decode; only one is
// in memory at a time. madeAtMs: the time the package is made (milliseconds since 1970), which
// dates its notes and cards. Throws UnusablePicture, std::system_error when a file cannot be
// written, std::runtime_error when the collection cannot be made.
OneBasedList<std::filesystem::path> StagePackage(const Assessment& assessment, const std::filesystem::path& folder,
                                                 std::int64_t madeAtMs);

// StagePackage now into folder, then the entries packed into target by cZip (one progress step
// per entry; the package goes into place only when whole). Throws as StagePackage does, and as
// cZip's packing does (ZipError with its message, WorkCancelled); shows nothing.
void WritePackage(const Assessment& assessment, const std::filesystem::path& folder,
                  const std::filesystem::path& target, IZipProgress& progress);

}  // namespace Anki
