// Setting up a new bank: the schema the tool was built with, run on a server inside one
// transaction, or made into a new store file that is renamed into place only when whole.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include "bank/BankCommands.h"
#include "bank/BankStatements.h"
#include "BankSchema.h"
#include "platform/qt/ProgramFolderResolver.h"
#include "platform/SafeFile.h"
#include "store/ChangeRecord.h"
#include "store/Statements.h"
#include "store/StoreAddress.h"
#include "store/StoreConnection.h"

namespace fs = std::filesystem;

namespace Bank {

namespace {

// The first value of a query's first row; empty for none or Null.
std::string FirstValue(StoreConnection& conn, const std::string& sql) {
    Recordset rs = conn.Query(sql);
    return rs.Eof() || rs.Fields(std::size_t{0}).IsNull() ? std::string() : rs.Fields(std::size_t{0}).AsString();
}

void InitServer(const Place& place, std::ostream& out) {
    std::unique_ptr<StoreConnection> conn;
    try {
        // The password is asked for as the program asks, three tries in all.
        conn = StoreConnection::OpenToSetUp(place.url);
    } catch (const StoreError& e) {
        throw Failure("cannot connect to " + StoreAddress::Masked(place.url) + ": " + OneLine(e.what()));
    }
    try {
        StoreConnection::Transaction tx(*conn);  // a failure on the way out rolls it back
        conn->Query(Sql::SetupLock());
        const std::string schema = FirstValue(*conn, BankSql::CurrentSchema());
        if (schema.empty())
            throw Failure("the connection to " + place.Describe() +
                          " has no schema to make the bank in (see its search_path)");
        const std::string existing = FirstValue(*conn, BankSql::BankTablesPresent());
        if (existing == "assessments, history, pictures, questions, subtopics, topics" &&
            !conn->Query(Sql::ChangeRecordComplete()).Fields("complete").AsBool()) {
            // A bank made before the record of changes: it gets the record, and nothing else changes.
            conn->Execute(Sql::QuietNotices());
            conn->RunScript(ChangeRecord::SchemaPart());
            tx.Commit();
            out << "Added the record of changes to the bank at " << place.Describe() << " (schema " << schema
                << "); its rows are as they were.\n";
            return;
        }
        if (!existing.empty())
            throw Failure("the bank at " + place.Describe() + " is already set up (schema " + schema + " has " +
                          existing + "); nothing was changed");
        conn->RunScript(BankSchema::kServer);
        conn->Execute(BankSql::GrantSchemaToReaders());
        tx.Commit();
        out << "Set up the bank at " << place.Describe() << " (schema " << schema
            << "); make teachers' login roles members of quizloom_reader or quizloom_writer.\n";
    } catch (const StoreError& e) {
        throw Failure(OneLine(e.what()));
    }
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
    try {
        StoreConnection::OpenToSetUp(temp.string())->RunScript(BankSchema::kProgramFolder);
    } catch (const StoreError& e) {
        throw Failure("cannot make the store " + temp.string() + ": " + OneLine(e.what()));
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
