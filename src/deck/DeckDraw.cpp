#include "deck/DeckDraw.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>

#include "store/DeckHistory.h"

namespace DeckDraw {

void RandomSource::SeedFromClock() {
    Seed(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

float RandomSource::Next() {
    // 24 random bits give every float of [0, 1) on a 2^-24 grid; never 1.0.
    return static_cast<float>(engine_() >> 40) * (1.0f / 16777216.0f);
}

RandomSource& Random() {
    static RandomSource source;
    return source;
}

bool IsQuestionSelected(const std::vector<TopicEntry>& topics, const OneBasedList<SubtopicRec>& subtopics,
                        std::int32_t topicID, std::int32_t subtopicNum) {
    bool result = false;
    for (const auto& entry : topics) {
        if (entry.TopicID == topicID) {
            result = entry.On;
            break;
        }
    }
    if (!result) return false;
    for (const auto& s : subtopics) {
        if (s.TopicID == topicID && s.SubtopicNum == subtopicNum) return s.Selected;
    }
    return true;
}

namespace {
std::uint64_t PairKey(std::int32_t a, std::int32_t b) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
           static_cast<std::uint32_t>(b);
}
}  // namespace

void MarkEligibleQuestions(const std::vector<TopicEntry>& topics, const OneBasedList<SubtopicRec>& subtopics,
                           OneBasedList<QuestionRec>& questions) {
    // First match wins, as in the scans of IsQuestionSelected.
    std::unordered_map<std::int32_t, bool> topicOn;
    topicOn.reserve(topics.size() * 2);
    for (const auto& entry : topics) topicOn.try_emplace(entry.TopicID, entry.On);
    const auto isOn = [&topicOn](std::int32_t topicID) {
        const auto t = topicOn.find(topicID);
        return t != topicOn.end() && t->second;
    };
    // The whole rule per (topic, subtopic) pair that has a record, so that most questions need
    // one look-up; a question whose pair has none follows its topic alone.
    std::unordered_map<std::uint64_t, bool> pairOn;
    pairOn.reserve(static_cast<std::size_t>(subtopics.UBound()) * 2);
    for (const auto& s : subtopics)
        pairOn.try_emplace(PairKey(s.TopicID, s.SubtopicNum), s.Selected && isOn(s.TopicID));

    // Questions of one subtopic tend to follow each other: remember the last pair.
    std::uint64_t lastKey = 0;
    bool lastResult = false, haveLast = false;
    for (auto& q : questions) {
        const std::uint64_t key = PairKey(q.TopicID, q.SubtopicNum);
        if (!haveLast || key != lastKey) {
            const auto p = pairOn.find(key);
            lastResult = p != pairOn.end() ? p->second : isOn(q.TopicID);
            lastKey = key;
            haveLast = true;
        }
        q.Selected = lastResult;
    }
}

void FormDraw(const OneBasedList<QuestionRec>& questions, OneBasedList<QuestionRec>& draw) {
    draw.Clear();
    draw.Reserve(static_cast<std::size_t>(
        std::count_if(questions.begin(), questions.end(), [](const QuestionRec& q) { return q.Selected; })));
    for (const auto& q : questions)
        if (q.Selected) draw.Append(q);
}

namespace {
// Draws positions 1..n of list uniformly without repeats (draws of a position already taken are
// thrown away and repeated) into a new order; afterwards every record has Selected false and the
// list holds the n records drawn. Every record of 1..n must have Selected true on entry.
void ShuffleList(OneBasedList<QuestionRec>& list, std::int32_t n, RandomSource& random) {
    OneBasedList<QuestionRec> drawn;
    drawn.Reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (std::int32_t i = 1; i <= n; ++i) {
        std::int32_t r = 0;
        do {
            const double x = static_cast<double>(random.Next());
            r = static_cast<std::int32_t>(std::floor(x * n + 1));
        } while (!list[r].Selected);
        drawn.Append(list[r]);
        list[r].Selected = false;
    }
    list.Clear();
    for (auto q : drawn) {
        q.Selected = false;
        list.Append(std::move(q));
    }
}

// The count and the draw agree when the draw was just formed; a count left by another window
// must never send the draws past the end of the draw.
std::int32_t DrawSize(const OneBasedList<QuestionRec>& draw, std::int32_t count) {
    return std::min(count, draw.UBound());
}
}  // namespace

void ShuffleDeck(OneBasedList<QuestionRec>& draw, std::int32_t count, RandomSource& random) {
    ShuffleList(draw, DrawSize(draw, count), random);
}

void ShuffleDeckPreferringUnused(OneBasedList<QuestionRec>& deck, std::int32_t count,
                                 const std::unordered_set<std::int32_t>& recentlyUsed, RandomSource& random) {
    const std::int32_t n = DrawSize(deck, count);
    OneBasedList<QuestionRec> fresh, used;
    for (std::int32_t i = 1; i <= n; ++i) (recentlyUsed.count(deck[i].SOLIndex) ? used : fresh).Append(deck[i]);
    // Each part keeps the order of the draw, so a draw with nothing recently used is shuffled
    // exactly as ShuffleDeck shuffles it.
    ShuffleList(fresh, fresh.UBound(), random);
    ShuffleList(used, used.UBound(), random);
    deck.Clear();
    deck.Reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (auto& q : fresh) deck.Append(std::move(q));
    for (auto& q : used) deck.Append(std::move(q));
}

void ShuffleForAssessment(OneBasedList<QuestionRec>& draw, std::int32_t count, std::int32_t assessmentNum,
                          int preferUnusedDecks, RandomSource& random) {
    if (preferUnusedDecks <= 0) {
        ShuffleDeck(draw, count, random);
        return;
    }
    ShuffleDeckPreferringUnused(draw, count, DeckHistory::RecentlyUsed(assessmentNum, preferUnusedDecks), random);
}

void ChooseFirst(OneBasedList<QuestionRec>& deck, std::int32_t count) {
    for (std::int32_t i = 1; i <= count && i <= deck.UBound(); ++i) deck[i].Selected = true;
}

}  // namespace DeckDraw
