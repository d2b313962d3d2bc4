// Makes a prepared empty question store from the schema file.
//   mkstore SCHEMA.sql STORE [--if-absent]
// With --if-absent an existing STORE is left untouched, so a rebuild never replaces a bank.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mkstore SCHEMA.sql STORE [--if-absent]\n");
        return 2;
    }
    const fs::path schema = argv[1], store = argv[2];
    const bool ifAbsent = argc > 3 && std::string(argv[3]) == "--if-absent";
    std::error_code ec;
    if (fs::exists(store, ec)) {
        if (ifAbsent) return 0;
        fs::remove(store, ec);
    }
    std::ifstream in(schema);
    if (!in) {
        std::fprintf(stderr, "mkstore: cannot read %s\n", schema.c_str());
        return 1;
    }
    std::stringstream sql;
    sql << in.rdbuf();

    // Build beside the target and rename, so that a failure never leaves half a store.
    const fs::path temp = store.string() + ".tmp";
    fs::remove(temp, ec);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "mkstore: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.str().c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "mkstore: %s\n", err ? err : "schema failed");
        sqlite3_free(err);
        sqlite3_close(db);
        fs::remove(temp, ec);
        return 1;
    }
    sqlite3_close(db);
    fs::rename(temp, store, ec);
    if (ec) {
        std::fprintf(stderr, "mkstore: %s\n", ec.message().c_str());
        return 1;
    }
    return 0;
}
