#include "PictureStore.h"

#include <fstream>
#include <sstream>

#include "Paths.h"
#include "SafeFile.h"
#include "StoreConnection.h"
#include "StoreEngine.h"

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

    void Discard(std::int32_t num) override {
        std::error_code ec;
        fs::remove(Paths::NewPictureFile(num), ec);
    }

private:
    // "7.JPG" left beside a new "7.jpg" would be found first by some readers.
    static void RemoveOtherSpellings(std::int32_t num) {
        const fs::path wanted = Paths::NewPictureFile(num);
        for (fs::path other = Paths::FindPictureFile(num); !other.empty() && other != wanted;
             other = Paths::FindPictureFile(num)) {
            std::error_code ec;
            if (!fs::remove(other, ec)) break;
        }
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
