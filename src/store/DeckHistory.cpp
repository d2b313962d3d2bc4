/*
 * Stores each deck as one deck row plus numbered question rows, and answers from them which
 * questions were used lately and when. RecordDeck makes missing tables on its way through
 * EnsureTables; the two readers only ask TablesPresent and take missing tables for no history. A
 * store failure comes back as false, an empty set or nothing, so callers cannot tell it from an
 * absent history.
 */
#include "store/DeckHistory.h"

#include <algorithm>
#include <ctime>
#include <span>

#include "store/Statements.h"
#include "store/StoreConnection.h"

namespace DeckHistory {

namespace {

// Rows of DeckQuestions per insert statement.
constexpr std::size_t kRowsPerInsert = 100;

}  // namespace

// Whole seconds only. With the year first and fixed widths, stored times of four-digit years sort
// as text in order of time.
std::string IsoUtc(std::chrono::system_clock::time_point t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

bool TablesPresent() {
    try {
        if (!StoreIsOpen()) return false;
        StoreConnection& store = Store();
        const bool server = store.Kind() == StoreKind::Server;
        // Both tables must be there: a store with just one counts 1 and is treated as having no
        // history.
        return store.Query(Sql::CountDeckHistoryTables(server)).Fields("n").AsLong() == 2;
    } catch (const std::exception&) {
        return false;
    }
}

bool EnsureTables() {
    if (TablesPresent()) return true;
    try {
        StoreConnection& store = Store();
        // The tables are made in a transaction of their own, so nothing is tried while a caller's
        // is open.
        if (store.InTransaction()) return false;
        StoreConnection::Transaction tx(store);
        for (const std::string& sql : Sql::CreateDeckHistoryTables(store.Kind() == StoreKind::Server))
            store.Execute(sql);
        tx.Commit();
    } catch (const std::exception&) {
        return false;  // not ours to make here (a reader on a shared bank): no history, silently
    }
    // Counted again after the commit, so true means both tables were really found.
    return TablesPresent();
}

bool RecordDeck(std::int32_t assessmentNum, const std::vector<std::int32_t>& questionKeys,
                std::chrono::system_clock::time_point builtAt) {
    try {
        if (assessmentNum <= 0 || questionKeys.empty() || !StoreIsOpen()) return false;
        StoreConnection& store = Store();
        // Never inside someone else's transaction: a refused insert would undo their work too.
        if (store.InTransaction() || !EnsureTables()) return false;
        StoreConnection::Transaction tx(store);
        // The deck's row goes in first because every question row needs its key.
        const std::int32_t deck =
            store.InsertKey(Sql::InsertDeck(assessmentNum), {StoreValue(IsoUtc(builtAt))}, "DeckNum");
        const std::span<const std::int32_t> keys(questionKeys);
        // Each statement gets the place in the deck, counted from 1, of its first key. With 250
        // questions, first is 0, 100 and 200, the places start at 1, 101 and 201, and the last
        // statement takes 50 rows.
        for (std::size_t first = 0; first < keys.size(); first += kRowsPerInsert) {
            const std::size_t rows = std::min(kRowsPerInsert, keys.size() - first);
            store.Execute(Sql::InsertDeckQuestions(deck, first + 1, keys.subspan(first, rows)));
        }
        tx.Commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::unordered_set<std::int32_t> RecentlyUsed(std::int32_t assessmentNum, int decks) {
    std::unordered_set<std::int32_t> used;
    if (decks < 1 || !TablesPresent()) return used;
    try {
        StoreConnection::RowStream rows(Store(), Sql::RecentlyUsedQuestions(assessmentNum, decks), {});
        const std::size_t at = rows.Row().ColumnIndex("SOLIndex");
        while (rows.Next()) used.insert(rows.Row().AsLong(at));
    } catch (const std::exception&) {
        used.clear();  // a history that cannot be read prefers nothing: the plain draw
    }
    return used;
}

std::optional<std::string> LastUsed(std::int32_t solIndex) {
    if (!TablesPresent()) return std::nullopt;
    try {
        Recordset rs = Store().Query(Sql::LastUsed(solIndex));
        // No row means no recorded deck held the question.
        if (rs.Eof()) return std::nullopt;
        return rs.Fields("BuiltAt").AsString();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace DeckHistory
