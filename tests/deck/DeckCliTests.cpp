// The command-line deck builder, run as a program on a real store.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "DeckFixtures.h"
#include "WriteFailures.h"
#include "platform/Paths.h"
#include "TestFolder.h"
#include "TestJpegs.h"
#include "ToolRun.h"

namespace fs = std::filesystem;

namespace {
// Runs the deck builder as a child process on a throwaway bank and judges it by its exit status,
// its printed text and the files it leaves. The fixture fills the store and the picture folder,
// Run starts the program through the shell, and small readers take the written decks and PDFs
// apart again so that a test can compare what was drawn. Runs within one test share the store, so
// the deck history that earlier runs recorded is there for later ones, and several tests depend on
// that order.
struct Result {
    // Stays -1 when the run did not exit normally, which matches none of the statuses the tests
    // expect (0, 1 or 2).
    int status = -1;
    std::string out;  // stdout and stderr together
};

class DeckCliTest : public ::testing::Test {
protected:
    TestFolder folder{true, false};
    void SetUp() override {
        ExecSql(folder.Store(), "insert into Assessments (AssessmentName, Available) values ('Math', 1), ('Art', 1)");
        ExecSql(folder.Store(), "insert into Topics (Topic, AssessmentNum, Available) values ('Fractions', 1, 1), ('Decimals', 1, 1)");
        ExecSql(folder.Store(), "insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) values (1, 'Adding', 1, 1), (2, 'Rounding', 1, 1)");
        for (int i = 1; i <= 12; ++i) {
            ExecSql(folder.Store(), "insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) values (" +
                                        std::string(i <= 8 ? "1, 1" : "2, 2") + ", 'A" + std::to_string(i) + "', 1, 1)");
            WriteTestJpeg(Paths::NewPictureFile(i), 32, 24, 0, 1, 1, i);  // each picture its own bytes
        }
    }
    Result Run(const std::string& args) const { return RunWith("", args, true); }
    // With settings for the shell before the command (environment, limits); withHome false
    // leaves the program folder to the tool's own choice.
    Result RunWith(const std::string& shellPrefix, const std::string& args, bool withHome) const {
        Result r;
        const std::string command = shellPrefix + " '" + QUIZLOOM_DECK_CLI + "'" +
                                    (withHome ? " --home '" + folder.Path().string() + "'" : std::string()) + " " + args +
                                    " 2>&1";
        FILE* p = ::popen(command.c_str(), "r");
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
        const int rc = ::pclose(p);
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        return r;
    }
    // The same on a pseudo-terminal of its own (util-linux script): what the terminal showed.
    Result RunOnTerminal(const std::string& args) const {
        const ToolRun r = ::RunOnTerminal(ShellQuote(QUIZLOOM_DECK_CLI) + " --home " + ShellQuote(folder.Path().string()) +
                                          " " + args);
        return {r.status, r.out};
    }
    fs::path Out(const std::string& name) const { return folder.Path() / name; }
    // The pictures of a written deck in slide order ("3.jpg", "7.jpg", ...): the file of the
    // picture folder whose bytes each slide embeds.
    std::vector<std::string> Pictures(const fs::path& pptx) const {
        std::map<std::string, std::string> byBytes;
        for (const auto& e : fs::directory_iterator(folder.Files())) {
            std::ifstream in(e.path(), std::ios::binary);
            byBytes[std::string(std::istreambuf_iterator<char>(in), {})] = e.path().filename().string();
        }
        std::vector<std::string> names;
        for (int s = 1;; ++s) {
            std::string rels;
            try {
                rels = ZipEntry(pptx, "ppt/slides/_rels/slide" + std::to_string(s) + ".xml.rels");
            } catch (const std::exception&) {
                break;
            }
            const std::string target = "Target=\"../media/";
            const auto at = rels.find(target);
            if (at == std::string::npos) continue;
            const std::string media = rels.substr(at + target.size(), rels.find('"', at + target.size()) - at - target.size());
            const auto found = byBytes.find(ZipEntry(pptx, "ppt/media/" + media));
            names.push_back(found == byBytes.end() ? "(not in the picture folder)" : found->second);
        }
        return names;
    }
};
}  // namespace

// A configured server address that is refused is named in the message (its password starred),
// not the program folder's store the tool never tried.
TEST_F(DeckCliTest, ARefusedAddressIsNamedWithoutItsPassword) {
    const struct {
        const char* address;
        const char* shown;
    } cases[] = {
        {"postgresql://db.school.test/quizloom?pass%77ord=secret", "postgresql://db.school.test/quizloom?pass%77ord=********"},
        {"postgresql://anna:secret@db1.school.test,db2.school.test/quizloom",
         "postgresql://anna:********@db1.school.test,db2.school.test/quizloom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        ::setenv("QUIZLOOM_STORE", c.address, 1);
        const Result r = Run("--assessment Math --count 1 --output '" + Out("x.pptx").string() + "'");
        ::unsetenv("QUIZLOOM_STORE");
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(std::string("the question store ") + c.shown + " cannot be opened"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("secret"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Quizloom.mdb"), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(Out("x.pptx")));
    }
}

TEST_F(DeckCliTest, DeckCliWritesTheRequestedDeck) {
    const Result r = Run("--assessment Math --topic Decimals --count 3 --no-key --output '" + Out("d.pptx").string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto pics = Pictures(Out("d.pptx"));
    ASSERT_EQ(pics.size(), 3u);
    // Only questions 9 to 12 are in Decimals, so any other name means that the topic filter let
    // something through.
    for (const auto& p : pics) EXPECT_TRUE(p == "9.jpg" || p == "10.jpg" || p == "11.jpg" || p == "12.jpg") << p;
    EXPECT_THROW(ZipEntry(Out("d.pptx"), "ppt/slides/slide4.xml"), std::runtime_error);  // no key
    EXPECT_NE(ZipEntry(Out("d.pptx"), "ppt/slides/slide1.xml").find("<a:t>Decimals - Rounding</a:t>"), std::string::npos);
}

TEST_F(DeckCliTest, DeckCliVersionsDifferAndSeedsRepeat) {
    const Result r = Run("--assessment Math --count 5 --versions 3 --seed 42 --output '" + Out("quiz.pptx").string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    // With more than one version the number goes before the extension: quiz.pptx becomes
    // quiz-1.pptx, quiz-2.pptx and quiz-3.pptx.
    const auto v1 = Pictures(Out("quiz-1.pptx")), v2 = Pictures(Out("quiz-2.pptx")), v3 = Pictures(Out("quiz-3.pptx"));
    EXPECT_EQ(v1.size(), 5u);
    // The lists are compared in slide order, so two versions with the same questions in another
    // order also count as different.
    EXPECT_NE(v1, v2);
    EXPECT_NE(v2, v3);
    EXPECT_NE(v1, v3);
    ASSERT_EQ(Run("--assessment Math --count 5 --seed 42 --output '" + Out("again.pptx").string() + "'").status, 0);
    // A single deck with the seed equals the first version of a run with that seed, and its name
    // gets no number.
    EXPECT_EQ(Pictures(Out("again.pptx")), v1);
}

struct CliErrorCase {
    // Given without --output, which the loop adds to every case.
    const char* args;
    // 1 is for a request the bank cannot meet, 2 for a command line that cannot be understood.
    int status;
    // A fragment that may stand anywhere in the output.
    const char* says;
};

TEST_F(DeckCliTest, DeckCliClearErrors) {
    const CliErrorCase cases[] = {
        {"--assessment Physics", 1, "no assessment is named \"Physics\""},
        {"--assessment Math --topic Algebra", 1, "no topic named \"Algebra\""},
        {"--assessment Math --count 13", 1, "--count 13 is more than the 12 eligible questions"},
        {"--assessment Math --topic Decimals --count 5", 1, "more than the 4 eligible"},
        {"--assessment Art", 1, "no question is eligible"},
        {"--assessment Math --count 1 --topic Decimals --versions 5", 1, "only 4 different draws"},
        {"--assessment Math --count two", 2, "--count needs a whole number"},
        {"--assessment Math --bogus", 2, "unknown option \"--bogus\""},
        {"--assessment Math --prefer-unused -1", 2, "--prefer-unused must be between 0 and 1000"},
        {"--assessment Math --prefer-unused many", 2, "--prefer-unused needs a whole number"},
    };
    for (const auto& c : cases) {
        const Result r = Run(std::string(c.args) + " --output '" + Out("x.pptx").string() + "'");
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_FALSE(fs::exists(Out("x.pptx"))) << c.args;
    }
}

// A sheet named by a link to the deck's own name would be written over the deck: refused before
// anything is drawn, even with --force, leaving the older file.
TEST_F(DeckCliTest, DeckCliRefusesOneFileAsBothDeckAndSheet) {
    { std::ofstream(Out("same.pptx")) << "older"; }
    fs::create_symlink(Out("same.pptx"), Out("same.pdf"));
    const Result r = Run("--assessment Math --count 2 --force --output '" + Out("same.pptx").string() + "' --pdf '" +
                         Out("same.pdf").string() + "'");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(Out("same.pptx").string() + " cannot be both the presentation and the test sheet"),
              std::string::npos)
        << r.out;
    std::ifstream in(Out("same.pptx"));
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == "older") << "the older file was replaced";
}

TEST_F(DeckCliTest, DeckCliMissingPictureFails) {
    // Question 3 is one of the eight in Fractions.
    fs::remove(Paths::NewPictureFile(3));
    const Result r = Run("--assessment Math --topic Fractions --output '" + Out("m.pptx").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("missing a picture file"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(Out("m.pptx")));
}

TEST_F(DeckCliTest, DeckCliFailedSaveLeavesWhatWasThere) {
    // Something the deck cannot replace stands at the output path (here an empty folder): the
    // save fails, and the run must not remove what it did not write.
    fs::create_directory(Out("taken.pptx"));
    const Result r = Run("--assessment Math --count 2 --output '" + Out("taken.pptx").string() + "'");
    EXPECT_EQ(r.status, 1) << r.out;
    // An empty folder is the telling case, since a plain fs::remove in a cleanup step would delete
    // it without an error.
    EXPECT_TRUE(fs::is_directory(Out("taken.pptx"))) << r.out;
}

namespace {
// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// which differs from any content the tests expect.
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// Returns standard output only and drops the exit status, so a command that fails shows up as
// short or empty text.
std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}
// The "n) answer" lines of a PDF, in order.
std::vector<std::string> SheetKey(const fs::path& pdf) {
    std::vector<std::string> key;
    // The final "-" sends the text to standard output, and -layout keeps a number and its answer
    // on one line.
    const std::string text = Shell("pdftotext -layout '" + pdf.string() + "' -");
    std::size_t at = 0;
    for (int n = 1;; ++n) {
        const std::string start = std::to_string(n) + ") ";
        // Each search starts at the previous match, which holds the entries to rising order. In
        // "1) A3\n2) A7\n" the first match is at 0 and the line ends at 5, so 5 - 0 - 3 leaves the
        // two characters "A3"; the search for "2) " then finds 6.
        at = text.find(start, at);
        if (at == std::string::npos) break;
        key.push_back(text.substr(at + start.size(), text.find('\n', at) - at - start.size()));
    }
    return key;
}
// The answers of a deck's key slides, in order.
std::vector<std::string> DeckKey(const fs::path& pptx) {
    std::vector<std::string> key;
    for (int s = 1;; ++s) {
        std::string slide;
        try {
            slide = ZipEntry(pptx, "ppt/slides/slide" + std::to_string(s) + ".xml");
        } catch (const std::exception&) {
            break;
        }
        // Matches text runs such as "3) A7"; captions and slide numbers like "#3" do not fit the
        // pattern. The iterator keeps a pointer to the expression, so it has to be a named object
        // that outlives the loop. The capture is raw XML, which for answers like A7 is the same as
        // the plain text.
        const std::regex line("<a:t>[0-9]+\\) ([^<]*)</a:t>");
        for (auto it = std::sregex_iterator(slide.begin(), slide.end(), line); it != std::sregex_iterator(); ++it)
            key.push_back((*it)[1]);
    }
    return key;
}
}  // namespace

// The output never lands on the store or in the picture folder, however the path is spelled and
// with or without --force; nothing there changes.
TEST_F(DeckCliTest, DeckCliNeverWritesOverTheStoreOrIntoThePictureFolder) {
    // Has to exist, or the targets spelled through decks/.. would not resolve.
    fs::create_directory(Out("decks"));
    fs::create_symlink(folder.Store(), Out("store-link.pptx"));
    fs::create_symlink(folder.Files(), Out("pictures"));
    const std::string store = Bytes(folder.Store());
    const std::string picture = Bytes(Paths::NewPictureFile(1));
    // Sorted because a directory is listed in no particular order.
    const std::vector<std::string> filesBefore = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder.Files())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }();
    // The store and the picture folder are each reached directly, through a ".." and through a
    // symbolic link, with both new and existing picture names.
    const fs::path targets[] = {
        folder.Store(),
        folder.Path() / "decks" / ".." / "Quizloom.mdb",
        Out("store-link.pptx"),
        Paths::NewPictureFile(1),
        folder.Files() / "new.pptx",
        folder.Path() / "decks" / ".." / "Files" / "new.pptx",
        Out("pictures") / "new.pptx",
        Out("pictures") / "1.jpg",
    };
    for (const auto& target : targets) {
        for (const char* force : {"", " --force"}) {
            SCOPED_TRACE(target.string() + force);
            const Result r = Run("--assessment Math --count 2 --output '" + target.string() + "'" + force);
            EXPECT_EQ(r.status, 1) << r.out;
            // The message has to give the path as it was typed, not its resolved form.
            EXPECT_NE(r.out.find(target.string()), std::string::npos) << r.out;
        }
    }
    // Compared once after all 16 runs. Identical bytes also mean that no refused run was recorded
    // in the store's deck history.
    EXPECT_EQ(Bytes(folder.Store()), store);
    EXPECT_EQ(Bytes(Paths::NewPictureFile(1)), picture);
    // Even --force must not swap this link for a deck, although a link to an ordinary file may be
    // replaced.
    EXPECT_TRUE(fs::is_symlink(Out("store-link.pptx")));
    std::vector<std::string> filesAfter;
    for (const auto& e : fs::directory_iterator(folder.Files())) filesAfter.push_back(e.path().filename().string());
    std::sort(filesAfter.begin(), filesAfter.end());
    EXPECT_EQ(filesAfter, filesBefore);
}

TEST_F(DeckCliTest, DeckCliReplacesAFileOnlyWithForce) {
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the program starts.
        std::ofstream(Out("kept.pptx")) << "the teacher's own file";
    }
    Result r = Run("--assessment Math --count 2 --output '" + Out("kept.pptx").string() + "'");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("--force"), std::string::npos) << r.out;
    EXPECT_EQ(Bytes(Out("kept.pptx")), "the teacher's own file");

    // One existing version stops the whole run before anything is written.
    {
        std::ofstream(Out("v-2.pptx")) << "second version";
    }
    r = Run("--assessment Math --count 2 --versions 3 --output '" + Out("v.pptx").string() + "'");
    EXPECT_EQ(r.status, 1) << r.out;
    // v-1 would be written before v-2 is reached, so its absence shows that the targets are
    // checked ahead of the first write.
    EXPECT_FALSE(fs::exists(Out("v-1.pptx")));
    EXPECT_EQ(Bytes(Out("v-2.pptx")), "second version");

    r = Run("--assessment Math --count 2 --force --output '" + Out("kept.pptx").string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(Pictures(Out("kept.pptx")).size(), 2u);

    // A link at the output path is replaced itself, never written through: its target stays.
    {
        std::ofstream(Out("elsewhere.txt")) << "not a deck";
    }
    fs::create_symlink(Out("elsewhere.txt"), Out("link.pptx"));
    r = Run("--assessment Math --count 2 --output '" + Out("link.pptx").string() + "'");
    EXPECT_EQ(r.status, 1) << r.out;
    r = Run("--assessment Math --count 2 --force --output '" + Out("link.pptx").string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(fs::is_symlink(Out("link.pptx")));
    EXPECT_EQ(Pictures(Out("link.pptx")).size(), 2u);
    EXPECT_EQ(Bytes(Out("elsewhere.txt")), "not a deck");

    // Nothing half-written or temporary is left beside the decks.
    for (const auto& e : fs::directory_iterator(folder.Path())) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find("tmp"), std::string::npos) << name;
        EXPECT_EQ(name.find("part"), std::string::npos) << name;
    }
}

// --pdf with --output: the sheet holds the deck's very draw (its key in the deck's order); alone
// it gives the same draw for the same seed; --notes and --layout fit reach the deck.
TEST_F(DeckCliTest, DeckCliPdfOfTheSameDraw) {
    const Result both = Run("--assessment Math --count 6 --seed 7 --notes --layout fit --output '" + Out("q.pptx").string() +
                            "' --pdf '" + Out("q.pdf").string() + "'");
    ASSERT_EQ(both.status, 0) << both.out;
    const auto deckKey = DeckKey(Out("q.pptx"));
    ASSERT_EQ(deckKey.size(), 6u);
    // Compares order as well as content, so a sheet with the same questions shuffled would fail.
    EXPECT_EQ(SheetKey(Out("q.pdf")), deckKey);
    // The number of the sixth question shows that the questions themselves are on the sheet, not
    // just the key.
    EXPECT_NE(Shell("pdftotext '" + Out("q.pdf").string() + "' -").find("#6"), std::string::npos);
    EXPECT_EQ(PackageProblems(Out("q.pptx")), std::vector<std::string>{});
    EXPECT_NE(ZipEntry(Out("q.pptx"), "ppt/notesSlides/notesSlide1.xml").find("Answer: " + deckKey[0]), std::string::npos);
    EXPECT_NE(ZipEntry(Out("q.pptx"), "ppt/slides/slide1.xml").find("sz=\"4000\""), std::string::npos);  // the fit layout's number
    const Result alone = Run("--assessment Math --count 6 --seed 7 --pdf '" + Out("alone.pdf").string() + "'");
    ASSERT_EQ(alone.status, 0) << alone.out;
    EXPECT_EQ(SheetKey(Out("alone.pdf")), deckKey);
    const Result versions = Run("--assessment Math --count 3 --versions 2 --seed 7 --no-key --pdf '" + Out("v.pdf").string() + "'");
    ASSERT_EQ(versions.status, 0) << versions.out;
    EXPECT_TRUE(fs::exists(Out("v-1.pdf")) && fs::exists(Out("v-2.pdf")));
    // With --no-key the sheet has no "n) answer" lines to find.
    EXPECT_TRUE(SheetKey(Out("v-1.pdf")).empty());
}

// Without --force a sheet never replaces a file: refused before anything is written, the deck
// included.
TEST_F(DeckCliTest, DeckCliPdfRefusesAnExistingFile) {
    std::ofstream(Out("mine.pdf")) << "mine";
    const Result r = Run("--assessment Math --count 2 --output '" + Out("d.pptx").string() + "' --pdf '" + Out("mine.pdf").string() + "'");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("already exists; use --force"), std::string::npos) << r.out;
    EXPECT_EQ(fs::file_size(Out("mine.pdf")), 4u);
    EXPECT_FALSE(fs::exists(Out("d.pptx")));
    const Result bad = Run("--assessment Math --layout wide --output '" + Out("x.pptx").string() + "'");
    EXPECT_EQ(bad.status, 2) << bad.out;
    EXPECT_NE(bad.out.find("--layout is classic or fit"), std::string::npos) << bad.out;
    fs::remove(Paths::NewPictureFile(3));
    const Result missing = Run("--assessment Math --topic Fractions --pdf '" + Out("m.pdf").string() + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("missing a picture file"), std::string::npos) << missing.out;
    EXPECT_FALSE(fs::exists(Out("m.pdf")));
}

namespace {
// For comparing draws whose order may differ. Repeats collapse, so a set of the full size also
// proves that no question came twice.
std::set<std::string> AsSet(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }
}  // namespace

// Each deck written goes into the bank's history (made on a store that lacked it), in slide
// order; --prefer-unused N then draws first what none of the last N decks held.
TEST_F(DeckCliTest, DeckCliRecordsEachDeckAndPrefersUnusedQuestions) {
    ExecSql(folder.Store(), "drop table DeckQuestions; drop table DeckHistory");
    const Result first = Run("--assessment Math --count 4 --no-key --output '" + Out("1.pptx").string() + "'");
    ASSERT_EQ(first.status, 0) << first.out;
    const auto deck1 = Pictures(Out("1.pptx"));
    ASSERT_EQ(deck1.size(), 4u);
    EXPECT_EQ(QueryScalar(folder.Store(), "select count(*) from DeckHistory"), "1");
    EXPECT_EQ(QueryScalar(folder.Store(), "select AssessmentNum from DeckHistory"), "1");
    // Position counts from 1 and the list from 0. Only one deck is recorded at this point, so the
    // query needs no deck filter.
    for (int p = 1; p <= 4; ++p)
        EXPECT_EQ(QueryScalar(folder.Store(), "select SOLIndex || '.jpg' from DeckQuestions where Position = " + std::to_string(p)),
                  deck1[p - 1]);

    // 8 questions were in no deck: the next deck of 8 is exactly those.
    const Result second =
        Run("--assessment Math --count 8 --no-key --prefer-unused 1 --output '" + Out("2.pptx").string() + "'");
    ASSERT_EQ(second.status, 0) << second.out;
    const auto deck2 = AsSet(Pictures(Out("2.pptx")));
    // 12 questions less the 4 of the first deck leave exactly 8.
    ASSERT_EQ(deck2.size(), 8u);
    for (const auto& p : deck1) EXPECT_EQ(deck2.count(p), 0u) << p;

    // Looking back one deck, the first deck's questions are the unused ones again.
    const Result third =
        Run("--assessment Math --count 4 --no-key --prefer-unused 1 --output '" + Out("3.pptx").string() + "'");
    ASSERT_EQ(third.status, 0) << third.out;
    // Only the second deck is looked at, and its 8 questions leave the first deck's 4. The order
    // is drawn anew, hence the sets.
    EXPECT_EQ(AsSet(Pictures(Out("3.pptx"))), AsSet(deck1));
    EXPECT_EQ(QueryScalar(folder.Store(), "select count(*) from DeckHistory"), "3");

    // Looking back two decks, everything was used: the draw is over all twelve again.
    const Result fourth =
        Run("--assessment Math --count 12 --no-key --prefer-unused 2 --output '" + Out("4.pptx").string() + "'");
    ASSERT_EQ(fourth.status, 0) << fourth.out;
    // The last two decks held 8 + 4 = 12 questions, so none is unused. The run still succeeds: the
    // preference orders the draw and does not make questions ineligible.
    EXPECT_EQ(Pictures(Out("4.pptx")).size(), 12u);
}

// Without the preference the history changes nothing: a seed gives the deck it always gave.
TEST_F(DeckCliTest, DeckCliWithoutThePreferenceASeedGivesTheSameDeck) {
    ASSERT_EQ(Run("--assessment Math --count 5 --seed 42 --output '" + Out("a.pptx").string() + "'").status, 0);
    const auto before = Pictures(Out("a.pptx"));
    // These runs put decks into the history between the two seeded ones, so a draw that looked at
    // it could come out differently.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Run("--assessment Math --count 6 --output '" + Out("x" + std::to_string(i) + ".pptx").string() + "'").status, 0);
    ASSERT_EQ(Run("--assessment Math --count 5 --seed 42 --output '" + Out("b.pptx").string() + "'").status, 0);
    ASSERT_EQ(Run("--assessment Math --count 5 --seed 42 --prefer-unused 0 --output '" + Out("c.pptx").string() + "'").status, 0);
    EXPECT_EQ(Pictures(Out("b.pptx")), before);
    EXPECT_EQ(Pictures(Out("c.pptx")), before);
    // One deck before the loop, three in it and two after it.
    EXPECT_EQ(QueryScalar(folder.Store(), "select count(*) from DeckHistory"), "6");
}

// Versions drawn with the preference: each version prefers what the versions before it left.
TEST_F(DeckCliTest, DeckCliVersionsWithThePreferenceShareNoQuestionWhileThereAreEnough) {
    // Three versions of 4 use up the 12 questions exactly. Looking back two decks is just enough
    // for the third version to see both earlier ones.
    const Result r = Run("--assessment Math --count 4 --versions 3 --prefer-unused 2 --no-key --output '" +
                         Out("v.pptx").string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    std::set<std::string> all;
    for (int v = 1; v <= 3; ++v)
        for (const auto& p : Pictures(Out("v-" + std::to_string(v) + ".pptx"))) EXPECT_TRUE(all.insert(p).second) << p;
    // Together with the check for repeats, this shows that every question was drawn once.
    EXPECT_EQ(all.size(), 12u);
}

namespace {
// What the tool said, without what Qt says on its own about the environment.
std::string Said(const std::string& out) {
    std::string said;
    std::size_t at = 0;
    while (at < out.size()) {
        const std::size_t end = std::min(out.find('\n', at), out.size() - 1);
        const std::string line = out.substr(at, end - at + 1);
        if (line.rfind("QStandardPaths:", 0) != 0) said += line;
        at = end + 1;
    }
    return said;
}
std::vector<std::string> NamesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
// A bank in a folder of its own under another name than the program folder's store: the
// fixture's rows in bank/bank.mdb, its pictures in bank/Files and none in the program folder.
fs::path MoveBankAside(const TestFolder& folder) {
    const fs::path bank = folder.Path() / "bank";
    fs::create_directory(bank);
    fs::copy_file(folder.Store(), bank / "bank.mdb");
    fs::rename(folder.Files(), bank / "Files");
    fs::create_directory(folder.Files());
    ExecSql(folder.Store(), "delete from Questions; delete from Subtopics; delete from Topics; delete from Assessments");
    return bank / "bank.mdb";
}
}  // namespace

// A store named by QUIZLOOM_STORE keeps its pictures beside it, with or without --home (without,
// the program folder is the executable's, whose Files/ holds none of them).
TEST_F(DeckCliTest, DeckCliTakesThePicturesBesideAStoreNamedByTheEnvironment) {
    const fs::path store = MoveBankAside(folder);
    for (const bool home : {true, false}) {
        SCOPED_TRACE(home ? "with --home" : "without --home");
        const fs::path deck = Out(home ? "home.pptx" : "nohome.pptx");
        const Result r = RunWith("env -u QUIZLOOM_HOME QUIZLOOM_STORE='" + store.string() + "'",
                                 "--assessment Math --count 12 --no-key --output '" + deck.string() + "'", home);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(Pictures(deck).size(), 12u);
    }
    EXPECT_EQ(QueryScalar(store, "select count(*) from DeckHistory"), "2");
    EXPECT_EQ(NamesIn(folder.Files()), std::vector<std::string>{});
}

// The open store is never an output, whatever --force says and however it is named: by the
// environment, through links, "..", a hard link; nor its journal and write-ahead files; nor
// anything in the picture folder beside it, the folder itself included. Deck and sheet alike.
TEST_F(DeckCliTest, DeckCliNeverWritesOverAStoreNamedByTheEnvironment) {
    const fs::path store = MoveBankAside(folder);
    const fs::path bank = store.parent_path();
    fs::create_directory(Out("decks"));
    fs::create_symlink(store, Out("decks") / "link.pptx");
    fs::create_hard_link(store, Out("decks") / "hard.pptx");
    fs::create_symlink(bank / "Files", Out("decks") / "pictures");
    const std::string storeBytes = Bytes(store);
    const std::string pictureBytes = Bytes(bank / "Files" / "1.jpg");
    const auto bankBefore = NamesIn(bank);
    const auto filesBefore = NamesIn(bank / "Files");
    const fs::path targets[] = {
        store,
        Out("decks") / ".." / "bank" / "bank.mdb",
        Out("decks") / "link.pptx",
        Out("decks") / "hard.pptx",
        bank / "bank.mdb-journal",
        bank / "bank.mdb-wal",
        bank / "bank.mdb-shm",
        bank / "Files" / "1.jpg",
        bank / "Files" / "new.pptx",
        bank / "Files",
        Out("decks") / "pictures" / "1.jpg",
    };
    const std::string env = "QUIZLOOM_STORE='" + store.string() + "'";
    for (const auto& target : targets)
        for (const char* option : {"--output", "--pdf"}) {
            SCOPED_TRACE(target.string() + " " + option);
            const Result r = RunWith(env, "--assessment Math --count 2 --force " + std::string(option) + " '" + target.string() + "'", true);
            EXPECT_EQ(r.status, 1) << r.out;
            EXPECT_NE(r.out.find(target.string()), std::string::npos) << r.out;
        }
    EXPECT_EQ(Bytes(store), storeBytes);
    EXPECT_EQ(Bytes(bank / "Files" / "1.jpg"), pictureBytes);
    EXPECT_EQ(NamesIn(bank), bankBefore);
    EXPECT_EQ(NamesIn(bank / "Files"), filesBefore);
    EXPECT_EQ(QueryScalar(store, "select count(*) from Questions"), "12");
    EXPECT_EQ(QueryScalar(store, "select count(*) from DeckHistory"), "0");
}

// A build that fails leaves every older file as it was, byte for byte, with --force too: a
// picture missing, the sheet's place taken by a folder, a disk too small for the deck. Nothing
// temporary stays behind and the message names the files asked for.
TEST_F(DeckCliTest, DeckCliFailedBuildLeavesTheOlderFilesByteForByte) {
    ASSERT_EQ(Run("--assessment Math --count 3 --output '" + Out("old.pptx").string() + "' --pdf '" + Out("old.pdf").string() + "'").status, 0);
    const std::string oldDeck = Bytes(Out("old.pptx")), oldSheet = Bytes(Out("old.pdf"));
    const std::string history = QueryScalar(folder.Store(), "select count(*) from DeckHistory");
    struct Case {
        const char* what;
        std::function<void()> before, after;
        std::string shell, args, says;
    };
    const std::string deck = " --output '" + Out("old.pptx").string() + "'";
    const std::string sheet = " --pdf '" + Out("old.pdf").string() + "'";
    const std::string picture = (folder.Files() / "3.jpg").string();
    const Case cases[] = {
        {"deck, picture missing", [&] { fs::rename(picture, Out("aside.jpg")); }, [&] { fs::rename(Out("aside.jpg"), picture); },
         "", "--topic Fractions" + deck, "missing a picture file"},
        {"sheet, picture missing", [&] { fs::rename(picture, Out("aside.jpg")); }, [&] { fs::rename(Out("aside.jpg"), picture); },
         "", "--topic Fractions" + sheet, "missing a picture file"},
        {"both, picture missing", [&] { fs::rename(picture, Out("aside.jpg")); }, [&] { fs::rename(Out("aside.jpg"), picture); },
         "", "--topic Fractions" + deck + sheet, "missing a picture file"},
        {"both, a folder where the new sheet goes", [&] { fs::create_directory(Out("taken.pdf")); }, [&] { fs::remove(Out("taken.pdf")); },
         "", deck + " --pdf '" + Out("taken.pdf").string() + "'", Out("taken.pdf").string()},
        {"deck, the disk full", [] {}, [] {}, "trap '' XFSZ; ulimit -f 4;", deck,
         "The presentation could not be saved as " + Out("old.pptx").string() + ". The disk may be full or not writable."},
        {"sheet, the disk full", [] {}, [] {}, "trap '' XFSZ; ulimit -f 4;", sheet,
         "The test sheet could not be saved as " + Out("old.pdf").string() + ". The disk may be full or not writable."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        const Result r = RunWith(c.shell, "--assessment Math --count 8 --force " + c.args, true);
        c.after();
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(".tmp"), std::string::npos) << r.out;
        EXPECT_TRUE(Bytes(Out("old.pptx")) == oldDeck) << "the older deck changed";
        EXPECT_TRUE(Bytes(Out("old.pdf")) == oldSheet) << "the older sheet changed";
        for (const std::string& name : NamesIn(folder.Path())) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        EXPECT_EQ(QueryScalar(folder.Store(), "select count(*) from DeckHistory"), history) << "a failed build was recorded";
    }
}

// Existing outputs: the same words for a deck and a sheet, naming the file asked for; --force
// replaces each of them.
TEST_F(DeckCliTest, DeckCliExistingOutputsSayTheSameAndForceReplacesEveryOne) {
    std::ofstream(Out("mine.pptx")) << "my deck";
    std::ofstream(Out("mine.pdf")) << "my sheet";
    const Result deck = Run("--assessment Math --count 2 --output '" + Out("mine.pptx").string() + "'");
    const Result sheet = Run("--assessment Math --count 2 --pdf '" + Out("mine.pdf").string() + "'");
    EXPECT_EQ(deck.status, 1);
    EXPECT_EQ(sheet.status, 1);
    EXPECT_EQ(Said(deck.out), "quizloom-deck: " + Out("mine.pptx").string() + " already exists; use --force to replace it\n");
    EXPECT_EQ(Said(sheet.out), "quizloom-deck: " + Out("mine.pdf").string() + " already exists; use --force to replace it\n");
    const Result both = Run("--assessment Math --count 2 --force --output '" + Out("mine.pptx").string() + "' --pdf '" +
                            Out("mine.pdf").string() + "'");
    ASSERT_EQ(both.status, 0) << both.out;
    EXPECT_EQ(Said(both.out), Out("mine.pptx").string() + "\n" + Out("mine.pdf").string() + "\n");
    EXPECT_EQ(DeckKey(Out("mine.pptx")).size(), 2u);
    EXPECT_EQ(SheetKey(Out("mine.pdf")), DeckKey(Out("mine.pptx")));
}

// Every output is named as what it is: a name without an extension (or with a dot inside it, as
// in "Unit 3.2") gets .pptx or .pdf added, in any case the name ending in the right one is kept
// as given; another file type's extension (.txt, or the other output's) is refused as a wrong
// argument before anything is drawn or written. Versions are numbered before the extension.
TEST_F(DeckCliTest, DeckCliOutputsGetTheExtensionTheyNeed) {
    struct Case {
        std::string args;
        std::vector<std::string> written;  // in the order the run names them
    };
    const Case cases[] = {
        {"--output '" + Out("n").string() + "'", {"n.pptx"}},
        {"--pdf '" + Out("s").string() + "'", {"s.pdf"}},
        {"--output '" + Out("Unit 3.2").string() + "' --pdf '" + Out("Unit 3.2").string() + "'", {"Unit 3.2.pptx", "Unit 3.2.pdf"}},
        {"--output '" + Out("Big.PPTX").string() + "' --pdf '" + Out("Big.Pdf").string() + "'", {"Big.PPTX", "Big.Pdf"}},
        {"--versions 2 --output '" + Out("v").string() + "' --pdf '" + Out("v").string() + "'",
         {"v-1.pptx", "v-1.pdf", "v-2.pptx", "v-2.pdf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = Run("--assessment Math --count 2 " + c.args);
        ASSERT_EQ(r.status, 0) << r.out;
        std::string said;
        for (const std::string& name : c.written) {
            said += Out(name).string() + "\n";
            EXPECT_TRUE(fs::is_regular_file(Out(name))) << name;
            std::string extension = fs::path(name).extension().string();
            for (char& ch : extension) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (extension == ".pptx") {
                EXPECT_EQ(PackageProblems(Out(name)), std::vector<std::string>{}) << name;
            } else {
                EXPECT_EQ(Bytes(Out(name)).substr(0, 5), "%PDF-") << name;
            }
        }
        EXPECT_EQ(Said(r.out), said);
    }
    for (const char* bare : {"n", "s", "Unit 3.2", "v"}) EXPECT_FALSE(fs::exists(Out(bare))) << bare;

    const std::vector<std::string> before = NamesIn(folder.Path());
    const std::pair<std::string, std::string> refused[] = {
        {"--output '" + Out("n.txt").string() + "'",
         "--output " + Out("n.txt").string() + ": a presentation is a .pptx file; give a name ending in .pptx, or none"},
        {"--output '" + Out("q.pdf").string() + "'",
         "--output " + Out("q.pdf").string() + ": a presentation is a .pptx file; give a name ending in .pptx, or none"},
        {"--output '" + Out("ok.pptx").string() + "' --pdf '" + Out("q.pptx").string() + "'",
         "--pdf " + Out("q.pptx").string() + ": a test sheet is a .pdf file; give a name ending in .pdf, or none"},
        {"--pdf '" + Out("notes.docx").string() + "'",
         "--pdf " + Out("notes.docx").string() + ": a test sheet is a .pdf file; give a name ending in .pdf, or none"},
    };
    for (const auto& [args, says] : refused) {
        SCOPED_TRACE(args);
        const Result r = Run("--assessment Math --count 2 " + args);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(Said(r.out).find("quizloom-deck: " + says + "\n"), std::string::npos) << r.out;
    }
    EXPECT_EQ(NamesIn(folder.Path()), before);  // nothing written, not even the decks of the refused runs

    // A folder of that name is not taken for a name without an extension.
    fs::create_directory(Out("unit"));
    const Result folderRun = Run("--assessment Math --count 2 --output '" + Out("unit").string() + "'");
    EXPECT_EQ(folderRun.status, 1) << folderRun.out;
    EXPECT_EQ(Said(folderRun.out), "quizloom-deck: " + Out("unit").string() + " is a folder; it is not replaced\n");
    EXPECT_FALSE(fs::exists(Out("unit.pptx")));
}

// Wherever the folder of an output fails (it does not exist, a file stands where it should be),
// the message names the file asked for, with the extension it got, never a temporary one, for
// the deck and the sheet alike; nothing is written and nothing recorded. --force replaces every
// existing output of every version.
TEST_F(DeckCliTest, DeckCliNamesTheFileAskedForWhenItsFolderFails) {
    std::ofstream(Out("plain")) << "a file, not a folder";
    const fs::path missing = Out("absent") / "deck", inFile = Out("plain") / "deck";
    const std::pair<std::string, std::string> cases[] = {
        {"--output '" + missing.string() + "'", "The presentation could not be saved as " + missing.string() + ".pptx. "},
        {"--pdf '" + missing.string() + ".pdf'", "The test sheet could not be saved as " + missing.string() + ".pdf. "},
        {"--output '" + inFile.string() + ".pptx'", "The presentation could not be saved as " + inFile.string() + ".pptx. "},
        {"--pdf '" + inFile.string() + "'", "The test sheet could not be saved as " + inFile.string() + ".pdf. "},
        {"--versions 2 --output '" + missing.string() + "' --pdf '" + missing.string() + "'",
         "The presentation could not be saved as " + Out("absent").string() + "/deck-1.pptx. "},
    };
    for (const auto& [args, says] : cases) {
        SCOPED_TRACE(args);
        const Result r = Run("--assessment Math --count 2 " + args);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_EQ(Said(r.out).rfind("quizloom-deck: " + says, 0), 0u) << r.out;
        EXPECT_EQ(r.out.find(".tmp"), std::string::npos) << r.out;
    }
    EXPECT_FALSE(fs::exists(Out("absent")));
    EXPECT_EQ(Bytes(Out("plain")), "a file, not a folder");
    EXPECT_EQ(QueryScalar(folder.Store(), "select count(*) from DeckHistory"), "0");

    std::ofstream(Out("v-1.pdf")) << "old sheet 1";
    std::ofstream(Out("v-2.pptx")) << "old deck 2";
    const std::string both = "--assessment Math --count 2 --versions 2 --output '" + Out("v").string() + "' --pdf '" + Out("v").string() + "'";
    const Result refused = Run(both);
    EXPECT_EQ(refused.status, 1);
    EXPECT_FALSE(fs::exists(Out("v-1.pptx")));
    const Result forced = Run(both + " --force");
    ASSERT_EQ(forced.status, 0) << forced.out;
    for (const char* name : {"v-1.pptx", "v-1.pdf", "v-2.pptx", "v-2.pdf"}) EXPECT_GT(fs::file_size(Out(name)), 100u) << name;
    EXPECT_EQ(SheetKey(Out("v-2.pdf")), DeckKey(Out("v-2.pptx")));
}

// The temporaries a killed run left beside its outputs go at the next run for those outputs;
// those of a writer still at work in the folder stay, and so does everything else.
TEST_F(DeckCliTest, DeckCliRemovesTheTemporariesAKilledRunLeft) {
    fs::create_directory(Out("out"));
    const fs::path out = Out("out");
    const std::vector<std::string> stale = {".d.pptx.0a1b2c3d4e.tmp", ".d.pptx.0a1b2c3d4e.tmp.Ab3xYz", ".d.pdf.zz99yy88xx.tmp"};
    const std::vector<std::string> kept = {".e.pptx.0a1b2c3d4e.tmp", "d.pptx.0a1b2c3d4e.tmp", ".d.pptx.notes", ".d.pptx.0a1b2c3d4e.txt"};
    auto make = [&](const std::vector<std::string>& names) {
        for (const std::string& n : names) std::ofstream(out / n) << "left";
    };
    make(stale);
    make(kept);
    const std::string args = "--assessment Math --count 2 --output '" + (out / "d.pptx").string() + "' --pdf '" + (out / "d.pdf").string() + "'";

    // Another writer at work in the folder holds it as every writer does: nothing is taken.
    {
        const int fd = ::open(out.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_SH), 0);
        const Result r = Run(args);
        ::close(fd);
        ASSERT_EQ(r.status, 0) << r.out;
        for (const std::string& n : stale) EXPECT_TRUE(fs::exists(out / n)) << n;
    }
    fs::remove(out / "d.pptx");
    fs::remove(out / "d.pdf");
    const Result r = Run(args);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> expected = kept;
    expected.push_back("d.pdf");
    expected.push_back("d.pptx");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(out), expected);
}

// A sheet printed alone shows its questions as a deck does: each draw that produced an output is
// recorded once, in its order, whatever it produced; a draw that produced nothing is not.
TEST_F(DeckCliTest, DeckCliRecordsEveryDrawThatProducedAnOutputOnce) {
    auto records = [&] { return std::stoi(QueryScalar(folder.Store(), "select count(*) from DeckHistory")); };
    auto lastDeck = [&] {
        const std::string last = QueryScalar(folder.Store(), "select max(DeckNum) from DeckHistory");
        std::vector<std::string> answers;
        const int n = std::stoi(QueryScalar(folder.Store(), "select count(*) from DeckQuestions where DeckNum = " + last));
        for (int p = 1; p <= n; ++p)
            answers.push_back(QueryScalar(folder.Store(), "select 'A' || SOLIndex from DeckQuestions where DeckNum = " + last +
                                                              " and Position = " + std::to_string(p)));
        return answers;
    };
    ASSERT_EQ(Run("--assessment Math --count 4 --pdf '" + Out("alone.pdf").string() + "'").status, 0);
    EXPECT_EQ(records(), 1);
    EXPECT_EQ(lastDeck(), SheetKey(Out("alone.pdf")));

    ASSERT_EQ(Run("--assessment Math --count 5 --output '" + Out("both.pptx").string() + "' --pdf '" + Out("both.pdf").string() + "'").status, 0);
    EXPECT_EQ(records(), 2);
    EXPECT_EQ(lastDeck(), DeckKey(Out("both.pptx")));

    ASSERT_EQ(Run("--assessment Math --count 3 --versions 2 --pdf '" + Out("v.pdf").string() + "'").status, 0);
    EXPECT_EQ(records(), 4);
    EXPECT_EQ(lastDeck(), SheetKey(Out("v-2.pdf")));

    fs::remove(Paths::NewPictureFile(3));
    EXPECT_EQ(Run("--assessment Math --topic Fractions --pdf '" + Out("none.pdf").string() + "'").status, 1);
    EXPECT_EQ(Run("--assessment Math --topic Fractions --output '" + Out("none.pptx").string() + "' --pdf '" +
                  Out("none.pdf").string() + "'").status, 1);
    EXPECT_EQ(records(), 4);
}

// A folder that takes nothing (a read-only file system of the test's own where it may mount
// one, a folder without write permission otherwise) is said as the export says it, for the deck
// and the sheet, naming the file asked for.
TEST_F(DeckCliTest, DeckCliSaysAnUnwritableFolderAsTheExportDoes) {
    const fs::path closed = Out("closed");
    fs::create_directory(closed);
    std::optional<TmpfsMount> readOnly;
    if (::geteuid() == 0) {
        readOnly.emplace(closed, "ro");
        if (!readOnly->Mounted()) GTEST_SKIP() << "root, and no file system can be mounted here: " << std::strerror(readOnly->Error());
    } else {
        fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const std::pair<std::string, std::string> cases[] = {
        {"--output '" + (closed / "d.pptx").string() + "'",
         "quizloom-deck: The presentation could not be saved as " + (closed / "d.pptx").string() +
             ". The disk may be full or not writable.\n"},
        {"--pdf '" + (closed / "d.pdf").string() + "'",
         "quizloom-deck: The test sheet could not be saved as " + (closed / "d.pdf").string() +
             ". The disk may be full or not writable.\n"},
    };
    for (const auto& [args, says] : cases) {
        SCOPED_TRACE(args);
        const Result r = Run("--assessment Math --count 2 " + args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(Said(r.out), says);
    }
    EXPECT_EQ(QueryScalar(folder.Store(), "select count(*) from DeckHistory"), "0");
    if (!readOnly) fs::permissions(closed, fs::perms::owner_all);
}

// A picture over the size limit is named as such, for the deck and for the sheet; no file is made.
TEST_F(DeckCliTest, DeckCliPictureOverTheSizeLimitSaysSoAndNamesTheQuestion) {
    std::ofstream(Paths::NewPictureFile(3), std::ios::binary | std::ios::trunc) << TestJpegs::Flat(10000, 10000);
    const std::string why = "the picture of question 3 is too large: 10000 x 10000 pixels, more than the 33554432 "
                            "(32 megapixels) a picture may have. Please go to Manage Assessments and delete that question.";
    const Result deck = Run("--assessment Math --topic Fractions --output '" + Out("m.pptx").string() + "'");
    EXPECT_EQ(deck.status, 1);
    EXPECT_NE(deck.out.find("quizloom-deck: Picture Too Large: The creation of the powerpoint has been aborted because " + why),
              std::string::npos)
        << deck.out;
    EXPECT_EQ(deck.out.find("missing a picture file"), std::string::npos) << deck.out;
    EXPECT_FALSE(fs::exists(Out("m.pptx")));
    const Result sheet = Run("--assessment Math --topic Fractions --pdf '" + Out("m.pdf").string() + "'");
    EXPECT_EQ(sheet.status, 1);
    EXPECT_NE(sheet.out.find("quizloom-deck: The test sheet could not be made because " + why), std::string::npos) << sheet.out;
    EXPECT_FALSE(fs::exists(Out("m.pdf")));
}

// On a terminal the deck and the sheet each show how far they have got on a line of their own,
// rewritten in place up to their total; --quiet silences it, and nothing of it reaches a pipe.
TEST_F(DeckCliTest, DeckCliShowsProgressOnATerminalOnly) {
    const std::string lines[] = {"Building the presentation: 5 of 5 (100%)", "Making the test sheet: 10 of 10 (100%)"};
    int run = 0;
    for (const std::string how : {"terminal", "quiet", "pipe"}) {
        SCOPED_TRACE(how);
        ++run;
        const std::string args = "--assessment Math --count 5 --output '" + Out("p" + std::to_string(run) + ".pptx").string() +
                                 "' --pdf '" + Out("p" + std::to_string(run) + ".pdf").string() + "'" +
                                 (how == "quiet" ? " --quiet" : "");
        const Result r = how == "pipe" ? Run(args) : RunOnTerminal(args);
        ASSERT_EQ(r.status, 0) << r.out;
        for (const std::string& line : lines) {
            const std::string name = line.substr(0, line.find(':') + 1);
            if (how == "terminal") {
                EXPECT_NE(r.out.find("\r" + line + "\r\n"), std::string::npos) << r.out;
            } else {
                EXPECT_EQ(r.out.find(name), std::string::npos) << r.out;
            }
        }
    }
}

// A message said while the progress line is open starts on a line of its own.
TEST_F(DeckCliTest, DeckCliMessageDuringProgressStandsOnItsOwnLine) {
    fs::remove(Paths::NewPictureFile(3));
    const Result r = RunOnTerminal("--assessment Math --topic Fractions --seed 7 --output '" + Out("m.pptx").string() + "'");
    EXPECT_EQ(r.status, 1);
    const std::size_t message = r.out.find("quizloom-deck: File Missing");
    ASSERT_NE(message, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\rBuilding the presentation: "), std::string::npos) << r.out;
    ASSERT_GE(message, 2u);
    EXPECT_EQ(r.out.substr(message - 2, 2), "\r\n") << r.out;
    EXPECT_FALSE(fs::exists(Out("m.pptx")));
}
