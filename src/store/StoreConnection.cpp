/*
 * Puts one interface over the SQLite and PostgreSQL engines and holds the program's single open
 * store. A connection passes statements to its engine, with their parameters put through Storable
 * first. Query results come back as a Recordset, with its cells in one flat array and its texts in
 * one buffer; Field and StoreValue turn them into numbers or texts by the shared rules of
 * StoreConvert. RowStream goes through an engine cursor instead, row by row. OpenStore or
 * OpenStoreAt must have succeeded before Store is called, which otherwise throws.
 */
#include "store/StoreConnection.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/AsciiCase.h"
#include "platform/Paths.h"
#include "store/StoreAddress.h"
#include "store/StoreEngine.h"
#include "store/StoreText.h"
#include "platform/Tr.h"

namespace StoreConvert {

std::int32_t ToLong(std::int64_t n) {
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
        throw StoreError("Overflow");
    return static_cast<std::int32_t>(n);
}

std::int32_t ToLong(double d) {
    const double r = std::nearbyint(d);  // rounds halves to even
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. 2.5
    // gives 2 and 3.5 gives 4; 2147483647.4 still fits, while 2147483647.5 rounds to 2147483648
    // and overflows.
    if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max()))
        throw StoreError("Overflow");
    return static_cast<std::int32_t>(r);
}

std::int32_t ToLong(std::string_view s) {
    std::int32_t out = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be one number: an empty text, a leading space or plus sign, or 12a is a
    // type mismatch, and so is 2147483648, which from_chars reports as out of range.
    if (ec == std::errc() && end == s.data() + s.size()) return out;
    throw StoreError("Type mismatch");
}

std::string RealText(double d) {
    char buf[32];
    // Gives the shortest digits that read back as the same double, whatever the locale: 3.0
    // becomes 3. The longest such text has 24 characters, so buf has room.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, end);
}

// Must not return: AsLong and AsString end with this call and have no value to give after it.
void NullUsed() { throw StoreError("Invalid use of Null"); }

void NoSuchColumn() {
    throw StoreError("Item cannot be found in the collection corresponding to the requested name or ordinal.");
}

}  // namespace StoreConvert

using namespace StoreConvert;

namespace {
std::unique_ptr<StoreConnection> theStore;

// The parameters as the bank keeps texts (StoreText.h): the same on both engines. The given ones
// when no text holds a NUL, as nearly always; a cleaned copy in `cleaned` otherwise.
const StoreParams& Storable(const StoreParams& params, StoreParams& cleaned) {
    const auto holdsNul = [](const StoreValue& p) {
        const auto* text = std::get_if<std::string>(&p.Raw());
        return text && StoreText::HasNul(*text);
    };
    // The result refers to params or to cleaned, so both must outlive its use; callers keep
    // cleaned as a local beside the engine call. It must come in empty, as the copies are
    // appended.
    if (std::none_of(params.begin(), params.end(), holdsNul)) return params;
    cleaned.reserve(params.size());
    for (const StoreValue& p : params)
        cleaned.push_back(holdsNul(p) ? StoreValue(StoreText::WithoutNul(std::get<std::string>(p.Raw()))) : p);
    return cleaned;
}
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

// Unlike AsLong and AsString, this accepts a Null and hands it on as a default StoreValue.
StoreValue Field::Value() const {
    switch (cell_->kind) {
    case Kind::Text: return StoreValue(AsString());
    case Kind::Integer: return StoreValue(cell_->integer);
    case Kind::Real: return StoreValue(cell_->real);
    case Kind::Null: break;
    }
    return StoreValue();
}

// rowCount_ is worked out from the members, as the parameters are moved from by then, so it must
// be declared after columns_ and cells_. Cells lie row by row: 6 cells under 3 columns are 2 rows.
// No columns means 0 rows instead of a division by zero.
Recordset::Recordset(std::vector<std::string> columns, std::vector<Field::Cell> cells, std::string texts)
    : columns_(std::move(columns)),
      cells_(std::move(cells)),
      texts_(std::move(texts)),
      rowCount_(columns_.empty() ? 0 : cells_.size() / columns_.size()) {}

void Recordset::MoveNext() {
    if (Eof()) throw StoreError("Either BOF or EOF is True, or the current record has been deleted.");
    ++pos_;
}

// PostgreSQL folds unquoted names to lower case, so TopicID in a statement may come back as
// topicid; hence the match without regard to case. If two columns share a name, the first is
// found.
std::size_t Recordset::ColumnIndex(std::string_view name) const {
    for (std::size_t c = 0; c < columns_.size(); ++c)
        if (AsciiCase::Equal(columns_[c], name)) return c;
    NoSuchColumn();
}

Field Recordset::Fields(std::size_t column) const {
    if (Eof()) throw StoreError("Either BOF or EOF is True, or the current record has been deleted.");
    // Without this check a column too large would reach into the next row: with 4 columns, row 2
    // and column 1 are cell 2 * 4 + 1 = 9, but column 5 would be cell 13, in row 3.
    if (column >= columns_.size()) NoSuchColumn();
    // The Field keeps a pointer into texts_, so its text can be read only while this recordset is
    // neither closed, moved nor destroyed.
    return Field(cells_[pos_ * columns_.size() + column], texts_.data());
}

Field Recordset::Fields(std::string_view name) const { return Fields(ColumnIndex(name)); }

void Recordset::Close() {
    closed_ = true;
    cells_.clear();
    texts_.clear();
}

StoreConnection::StoreConnection(const std::filesystem::path& file)
    : engine_(OpenSqliteEngine(file)), address_(file.string()) {}

StoreConnection::StoreConnection(std::unique_ptr<StoreEngine> engine, std::string address)
    : engine_(std::move(engine)), address_(std::move(address)) {}

std::unique_ptr<StoreConnection> StoreConnection::Open(const std::string& address) {
    if (StoreAddress::IsServer(address))
        return std::unique_ptr<StoreConnection>(new StoreConnection(OpenPostgresEngine(address), address));
    return std::make_unique<StoreConnection>(std::filesystem::path(address));
}

std::unique_ptr<StoreConnection> StoreConnection::OpenReadOnly(const std::filesystem::path& file,
                                                               const std::atomic<bool>* stop) {
    return std::unique_ptr<StoreConnection>(
        new StoreConnection(OpenSqliteEngine(file, {SqliteOpening::ReadOnly, stop}), file.string()));
}

std::unique_ptr<StoreConnection> StoreConnection::OpenToSetUp(const std::string& address) {
    if (StoreAddress::IsServer(address))
        return std::unique_ptr<StoreConnection>(new StoreConnection(OpenPostgresEngine(address, true), address));
    return std::unique_ptr<StoreConnection>(
        new StoreConnection(OpenSqliteEngine(address, {SqliteOpening::SetUp}), address));
}

StoreConnection::~StoreConnection() = default;

Recordset StoreConnection::Query(const std::string& sql, const StoreParams& params) {
    StoreParams cleaned;
    return engine_->Query(sql, Storable(params, cleaned));
}

void StoreConnection::Execute(const std::string& sql, const StoreParams& params) {
    StoreParams cleaned;
    engine_->Execute(sql, Storable(params, cleaned));
}

std::int32_t StoreConnection::LastInsertKey() { return engine_->LastInsertKey(); }

std::int32_t StoreConnection::InsertKey(const std::string& insertSql, const StoreParams& params,
                                        std::string_view keyColumn) {
    StoreParams cleaned;
    return engine_->InsertKey(insertSql, Storable(params, cleaned), keyColumn);
}

void StoreConnection::RunScript(const std::string& sql) { engine_->RunScript(sql); }
void StoreConnection::BackupTo(const std::filesystem::path& file) { engine_->BackupTo(file); }

void StoreConnection::Begin() { engine_->Begin(); }
void StoreConnection::BeginSnapshot() { engine_->BeginSnapshot(); }
void StoreConnection::Commit() { engine_->Commit(); }
void StoreConnection::Rollback() noexcept { engine_->Rollback(); }
bool StoreConnection::InTransaction() const { return engine_->InTransaction(); }
StoreKind StoreConnection::Kind() const { return engine_->Kind(); }
// Native's pointer is cast to an sqlite3 handle only for a store file; for a server the answer is
// null, which callers must expect.
sqlite3* StoreConnection::Handle() const {
    return engine_->Kind() == StoreKind::ProgramFolder ? static_cast<sqlite3*>(engine_->Native()) : nullptr;
}

struct StoreConnection::RowStream::Cursor {
    std::unique_ptr<StoreCursor> engineCursor;
};

StoreConnection::RowStream::RowStream(StoreConnection& store, const std::string& sql, const StoreParams& params) {
    // cleaned ends with this constructor while Next runs later, so an engine's Stream must be done
    // with the parameters when it returns.
    StoreParams cleaned;
    cursor_ = std::make_unique<Cursor>(Cursor{store.engine_->Stream(sql, Storable(params, cleaned))});
}

StoreConnection::RowStream::~RowStream() = default;

bool StoreConnection::RowStream::Next() { return cursor_->engineCursor->Next(); }

const StreamRow& StoreConnection::RowStream::Row() const { return *cursor_->engineCursor; }

namespace {
// A store file's pictures are the Files folder beside it, wherever it was named from.
void UseStoreFile(const std::filesystem::path& file) {
    if (file != Paths::StoreFile()) Paths::SetStoreFile(file);
}
}  // namespace

void OpenStore(const std::filesystem::path& file) {
    // The old store is closed before the new one is opened, so a failed opening leaves no store
    // and StoreIsOpen gives false. UseStoreFile comes last: Paths changes only once the file has
    // opened.
    theStore.reset();
    theStore = std::make_unique<StoreConnection>(file);
    UseStoreFile(file);
}

void OpenStoreAt(const std::string& address) {
    theStore.reset();
    theStore = StoreConnection::Open(address);
    // With a server, Paths keeps the store file it had.
    if (theStore->Kind() == StoreKind::ProgramFolder) UseStoreFile(address);
}

void CloseStore() { theStore.reset(); }

bool StoreIsOpen() { return theStore != nullptr; }

bool StoreOnServer() { return theStore && theStore->Kind() == StoreKind::Server; }

// The reference holds until the next OpenStore, OpenStoreAt or CloseStore, which destroy the
// connection.
StoreConnection& Store() {
    if (!theStore) throw StoreError(Tr("StoreConnection", "The question store is not open."));
    return *theStore;
}
