// Writes that never follow a link and never leave a half-written file under the final name.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "platform/SafeFile.h"

namespace fs = std::filesystem;

namespace {

// A new folder under /tmp for one test, removed with its contents when the test ends, also when an
// ASSERT returns early.
struct Scratch {
    fs::path dir;
    Scratch() {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
        char tmpl[] = "/tmp/ql-safefile-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    ~Scratch() {
        std::error_code ec;
        // The error_code form reports a failed removal without throwing, which a destructor must
        // not do.
        fs::remove_all(dir, ec);
    }
};

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Put(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// Counts everything in the folder, so a temporary file left beside the target shows up as one
// entry too many.
size_t EntriesIn(const fs::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

// Writes made while the process may not grow a file beyond a few bytes fail as on a full disk.
struct FileSizeLimit {
    rlimit old{};
    explicit FileSizeLimit(rlim_t bytes) {
        // By default this signal ends the process; once it is ignored, the write that passes the
        // limit fails with EFBIG instead.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit lim = old;
        // Only the soft limit drops. The hard limit stays, so the destructor can raise the soft
        // one again without special rights.
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};

}  // namespace

TEST(SafeFile, ReplacesALinkItselfAndLeavesItsTargetAlone) {
    Scratch s;
    fs::create_directory(s.dir / "outside");
    Put(s.dir / "outside" / "precious.txt", "keep me");
    fs::create_directory(s.dir / "Files");
    fs::create_symlink(s.dir / "outside" / "precious.txt", s.dir / "Files" / "7.jpg");

    SafeFile::WriteAtomically(s.dir / "Files" / "7.jpg", "new picture");

    EXPECT_EQ(Read(s.dir / "outside" / "precious.txt"), "keep me");
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(s.dir / "Files" / "7.jpg")));
    EXPECT_EQ(Read(s.dir / "Files" / "7.jpg"), "new picture");
    // Just 7.jpg: the link's name was taken over and no temporary file stayed behind.
    EXPECT_EQ(EntriesIn(s.dir / "Files"), 1u);
}

TEST(SafeFile, CopyRefusesALinkAsSourceAndReplacesALinkAsTarget) {
    Scratch s;
    Put(s.dir / "secret", "not for the bank");
    fs::create_symlink(s.dir / "secret", s.dir / "link");
    EXPECT_THROW(SafeFile::CopyAtomically(s.dir / "link", s.dir / "copy"), std::system_error);
    // The refusal must come without creating the target.
    EXPECT_FALSE(fs::exists(s.dir / "copy"));

    Put(s.dir / "source", std::string(300000, 'x'));
    fs::create_symlink(s.dir / "secret", s.dir / "target");
    SafeFile::CopyAtomically(s.dir / "source", s.dir / "target");
    EXPECT_EQ(Read(s.dir / "secret"), "not for the bank");
    EXPECT_EQ(Read(s.dir / "target"), std::string(300000, 'x'));
}

TEST(SafeFile, AFullDiskKeepsTheOldContentAndLeavesNoTemporaryFile) {
    Scratch s;
    Put(s.dir / "archive.zip", "the old archive");
    {
        // 5000 bytes against a limit of 1000 makes the write fail partway. The inner block lifts
        // the limit before the folder is checked.
        FileSizeLimit limit(1000);
        try {
            SafeFile::WriteAtomically(s.dir / "archive.zip", std::string(5000, 'n'));
            FAIL() << "a write beyond the limit succeeded";
        } catch (const std::system_error& e) {
            // EFBIG comes from the limit set here, ENOSPC from a disk that really is full.
            EXPECT_TRUE(e.code().value() == EFBIG || e.code().value() == ENOSPC) << e.what();
        }
    }
    EXPECT_EQ(Read(s.dir / "archive.zip"), "the old archive");
    EXPECT_EQ(EntriesIn(s.dir), 1u);
}

TEST(SafeFile, AStagedFileNotCommittedLeavesNothing) {
    Scratch s;
    {
        // The block ends without a commit, so the destructor of the staged file has to remove the
        // temporary file that the check inside the block saw.
        SafeFile::Staged staged(s.dir / "deck.pptx");
        staged.Write("half");
        EXPECT_TRUE(fs::exists(staged.TempPath()));
    }
    EXPECT_EQ(EntriesIn(s.dir), 0u);
}

TEST(SafeFile, AReservedNameIsFreshEachTime) {
    Scratch s;
    // Both names are asked for before either is used, so the second call must avoid the first name
    // without the test having written to it.
    const fs::path a = SafeFile::ReserveTempBeside(s.dir / "1.jpg");
    const fs::path b = SafeFile::ReserveTempBeside(s.dir / "1.jpg");
    EXPECT_NE(a, b);
    // The temporary name lies in the target's own folder, because a rename cannot cross from one
    // file system to another.
    EXPECT_EQ(a.parent_path(), s.dir);
    Put(a, "jpeg");
    SafeFile::RenameIntoPlace(a, s.dir / "1.jpg");
    EXPECT_EQ(Read(s.dir / "1.jpg"), "jpeg");
    EXPECT_FALSE(fs::exists(a));
}
