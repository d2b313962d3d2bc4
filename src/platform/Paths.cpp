/*
 * Derives the store, picture, export, import and presentation locations from one process-wide
 * folder, and judges whether an output path may be written. SetProgramFolder has to run first:
 * until then the folder is empty and the derived paths are relative to the working directory.
 * Lookups try exact names before they list a folder, and the output check compares resolved paths
 * with the store and the picture folder.
 */
#include "platform/Paths.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace Paths {
namespace {
fs::path programFolder;

// Compares byte by byte. The unsigned char parameters matter, because tolower is undefined for
// negative char values.
bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}
}  // namespace

void SetProgramFolder(const fs::path& folder) { programFolder = folder; }
const fs::path& ProgramFolder() { return programFolder; }

fs::path StoreFile() { return programFolder / "Quizloom.mdb"; }
fs::path PictureFolder() { return programFolder / "Files"; }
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
    // A folder that cannot be listed sets ec, which ends the loop and gives the empty result
    // instead of an exception.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (EqualNoCase(it->path().filename().string(), name) && it->is_regular_file(ec))
            return it->path();
    }
    return {};
}

fs::path FindPictureFile(std::int32_t solIndex) {
    // The two usual spellings first, so that a large folder is listed only for odd ones.
    const std::string stem = std::to_string(solIndex);
    std::error_code ec;
    for (const char* ext : {".jpg", ".JPG"}) {
        fs::path candidate = PictureFolder() / (stem + ext);
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return FindFileNoCase(PictureFolder(), stem + ".jpg");
}

namespace {
// True when path is folder itself or lies inside it (both resolved).
bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto p = path.begin();
    // Whole components are compared, so /q/Files2/a.jpg is not within /q/Files; a path that runs
    // out before the folder does is outside it.
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f) return false;
    return true;
}
}  // namespace

std::string OutputRefusal(const std::filesystem::path& output, bool replace) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path absolute = fs::absolute(output, ec);
    const std::string name = absolute.filename().string();
    if (ec || name.empty() || name == "." || name == "..") return output.string() + " is not a file name";
    // The folder resolved, and the name itself resolved too when it is a link.
    const fs::path inFolder = fs::weakly_canonical(absolute.parent_path(), ec) / absolute.filename();
    const fs::path resolved = fs::weakly_canonical(absolute, ec);
    const fs::path store = fs::weakly_canonical(StoreFile(), ec);
    const fs::path pictures = fs::weakly_canonical(PictureFolder(), ec);
    // Both forms are needed: inFolder catches a link that lies in the picture folder but points
    // elsewhere, resolved catches a link elsewhere that points into it.
    for (const fs::path& p : {inFolder, resolved}) {
        // Comparing the paths works even when no store exists yet; equivalent also recognises a
        // hard link to the store under another name.
        if (p == store || fs::equivalent(p, store, ec))
            return output.string() + " is the question store; it is never overwritten";
        if (IsWithin(p, pictures)) return output.string() + " is in the picture folder; nothing is written there";
    }
    // symlink_status looks at the link itself, so a dangling link also counts as an existing name.
    if (!replace && fs::exists(fs::symlink_status(absolute, ec)))
        return output.string() + " already exists; use --force to replace it";
    return {};
}

}  // namespace Paths
