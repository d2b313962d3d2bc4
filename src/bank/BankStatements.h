#pragma once
// The statements only quizloom-bank sends to a bank: setting it up, copying it, checking it and
// backing it up. Those of the program, whose import and export the tool runs too, are in
// store/Statements.h.
#include <cstdint>
#include <string>
#include <vector>

namespace BankSql {

inline std::string CountRows(const std::string& table) { return "select count(*) as n from " + table; }

// ---- setting a bank up on a server, in one transaction (under Sql::SetupLock) ----
inline std::string CurrentSchema() { return "select current_schema()"; }
// The names of the bank's tables already in the connection's schema, "a, b"; Null for none.
inline std::string BankTablesPresent() {
    return "select string_agg(table_name, ', ' order by table_name) from information_schema.tables "
           "where table_schema = current_schema() and lower(table_name) in "
           "('assessments', 'topics', 'subtopics', 'questions', 'history', 'pictures')";
}
// Readers need the bank's own schema, whichever it is, not only public.
inline std::string GrantSchemaToReaders() {
    return "DO $$ BEGIN EXECUTE format('GRANT USAGE ON SCHEMA %I TO quizloom_reader', current_schema()); END $$";
}

// ---- copying a bank: every row with its key ----
// The rows of a table, by its key when it has one; columns joined as "a, b, c".
inline std::string CopySelect(const std::string& table, const std::string& columns, const char* key) {
    return "select " + columns + " from " + table + (key ? std::string(" order by ") + key : std::string());
}
// ?1 .. ?n = the columns' values
inline std::string CopyInsert(const std::string& table, const std::string& columns, std::size_t count) {
    std::string marks;
    for (std::size_t i = 0; i < count; ++i) marks += i ? ", ?" : "?";
    return "insert into " + table + " (" + columns + ") values (" + marks + ")";
}
// A new bank's own History row gives way to the source's.
inline std::string ClearHistory() { return "delete from History"; }
// A server hands out new keys from its identity sequences, which explicit keys do not move: they
// go on after the largest key copied. Names in the server's lower case (the column argument is
// taken as written).
inline std::string AdvanceKeys(const std::string& table, const std::string& key) {
    return "select setval(pg_get_serial_sequence('" + table + "', '" + key + "'), max(" + key + ")) as k from " +
           table + " having max(" + key + ") is not null";
}

// ---- checking a bank: the columns by position, the key and Available first ----
inline std::string CheckAssessments() { return "select AssessmentNum, Available from Assessments"; }
inline std::string CheckTopics() { return "select TopicID, Available, AssessmentNum from Topics"; }
inline std::string CheckSubtopics() { return "select SubtopicNum, Available, AssessmentNum, TopicID from Subtopics"; }
inline std::string CheckQuestions() {
    return "select SOLIndex, TopicID, SubtopicNum, AssessmentNum, Available from Questions order by SOLIndex";
}

// ---- backing a store file up: the questions whose pictures the copy takes ----
inline std::string QuestionKeys() { return "select SOLIndex from Questions order by SOLIndex"; }

}  // namespace BankSql
