// Where the command-line tools may write a file: never over the question store or into the
// picture folder however the path is spelled, and over an existing name only when asked to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/Paths.h"

namespace fs = std::filesystem;

TEST(OutputRefusal, TheStoreAndThePictureFolderAreRefusedHoweverSpelled) {
    char tmpl[] = "/tmp/ql-output-XXXXXX";
    const fs::path dir = ::mkdtemp(tmpl);
    Paths::SetProgramFolder(dir);
    fs::create_directories(Paths::PictureFolder());
    std::ofstream(Paths::StoreFile()) << "store";
    std::ofstream(dir / "old.zip") << "old";
    fs::create_symlink(Paths::StoreFile(), dir / "link-to-store.zip");
    fs::create_symlink(Paths::PictureFolder(), dir / "pictures");

    struct Case {
        fs::path output;
        bool replace;
        std::string refusal;  // what the message says after the path; empty: allowed
    };
    const Case cases[] = {
        {dir / "new.zip", false, ""},
        {dir / "old.zip", true, ""},
        {dir / "old.zip", false, " already exists; use --force to replace it"},
        {Paths::StoreFile(), true, " is the question store; it is never overwritten"},
        {dir / "Files" / ".." / "Quizloom.mdb", true, " is the question store; it is never overwritten"},
        {dir / "link-to-store.zip", true, " is the question store; it is never overwritten"},
        {Paths::PictureFolder() / "deck.pptx", true, " is in the picture folder; nothing is written there"},
        {dir / "pictures" / "deck.pptx", true, " is in the picture folder; nothing is written there"},
        {dir / "..", true, " is not a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.string());
        EXPECT_EQ(Paths::OutputRefusal(c.output, c.replace), c.refusal.empty() ? "" : c.output.string() + c.refusal);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// The same file by another name is the same file: a hard link, a link to a link, a folder
// reached through a link, the journal and write-ahead files SQLite keeps beside the store, and
// the picture folder itself. Every one is refused, replace or not.
TEST(OutputRefusal, TheStoreItsJournalsAndItsPicturesAreRefusedByIdentity) {
    char tmpl[] = "/tmp/ql-output-XXXXXX";
    const fs::path dir = ::mkdtemp(tmpl);
    Paths::SetProgramFolder(dir);
    fs::create_directories(Paths::PictureFolder());
    fs::create_directories(dir / "decks" / "deeper");
    std::ofstream(Paths::StoreFile()) << "store";
    std::ofstream(dir / "Quizloom.mdb-wal") << "wal";
    std::ofstream(Paths::PictureFolder() / "7.jpg") << "picture";
    fs::create_hard_link(Paths::StoreFile(), dir / "decks" / "hard.pptx");
    fs::create_hard_link(dir / "Quizloom.mdb-wal", dir / "decks" / "hard-wal.pptx");
    fs::create_hard_link(Paths::PictureFolder() / "7.jpg", dir / "decks" / "hard-picture.pptx");
    fs::create_symlink(dir / "decks" / "hard.pptx", dir / "decks" / "link-to-hard.pptx");
    fs::create_symlink(dir, dir / "decks" / "up");
    fs::create_symlink(Paths::PictureFolder(), dir / "decks" / "pictures");

    const std::string store = " is the question store; it is never overwritten";
    const std::string journal = " belongs to the question store; it is never overwritten";
    const std::string pictures = " is in the picture folder; nothing is written there";
    struct Case {
        fs::path output;
        std::string refusal;
    };
    const Case cases[] = {
        {dir / "decks" / "hard.pptx", store},
        {dir / "decks" / "link-to-hard.pptx", store},
        {dir / "decks" / "deeper" / ".." / ".." / "Quizloom.mdb", store},
        {dir / "decks" / "up" / "Quizloom.mdb", store},
        {dir / "Quizloom.mdb-journal", journal},
        {dir / "Quizloom.mdb-wal", journal},
        {dir / "Quizloom.mdb-shm", journal},
        {dir / "decks" / "up" / "Quizloom.mdb-journal", journal},
        {dir / "decks" / "hard-wal.pptx", journal},
        {Paths::PictureFolder() / "7.jpg", pictures},
        {dir / "decks" / "hard-picture.pptx", pictures},
        {Paths::PictureFolder(), pictures},
        {dir / "decks" / "up" / "Files", pictures},
        {dir / "decks" / "pictures", pictures},
        {dir / "decks" / "pictures" / "new.pptx", pictures},
        {dir / "Files" / "sub" / "new.pptx", pictures},
        // Names that only look alike are free.
        {dir / "Quizloom.mdb-journal.pptx", ""},
        {dir / "decks" / "Quizloom.mdb", ""},
        {dir / "Files.pptx", ""},
    };
    for (const Case& c : cases)
        for (const bool replace : {false, true}) {
            SCOPED_TRACE(c.output.string() + (replace ? " replace" : ""));
            EXPECT_EQ(Paths::OutputRefusal(c.output, replace), c.refusal.empty() ? "" : c.output.string() + c.refusal);
        }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// A store opened from another file (QUIZLOOM_STORE, a tool's --store) is protected as the
// folder's own is, with its journals and the picture folder beside it; the program folder's own
// store stays protected too.
TEST(OutputRefusal, AStoreFileElsewhereIsProtectedWithItsPictureFolder) {
    char tmpl[] = "/tmp/ql-output-XXXXXX";
    const fs::path dir = ::mkdtemp(tmpl);
    fs::create_directories(dir / "home" / "Files");
    fs::create_directories(dir / "bank" / "Files");
    std::ofstream(dir / "home" / "Quizloom.mdb") << "home store";
    std::ofstream(dir / "bank" / "bank.mdb") << "bank store";
    Paths::SetProgramFolder(dir / "home");
    Paths::SetStoreFile(dir / "bank" / "bank.mdb");
    EXPECT_EQ(Paths::StoreFile(), dir / "bank" / "bank.mdb");
    EXPECT_EQ(Paths::PictureFolder(), dir / "bank" / "Files");

    const std::string store = " is the question store; it is never overwritten";
    const std::string journal = " belongs to the question store; it is never overwritten";
    const std::string pictures = " is in the picture folder; nothing is written there";
    const std::pair<fs::path, std::string> cases[] = {
        {dir / "bank" / "bank.mdb", store},
        {dir / "home" / ".." / "bank" / "bank.mdb", store},
        {dir / "bank" / "bank.mdb-wal", journal},
        {dir / "bank" / "bank.mdb-journal", journal},
        {dir / "bank" / "Files" / "3.jpg", pictures},
        {dir / "bank" / "Files", pictures},
        {dir / "home" / "Quizloom.mdb", store},
        {dir / "home" / "Quizloom.mdb-shm", journal},
        {dir / "home" / "Files" / "deck.pptx", pictures},
        {dir / "bank" / "deck.pptx", ""},
        {dir / "home" / "deck.pptx", ""},
    };
    for (const auto& [output, refusal] : cases) {
        SCOPED_TRACE(output.string());
        EXPECT_EQ(Paths::OutputRefusal(output, true), refusal.empty() ? "" : output.string() + refusal);
    }
    // A new program folder brings its own store back.
    Paths::SetProgramFolder(dir / "home");
    EXPECT_EQ(Paths::StoreFile(), dir / "home" / "Quizloom.mdb");
    EXPECT_EQ(Paths::PictureFolder(), dir / "home" / "Files");
    std::error_code ec;
    fs::remove_all(dir, ec);
}
