#include "store/PictureStore.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "platform/AsciiCase.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "store/Statements.h"
#include "store/StoreConnection.h"
#include "store/StoreEngine.h"
#include "platform/Tr.h"

namespace fs = std::filesystem;

namespace {

// A picture that a write is about to replace is kept, not overwritten: moved whole into
// Files/Replaced/ as "N-<UTC time>.jpg", from where it can be put back. Anything else than a file
// there (a link) is no picture of the bank's and is left for the write to replace, as before.
void KeepAside(const fs::path& file, std::int32_t num) {
    std::error_code ec;
    if (fs::symlink_status(file, ec).type() != fs::file_type::regular) return;
    const fs::path folder = file.parent_path() / kReplacedPictureFolder;
    fs::create_directory(folder, ec);
    // Only into a real folder of the picture folder's: never through a link to somewhere else.
    if (fs::symlink_status(folder, ec).type() != fs::file_type::directory)
        throw std::runtime_error(
            Tr("PictureStore", "cannot keep the replaced picture %1: %2 is not a folder")(file, folder));
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    for (int n = 1;; ++n) {
        const fs::path kept =
            folder / (std::to_string(num) + "-" + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".jpg");
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) return;
        if (errno == EEXIST) continue;
        if (errno == ENOENT) return;  // gone meanwhile: nothing to keep
        const int error = errno;
        throw std::system_error(error, std::generic_category(),
                                Tr("PictureStore", "cannot keep the replaced picture %1")(file));
    }
}

// "57.jpg", "57.JPG", "57.Jpg": a name a question's picture may have.
bool IsPictureName(const std::string& name) {
    if (name.size() < 5) return false;
    return AsciiCase::Lower(name.substr(name.size() - 4)) == ".jpg" &&
           std::all_of(name.begin(), name.end() - 4, [](char c) { return c >= '0' && c <= '9'; });
}

// One JPEG per question in a Files/ folder, "N.jpg" when written; found whatever the case of its
// name. The program's own follows the store file in use (Paths::PictureFolder at each call);
// another place's keeps the folder it was made for.
class FolderPictureStore final : public PictureStore {
public:
    FolderPictureStore() = default;
    explicit FolderPictureStore(fs::path folder, bool listOnce = false)
        : folder_(std::move(folder)), listOnce_(listOnce) {}

    bool Exists(std::int32_t num) override { return !Find(num).empty(); }

    std::optional<std::string> Read(std::int32_t num) override {
        const fs::path file = Find(num);
        if (file.empty()) return std::nullopt;
        std::ifstream in(file, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (in.bad()) return std::nullopt;
        return std::move(bytes).str();
    }

    fs::path Fetch(std::int32_t num, const fs::path&) override { return Find(num); }

    void Write(std::int32_t num, std::string_view bytes) override {
        RemoveOtherSpellings(num);
        KeepAside(NewFile(num), num);
        SafeFile::WriteAtomically(NewFile(num), bytes);
    }

    void WriteFile(std::int32_t num, const fs::path& file) override {
        RemoveOtherSpellings(num);
        KeepAside(NewFile(num), num);
        SafeFile::CopyAtomically(file, NewFile(num));
    }

    void WriteUnflushed(std::int32_t num, std::string_view bytes) override {
        KeepAside(NewFile(num), num);
        SafeFile::WriteAtomicallyUnflushed(NewFile(num), bytes);
    }

    bool WritesFromAnyThread() const override { return true; }

    bool CanAdopt(const fs::path& folder) override {
        struct stat a {}, b {};
        return ::stat(folder.c_str(), &a) == 0 && ::stat(Folder().c_str(), &b) == 0 && a.st_dev == b.st_dev;
    }

    bool Adopt(std::int32_t num, const fs::path& file, const struct stat& checked) override {
        const fs::path target = NewFile(num);
        KeepAside(target, num);
        if (::rename(file.c_str(), target.c_str()) != 0) {
            if (errno == EXDEV) return false;
            const int error = errno;
            throw std::system_error(error, std::generic_category(), Tr("PictureStore", "cannot move %1")(file));
        }
        // rename took whatever the name held by then: it must still be the file checked.
        struct stat placed {};
        if (::lstat(target.c_str(), &placed) != 0 || placed.st_dev != checked.st_dev ||
            placed.st_ino != checked.st_ino) {
            std::error_code ec;
            fs::remove(target, ec);  // the key is the caller's new one: nothing else had it
            throw std::runtime_error(Tr("PictureStore", "%1 changed while it was imported")(file.filename()));
        }
        return true;
    }

    // A few pictures are flushed one by one; many (an import), with their whole disk at once.
    void FlushWritten(const std::vector<std::int32_t>& nums) override {
        constexpr std::size_t kFlushDiskFrom = 64;
        if (nums.empty()) return;
        // Every picture is in the one folder: from a few dozen on, its disk is flushed whole, which
        // needs only that folder (a path per picture would weigh on an import of a million).
        if (nums.size() >= kFlushDiskFrom) return SafeFile::FlushFileSystems({NewFile(nums.front())});
        std::vector<fs::path> files;
        files.reserve(nums.size());
        for (std::int32_t num : nums) files.push_back(NewFile(num));
        SafeFile::FlushFiles(files);
    }

    void DiscardWritten(const std::vector<std::int32_t>& nums) noexcept override {
        for (std::int32_t num : nums) Discard(num);
    }

    fs::path StagingName(std::int32_t num) override {
        const fs::path target = NewFile(num);
        RemoveLeftovers(target, num);
        const fs::path staged = SafeFile::ReserveTempBeside(target);
        fs::remove(staged);
        return staged;
    }

    void Place(std::int32_t num, const fs::path& staged) override {
        KeepAside(NewFile(num), num);
        SafeFile::RenameIntoPlace(staged, NewFile(num));
    }

    void NoteChecked(std::int32_t num, const PictureMark::Mark& mark) noexcept override {
        PictureMark::Set(NewFile(num), mark);
    }

    void Discard(std::int32_t num) noexcept override {
        std::error_code ec;
        fs::remove(NewFile(num), ec);
    }

    bool AnyPicture() override {
        std::error_code ec;
        for (fs::directory_iterator it(Folder(), ec), end; !ec && it != end; it.increment(ec))
            if (IsPictureName(it->path().filename().string())) return true;
        return false;
    }

    std::optional<fs::path> FilesFolder() const override { return Folder(); }

private:
    fs::path Folder() const { return folder_ ? *folder_ : Paths::PictureFolder(); }
    fs::path NewFile(std::int32_t num) const { return Folder() / (std::to_string(num) + ".jpg"); }
    fs::path Find(std::int32_t num) const {
        if (!listOnce_) return Paths::FindPictureFile(Folder(), num);
        fs::path usual = Paths::UsualPictureFile(Folder(), num);
        if (!usual.empty()) return usual;
        std::lock_guard<std::mutex> lock(listingMutex_);
        if (!listing_) listing_ = OtherSpellings(Folder());
        const auto found = listing_->find(num);
        std::error_code ec;
        return found != listing_->end() && fs::is_regular_file(found->second, ec) ? found->second : fs::path();
    }

    // The folder's pictures whose names are no usual spelling of their number ("7.Jpg"), the
    // first found of each number, as a search by name would find it.
    static std::unordered_map<std::int32_t, fs::path> OtherSpellings(const fs::path& folder) {
        std::unordered_map<std::int32_t, fs::path> found;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (!IsPictureName(name)) continue;
            const std::string stem = name.substr(0, name.size() - 4);
            const std::string_view ext = std::string_view(name).substr(name.size() - 4);
            std::int32_t num = 0;
            const auto [stop, error] = std::from_chars(stem.data(), stem.data() + stem.size(), num);
            // Only the number's own spelling: "007.Jpg" is no picture of question 7's.
            if (ext == ".jpg" || ext == ".JPG" || error != std::errc() || stop != stem.data() + stem.size() ||
                std::to_string(num) != stem)
                continue;
            std::error_code fileError;
            if (it->is_regular_file(fileError)) found.emplace(num, it->path());
        }
        return found;
    }

    // What can only be left over at a new key's name: no question owned the key before, and a
    // key is handed out again only when the save that had it never committed. Other spellings of
    // the picture's name ("1.JPG") are kept aside, so that only the new file answers to the key,
    // and the temporary files of a save of the same key that died before it could clean up go.
    static void RemoveLeftovers(const fs::path& target, std::int32_t num) {
        const std::string name = target.filename().string();
        const std::string tempPrefix = "." + name + ".";
        std::vector<fs::path> spellings, temps;
        std::error_code ec;
        for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
            const std::string entry = it->path().filename().string();
            const bool otherSpelling = entry != name && AsciiCase::Equal(entry, name);
            const bool deadTemp = entry.size() > tempPrefix.size() + 4 &&
                                  entry.compare(0, tempPrefix.size(), tempPrefix) == 0 &&
                                  entry.compare(entry.size() - 4, 4, ".tmp") == 0;
            if (otherSpelling) spellings.push_back(it->path());
            else if (deadTemp) temps.push_back(it->path());
        }
        for (const fs::path& p : spellings) KeepAside(p, num);
        for (const auto* list : {&spellings, &temps})
            for (const fs::path& p : *list) {
                std::error_code gone;
                fs::remove(p, gone);  // a spelling kept aside is gone already; a link goes
            }
    }

    // "7.JPG" left beside a new "7.jpg" would be found first by some readers.
    void RemoveOtherSpellings(std::int32_t num) const {
        // Readers try "N.jpg" first, then "N.JPG", and list the folder only when neither is there;
        // so only "N.JPG" could hide the new "N.jpg" from a reader that stops early. No listing: a
        // save in a folder of many pictures stays as cheap as in an empty one.
        const fs::path upper = Folder() / (std::to_string(num) + ".JPG");
        std::error_code ec;
        KeepAside(upper, num);
        if (fs::symlink_status(upper, ec).type() != fs::file_type::not_found) fs::remove(upper, ec);
    }

    std::optional<fs::path> folder_;  // none: the program's, wherever its store file is
    bool listOnce_ = false;
    mutable std::mutex listingMutex_;
    mutable std::optional<std::unordered_map<std::int32_t, fs::path>> listing_;
};

// The server's Pictures table, through a connection's engine: the open store's (whichever
// connection that is at each call), or the one it was made for.
class DatabasePictureStore final : public PictureStore {
public:
    DatabasePictureStore() = default;
    explicit DatabasePictureStore(StoreConnection& store) : store_(&store) {}

    bool Exists(std::int32_t num) override { return Connection().Engine().HasPicture(num); }
    std::optional<std::string> Read(std::int32_t num) override { return Connection().Engine().ReadPicture(num); }

    fs::path Fetch(std::int32_t num, const fs::path& scratch) override {
        std::optional<std::string> bytes = Read(num);
        if (!bytes) return {};
        const fs::path file = scratch / (std::to_string(num) + ".jpg");
        // A copy in the caller's private folder, read back at once and gone with the folder: no
        // flush to disk (which cost more than the fetch itself, for every picture of a deck).
        SafeFile::WriteAtomicallyUnflushed(file, *bytes);
        return file;
    }

    void Write(std::int32_t num, std::string_view bytes) override { Connection().Engine().WritePicture(num, bytes); }

    void WriteFile(std::int32_t num, const fs::path& file) override {
        if (SafeFile::IsLink(file)) throw std::runtime_error(Tr("PictureStore", "a picture file is a link: %1")(file));
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error(Tr("PictureStore", "cannot read %1")(file));
        std::ostringstream bytes;
        bytes << in.rdbuf();
        Write(num, bytes.view());
    }

    fs::path StagingName(std::int32_t num) override {
        std::string name = (fs::temp_directory_path() / ("quizloom-picture-" + std::to_string(num) + "-XXXXXX")).string();
        const int fd = ::mkstemp(name.data());
        if (fd < 0) {
            const int error = errno;
            throw std::system_error(error, std::generic_category(),
                                    Tr("PictureStore", "cannot make a temporary picture file"));
        }
        ::close(fd);
        fs::remove(name);
        return name;
    }

    void Place(std::int32_t num, const fs::path& staged) override {
        struct Remove {
            const fs::path& p;
            ~Remove() {
                std::error_code ec;
                fs::remove(p, ec);
            }
        } remove{staged};
        WriteFile(num, staged);
    }

    void Discard(std::int32_t num) override { Connection().Engine().DiscardPicture(num); }

    bool AnyPicture() override {
        return Connection().Query(Sql::CountPictures()).Fields("n").AsLong() > 0;
    }

private:
    StoreConnection& Connection() const { return store_ ? *store_ : Store(); }

    StoreConnection* store_ = nullptr;  // none: the open store
};

// The Files/ folder beside the store file in use, whatever store is open.
PictureStore& FolderPictures() {
    static FolderPictureStore folder;
    return folder;
}

}  // namespace

std::unique_ptr<PictureStore> PicturesInFolder(fs::path folder) {
    return std::make_unique<FolderPictureStore>(std::move(folder));
}

std::unique_ptr<PictureStore> PicturesInFolderForOnePass(fs::path folder) {
    return std::make_unique<FolderPictureStore>(std::move(folder), true);
}

std::unique_ptr<PictureStore> PicturesOnServer(StoreConnection& store) {
    return std::make_unique<DatabasePictureStore>(store);
}

PictureStore& Pictures() {
    static DatabasePictureStore database;
    if (StoreIsOpen() && Store().Kind() == StoreKind::Server) return database;
    return FolderPictures();
}

void WrittenPictures::Start(PictureStore& store) {
    store_ = &store;
    nums_.clear();
}

void WrittenPictures::Note(std::int32_t num) {
    std::lock_guard<std::mutex> lock(mutex_);
    nums_.push_back(num);
}

void WrittenPictures::Flush() {
    std::sort(nums_.begin(), nums_.end());  // threads note them in any order
    if (store_) store_->FlushWritten(nums_);
}

void WrittenPictures::Discard() noexcept {
    if (store_) store_->DiscardWritten(nums_);
    nums_.clear();
}

PictureScratch::~PictureScratch() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
}

const fs::path& PictureScratch::Path() {
    if (path_.empty()) {
        std::string name = (fs::temp_directory_path() / "quizloom-pictures-XXXXXX").string();
        if (!::mkdtemp(name.data())) {
            const int error = errno;
            throw std::system_error(error, std::generic_category(),
                                    Tr("PictureStore", "cannot make a folder for pictures"));
        }
        path_ = name;
    }
    return path_;
}

fs::path PictureScratch::Fetch(std::int32_t num) {
    PictureStore& pictures = Pictures();
    // The picture folder's own files need no copy.
    if (pictures.FilesFolder()) return pictures.Fetch(num, {});
    return pictures.Fetch(num, Path());
}

void PictureScratch::Clear() noexcept {
    if (path_.empty()) return;
    std::error_code ec;
    for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code removeError;
        fs::remove(it->path(), removeError);
    }
}
