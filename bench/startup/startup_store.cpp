// startup_store SCHEMA DIR QUESTIONS TOPICS: makes DIR a program folder (DIR/Quizloom.mdb and
// DIR/Files) whose one assessment has TOPICS topics of 10 subtopics each and QUESTIONS questions
// spread evenly over the subtopics; History points at the assessment.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
// Any SQL error ends the whole process with status 1. Inside the transaction that leaves the
// inserted rows uncommitted, so a half-filled store is not kept.
void Exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "startup_store: %s\n", err ? err : "?");
        std::exit(1);
    }
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "startup_store: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    return st;
}

// Runs an insert that returns no rows, then resets it so the caller can bind the next row to the
// same compiled statement. Anything but SQLITE_DONE ends the process.
void Step(sqlite3* db, sqlite3_stmt* st) {
    if (sqlite3_step(st) != SQLITE_DONE) {
        std::fprintf(stderr, "startup_store: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    sqlite3_reset(st);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: startup_store SCHEMA DIR QUESTIONS TOPICS\n");
        return 2;
    }
    const fs::path dir = argv[2];
    const long questions = std::atol(argv[3]);
    const int topics = std::atoi(argv[4]);
    constexpr int kPerTopic = 10;
    // Everything already in DIR is deleted, so never point it at a folder worth keeping. A fresh
    // store also lets the row numbers start over.
    fs::remove_all(dir);
    // This creates DIR itself as well, which must exist before the open below: SQLite creates a
    // missing database file but not its folder.
    fs::create_directories(dir / "Files");
    std::ostringstream schema;
    schema << std::ifstream(argv[1]).rdbuf();

    sqlite3* db = nullptr;
    if (sqlite3_open((dir / "Quizloom.mdb").c_str(), &db) != SQLITE_OK) return 1;
    Exec(db, schema.str());
    // One transaction covers all the inserts; otherwise each would be committed to disk by itself,
    // which is very slow for large banks.
    Exec(db, "BEGIN");
    Exec(db, "INSERT INTO Assessments (AssessmentName, Available) VALUES ('Bench', 1)");
    sqlite3_stmt* topic = Prepare(db, "INSERT INTO Topics (Topic, AssessmentNum, Available) VALUES (?, 1, 1)");
    sqlite3_stmt* sub = Prepare(db, "INSERT INTO Subtopics (TopicID, Subtopic, AssessmentNum, Available) VALUES (?, ?, 1, 1)");
    // The loop counter doubles as the TopicID of the subtopics, which relies on the new table
    // numbering its rows 1, 2, 3 in insert order.
    for (int t = 1; t <= topics; ++t) {
        const std::string name = "Topic " + std::to_string(t);
        sqlite3_bind_text(topic, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        Step(db, topic);
        for (int s = 1; s <= kPerTopic; ++s) {
            const std::string subName = "Subtopic " + std::to_string(s);
            sqlite3_bind_int(sub, 1, t);
            sqlite3_bind_text(sub, 2, subName.c_str(), -1, SQLITE_TRANSIENT);
            Step(db, sub);
        }
    }
    sqlite3_stmt* question = Prepare(db,
        "INSERT INTO Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) VALUES (?, ?, ?, 1, 1)");
    const long subtopics = static_cast<long>(topics) * kPerTopic;
    for (long q = 0; q < questions; ++q) {
        // Questions go round the subtopics in turn. With 3 topics there are 30 subtopics: q = 14
        // gives subtopic 15 of topic 2, and q = 30 starts again at subtopic 1. TOPICS must be at
        // least 1 if there are questions.
        const long s = 1 + q % subtopics;
        const std::string answer = "Answer " + std::to_string(q + 1);
        sqlite3_bind_int64(question, 1, 1 + (s - 1) / kPerTopic);
        sqlite3_bind_int64(question, 2, s);
        sqlite3_bind_text(question, 3, answer.c_str(), -1, SQLITE_TRANSIENT);
        Step(db, question);
    }
    // Statements have to be finalized before the close, since sqlite3_close refuses a connection
    // that still has some.
    sqlite3_finalize(topic);
    sqlite3_finalize(sub);
    sqlite3_finalize(question);
    // An UPDATE only changes rows that exist, so the schema has to supply the History row.
    Exec(db, "UPDATE History SET LastID = 1");
    Exec(db, "COMMIT");
    sqlite3_close(db);
    return 0;
}
