#include "exchange/ExchangeArchive.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "exchange/ArchiveText.h"
#include "platform/SafeFile.h"

namespace fs = std::filesystem;

namespace Exchange {

namespace {
// A folder is made under the first name, locked, and only then renamed to the second, which is
// the one a sweep looks at: a sweep can never take a folder between its making and its locking.
constexpr const char* kNewPrefix = ".quizloom-export-new.";
constexpr const char* kLivePrefix = ".quizloom-export.";
// A folder still under its first name is left for this long before it counts as abandoned.
constexpr auto kNewFolderGrace = std::chrono::minutes(10);

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

[[noreturn]] void Throw(int err, const std::string& what) {
    throw std::system_error(err, std::generic_category(), what);
}

// The folder's lock when no live run holds it: the descriptor (to close after removing), or -1.
int LockIfAbandoned(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void Save(const fs::path& file, const cRecordWriter& w) { SafeFile::WriteAtomically(file, w.Bytes()); }
}  // namespace

std::string PictureEntryName(std::int32_t solIndex) { return std::to_string(solIndex) + ".jpg"; }

void WriteTopics(const std::filesystem::path& file, const OneBasedList<TopicRec>& topics) {
    cRecordWriter w;
    for (const TopicRec& t : topics) {
        w.Number(t.TopicID);
        w.Text(t.Topic);
        w.EndRecord();
    }
    Save(file, w);
}

void WriteSubtopics(const std::filesystem::path& file, const OneBasedList<SubtopicRec>& subtopics) {
    cRecordWriter w;
    for (const SubtopicRec& s : subtopics) {
        w.Number(s.TopicID);
        w.Text(s.Subtopic);
        w.Number(s.SubtopicNum);
        w.EndRecord();
    }
    Save(file, w);
}

void WriteQuestions(const std::filesystem::path& file, const OneBasedList<QuestionRec>& questions) {
    cRecordWriter w;
    for (const QuestionRec& q : questions) {
        w.Number(q.SOLIndex);
        w.Number(q.TopicID);
        w.Text(q.Answer);
        w.Number(q.SubtopicNum);
        w.EndRecord();
    }
    Save(file, w);
}

void WriteAssessmentInfo(const std::filesystem::path& file, const std::string& assessmentName) {
    cRecordWriter w;
    w.Text(assessmentName);
    w.EndRecord();
    Save(file, w);
}

bool IsWriteError(int errorNumber) {
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EROFS:
    case EACCES:
    case EPERM:
    case EIO:
        return true;
    default:
        return false;
    }
}

bool IsWriteError(const std::error_code& error) {
    return error.category() == std::generic_category() || error.category() == std::system_category()
               ? IsWriteError(error.value())
               : false;
}

PrivateFolder::PrivateFolder(const fs::path& parent) {
    RemoveStale(parent);
    std::string made = (parent / (std::string(kNewPrefix) + "XXXXXX")).string();
    if (!::mkdtemp(made.data())) Throw(errno, "cannot make a working folder in " + parent.string());
    lockFd_ = ::open(made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX) != 0) {
        const int err = errno;
        if (lockFd_ >= 0) ::close(lockFd_);
        ::rmdir(made.c_str());
        Throw(err, "cannot lock " + made);
    }
    const std::string suffix = made.substr(made.size() - 6);
    const fs::path live = parent / (std::string(kLivePrefix) + suffix);
    if (::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, live.c_str(), RENAME_NOREPLACE) != 0) {
        const int err = errno;
        ::rmdir(made.c_str());
        ::close(lockFd_);
        Throw(err, "cannot name " + live.string());
    }
    path_ = live;
}

PrivateFolder::~PrivateFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
    ::close(lockFd_);
}

bool PrivateFolder::IsPrivateFolderName(const std::string& name) {
    return StartsWith(name, kLivePrefix) || StartsWith(name, kNewPrefix);
}

void PrivateFolder::RemoveStale(const fs::path& parent) {
    std::error_code ec;
    std::vector<fs::path> candidates;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kindError;
        if (IsPrivateFolderName(it->path().filename().string()) && !it->is_symlink(kindError) &&
            it->is_directory(kindError))
            candidates.push_back(it->path());
    }
    for (const fs::path& folder : candidates) {
        if (StartsWith(folder.filename().string(), kNewPrefix)) {
            const auto age = fs::file_time_type::clock::now() - fs::last_write_time(folder, ec);
            if (ec || age < kNewFolderGrace) continue;
        }
        const int fd = LockIfAbandoned(folder);
        if (fd < 0) continue;
        fs::remove_all(folder, ec);
        ::close(fd);
    }
}

}  // namespace Exchange
