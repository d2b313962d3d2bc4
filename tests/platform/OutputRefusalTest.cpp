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
