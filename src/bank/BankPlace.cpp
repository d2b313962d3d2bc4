/*
 * Turns an argument or the configured address into a Place, then opens the store and the pictures
 * it stands for. The server flag decides at each step: a server is reached by url and its pictures
 * through the store connection, while a folder bank goes by storeFile and the picture folder
 * beside it. CopyPictures works between banks of either kind.
 */
#include "bank/BankPlace.h"

#include "bank/BankStatements.h"
#include "platform/AsciiCase.h"
#include "platform/Progress.h"
#include "store/PictureStore.h"
#include "store/StoreAddress.h"
#include "store/StoreConnection.h"
#include "store/StoreEngine.h"

namespace fs = std::filesystem;

namespace Bank {

std::int64_t CountRows(StoreConnection& store, const std::string& table) {
    return store.Query(BankSql::CountRows(table)).Fields("n").AsLong();
}

std::string OneLine(std::string message) {
    std::string out;
    bool blank = false;
    for (char c : message) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
        // Skips a blank at the start or after another one, so "a\n\n b\n" comes out as "a b" once
        // the last blank is popped.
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
    // A trailing slash leaves an empty file name; dropping it lets "bank/" and "bank" give the
    // same path.
    if (path.has_filename() == false && path.has_parent_path()) path = path.parent_path();
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // An existing folder counts as a folder whatever its name. Of paths that do not exist, new.mdb
    // is taken as a store file and new as a folder to hold one.
    if (fs::is_directory(status)) place.storeFile = path / Paths::kStoreFileName;
    else if (fs::exists(status) || AsciiCase::Lower(path.extension().string()) == ".mdb") place.storeFile = path;
    else place.storeFile = path / Paths::kStoreFileName;
    return place;
}

Place ConfiguredPlace() {
    std::string address;
    try {
        address = StoreAddress::Configured();
    } catch (const std::exception& e) {
        throw Failure(e.what());
    }
    // A server address goes through ParsePlace's checks; a path is taken as the store file itself,
    // with no test for a folder.
    if (StoreAddress::IsServer(address)) return ParsePlace(address);
    Place place;
    place.storeFile = fs::absolute(fs::path(address)).lexically_normal();
    return place;
}

std::unique_ptr<StoreConnection> OpenBank(const Place& place) {
    try {
        if (place.server) return StoreConnection::Open(place.url);
        std::error_code ec;
        // Failure is not a StoreError, so this message passes the handler below unchanged.
        if (!fs::exists(place.storeFile, ec))
            throw Failure("no question store at " + place.storeFile.string() + "; make one with quizloom-bank init");
        return std::make_unique<StoreConnection>(place.storeFile);
    } catch (const StoreError& e) {
        throw Failure("the bank at " + place.Describe() + " cannot be opened: " + OneLine(e.what()));
    }
}

std::unique_ptr<PictureStore> PicturesOf(const Place& place, StoreConnection& store) {
    if (place.server) return PicturesOnServer(store);
    return PicturesInFolder(place.PictureFolder());
}

std::unique_ptr<PictureStore> PicturesToReadOf(const Place& place, StoreConnection& store) {
    if (place.server) return PicturesOnServer(store);
    return PicturesInFolderForOnePass(place.PictureFolder());
}

// Adds to both counts without resetting them: with three keys, one of them lacking a picture,
// pictures grows by 2 and withoutPicture by 1.
void CopyPictures(PictureStore& from, PictureStore& to, const std::vector<std::int32_t>& keys, WrittenPictures& written,
                  IProgress* progress, std::int64_t& pictures, std::int64_t& withoutPicture) {
    const auto steps = static_cast<std::int64_t>(keys.size());
    std::int64_t done = 0;
    Progress::Step(progress, done, steps);
    for (std::int32_t key : keys) {
        if (const std::optional<std::string> bytes = from.Read(key)) {
            to.WriteUnflushed(key, *bytes);
            // Noted only after the write returns, so a key whose write throws is not added to
            // written.
            written.Note(key);
            ++pictures;
        } else {
            ++withoutPicture;
        }
        Progress::Step(progress, ++done, steps);
    }
}

}  // namespace Bank
