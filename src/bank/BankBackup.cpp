// Backups while teachers keep working: what the bank held at one moment, written as a new program
// folder in a private folder beside the target and renamed into place only when whole.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sstream>
#include <system_error>

#include "bank/BankCommands.h"
#include "bank/BankStatements.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "store/PictureStore.h"
#include "store/StoreConnection.h"

namespace fs = std::filesystem;

namespace Bank {

namespace {

void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + folder.string());
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0) throw std::system_error(err, std::generic_category(), "cannot write " + folder.string());
}

// A server bank: every row and every picture read inside one snapshot, so the copy is the bank
// as one moment left it, whatever others commit meanwhile.
CopyCounts FromServer(const Place& from, const Place& copy, IProgress* progress) {
    std::ostringstream quiet;
    Init(copy, quiet);
    std::unique_ptr<StoreConnection> source = OpenBank(from);
    std::unique_ptr<PictureStore> pictures = PicturesOf(from, *source);
    StoreConnection::Transaction snapshot(*source, StoreConnection::Transaction::Snapshot);
    return CopyInto(*source, *pictures, copy, progress);  // the snapshot is only read, then rolled back
}

// A store file: SQLite's online backup copies it page by page in one read, then the pictures of
// every question it holds come from Files/ (a question is committed only after its picture is
// there, and pictures are never taken away, so each one is found).
CopyCounts FromFile(const Place& from, const Place& copy, IProgress* progress) {
    std::unique_ptr<StoreConnection> source = OpenBank(from);
    try {
        source->BackupTo(copy.storeFile);
    } catch (const StoreError& e) {
        throw Failure("cannot back up " + from.Describe() + ": " + OneLine(e.what()));
    }
    fs::create_directory(copy.PictureFolder());

    CopyCounts counts;
    StoreConnection copied(copy.storeFile);
    std::unique_ptr<PictureStore> sourcePictures = PicturesToReadOf(from, *source);
    std::unique_ptr<PictureStore> copiedPictures = PicturesOf(copy, copied);
    std::vector<std::int32_t> keys;
    WrittenPictures written;
    written.Start(*copiedPictures);
    for (Recordset rs = copied.Query(BankSql::QuestionKeys()); !rs.Eof(); rs.MoveNext())
        keys.push_back(rs.Fields("SOLIndex").AsLong());
    CopyPictures(*sourcePictures, *copiedPictures, keys, written, progress, counts.pictures, counts.questionsWithoutPicture);
    written.Flush();
    counts.assessments = CountRows(copied, "Assessments");
    counts.topics = CountRows(copied, "Topics");
    counts.subtopics = CountRows(copied, "Subtopics");
    counts.questions = static_cast<std::int64_t>(keys.size());
    return counts;
}

}  // namespace

CopyCounts Backup(const Place& from, const fs::path& folder, IProgress* progress) {
    const fs::path target = fs::absolute(folder).lexically_normal();
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    if (fs::exists(status) && !(fs::is_directory(status) && fs::is_empty(target, ec)))
        throw Failure(target.string() + " already exists; a backup goes only into a new or an empty folder");
    if (!target.has_filename()) throw Failure("a backup needs a folder of its own, not " + target.string());
    fs::create_directories(target.parent_path(), ec);
    if (ec) throw Failure("cannot make the folder " + target.parent_path().string() + ": " + ec.message());

    // Written in a private folder beside the target: nothing at the target until it is whole.
    std::string stageName = (target.parent_path() / ("." + target.filename().string() + ".backup-XXXXXX")).string();
    if (!::mkdtemp(stageName.data()))
        throw Failure("cannot make a folder beside " + target.string() + ": " + std::strerror(errno));
    const fs::path stage = stageName;
    struct RemoveStage {
        fs::path path;
        ~RemoveStage() {
            std::error_code ignored;
            if (!path.empty()) fs::remove_all(path, ignored);
        }
    } removeStage{stage};
    ::chmod(stage.c_str(), 0755);

    Place copy;
    copy.storeFile = stage / Paths::kStoreFileName;
    CopyCounts counts;
    try {
        counts = from.server ? FromServer(from, copy, progress) : FromFile(from, copy, progress);
        SyncFolder(copy.PictureFolder());
        SyncFolder(stage);
    } catch (const Failure&) {
        throw;
    } catch (const std::exception& e) {
        throw Failure("the backup of " + from.Describe() + " failed: " + OneLine(e.what()));
    }
    // An empty folder at the target is replaced; anything that appeared there meanwhile is not.
    if (::rename(stage.c_str(), target.c_str()) != 0)
        throw Failure("cannot put the backup at " + target.string() + ": " + std::strerror(errno));
    removeStage.path.clear();
    SyncFolder(target.parent_path());
    return counts;
}

}  // namespace Bank
