#pragma once
// What each store engine (the program folder's SQLite file, a PostgreSQL server) provides to
// StoreConnection. Not for windows: they use StoreConnection and the bank's engines.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "store/StoreConnection.h"

// A streamed query standing on its current row.
class StoreCursor : public StreamRow {
public:
    virtual bool Next() = 0;
};

class StoreEngine {
public:
    virtual ~StoreEngine() = default;
    virtual StoreKind Kind() const = 0;
    virtual Recordset Query(const std::string& sql, const StoreParams& params) = 0;
    virtual void Execute(const std::string& sql, const StoreParams& params) = 0;
    virtual std::unique_ptr<StoreCursor> Stream(const std::string& sql, const StoreParams& params) = 0;
    virtual std::int32_t LastInsertKey() = 0;
    virtual std::int32_t InsertKey(const std::string& insertSql, const StoreParams& params,
                                   std::string_view keyColumn) = 0;
    virtual void Begin() = 0;
    virtual void BeginSnapshot() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() noexcept = 0;
    virtual bool InTransaction() const = 0;
    virtual void* Native() const = 0;  // the engine's own connection handle
    // Several statements at once, without parameters: a schema file's text.
    virtual void RunScript(const std::string& sql) = 0;
    // A copy of the whole store into a new file, taken while others go on writing (a store file
    // only; a server's bank is read in a snapshot instead).
    virtual void BackupTo(const std::filesystem::path& file) = 0;
    // Other sessions' changes to a server bank, as its triggers notify them (BankChanges.h): the
    // descriptor to watch, the connection listening from the first call on (-1 when there is
    // nothing to watch now), and whether news arrived since the last look.
    virtual int ChangesDescriptor() { return -1; }
    virtual bool TakeChanges() { return false; }
    // Pictures kept in the database (a server bank); the program folder's store keeps them in
    // Files/ and refuses these.
    virtual bool HasPicture(std::int32_t pictureNum) = 0;
    virtual std::optional<std::string> ReadPicture(std::int32_t pictureNum) = 0;
    virtual void WritePicture(std::int32_t pictureNum, std::string_view bytes) = 0;
    virtual void DiscardPicture(std::int32_t pictureNum) = 0;
};

// How a store file is opened. ReadOnly: the file is never written, a lock held by a writer fails
// a statement at once, and stop, when given, ends the statement running once it is set. SetUp: an
// empty file of the caller's, never reached through a link, whose tables are not there yet.
struct SqliteOpening {
    enum Mode { ReadWrite, ReadOnly, SetUp } mode = ReadWrite;
    const std::atomic<bool>* stop = nullptr;
};
std::unique_ptr<StoreEngine> OpenSqliteEngine(const std::filesystem::path& file, SqliteOpening how = {});
// setUp: a bank still to be made, whose tables are not looked for.
std::unique_ptr<StoreEngine> OpenPostgresEngine(const std::string& url, bool setUp = false);

// Conversions shared by the engines, as the windows read values.
namespace StoreConvert {
std::int32_t ToLong(std::int64_t n);
std::int32_t ToLong(double d);
std::int32_t ToLong(std::string_view s);
std::string RealText(double d);
[[noreturn]] void NullUsed();
[[noreturn]] void NoSuchColumn();
}  // namespace StoreConvert
