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
        // Reading the schema proves the file is a database; each table must be there.
        for (const char* table : {"Assessments", "Topics", "Subtopics", "Questions", "History"}) {
            Recordset rs = Query("Select count(*) as n from sqlite_master where type = 'table' and name = ? collate nocase",
                                 {StoreValue(table)});
            if (rs.Fields("n").AsLong() != 1) throw StoreError(std::string("Table missing: ") + table);
        }
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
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

StoreConnection::RowStream::RowStream(StoreConnection& store, const std::string& sql, const StoreParams& params)
    : store_(store) {
    stmt_ = Prepare(store.db_, sql, params).release();
    row_ = StreamRow(stmt_);
}

StoreConnection::RowStream::~RowStream() { sqlite3_finalize(static_cast<sqlite3_stmt*>(stmt_)); }

bool StoreConnection::RowStream::Next() {
    const int rc = sqlite3_step(static_cast<sqlite3_stmt*>(stmt_));
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw StoreError(EngineMessage(store_.db_));
}

std::size_t StreamRow::ColumnIndex(std::string_view name) const {
    auto* stmt = static_cast<sqlite3_stmt*>(stmt_);
    const int n = sqlite3_column_count(stmt);
    for (int c = 0; c < n; ++c)
        if (EqualNoCase(sqlite3_column_name(stmt, c), name)) return static_cast<std::size_t>(c);
    throw StoreError("Item cannot be found in the collection corresponding to the requested name or ordinal.");
}

// Each read looks the column's value up once (one engine call) and then reads that value; the
// value is "unprotected", which is fine on a connection used by one thread.
namespace {
sqlite3_value* ColumnValue(void* stmt, std::size_t column) {
    return sqlite3_column_value(static_cast<sqlite3_stmt*>(stmt), static_cast<int>(column));
}
}  // namespace

bool StreamRow::IsNull(std::size_t column) const {
    return sqlite3_value_type(ColumnValue(stmt_, column)) == SQLITE_NULL;
}

std::int32_t StreamRow::AsLong(std::size_t column) const {
    sqlite3_value* value = ColumnValue(stmt_, column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return ToLong(static_cast<std::int64_t>(sqlite3_value_int64(value)));
    case SQLITE_FLOAT: return ToLong(sqlite3_value_double(value));
    case SQLITE_NULL: NullUsed();
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return ToLong(std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value))));
    }
    }
}

std::string StreamRow::AsString(std::size_t column) const {
    sqlite3_value* value = ColumnValue(stmt_, column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return std::to_string(sqlite3_value_int64(value));
    case SQLITE_FLOAT: return RealText(sqlite3_value_double(value));
    case SQLITE_NULL: NullUsed();
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return std::string(text, static_cast<std::size_t>(sqlite3_value_bytes(value)));
    }
    }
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
