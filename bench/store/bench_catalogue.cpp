// Loading a large assessment through the catalogue loaders, next to a plain sqlite3 scan of the
// same rows in the same binary. Prints "name value unit" lines (medians of several runs).
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ConsoleDialogs.h"
#include "Paths.h"
#include "StoreConnection.h"
#include "modMain.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void Exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", err);
        std::exit(1);
    }
}

// 200 topics, 2,000 subtopics, 100,000 questions in assessment 1.
void MakeStore(const fs::path& file, const fs::path& schema) {
    fs::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    FILE* f = std::fopen(schema.c_str(), "rb");
    std::string sql;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) sql.append(buf, n);
    std::fclose(f);
    Exec(db, sql);
    Exec(db, "BEGIN");
    Exec(db, "INSERT INTO Assessments (AssessmentName, Available) VALUES ('Big', 1)");
    for (int t = 1; t <= 200; ++t)
        Exec(db, "INSERT INTO Topics (Topic, AssessmentNum, Available) VALUES ('Topic " + std::to_string(t) + "', 1, 1)");
    for (int s = 1; s <= 2000; ++s)
        Exec(db, "INSERT INTO Subtopics (TopicID, Subtopic, AssessmentNum, Available) VALUES (" +
                     std::to_string((s - 1) / 10 + 1) + ", 'Subtopic " + std::to_string(s) + "', 1, 1)");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) "
                       "VALUES (?, ?, ?, 1, 1)",
                       -1, &st, nullptr);
    for (int q = 1; q <= 100000; ++q) {
        const int s = (q - 1) % 2000 + 1;
        const std::string answer = "Answer " + std::to_string(q);
        sqlite3_bind_int(st, 1, (s - 1) / 10 + 1);
        sqlite3_bind_int(st, 2, s);
        sqlite3_bind_text(st, 3, answer.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

// The same rows read straight through the C API into plain records.
double PlainScan(const fs::path& file, std::size_t& rows) {
    const auto start = Clock::now();
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    struct Row {
        int a, b, c;
        std::string text;
    };
    std::vector<Row> out;
    rows = 0;
    const char* queries[] = {
        "Select * from Topics Where Available = true and AssessmentNum = 1",
        "Select * from SubTopics where Available = true and AssessmentNum = 1",
        "Select * from Questions where Available = true and AssessmentNum = 1"};
    // Column positions in the schema: the key, two numbers and the text each loader keeps.
    const int cols[3][4] = {{0, 2, 2, 1}, {1, 0, 3, 2}, {0, 1, 2, 3}};
    for (int qi = 0; qi < 3; ++qi) {
        out.clear();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, queries[qi], -1, &st, nullptr);
        const int* c = cols[qi];
        while (sqlite3_step(st) == SQLITE_ROW)
            out.push_back({sqlite3_column_int(st, c[0]), sqlite3_column_int(st, c[1]), sqlite3_column_int(st, c[2]),
                           reinterpret_cast<const char*>(sqlite3_column_text(st, c[3]))});
        sqlite3_finalize(st);
        rows += out.size();
    }
    sqlite3_close(db);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Loaders(const fs::path& file, std::size_t& rows) {
    const auto start = Clock::now();
    OpenStore(file);
    modMain::CurrentAssessmentNum = 1;
    modMain::LoadCurrentAssessment();
    CloseStore();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    rows = static_cast<std::size_t>(modMain::TopicList.UBound() + modMain::SubtopicList.UBound() +
                                    modMain::QuestionList.UBound());
    return ms;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_catalogue SCHEMA WORKDIR\n");
        return 2;
    }
    const fs::path file = fs::path(argv[2]) / "Quizloom.mdb";
    fs::create_directories(argv[2]);
    MakeStore(file, argv[1]);
    ConsoleDialogs dialogs("bench_catalogue");

    std::vector<double> plain, ours;
    std::size_t plainRows = 0, ourRows = 0;
    for (int i = 0; i < 9; ++i) {
        plain.push_back(PlainScan(file, plainRows));
        ours.push_back(Loaders(file, ourRows));
    }
    if (plainRows != ourRows || ourRows != 102200 || dialogs.Messages()) {
        std::fprintf(stderr, "row counts differ: %zu vs %zu\n", plainRows, ourRows);
        return 1;
    }
    const double p = Median(plain), o = Median(ours);
    std::printf("store.load_100k.loaders %.1f ms\n", o);
    std::printf("store.load_100k.plain_scan %.1f ms\n", p);
    std::printf("store.load_100k.ratio %.2f ratio\n", o / p);
    return 0;
}
