// The arguments of quizloom-deck and quizloom-bank, run as programs on real banks: a value after
// "=" means what it means after a blank, wrong arguments give one error line and exit 2 in both
// tools, --help and --version answer on the standard output, and -- ends the options.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DeckFixtures.h"
#include "TestFolder.h"
#include "platform/Paths.h"
#include "ToolRun.h"

namespace fs = std::filesystem;

namespace {

const std::string kDeck = QUIZLOOM_DECK_CLI;
const std::string kBank = QUIZLOOM_BANK_CLI;
const fs::path kSample = QUIZLOOM_SAMPLE_BANK;

using Ran = ToolRun;

std::string Name(const std::string& program) { return fs::path(program).filename().string(); }

std::string Shown(const std::vector<std::string>& args) {
    std::string s;
    for (const auto& a : args) s += a + " ";
    return s;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

// One argument list in its two spellings: each option with its value after "=" or as the next
// argument; {dir} stands for the folder of the run.
struct Spelled {
    std::vector<std::pair<std::string, std::string>> options;  // an empty value: a switch

    std::vector<std::string> Args(bool equals, const fs::path& dir) const {
        std::vector<std::string> args;
        for (const auto& [option, value] : options) {
            const std::string v = Replaced(value, "{dir}", dir.string());
            if (value.empty()) args.push_back(option);
            else if (equals) args.push_back(option + "=" + v);
            else args.insert(args.end(), {option, v});
        }
        return args;
    }
};

// What a written deck holds, slide by slide (its parts' XML).
std::string Slides(const fs::path& pptx) {
    std::string all;
    for (const std::string& name : ZipNames(pptx))
        if (name.rfind("ppt/slides/", 0) == 0 || name.rfind("ppt/notesSlides/", 0) == 0) all += name + "\n" + ZipEntry(pptx, name);
    return all;
}

std::string SheetText(const fs::path& pdf) {
    Ran r = RunTool("pdftotext", {"-layout", pdf.string(), "-"});
    return r.status == 0 ? r.out : "pdftotext failed: " + r.err;
}

class CommandLineTest : public ::testing::Test {
protected:
    TestFolder folder{true, false};
    void SetUp() override {
        ExecSql(folder.Store(), "insert into Assessments (AssessmentName, Available) values ('Math', 1)");
        ExecSql(folder.Store(), "insert into Topics (Topic, AssessmentNum, Available) values ('Fractions', 1, 1), ('Decimals', 1, 1)");
        ExecSql(folder.Store(), "insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) values (1, 'Adding', 1, 1), (2, 'Rounding', 1, 1)");
        for (int i = 1; i <= 10; ++i) {
            ExecSql(folder.Store(), "insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) values (" +
                                        std::string(i <= 6 ? "1, 1" : "2, 2") + ", 'A" + std::to_string(i) + "', 1, 1)");
            WriteTestJpeg(Paths::NewPictureFile(i), 32, 24, 0, 1, 1, i);
        }
    }
    // A program folder of its own for one run: the fixture's store and pictures copied.
    fs::path RunFolder(const std::string& name) const {
        const fs::path dir = folder.Path() / "runs" / name;
        fs::create_directories(dir);
        fs::copy_file(folder.Store(), dir / "Quizloom.mdb");
        fs::copy(folder.Files(), dir / "Files", fs::copy_options::recursive);
        return dir;
    }
};

}  // namespace

// Each deck run twice on copies of one bank, once with every value after "=" and once after a
// blank: the same decks, sheets and output lines. Values that start with a dash and names that
// are no UTF-8 arrive byte for byte.
TEST_F(CommandLineTest, DeckTakesAValueAfterAnEqualsSignAsAfterABlank) {
    const struct {
        Spelled args;
        std::vector<std::string> outputs;
    } cases[] = {
        {{{{"--home", "{dir}"}, {"--assessment", "Math"}, {"--topic", "Fractions"}, {"--topic", "Decimals"}, {"--count", "4"},
           {"--seed", "7"}, {"--layout", "fit"}, {"--output", "{dir}/quiz.pptx"}}},
         {"quiz.pptx"}},
        {{{{"--home", "{dir}"}, {"--assessment", "Math"}, {"--count", "2"}, {"--versions", "2"}, {"--seed", "3"},
           {"--prefer-unused", "1"}, {"--no-topic", ""}, {"--notes", ""}, {"--output", "v.pptx"}, {"--pdf", "v.pdf"}}},
         {"v-1.pptx", "v-2.pptx", "v-1.pdf", "v-2.pdf"}},
        {{{{"--home", "{dir}"}, {"--assessment", "Math"}, {"--count", "1"}, {"--seed", "1"}, {"--no-key", ""},
           {"--output", "-caf\xE9.pptx"}}},
         {"-caf\xE9.pptx"}},
        {{{{"--home", "{dir}"}, {"--assessment", "Math"}, {"--count", "3"}, {"--seed", "5"}, {"--pdf", "--sheet.pdf"}}},
         {"--sheet.pdf"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        const fs::path equalsDir = RunFolder("equals" + std::to_string(n)), blankDir = RunFolder("blank" + std::to_string(n));
        const std::vector<std::string> equalsArgs = c.args.Args(true, equalsDir), blankArgs = c.args.Args(false, blankDir);
        SCOPED_TRACE(Shown(equalsArgs));
        const Ran withEquals = RunTool(kDeck, equalsArgs, equalsDir);
        const Ran withBlank = RunTool(kDeck, blankArgs, blankDir);
        ASSERT_EQ(withEquals.status, 0) << withEquals.err;
        ASSERT_EQ(withBlank.status, 0) << withBlank.err;
        EXPECT_EQ(Replaced(withEquals.out, equalsDir.string(), "{dir}"), Replaced(withBlank.out, blankDir.string(), "{dir}"));
        for (const std::string& output : c.outputs) {
            SCOPED_TRACE(output);
            ASSERT_TRUE(fs::exists(equalsDir / output)) << withEquals.out;
            ASSERT_TRUE(fs::exists(blankDir / output)) << withBlank.out;
            if (fs::path(output).extension() == ".pdf") {
                const std::string text = SheetText(equalsDir / output);
                EXPECT_NE(text.find("#1"), std::string::npos) << text;
                EXPECT_EQ(text, SheetText(blankDir / output));
            } else {
                const std::string slides = Slides(equalsDir / output);
                EXPECT_NE(slides.find("ppt/slides/slide1.xml"), std::string::npos);
                EXPECT_EQ(slides, Slides(blankDir / output));
            }
        }
    }
}

// The bank's commands, each run with every value after "=" on one bank and after a blank on
// another: the same output, step by step, and the same banks at the end.
TEST(CommandLineBank, TakesAValueAfterAnEqualsSignAsAfterABlank) {
    TestFolder scratch(false);
    const std::vector<Spelled> steps = {
        {{{"--store", "{dir}/bank"}}},
        {{{"--name", "Sample Quiz"}, {"--store", "{dir}/bank"}}},
        {{{"--format", "anki"}, {"--store", "{dir}/bank"}}},
        {{{"--store", "{dir}/bank"}}},
        {{{"--to", "{dir}/copy"}, {"--store", "{dir}/bank"}}},
        {{{"--store", "{dir}/empty"}}},
        {{{"--from", "{dir}/copy"}, {"--to", "{dir}/empty"}}},
        {{{"--store", "{dir}/empty"}}},
    };
    const std::vector<std::vector<std::string>> commands = {
        {"init"}, {"import", kSample.string()}, {"export", "Sample Quiz", "out.apkg"}, {"check"},
        {"backup"}, {"init"}, {"copy"}, {"check"},
    };
    const fs::path equalsDir = scratch.Path() / "equals", blankDir = scratch.Path() / "blank";
    fs::create_directories(equalsDir);
    fs::create_directories(blankDir);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::vector<std::string> equalsArgs = commands[i], blankArgs = commands[i];
        for (const auto& a : steps[i].Args(true, equalsDir)) equalsArgs.push_back(a);
        for (const auto& a : steps[i].Args(false, blankDir)) blankArgs.push_back(a);
        SCOPED_TRACE(Shown(equalsArgs));
        const Ran withEquals = RunTool(kBank, equalsArgs, equalsDir);
        const Ran withBlank = RunTool(kBank, blankArgs, blankDir);
        ASSERT_EQ(withEquals.status, 0) << withEquals.err;
        ASSERT_EQ(withBlank.status, 0) << withBlank.err;
        EXPECT_EQ(Replaced(withEquals.out, equalsDir.string(), "{dir}"), Replaced(withBlank.out, blankDir.string(), "{dir}"));
    }
    for (const fs::path& dir : {equalsDir, blankDir}) {
        SCOPED_TRACE(dir.string());
        // --format=anki was taken: an Anki package, not an exchange archive.
        EXPECT_NO_THROW(ZipEntry(dir / "out.apkg", "collection.anki2"));
        EXPECT_EQ(QueryScalar(dir / "empty" / "Quizloom.mdb", "select group_concat(AssessmentName) from Assessments"), "Sample Quiz");
        EXPECT_EQ(QueryScalar(dir / "empty" / "Quizloom.mdb", "select count(*) from Questions"), "21");
    }
}

// Wrong arguments, in both tools alike: the tool's name and what is wrong on one line, the hint
// to --help on the next, nothing else, nothing on the standard output, exit 2, nothing written.
TEST_F(CommandLineTest, WrongArgumentsGiveOneErrorLineAndExitTwoInBothTools) {
    const std::string home = folder.Path().string();
    const std::string out = (folder.Path() / "x.pptx").string();
    const struct {
        std::string program;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {kDeck, {"--home", home, "--assessment", "Math", "--bogus", "--output", out}, "unknown option \"--bogus\""},
        {kDeck, {"--home", home, "--assessment", "Math", "--bogus=3", "--output", out}, "unknown option \"--bogus\""},
        {kDeck, {"--home", home, "--assessment", "Math", "-x", "--output", out}, "unknown option \"-x\""},
        {kDeck, {"--home", home, "--assessment", "Math", "--output"}, "--output needs a value"},
        {kDeck, {"--home", home, "--assessment", "Math", "stray", "--output", out}, "unexpected argument \"stray\""},
        {kDeck, {"--home", home, "--assessment", "Math", "--output", out, "--", "-stray"}, "unexpected argument \"-stray\""},
        {kDeck, {"--home", home, "--assessment", "Math", "--force=yes", "--output", out}, "--force takes no value"},
        {kDeck, {"--home", home, "--assessment", "Math", "--no-key=", "--output", out}, "--no-key takes no value"},
        {kDeck, {"--home=" + home, "--assessment=Math", "--count=two", "--output=" + out}, "--count needs a whole number, not \"two\""},
        {kDeck, {"--home", home, "--assessment=Math", "--layout=wide", "--output", out}, "--layout is classic or fit, not \"wide\""},
        {kDeck, {"--home", home, "--count", "2", "--output", out}, "--assessment is required"},
        {kBank, {"check", "--bogus"}, "unknown option \"--bogus\""},
        {kBank, {"check", "-x"}, "unknown option \"-x\""},
        {kBank, {"check", "--store"}, "--store needs a value"},
        {kBank, {"check", "stray"}, "unexpected argument \"stray\""},
        {kBank, {"export", "A", out, "--force=yes"}, "--force takes no value"},
        {kBank, {"init", "--force"}, "--force belongs to export, not to init"},
        {kBank, {"check", "--name=A"}, "--name belongs to import, not to check"},
        {kBank, {"init", "--format", "zip"}, "--format belongs to import and export, not to init"},
        {kBank, {"check", "--store=" + home, "--store", home}, "--store is given twice"},
        {kBank, {"import"}, "usage: quizloom-bank import ARCHIVE [--name NAME] [--format zip|moodle] [--store PLACE]"},
        {kBank, {"copy", "--from=" + home}, "usage: quizloom-bank copy --from PLACE --to PLACE"},
        {kBank, {"backup", "--store", home}, "usage: quizloom-bank backup --to FOLDER [--store PLACE]"},
        {kBank, {"check", "--since=2025-03-14"}, "--since belongs to history, not to check"},
        {kBank, {"history", "--user="}, "--user needs a role name"},
        {kBank, {"frobnicate"}, "unknown command \"frobnicate\""},
        {kBank, {}, "a command is needed: init, copy, import, export, check, backup or history"},
    };
    for (const auto& c : cases) {
        const std::string name = Name(c.program);
        SCOPED_TRACE(name + " " + Shown(c.args));
        const Ran r = RunTool(c.program, c.args, folder.Path());
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, name + ": " + c.message + "\nTry " + name + " --help.\n");
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(out));
    }
}

// --help and --version answer on the standard output and exit 0, wherever they stand and
// whatever else is missing from the command line.
TEST(CommandLineAnswers, HelpAndVersionPrintAndExitZeroInBothTools) {
    const struct {
        std::string program;
        std::vector<std::string> args;
        bool help;
    } cases[] = {
        {kDeck, {"--help"}, true},
        {kDeck, {"-h"}, true},
        {kDeck, {"--count=3", "--help"}, true},
        {kDeck, {"--version"}, false},
        {kDeck, {"--assessment", "Math", "--version"}, false},
        {kBank, {"--help"}, true},
        {kBank, {"-h"}, true},
        {kBank, {"help"}, true},
        {kBank, {"import", "--help"}, true},
        {kBank, {"check", "--store=/nowhere", "--help"}, true},
        {kBank, {"--version"}, false},
        {kBank, {"export", "--version"}, false},
    };
    for (const auto& c : cases) {
        const std::string name = Name(c.program);
        SCOPED_TRACE(name + " " + Shown(c.args));
        const Ran r = RunTool(c.program, c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        if (c.help) {
            EXPECT_EQ(r.out.rfind("Usage: " + name + " ", 0), 0u) << r.out;
            EXPECT_EQ(r.out, RunTool(c.program, {"--help"}).out);
            EXPECT_NE(r.out.find("--version"), std::string::npos);
        } else {
            EXPECT_EQ(r.out, name + " " QUIZLOOM_VERSION_TEXT "\n");
        }
    }
}

// A file whose name starts with a dash is named after --, which ends the options; without it the
// name is taken for options and refused.
TEST(CommandLineBank, DoubleDashEndsTheOptions) {
    TestFolder scratch(false);
    const fs::path dir = scratch.Path();
    fs::copy_file(kSample, dir / "-x.zip");
    ASSERT_EQ(RunTool(kBank, {"init", "--store", "bank"}, dir).status, 0);

    const Ran refused = RunTool(kBank, {"import", "-x.zip", "--store", "bank"}, dir);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "quizloom-bank: unknown option \"-x.zip\"\nTry quizloom-bank --help.\n");

    const Ran imported = RunTool(kBank, {"import", "--name=Dash", "--store=bank", "--", "-x.zip"}, dir);
    ASSERT_EQ(imported.status, 0) << imported.err;
    const Ran exported = RunTool(kBank, {"export", "--store", "bank", "--", "Dash", "--y.zip"}, dir);
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, "Export was successful.\n");
    std::vector<std::string> written = ZipNames(dir / "--y.zip"), given = ZipNames(dir / "-x.zip");
    std::sort(written.begin(), written.end());
    std::sort(given.begin(), given.end());
    EXPECT_EQ(written, given);
    // After --, an option's name is an argument like any other: here one too many.
    const Ran extra = RunTool(kBank, {"check", "--", "--store"}, dir);
    EXPECT_EQ(extra.status, 2);
    EXPECT_EQ(extra.err, "quizloom-bank: unexpected argument \"--store\"\nTry quizloom-bank --help.\n");
}
