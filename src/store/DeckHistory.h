#pragma once
// The class's history: every deck built is kept in the store (when, which assessment, which
// questions in which order), so that a draw can prefer questions not shown recently and the
// question browser can say when a question was last used.
//
// A store made before the history existed still opens and works; the two tables are made at the
// first deck recorded. Where they cannot be made or written (a reader on a shared bank), nothing
// is recorded and nothing is said: the deck is built all the same.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace DeckHistory {

// Both tables are in the open store.
bool TablesPresent();
// Makes the tables the store lacks; false when it cannot. Never throws.
bool EnsureTables();

// Records one deck: the assessment, the time it was built, the questions' keys in deck order.
// False (and nothing kept) when the deck could not be recorded. Never throws.
bool RecordDeck(std::int32_t assessmentNum, const std::vector<std::int32_t>& questionKeys,
                std::chrono::system_clock::time_point builtAt = std::chrono::system_clock::now());

// The keys of the questions in the assessment's last `decks` decks (newest first by deck key).
// Empty when decks < 1, when there is no history or it cannot be read. Never throws.
std::unordered_set<std::int32_t> RecentlyUsed(std::int32_t assessmentNum, int decks);

// When the question was last in a deck, as stored (ISO-8601, UTC, "2025-03-14T09:26:53Z");
// nothing when it never was or there is no history. Never throws.
std::optional<std::string> LastUsed(std::int32_t solIndex);

// A time as the history stores it.
std::string IsoUtc(std::chrono::system_clock::time_point t);

}  // namespace DeckHistory
