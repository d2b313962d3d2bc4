#include "exchange/ArchiveImport.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <condition_variable>
#include <functional>
#include <optional>
#include <memory>
#include <mutex>
#include <thread>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include "exchange/ArchiveLimits.h"
#include "exchange/ArchiveText.h"
#include "exchange/ExchangeArchive.h"
#include "exchange/ImportTransaction.h"
#include "platform/AsciiCase.h"
#include "platform/JpegProbe.h"
#include "platform/PictureMark.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "platform/Processors.h"
#include "platform/SafeFile.h"
#include "store/BankWrites.h"
#include "store/PictureStore.h"
#include "store/StoreConnection.h"
#include "store/StoreText.h"
#include "platform/Tr.h"

namespace fs = std::filesystem;

std::optional<std::string> cArchiveImport::ReadAssessmentInfo(const fs::path& file) {
    try {
        cRecordReader reader = cRecordReader::Open(file);
        std::string name = reader.ReadRecord("T").text;
        Exchange::ArchiveTexts texts = Exchange::ReadExactTexts(file.parent_path(), Limits{}.maxTextsBytes);
        if (texts.use == Exchange::ArchiveTexts::Use::Exact) name = std::move(texts.assessmentName);
        return StoreText::WithoutNul(name);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

const Exchange::ArchiveTexts& cArchiveImport::TextsFor(const fs::path& folder) {
    if (!textsRead_ || folder != textsFolder_) {
        texts_ = Exchange::ReadExactTexts(folder, limits_.maxTextsBytes);
        textsFolder_ = folder;
        textsRead_ = true;
    }
    return texts_;
}

cRecordReader cArchiveImport::OpenRecords(const fs::path& file, std::vector<std::string> Exchange::ArchiveTexts::*texts) {
    cRecordReader reader = cRecordReader::Open(file);
    const Exchange::ArchiveTexts& exact = TextsFor(file.parent_path());
    if (exact.use == Exchange::ArchiveTexts::Use::Exact) reader.UseTexts(exact.*texts);
    return reader;
}

bool cArchiveImport::CheckAssessmentName(const std::string& name) { return BankWrites::AssessmentNameFree(name); }

// Every key of the import comes from the insert itself rather than from the table's maximum: the
// same key while this program is the only writer, and still right when another teacher writes to
// a shared bank during the import.
std::int32_t cArchiveImport::AddAssessment(const std::string& name) { return BankWrites::AddAssessment(name); }

namespace {
// A text of a record as the bank keeps it; counts it when it loses NUL characters.
std::string Stored(std::string text, std::int32_t& nulTexts) {
    if (!StoreText::HasNul(text)) return text;
    ++nulTexts;
    return StoreText::WithoutNul(text);
}
}  // namespace

void cArchiveImport::StartMadeRows(std::int32_t assessmentNum) {
    madeIn_ = assessmentNum;
    unfiledTopic_ = 0;
    madeSubtopics_.clear();
}

std::int32_t cArchiveImport::UnfiledTopicID(std::int32_t assessmentNum) {
    if (madeIn_ != assessmentNum) StartMadeRows(assessmentNum);
    if (unfiledTopic_ == 0) unfiledTopic_ = BankWrites::AddTopic(assessmentNum, Tr::Of("cArchiveImport", UnfiledTopic));
    return unfiledTopic_;
}

std::int32_t cArchiveImport::MadeSubtopic(std::int32_t topicID, std::int32_t assessmentNum) {
    if (madeIn_ != assessmentNum) StartMadeRows(assessmentNum);
    std::int32_t& made = madeSubtopics_[topicID];
    if (made == 0)
        made = BankWrites::AddSubtopic(
            topicID, assessmentNum,
            Tr::Of("cArchiveImport", topicID == unfiledTopic_ ? TopicMissingSubtopic : SubtopicMissingSubtopic));
    return made;
}

void cArchiveImport::LoadImportTopics(std::int32_t assessmentNum, const fs::path& file) {
    ImportTopics.Clear();
    nulTopics_ = 0;
    StartMadeRows(assessmentNum);  // a new import: nothing made for it yet
    cRecordReader reader = OpenRecords(file, &Exchange::ArchiveTexts::topics);
    std::int32_t count = 0;
    while (!reader.Eof()) {
        cRecord in = reader.ReadRecord("NT");
        ImportTopicRec rec;
        rec.OldTopicID = in.numbers[0];
        rec.Topic = Stored(std::move(in.text), nulTopics_);
        rec.AssessmentNum = assessmentNum;
        rec.NewTopicID = BankWrites::AddTopic(assessmentNum, rec.Topic);
        ImportTopics.Append(std::move(rec));
        ++count;
        Progress::Poll(progress_);
    }
    TopicsImported = count;
}

void cArchiveImport::LoadImportSubTopics(std::int32_t assessmentNum, const fs::path& file) {
    ImportSubtopics.Clear();
    nulSubtopics_ = 0;
    SubtopicsWithoutTopic = 0;
    cRecordReader reader = OpenRecords(file, &Exchange::ArchiveTexts::subtopics);
    std::int32_t count = 0;
    while (!reader.Eof()) {
        cRecord in = reader.ReadRecord("NTN");
        ImportSubtopicRec rec;
        rec.OldTopicID = in.numbers[0];
        rec.Subtopic = Stored(std::move(in.text), nulSubtopics_);
        rec.OldSubtopicNum = in.numbers[1];
        rec.AssessmentNum = assessmentNum;
        if (const ImportTopicRec* topic = FindTopic(rec.OldTopicID)) {
            rec.NewTopicID = topic->NewTopicID;
        } else {
            rec.NewTopicID = UnfiledTopicID(assessmentNum);
            ++SubtopicsWithoutTopic;
        }
        rec.NewSubtopicNum = BankWrites::AddSubtopic(rec.NewTopicID, assessmentNum, rec.Subtopic);
        ImportSubtopics.Append(std::move(rec));
        ++count;
        Progress::Poll(progress_);
    }
    SubtopicsImported = count;
}

namespace {

// The names of the plain files of a folder, each name once: in the order of their names without
// regard to case, of names that differ only in case the first the folder lists. Only the names
// are kept, for an unpacked archive may hold a million.
class FilesByFoldedName {
public:
    explicit FilesByFoldedName(const fs::path& folder) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code kindError;
            if (!it->is_regular_file(kindError) || it->is_symlink(kindError)) continue;
            names_.push_back(it->path().filename().string());
        }
        std::stable_sort(names_.begin(), names_.end(), Less);
        names_.erase(std::unique(names_.begin(), names_.end(), [](const std::string& a, const std::string& b) {
                         return AsciiCase::Equal(a, b);
                     }),
                     names_.end());
        names_.shrink_to_fit();
    }
    // The file of that name without regard to case; nullptr when there is none.
    const std::string* Find(std::string_view name) const {
        const auto it = std::lower_bound(names_.begin(), names_.end(), name, Less);
        return it != names_.end() && AsciiCase::Equal(*it, name) ? &*it : nullptr;
    }
    std::size_t Size() const { return names_.size(); }
    std::size_t IndexOf(const std::string* name) const { return static_cast<std::size_t>(name - names_.data()); }

private:
    static bool Less(std::string_view a, std::string_view b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<unsigned char>(AsciiCase::Lower(x)) < static_cast<unsigned char>(AsciiCase::Lower(y));
        });
    }
    std::vector<std::string> names_;
};

// A whole plain file, refused when larger than maxBytes; never through a link. Its identity goes
// to *st.
std::string ReadPicture(const fs::path& file, std::uint64_t maxBytes, struct stat* st) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw std::system_error(error, std::generic_category(), Tr("cArchiveImport", "cannot open %1")(file));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode))
        throw std::runtime_error(Tr("cArchiveImport", "%1 is not a plain file")(file.filename()));
    if (static_cast<std::uint64_t>(st->st_size) > maxBytes)
        throw std::runtime_error(Tr("cArchiveImport", "%1 is too large for a picture")(file.filename()));
    std::string bytes(static_cast<std::size_t>(st->st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error(Tr("cArchiveImport", "cannot read %1")(file));
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

// Reads and checks a picture; throws when it is no clean JPEG picture.
std::string CheckedPicture(const fs::path& file, std::uint64_t maxBytes, struct stat* st) {
    std::string bytes = ReadPicture(file, maxBytes, st);
    const JpegProbe::Result probe = JpegProbe::ProbeBytes(bytes);
    if (probe.tooLarge)
        throw std::runtime_error(Tr("cArchiveImport", "%1 is too large: %2")(file.filename(), probe.error));
    if (!probe.ok)
        throw std::runtime_error(Tr("cArchiveImport", "%1 is not a JPEG picture: %2")(file.filename(), probe.error));
    return bytes;
}

struct PictureJob {
    // The name of the picture's file in the unpacked archive's folder, in the folder's list
    // (FilesByFoldedName, which outlives the jobs); nullptr: the picture is missing, the writer
    // says so. Not a path, nor a copy of the name: an import may have a million of them.
    const std::string* name = nullptr;
    bool keepBytes = false;
};

unsigned WorkerCount() {
    const int usable = Processors::Usable();
    return static_cast<unsigned>(std::clamp(usable, 1, 8));
}

}  // namespace

// Reads and decodes the pictures of an import on worker threads, a few ahead of the writer and in
// the order it takes them, so that the decoding, the bulk of an import's work, runs beside the
// row inserts and on every processor. The writer either waits for each picture's verdict (and
// its bytes when it has to copy it) and places it itself, or, where the store takes pictures from
// any thread, hands each job its new key and the worker places the picture too (a placer), so
// that the writer only inserts rows.
class cArchiveImport::PictureChecker {
public:
    using Job = PictureJob;
    struct Verdict {
        bool ok = false;
        std::string error;
        std::string bytes;  // only for a job that keeps them
        struct stat st {};
        PictureMark::Mark mark;  // of the bytes checked
    };
    // Puts a checked picture in place as the picture of key; throws on failure.
    using Placer = std::function<void(const Job&, Verdict&, std::int32_t key)>;

    PictureChecker(fs::path folder, std::vector<Job> jobs, std::uint64_t maxBytes, Placer place = {})
        : folder_(std::move(folder)), jobs_(std::move(jobs)), verdicts_(jobs_.size()), done_(jobs_.size(), false),
          keys_(place ? jobs_.size() : 0, kNoKey), maxBytes_(maxBytes), place_(std::move(place)) {
        const unsigned threads = std::min<std::size_t>(WorkerCount(), std::max<std::size_t>(1, jobs_.size()));
        window_ = 4u * threads;
        for (unsigned t = 0; t < threads; ++t) workers_.emplace_back([this] { Work(); });
    }
    // Stops the workers after the job each is at: nothing is placed once this returns.
    ~PictureChecker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : workers_) t.join();
    }
    PictureChecker(const PictureChecker&) = delete;
    PictureChecker& operator=(const PictureChecker&) = delete;

    std::size_t Size() const { return jobs_.size(); }
    const Job& JobAt(std::size_t i) const { return jobs_[i]; }
    fs::path SourceOf(const Job& job) const { return folder_ / *job.name; }
    bool Places() const { return static_cast<bool>(place_); }

    // Without a placer: waits for job i; what it returns stays until the next call.
    Verdict& Wait(std::size_t i) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (i > 0) verdicts_[i - 1].reset();  // the writer is done with the one before
        taken_ = i;
        changed_.notify_all();
        changed_.wait(lock, [&] { return done_[i]; });
        return *verdicts_[i];
    }

    // With a placer: job i's picture becomes the picture of key.
    void Assign(std::size_t i, std::int32_t key) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            keys_[i] = key;
            taken_ = i;
        }
        changed_.notify_all();
    }

    // With a placer: waits until jobs [0, n) are done; the error of the first that failed, in
    // the order of the records, or nothing.
    std::optional<std::string> FirstFailure(std::size_t n) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (std::size_t i = 0; i < n && i < jobs_.size(); ++i) {
            changed_.wait(lock, [&] { return done_[i]; });
            if (verdicts_[i] && !verdicts_[i]->ok) return verdicts_[i]->error;
        }
        return std::nullopt;
    }

private:
    static constexpr std::int64_t kNoKey = -1;

    void Work() {
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || next_ >= jobs_.size() || next_ < taken_ + window_; });
                if (stop_ || next_ >= jobs_.size()) return;
                i = next_++;
            }
            Verdict v;
            if (jobs_[i].name) {
                try {
                    std::string bytes = CheckedPicture(SourceOf(jobs_[i]), maxBytes_, &v.st);
                    v.mark = PictureMark::Of(bytes);
                    if (jobs_[i].keepBytes) v.bytes = std::move(bytes);
                    v.ok = true;
                } catch (const std::exception& e) {
                    v.error = e.what();
                }
            }
            if (place_ && v.ok) {
                std::int64_t key = kNoKey;
                {
                    std::unique_lock<std::mutex> lock(mutex_);
                    changed_.wait(lock, [&] { return stop_ || keys_[i] != kNoKey; });
                    if (stop_) return;  // the writer failed: nothing more goes in
                    key = keys_[i];
                }
                try {
                    place_(jobs_[i], v, static_cast<std::int32_t>(key));
                    v.bytes = std::string();
                } catch (const std::exception& e) {
                    v.ok = false;
                    v.error = e.what();
                }
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // A picture placed needs no verdict any more: only failures are kept.
                if (!place_ || !v.ok) verdicts_[i] = std::make_unique<Verdict>(std::move(v));
                done_[i] = true;
            }
            changed_.notify_all();
        }
    }

    fs::path folder_;
    std::vector<Job> jobs_;
    std::vector<std::unique_ptr<Verdict>> verdicts_;  // while wanted
    std::vector<bool> done_;
    std::vector<std::int64_t> keys_;  // with a placer: each job's new key once the writer has it
    std::uint64_t maxBytes_;
    Placer place_;
    std::size_t next_ = 0, taken_ = 0, window_ = 1;
    bool stop_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread> workers_;
};

namespace {
// The records of questions.txt as far as they read, each with the picture it names: what the
// checker works through while the rows go in. A picture named again later is copied, not moved,
// and so is every picture the store cannot take in whole (a server, or Files/ on another disk).
std::vector<PictureJob> PictureJobs(const fs::path& file, const FilesByFoldedName& pictures, bool mayMove) {
    std::vector<PictureJob> jobs;
    jobs.reserve(pictures.Size());  // a picture a record, as a rule
    try {
        cRecordReader reader = cRecordReader::Open(file);
        while (!reader.Eof()) {
            const cRecord in = reader.ReadRecord("NNTN");
            jobs.push_back({pictures.Find(Exchange::PictureEntryName(in.numbers[0])), !mayMove});
        }
    } catch (const std::exception&) {  // the writer meets the same failure at the same record
    }
    std::vector<std::size_t> lastUse(pictures.Size());  // by the picture's place in the list
    for (std::size_t i = 0; i < jobs.size(); ++i)
        if (jobs[i].name) lastUse[pictures.IndexOf(jobs[i].name)] = i;
    for (std::size_t i = 0; i < jobs.size(); ++i)
        if (jobs[i].name && lastUse[pictures.IndexOf(jobs[i].name)] != i) jobs[i].keepBytes = true;
    return jobs;
}

}  // namespace

void cArchiveImport::PlacePicture(PictureChecker& checker, std::size_t job, std::int32_t newSOLIndex) {
    PictureChecker::Verdict& v = checker.Wait(job);
    if (!v.ok) throw std::runtime_error(v.error);
    const PictureJob& j = checker.JobAt(job);
    PlaceChecked(Pictures(), checker.SourceOf(j), v.st, v.mark, j.keepBytes ? std::optional(std::move(v.bytes)) : std::nullopt,
                 newSOLIndex);
}

void cArchiveImport::PlaceChecked(PictureStore& pictures, const fs::path& source, const struct stat& checked,
                                  const PictureMark::Mark& mark, std::optional<std::string> kept,
                                  std::int32_t newSOLIndex) {
    // The unpacked file itself becomes the picture where the store can take it whole.
    if (!kept && checked.st_nlink == 1 && pictures.Adopt(newSOLIndex, source, checked)) {
        pictures.NoteChecked(newSOLIndex, mark);
        written_.Note(newSOLIndex);
        return;
    }
    struct stat again {};
    const std::string bytes = kept ? std::move(*kept) : CheckedPicture(source, limits_.maxPictureBytes, &again);
    {
        std::lock_guard<std::mutex> lock(budgetMutex_);
        if (bytes.size() > writeBudget_)
            throw std::runtime_error(Tr("cArchiveImport", "not enough space left for the pictures"));
        writeBudget_ -= bytes.size();
    }
    // In the picture folder: replaces a link or a stale file, never writes through it, flushed
    // all at once before the rows that name them are committed. On a server: a row of the
    // import's transaction.
    pictures.WriteUnflushed(newSOLIndex, bytes);
    pictures.NoteChecked(newSOLIndex, PictureMark::Of(bytes));
    written_.Note(newSOLIndex);
}

void cArchiveImport::LoadImportQuestions(std::int32_t assessmentNum, const fs::path& file) {
    ImportQuestions.Clear();
    nulAnswers_ = 0;
    QuestionsWithoutTopic = QuestionsWithoutSubtopic = 0;
    written_.Start(Pictures());
    try {
        const fs::path folder = file.parent_path();
        const FilesByFoldedName pictures(folder);
        // A server keeps its own disk: it refuses what does not fit, and the transaction goes.
        writeBudget_ = StoreOnServer() ? std::numeric_limits<std::uint64_t>::max()
                                       : Exchange::ImportBudget(Paths::PictureFolder(), limits_.minSpareBytes);
        PictureStore& store = Pictures();
        const bool mayMove = store.CanAdopt(file.parent_path());
        PictureChecker::Placer placer;
        if (store.WritesFromAnyThread())
            placer = [this, &store, &folder](const PictureJob& job, PictureChecker::Verdict& v, std::int32_t key) {
                PlaceChecked(store, folder / *job.name, v.st, v.mark,
                             job.keepBytes ? std::optional(std::move(v.bytes)) : std::nullopt, key);
            };
        PictureChecker checker(folder, PictureJobs(file, pictures, mayMove), limits_.maxPictureBytes, std::move(placer));
        ImportQuestions.Reserve(checker.Size());
        cRecordReader reader = OpenRecords(file, &Exchange::ArchiveTexts::questions);
        std::int32_t count = 0;
        std::size_t handedOn = 0;  // records whose picture the checker places
        // A failure here is reported as it always was: after the failure of any picture of an
        // earlier record.
        const auto earlierFirst = [&checker, &handedOn] {
            if (!checker.Places()) return;
            if (std::optional<std::string> error = checker.FirstFailure(handedOn)) throw std::runtime_error(*error);
        };
        // As many steps as questions.txt has records that read.
        const auto steps = static_cast<std::int64_t>(checker.Size());
        try {
            Progress::Step(progress_, 0, steps);
            while (!reader.Eof()) {
                cRecord in = reader.ReadRecord("NNTN");
                ImportQuestionRec rec;
                rec.OldSOLIndex = in.numbers[0];
                rec.OldTopicID = in.numbers[1];
                rec.Answer = Stored(std::move(in.text), nulAnswers_);
                rec.OldSubtopicNum = in.numbers[2];
                rec.AssessmentNum = assessmentNum;
                const ImportTopicRec* topic = FindTopic(rec.OldTopicID);
                const ImportSubtopicRec* subtopic = FindSubtopic(rec.OldSubtopicNum);
                if (topic) {
                    rec.NewTopicID = topic->NewTopicID;
                } else {
                    rec.NewTopicID = UnfiledTopicID(assessmentNum);
                    ++QuestionsWithoutTopic;
                }
                if (subtopic && subtopic->NewTopicID == rec.NewTopicID) {
                    rec.NewSubtopicNum = subtopic->NewSubtopicNum;
                } else {
                    rec.NewSubtopicNum = MadeSubtopic(rec.NewTopicID, assessmentNum);
                    if (topic) ++QuestionsWithoutSubtopic;
                }
                rec.NewSOLIndex =
                    BankWrites::AddQuestion({rec.NewTopicID, rec.NewSubtopicNum, assessmentNum, rec.Answer});
                const std::int32_t oldSOLIndex = rec.OldSOLIndex;
                const std::int32_t newSOLIndex = rec.NewSOLIndex;
                ImportQuestions.Append(std::move(rec));
                ++count;

                const std::string entry = Exchange::PictureEntryName(oldSOLIndex);
                const std::size_t job = static_cast<std::size_t>(count - 1);
                if (job >= checker.Size() || !checker.JobAt(job).name)
                    throw std::runtime_error(Tr("cArchiveImport", "Picture missing: %1")(entry));
                if (checker.Places()) {
                    checker.Assign(job, newSOLIndex);
                    handedOn = job + 1;
                } else {
                    PlacePicture(checker, job, newSOLIndex);
                }
                Progress::Step(progress_, count, std::max<std::int64_t>(steps, count));
            }
        } catch (const WorkCancelled&) {
            throw;  // whatever the pictures handed on came to, none of them stays
        } catch (...) {
            earlierFirst();
            throw;
        }
        earlierFirst();
        QuestionsImported = count;
    } catch (...) {
        written_.Discard();  // a server's go with the transaction that a failure rolls back
        throw;
    }
}

fs::path cArchiveImport::ArchiveFile(const fs::path& folder, const char* name) {
    const fs::path found = Paths::FindFileNoCase(folder, name);
    return found.empty() ? folder / name : found;
}

void cArchiveImport::LoadRecordFiles(std::int32_t assessmentNum, const fs::path& folder) {
    textsRead_ = false;  // the folder may hold another archive than at the last import
    LoadImportTopics(assessmentNum, ArchiveFile(folder, Exchange::TopicsFile));
    LoadImportSubTopics(assessmentNum, ArchiveFile(folder, Exchange::SubtopicsFile));
    LoadImportQuestions(assessmentNum, ArchiveFile(folder, Exchange::QuestionsFile));
}

// The writes of one import are one transaction, so that they reach the disk together. Left
// unfinished (an exception, a crash) or failing at its end, it leaves none of them behind, and
// the connection is never left inside a transaction that later statements would join and lose.
void cArchiveImport::LoadImportFiles(std::int32_t assessmentNum, const fs::path& folder) {
    written_.Start(Pictures());
    try {
        StoreConnection::Transaction batch(Store());
        try {
            LoadRecordFiles(assessmentNum, folder);
        } catch (const WorkCancelled&) {
            throw;  // rolled back: the teacher asked for nothing of it
        } catch (const std::exception&) {
            if (!StoreOnServer()) batch.Commit();
            throw;
        }
        written_.Flush();
        batch.Commit();
    } catch (...) {
        written_.Discard();
        throw;
    }
}

std::int32_t cArchiveImport::ImportAssessment(const std::string& name, const fs::path& folder) {
    return Exchange::ImportInOneTransaction(
        written_, [&] { return AddAssessment(name); },
        [&](std::int32_t assessmentNum) { LoadRecordFiles(assessmentNum, folder); });
}

const ImportTopicRec* cArchiveImport::FindTopic(std::int32_t oldTopicID) const {
    const ImportTopicRec* found = nullptr;
    for (const ImportTopicRec& t : ImportTopics)
        if (t.OldTopicID == oldTopicID) found = &t;
    return found;
}

const ImportSubtopicRec* cArchiveImport::FindSubtopic(std::int32_t oldSubtopicNum) const {
    const ImportSubtopicRec* found = nullptr;
    for (const ImportSubtopicRec& s : ImportSubtopics)
        if (s.OldSubtopicNum == oldSubtopicNum) found = &s;
    return found;
}

std::int32_t cArchiveImport::GetNewTopicID(std::int32_t oldTopicID) const {
    const ImportTopicRec* t = FindTopic(oldTopicID);
    return t ? t->NewTopicID : 0;
}

std::int32_t cArchiveImport::GetNewSubTopicID(std::int32_t oldSubtopicNum) const {
    const ImportSubtopicRec* s = FindSubtopic(oldSubtopicNum);
    return s ? s->NewSubtopicNum : 0;
}

std::vector<std::string> cArchiveImport::Notes() const {
    std::vector<std::string> notes;
    const Tr unfiled = Tr::Of("cArchiveImport", UnfiledTopic);
    if (SubtopicsWithoutTopic > 0)
        notes.push_back(
            Tr("cArchiveImport", "Subtopics whose topic is not in the archive: %1 (now in the topic \"%2\")")(
                SubtopicsWithoutTopic, unfiled));
    if (QuestionsWithoutTopic > 0)
        notes.push_back(
            Tr("cArchiveImport", "Questions whose topic is not in the archive: %1 (now in the topic \"%2\")")(
                QuestionsWithoutTopic, unfiled));
    if (QuestionsWithoutSubtopic > 0)
        notes.push_back(
            Tr("cArchiveImport",
               "Questions whose subtopic is not in the archive: %1 (now in the subtopic "
               "\"%2\" of their topic)")(QuestionsWithoutSubtopic, Tr::Of("cArchiveImport", SubtopicMissingSubtopic)));
    if (TextsWithNul() > 0)
        notes.push_back(Tr("cArchiveImport", "Texts from which NUL characters were removed: %1")(TextsWithNul()));
    if (textsRead_ && texts_.use == Exchange::ArchiveTexts::Use::StandIns)
        notes.push_back(Tr::Of("Exchange", Exchange::StandInTextsNote));
    return notes;
}
