#include "store/PictureStore.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "store/StoreConnection.h"
#include "store/StoreEngine.h"

namespace fs = std::filesystem;

namespace {

// One JPEG per question in Files/, "N.jpg" when written; found whatever the case of its name.
class FolderPictureStore final : public PictureStore {
public:
    bool Exists(std::int32_t num) override { return !Paths::FindPictureFile(num).empty(); }

    std::optional<std::string> Read(std::int32_t num) override {
        const fs::path file = Paths::FindPictureFile(num);
        if (file.empty()) return std::nullopt;
        std::ifstream in(file, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return std::move(bytes).str();
    }

    fs::path Fetch(std::int32_t num, const fs::path&) override { return Paths::FindPictureFile(num); }

    void Write(std::int32_t num, std::string_view bytes) override {
        RemoveOtherSpellings(num);
        SafeFile::WriteAtomically(Paths::NewPictureFile(num), bytes);
    }

    void WriteFile(std::int32_t num, const fs::path& file) override {
        RemoveOtherSpellings(num);
        SafeFile::CopyAtomically(file, Paths::NewPictureFile(num));
    }

    void WriteUnflushed(std::int32_t num, std::string_view bytes) override {
        SafeFile::WriteAtomicallyUnflushed(Paths::NewPictureFile(num), bytes);
    }

    bool WritesFromAnyThread() const override { return true; }

    bool CanAdopt(const fs::path& folder) override {
        struct stat a {}, b {};
        return ::stat(folder.c_str(), &a) == 0 && ::stat(Paths::PictureFolder().c_str(), &b) == 0 &&
               a.st_dev == b.st_dev;
    }

    bool Adopt(std::int32_t num, const fs::path& file, const struct stat& checked) override {
        const fs::path target = Paths::NewPictureFile(num);
        if (::rename(file.c_str(), target.c_str()) != 0) {
            if (errno == EXDEV) return false;
            throw std::system_error(errno, std::generic_category(), "cannot move " + file.string());
        }
        // rename took whatever the name held by then: it must still be the file checked.
        struct stat placed {};
        if (::lstat(target.c_str(), &placed) != 0 || placed.st_dev != checked.st_dev ||
            placed.st_ino != checked.st_ino) {
            std::error_code ec;
            fs::remove(target, ec);  // the key is the caller's new one: nothing else had it
            throw std::runtime_error(file.filename().string() + " changed while it was imported");
        }
        return true;
    }

    // A few pictures are flushed one by one; many (an import), with their whole disk at once.
    void FlushWritten(const std::vector<std::int32_t>& nums) override {
        constexpr std::size_t kFlushDiskFrom = 64;
        std::vector<fs::path> files;
        files.reserve(nums.size());
        for (std::int32_t num : nums) files.push_back(Paths::NewPictureFile(num));
        if (files.size() < kFlushDiskFrom) SafeFile::FlushFiles(files);
        else SafeFile::FlushFileSystems(files);
    }

    fs::path StagingName(std::int32_t num) override {
        const fs::path target = Paths::NewPictureFile(num);
        RemoveLeftovers(target);
        const fs::path staged = SafeFile::ReserveTempBeside(target);
        fs::remove(staged);
        return staged;
    }

    void Place(std::int32_t num, const fs::path& staged) override {
        SafeFile::RenameIntoPlace(staged, Paths::NewPictureFile(num));
    }

    void NoteChecked(std::int32_t num, const PictureMark::Mark& mark) noexcept override {
        PictureMark::Set(Paths::NewPictureFile(num), mark);
    }

    void Discard(std::int32_t num) override {
        std::error_code ec;
        fs::remove(Paths::NewPictureFile(num), ec);
    }

private:
    static bool EqualNoCase(const std::string& a, const std::string& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    }

    // What can only be left over at a new key's name: no question owned the key before, and a
    // key is handed out again only when the save that had it never committed. Other spellings of
    // the picture's name ("1.JPG") go, so that only the new file answers to the key, and so do
    // the temporary files of a save of the same key that died before it could clean up.
    static void RemoveLeftovers(const fs::path& target) {
        const std::string name = target.filename().string();
        const std::string tempPrefix = "." + name + ".";
        std::vector<fs::path> leftovers;
        std::error_code ec;
        for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
            const std::string entry = it->path().filename().string();
            const bool otherSpelling = entry != name && EqualNoCase(entry, name);
            const bool deadTemp = entry.size() > tempPrefix.size() + 4 &&
                                  entry.compare(0, tempPrefix.size(), tempPrefix) == 0 &&
                                  entry.compare(entry.size() - 4, 4, ".tmp") == 0;
            if (otherSpelling || deadTemp) leftovers.push_back(it->path());
        }
        for (const fs::path& p : leftovers) fs::remove(p);
    }

    // "7.JPG" left beside a new "7.jpg" would be found first by some readers.
    static void RemoveOtherSpellings(std::int32_t num) {
        // Readers try "N.jpg" first, then "N.JPG", and list the folder only when neither is there;
        // so only "N.JPG" could hide the new "N.jpg" from a reader that stops early. No listing: a
        // save in a folder of many pictures stays as cheap as in an empty one.
        const fs::path upper = Paths::PictureFolder() / (std::to_string(num) + ".JPG");
        std::error_code ec;
        if (fs::symlink_status(upper, ec).type() != fs::file_type::not_found) fs::remove(upper, ec);
    }
};

// The server's Pictures table, through the open store's engine.
class DatabasePictureStore final : public PictureStore {
public:
    bool Exists(std::int32_t num) override { return Store().Engine().HasPicture(num); }
    std::optional<std::string> Read(std::int32_t num) override { return Store().Engine().ReadPicture(num); }

    fs::path Fetch(std::int32_t num, const fs::path& scratch) override {
        std::optional<std::string> bytes = Read(num);
        if (!bytes) return {};
        const fs::path file = scratch / (std::to_string(num) + ".jpg");
        SafeFile::WriteAtomically(file, *bytes);
        return file;
    }

    void Write(std::int32_t num, std::string_view bytes) override { Store().Engine().WritePicture(num, bytes); }

    void WriteFile(std::int32_t num, const fs::path& file) override {
        if (SafeFile::IsLink(file)) throw std::runtime_error("a picture file is a link: " + file.string());
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + file.string());
        std::ostringstream bytes;
        bytes << in.rdbuf();
        Write(num, bytes.view());
    }

    fs::path StagingName(std::int32_t num) override {
        std::string name = (fs::temp_directory_path() / ("quizloom-picture-" + std::to_string(num) + "-XXXXXX")).string();
        const int fd = ::mkstemp(name.data());
        if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot make a temporary picture file");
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

    void Discard(std::int32_t num) override { Store().Engine().DiscardPicture(num); }
};

}  // namespace

PictureStore& FolderPictures() {
    static FolderPictureStore folder;
    return folder;
}

PictureStore& Pictures() {
    static DatabasePictureStore database;
    if (StoreIsOpen() && Store().Kind() == StoreKind::Server) return database;
    return FolderPictures();
}

PictureScratch::~PictureScratch() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
}

const fs::path& PictureScratch::Path() {
    if (path_.empty()) {
        std::string name = (fs::temp_directory_path() / "quizloom-pictures-XXXXXX").string();
        if (!::mkdtemp(name.data()))
            throw std::system_error(errno, std::generic_category(), "cannot make a folder for pictures");
        path_ = name;
    }
    return path_;
}

fs::path PictureScratch::Fetch(std::int32_t num) {
    PictureStore& pictures = Pictures();
    // The picture folder's own files need no copy.
    if (&pictures == &FolderPictures()) return pictures.Fetch(num, {});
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
