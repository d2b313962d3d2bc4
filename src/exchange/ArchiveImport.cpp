#include "ArchiveImport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "ArchiveText.h"
#include "ExchangeArchive.h"
#include "JpegProbe.h"
#include "Paths.h"
#include "SafeFile.h"
#include "BankWrites.h"
#include "PictureStore.h"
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

bool cArchiveImport::CheckAssessmentName(const std::string& name) { return BankWrites::AssessmentNameFree(name); }

// Every key of the import comes from the insert itself rather than from the table's maximum: the
// same key while this program is the only writer, and still right when another teacher writes to
// a shared bank during the import.
std::int32_t cArchiveImport::AddAssessment(const std::string& name) { return BankWrites::AddAssessment(name); }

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
        rec.NewTopicID = BankWrites::AddTopic(assessmentNum, rec.Topic);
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
        rec.NewSubtopicNum = BankWrites::AddSubtopic(rec.NewTopicID, assessmentNum, rec.Subtopic);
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
    // In the picture folder: replaces a link or a stale file, never writes through it, flushed
    // all at once before the rows that name them are committed. On a server: a row of the
    // import's transaction.
    Pictures().WriteUnflushed(newSOLIndex, bytes);
    picturesWritten_.push_back(newSOLIndex);
}

void cArchiveImport::FlushPictures() { Pictures().FlushWritten(picturesWritten_); }

void cArchiveImport::RemovePicturesWritten() noexcept {
    // A server's pictures go with the transaction that a failure rolls back.
    if (!StoreOnServer()) {
        for (std::int32_t num : picturesWritten_) {
            try {
                Pictures().Discard(num);
            } catch (const std::exception&) {
            }
        }
    }
    picturesWritten_.clear();
}

void cArchiveImport::LoadImportQuestions(std::int32_t assessmentNum, const fs::path& file) {
    ImportQuestions.Clear();
    picturesWritten_.clear();
    try {
        const std::unordered_map<std::string, fs::path> pictures = FilesByFoldedName(file.parent_path());
        // A server keeps its own disk: it refuses what does not fit, and the transaction goes.
        writeBudget_ = StoreOnServer() ? std::numeric_limits<std::uint64_t>::max() : WriteBudget(Paths::PictureFolder(), limits_.minSpareBytes);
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
            rec.NewSOLIndex = BankWrites::AddQuestion({rec.NewTopicID, rec.NewSubtopicNum, assessmentNum, rec.Answer});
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

fs::path cArchiveImport::ArchiveFile(const fs::path& folder, const char* name) {
    const fs::path found = Paths::FindFileNoCase(folder, name);
    return found.empty() ? folder / name : found;
}

void cArchiveImport::LoadRecordFiles(std::int32_t assessmentNum, const fs::path& folder) {
    LoadImportTopics(assessmentNum, ArchiveFile(folder, Exchange::TopicsFile));
    LoadImportSubTopics(assessmentNum, ArchiveFile(folder, Exchange::SubtopicsFile));
    LoadImportQuestions(assessmentNum, ArchiveFile(folder, Exchange::QuestionsFile));
}

// The writes of one import are one transaction, so that they reach the disk together. Left
// unfinished (an exception, a crash) or failing at its end, it leaves none of them behind, and
// the connection is never left inside a transaction that later statements would join and lose.
void cArchiveImport::LoadImportFiles(std::int32_t assessmentNum, const fs::path& folder) {
    picturesWritten_.clear();
    try {
        StoreConnection::Transaction batch(Store());
        try {
            LoadRecordFiles(assessmentNum, folder);
        } catch (const std::exception&) {
            if (!StoreOnServer()) batch.Commit();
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
        StoreConnection::Transaction batch(Store());
        const std::int32_t assessmentNum = AddAssessment(name);
        try {
            LoadRecordFiles(assessmentNum, folder);
        } catch (const std::exception&) {
            // The rows inserted so far stay, hidden with their assessment in the same write, so
            // the assessment is never seen half imported. If the hiding fails, nothing stays.
            // On a server the pictures written are rows of this transaction, which a writer may
            // not delete: the whole import is rolled back instead.
            if (!StoreOnServer()) {
                BankWrites::HideAssessment(assessmentNum);
                batch.Commit();
            }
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
