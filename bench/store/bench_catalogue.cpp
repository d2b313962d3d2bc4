// Catalogue loading as whole processes: "make" writes a store of a given size, "load" reads one
// assessment's topics, subtopics and questions through the catalogue loaders, and "plain" reads the
// same rows straight through SQLite's C API into plain records (the peer). run.sh times the two
// side by side and reads their peak memory.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ConsoleDialogs.h"
#include "store/StoreConnection.h"
#include "store/modMain.h"

namespace fs = std::filesystem;

namespace {

// Ends the process with exit code 1 on an SQL error, so callers have nothing to check.
// sqlite3_exec runs each statement in the string in turn, which is what lets Make pass a whole
// schema file in one call.
void Exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", err);
        std::exit(1);
    }
}

// Opened in binary and appended by the count fread returned, so the bytes arrive unchanged and a
// short last block adds no leftovers from the buffer.
std::string ReadFile(const fs::path& file) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        std::exit(1);
    }
    std::string text;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    return text;
}

// One assessment with `topics` topics of 10 subtopics each and `questions` questions spread evenly.
int Make(const fs::path& file, long questions, int topics, const fs::path& schema) {
    // sqlite3_open would open an existing file as it stands, and the schema and rows would then go
    // on top of the old ones. Removing a file that is not there is no error.
    fs::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    Exec(db, ReadFile(schema));
    // One transaction around all the inserts: outside it each insert would be a commit of its own,
    // which is far slower for a large bank.
    Exec(db, "BEGIN");
    // The rows below name this assessment as 1 and the topics and subtopics by their place in the
    // insertion order, so they count on a new store giving out keys from 1 upwards.
    Exec(db, "INSERT INTO Assessments (AssessmentName, Available) VALUES ('Big', 1)");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Topics (Topic, AssessmentNum, Available) VALUES (?, 1, 1)", -1, &st, nullptr);
    for (int t = 1; t <= topics; ++t) {
        const std::string name = "Topic " + std::to_string(t);
        // SQLITE_TRANSIENT makes SQLite take its own copy, since the binding outlives the reset
        // while name is gone at the end of the pass.
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    const int subtopics = topics * 10;
    sqlite3_prepare_v2(db, "INSERT INTO Subtopics (TopicID, Subtopic, AssessmentNum, Available) VALUES (?, ?, 1, 1)",
                       -1, &st, nullptr);
    for (int s = 1; s <= subtopics; ++s) {
        const std::string name = "Subtopic " + std::to_string(s);
        // Integer division puts ten subtopics in a row under one topic: 1 to 10 give topic 1, 11
        // gives topic 2.
        sqlite3_bind_int(st, 1, (s - 1) / 10 + 1);
        sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db,
                       "INSERT INTO Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) "
                       "VALUES (?, ?, ?, 1, 1)",
                       -1, &st, nullptr);
    for (long q = 1; q <= questions; ++q) {
        // Questions go round the subtopics in turn. With 20 topics there are 200 subtopics:
        // question 200 gets subtopic 200, question 201 starts again at 1. The remainder needs at
        // least one topic as soon as there are questions.
        const int s = static_cast<int>((q - 1) % subtopics) + 1;
        const std::string answer = "Answer " + std::to_string(q);
        sqlite3_bind_int(st, 1, (s - 1) / 10 + 1);
        sqlite3_bind_int(st, 2, s);
        sqlite3_bind_text(st, 3, answer.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    // sqlite3_close refuses to close a connection that still has unfinalized statements, so each
    // one is finalized before the next is prepared.
    sqlite3_finalize(st);
    Exec(db, "COMMIT");
    sqlite3_close(db);
    return 0;
}

// The same three listings read straight through the C API into plain records, kept to the end
// as the catalogue keeps its lists.
int Plain(const fs::path& file) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing store is not created. NOMUTEX drops the connection's
    // own locking, which this single thread does not need.
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    struct Row {
        int a, b, c;
        std::string text;
    };
    std::vector<Row> lists[3];
    // "Select *" gives columns in schema order and cols picks them by position, so a column moved
    // in the schema needs cols changed too. queries, cols and lists share one index. The Topics
    // entry names column 2 twice, so b and c hold the same value there.
    const char* queries[] = {"Select * from Topics Where Available = true and AssessmentNum = 1",
                             "Select * from SubTopics where Available = true and AssessmentNum = 1",
                             "Select * from Questions where Available = true and AssessmentNum = 1"};
    // Column positions in the schema: the key, two numbers and the text each loader keeps.
    const int cols[3][4] = {{0, 2, 2, 1}, {1, 0, 3, 2}, {0, 1, 2, 3}};
    std::size_t rows = 0;
    for (int qi = 0; qi < 3; ++qi) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, queries[qi], -1, &st, nullptr);
        const int* c = cols[qi];
        while (sqlite3_step(st) == SQLITE_ROW)
            lists[qi].push_back({sqlite3_column_int(st, c[0]), sqlite3_column_int(st, c[1]),
                                 sqlite3_column_int(st, c[2]),
                                 reinterpret_cast<const char*>(sqlite3_column_text(st, c[3]))});
        sqlite3_finalize(st);
        rows += lists[qi].size();
    }
    sqlite3_close(db);
    std::printf("%zu\n", rows);
    return 0;
}

// PGRES_COPY_IN counts as success because CopyRows starts its copy statement through here. On
// failure the process ends, and the server rolls back the transaction left open.
void PgExec(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    const auto status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_COPY_IN) {
        std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
        std::exit(1);
    }
    PQclear(r);
}

// Takes the connection through a whole COPY: the statement opens it, rows fills one buffer with
// every line, and the buffer is sent and the copy ended. The connection is then ready for the next
// command.
void CopyRows(PGconn* c, const std::string& copy, const std::function<void(std::string&)>& rows) {
    PgExec(c, copy);
    std::string data;
    rows(data);
    if (PQputCopyData(c, data.data(), static_cast<int>(data.size())) != 1 || PQputCopyEnd(c, nullptr) != 1) {
        std::fprintf(stderr, "copy: %s\n", PQerrorMessage(c));
        std::exit(1);
    }
    // The calls above only hand the data over; whether the server accepted the rows shows in this
    // result.
    PGresult* r = PQgetResult(c);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "copy: %s\n", PQresultErrorMessage(r));
        std::exit(1);
    }
    PQclear(r);
}

// The same bank on a server (its schema already made): rows sent with COPY.
int MakeServer(const std::string& url, long questions, int topics) {
    PGconn* c = PQconnectdb(url.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "%s\n", PQerrorMessage(c));
        return 1;
    }
    // The insert and the three copies stand or fall together. As in Make, the later rows rely on
    // keys counted from 1, so the tables must be empty with their counters unused.
    PgExec(c, "begin");
    PgExec(c, "insert into Assessments (AssessmentName, Available) values ('Big', true)");
    // COPY's text format: tabs between columns, a newline after each row, t for true. The
    // generated names hold no tab, newline or backslash, so nothing needs escaping.
    CopyRows(c, "copy Topics (Topic, AssessmentNum, Available) from stdin", [&](std::string& d) {
        for (int t = 1; t <= topics; ++t) d += "Topic " + std::to_string(t) + "\t1\tt\n";
    });
    const int subtopics = topics * 10;
    CopyRows(c, "copy Subtopics (TopicID, Subtopic, AssessmentNum, Available) from stdin", [&](std::string& d) {
        for (int s = 1; s <= subtopics; ++s)
            d += std::to_string((s - 1) / 10 + 1) + "\tSubtopic " + std::to_string(s) + "\t1\tt\n";
    });
    CopyRows(c, "copy Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) from stdin",
             [&](std::string& d) {
                 for (long q = 1; q <= questions; ++q) {
                     const int s = static_cast<int>((q - 1) % subtopics) + 1;
                     // The same spread as in Make. With 20 topics, question 215 gets subtopic 214
                     // % 200 + 1 = 15 and topic 14 / 10 + 1 = 2.
                     d += std::to_string((s - 1) / 10 + 1) + "\t" + std::to_string(s) + "\tAnswer " +
                          std::to_string(q) + "\t1\tt\n";
                 }
             });
    PgExec(c, "commit");
    // Gathers the planner's statistics now, so that a load timed right afterwards is not planned
    // without them.
    PgExec(c, "analyze");
    PQfinish(c);
    return 0;
}

int Load(const std::string& address) {
    ConsoleDialogs dialogs("bench_catalogue");
    OpenStoreAt(address);
    // Set before the load; 1 is the assessment that both make modes fill.
    modMain::CurrentAssessmentNum = 1;
    ShowMessages(modMain::LoadCurrentAssessment());
    CloseStore();
    // A load that raised messages exits 1 and prints no count, so it can't pass for a valid
    // timing.
    if (dialogs.Messages()) return 1;
    std::printf("%d\n", modMain::TopicList.UBound() + modMain::SubtopicList.UBound() + modMain::QuestionList.UBound());
    return 0;
}

}  // namespace

// Each mode needs its exact number of arguments; anything else prints the usage and exits 2, apart
// from the 1 of a failed run. atol and atoi read text that is no number as 0.
int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "make" && argc == 6) return Make(argv[2], std::atol(argv[3]), std::atoi(argv[4]), argv[5]);
    if (mode == "plain" && argc == 3) return Plain(argv[2]);
    if (mode == "load" && argc == 3) return Load(argv[2]);
    if (mode == "make-server" && argc == 5) return MakeServer(argv[2], std::atol(argv[3]), std::atoi(argv[4]));
    std::fprintf(stderr,
                 "usage: bench_catalogue make STORE QUESTIONS TOPICS SCHEMA\n"
                 "       bench_catalogue make-server URL QUESTIONS TOPICS\n"
                 "       bench_catalogue load STORE-OR-URL | plain STORE\n");
    return 2;
}
