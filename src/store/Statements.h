#pragma once
// Every statement the program sends to the question store, in one place: the windows, the deck
// tool, and the import and export engines that quizloom-bank runs too. Those only quizloom-bank
// sends (setting a bank up, copying, checking, backing up) are in bank/BankStatements.h; the
// engines' own (transactions, the check of the tables, a server's pictures) stay in
// SqliteEngine.cpp and PostgresEngine.cpp. Numbers are appended as plain decimal; texts a person
// typed or a file supplied are bound parameters ("?").
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Sql {

inline std::string Num(std::int32_t n) { return std::to_string(n); }

// Catalogue loading.
inline std::string SelectAssessments() { return "Select * from Assessments Where Available = true"; }
inline std::string SelectHistory() { return "Select * from History"; }
inline std::string SelectTopics(std::int32_t a) {
    return "Select * from Topics Where Available = true and AssessmentNum = " + Num(a);
}
inline std::string SelectSubtopics(std::int32_t a) {
    return "Select * from SubTopics where Available = true and AssessmentNum = " + Num(a);
}
inline std::string SelectQuestions(std::int32_t a) {
    return "Select * from Questions where Available = true and AssessmentNum = " + Num(a);
}
inline std::string UpdateHistory(std::int32_t a) { return "Update History Set LastId = " + Num(a); }

// Inserts. Parameters: the name (or answer) text.
// ?1 = AssessmentName
inline std::string InsertAssessment() {
    return "Insert into Assessments (AssessmentName, Available) Values (?, true)";
}
// ?1 = Topic
inline std::string InsertTopic(std::int32_t a) {
    return "Insert into Topics (Topic, AssessmentNum, Available) Values (?, " + Num(a) + ", true)";
}
// ?1 = Subtopic
inline std::string InsertSubtopic(std::int32_t t, std::int32_t a) {
    return "Insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) Values (" + Num(t) +
           ", ?, " + Num(a) + ", true)";
}
// ?1 = Answer
inline std::string InsertQuestion(std::int32_t t, std::int32_t a, std::int32_t s) {
    return "Insert into Questions (TopicID, Answer, AssessmentNum, Available, SubtopicNum) Values (" +
           Num(t) + ", ?, " + Num(a) + ", true, " + Num(s) + ")";
}

// Removal: nothing is deleted, rows are only marked unavailable.
inline std::string DeleteAssessment(std::int32_t a) {
    return "Update Assessments set Available = false where AssessmentNum = " + Num(a);
}
inline std::string DeleteTopic(std::int32_t t) {
    return "Update Topics Set Available = false where TopicID = " + Num(t);
}
inline std::string DeleteSubtopic(std::int32_t s) {
    return "Update Subtopics Set Available = false where SubtopicNum = " + Num(s);
}
inline std::string DeleteQuestion(std::int32_t n) {
    return "Update Questions Set Available = false where SOLIndex = " + Num(n);
}

// Editing a question. ?1 = Answer
inline std::string UpdateQuestion(std::int32_t n, std::int32_t t, std::int32_t s) {
    return "Update Questions Set TopicID = " + Num(t) + ", SubtopicNum = " + Num(s) +
           ", Answer = ? where SOLIndex = " + Num(n);
}
// The same, only while the row is available and as it was shown (topic shownT, subtopic shownS);
// the key of the row it changed. ?1 = Answer, ?2 = the answer shown
inline std::string UpdateQuestionAsShown(std::int32_t n, std::int32_t t, std::int32_t s, std::int32_t shownT,
                                         std::int32_t shownS) {
    return UpdateQuestion(n, t, s) + " and Available = true and TopicID = " + Num(shownT) +
           " and SubtopicNum = " + Num(shownS) + " and Answer = ? returning SOLIndex";
}
inline std::string QuestionAvailable(std::int32_t n) { return "Select Available from Questions where SOLIndex = " + Num(n); }

// The assessment's questions, newest first: the save's check of the key an insert was given
// (BankWrites::NewestQuestionKey).
inline std::string NewQuestionKeyListing(std::int32_t a) {
    return "Select * from Questions where Available = true and AssessmentNum = " + Num(a) +
           " order by SOLIndex desc";
}


// Import name check. ?1 = AssessmentName
inline std::string AssessmentsNamed() {
    return "Select * from Assessments where AssessmentName = ? and Available = true";
}

// The history of decks (DeckHistory.h). Whether its two tables are there: looked up in the
// catalogue rather than tried, as on a server a failed statement would spoil the caller's
// transaction.
inline std::string CountDeckHistoryTables(bool server) {
    return server ? "select count(*) as n from pg_catalog.pg_tables where schemaname = current_schema() "
                    "and tablename in ('deckhistory', 'deckquestions')"
                  : "Select count(*) as n from sqlite_master where type = 'table' "
                    "and lower(name) in ('deckhistory', 'deckquestions')";
}
// The tables, in each engine's words for a key the store assigns and never reuses.
inline std::vector<std::string> CreateDeckHistoryTables(bool server) {
    if (server)
        return {"create table if not exists DeckHistory ("
                "DeckNum integer generated by default as identity primary key, AssessmentNum integer not null, "
                "BuiltAt text not null)",
                "create table if not exists DeckQuestions ("
                "DeckNum integer not null, Position integer not null, SOLIndex integer not null, "
                "primary key (DeckNum, Position))",
                "create index if not exists DeckHistory_Assessment on DeckHistory (AssessmentNum, DeckNum)",
                "create index if not exists DeckQuestions_Question on DeckQuestions (SOLIndex)"};
    return {"Create Table If Not Exists DeckHistory ("
            "DeckNum INTEGER PRIMARY KEY AUTOINCREMENT, AssessmentNum INTEGER NOT NULL, BuiltAt TEXT NOT NULL)",
            "Create Table If Not Exists DeckQuestions ("
            "DeckNum INTEGER NOT NULL, Position INTEGER NOT NULL, SOLIndex INTEGER NOT NULL, "
            "PRIMARY KEY (DeckNum, Position))",
            "Create Index If Not Exists DeckHistory_Assessment On DeckHistory (AssessmentNum, DeckNum)",
            "Create Index If Not Exists DeckQuestions_Question On DeckQuestions (SOLIndex)"};
}
// ?1 = BuiltAt
inline std::string InsertDeck(std::int32_t a) {
    return "insert into DeckHistory (AssessmentNum, BuiltAt) values (" + Num(a) + ", ?)";
}
// The questions of a deck in order, the first of them at position firstPosition.
inline std::string InsertDeckQuestions(std::int32_t deck, std::size_t firstPosition,
                                       std::span<const std::int32_t> keys) {
    std::string sql = "insert into DeckQuestions (DeckNum, Position, SOLIndex) values ";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) sql += ", ";
        sql += "(" + Num(deck) + ", " + std::to_string(firstPosition + i) + ", " + Num(keys[i]) + ")";
    }
    return sql;
}
// The questions of the assessment's last decks.
inline std::string RecentlyUsedQuestions(std::int32_t a, int decks) {
    return "Select distinct SOLIndex from DeckQuestions where DeckNum in (Select DeckNum from DeckHistory "
           "where AssessmentNum = " + Num(a) + " order by DeckNum desc limit " + std::to_string(decks) + ")";
}
inline std::string LastUsed(std::int32_t n) {
    return "Select h.BuiltAt as BuiltAt from DeckQuestions q join DeckHistory h on h.DeckNum = q.DeckNum "
           "where q.SOLIndex = " + Num(n) + " order by h.DeckNum desc limit 1";
}

// A store file only: a number that changes whenever another connection commits to the file.
inline std::string DataVersion() { return "PRAGMA data_version"; }

// ---- a server bank only ----
// Its pictures, in the table Pictures.
inline std::string CountPictures() { return "select count(*) as n from Pictures"; }
// Roles and grants are catalogue rows of the whole server: two set-ups at once would update the
// same rows. Every set-up of a bank on a server (quizloom-bank init, the record of changes added
// at the owner's start, the tests' fixtures) takes this lock.
inline std::string SetupLock() { return "select pg_advisory_xact_lock(7001)"; }
// What statements say of objects they find made already is no news to anyone.
inline std::string QuietNotices() { return "set local client_min_messages = warning"; }

// The record of changes (ChangeRecord.h). One row, one boolean column "complete": the bank in the
// connection's schema has the record's tables and every one of its triggers, switched on.
inline std::string ChangeRecordComplete() {
    return "select (select count(*) from pg_catalog.pg_tables where schemaname = current_schema() "
           "and tablename in ('changehistory', 'picturehistory')) = 2 "
           "and (select count(*) from pg_catalog.pg_trigger t join pg_catalog.pg_class c on c.oid = t.tgrelid "
           "join pg_catalog.pg_namespace n on n.oid = c.relnamespace where n.nspname = current_schema() "
           "and c.relname in ('assessments', 'topics', 'subtopics', 'questions', 'pictures') "
           "and t.tgname in ('quizloom_record', 'quizloom_notify') and t.tgenabled <> 'D') = 10 as complete";
}
// One boolean column "kept": the bank has the record's table.
inline std::string ChangeRecordKept() {
    return "select exists (select 1 from pg_catalog.pg_tables where schemaname = current_schema() "
           "and tablename = 'changehistory') as kept";
}
// "complete" as above, and "owner": the connection's role owns the bank's tables.
inline std::string ChangeRecordState() {
    return "select (" + ChangeRecordComplete() +
           ") as complete, coalesce((select tableowner = current_user from pg_catalog.pg_tables "
           "where schemaname = current_schema() and tablename = 'questions'), false) as owner";
}
// The server's time of an entry as the record is read everywhere: ISO-8601 in UTC.
inline std::string ChangeRecordTime() { return "to_char(ChangedAt at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')"; }
// "added" and "changed" of a question: "time role" of its insert, and of the latest change of its
// row or its picture since; Null for none.
inline std::string QuestionMarks(std::int32_t n) {
    const std::string at = ChangeRecordTime(), key = Num(n);
    return "select (select " + at + " || ' ' || ChangedBy from ChangeHistory where TableName = 'questions' "
           "and RowKey = " + key + " and Action = 'add' order by ChangedAt limit 1) as added, "
           "(select " + at + " || ' ' || ChangedBy from ChangeHistory where TableName in ('questions', 'pictures') "
           "and RowKey = " + key + " and Action in ('change', 'show', 'replace') order by ChangedAt desc limit 1) as changed";
}
// The entries oldest first. ?1 = the moment from which on (when since), then the role (when byRole)
inline std::string ChangeRecordEntries(bool since, bool byRole) {
    std::string sql = "select " + ChangeRecordTime() +
                      " as at, ChangedBy, TableName, RowKey, Action, coalesce(Columns, '') as cols from ChangeHistory";
    if (since) sql += " where ChangedAt >= ?::timestamptz";
    if (byRole) sql += std::string(since ? " and" : " where") + " ChangedBy = ?";
    return sql + " order by ChangedAt";
}

}  // namespace Sql
