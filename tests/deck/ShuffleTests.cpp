#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <stdexcept>

#include "DeckDraw.h"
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
        q.SOLIndex = q.PictureNum = i;
        q.TopicID = 1;
        q.Answer = "A" + std::to_string(i);
        QuestionList.Append(q);
    }
    SelectedQuestionCount = n;
    DeckDraw::FormDraw();
}
}  // namespace

TEST(Shuffle, OneQuestionTakesExactlyOneDraw) {
    PrepareDraw(1);
    CountingRandom random;
    DeckDraw::ShuffleDeck(random);
    EXPECT_EQ(random.calls, 1);
    ASSERT_EQ(DeckQuestionList.UBound(), 1);
    EXPECT_EQ(DeckQuestionList[1].SOLIndex, 1);
    EXPECT_FALSE(DeckQuestionList[1].Selected);
}

TEST(Shuffle, AllRequestedGivesEveryQuestionOnceAndClearsSelected) {
    PrepareDraw(40);
    DeckDraw::Random().Seed(7);
    DeckDraw::ShuffleDeck();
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
    DeckDraw::ChooseFirst(40);
    for (const auto& q : DeckQuestionList) EXPECT_TRUE(q.Selected);
}

TEST(Shuffle, SuccessiveShufflesDiffer) {
    DeckDraw::Random().Seed(11);
    PrepareDraw(20);
    DeckDraw::ShuffleDeck();
    std::vector<int> first;
    for (const auto& q : DeckQuestionList) first.push_back(q.SOLIndex);
    PrepareDraw(20);
    DeckDraw::ShuffleDeck();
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
        DeckDraw::ShuffleDeck();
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
        EXPECT_EQ(DeckDraw::IsQuestionSelected(c.topics, c.topic, c.subtopic), c.expected) << c.name;
        QuestionRec q;
        q.TopicID = c.topic;
        q.SubtopicNum = c.subtopic;
        QuestionList.Append(q);
        DeckDraw::MarkEligibleQuestions(c.topics);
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
        DeckDraw::MarkEligibleQuestions(topics);
        for (const auto& q : QuestionList)
            ASSERT_EQ(q.Selected, DeckDraw::IsQuestionSelected(topics, q.TopicID, q.SubtopicNum)) << round;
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
    ASSERT_NO_THROW(DeckDraw::ShuffleDeck(random));
    ASSERT_EQ(DeckQuestionList.UBound(), 3);
    std::set<int> keys;
    for (const auto& q : DeckQuestionList) {
        keys.insert(q.SOLIndex);
        EXPECT_FALSE(q.Selected);
        EXPECT_EQ(q.Answer, "A" + std::to_string(q.SOLIndex));
    }
    EXPECT_EQ(keys, (std::set<int>{1, 2, 3}));
}
