#pragma once
// What each store engine (the program folder's SQLite file, a PostgreSQL server) provides to
// StoreConnection. Not for windows: they use StoreConnection and the bank's engines.
#include <cstdint>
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
    // Pictures kept in the database (a server bank); the program folder's store keeps them in
    // Files/ and refuses these.
    virtual bool HasPicture(std::int32_t pictureNum) = 0;
    virtual std::optional<std::string> ReadPicture(std::int32_t pictureNum) = 0;
    virtual void WritePicture(std::int32_t pictureNum, std::string_view bytes) = 0;
    virtual void DiscardPicture(std::int32_t pictureNum) = 0;
};

// readOnly: the file is never written, and a lock held by a writer fails a statement at once.
std::unique_ptr<StoreEngine> OpenSqliteEngine(const std::filesystem::path& file, bool readOnly = false);
std::unique_ptr<StoreEngine> OpenPostgresEngine(const std::string& url);

// Conversions shared by the engines, as the windows read values.
namespace StoreConvert {
std::int32_t ToLong(std::int64_t n);
std::int32_t ToLong(double d);
std::int32_t ToLong(std::string_view s);
std::string RealText(double d);
[[noreturn]] void NullUsed();
[[noreturn]] void NoSuchColumn();
bool EqualNoCase(std::string_view a, std::string_view b);
}  // namespace StoreConvert
