// Setting up a new bank: the schema the tool was built with, run on a server inside one
// transaction, or made into a new store file that is renamed into place only when whole.
#include <fcntl.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include "bank/BankCommands.h"
#include "BankSchema.h"
#include "platform/qt/ProgramFolderResolver.h"
#include "platform/SafeFile.h"
#include "store/ChangeRecord.h"
#include "store/LibPq.h"
#include "store/StoreAddress.h"
#include "store/StorePassword.h"

namespace fs = std::filesystem;

namespace Bank {

namespace {

// Roles and grants are catalogue rows of the whole server: two set-ups at once would update the
// same rows. Every set-up of a bank on a server (the tests' fixtures too) takes this lock.
constexpr const char* kSetupLock = "select pg_advisory_xact_lock(7001)";

struct PgConn {
    PGconn* c = nullptr;
    ~PgConn() {
        if (c) Pq().PQfinish(c);
    }
};

struct PgResult {
    PGresult* r;
    ~PgResult() { Pq().PQclear(r); }
};

// Asks for the password as the program does: when the server wants one nobody gave, and again
// (three tries in all) when it did not take the one typed.
void Connect(PgConn& conn, const std::string& url) {
    const LibPq& pq = Pq();
    const char* keys[] = {"dbname", "application_name", nullptr, nullptr};
    const char* values[] = {url.c_str(), "quizloom-bank", nullptr, nullptr};
    conn.c = pq.PQconnectdbParams(keys, values, 1);
    for (int attempt = 1; attempt <= StorePassword::kTries && conn.c && pq.PQstatus(conn.c) != CONNECTION_OK; ++attempt) {
        if (!pq.PQconnectionNeedsPassword(conn.c) && !pq.PQconnectionUsedPassword(conn.c)) break;
        const std::optional<std::string> password = StorePassword::Ask(StoreAddress::Masked(url), attempt);
        if (!password) break;
        pq.PQfinish(conn.c);
        keys[2] = "password";
        values[2] = password->c_str();
        conn.c = pq.PQconnectdbParams(keys, values, 1);
    }
    if (!conn.c || pq.PQstatus(conn.c) != CONNECTION_OK)
        throw Failure("cannot connect to " + StoreAddress::Masked(url) + ": " + OneLine(conn.c ? pq.PQerrorMessage(conn.c) : "out of memory"));
}

// Runs statements; the first value of the first row ("" for none).
std::string Run(PgConn& conn, const std::string& sql) {
    const LibPq& pq = Pq();
    PgResult res{pq.PQexec(conn.c, sql.c_str())};
    const ExecStatusType status = pq.PQresultStatus(res.r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw Failure(OneLine(pq.PQresultErrorMessage(res.r)));
    if (status == PGRES_TUPLES_OK && pq.PQntuples(res.r) > 0 && !pq.PQgetisnull(res.r, 0, 0)) return pq.PQgetvalue(res.r, 0, 0);
    return {};
}

void InitServer(const Place& place, std::ostream& out) {
    PgConn conn;
    Connect(conn, place.url);
    Run(conn, "begin");  // a failure on the way out is rolled back when the connection closes
    Run(conn, kSetupLock);
    const std::string schema = Run(conn, "select current_schema()");
    if (schema.empty())
        throw Failure("the connection to " + place.Describe() + " has no schema to make the bank in (see its search_path)");
    const std::string existing = Run(conn,
        "select string_agg(table_name, ', ' order by table_name) from information_schema.tables "
        "where table_schema = current_schema() and lower(table_name) in "
        "('assessments', 'topics', 'subtopics', 'questions', 'history', 'pictures')");
    if (existing == "assessments, history, pictures, questions, subtopics, topics" &&
        Run(conn, ChangeRecord::CompleteQuery()) != "t") {
        // A bank made before the record of changes: it gets the record, and nothing else changes.
        Run(conn, "set local client_min_messages = warning");
        Run(conn, ChangeRecord::SchemaPart());
        Run(conn, "commit");
        out << "Added the record of changes to the bank at " << place.Describe() << " (schema " << schema
            << "); its rows are as they were.\n";
        return;
    }
    if (!existing.empty())
        throw Failure("the bank at " + place.Describe() + " is already set up (schema " + schema + " has " + existing +
                      "); nothing was changed");
    Run(conn, BankSchema::kServer);
    // Readers need the bank's own schema, whichever it is, not only public.
    Run(conn, "DO $$ BEGIN EXECUTE format('GRANT USAGE ON SCHEMA %I TO quizloom_reader', current_schema()); END $$");
    Run(conn, "commit");
    out << "Set up the bank at " << place.Describe() << " (schema " << schema
        << "); make teachers' login roles members of quizloom_reader or quizloom_writer.\n";
}

void SyncPath(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path.string());
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0) throw std::system_error(err, std::generic_category(), "cannot write " + path.string());
}

// The empty store under a temporary name beside the target.
void MakeStoreFile(const fs::path& temp) {
    sqlite3* db = nullptr;
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(nullptr, sqlite3_close);
    if (sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw Failure("cannot make the store " + temp.string() + ": " + message);
    }
    closer.reset(db);
    char* err = nullptr;
    if (sqlite3_exec(db, BankSchema::kProgramFolder, nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string message = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw Failure("cannot make the store: " + message);
    }
}

void InitFolder(const Place& place, std::ostream& out) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(place.storeFile, ec)))
        throw Failure("there is already a question store at " + place.storeFile.string() + "; it is left as it is");
    fs::create_directories(place.Folder(), ec);
    if (ec) throw Failure("cannot make the folder " + place.Folder().string() + ": " + ec.message());
    // A file or a link where the picture folder belongs stops the set-up before anything is made.
    const fs::file_status files = fs::symlink_status(place.PictureFolder(), ec);
    if (fs::exists(files) && !fs::is_directory(files))
        throw Failure("the picture folder " + place.PictureFolder().string() + " is not a folder");

    fs::path temp;
    try {
        temp = SafeFile::ReserveTempBeside(place.storeFile);
        MakeStoreFile(temp);
        SyncPath(temp, O_RDONLY);
        // Never over a store that appeared meanwhile.
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, place.storeFile.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST)
                throw Failure("there is already a question store at " + place.storeFile.string() + "; it is left as it is");
            throw std::system_error(errno, std::generic_category(), "cannot make " + place.storeFile.string());
        }
        temp.clear();
        SyncPath(place.Folder(), O_RDONLY | O_DIRECTORY);
    } catch (const std::system_error& e) {
        if (!temp.empty()) fs::remove(temp, ec);
        throw Failure(e.what());
    } catch (...) {
        if (!temp.empty()) fs::remove(temp, ec);
        throw;
    }
    if (const std::string problem = PreparePictureFolder(place.PictureFolder()); !problem.empty()) throw Failure(problem);
    out << "Made an empty bank: " << place.storeFile.string() << " and " << place.PictureFolder().string() << "\n";
}

}  // namespace

void Init(const Place& place, std::ostream& out) {
    if (place.server) InitServer(place, out);
    else InitFolder(place, out);
}

}  // namespace Bank
