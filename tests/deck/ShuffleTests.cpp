#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <stdexcept>
#include <unordered_set>
#include <cmath>

#include "deck/DeckDraw.h"
#include "TestFolder.h"

using namespace modMain;
using DeckDraw::TopicEntry;

namespace {
class CountingRandom : public DeckDraw::RandomSource {
public:
    float Next() override {
        ++calls;
        return RandomSource::Next();
    }
    int calls = 0;
};

// QuestionList of n eligible questions with keys 1..n, drawn into DeckQuestionList.
void PrepareDraw(int n) {
    ResetState();
    for (int i = 1; i <= n; ++i) {
        QuestionRec q;
        q.SOLIndex = i;
        q.TopicID = 1;
        q.Answer = "A" + std::to_string(i);
        QuestionList.Append(q);
    }
    SelectedQuestionCount = n;
    DeckDraw::FormDraw(QuestionList, DeckQuestionList);
}
}  // namespace

TEST(Shuffle, OneQuestionTakesExactlyOneDraw) {
    PrepareDraw(1);
    CountingRandom random;
    DeckDraw::ShuffleDeck(DeckQuestionList, SelectedQuestionCount, random);
    EXPECT_EQ(random.calls, 1);
    ASSERT_EQ(DeckQuestionList.UBound(), 1);
    EXPECT_EQ(DeckQuestionList[1].SOLIndex, 1);
    EXPECT_FALSE(DeckQuestionList[1].Selected);
}

TEST(Shuffle, AllRequestedGivesEveryQuestionOnceAndClearsSelected) {
    PrepareDraw(40);
    DeckDraw::Random().Seed(7);
    DeckDraw::ShuffleDeck(DeckQuestionList, SelectedQuestionCount);
    ASSERT_EQ(DeckQuestionList.UBound(), 40);
    std::set<int> keys;
    std::vector<int> order;
    for (const auto& q : DeckQuestionList) {
        keys.insert(q.SOLIndex);
        order.push_back(q.SOLIndex);
        EXPECT_FALSE(q.Selected);
        EXPECT_EQ(q.Answer, "A" + std::to_string(q.SOLIndex));  // whole records travel
    }
    EXPECT_EQ(keys.size(), 40u);
    EXPECT_FALSE(std::is_sorted(order.begin(), order.end()));
    DeckDraw::ChooseFirst(DeckQuestionList, 40);
    for (const auto& q : DeckQuestionList) EXPECT_TRUE(q.Selected);
}

TEST(Shuffle, SuccessiveShufflesDiffer) {
    DeckDraw::Random().Seed(11);
    PrepareDraw(20);
    DeckDraw::ShuffleDeck(DeckQuestionList, SelectedQuestionCount);
    std::vector<int> first;
    for (const auto& q : DeckQuestionList) first.push_back(q.SOLIndex);
    PrepareDraw(20);
    DeckDraw::ShuffleDeck(DeckQuestionList, SelectedQuestionCount);
    std::vector<int> second;
    for (const auto& q : DeckQuestionList) second.push_back(q.SOLIndex);
    EXPECT_NE(first, second);
}

// Every question lands in every position equally often: chi-square over the n x n table of
// (question, position) counts. With 16 degrees of freedom, 45 is far beyond the 0.1 % level
// (39.3); a shuffle that favours keeping or moving questions exceeds it many times over.
TEST(Shuffle, EveryPositionIsUniform) {
    constexpr int n = 5;
    constexpr int rounds = 50000;
    DeckDraw::Random().Seed(20240601);
    std::vector<std::vector<int>> counts(n + 1, std::vector<int>(n + 1, 0));
    for (int round = 0; round < rounds; ++round) {
        PrepareDraw(n);
        DeckDraw::ShuffleDeck(DeckQuestionList, SelectedQuestionCount);
        for (int pos = 1; pos <= n; ++pos) ++counts[DeckQuestionList[pos].SOLIndex][pos];
    }
    const double expected = double(rounds) / n;
    double chi = 0;
    for (int q = 1; q <= n; ++q)
        for (int pos = 1; pos <= n; ++pos) chi += (counts[q][pos] - expected) * (counts[q][pos] - expected) / expected;
    EXPECT_LT(chi, 45.0);
    // The test itself can fail: the identity order scores rounds * (n - 1) here.
}

TEST(Shuffle, GeneratorStaysInsideTheUnitInterval) {
    DeckDraw::RandomSource r;
    r.Seed(3);
    float lo = 1, hi = 0;
    for (int i = 0; i < 200000; ++i) {
        const float x = r.Next();
        lo = std::min(lo, x);
        hi = std::max(hi, x);
        ASSERT_GE(x, 0.0f);
        ASSERT_LT(x, 1.0f);
    }
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
}

struct EligibilityCase {
    const char* name;
    std::vector<TopicEntry> topics;
    std::vector<SubtopicRec> subtopics;
    int topic, subtopic;
    bool expected;
};

TEST(Shuffle, EligibilityRuleTable) {
    const std::vector<EligibilityCase> cases = {
        {"topic on, subtopic on", {{1, true}}, {{1, 10, "s", true}}, 1, 10, true},
        {"topic on, subtopic off", {{1, true}}, {{1, 10, "s", false}}, 1, 10, false},
        {"topic off, subtopic on", {{1, false}}, {{1, 10, "s", true}}, 1, 10, false},
        {"topic not listed", {{2, true}}, {{1, 10, "s", true}}, 1, 10, false},
        {"subtopic not loaded (deleted)", {{1, true}}, {{1, 11, "s", false}}, 1, 10, true},
        {"subtopic of another topic ignored", {{1, true}}, {{2, 10, "s", false}}, 1, 10, true},
        {"first topic entry wins", {{1, false}, {1, true}}, {}, 1, 10, false},
        {"first subtopic record wins", {{1, true}}, {{1, 10, "a", true}, {1, 10, "b", false}}, 1, 10, true},
    };
    for (const auto& c : cases) {
        ResetState();
        for (const auto& s : c.subtopics) SubtopicList.Append(s);
        EXPECT_EQ(DeckDraw::IsQuestionSelected(c.topics, SubtopicList, c.topic, c.subtopic), c.expected) << c.name;
        QuestionRec q;
        q.TopicID = c.topic;
        q.SubtopicNum = c.subtopic;
        QuestionList.Append(q);
        DeckDraw::MarkEligibleQuestions(c.topics, SubtopicList, QuestionList);
        EXPECT_EQ(QuestionList[1].Selected, c.expected) << c.name << " (whole list)";
    }
}

// The recount's one-pass marking agrees with the rule applied question by question.
TEST(Shuffle, RecountMarkingMatchesTheRuleOnRandomCatalogues) {
    std::mt19937 gen(99);
    for (int round = 0; round < 50; ++round) {
        ResetState();
        std::vector<TopicEntry> topics;
        for (int t = 1; t <= 8; ++t) topics.push_back({int(gen() % 10), gen() % 2 == 0});
        for (int s = 0; s < 30; ++s) SubtopicList.Append({int(gen() % 10), int(gen() % 6), "s", gen() % 3 != 0});
        for (int i = 0; i < 200; ++i) {
            QuestionRec q;
            q.TopicID = int(gen() % 12);
            q.SubtopicNum = int(gen() % 8);
            QuestionList.Append(q);
        }
        DeckDraw::MarkEligibleQuestions(topics, SubtopicList, QuestionList);
        for (const auto& q : QuestionList)
            ASSERT_EQ(q.Selected, DeckDraw::IsQuestionSelected(topics, SubtopicList, q.TopicID, q.SubtopicNum))
                << round;
    }
}

// A count that overstates the draw (a count left by another window) must not make the shuffle
// read past the end of the draw: it shuffles the draw it has.
TEST(Shuffle, CountLargerThanTheDrawStaysInsideTheDraw) {
    class BoundedRandom : public DeckDraw::RandomSource {
    public:
        float Next() override {
            if (++calls > 100000) throw std::runtime_error("the shuffle does not end");
            return RandomSource::Next();
        }
        int calls = 0;
    };
    PrepareDraw(3);
    SelectedQuestionCount = 7;
    BoundedRandom random;
    random.Seed(5);
    ASSERT_NO_THROW(DeckDraw::ShuffleDeck(DeckQuestionList, SelectedQuestionCount, random));
    ASSERT_EQ(DeckQuestionList.UBound(), 3);
    std::set<int> keys;
    for (const auto& q : DeckQuestionList) {
        keys.insert(q.SOLIndex);
        EXPECT_FALSE(q.Selected);
        EXPECT_EQ(q.Answer, "A" + std::to_string(q.SOLIndex));
    }
    EXPECT_EQ(keys, (std::set<int>{1, 2, 3}));
}

// ---- Preferring questions not used recently ----

namespace {
std::vector<int> DeckKeys() {
    std::vector<int> keys;
    for (const auto& q : DeckQuestionList) keys.push_back(q.SOLIndex);
    return keys;
}

// The draw as the create window always made it, written out step by step: n draws of
// floor(x * n + 1) over the draw's positions, throwing away positions already taken.
std::vector<int> ReferenceShuffle(const std::vector<int>& keys, DeckDraw::RandomSource& random) {
    const int n = static_cast<int>(keys.size());
    std::vector<bool> left(n + 1, true);
    std::vector<int> order;
    for (int i = 1; i <= n; ++i) {
        int r = 0;
        do {
            const double x = static_cast<double>(random.Next());
            r = static_cast<int>(std::floor(x * n + 1));
        } while (!left[r]);
        left[r] = false;
        order.push_back(keys[r - 1]);
    }
    return order;
}

// Chi-square of the (question, position) table of one block of positions against a uniform
// order of its questions.
double BlockChiSquare(const std::vector<std::vector<int>>& counts, const std::vector<int>& questions,
                      int firstPosition, int rounds) {
    const int k = static_cast<int>(questions.size());
    const double expected = double(rounds) / k;
    double chi = 0;
    for (int q : questions)
        for (int pos = firstPosition; pos < firstPosition + k; ++pos)
            chi += (counts[q][pos] - expected) * (counts[q][pos] - expected) / expected;
    return chi;
}
}  // namespace

// Off (0 decks), or with nothing of the draw used lately, the draw is the plain one: the same
// calls to the generator and the same order, for any seed.
TEST(Shuffle, PreferenceOffIsThePlainDrawDrawForDraw) {
    for (int n : {1, 2, 7, 30}) {
        for (std::uint64_t seed = 1; seed <= 25; ++seed) {
            SCOPED_TRACE("n " + std::to_string(n) + ", seed " + std::to_string(seed));
            PrepareDraw(n);
            std::vector<int> keys = DeckKeys();
            CountingRandom reference;
            reference.Seed(seed);
            const std::vector<int> expected = ReferenceShuffle(keys, reference);

            CountingRandom plain;
            plain.Seed(seed);
            DeckDraw::ShuffleDeck(DeckQuestionList, SelectedQuestionCount, plain);
            EXPECT_EQ(DeckKeys(), expected);
            EXPECT_EQ(plain.calls, reference.calls);

            // 0 decks: the history is not even asked (no store is open here).
            PrepareDraw(n);
            CountingRandom off;
            off.Seed(seed);
            DeckDraw::ShuffleForAssessment(DeckQuestionList, SelectedQuestionCount, 1, 0, off);
            EXPECT_EQ(DeckKeys(), expected);
            EXPECT_EQ(off.calls, reference.calls);

            // On, but none of these questions was in a recent deck.
            PrepareDraw(n);
            CountingRandom unused;
            unused.Seed(seed);
            DeckDraw::ShuffleDeckPreferringUnused(DeckQuestionList, SelectedQuestionCount, {1000, 2000}, unused);
            EXPECT_EQ(DeckKeys(), expected);
            EXPECT_EQ(unused.calls, reference.calls);

            // On, but the history cannot be read (no store): the plain draw too.
            PrepareDraw(n);
            CountingRandom unread;
            unread.Seed(seed);
            DeckDraw::ShuffleForAssessment(DeckQuestionList, SelectedQuestionCount, 1, 5, unread);
            EXPECT_EQ(DeckKeys(), expected);
        }
    }
}

// With some questions used lately: the others fill the first positions, every one of them in
// every one of those positions equally often, and the used ones follow, uniformly among
// themselves. Chi-square per block: the fresh block has 9 degrees of freedom (0.1 % level 27.9),
// the used block 4 (0.1 % level 18.5).
TEST(Shuffle, PreferenceDrawsUnusedFirstAndEachPartUniformly) {
    constexpr int n = 7;
    constexpr int rounds = 40000;
    const std::unordered_set<std::int32_t> used = {2, 5, 7};
    const std::vector<int> fresh = {1, 3, 4, 6}, usedList = {2, 5, 7};
    DeckDraw::Random().Seed(424242);
    std::vector<std::vector<int>> counts(n + 1, std::vector<int>(n + 1, 0));
    for (int round = 0; round < rounds; ++round) {
        PrepareDraw(n);
        DeckDraw::ShuffleDeckPreferringUnused(DeckQuestionList, SelectedQuestionCount, used);
        ASSERT_EQ(DeckQuestionList.UBound(), n);
        for (int pos = 1; pos <= n; ++pos) {
            const int q = DeckQuestionList[pos].SOLIndex;
            ASSERT_EQ(used.count(q) == 1, pos > 4) << "question " << q << " at " << pos;
            ASSERT_FALSE(DeckQuestionList[pos].Selected);
            ++counts[q][pos];
        }
    }
    EXPECT_LT(BlockChiSquare(counts, fresh, 1, rounds), 30.0);
    EXPECT_LT(BlockChiSquare(counts, usedList, 5, rounds), 20.0);
    // The measure can fail: a draw that kept the fresh questions in their order would score
    // rounds * 3 on that block.
    std::vector<std::vector<int>> kept(n + 1, std::vector<int>(n + 1, 0));
    for (int i = 0; i < 4; ++i) kept[fresh[i]][i + 1] = rounds;
    EXPECT_GT(BlockChiSquare(kept, fresh, 1, rounds), 1000.0);
}

// Every question used lately: nothing to prefer, so the draw is uniform over all of them and is
// in fact the plain draw.
TEST(Shuffle, PreferenceWithEveryQuestionUsedIsThePlainUniformDraw) {
    constexpr int n = 5;
    constexpr int rounds = 30000;
    const std::unordered_set<std::int32_t> all = {1, 2, 3, 4, 5};
    DeckDraw::RandomSource a, b;
    a.Seed(99);
    b.Seed(99);
    std::vector<std::vector<int>> counts(n + 1, std::vector<int>(n + 1, 0));
    for (int round = 0; round < rounds; ++round) {
        PrepareDraw(n);
        DeckDraw::ShuffleDeck(DeckQuestionList, SelectedQuestionCount, a);
        const std::vector<int> plain = DeckKeys();
        PrepareDraw(n);
        DeckDraw::ShuffleDeckPreferringUnused(DeckQuestionList, SelectedQuestionCount, all, b);
        ASSERT_EQ(DeckKeys(), plain);
        for (int pos = 1; pos <= n; ++pos) ++counts[DeckQuestionList[pos].SOLIndex][pos];
    }
    EXPECT_LT(BlockChiSquare(counts, {1, 2, 3, 4, 5}, 1, rounds), 45.0);
}

// The preference keeps the whole records and never reads past a draw smaller than the count.
TEST(Shuffle, PreferenceKeepsRecordsAndStaysInsideTheDraw) {
    PrepareDraw(4);
    SelectedQuestionCount = 9;
    DeckDraw::RandomSource random;
    random.Seed(8);
    DeckDraw::ShuffleDeckPreferringUnused(DeckQuestionList, SelectedQuestionCount, {1, 4}, random);
    ASSERT_EQ(DeckQuestionList.UBound(), 4);
    std::set<int> firstTwo = {DeckQuestionList[1].SOLIndex, DeckQuestionList[2].SOLIndex};
    EXPECT_EQ(firstTwo, (std::set<int>{2, 3}));
    for (const auto& q : DeckQuestionList) EXPECT_EQ(q.Answer, "A" + std::to_string(q.SOLIndex));
}
