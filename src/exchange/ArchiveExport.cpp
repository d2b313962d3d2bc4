#include "exchange/ArchiveExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "exchange/ExactTexts.h"
#include "exchange/ExchangeArchive.h"
#include "platform/Paths.h"
#include "platform/Processors.h"
#include "platform/SafeFile.h"
#include "store/PictureStore.h"

namespace fs = std::filesystem;

namespace Exchange {

namespace {

// The whole file behind fd, when it reads to the size fstat gave.
bool ReadWhole(int fd, std::uint64_t size, std::string& bytes) {
    bytes.assign(static_cast<std::size_t>(size), '\0');
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::uint64_t SizeOf(const fs::path& file) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

}  // namespace

// A picture of Files/ as it was checked: the name of the file read then and what fstat told of
// it, kept small (a bank may have a million of them).
struct ArchiveExport::CheckedPicture {
    std::int32_t solIndex = 0;
    std::string name;  // in the picture folder
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified = 0, changed = 0;  // in nanoseconds

    static std::int64_t Nanoseconds(const struct timespec& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    CheckedPicture() = default;
    CheckedPicture(std::int32_t sol, const fs::path& file, const struct stat& st)
        : solIndex(sol), name(file.filename().string()), device(st.st_dev), inode(st.st_ino),
          size(static_cast<std::uint64_t>(st.st_size)), modified(Nanoseconds(st.st_mtim)), changed(Nanoseconds(st.st_ctim)) {}
    bool Is(const struct stat& st) const {
        return device == st.st_dev && inode == st.st_ino && size == static_cast<std::uint64_t>(st.st_size) &&
               modified == Nanoseconds(st.st_mtim) && changed == Nanoseconds(st.st_ctim);
    }
};

ArchiveExport::ArchiveExport(std::string assessmentName, const OneBasedList<TopicRec>& topics,
                             const OneBasedList<SubtopicRec>& subtopics, const OneBasedList<QuestionRec>& questions,
                             fs::path workFolder)
    : name_(std::move(assessmentName)), topics_(topics), subtopics_(subtopics), questions_(questions),
      work_(std::move(workFolder)) {}

ArchiveExport::~ArchiveExport() = default;

ArchiveExport::Problem ArchiveExport::Prepare() {
    entries_.clear();
    pictures_.clear();
    WriteTopics(work_ / TopicsFile, topics_);
    WriteSubtopics(work_ / SubtopicsFile, subtopics_);
    WriteQuestions(work_ / QuestionsFile, questions_);
    WriteAssessmentInfo(work_ / AssessmentInfoFile, name_);
    exactTexts_ = WriteExactTexts(work_, topics_, subtopics_, questions_, name_);

    // What an import would refuse for its size alone is never written, and is told before the
    // pictures are read.
    std::vector<fs::path> texts;
    for (const char* name : {TopicsFile, SubtopicsFile, QuestionsFile, AssessmentInfoFile}) texts.push_back(work_ / name);
    if (!exactTexts_.empty()) texts.push_back(exactTexts_);
    const std::uint64_t entries = texts.size() + static_cast<std::uint64_t>(questions_.UBound());
    if (entries > limits_.maxEntries)
        return {Problem::Kind::TooLarge, std::to_string(entries) + " files, more than the " +
                                             std::to_string(limits_.maxEntries) + " an export file may hold"};
    std::uint64_t total = 0;
    for (const fs::path& text : texts) {
        const std::uint64_t size = SizeOf(text);
        if (size > limits_.maxEntryBytes)
            return {Problem::Kind::TooLarge, text.filename().string() + " of " + std::to_string(size) +
                                                 " bytes, more than the " + std::to_string(limits_.maxEntryBytes) +
                                                 " one file of an export file may have"};
        total += size;
    }

    for (std::size_t i = 0; i < 4; ++i) entries_.push_back({texts[i].filename().string(), texts[i], {}, 0});
    const Problem problem = Pictures().FilesFolder() ? CheckFolderPictures() : CheckServerPictures();
    if (problem) return problem;
    if (!exactTexts_.empty()) entries_.push_back({ExactTextsFile, exactTexts_, {}, 0});  // after the pictures
    for (std::size_t i = 4; i < entries_.size(); ++i) total += SizeOf(entries_[i].file);
    for (const CheckedPicture& picture : pictures_) total += picture.size;
    if (total > limits_.maxTotalBytes)
        return {Problem::Kind::TooLarge, std::to_string(total) + " bytes in all, more than the " +
                                             std::to_string(limits_.maxTotalBytes) + " an export file may hold"};
    return {};
}

ArchiveExport::Problem ArchiveExport::CheckFolderPictures() {
    const std::size_t n = static_cast<std::size_t>(questions_.UBound());
    pictures_.assign(n, CheckedPicture{});
    std::mutex problemsMutex;
    std::map<std::size_t, std::string> problems;  // by position in the list
    // Several pictures are checked at once, and the first question in list order with a problem
    // is the one told: a worker stops at the first problem found so far, the pictures before it
    // are all checked.
    std::atomic<std::size_t> next{0}, firstBad{n};
    auto check = [&] {
        for (std::size_t i; (i = next++) < n && i < firstBad.load();) {
            const std::int32_t solIndex = questions_[static_cast<std::int32_t>(i + 1)].SOLIndex;
            PictureToPack picture = ReadPictureToPack(solIndex, false);
            if (picture.problem.empty()) {
                pictures_[i] = CheckedPicture(solIndex, picture.file, picture.identity);
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(problemsMutex);
                problems[i] = std::move(picture.problem);
            }
            for (std::size_t seen = firstBad.load(); i < seen && !firstBad.compare_exchange_weak(seen, i);) {
            }
        }
    };
    const std::size_t threads = std::min<std::size_t>({static_cast<std::size_t>(std::max(1, Processors::Usable())), 8, n});
    std::vector<std::thread> workers;
    for (std::size_t t = 1; t < threads; ++t) workers.emplace_back(check);
    check();
    for (std::thread& t : workers) t.join();
    if (firstBad < n) {
        const std::string why = problems[firstBad];
        pictures_.clear();
        return {Problem::Kind::Picture, why};
    }
    return {};
}

ArchiveExport::Problem ArchiveExport::CheckServerPictures() {
    // One at a time through the store's connection; each picture read once and kept, unflushed,
    // in the private folder until it is packed.
    for (const QuestionRec& q : questions_) {
        PictureToPack picture = ReadPictureToPack(q.SOLIndex);
        if (!picture.problem.empty()) return {Problem::Kind::Picture, picture.problem};
        const fs::path copy = work_ / PictureEntryName(q.SOLIndex);
        SafeFile::WriteAtomicallyUnflushed(copy, picture.bytes);
        entries_.push_back({copy.filename().string(), copy, {}, 0});
    }
    return {};
}

std::string ArchiveExport::ReadChecked(std::size_t k, std::string& bytes, std::time_t& mtime) const {
    const CheckedPicture& checked = pictures_[k];
    const fs::path file = Paths::PictureFolder() / checked.name;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        const bool same = ::fstat(fd, &st) == 0 && checked.Is(st) &&
                          ReadWhole(fd, static_cast<std::uint64_t>(st.st_size), bytes);
        ::close(fd);
        if (same) {
            mtime = st.st_mtime;
            return {};
        }
    }
    // Not the file checked (saved again meanwhile, or gone): checked again as it is now.
    PictureToPack again = ReadPictureToPack(checked.solIndex);
    if (!again.problem.empty()) return again.problem;
    bytes = std::move(again.bytes);
    mtime = again.identity.st_mtime;
    return {};
}

// What is packed, in archive order: the four record files, the pictures of Files/ (read as they
// were checked, and named by the question), then the rest of the files (a server's pictures as
// copied, the exact texts).
class ArchiveExport::PackedEntries final : public IZipEntries {
public:
    explicit PackedEntries(const ArchiveExport& exporter) : x_(exporter) {}
    std::size_t Count() const override { return x_.entries_.size() + x_.pictures_.size(); }
    std::string Name(std::size_t i) const override {
        if (const std::size_t k = Picture(i); k != kNone) return PictureEntryName(x_.pictures_[k].solIndex);
        return x_.entries_[FileEntry(i)].name;
    }
    const fs::path* File(std::size_t i) const override {
        return Picture(i) == kNone ? &x_.entries_[FileEntry(i)].file : nullptr;
    }
    std::string Read(std::size_t i, std::string& bytes, std::time_t& mtime) const override {
        return x_.ReadChecked(Picture(i), bytes, mtime);
    }
    std::uint64_t SizeHint(std::size_t i) const override {
        const std::size_t k = Picture(i);
        return k == kNone ? 0 : x_.pictures_[k].size;
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    static constexpr std::size_t kRecordFiles = 4;
    std::size_t Picture(std::size_t i) const {
        return i >= kRecordFiles && i - kRecordFiles < x_.pictures_.size() ? i - kRecordFiles : kNone;
    }
    std::size_t FileEntry(std::size_t i) const { return i < kRecordFiles ? i : i - x_.pictures_.size(); }
    const ArchiveExport& x_;
};

void ArchiveExport::Pack(const fs::path& archive, IZipProgress& progress) {
    cZip zip;
    zip.ZipFileName(archive);
    zip.PackFolder(work_);
    zip.AddEntriesToZip(PackedEntries(*this), progress);
}

}  // namespace Exchange
