#pragma once
// What quizloom-bank does, one function per command. Each throws Bank::Failure (one line, exit 1)
// or Bank::UsageError (exit 2); what a command reports on success goes to out.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bank/BankPlace.h"

namespace Bank {

// A new bank: on a server the tables, the Pictures table and the two roles, in the schema the
// connection works in; in a program folder an empty store and Files/. Refuses, changing nothing,
// a place that already holds a bank (any of its tables, or a store file).
void Init(const Place& place, std::ostream& out);

struct CopyCounts {
    std::int64_t assessments = 0, topics = 0, subtopics = 0, questions = 0, pictures = 0;
    std::int64_t questionsWithoutPicture = 0;
    std::int64_t textsWithNul = 0;  // copied without their NUL characters, which no bank keeps
};
// Every row of the five tables with its key, and every question's picture, from one bank into an
// empty one, in one transaction on the target (pictures written to a folder are removed again
// when it fails). Refuses a target that holds any assessment, topic, subtopic, question or
// picture: banks are never merged. Texts arrive without NUL characters, which no bank keeps.
CopyCounts Copy(const Place& from, const Place& to);

// The problems of a bank, one line each: a visible question without a picture that decodes, a
// visible row whose topic, subtopic or assessment is missing, hidden or another's.
std::vector<std::string> Check(const Place& place);

// The import of an archive as the import window does it, with name in place of its prompt (the
// archive's own name when empty). Returns the window's completion text.
std::string Import(const Place& place, const std::filesystem::path& archive, const std::string& name);

// The export of the available assessment called name into archive as the export window does it.
// An existing archive is replaced only with force.
void Export(const Place& place, const std::string& name, const std::filesystem::path& archive, bool force);

// The record of changes of a server bank, one line each, oldest first:
//   2025-03-14T09:26:53Z anna changed question 57 (answer, subtopic)
// from `since` on (ISO-8601, UTC unless it names its offset; "" for all) and by `role` ("" for
// anyone). A program folder keeps no record: Failure.
void History(const Place& place, const std::string& since, const std::string& role, std::ostream& out);

// A --since value as the server is to read it (a day is its first moment, a time without an offset
// is UTC); nothing when it is no ISO-8601 day or time.
std::optional<std::string> HistoryMoment(const std::string& text);

}  // namespace Bank
