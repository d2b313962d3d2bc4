// The class's history of decks on both engines: made at the first deck on a store without it,
// read back as the draw and the browser read it, and never in the way of a deck on a bank where
// it cannot be written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <numeric>
#include <regex>

#include "store/DeckHistory.h"
#include "EngineBank.h"
#include "store/StoreConnection.h"

using namespace std::chrono;
using Keys = std::unordered_set<std::int32_t>;

namespace {

// Holds nothing of its own: it only carries the engine's name, so that each TEST_P below runs once
// for every engine in EngineNames.
class DeckHistoryEngines : public ::testing::TestWithParam<std::string> {};

// Gives a UTC time in whole seconds, the precision in which BuiltAt is stored, so a test can
// expect the exact text back.
sys_seconds At(int year, unsigned month, unsigned day, int hour, int minute, int second) {
    return sys_days(std::chrono::year(year) / month / day) + hours(hour) + minutes(minute) + seconds(second);
}

// The questions go first because their rows carry the DeckNum of a DeckHistory row; this order
// also works where the store enforces that reference.
void DropHistory(const EngineBank& bank) {
    bank.Exec("drop table DeckQuestions");
    bank.Exec("drop table DeckHistory");
}

std::string NewRole(const EngineBank& bank, const std::string& group) {
    // Roles belong to the whole PostgreSQL server and not to one database, so the name must differ
    // between runs: the process number separates test processes, and the random number separates
    // roles within one process.
    const std::string role = group + "_" + std::to_string(::getpid()) + "_" + std::to_string(::rand());
    bank.Exec("create role " + role + " login in role quizloom_" + group);
    return role;
}

}  // namespace

// The engine's name becomes the end of the test's name, where GoogleTest allows only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Store, DeckHistoryEngines, ::testing::ValuesIn(EngineNames()),
                         [](const auto& info) { return info.param; });

TEST_P(DeckHistoryEngines, AStoreWithoutTheTablesOpensAndGetsThemAtTheFirstDeck) {
    EngineBank bank(GetParam(), false);
    // The tables go before the program opens the store, so the opening itself has to cope without
    // them. The reads after it must answer with nothing instead of failing, and must not create
    // the tables.
    DropHistory(bank);
    ASSERT_NO_THROW(OpenStoreAt(bank.Address()));
    EXPECT_FALSE(DeckHistory::TablesPresent());
    EXPECT_EQ(DeckHistory::LastUsed(5), std::nullopt);
    EXPECT_TRUE(DeckHistory::RecentlyUsed(1, 3).empty());

    // The keys are out of order on purpose: if they were stored sorted, position 1 would hold 3
    // instead of 5. The single-digit month, day and time show the zero padding in
    // "2024-05-06T07:08:09Z".
    ASSERT_TRUE(DeckHistory::RecordDeck(1, {5, 3, 9}, At(2024, 5, 6, 7, 8, 9)));
    EXPECT_TRUE(DeckHistory::TablesPresent());
    EXPECT_EQ(bank.Scalar("select count(*) from DeckHistory"), "1");
    EXPECT_EQ(bank.Scalar("select AssessmentNum from DeckHistory"), "1");
    EXPECT_EQ(bank.Scalar("select BuiltAt from DeckHistory"), "2024-05-06T07:08:09Z");
    // The questions in deck order.
    for (const auto& [position, key] : {std::pair{1, "5"}, {2, "3"}, {3, "9"}})
        EXPECT_EQ(bank.Scalar("select SOLIndex from DeckQuestions where Position = " + std::to_string(position)), key);
    EXPECT_EQ(DeckHistory::LastUsed(3), "2024-05-06T07:08:09Z");

    // Reopened, the store still opens with its history (the opening check is unchanged).
    CloseStore();
    ASSERT_NO_THROW(OpenStoreAt(bank.Address()));
    EXPECT_EQ(DeckHistory::RecentlyUsed(1, 1), (Keys{3, 5, 9}));
}

TEST_P(DeckHistoryEngines, RecentlyUsedIsTheLastDecksOfThatAssessmentOnly) {
    EngineBank bank(GetParam());
    // These decks can all fall within one second and so carry the same BuiltAt. The cases below
    // expect the order of recording, which the time alone could not give.
    ASSERT_TRUE(DeckHistory::RecordDeck(1, {1, 2}));
    ASSERT_TRUE(DeckHistory::RecordDeck(1, {3}));
    ASSERT_TRUE(DeckHistory::RecordDeck(2, {4}));
    ASSERT_TRUE(DeckHistory::RecordDeck(1, {5, 6, 3}));
    struct Case {
        std::int32_t assessment;
        int decks;
        Keys expected;
    };
    // Decks are counted within the assessment. For assessment 1 the last two are {5, 6, 3} and
    // {3}, which together are still 3, 5 and 6. If the deck of assessment 2 counted as well, three
    // decks would stop at {3} and miss 1 and 2. Asking for 50 gives all there are.
    const Case cases[] = {
        {1, 0, {}},
        {1, 1, {3, 5, 6}},
        {1, 2, {3, 5, 6}},
        {1, 3, {1, 2, 3, 5, 6}},
        {1, 50, {1, 2, 3, 5, 6}},
        {2, 1, {4}},
        {3, 5, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeckHistory::RecentlyUsed(c.assessment, c.decks), c.expected) << c.assessment << " / " << c.decks;
}

TEST_P(DeckHistoryEngines, LastUsedIsTheNewestDeckThatHeldTheQuestion) {
    EngineBank bank(GetParam());
    // Question 2 is in both decks and must show the later time; 1 and 3 are in one deck each, and
    // 4 is in none.
    ASSERT_TRUE(DeckHistory::RecordDeck(1, {1, 2}, At(2025, 1, 10, 9, 0, 0)));
    ASSERT_TRUE(DeckHistory::RecordDeck(1, {2, 3}, At(2025, 2, 11, 10, 30, 0)));
    EXPECT_EQ(DeckHistory::LastUsed(1), "2025-01-10T09:00:00Z");
    EXPECT_EQ(DeckHistory::LastUsed(2), "2025-02-11T10:30:00Z");
    EXPECT_EQ(DeckHistory::LastUsed(3), "2025-02-11T10:30:00Z");
    EXPECT_EQ(DeckHistory::LastUsed(4), std::nullopt);
}

TEST_P(DeckHistoryEngines, ALongDeckIsKeptWholeAndAFailedOneLeavesNothing) {
    EngineBank bank(GetParam());
    std::vector<std::int32_t> keys(250);
    // The keys run from 1001 to 1250 and positions count from 1, so position 250 holds 1250.
    std::iota(keys.begin(), keys.end(), 1001);
    // The clock's time has fractions of a second; the pattern below accepts only whole seconds, so
    // they must not reach the stored text.
    ASSERT_TRUE(DeckHistory::RecordDeck(1, keys, system_clock::now()));
    EXPECT_EQ(bank.Scalar("select count(*) from DeckQuestions"), "250");
    EXPECT_EQ(bank.Scalar("select SOLIndex from DeckQuestions where Position = 250"), "1250");
    EXPECT_TRUE(std::regex_match(bank.Scalar("select BuiltAt from DeckHistory"),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));

    // The store refuses one question of the next deck half-way: nothing of that deck stays.
    if (bank.OnServer()) {
        bank.Exec("create function refuse_666() returns trigger language plpgsql as $$ begin "
                  "if new.SOLIndex = 666 then raise exception 'refused'; end if; return new; end $$");
        bank.Exec("create trigger refuse before insert on DeckQuestions for each row execute function refuse_666()");
    } else {
        bank.Exec("create trigger refuse before insert on DeckQuestions when new.SOLIndex = 666 "
                  "begin select raise(abort, 'refused'); end");
    }
    // 666 lies outside 1001 to 1250, so the trigger refuses only this last entry, at position 251.
    // The deck's own row and the 250 questions before it are valid, and the unchanged counts show
    // that they were undone with it.
    keys.push_back(666);
    EXPECT_FALSE(DeckHistory::RecordDeck(2, keys));
    EXPECT_EQ(bank.Scalar("select count(*) from DeckHistory"), "1");
    EXPECT_EQ(bank.Scalar("select count(*) from DeckQuestions"), "250");
    // And the store goes on as before.
    EXPECT_TRUE(DeckHistory::RecordDeck(2, {7}));
    EXPECT_EQ(DeckHistory::RecentlyUsed(2, 1), (Keys{7}));
}

TEST_P(DeckHistoryEngines, NothingIsRecordedWithoutAStoreAQuestionOrAnAssessment) {
    {
        EngineBank bank(GetParam());
        EXPECT_FALSE(DeckHistory::RecordDeck(1, {}));
        EXPECT_FALSE(DeckHistory::RecordDeck(0, {1}));
        EXPECT_EQ(bank.Scalar("select count(*) from DeckHistory"), "0");
    }
    // The bank went out of scope with the block above, and the program's store closed with it. The
    // calls below must answer without a connection instead of throwing.
    ASSERT_FALSE(StoreIsOpen());
    EXPECT_FALSE(DeckHistory::RecordDeck(1, {1}));
    EXPECT_TRUE(DeckHistory::RecentlyUsed(1, 5).empty());
    EXPECT_EQ(DeckHistory::LastUsed(1), std::nullopt);
}

// A reader of a shared bank may neither make the tables nor write them: decks go unrecorded,
// silently; what writers recorded, a reader still sees.
TEST(ServerDeckHistory, AReaderIsNeverRecordedButSeesTheHistory) {
    EngineBank bank("postgresql");
    const std::string reader = NewRole(bank, "reader");
    // Recorded before the program reconnects as the reader; afterwards its connection no longer
    // has the right to write.
    ASSERT_TRUE(DeckHistory::RecordDeck(1, {1, 2}));  // the owner's deck
    OpenStoreAt(bank.AddressAs(reader));
    EXPECT_FALSE(DeckHistory::RecordDeck(1, {3}));
    // The bank's own statements run in a session apart from the program's, so this count does not
    // depend on what the reader may see.
    EXPECT_EQ(bank.Scalar("select count(*) from DeckHistory"), "1");
    EXPECT_EQ(DeckHistory::RecentlyUsed(1, 5), (Keys{1, 2}));
    EXPECT_TRUE(DeckHistory::LastUsed(2).has_value());

    // On a bank made before the history, the reader cannot make the tables either.
    DropHistory(bank);
    EXPECT_FALSE(DeckHistory::EnsureTables());
    EXPECT_FALSE(DeckHistory::RecordDeck(1, {3}));
    // PostgreSQL folds unquoted names to lower case, so its catalogue lists the tables as
    // 'deckhistory' and 'deckquestions'.
    EXPECT_EQ(bank.Scalar("select count(*) from pg_catalog.pg_tables where schemaname = current_schema() "
                          "and tablename in ('deckhistory', 'deckquestions')"),
              "0");
    EXPECT_TRUE(DeckHistory::RecentlyUsed(1, 5).empty());
    // The refusals left the connection usable.
    EXPECT_EQ(Store().Query("select count(*) as n from Assessments").Fields("n").AsLong(), 0);
}

TEST(ServerDeckHistory, AWritersDecksAreRecordedOnABankMadeFromTheSchema) {
    EngineBank bank("postgresql");
    OpenStoreAt(bank.AddressAs(NewRole(bank, "writer")));
    ASSERT_TRUE(DeckHistory::RecordDeck(4, {8, 9}));
    // PostgreSQL raises an error if the inner select gives more than one row, so this also fails
    // if more than one deck was recorded.
    EXPECT_EQ(bank.Scalar("select count(*) from DeckQuestions where DeckNum = (select DeckNum from DeckHistory)"), "2");
}
