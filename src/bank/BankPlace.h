#pragma once
// Where a bank is, as the bank tool is told: a program folder (its Quizloom.mdb and Files/), the
// path of a store file (its pictures in Files/ beside it), or a PostgreSQL URL (pictures in the
// server's Pictures table). The configured store is the default.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Paths.h"

class IProgress;
class PictureStore;
class StoreConnection;
class WrittenPictures;

namespace Bank {

// A failure the tool reports in one line and exits 1 on.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Wrong arguments: the tool exits 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Place {
    bool server = false;
    std::string url;                  // server
    std::filesystem::path storeFile;  // program folder: the store file
    std::filesystem::path Folder() const { return storeFile.parent_path(); }
    std::filesystem::path PictureFolder() const { return Folder() / Paths::kPictureFolderName; }
    // As people read it: the server's address (a password in it starred) or the store file's path.
    std::string Describe() const;
};

// A PLACE argument: a server's address (a postgresql:// URL or libpq's key=value form), a store
// file (an existing file, or a name ending in ".mdb"), or else a program folder. Throws
// UsageError for a server address that holds a password or that libpq cannot read.
Place ParsePlace(const std::string& text);
// The configured store of the program folder (QUIZLOOM_STORE, Quizloom.ini, the store file);
// Paths must already name the program folder.
Place ConfiguredPlace();

// Opens an existing bank (never creates one). Throws Failure with the engine's reason.
std::unique_ptr<StoreConnection> OpenBank(const Place& place);

// The pictures of one bank, by number: its Files/ folder or its server's table (store).
std::unique_ptr<PictureStore> PicturesOf(const Place& place, StoreConnection& store);
// The same for one pass that reads every picture of the bank (PicturesInFolderForOnePass).
std::unique_ptr<PictureStore> PicturesToReadOf(const Place& place, StoreConnection& store);

// Copies the pictures of the questions keys from one bank's pictures to another's: written
// unflushed and noted in written, for the caller to make durable or take away again. One progress
// step a question; pictures counts those copied, withoutPicture the questions that have none.
void CopyPictures(PictureStore& from, PictureStore& to, const std::vector<std::int32_t>& keys, WrittenPictures& written,
                  IProgress* progress, std::int64_t& pictures, std::int64_t& withoutPicture);

// The number of rows in one of the bank's tables.
std::int64_t CountRows(StoreConnection& store, const std::string& table);

// Joins the lines of an engine's message into one.
std::string OneLine(std::string message);

}  // namespace Bank
