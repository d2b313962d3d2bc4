#include "platform/Paths.h"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/AsciiCase.h"
#include "platform/Tr.h"

namespace fs = std::filesystem;

namespace Paths {
namespace {
fs::path programFolder;
fs::path storeFile;  // empty: the program folder's own
}  // namespace

void SetProgramFolder(const fs::path& folder) {
    programFolder = folder;
    storeFile.clear();
}
const fs::path& ProgramFolder() { return programFolder; }

void SetStoreFile(const fs::path& file) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec);
    storeFile = (ec ? file : absolute).lexically_normal();
}

fs::path StoreFile() { return storeFile.empty() ? programFolder / kStoreFileName : storeFile; }
fs::path PictureFolder() { return StoreFile().parent_path() / kPictureFolderName; }
fs::path ExportFolder() { return programFolder / "Export"; }
fs::path ImportFolder() { return programFolder / "Import"; }
fs::path PresentationFolder() { return programFolder / "Presentations"; }

fs::path NewPictureFile(std::int32_t solIndex) {
    return PictureFolder() / (std::to_string(solIndex) + ".jpg");
}

fs::path FindFileNoCase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    fs::path exact = folder / name;
    if (fs::is_regular_file(exact, ec)) return exact;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (AsciiCase::Equal(it->path().filename().string(), name) && it->is_regular_file(ec))
            return it->path();
    }
    return {};
}

fs::path FindPictureFile(std::int32_t solIndex) { return FindPictureFile(PictureFolder(), solIndex); }

fs::path UsualPictureFile(const fs::path& folder, std::int32_t solIndex) {
    const std::string stem = std::to_string(solIndex);
    std::error_code ec;
    for (const char* ext : {".jpg", ".JPG"}) {
        fs::path candidate = folder / (stem + ext);
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

fs::path FindPictureFile(const fs::path& folder, std::int32_t solIndex) {
    // The two usual spellings first, so that a large folder is listed only for odd ones.
    fs::path usual = UsualPictureFile(folder, solIndex);
    return usual.empty() ? FindFileNoCase(folder, std::to_string(solIndex) + ".jpg") : usual;
}

namespace {
// True when path is folder itself or lies inside it (both resolved).
bool IsWithin(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f) return false;
    return true;
}

struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
};

// The file or folder a name reaches (through links); nothing when there is none.
std::optional<Identity> IdentityOf(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}

// What a store is made of: the store file, the files SQLite keeps beside it, its picture folder.
struct StoreParts {
    std::vector<fs::path> store, journals;
    fs::path pictures;
};

StoreParts PartsOf(const fs::path& storeFile) {
    std::error_code ec;
    StoreParts parts;
    // As named, and as resolved: SQLite names its journals after the file it opened.
    for (const fs::path& name : {storeFile, fs::weakly_canonical(storeFile, ec)}) {
        if (name.empty()) continue;
        parts.store.push_back(name);
        for (const char* suffix : {"-journal", "-wal", "-shm"}) parts.journals.push_back(name.string() + suffix);
    }
    parts.pictures = fs::weakly_canonical(storeFile.parent_path() / kPictureFolderName, ec);
    return parts;
}
}  // namespace

std::string OutputRefusal(const fs::path& output, bool replace) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(output, ec);
    const std::string name = absolute.filename().string();
    if (ec || name.empty() || name == "." || name == "..") return Tr("Paths", "%1 is not a file name")(output);
    // The folder resolved, and the name itself resolved too when it is a link.
    const fs::path inFolder = fs::weakly_canonical(absolute.parent_path(), ec) / absolute.filename();
    const fs::path resolved = fs::weakly_canonical(absolute, ec);
    const std::optional<Identity> outputIs = IdentityOf(absolute);

    std::vector<fs::path> stores{StoreFile()};
    if (StoreFile() != programFolder / kStoreFileName) stores.push_back(programFolder / kStoreFileName);
    for (const fs::path& storeFile : stores) {
        const StoreParts parts = PartsOf(storeFile);
        auto refused = [&](const std::vector<fs::path>& files) {
            for (const fs::path& file : files) {
                const fs::path resolvedFile = fs::weakly_canonical(file, ec);
                for (const fs::path& p : {inFolder, resolved})
                    if (p == file || p == resolvedFile) return true;
                if (outputIs && outputIs == IdentityOf(file)) return true;
            }
            return false;
        };
        if (refused(parts.store)) return Tr("Paths", "%1 is the question store; it is never overwritten")(output);
        if (refused(parts.journals))
            return Tr("Paths", "%1 belongs to the question store; it is never overwritten")(output);
        const std::optional<Identity> pictures = IdentityOf(parts.pictures);
        bool inPictures = IsWithin(inFolder, parts.pictures) || IsWithin(resolved, parts.pictures);
        // The picture folder by another way in (a mount of it elsewhere), or a picture by another
        // name (a hard link): the folders above the output, and the output itself, by identity.
        if (!inPictures && pictures)
            for (fs::path p = resolved; !inPictures; p = p.parent_path()) {
                if (IdentityOf(p) == pictures) inPictures = true;
                if (p == p.parent_path()) break;
            }
        if (!inPictures && outputIs && pictures) {
            struct stat st {};
            if (::stat(absolute.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1)
                for (fs::directory_iterator it(parts.pictures, ec), end; !ec && it != end && !inPictures; it.increment(ec))
                    if (IdentityOf(it->path()) == outputIs) inPictures = true;
        }
        if (inPictures) return Tr("Paths", "%1 is in the picture folder; nothing is written there")(output);
    }
    if (!replace && fs::exists(fs::symlink_status(absolute, ec)))
        return Tr("Paths", "%1 already exists; use --force to replace it")(output);
    return {};
}

}  // namespace Paths
