#include "StoreConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Column names are ASCII; a locale-free fold keeps this lookup cheap, as it runs per field read.
constexpr char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

std::string EngineMessage(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

Statement Prepare(sqlite3* db, const std::string& sql, const StoreParams& params) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
        throw StoreError(EngineMessage(db));
    Statement stmt(raw);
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
        if (rc != SQLITE_OK) throw StoreError(EngineMessage(db));
    }
    return stmt;
}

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

std::int32_t ToLong(std::int64_t n) {
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
        throw StoreError("Overflow");
    return static_cast<std::int32_t>(n);
}

std::int32_t ToLong(double d) {
    const double r = std::nearbyint(d);  // rounds halves to even
    if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max()))
        throw StoreError("Overflow");
    return static_cast<std::int32_t>(r);
}

std::int32_t ToLong(std::string_view s) {
    std::int32_t out = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec == std::errc() && end == s.data() + s.size()) return out;
    throw StoreError("Type mismatch");
}

std::string RealText(double d) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, end);
}

[[noreturn]] void NullUsed() { throw StoreError("Invalid use of Null"); }

std::unique_ptr<StoreConnection> theStore;

}  // namespace

std::int32_t StoreValue::AsLong() const {
    if (auto n = std::get_if<std::int64_t>(&v_)) return ToLong(*n);
    if (auto d = std::get_if<double>(&v_)) return ToLong(*d);
    if (auto t = std::get_if<std::string>(&v_)) return ToLong(std::string_view(*t));
    NullUsed();
}

std::string StoreValue::AsString() const {
    if (auto t = std::get_if<std::string>(&v_)) return *t;
    if (auto n = std::get_if<std::int64_t>(&v_)) return std::to_string(*n);
    if (auto d = std::get_if<double>(&v_)) return RealText(*d);
    NullUsed();
}

std::int32_t Field::AsLong() const {
    switch (cell_->kind) {
    case Kind::Integer: return ToLong(cell_->integer);
    case Kind::Real: return ToLong(cell_->real);
    case Kind::Text: return ToLong(std::string_view(text_ + cell_->offset, cell_->length));
    case Kind::Null: break;
    }
    NullUsed();
}

std::string Field::AsString() const {
    switch (cell_->kind) {
    case Kind::Text: return std::string(text_ + cell_->offset, cell_->length);
    case Kind::Integer: return std::to_string(cell_->integer);
    case Kind::Real: return RealText(cell_->real);
    case Kind::Null: break;
    }
    NullUsed();
}

StoreValue Field::Value() const {
    switch (cell_->kind) {
    case Kind::Text: return StoreValue(AsString());
    case Kind::Integer: return StoreValue(cell_->integer);
    case Kind::Real: return StoreValue(cell_->real);
    case Kind::Null: break;
    }
    return StoreValue();
}

Recordset::Recordset(std::vector<std::string> columns, std::vector<Field::Cell> cells, std::string texts)
    : columns_(std::move(columns)),
      cells_(std::move(cells)),
      texts_(std::move(texts)),
      rowCount_(columns_.empty() ? 0 : cells_.size() / columns_.size()) {}

void Recordset::MoveNext() {
    if (Eof()) throw StoreError("Either BOF or EOF is True, or the current record has been deleted.");
    ++pos_;
}

std::size_t Recordset::ColumnIndex(std::string_view name) const {
    for (std::size_t c = 0; c < columns_.size(); ++c)
        if (EqualNoCase(columns_[c], name)) return c;
    throw StoreError("Item cannot be found in the collection corresponding to the requested name or ordinal.");
}

Field Recordset::Fields(std::size_t column) const {
    if (Eof()) throw StoreError("Either BOF or EOF is True, or the current record has been deleted.");
    if (column >= columns_.size())
        throw StoreError("Item cannot be found in the collection corresponding to the requested name or ordinal.");
    return Field(cells_[pos_ * columns_.size() + column], texts_.data());
}

Field Recordset::Fields(std::string_view name) const { return Fields(ColumnIndex(name)); }

void Recordset::Close() {
    closed_ = true;
    cells_.clear();
    texts_.clear();
}

StoreConnection::StoreConnection(const std::filesystem::path& file) {
    const std::string name = file.string();
    // One thread uses the connection, so the engine's own locking is not needed.
    const int rc = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = EngineMessage(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError(message);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
    try {
        CheckSchema();
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

namespace {

// The tables and the columns the program's statements use; the first column of each is its key
// (none for History), which must be assigned by the store.
struct TableNeeds {
    const char* table;
    const char* key;
    std::vector<const char*> columns;
};
const TableNeeds kTables[] = {
    {"Assessments", "AssessmentNum", {"AssessmentName", "Available"}},
    {"Topics", "TopicID", {"Topic", "AssessmentNum", "Available"}},
    {"Subtopics", "SubtopicNum", {"TopicID", "Subtopic", "AssessmentNum", "Available"}},
    {"Questions", "SOLIndex", {"TopicID", "SubtopicNum", "Answer", "AssessmentNum", "Available"}},
    {"History", nullptr, {"LastID"}},
};

}  // namespace

void StoreConnection::CheckSchema() {
    // Reading the schema proves the file is a database.
    for (const TableNeeds& need : kTables) {
        const std::string table = need.table;
        Recordset found = Query("Select name from sqlite_master where type = 'table' and name = ? collate nocase",
                                {StoreValue(table)});
        if (found.RecordCount() != 1) throw StoreError("Table missing: " + table);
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
            return std::any_of(columns.begin(), columns.end(), [&](const std::string& c) { return EqualNoCase(c, column); });
        };
        if (need.key && !has(need.key)) throw StoreError(table + " has no column " + need.key);
        for (const char* column : need.columns)
            if (!has(column)) throw StoreError(table + " has no column " + column);
        if (!need.key) continue;
        // The key must be the table's rowid under another name (INTEGER PRIMARY KEY, with or
        // without AUTOINCREMENT): only then does an insert that leaves it out get a fresh key.
        // Any other primary key (another type, several columns, DESC on the column, a table
        // without rowid) is backed by an index of its own.
        Recordset pkIndex = Query("Select name from pragma_index_list(?) where origin = 'pk'", {StoreValue(name)});
        if (keyColumns.size() != 1 || !EqualNoCase(keyColumns.front(), need.key) || !EqualNoCase(keyType, "INTEGER") ||
            pkIndex.RecordCount() != 0)
            throw StoreError(table + "." + need.key + " is not a key the store assigns");
    }
}

StoreConnection::~StoreConnection() { sqlite3_close(db_); }

Recordset StoreConnection::Query(const std::string& sql, const StoreParams& params) {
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
        if (rc != SQLITE_ROW) throw StoreError(EngineMessage(db_));
        for (int c = 0; c < columnCount; ++c) AppendCell(stmt.get(), c, cells, texts);
    }
    return Recordset(std::move(columns), std::move(cells), std::move(texts));
}

void StoreConnection::Execute(const std::string& sql, const StoreParams& params) {
    Statement stmt = Prepare(db_, sql, params);
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) throw StoreError(EngineMessage(db_));
}

std::int32_t StoreConnection::LastInsertKey() const {
    return static_cast<std::int32_t>(sqlite3_last_insert_rowid(db_));
}

void OpenStore(const std::filesystem::path& file) {
    theStore.reset();
    theStore = std::make_unique<StoreConnection>(file);
}

void CloseStore() { theStore.reset(); }

bool StoreIsOpen() { return theStore != nullptr; }

StoreConnection& Store() {
    if (!theStore) throw StoreError("The question store is not open.");
    return *theStore;
}
