/*
 * Tries the environment variable, then the executable's folder, then the per-user folder, and
 * stops at the first that applies. Only the last choice touches the disk, creating folders and
 * copying in a store when there is none.
 */
#include "ProgramFolderResolver.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

ProgramFolderChoice ResolveProgramFolder(const fs::path& executableFolder,
                                         const fs::path& userDataFolder,
                                         const fs::path& preparedStore) {
    // A variable set to an empty string counts as unset. The folder it names is taken as given,
    // without a check that it exists.
    if (const char* home = std::getenv("QUIZLOOM_HOME"); home && *home) return {fs::path(home), {}};

    std::error_code ec;
    if (fs::exists(executableFolder / "Quizloom.mdb", ec)) return {executableFolder, {}};

    ProgramFolderChoice choice{userDataFolder, {}};
    fs::create_directories(userDataFolder / "Files", ec);
    if (ec) {
        choice.error = "Cannot create " + (userDataFolder / "Files").string() + ": " + ec.message();
        return choice;
    }
    const fs::path store = userDataFolder / "Quizloom.mdb";
    // If neither store exists, the folder is returned without an error and without a store.
    if (!fs::exists(store, ec) && fs::exists(preparedStore, ec)) {
        // copy_options::none refuses to overwrite: a bank that appeared meanwhile is kept.
        fs::copy_file(preparedStore, store, fs::copy_options::none, ec);
        if (ec) choice.error = "Cannot copy the empty question store: " + ec.message();
    }
    return choice;
}

ProgramFolderChoice ResolveProgramFolder() {
    const fs::path exeFolder = QCoreApplication::applicationDirPath().toStdString();
    const fs::path dataFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
    // Installed layout: bin/quizloom and share/quizloom/Quizloom.mdb.
    fs::path prepared = exeFolder / ".." / "share" / "quizloom" / "Quizloom.mdb";
    // Normalising is purely textual: /opt/bin/../share becomes /opt/share without consulting the
    // disk.
    return ResolveProgramFolder(exeFolder, dataFolder, prepared.lexically_normal());
}
