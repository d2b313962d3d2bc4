#pragma once
// Which questions may go into a presentation, and the random order they are drawn in.
// Plain C++: the create window hands in the state of its topic list.
#include <cstdint>
#include <random>
#include <unordered_set>
#include <vector>

#include "store/modMain.h"

namespace DeckDraw {

// One entry of the create window's topic list: its key and whether it is switched on.
struct TopicEntry {
    std::int32_t TopicID = 0;
    bool On = false;
};

// The program's generator: single-precision values in [0, 1), seeded once per run.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    void Seed(std::uint64_t seed) { engine_.seed(seed); }
    void SeedFromClock();
    virtual float Next();

private:
    std::mt19937_64 engine_{0x5eed};
};
RandomSource& Random();

// The eligibility rule for one question, scanning the topic entries and SubtopicList.
bool IsQuestionSelected(const std::vector<TopicEntry>& topics, std::int32_t topicID,
                        std::int32_t subtopicNum);

// The same rule applied to every QuestionList record at once (what the recount does); the result
// equals calling IsQuestionSelected per record, without the repeated scans.
void MarkEligibleQuestions(const std::vector<TopicEntry>& topics);

// DeckQuestionList = every eligible QuestionList record, in QuestionList order, Selected true.
void FormDraw();
// Shuffles DeckQuestionList positions 1..n (n = SelectedQuestionCount, never more than the
// draw holds) into a uniform random order; afterwards every record has Selected false.
void ShuffleDeck(RandomSource& random = Random());
// As ShuffleDeck, but the questions whose keys are in recentlyUsed come last: first the others in
// a uniform random order, then the recently used ones in a uniform random order. With none of
// the draw recently used it is ShuffleDeck itself, draw for draw.
void ShuffleDeckPreferringUnused(const std::unordered_set<std::int32_t>& recentlyUsed,
                                 RandomSource& random = Random());
// The draw of a deck of the assessment: ShuffleDeck when preferUnusedDecks is 0 or less (the
// history is not read); otherwise the questions of its last preferUnusedDecks decks come last.
void ShuffleForAssessment(std::int32_t assessmentNum, int preferUnusedDecks, RandomSource& random = Random());
// Marks positions 1..count of the shuffled draw as the presentation's questions.
void ChooseFirst(std::int32_t count);

}  // namespace DeckDraw
