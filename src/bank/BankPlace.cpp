#include "bank/BankPlace.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "platform/SafeFile.h"
#include "store/StoreAddress.h"
#include "store/StoreConnection.h"
#include "store/StoreEngine.h"

namespace fs = std::filesystem;

namespace Bank {

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "57.jpg", "57.JPG", "57.Jpg": a name a question's picture may have.
bool IsPictureName(const std::string& name) {
    const std::string lower = Lower(name);
    if (lower.size() < 5 || lower.compare(lower.size() - 4, 4, ".jpg") != 0) return false;
    return std::all_of(lower.begin(), lower.end() - 4, [](char c) { return c >= '0' && c <= '9'; });
}

class FolderBankPictures final : public BankPictures {
public:
    explicit FolderBankPictures(fs::path folder) : folder_(std::move(folder)) {}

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

    void Write(std::int32_t num, std::string_view bytes) override {
        const fs::path target = folder_ / (std::to_string(num) + ".jpg");
        SafeFile::WriteAtomicallyUnflushed(target, bytes);
        written_.push_back(target);
    }

    void Flush() override { SafeFile::FlushFiles(written_); }

    void Undo() noexcept override {
        for (const fs::path& p : written_) ::unlink(p.c_str());
        written_.clear();
    }

    bool AnyPicture() override {
        std::error_code ec;
        for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
            if (IsPictureName(it->path().filename().string())) return true;
        return false;
    }

private:
    // The usual spellings first; a folder listing, made once, for odd ones.
    fs::path Find(std::int32_t num) {
        const std::string stem = std::to_string(num);
        std::error_code ec;
        for (const char* ext : {".jpg", ".JPG"}) {
            fs::path candidate = folder_ / (stem + ext);
            if (fs::is_regular_file(candidate, ec)) return candidate;
        }
        if (!listed_) {
            listed_ = true;
            for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
                const std::string name = it->path().filename().string();
                if (IsPictureName(name)) byLowerName_.emplace(Lower(name), it->path());
            }
        }
        const auto found = byLowerName_.find(stem + ".jpg");
        if (found == byLowerName_.end() || !fs::is_regular_file(found->second, ec)) return {};
        return found->second;
    }

    fs::path folder_;
    std::vector<fs::path> written_;
    bool listed_ = false;
    std::unordered_map<std::string, fs::path> byLowerName_;
};

class ServerBankPictures final : public BankPictures {
public:
    explicit ServerBankPictures(StoreConnection& store) : store_(store) {}
    std::optional<std::string> Read(std::int32_t num) override { return store_.Engine().ReadPicture(num); }
    void Write(std::int32_t num, std::string_view bytes) override { store_.Engine().WritePicture(num, bytes); }
    void Flush() override {}
    void Undo() noexcept override {}  // the target's rollback takes them
    bool AnyPicture() override {
        Recordset rs = store_.Query("select count(*) as n from Pictures");
        return rs.Fields("n").AsLong() > 0;
    }

private:
    StoreConnection& store_;
};

}  // namespace

std::string OneLine(std::string message) {
    std::string out;
    bool blank = false;
    for (char c : message) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
        if (c == ' ' && (blank || out.empty())) continue;
        blank = c == ' ';
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string Place::Describe() const { return server ? StoreAddress::Masked(url) : storeFile.string(); }

Place ParsePlace(const std::string& text) {
    Place place;
    if (StoreAddress::IsServer(text)) {
        if (StoreAddress::HoldsPassword(text))
            throw UsageError("a password does not belong on the command line; put it in ~/.pgpass or "
                             "PGPASSFILE, or let quizloom-bank ask for it");
        if (const std::string problem = StoreAddress::Problem(text); !problem.empty())
            throw UsageError(StoreAddress::Masked(text) + ": " + problem);
        place.server = true;
        place.url = text;
        return place;
    }
    if (text.empty()) throw UsageError("an empty place names no bank");
    fs::path path = fs::absolute(fs::path(text)).lexically_normal();
    if (path.has_filename() == false && path.has_parent_path()) path = path.parent_path();
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) place.storeFile = path / "Quizloom.mdb";
    else if (fs::exists(status) || Lower(path.extension().string()) == ".mdb") place.storeFile = path;
    else place.storeFile = path / "Quizloom.mdb";
    return place;
}

Place ConfiguredPlace() {
    std::string address;
    try {
        address = StoreAddress::Configured();
    } catch (const std::exception& e) {
        throw Failure(e.what());
    }
    if (StoreAddress::IsServer(address)) return ParsePlace(address);
    Place place;
    place.storeFile = fs::absolute(fs::path(address)).lexically_normal();
    return place;
}

std::unique_ptr<StoreConnection> OpenBank(const Place& place) {
    try {
        if (place.server) return StoreConnection::Open(place.url);
        std::error_code ec;
        if (!fs::exists(place.storeFile, ec))
            throw Failure("no question store at " + place.storeFile.string() + "; make one with quizloom-bank init");
        return std::make_unique<StoreConnection>(place.storeFile);
    } catch (const StoreError& e) {
        throw Failure("the bank at " + place.Describe() + " cannot be opened: " + OneLine(e.what()));
    }
}

std::unique_ptr<BankPictures> PicturesOf(const Place& place, StoreConnection& store) {
    if (place.server) return std::make_unique<ServerBankPictures>(store);
    return std::make_unique<FolderBankPictures>(place.PictureFolder());
}

}  // namespace Bank
