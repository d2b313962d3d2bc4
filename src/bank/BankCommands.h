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

class IProgress;

namespace Bank {

// Each command that can take a while reports to progress, when one is given: copy and backup one
// step per picture, import one per question (a Moodle file: its bytes read), export one per entry
// of the archive or package (a Moodle file: one per question).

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
CopyCounts Copy(const Place& from, const Place& to, IProgress* progress = nullptr);
// The same from a source already open (and read however its caller wants it read: the backup
// reads it inside one snapshot).
CopyCounts CopyInto(StoreConnection& source, PictureStore& sourcePictures, const Place& to,
                    IProgress* progress = nullptr);

// A consistent copy of the bank at from, taken while others keep working on it, written as a new
// program folder (its store file and Files/) at folder, which must not exist or be empty: on a
// server every row and picture read in one snapshot transaction (REPEATABLE READ, read only), a
// store file copied with SQLite's online backup and then the pictures its questions name. The
// folder appears only when whole. check reads it as any program folder, and copy restores it.
CopyCounts Backup(const Place& from, const std::filesystem::path& folder, IProgress* progress = nullptr);

// The problems of a bank, one line each: a visible question without a picture that decodes, a
// visible row whose topic, subtopic or assessment is missing, hidden or another's.
std::vector<std::string> Check(const Place& place);

// The import of an archive as the import window does it, with name in place of its prompt (the
// archive's own name when empty). format: "zip" (the exchange archive) or "moodle" (a Moodle XML
// question file); empty: what the file holds decides. Returns the window's completion text.
std::string Import(const Place& place, const std::filesystem::path& archive, const std::string& name,
                   const std::string& format = {}, IProgress* progress = nullptr);

// The export of the available assessment called name into archive as the export window does it.
// An existing archive is replaced only with force. format: "zip" (the exchange archive), "anki"
// (an Anki package) or "moodle" (a Moodle XML question file).
void Export(const Place& place, const std::string& name, const std::filesystem::path& archive, bool force,
            const std::string& format = "zip", IProgress* progress = nullptr);

// The record of changes of a server bank, one line each, oldest first:
//   2025-03-14T09:26:53Z anna changed question 57 (answer, subtopic)
// from `since` on (ISO-8601, UTC unless it names its offset; "" for all) and by `role` ("" for
// anyone). A program folder keeps no record: Failure.
void History(const Place& place, const std::string& since, const std::string& role, std::ostream& out);

// A --since value as the server is to read it (a day is its first moment, a time without an offset
// is UTC); nothing when it is no ISO-8601 day or time.
std::optional<std::string> HistoryMoment(const std::string& text);

}  // namespace Bank
