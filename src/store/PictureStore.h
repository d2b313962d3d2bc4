#pragma once
// Question pictures by their number, wherever the bank keeps them: one JPEG file per question in
// a Files/ folder (beside a store file), or a table of the server's database (a shared bank), so
// that one server holds the whole bank. Every reader and writer of pictures (decks, the browser,
// the save, export and import, and the bank tool's copy, backup and check) goes through here.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PictureMark.h"

// Where the picture folder keeps a picture that a write replaced ("N-<UTC time>.jpg"), so that
// it can be put back; on a server the PictureHistory table keeps it.
inline constexpr const char* kReplacedPictureFolder = "Replaced";

class PictureStore {
public:
    virtual ~PictureStore() = default;
    virtual bool Exists(std::int32_t pictureNum) = 0;
    // The picture's bytes; nothing when there is none.
    virtual std::optional<std::string> Read(std::int32_t pictureNum) = 0;
    // A file holding the picture, to read or hand on: the stored file itself, or a copy written
    // into scratch (a private folder of the caller's). Empty when there is no picture.
    virtual std::filesystem::path Fetch(std::int32_t pictureNum, const std::filesystem::path& scratch) = 0;
    // Stores a picture whole, replacing any picture of that number (which is kept, see
    // kReplacedPictureFolder); never follows a link and never leaves half a picture. Throws on
    // failure.
    virtual void Write(std::int32_t pictureNum, std::string_view bytes) = 0;
    // The same from a finished file (a temporary file of the caller's, copied in).
    virtual void WriteFile(std::int32_t pictureNum, const std::filesystem::path& file) = 0;
    // Many pictures in one go (an import): each is written as Write does, and they are made
    // durable together by FlushWritten, before the rows that name them are committed. In a
    // database they are rows of the open transaction like any other write.
    virtual void WriteUnflushed(std::int32_t pictureNum, std::string_view bytes) { Write(pictureNum, bytes); }
    virtual void FlushWritten(const std::vector<std::int32_t>& pictureNums) { (void)pictureNums; }
    // Takes away what WriteUnflushed wrote when the rows that would name them are not committed:
    // in Files/ the files go; in a database the transaction's rollback has already taken them.
    virtual void DiscardWritten(const std::vector<std::int32_t>& pictureNums) noexcept { (void)pictureNums; }
    // Whether pictures of different numbers may be written from several threads at once (files
    // of their own, not rows of one connection).
    virtual bool WritesFromAnyThread() const { return false; }
    // Whether Adopt can take in files of this folder whole (the same disk as Files/), so that
    // the caller need not keep their bytes.
    virtual bool CanAdopt(const std::filesystem::path& folder) {
        (void)folder;
        return false;
    }
    // Takes a finished file of the caller's, with no other name, into the store whole as the
    // picture of that number, unflushed like WriteUnflushed: in Files/ it is renamed into place
    // (replacing a link or a stale file, never writing through it), which saves a copy. `checked`
    // is the file's identity when the caller checked its bytes; a file swapped since then fails
    // (throws) once in place. False, with nothing done, when the file cannot be taken whole (a
    // database, another disk): the caller writes its bytes instead.
    virtual bool Adopt(std::int32_t pictureNum, const std::filesystem::path& file, const struct stat& checked) {
        (void)pictureNum;
        (void)file;
        (void)checked;
        return false;
    }
    // A new picture encoded straight into a file (the save): StagingName gives a fresh name that
    // does not exist (the encoder creates it exclusively, so a link put there makes the write fail
    // rather than being followed); Place takes the finished file into the store as the picture
    // of that number, replacing any, and the staged name is gone afterwards. In Files/ the name
    // is beside the final one and placing it is a rename; for a database it is a private
    // temporary file whose bytes become the picture's row in the open transaction.
    virtual std::filesystem::path StagingName(std::int32_t pictureNum) = 0;
    virtual void Place(std::int32_t pictureNum, const std::filesystem::path& staged) = 0;
    // Notes that the picture of that number, bytes of `mark`, decodes whole: it passed the full
    // picture check when it came in, or our own encoder wrote it. In Files/ the file carries the
    // mark, so that the slides and the sheet read only its header (JpegProbe::CheckForUse); a
    // database keeps nothing. Best effort: an unmarked picture is checked in full when used.
    virtual void NoteChecked(std::int32_t pictureNum, const PictureMark::Mark& mark) noexcept {
        (void)pictureNum;
        (void)mark;
    }
    // Takes away a picture this program itself just wrote (a failed save or import undoing its
    // own work); a bank's pictures are otherwise never deleted.
    virtual void Discard(std::int32_t pictureNum) = 0;
    // Whether any picture a question could name is there ("N.jpg" in any case, a table's row).
    virtual bool AnyPicture() = 0;
    // The folder whose files the pictures are ("N.jpg" in any case), for readers that take them
    // from there themselves; nothing when they are rows of a database.
    virtual std::optional<std::filesystem::path> FilesFolder() const { return std::nullopt; }
};

// The pictures one batch of writes (an import, a copy) has put into a store with WriteUnflushed
// or Adopt, noted as each is written (from any thread): made durable together before the rows
// that name them are committed, and taken away again when those rows are not.
class WrittenPictures {
public:
    // A new batch into store; the last batch's numbers are forgotten (its pictures stay).
    void Start(PictureStore& store);
    void Note(std::int32_t pictureNum);
    // FlushWritten of every picture noted, in the order of their numbers.
    void Flush();
    // DiscardWritten of every picture noted; then none is.
    void Discard() noexcept;
    // The pictures noted since Start and not discarded. Only once the writers are done.
    const std::vector<std::int32_t>& Numbers() const { return nums_; }

private:
    PictureStore* store_ = nullptr;
    std::mutex mutex_;  // nums_, while several threads write
    std::vector<std::int32_t> nums_;
};

class StoreConnection;

// The pictures of one place: a Files/ folder, or the Pictures table of the server's bank that
// store is connected to.
std::unique_ptr<PictureStore> PicturesInFolder(std::filesystem::path folder);
std::unique_ptr<PictureStore> PicturesOnServer(StoreConnection& store);
// A folder's pictures for one pass of a tool that reads the whole bank (check, copy, backup):
// pictures under other spellings than "N.jpg" and "N.JPG" are found from one listing of the
// folder, made at the first picture not under those names, instead of a listing for each such
// picture (a bank with many missing pictures would be read once per missing one). A file given
// another spelling during the pass is not seen by it.
std::unique_ptr<PictureStore> PicturesInFolderForOnePass(std::filesystem::path folder);

// The pictures of the open store: its Files/ folder (Paths::PictureFolder, as it is at each
// call), or its server's table.
PictureStore& Pictures();

// A private folder of this run for pictures fetched from a server's bank, so that readers that
// want a file (the deck, the review window) get one picture at a time on disk instead of every
// picture in memory. Made on first use (mode 0700 under the system's temporary folder), removed
// with what it holds when the object goes.
class PictureScratch {
public:
    PictureScratch() = default;
    ~PictureScratch();
    PictureScratch(const PictureScratch&) = delete;
    PictureScratch& operator=(const PictureScratch&) = delete;

    // A file holding the picture (Pictures().Fetch into this folder); empty when there is none.
    std::filesystem::path Fetch(std::int32_t pictureNum);
    // The folder (made now if it was not yet). Throws std::system_error.
    const std::filesystem::path& Path();
    // Removes the files fetched so far; the folder stays for the next ones.
    void Clear() noexcept;

private:
    std::filesystem::path path_;
};
