#pragma once
// The record of changes a shared bank keeps on its server: who added, changed, hid or showed
// again which assessment, topic, subtopic or question, and who added or replaced which picture,
// and when. The server's own triggers write it (schema/quizloom-postgresql.sql, its last part),
// naming the login role of the session; no teacher can write it. The program folder's store
// keeps none.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class StoreConnection;

namespace ChangeRecord {

// The part of the server schema that makes the record (its tables, triggers and grants), as
// statements that may run again on a bank that has some of it already (one script). Whether a
// bank has the whole record: Sql::ChangeRecordComplete().
const char* SchemaPart();

// True when the store keeps the record: a server bank with the record's tables. Never throws.
bool Kept(StoreConnection& store);

// The owner's first start on a bank made before the record: when the store is a server bank
// without the whole record and the connection's role owns the bank's tables, the record is
// added, in one transaction. True when it was added. Never throws: a bank that does not get it
// works on without it.
bool AddIfOwner(StoreConnection& store);

// Who and when (ISO-8601, UTC, "2025-03-14T09:26:53Z").
struct Mark {
    std::string by;
    std::string at;
};
struct QuestionMarks {
    std::optional<Mark> added;    // the question's insert
    std::optional<Mark> changed;  // the latest change of its row or its picture since
};
// Of a question of the open store; nothing on a store that keeps no record. Never throws.
QuestionMarks OfQuestion(std::int32_t solIndex);

// One entry of the record, as the server keeps it.
struct Entry {
    std::string at;      // ISO-8601, UTC
    std::string by;      // the role
    std::string table;   // assessments, topics, subtopics, questions, pictures
    std::int32_t key = 0;
    std::string action;  // add, change, hide, show, replace, delete
    std::string columns; // a change: the columns it changed, as the server names them
};
// The entries oldest first, each handed to `each` as it is read: from `since` on (a moment the
// server reads, "" for all) and by `role` ("" for anyone). Throws StoreError; a store that keeps
// no record throws too.
void List(StoreConnection& store, const std::string& since, const std::string& role,
          const std::function<void(const Entry&)>& each);

}  // namespace ChangeRecord
