// The answer key holds every answer whole, as LibreOffice Impress shows the deck: long answers,
// very long words and non-ASCII text, in the classic and in the fit layout, and in the notes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "DeckFixtures.h"
#include "KeyPages.h"
#include "platform/Paths.h"
#include "ScriptedDialogs.h"
#include "TestFolder.h"

namespace fs = std::filesystem;
using namespace modMain;
using DeckBuilder::SlideLayout;

namespace {
bool Installed() { return std::system("command -v soffice >/dev/null && command -v pdftotext >/dev/null") == 0; }

// One LibreOffice run converts every deck, with the notes pages after the slides.
void ConvertToPdfs(const std::vector<fs::path>& decks, const fs::path& outDir) {
    std::string command = "timeout 300 soffice -env:UserInstallation=file://" + (outDir / "lo-profile").string() +
                          " --headless --norestore --convert-to "
                          "'pdf:impress_pdf_Export:{\"ExportNotesPages\":{\"type\":\"boolean\",\"value\":\"true\"}}'"
                          " --outdir '" + outDir.string() + "'";
    for (const fs::path& deck : decks) command += " '" + deck.string() + "'";
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return;
    char buf[4096];
    while (std::fread(buf, 1, sizeof buf, p) > 0) {
    }
    ::pclose(p);
}

// Ordinary words, for answers of a given length.

struct KeyCase {
    const char* name;
    SlideLayout layout;
    std::vector<std::string> answers;
    double headingSize;  // "Answer Key" as the layout sets it
};
}  // namespace

// Every answer is on the key whole, in order, without an ellipsis, at 12 pt or more; lines break
// at blanks (a word wider than a line inside it), never overlap and never leave the slide; the
// key takes as many slides as it needs. The notes page of each question holds its answer whole.
TEST(AnswerKeyOffice, KeyAndNotesHoldEveryAnswerWholeInsideTheSlide) {
    if (!Installed()) GTEST_FAIL() << "LibreOffice (soffice) and poppler-utils are needed for this test";
    const std::string long185 = LongAnswer(185, 1), url = LongWord(120);
    ASSERT_EQ(long185.size(), 185u);
    ASSERT_EQ(url.size(), 120u);
    ASSERT_EQ(url.find(' '), std::string::npos);
    const std::vector<std::string> mixed = {
        "Ottawa",
        long185,
        url,
        LongWord(220),  // wider than a line at any size
        "Z\xC3\xBCrich \xE2\x80\x93 Gen\xC3\xA8ve \xE2\x80\x93 \xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1",
        // Greek, Cyrillic and Polish words, long enough to need two lines.
        "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAE \xCE\x94\xCE\xB7\xCE\xBC\xCE\xBF\xCE\xBA\xCF\x81"
        "\xCE\xB1\xCF\x84\xCE\xAF\xCE\xB1, \xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1; \xD0\xA0\xD0\xBE\xD1\x81\xD1\x81\xD0\xB8"
        "\xD0\xB9\xD1\x81\xD0\xBA\xD0\xB0\xD1\x8F \xD0\xA4\xD0\xB5\xD0\xB4\xD0\xB5\xD1\x80\xD0\xB0\xD1\x86\xD0\xB8\xD1\x8F, "
        "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0; Polska, \xC5\x81\xC3\xB3\x64\xC5\xBA i Krak\xC3\xB3w; "
        "\xC4\x8C\x65sk\xC3\xA1 republika, Plze\xC5\x88",
        LongAnswer(140, 2),  // a little too wide for one line at the key's size
        "3/4",
        LongAnswer(185, 3) + " " + LongWord(150),
        "42"};
    std::vector<std::string> many;
    for (int i = 1; i <= 40; ++i) many.push_back(LongAnswer(150 + (i * 13) % 60, i));

    const KeyCase cases[] = {{"classic-mixed", SlideLayout::Classic, mixed, 15},
                             {"classic-many", SlideLayout::Classic, many, 15},
                             {"fit-mixed", SlideLayout::Fit, mixed, 32},
                             {"fit-many", SlideLayout::Fit, many, 32}};
    TestFolder folder(true, false);
    AssessmentList.Append({1, "Long Answers"});
    CurrentAssessmentNum = 1;
    TopicList.Append({1, "History", "0", 0});
    SubtopicList.Append({1, 10, "Treaties", true});
    std::vector<fs::path> decks;
    for (const KeyCase& c : cases) {
        DeckQuestionList.Clear();
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            const int sol = static_cast<int>(i) + 1;
            if (!fs::exists(Paths::NewPictureFile(sol))) WriteTestJpeg(Paths::NewPictureFile(sol), 40, 30, 0, 1, 1, sol);
            DeckQuestionList.Append(MakeQuestion(sol, 1, 10, c.answers[i]));
        }
        for (auto& q : DeckQuestionList) q.Selected = true;
        DeckBuilder::DeckOptions options{true, true};
        options.AnswersInNotes = true;
        options.Layout = c.layout;
        {
            ScriptedDialogs dialogs;
            ASSERT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), options), UserMessages{}) << c.name;
            ASSERT_TRUE(dialogs.Messages().empty()) << c.name;
        }
        fs::path built;
        for (const auto& e : fs::directory_iterator(Paths::PresentationFolder())) built = e.path();
        ASSERT_FALSE(built.empty()) << c.name;
        decks.push_back(folder.Path() / (std::string(c.name) + ".pptx"));
        fs::rename(built, decks.back());
    }
    ConvertToPdfs(decks, folder.Path());

    for (std::size_t d = 0; d < std::size(cases); ++d) {
        const KeyCase& c = cases[d];
        SCOPED_TRACE(c.name);
        const fs::path pdf = folder.Path() / (std::string(c.name) + ".pdf");
        ASSERT_TRUE(fs::exists(pdf)) << "LibreOffice did not convert " << decks[d];
        if (const char* keep = std::getenv("QUIZLOOM_KEEP_PDF"))
            fs::copy_file(pdf, fs::path(keep) / pdf.filename(), fs::copy_options::overwrite_existing);
        const int pages = PdfPageCount(pdf);
        const int questions = static_cast<int>(c.answers.size());
        ASSERT_EQ(pages % 2, 0);
        const int slides = pages / 2;  // then as many notes pages
        ASSERT_GT(slides, questions);
        for (const std::string& problem : KeyProblems(pdf, questions + 1, slides, c.answers, c.headingSize, 12)) ADD_FAILURE() << problem;
        for (int q = 1; q <= questions; ++q) {
            const std::string notes = PdfTextWithoutBlanks(pdf, slides + q, slides + q);
            EXPECT_NE(notes.find(WithoutBlanks("Answer: " + c.answers[q - 1])), std::string::npos)
                << "notes page " << q << ": " << notes;
        }
    }
    // The 40 long answers need more key slides than the two that 40 one-line answers fill.
    const auto keySlides = [&](std::size_t d) {
        return PdfPageCount(folder.Path() / (std::string(cases[d].name) + ".pdf")) / 2 - int(cases[d].answers.size());
    };
    EXPECT_GT(keySlides(1), 2);
    EXPECT_GT(keySlides(3), 2);
}
