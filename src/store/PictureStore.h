#pragma once
// Question pictures by their number, wherever the bank keeps them: one JPEG file per question in
// the program folder's Files/ (the program folder's store), or a table of the server's database (a
// shared bank), so that one server holds the whole bank. Every reader and writer of pictures
// (decks, the browser, the save, export and import) goes through here.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class PictureStore {
public:
    virtual ~PictureStore() = default;
    virtual bool Exists(std::int32_t pictureNum) = 0;
    // The picture's bytes; nothing when there is none.
    virtual std::optional<std::string> Read(std::int32_t pictureNum) = 0;
    // A file holding the picture, to read or hand on: the stored file itself, or a copy written
    // into scratch (a private folder of the caller's). Empty when there is no picture.
    virtual std::filesystem::path Fetch(std::int32_t pictureNum, const std::filesystem::path& scratch) = 0;
    // Stores a picture whole, replacing any picture of that number; never follows a link and
    // never leaves half a picture. Throws on failure.
    virtual void Write(std::int32_t pictureNum, std::string_view bytes) = 0;
    // The same from a finished file (a temporary file of the caller's, copied in).
    virtual void WriteFile(std::int32_t pictureNum, const std::filesystem::path& file) = 0;
    // Takes away a picture this program itself just wrote (a failed save or import undoing its
    // own work); a bank's pictures are otherwise never deleted.
    virtual void Discard(std::int32_t pictureNum) = 0;
};

// The pictures of the open store: its Files/ folder, or its server's table.
PictureStore& Pictures();

// The Files/ folder of the program folder, whatever store is open.
PictureStore& FolderPictures();
