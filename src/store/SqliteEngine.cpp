// The program folder's store: one SQLite file.
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/AsciiCase.h"
#include "store/StoreEngine.h"
#include "platform/Tr.h"

using namespace StoreConvert;

namespace {

std::string EngineMessage(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// The engine's failure as a StoreError; a store file that may only be read refuses writes.
[[noreturn]] void Fail(sqlite3* db) {
    const bool readOnly = db && (sqlite3_extended_errcode(db) & 0xff) == SQLITE_READONLY;
    throw StoreError(EngineMessage(db), std::string(), readOnly);
}

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

void Bind(sqlite3* db, sqlite3_stmt* raw, const std::string& sql, const StoreParams& params) {
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(raw))
        throw StoreError("Wrong number of parameters for: " + sql);
    for (std::size_t i = 0; i < params.size(); ++i) {
        const int index = static_cast<int>(i + 1);
        int rc = SQLITE_OK;
        const auto& v = params[i].Raw();
        if (std::holds_alternative<std::monostate>(v)) rc = sqlite3_bind_null(raw, index);
        else if (auto n = std::get_if<std::int64_t>(&v)) rc = sqlite3_bind_int64(raw, index, *n);
        else if (auto d = std::get_if<double>(&v)) rc = sqlite3_bind_double(raw, index, *d);
        else {
            const auto& s = std::get<std::string>(v);
            rc = sqlite3_bind_text(raw, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) Fail(db);
    }
}

Statement Prepare(sqlite3* db, const std::string& sql, const StoreParams& params) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
        Fail(db);
    Statement stmt(raw);
    Bind(db, raw, sql, params);
    return stmt;
}

// Writes sent again and again (an import's inserts, one per question) are prepared once: the
// last few statements run are kept by their text, reset, and lent out again. A statement is
// lent to one caller at a time, so a reader still stepping one never shares it.
class StatementCache {
public:
    static constexpr std::size_t kKept = 16;

    // A prepared statement, back in the cache when the lease ends.
    class Lease {
    public:
        Lease(StatementCache& cache, std::string sql, Statement stmt)
            : cache_(cache), sql_(std::move(sql)), stmt_(std::move(stmt)) {}
        ~Lease() { cache_.Return(std::move(sql_), std::move(stmt_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        sqlite3_stmt* get() const { return stmt_.get(); }

    private:
        StatementCache& cache_;
        std::string sql_;
        Statement stmt_;
    };

    Lease Take(sqlite3* db, const std::string& sql, const StoreParams& params) {
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (it->first == sql) {
                Statement stmt = std::move(it->second);
                kept_.erase(it);
                Bind(db, stmt.get(), sql, params);
                return Lease(*this, sql, std::move(stmt));
            }
        return Lease(*this, sql, Prepare(db, sql, params));
    }

    // Finalises every kept statement (before the connection closes).
    void Clear() noexcept { kept_.clear(); }

private:
    void Return(std::string sql, Statement stmt) noexcept {
        if (!stmt) return;
        // A reset statement holds no lock and no reference to the values bound.
        sqlite3_reset(stmt.get());
        sqlite3_clear_bindings(stmt.get());
        try {
            if (kept_.size() == kKept) kept_.erase(kept_.begin());
            kept_.emplace_back(std::move(sql), std::move(stmt));
        } catch (...) {  // not kept: finalised by its owner going
        }
    }

    std::vector<std::pair<std::string, Statement>> kept_;  // the most recently used last
};

void AppendCell(sqlite3_stmt* stmt, int col, std::vector<Field::Cell>& cells, std::string& texts) {
    Field::Cell& cell = cells.emplace_back();
    // One look-up of the column's value, then plain reads of it. The value is "unprotected"
    // (no mutex held), which is fine: the connection is opened without mutexes for one thread.
    sqlite3_value* value = sqlite3_column_value(stmt, col);
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        cell.kind = Field::Kind::Integer;
        cell.integer = sqlite3_value_int64(value);
        break;
    case SQLITE_FLOAT:
        cell.kind = Field::Kind::Real;
        cell.real = sqlite3_value_double(value);
        break;
    case SQLITE_NULL: break;
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        const auto length = static_cast<std::size_t>(sqlite3_value_bytes(value));
        cell.kind = Field::Kind::Text;
        cell.offset = texts.size();
        cell.length = static_cast<std::uint32_t>(length);
        texts.append(text, length);
    }
    }
}

// A statement stepped one row at a time. Each read looks the column's value up once (one engine
// call) and then reads that value.
class SqliteCursor final : public StoreCursor {
public:
    SqliteCursor(sqlite3* db, Statement stmt) : db_(db), stmt_(std::move(stmt)) {}

    bool Next() override {
        // Stepping a finished statement would start it again.
        if (done_) return false;
        const int rc = sqlite3_step(stmt_.get());
        if (rc == SQLITE_ROW) return true;
        done_ = true;
        if (rc == SQLITE_DONE) return false;
        Fail(db_);
    }

    std::size_t ColumnIndex(std::string_view name) const override {
        const int n = sqlite3_column_count(stmt_.get());
        for (int c = 0; c < n; ++c)
            if (AsciiCase::Equal(sqlite3_column_name(stmt_.get(), c), name)) return static_cast<std::size_t>(c);
        NoSuchColumn();
    }

    bool IsNull(std::size_t column) const override { return sqlite3_value_type(Value(column)) == SQLITE_NULL; }

    std::int32_t AsLong(std::size_t column) const override {
        sqlite3_value* value = Value(column);
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER: return ToLong(static_cast<std::int64_t>(sqlite3_value_int64(value)));
        case SQLITE_FLOAT: return ToLong(sqlite3_value_double(value));
        case SQLITE_NULL: NullUsed();
        default: return ToLong(Text(value));
        }
    }

    std::string AsString(std::size_t column) const override {
        sqlite3_value* value = Value(column);
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER: return std::to_string(sqlite3_value_int64(value));
        case SQLITE_FLOAT: return RealText(sqlite3_value_double(value));
        case SQLITE_NULL: NullUsed();
        default: return std::string(Text(value));
        }
    }

private:
    sqlite3_value* Value(std::size_t column) const {
        return sqlite3_column_value(stmt_.get(), static_cast<int>(column));
    }
    static std::string_view Text(sqlite3_value* value) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value)));
    }

    sqlite3* db_;
    Statement stmt_;
    bool done_ = false;
};

class SqliteEngine final : public StoreEngine {
public:
    SqliteEngine(const std::filesystem::path& file, SqliteOpening how) {
        const std::string name = file.string();
        const bool readOnly = how.mode == SqliteOpening::ReadOnly;
        // One thread uses the connection, so the engine's own locking is not needed.
        int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
        if (how.mode == SqliteOpening::SetUp) flags |= SQLITE_OPEN_NOFOLLOW;
        const int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            std::string message = EngineMessage(db_);
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreError(message);
        }
        sqlite3_extended_result_codes(db_, 1);
        // Another program on the same file (the deck or bank tool) may hold it for a moment. A
        // look that only reads gives way at once: its reader has another way to the rows.
        if (!readOnly) sqlite3_busy_timeout(db_, 10000);
        // Stopping ends the statement that is running.
        if (how.stop)
            sqlite3_progress_handler(
                db_, 1000,
                [](void* flag) {
                    return static_cast<const std::atomic<bool>*>(flag)->load(std::memory_order_relaxed) ? 1 : 0;
                },
                const_cast<std::atomic<bool>*>(how.stop));
        try {
            if (how.mode != SqliteOpening::SetUp) CheckTables();
        } catch (...) {
            sqlite3_close(db_);
            db_ = nullptr;
            throw;
        }
    }

    ~SqliteEngine() override {
        statements_.Clear();  // a connection with statements left open would not close
        sqlite3_close(db_);
    }

    StoreKind Kind() const override { return StoreKind::ProgramFolder; }

    Recordset Query(const std::string& sql, const StoreParams& params) override {
        Statement stmt = Prepare(db_, sql, params);
        const int columnCount = sqlite3_column_count(stmt.get());
        std::vector<std::string> columns;
        columns.reserve(static_cast<std::size_t>(columnCount));
        for (int c = 0; c < columnCount; ++c) columns.emplace_back(sqlite3_column_name(stmt.get(), c));
        std::vector<Field::Cell> cells;
        std::string texts;
        for (;;) {
            const int rc = sqlite3_step(stmt.get());
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) Fail(db_);
            for (int c = 0; c < columnCount; ++c) AppendCell(stmt.get(), c, cells, texts);
        }
        return Recordset(std::move(columns), std::move(cells), std::move(texts));
    }

    void Execute(const std::string& sql, const StoreParams& params) override {
        const StatementCache::Lease stmt = statements_.Take(db_, sql, params);
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) Fail(db_);
    }

    std::unique_ptr<StoreCursor> Stream(const std::string& sql, const StoreParams& params) override {
        return std::make_unique<SqliteCursor>(db_, Prepare(db_, sql, params));
    }

    std::int32_t LastInsertKey() override { return static_cast<std::int32_t>(sqlite3_last_insert_rowid(db_)); }

    std::int32_t InsertKey(const std::string& insertSql, const StoreParams& params,
                           std::string_view keyColumn) override {
        const std::string sql = insertSql + " returning " + std::string(keyColumn);
        const StatementCache::Lease stmt = statements_.Take(db_, sql, params);
        const int rc = sqlite3_step(stmt.get());
        if (rc != SQLITE_ROW) Fail(db_);
        sqlite3_value* value = sqlite3_column_value(stmt.get(), 0);
        if (sqlite3_value_type(value) != SQLITE_INTEGER)
            throw StoreError(Tr("SqliteEngine", "The store gave the new row no key."));
        const std::int32_t key = ToLong(static_cast<std::int64_t>(sqlite3_value_int64(value)));
        while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        }
        return key;
    }

    void Begin() override { Execute("Begin Transaction", {}); }
    // A read transaction sees one state of the file; it holds writers' commits off while it lasts.
    void BeginSnapshot() override { Begin(); }
    void Commit() override { Execute("Commit Transaction", {}); }
    void Rollback() noexcept override {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "Rollback Transaction", nullptr, nullptr, nullptr);
    }
    bool InTransaction() const override { return !sqlite3_get_autocommit(db_); }
    void* Native() const override { return db_; }

    void RunScript(const std::string& sql) override {
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db_);
    }

    void BackupTo(const std::filesystem::path& file) override {
        sqlite3* target = nullptr;
        const int opened = sqlite3_open_v2(file.c_str(), &target,
                                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(target, sqlite3_close);
        if (opened != SQLITE_OK) throw StoreError("cannot make " + file.string() + ": " + EngineMessage(target));
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", db_, "main");
        if (!backup) throw StoreError(EngineMessage(target));
        // All pages in one step: one read of the store, which a writer holds off only briefly.
        int rc = SQLITE_OK;
        for (int tries = 0; tries < 1000; ++tries) {
            rc = sqlite3_backup_step(backup, -1);
            if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
            sqlite3_sleep(10);
        }
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE) throw StoreError(sqlite3_errstr(rc));
    }

    bool HasPicture(std::int32_t) override { NoPictures(); }
    std::optional<std::string> ReadPicture(std::int32_t) override { NoPictures(); }
    void WritePicture(std::int32_t, std::string_view) override { NoPictures(); }
    void DiscardPicture(std::int32_t) override { NoPictures(); }

private:
    [[noreturn]] static void NoPictures() {
        throw StoreError(Tr("SqliteEngine", "The program folder's store keeps its pictures in the picture folder."));
    }

    // The tables and the columns the program's statements use; the first column of each is its
    // key (none for History), which must be assigned by the store.
    struct TableNeeds {
        const char* table;
        const char* key;
        std::vector<const char*> columns;
    };

    void CheckTables() {
        static const TableNeeds kTables[] = {
            {"Assessments", "AssessmentNum", {"AssessmentName", "Available"}},
            {"Topics", "TopicID", {"Topic", "AssessmentNum", "Available"}},
            {"Subtopics", "SubtopicNum", {"TopicID", "Subtopic", "AssessmentNum", "Available"}},
            {"Questions", "SOLIndex", {"TopicID", "SubtopicNum", "Answer", "AssessmentNum", "Available"}},
            {"History", nullptr, {"LastID"}},
        };
        // Reading the schema proves the file is a database.
        for (const TableNeeds& need : kTables) {
            const std::string table = need.table;
            Recordset found = Query(
                "Select name from sqlite_master where type = 'table' and name = ? collate nocase", {StoreValue(table)});
            if (found.RecordCount() != 1) throw StoreError(Tr("SqliteEngine", "Table missing: %1")(table));
            const std::string name = found.Fields("name").AsString();

            std::vector<std::string> columns, keyColumns;
            std::string keyType;
            for (Recordset info = Query("Select name, type, pk from pragma_table_info(?)", {StoreValue(name)});
                 !info.Eof(); info.MoveNext()) {
                columns.push_back(info.Fields("name").AsString());
                if (info.Fields("pk").AsLong() == 0) continue;
                keyColumns.push_back(columns.back());
                keyType = info.Fields("type").AsString();
            }
            auto has = [&](std::string_view column) {
                return std::any_of(columns.begin(), columns.end(),
                                   [&](const std::string& c) { return AsciiCase::Equal(c, column); });
            };
            if (need.key && !has(need.key))
                throw StoreError(Tr("SqliteEngine", "%1 has no column %2")(table, need.key));
            for (const char* column : need.columns)
                if (!has(column)) throw StoreError(Tr("SqliteEngine", "%1 has no column %2")(table, column));
            if (!need.key) continue;
            // The key must be the table's rowid under another name (INTEGER PRIMARY KEY, with or
            // without AUTOINCREMENT): only then does an insert that leaves it out get a fresh key.
            // Any other primary key (another type, several columns, DESC on the column, a table
            // without rowid) is backed by an index of its own.
            Recordset pkIndex =
                Query("Select name from pragma_index_list(?) where origin = 'pk'", {StoreValue(name)});
            if (keyColumns.size() != 1 || !AsciiCase::Equal(keyColumns.front(), need.key) ||
                !AsciiCase::Equal(keyType, "INTEGER") || pkIndex.RecordCount() != 0)
                throw StoreError(Tr("SqliteEngine", "%1.%2 is not a key the store assigns")(table, need.key));
        }
    }

    sqlite3* db_ = nullptr;
    StatementCache statements_;
};

}  // namespace

std::unique_ptr<StoreEngine> OpenSqliteEngine(const std::filesystem::path& file, SqliteOpening how) {
    return std::make_unique<SqliteEngine>(file, how);
}
