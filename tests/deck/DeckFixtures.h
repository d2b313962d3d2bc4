#pragma once
// Small helpers shared by the presentation builder's tests.
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "deck/DeckBuilder.h"
#include "PresentationRecorder.h"
#include "store/modMain.h"

// Writes a real baseline JPEG with libjpeg; densityUnit 0 = no resolution, 1 = dpi, 2 = dpcm.
void WriteTestJpeg(const std::filesystem::path& path, int width, int height, int densityUnit = 0,
                   int xDensity = 1, int yDensity = 1, int seed = 0);
// A white picture with a pure red frame `frame` pixels wide along its four edges.
void WriteFramedTestJpeg(const std::filesystem::path& path, int width, int height, int frame);

// A builder's message as a failed expectation shows it.
inline void PrintTo(const UserMessage& m, std::ostream* out) { *out << m.title << ": " << m.text; }

// Installs a factory that hands out recorders and keeps the last one; restores the default.
class RecorderInstall {
public:
    RecorderInstall();
    ~RecorderInstall();
    std::shared_ptr<PresentationRecorder> Last() const { return last_; }
    int Created() const { return created_; }

private:
    std::shared_ptr<PresentationRecorder> last_;
    int created_ = 0;
};

// Reads one entry of a zip file (empty optional-like: throws when missing).
std::string ZipEntry(const std::filesystem::path& zipFile, const std::string& name);
std::vector<std::string> ZipNames(const std::filesystem::path& zipFile);

// Number of non-overlapping occurrences of needle in text.
int CountOf(const std::string& text, const std::string& needle);

QuestionRec MakeQuestion(int solIndex, int topicID, int subtopicNum, const std::string& answer);

// The draw as the create window hands it to the builders: DeckQuestionList, its captions from the
// loaded topics and subtopics, the current assessment.
DeckDraw::Deck CurrentDeck();

// What is wrong with an Office Open XML package, one line per fault: a part without a content
// type, an override naming no part, a part that is not well-formed XML, a relationship whose
// target is missing or whose target has the wrong content type for its relationship type, a
// duplicate relationship id, an r:id / r:embed in a part that its relationships do not define.
std::vector<std::string> PackageProblems(const std::filesystem::path& package);
