#pragma once
// Which questions may go into a presentation, and the random order they are drawn in.
// Plain C++ on the lists it is handed: the create window hands in the state of its topic list and
// modMain's lists, quizloom-deck its own choice of topics and the lists it loaded.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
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

// The eligibility rule for one question, scanning the topic entries and the subtopics.
bool IsQuestionSelected(const std::vector<TopicEntry>& topics, const OneBasedList<SubtopicRec>& subtopics,
                        std::int32_t topicID, std::int32_t subtopicNum);

// The same rule applied to every question at once, into its Selected (what the recount does); the
// result equals calling IsQuestionSelected per record, without the repeated scans.
void MarkEligibleQuestions(const std::vector<TopicEntry>& topics, const OneBasedList<SubtopicRec>& subtopics,
                           OneBasedList<QuestionRec>& questions);

// draw = every eligible question, in the questions' order, Selected true.
void FormDraw(const OneBasedList<QuestionRec>& questions, OneBasedList<QuestionRec>& draw);
// Shuffles the draw's positions 1..count (never more than the draw holds; count is the eligible
// questions' count) into a uniform random order; afterwards every record has Selected false.
void ShuffleDeck(OneBasedList<QuestionRec>& draw, std::int32_t count, RandomSource& random = Random());
// As ShuffleDeck, but the questions whose keys are in recentlyUsed come last: first the others in
// a uniform random order, then the recently used ones in a uniform random order. With none of
// the draw recently used it is ShuffleDeck itself, draw for draw.
void ShuffleDeckPreferringUnused(OneBasedList<QuestionRec>& draw, std::int32_t count,
                                 const std::unordered_set<std::int32_t>& recentlyUsed, RandomSource& random = Random());
// The draw of a deck of the assessment: ShuffleDeck when preferUnusedDecks is 0 or less (the
// history is not read); otherwise the questions of its last preferUnusedDecks decks come last.
void ShuffleForAssessment(OneBasedList<QuestionRec>& draw, std::int32_t count, std::int32_t assessmentNum,
                          int preferUnusedDecks, RandomSource& random = Random());
// Marks positions 1..count of the shuffled draw as the presentation's questions.
void ChooseFirst(OneBasedList<QuestionRec>& draw, std::int32_t count);

// What a deck and its test sheet are made of, as the engines that build them take it (DeckBuilder,
// PdfHandout): the draw, whose positions with Selected set are the deck's questions in order; the
// caption each question's slide shows ("Topic - Subtopic"); and the assessment it is of.
struct Deck {
    const OneBasedList<QuestionRec>& Questions;
    std::function<std::string(const QuestionRec&)> Caption;
    std::int32_t AssessmentNum = 0;
    std::string AssessmentName;
};

}  // namespace DeckDraw
