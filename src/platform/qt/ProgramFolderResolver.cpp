#include "platform/qt/ProgramFolderResolver.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/Paths.h"
#include "platform/Tr.h"

namespace fs = std::filesystem;

namespace {
// A fresh private folder inside `parent`.
fs::path MakeTempFolder(const fs::path& parent, std::error_code& ec) {
    std::string pattern = (parent / ".Quizloom-prepare-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        ec.assign(errno, std::generic_category());
        return {};
    }
    return pattern;
}

// Moves `from` to `to` only when `to` does not exist yet: a bank that appeared meanwhile is kept.
bool RenameNoReplace(const fs::path& from, const fs::path& to, std::error_code& ec) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    ec.assign(errno, std::generic_category());
    return false;
}

// The parents of `folder` that do not exist yet, nearest last.
std::vector<fs::path> MissingParents(const fs::path& folder) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path p = folder.parent_path(); !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
        missing.insert(missing.begin(), p);
        if (p == p.parent_path()) break;
    }
    return missing;
}

// A new per-user folder: store and picture folder made under a temporary name, renamed whole.
std::string PrepareNewFolder(const fs::path& folder, const fs::path& preparedStore) {
    std::error_code ec;
    const std::vector<fs::path> made = MissingParents(folder);
    for (const fs::path& p : made) fs::create_directory(p, ec);
    const fs::path temp = ec ? fs::path() : MakeTempFolder(folder.parent_path(), ec);
    if (!ec) fs::copy_file(preparedStore, temp / Paths::kStoreFileName, ec);
    if (!ec) fs::create_directory(temp / Paths::kPictureFolderName, ec);
    if (!ec && !RenameNoReplace(temp, folder, ec) && ec == std::errc::file_exists) {
        ec.clear();  // another first start prepared it meanwhile: use that one
    }
    std::error_code ignored;
    if (!temp.empty()) fs::remove_all(temp, ignored);
    if (!ec) return {};
    for (auto p = made.rbegin(); p != made.rend(); ++p) fs::remove(*p, ignored);  // only if still empty
    return Tr("ProgramFolderResolver", "Cannot prepare the folder %1: %2")(folder, ec.message());
}

// An existing per-user folder without a store: the store is copied in whole or not at all.
std::string PrepareStoreIn(const fs::path& folder, const fs::path& preparedStore) {
    std::error_code ec;
    const fs::path temp = MakeTempFolder(folder, ec);
    if (!ec) fs::copy_file(preparedStore, temp / Paths::kStoreFileName, ec);
    if (!ec && !RenameNoReplace(temp / Paths::kStoreFileName, folder / Paths::kStoreFileName, ec) && ec == std::errc::file_exists)
        ec.clear();
    std::error_code ignored;
    if (!temp.empty()) fs::remove_all(temp, ignored);
    if (!ec) return {};
    return Tr("ProgramFolderResolver", "Cannot copy the empty question store: %1")(ec.message());
}
}  // namespace

ProgramFolderChoice ResolveProgramFolder(const fs::path& executableFolder,
                                         const fs::path& userDataFolder,
                                         const fs::path& preparedStore) {
    if (const char* home = std::getenv("QUIZLOOM_HOME"); home && *home) return {fs::path(home), {}};

    std::error_code ec;
    if (fs::exists(executableFolder / Paths::kStoreFileName, ec)) return {executableFolder, {}};

    ProgramFolderChoice choice{userDataFolder, {}};
    // Nothing to prepare, or nothing to prepare from ("Database not found" follows).
    if (fs::exists(fs::symlink_status(userDataFolder / Paths::kStoreFileName, ec)) || !fs::exists(preparedStore, ec))
        return choice;
    if (!fs::exists(fs::symlink_status(userDataFolder, ec)))
        choice.error = PrepareNewFolder(userDataFolder, preparedStore);
    else
        choice.error = PrepareStoreIn(userDataFolder, preparedStore);
    return choice;
}

ProgramFolderChoice ResolveProgramFolder() {
    const fs::path exeFolder = QCoreApplication::applicationDirPath().toStdString();
    const fs::path dataFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
    // Installed layout: bin/quizloom and share/quizloom/Quizloom.mdb.
    fs::path prepared = exeFolder / ".." / "share" / "quizloom" / Paths::kStoreFileName;
    return ResolveProgramFolder(exeFolder, dataFolder, prepared.lexically_normal());
}

std::string PreparePictureFolder(const fs::path& pictureFolder) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(pictureFolder, ec);
    if (fs::is_directory(status)) return {};
    // Pictures are never written through a link; a link here (even to a folder) is not used.
    if (fs::is_symlink(status))
        return Tr("ProgramFolderResolver", "The picture folder is a link, not a folder: %1")(pictureFolder);
    if (fs::exists(status))
        return Tr("ProgramFolderResolver", "The picture folder is a file, not a folder: %1")(pictureFolder);
    if (ec && ec != std::errc::no_such_file_or_directory)
        return Tr("ProgramFolderResolver", "Cannot use the picture folder %1: %2")(pictureFolder, ec.message());
    ec.clear();
    fs::create_directory(pictureFolder, ec);
    if (ec) return Tr("ProgramFolderResolver", "Cannot create the picture folder %1: %2")(pictureFolder, ec.message());
    return {};
}
