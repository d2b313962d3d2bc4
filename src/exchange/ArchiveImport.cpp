#include "ArchiveImport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "ArchiveText.h"
#include "ExchangeArchive.h"
#include "JpegProbe.h"
#include "Paths.h"
#include "SafeFile.h"
#include "Statements.h"
#include "StoreConnection.h"

namespace fs = std::filesystem;

std::optional<std::string> cArchiveImport::ReadAssessmentInfo(const fs::path& file) {
    try {
        cRecordReader reader = cRecordReader::Open(file);
        return reader.ReadRecord("T").text;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool cArchiveImport::CheckAssessmentName(const std::string& name) {
    Recordset rs = Store().Query(Sql::AssessmentsNamed(), {StoreValue(name)});
    const bool free = rs.RecordCount() == 0;
    rs.Close();
    return free;
}

// The key comes from the insert itself rather than from the table's maximum (Sql::MaxAssessmentNum
// and its kin): the same key while this program is the only writer, and still right if it is not.
std::int32_t cArchiveImport::AddAssessment(const std::string& name) {
    Store().Execute(Sql::InsertAssessment(), {StoreValue(name)});
    return Store().LastInsertKey();
}

void cArchiveImport::LoadImportTopics(std::int32_t assessmentNum, const fs::path& file) {
    ImportTopics.Clear();
    cRecordReader reader = cRecordReader::Open(file);
    std::int32_t count = 0;
    while (!reader.Eof()) {
        cRecord in = reader.ReadRecord("NT");
        ImportTopicRec rec;
        rec.OldTopicID = in.numbers[0];
        rec.Topic = std::move(in.text);
        rec.AssessmentNum = assessmentNum;
        Store().Execute(Sql::InsertTopic(assessmentNum), {StoreValue(rec.Topic)});
        rec.NewTopicID = Store().LastInsertKey();
        ImportTopics.Append(std::move(rec));
        ++count;
    }
    TopicsImported = count;
}

void cArchiveImport::LoadImportSubTopics(std::int32_t assessmentNum, const fs::path& file) {
    ImportSubtopics.Clear();
    cRecordReader reader = cRecordReader::Open(file);
    std::int32_t count = 0;
    while (!reader.Eof()) {
        cRecord in = reader.ReadRecord("NTN");
        ImportSubtopicRec rec;
        rec.OldTopicID = in.numbers[0];
        rec.Subtopic = std::move(in.text);
        rec.OldSubtopicNum = in.numbers[1];
        rec.AssessmentNum = assessmentNum;
        rec.NewTopicID = GetNewTopicID(rec.OldTopicID);
        Store().Execute(Sql::InsertSubtopic(rec.NewTopicID, assessmentNum), {StoreValue(rec.Subtopic)});
        rec.NewSubtopicNum = Store().LastInsertKey();
        ImportSubtopics.Append(std::move(rec));
        ++count;
    }
    SubtopicsImported = count;
}

namespace {

std::string LowerAscii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The plain files of a folder by their names without regard to case, listed once.
std::unordered_map<std::string, fs::path> FilesByFoldedName(const fs::path& folder) {
    std::unordered_map<std::string, fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kindError;
        if (!it->is_regular_file(kindError) || it->is_symlink(kindError)) continue;
        files.emplace(LowerAscii(it->path().filename().string()), it->path());
    }
    return files;
}

// What the import may write on the disk of folder, leaving a twentieth of the disk (and at least
// minSpare) free.
std::uint64_t WriteBudget(const fs::path& folder, std::uint64_t minSpare) {
    struct statvfs vfs {};
    if (::statvfs(folder.c_str(), &vfs) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot read the free space of " + folder.string());
    const std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    const std::uint64_t free = static_cast<std::uint64_t>(vfs.f_bavail) * unit;
    const std::uint64_t spare = std::max<std::uint64_t>(minSpare, static_cast<std::uint64_t>(vfs.f_blocks) * unit / 20);
    return free > spare ? free - spare : 0;
}

// A whole plain file, refused when larger than maxBytes; never through a link.
std::string ReadPicture(const fs::path& file, std::uint64_t maxBytes) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + file.string());
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw std::runtime_error(file.filename().string() + " is not a plain file");
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
        throw std::runtime_error(file.filename().string() + " is too large for a picture");
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("cannot read " + file.string());
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

}  // namespace

void cArchiveImport::CopyPicture(const fs::path& source, std::int32_t newSOLIndex) {
    const std::string bytes = ReadPicture(source, limits_.maxPictureBytes);
    const JpegProbe::Result probe =
        JpegProbe::ProbeBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (!probe.ok) throw std::runtime_error(source.filename().string() + " is not a JPEG picture: " + probe.error);
    if (bytes.size() > writeBudget_) throw std::runtime_error("not enough space left for the pictures");
    writeBudget_ -= bytes.size();
    const fs::path target = Paths::NewPictureFile(newSOLIndex);
    // Replaces a link or a stale file, never writes through it. Flushed all at once before the
    // rows that name them are committed.
    SafeFile::WriteAtomicallyUnflushed(target, bytes);
    picturesWritten_.push_back(target);
}

void cArchiveImport::FlushPictures() {
    SafeFile::FlushFiles(picturesWritten_);
}

void cArchiveImport::RemovePicturesWritten() noexcept {
    for (const fs::path& p : picturesWritten_) ::unlink(p.c_str());
    picturesWritten_.clear();
}

void cArchiveImport::LoadImportQuestions(std::int32_t assessmentNum, const fs::path& file) {
    ImportQuestions.Clear();
    picturesWritten_.clear();
    try {
        const std::unordered_map<std::string, fs::path> pictures = FilesByFoldedName(file.parent_path());
        writeBudget_ = WriteBudget(Paths::PictureFolder(), limits_.minSpareBytes);
        cRecordReader reader = cRecordReader::Open(file);
        std::int32_t count = 0;
        while (!reader.Eof()) {
            cRecord in = reader.ReadRecord("NNTN");
            ImportQuestionRec rec;
            rec.OldSOLIndex = in.numbers[0];
            rec.OldTopicID = in.numbers[1];
            rec.Answer = std::move(in.text);
            rec.OldSubtopicNum = in.numbers[2];
            rec.AssessmentNum = assessmentNum;
            rec.NewTopicID = GetNewTopicID(rec.OldTopicID);
            rec.NewSubtopicNum = GetNewSubTopicID(rec.OldSubtopicNum);
            Store().Execute(Sql::InsertQuestion(rec.NewTopicID, assessmentNum, rec.NewSubtopicNum),
                            {StoreValue(rec.Answer)});
            rec.NewSOLIndex = Store().LastInsertKey();
            const std::int32_t oldSOLIndex = rec.OldSOLIndex;
            const std::int32_t newSOLIndex = rec.NewSOLIndex;
            ImportQuestions.Append(std::move(rec));
            ++count;

            const std::string entry = Exchange::PictureEntryName(oldSOLIndex);
            const auto picture = pictures.find(LowerAscii(entry));
            if (picture == pictures.end()) throw std::runtime_error("Picture missing: " + entry);
            CopyPicture(picture->second, newSOLIndex);
        }
        QuestionsImported = count;
    } catch (...) {
        RemovePicturesWritten();
        throw;
    }
}

namespace {
// Groups the writes of one import into one write to disk. Left unfinished (an exception, a crash)
// or failing at its end, it leaves none of them behind: a failed write to disk must not leave
// the connection inside a transaction that later statements would join and lose.
class StoreBatch {
public:
    StoreBatch() { Store().Execute(Sql::BeginBatch()); }
    ~StoreBatch() {
        if (open_) Rollback();
    }
    void Commit() {
        open_ = false;
        try {
            Store().Execute(Sql::CommitBatch());
        } catch (const std::exception&) {
            Rollback();
            throw;
        }
    }

private:
    static void Rollback() {
        try {
            Store().Execute(Sql::RollbackBatch());
        } catch (const std::exception&) {  // the engine may have ended it already
        }
    }
    bool open_ = true;
};
}  // namespace

fs::path cArchiveImport::ArchiveFile(const fs::path& folder, const char* name) {
    const fs::path found = Paths::FindFileNoCase(folder, name);
    return found.empty() ? folder / name : found;
}

void cArchiveImport::LoadRecordFiles(std::int32_t assessmentNum, const fs::path& folder) {
    LoadImportTopics(assessmentNum, ArchiveFile(folder, Exchange::TopicsFile));
    LoadImportSubTopics(assessmentNum, ArchiveFile(folder, Exchange::SubtopicsFile));
    LoadImportQuestions(assessmentNum, ArchiveFile(folder, Exchange::QuestionsFile));
}

void cArchiveImport::LoadImportFiles(std::int32_t assessmentNum, const fs::path& folder) {
    picturesWritten_.clear();
    try {
        StoreBatch batch;
        try {
            LoadRecordFiles(assessmentNum, folder);
        } catch (const std::exception&) {
            batch.Commit();
            throw;
        }
        FlushPictures();
        batch.Commit();
    } catch (...) {
        RemovePicturesWritten();
        throw;
    }
}

std::int32_t cArchiveImport::ImportAssessment(const std::string& name, const fs::path& folder) {
    picturesWritten_.clear();
    try {
        StoreBatch batch;
        const std::int32_t assessmentNum = AddAssessment(name);
        try {
            LoadRecordFiles(assessmentNum, folder);
        } catch (const std::exception&) {
            // The rows inserted so far stay, hidden with their assessment in the same write, so
            // the assessment is never seen half imported. If the hiding fails, nothing stays.
            Store().Execute(Sql::DeleteAssessment(assessmentNum));
            batch.Commit();
            throw;
        }
        FlushPictures();
        batch.Commit();
        return assessmentNum;
    } catch (...) {
        RemovePicturesWritten();  // no question shown has them; a failed commit shows none at all
        throw;
    }
}

std::int32_t cArchiveImport::GetNewTopicID(std::int32_t oldTopicID) const {
    std::int32_t result = 0;
    for (const ImportTopicRec& t : ImportTopics)
        if (t.OldTopicID == oldTopicID) result = t.NewTopicID;
    return result;
}

std::int32_t cArchiveImport::GetNewSubTopicID(std::int32_t oldSubtopicNum) const {
    std::int32_t result = 0;
    for (const ImportSubtopicRec& s : ImportSubtopics)
        if (s.OldSubtopicNum == oldSubtopicNum) result = s.NewSubtopicNum;
    return result;
}
