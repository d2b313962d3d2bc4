// startup_load STORE: the peer of a start-up, as a whole process: one catalogue load of
// assessment 1, the three listings the program sends, read through SQLite's C API into plain
// records (the columns the loaders keep). Prints the number of rows read.
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: startup_load STORE\n");
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
    struct Row {
        int a, b, c;
        std::string text;
    };
    const char* queries[] = {
        "Select * from Topics Where Available = true and AssessmentNum = 1",
        "Select * from SubTopics where Available = true and AssessmentNum = 1",
        "Select * from Questions where Available = true and AssessmentNum = 1"};
    // Column positions in the schema: two or three numbers and the text each loader keeps.
    const int cols[3][4] = {{0, 2, 2, 1}, {1, 0, 3, 2}, {0, 1, 2, 3}};
    std::vector<Row> lists[3];
    std::size_t rows = 0;
    for (int i = 0; i < 3; ++i) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, queries[i], -1, &st, nullptr) != SQLITE_OK) return 1;
        const int* c = cols[i];
        while (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(st, c[3]);
            lists[i].push_back({sqlite3_column_int(st, c[0]), sqlite3_column_int(st, c[1]), sqlite3_column_int(st, c[2]),
                                text ? reinterpret_cast<const char*>(text) : ""});
        }
        sqlite3_finalize(st);
        rows += lists[i].size();
    }
    sqlite3_close(db);
    std::printf("%zu\n", rows);
    return 0;
}
