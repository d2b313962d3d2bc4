#pragma once
// The question store: one connection to the bank, through its engine (the program folder's SQLite
// file or a department's PostgreSQL server, StoreEngine.h), with queries that return static
// read-only result sets, rows streamed one at a time, and commands. Every text a person typed or
// a file supplied goes in as a bound parameter, without the NUL characters no bank keeps
// (StoreText.h), on either engine.
//
// How the store fails, here and in the rest of store/: it throws (StoreError from the engines,
// std::system_error or std::runtime_error from the picture files) and shows nothing; the window or
// tool that asked says what went wrong. Only where a failure is nobody's loss (the history of
// decks, the read ahead at start-up) is it swallowed, and the result says so (false, empty).
// modMain's loaders catch their failures too and return the messages the window shows (modMain.h).
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "store/StoreSession.h"

struct sqlite3;

// A failure of the store, carrying the engine's own description and, from a server, the
// condition's SQLSTATE code. Refused() tells a write the store would not take for want of rights
// (a server role that may only read, a store file that is read-only) from any other failure.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    StoreError(const std::string& message, std::string sqlState, bool refused = false)
        : std::runtime_error(message), sqlState_(std::move(sqlState)), refused_(refused || sqlState_ == "42501") {}

    // Five characters from a server ("42501" insufficient_privilege, "57P01" the session ended,
    // ...); empty when the engine gave none.
    const std::string& SqlState() const { return sqlState_; }
    bool Refused() const { return refused_; }
    // The server could not be reached, or the connection to it was lost (class 08, and the
    // sessions the server itself ended, 57P): a failure of the server, not of the bank.
    bool ConnectionFailed() const {
        return sqlState_.compare(0, 2, "08") == 0 || sqlState_.compare(0, 3, "57P") == 0;
    }

private:
    std::string sqlState_;
    bool refused_ = false;
};

// One value of a result set or one bound parameter.
class StoreValue {
public:
    using Storage = std::variant<std::monostate, std::int64_t, double, std::string>;

    StoreValue() = default;
    StoreValue(std::int64_t v) : v_(v) {}
    StoreValue(std::int32_t v) : v_(static_cast<std::int64_t>(v)) {}
    StoreValue(bool v) : v_(static_cast<std::int64_t>(v ? 1 : 0)) {}
    StoreValue(double v) : v_(v) {}
    StoreValue(std::string v) : v_(std::move(v)) {}
    StoreValue(const char* v) : v_(std::string(v)) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
    // Conversions as the windows read them; a Null (or a text that is no number) throws StoreError.
    std::int32_t AsLong() const;
    std::string AsString() const;
    bool AsBool() const { return AsLong() != 0; }
    const Storage& Raw() const { return v_; }

private:
    Storage v_;
};

using StoreParams = std::vector<StoreValue>;

// One value of the current row of a result set, read as the windows read it. A Null (or a text
// that is no number, read as a number) throws StoreError.
class Field {
public:
    enum class Kind : std::uint8_t { Null, Integer, Real, Text };
    struct Cell {
        Kind kind = Kind::Null;
        std::uint32_t length = 0;  // text length
        union {
            std::int64_t integer;
            double real;
            std::uint64_t offset;  // text position in the result's text buffer
        };
        Cell() : integer(0) {}
    };

    Field(const Cell& cell, const char* text) : cell_(&cell), text_(text) {}
    bool IsNull() const { return cell_->kind == Kind::Null; }
    std::int32_t AsLong() const;
    std::string AsString() const;
    bool AsBool() const { return AsLong() != 0; }
    StoreValue Value() const;

private:
    const Cell* cell_;
    const char* text_;
};

// A static snapshot of a query's rows: walk with Eof/MoveNext, read Fields(name). Values are kept
// in one flat array with the texts in one buffer, so a large listing costs few allocations.
class Recordset {
public:
    Recordset() = default;
    Recordset(std::vector<std::string> columns, std::vector<Field::Cell> cells, std::string texts);

    bool Eof() const { return closed_ || pos_ >= rowCount_; }
    void MoveNext();
    // The value of a column of the current row; the name is matched without regard to case.
    Field Fields(std::string_view name) const;
    // The same by position; ColumnIndex finds a name's position once for a loop over many rows.
    Field Fields(std::size_t column) const;
    std::size_t ColumnIndex(std::string_view name) const;
    std::int32_t RecordCount() const { return static_cast<std::int32_t>(rowCount_); }
    void Close();

    const std::vector<std::string>& Columns() const { return columns_; }

private:
    std::vector<std::string> columns_;
    std::vector<Field::Cell> cells_;
    std::string texts_;
    std::size_t rowCount_ = 0;
    std::size_t pos_ = 0;
    bool closed_ = false;
};

// The current row of a streamed query (StoreConnection::RowStream). Valid only while the stream
// stands on that row; values are read straight from the engine, nothing is copied until asked for.
class StreamRow {
public:
    virtual ~StreamRow() = default;
    // The position of a column, its name matched without regard to case.
    virtual std::size_t ColumnIndex(std::string_view name) const = 0;
    virtual bool IsNull(std::size_t column) const = 0;
    // As Field reads them: a Null, or a text that is no number read as a number, throws StoreError.
    virtual std::int32_t AsLong(std::size_t column) const = 0;
    virtual std::string AsString(std::size_t column) const = 0;
};

class StoreEngine;

// Which engine keeps the bank.
enum class StoreKind { ProgramFolder, Server };

class StoreConnection {
public:
    // Opens an existing store file read-write; never creates one. Throws StoreError when the file
    // is missing, is not a SQLite database, lacks one of the five tables or a column the
    // statements use, or has a key column that the store does not assign itself (not INTEGER
    // PRIMARY KEY).
    explicit StoreConnection(const std::filesystem::path& file);
    // Opens the store at an address: a server's (StoreAddress::IsServer: a PostgreSQL URL, one
    // host or several, or libpq's key=value form) or the path of a store file. Throws StoreError
    // with the engine's reason.
    static std::unique_ptr<StoreConnection> Open(const std::string& address);
    // A program folder's store file opened only to read, with the same checks; a statement that
    // meets a writer's lock fails at once instead of waiting. Once *stop is set, the statement
    // running ends with a StoreError.
    static std::unique_ptr<StoreConnection> OpenReadOnly(const std::filesystem::path& file,
                                                         const std::atomic<bool>* stop = nullptr);
    // A bank still to be set up, at an address as Open takes it: a server (the tables are not
    // looked for) or an empty store file the caller made (never reached through a link).
    static std::unique_ptr<StoreConnection> OpenToSetUp(const std::string& address);
    ~StoreConnection();
    StoreConnection(const StoreConnection&) = delete;
    StoreConnection& operator=(const StoreConnection&) = delete;

    Recordset Query(const std::string& sql, const StoreParams& params = {});
    void Execute(const std::string& sql, const StoreParams& params = {});
    // The key the last insert on this connection was given.
    std::int32_t LastInsertKey();
    // Runs an insert and returns the key it was given, from the insert itself ("returning"), so
    // another writer's inserts meanwhile can never be mistaken for ours.
    std::int32_t InsertKey(const std::string& insertSql, const StoreParams& params, std::string_view keyColumn);

    // Several statements at once, without parameters: a schema file's text.
    void RunScript(const std::string& sql);
    // A copy of the whole store file, taken page by page while others go on writing, into file,
    // which is made (never through a link). A server's bank refuses: it is read in a snapshot.
    void BackupTo(const std::filesystem::path& file);

    // One transaction at a time; Rollback is safe to call when none is open.
    void Begin();
    // A transaction that only reads and sees the bank as it stood at its first statement, whatever
    // others commit meanwhile (on a server: REPEATABLE READ, READ ONLY). Ended by Rollback.
    void BeginSnapshot();
    void Commit();
    void Rollback() noexcept;
    bool InTransaction() const;

    // Commits at Commit(); rolls back when left without it (an exception on the way out). A
    // Snapshot transaction (BeginSnapshot) is only read, and rolled back when it goes.
    class Transaction {
    public:
        enum Mode { Change, Snapshot };
        explicit Transaction(StoreConnection& store, Mode mode = Change) : store_(store) {
            if (mode == Snapshot) store_.BeginSnapshot();
            else store_.Begin();
        }
        ~Transaction() {
            if (!done_) store_.Rollback();
        }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Commit() {
            store_.Commit();
            done_ = true;
        }

    private:
        StoreConnection& store_;
        bool done_ = false;
    };

    // A query read one row at a time as the engine produces it, without a snapshot: a large
    // listing costs only what the caller keeps. Row() names the columns before the first Next().
    class RowStream {
    public:
        RowStream(StoreConnection& store, const std::string& sql, const StoreParams& params);
        ~RowStream();
        RowStream(const RowStream&) = delete;
        RowStream& operator=(const RowStream&) = delete;
        // Moves to the next row; false at the end. A failure throws StoreError.
        bool Next();
        const StreamRow& Row() const;

    private:
        struct Cursor;
        std::unique_ptr<Cursor> cursor_;
    };

    StoreKind Kind() const;
    // The address the store was opened with (a file path or a server URL).
    const std::string& Address() const { return address_; }
    StoreEngine& Engine() { return *engine_; }
    // The SQLite connection of a program folder's store (nullptr on a server), for tests that
    // inject the engine's own faults.
    sqlite3* Handle() const;

private:
    StoreConnection(std::unique_ptr<StoreEngine> engine, std::string address);
    std::unique_ptr<StoreEngine> engine_;
    std::string address_;
};

// The program's single connection (opened by the frame at start-up, or by a command-line tool,
// and closed at exit): see StoreSession.h.
// Throws StoreError when the store is not open.
StoreConnection& Store();
