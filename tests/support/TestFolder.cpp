/*
 * Gives a test a private program folder and direct access to its store file. The constructor makes
 * the folder, fills it, points Paths and the environment at it, and opens the store last. The
 * destructor restores XDG_CONFIG_HOME, closes the store and deletes the folder. ExecSql and
 * QueryScalar use a SQLite connection of their own for each call.
 */
#include "TestFolder.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/Paths.h"
#include "store/StoreConnection.h"
#include "store/modMain.h"

namespace fs = std::filesystem;

fs::path PreparedStore() { return QUIZLOOM_PREPARED_STORE_PATH; }

fs::path CorpusPicture(const std::string& name) { return fs::path(QUIZLOOM_CORPUS_DIR) / name; }

TestFolder::TestFolder(bool withStore, bool openStore) {
    std::string pattern = (fs::temp_directory_path() / "quizloom-test-XXXXXX").string();
    // mkdtemp writes the unique name over the X characters, so it needs the string's own writable
    // buffer.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    if (withStore) {
        fs::copy_file(PreparedStore(), Store());
        fs::create_directory(Files());
    }
    Paths::SetProgramFolder(path_);
    ::setenv("QUIZLOOM_HOME", path_.c_str(), 1);
    // A flag beside the value keeps "was unset" apart from "was set but empty"; the destructor
    // treats the two differently.
    if (const char* home = std::getenv("XDG_CONFIG_HOME")) hadConfigHome_ = true, configHome_ = home;
    // The person's own settings are never touched; a test that made a settings folder of its own
    // (UserConfigFolder) keeps it.
    if (!std::getenv("QUIZLOOM_TEST_CONFIG_FOLDER")) ::setenv("XDG_CONFIG_HOME", (path_ / "config").c_str(), 1);
    modMain::ResetState();
    if (openStore) OpenStore(Store());
}

TestFolder::~TestFolder() {
    if (hadConfigHome_) ::setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    CloseStore();
    modMain::ResetState();
    // With an error code remove_all reports failure instead of throwing, which would end the
    // program inside a destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void ExecSql(const fs::path& store, const std::string& sql) {
    sqlite3* db = nullptr;
    // Without the create flag, a mistyped path does not leave a new empty database behind.
    sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    std::string message = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("ExecSql: " + message + " in " + sql);
}

std::string QueryScalar(const fs::path& store, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        // The error text belongs to the connection, so it is copied before the close.
        std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error("QueryScalar: " + message);
    }
    if (sqlite3_step(st) == SQLITE_ROW) {
        // SQLite returns a null pointer as the text of Null, which a std::string cannot take.
        if (sqlite3_column_type(st, 0) == SQLITE_NULL) out = "NULL";
        else out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}
