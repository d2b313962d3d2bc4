// The printable test sheet: its page plan, and the PDF read back with poppler (text of every
// page, the pages drawn as pictures).
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include <QImage>

#include "DeckFixtures.h"
#include "KeyPages.h"
#include "platform/Paths.h"
#include "platform/PictureMark.h"
#include "deck/PdfHandout.h"
#include "ScriptedDialogs.h"
#include "TestFolder.h"
#include "TestJpegs.h"
#include "ToolRun.h"

namespace fs = std::filesystem;
using namespace modMain;

namespace {
std::string PageText(const fs::path& pdf, int page) {
    return ShellText("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " " + ShellQuote(pdf) + " -");
}
std::string Info(const fs::path& pdf) { return ShellText("pdfinfo " + ShellQuote(pdf)); }
bool HasWord(const std::string& text, const std::string& word) {
    for (std::size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) {
        const std::size_t end = p + word.size();
        if ((p == 0 || std::isspace(static_cast<unsigned char>(text[p - 1]))) &&
            (end == text.size() || std::isspace(static_cast<unsigned char>(text[end]))))
            return true;
    }
    return false;
}
std::vector<std::string> TrimmedLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \f");
        if (first == std::string::npos) continue;
        line = line.substr(first);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// One page drawn at 72 dpi: one pixel per point.
struct Rendering {
    int width = 0, height = 0;
    std::string rgb;
    bool White(int x, int y) const {
        const auto* p = reinterpret_cast<const unsigned char*>(rgb.data()) + (static_cast<std::size_t>(y) * width + x) * 3;
        return p[0] > 235 && p[1] > 235 && p[2] > 235;
    }
    // The share of white pixels in a rectangle (points), shrunk by `inset` on every side.
    double WhiteShare(const PdfHandout::Rect& r, int inset) const {
        int white = 0, all = 0;
        for (int y = int(std::ceil(r.Top)) + inset; y < int(std::floor(r.Bottom())) - inset; ++y)
            for (int x = int(std::ceil(r.Left)) + inset; x < int(std::floor(r.Right())) - inset; ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                ++all;
                white += White(x, y);
            }
        return all ? double(white) / all : -1;
    }
};
Rendering RenderPage(const fs::path& pdf, int page, const fs::path& dir) {
    const fs::path prefix = dir / ("page" + std::to_string(page));
    ShellText("pdftoppm -r 72 -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) + " " + ShellQuote(pdf) + " " + ShellQuote(prefix));
    std::ifstream in(prefix.string() + ".ppm", std::ios::binary);
    Rendering r;
    std::string magic;
    int maxValue = 0;
    in >> magic >> r.width >> r.height >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255) return {};
    r.rgb.resize(static_cast<std::size_t>(r.width) * r.height * 3);
    in.read(r.rgb.data(), static_cast<std::streamsize>(r.rgb.size()));
    return in ? r : Rendering{};
}

bool Installed() { return std::system("command -v pdftotext >/dev/null && command -v pdftoppm >/dev/null && command -v pdfinfo >/dev/null") == 0; }

// Which of the eight pure colours (black, the primaries, their opposites, white) a colour is
// nearest: 0..7, one bit per channel that is high.
int NearestCorner(int r, int g, int b) { return (r >= 128 ? 4 : 0) | (g >= 128 ? 2 : 0) | (b >= 128 ? 1 : 0); }

bool Overlap(const PdfHandout::Rect& a, const PdfHandout::Rect& b) {
    return a.Left < b.Right() && b.Left < a.Right() && a.Top < b.Bottom() && b.Top < a.Bottom();
}

class HandoutTest : public ::testing::Test {
protected:
    TestFolder folder{true, false};
    void SetUp() override {
        AssessmentList.Append({1, "Unit 3"});
        CurrentAssessmentNum = 1;
        TopicList.Append({1, "Fractions", "0", 0});
        TopicList.Append({2, "Decimals", "0", 0});
        SubtopicList.Append({1, 10, "Adding", true});
        SubtopicList.Append({2, 20, "Rounding", true});
    }
    // Question sol with a picture of this many pixels, chosen or not.
    void Add(int sol, int width, int height, bool chosen = true) {
        WriteTestJpeg(Paths::NewPictureFile(sol), width, height, 0, 1, 1, sol);
        DeckQuestionList.Append(MakeQuestion(sol, sol % 2 ? 1 : 2, sol % 2 ? 10 : 20, "answer " + std::to_string(sol)));
        DeckQuestionList[DeckQuestionList.UBound()].Selected = chosen;
    }
    PdfHandout::Options A4(bool key) const {
        PdfHandout::Options o;
        o.IncludeKey = key;
        o.Title = "Unit 3";
        o.PaperSize = PdfHandout::Paper::A4;
        return o;
    }
    fs::path WritePdf(const std::string& bytes, const std::string& name = "sheet.pdf") const {
        const fs::path p = folder.Path() / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
};
}  // namespace

// The plan for pictures of every shape: each as large as it fits (the full width, or the height
// that lets two share a page), proportions kept, inside the page's content area, apart from one
// another; at least two questions to every page but the last, more when pictures are flat; a
// question goes to the next page only when it does not fit.
TEST(HandoutPlan, HandoutPlanFitsTwoOrMoreToAPage) {
    const std::vector<std::pair<double, double>> sizes = {
        {624.75, 426.75}, {600, 75}, {450, 675}, {24, 18}, {3000, 3000}, {600, 60},
        {600, 60}, {600, 60}, {600, 60}, {600, 60}, {1440, 810}, {300, 2000}, {624.75, 426.75}};
    const auto plan = PdfHandout::PlanPages(sizes, 595.28, 841.89);
    const auto& c = plan.Content;
    ASSERT_GT(c.Width, 400);
    int next = 0;
    std::size_t most = 0;
    for (std::size_t p = 0; p < plan.Pages.size(); ++p) {
        const auto& page = plan.Pages[p];
        if (p + 1 < plan.Pages.size()) {
            EXPECT_GE(page.size(), 2u) << "page " << p + 1;
        }
        most = std::max(most, page.size());
        for (std::size_t i = 0; i < page.size(); ++i) {
            const auto& q = page[i];
            EXPECT_EQ(q.Question, next++);
            const auto [w, h] = sizes[static_cast<std::size_t>(q.Question)];
            const auto& pic = q.Picture;
            EXPECT_NEAR(pic.Width / pic.Height, w / h, 1e-9 * w / h) << q.Question;
            EXPECT_TRUE(pic.Left >= c.Left - 1e-9 && pic.Right() <= c.Right() + 1e-9 && q.Header.Top >= c.Top - 1e-9 &&
                        pic.Bottom() <= c.Bottom() + 1e-9) << q.Question;
            EXPECT_NEAR(pic.Left - c.Left, c.Right() - pic.Right(), 1e-6) << q.Question;  // centred across
            EXPECT_LE(q.Header.Bottom(), pic.Top) << q.Question;
            // As large as fits: full width, or exactly the height that lets two share a page.
            const double twoUp = (c.Height - 18) / 2 - q.Header.Height - (pic.Top - q.Header.Bottom());
            EXPECT_TRUE(std::abs(pic.Width - c.Width) < 1e-6 || std::abs(pic.Height - twoUp) < 1e-6) << q.Question;
            for (std::size_t j = i + 1; j < page.size(); ++j) {
                EXPECT_FALSE(Overlap(pic, page[j].Picture)) << q.Question;
                EXPECT_FALSE(Overlap(pic, page[j].Header)) << q.Question;
            }
        }
        if (p + 1 < plan.Pages.size()) {
            // The first question of the next page would not have fitted below the last of this one.
            const auto& last = page.back();
            const auto& first = plan.Pages[p + 1].front();
            const double block = first.Picture.Bottom() - first.Header.Top;
            EXPECT_GT(last.Picture.Bottom() + 18 + block, c.Bottom()) << "page " << p + 1;
        }
    }
    EXPECT_EQ(next, static_cast<int>(sizes.size()));
    EXPECT_GE(most, 4u);  // the flat strips share a page several at a time
}

// The sheet of a reviewed draw, read back: the chosen questions only, in deck order, numbered
// "#1".."#k" as on the slides, each with its caption, on the pages the plan gives them; every
// picture shows where the plan puts it and the page is white around it; the key page lists
// "n) answer" in order.
TEST_F(HandoutTest, HandoutPdfShowsTheDrawAsPlanned) {
    if (!Installed()) GTEST_FAIL() << "poppler-utils (pdftotext, pdftoppm, pdfinfo) are needed for this test";
    const int sizes[][2] = {{833, 569}, {800, 100}, {300, 420}, {640, 480}, {1200, 160}, {500, 500}, {900, 90}, {400, 300}};
    int sol = 0;
    for (const auto& s : sizes) {
        ++sol;
        Add(sol, s[0], s[1], sol != 3 && sol != 6);  // the review left out 3 and 6
    }
    const auto questions = PdfHandout::ChosenQuestions(CurrentDeck(), true);
    ASSERT_EQ(questions.size(), 6u);
    const int picks[] = {1, 2, 4, 5, 7, 8};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(questions[i].Number, i + 1);
        EXPECT_EQ(questions[i].Answer, "answer " + std::to_string(picks[i]));
    }
    PdfHandout::Plan plan;
    const fs::path pdf = WritePdf(PdfHandout::Render(questions, A4(true), &plan));
    EXPECT_TRUE(std::regex_search(Info(pdf), std::regex("Title: +Unit 3\n"))) << Info(pdf);
    EXPECT_NE(Info(pdf).find("595 x 842 pts (A4)"), std::string::npos) << Info(pdf);
    ASSERT_EQ(PdfPageCount(pdf), static_cast<int>(plan.Pages.size()) + 1);
    ASSERT_LT(plan.Pages.size(), questions.size());  // two or more to a page
    for (std::size_t p = 0; p < plan.Pages.size(); ++p) {
        const int page = static_cast<int>(p) + 1;
        const std::string text = PageText(pdf, page);
        std::vector<int> onPage;
        for (const auto& placed : plan.Pages[p]) onPage.push_back(placed.Question);
        for (int q = 0; q < 6; ++q) {
            const bool here = std::find(onPage.begin(), onPage.end(), q) != onPage.end();
            EXPECT_EQ(HasWord(text, "#" + std::to_string(q + 1)), here) << "page " << page << " #" << q + 1 << ":\n" << text;
        }
        EXPECT_EQ(text.find("answer"), std::string::npos) << "an answer on question page " << page;
        const Rendering r = RenderPage(pdf, page, folder.Path());
        ASSERT_EQ(r.width, 595);
        ASSERT_EQ(r.height, 842);
        for (const auto& placed : plan.Pages[p]) {
            const auto& q = questions[static_cast<std::size_t>(placed.Question)];
            EXPECT_NE(text.find(q.Caption), std::string::npos) << q.Caption;
            EXPECT_LT(r.WhiteShare(placed.Picture, 2), 0.02) << "picture #" << q.Number << " does not show";
            // White beside a picture narrower than the page, and in the gap below it.
            const auto& pic = placed.Picture;
            if (pic.Left - plan.Content.Left > 10) {
                EXPECT_GT(r.WhiteShare({plan.Content.Left, pic.Top, pic.Left - plan.Content.Left, pic.Height}, 2), 0.99)
                    << "#" << q.Number;
            }
            EXPECT_GT(r.WhiteShare({0, pic.Bottom(), 595, 16}, 1), 0.99) << "below #" << q.Number;
        }
    }
    const auto key = TrimmedLines(PageText(pdf, PdfPageCount(pdf)));
    ASSERT_EQ(key.size(), 7u);
    EXPECT_EQ(key[0], "Answer Key");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(key[i + 1], std::to_string(i + 1) + ") answer " + std::to_string(picks[i]));
}

// Without captions and without the key: neither shows; Letter paper where asked.
TEST_F(HandoutTest, HandoutWithoutCaptionOrKey) {
    if (!Installed()) GTEST_FAIL() << "poppler-utils are needed for this test";
    for (int i = 1; i <= 3; ++i) Add(i, 200, 100);
    auto options = A4(false);
    options.PaperSize = PdfHandout::Paper::Letter;
    PdfHandout::Plan plan;
    const fs::path pdf =
        WritePdf(PdfHandout::Render(PdfHandout::ChosenQuestions(CurrentDeck(), false), options, &plan));
    EXPECT_NE(Info(pdf).find("612 x 792 pts (letter)"), std::string::npos) << Info(pdf);
    ASSERT_EQ(PdfPageCount(pdf), static_cast<int>(plan.Pages.size()));
    std::string all;
    for (int p = 1; p <= PdfPageCount(pdf); ++p) all += PageText(pdf, p);
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(HasWord(all, "#" + std::to_string(i))) << all;
    for (const char* absent : {"Fractions", "Decimals", "Answer Key", "answer"}) EXPECT_EQ(all.find(absent), std::string::npos) << absent;
}

// A caption too long for the line beside its number goes on below, at its own size, as many
// lines as it needs, instead of being cut: every caption is on its page whole, without an
// ellipsis, never smaller than 12 pt, and the picture starts below it; two questions still share
// every page.
TEST_F(HandoutTest, HandoutLongCaptionsWrapWholeAboveTheirPictures) {
    if (!Installed()) GTEST_FAIL() << "poppler-utils are needed for this test";
    const std::vector<std::string> captions = {
        "Fractions - Adding",
        LongAnswer(300, 1) + " - " + LongAnswer(60, 2),
        LongWord(150) + " - Links",
        "Z\xC3\xBCrich \xE2\x80\x93 Gen\xC3\xA8ve, \xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1, \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA"
        "\xD0\xB2\xD0\xB0 " + LongAnswer(160, 3),
        LongAnswer(520, 4),
    };
    std::vector<PdfHandout::Question> questions;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        PdfHandout::Question q;
        q.Number = static_cast<int>(i) + 1;
        q.Caption = captions[i];
        q.Answer = "a";
        q.PicturePath = (folder.Files() / (std::to_string(q.Number) + ".jpg")).string();
        WriteTestJpeg(q.PicturePath, i % 2 ? 1920 : 833, i % 2 ? 1080 : 569, 0, 1, 1, q.Number);
        questions.push_back(q);
    }
    PdfHandout::Plan plan;
    const fs::path pdf = WritePdf(PdfHandout::Render(questions, A4(false), &plan));
    ASSERT_EQ(PdfPageCount(pdf), static_cast<int>(plan.Pages.size()));
    for (std::size_t p = 0; p + 1 < plan.Pages.size(); ++p) EXPECT_GE(plan.Pages[p].size(), 2u) << "page " << p + 1;
    double numberHeight = 0;
    for (std::size_t p = 0; p < plan.Pages.size(); ++p) {
        const int page = static_cast<int>(p) + 1;
        SCOPED_TRACE("page " + std::to_string(page));
        const std::vector<PdfLine> lines = PdfPageLines(pdf, page);
        const std::string shown = PdfTextWithoutBlanks(pdf, page, page);
        EXPECT_EQ(shown.find("\xE2\x80\xA6"), std::string::npos) << shown;
        for (const PdfHandout::Placed& placed : plan.Pages[p]) {
            const PdfHandout::Question& q = questions[static_cast<std::size_t>(placed.Question)];
            EXPECT_NE(shown.find(WithoutBlanks("#" + std::to_string(q.Number) + q.Caption)), std::string::npos)
                << "#" << q.Number << " is not whole: " << shown;
            for (const PdfLine& line : lines) {
                for (const PdfWord& w : line.words)
                    if (w.text == "#" + std::to_string(q.Number)) numberHeight = w.yMax - w.yMin;
                EXPECT_FALSE(line.xMin < placed.Picture.Right() && placed.Picture.Left < line.xMax &&
                             line.yMin < placed.Picture.Bottom() && placed.Picture.Top < line.yMax)
                    << "\"" << line.Text() << "\" lies over the picture of #" << q.Number;
            }
        }
        ASSERT_GT(numberHeight, 0);
        // The number is 16 pt: no caption word is smaller than 12 pt.
        for (const PdfLine& line : lines)
            for (const PdfWord& w : line.words) EXPECT_GE((w.yMax - w.yMin) / numberHeight * 16, 12 - 0.3) << w.text;
    }
    // The long captions took more lines than the header's one.
    const auto& second = plan.Pages.front()[1];
    EXPECT_GT(second.Header.Height, 3 * 12);
}

// A caption longer than a quarter of the page can hold stops there, its last line cut with an
// ellipsis, so that its picture and the next question still share the page.
TEST_F(HandoutTest, HandoutCaptionLongerThanAQuarterPageIsCut) {
    if (!Installed()) GTEST_FAIL() << "poppler-utils are needed for this test";
    std::vector<PdfHandout::Question> questions;
    for (int n = 1; n <= 2; ++n) {
        PdfHandout::Question q;
        q.Number = n;
        q.Caption = LongAnswer(4000, n);
        q.Answer = "a";
        q.PicturePath = (folder.Files() / (std::to_string(n) + ".jpg")).string();
        WriteTestJpeg(q.PicturePath, 833, 569, 0, 1, 1, n);
        questions.push_back(q);
    }
    PdfHandout::Plan plan;
    const fs::path pdf = WritePdf(PdfHandout::Render(questions, A4(false), &plan));
    ASSERT_EQ(plan.Pages.size(), 1u);
    ASSERT_EQ(plan.Pages[0].size(), 2u);
    const Rendering r = RenderPage(pdf, 1, folder.Path());
    for (const auto& placed : plan.Pages[0]) {
        EXPECT_LE(placed.Header.Height, plan.Content.Height / 4 + 1e-6);
        EXPECT_GT(placed.Picture.Height, 100);
        EXPECT_LT(r.WhiteShare(placed.Picture, 2), 0.02) << "picture #" << placed.Question + 1 << " does not show";
    }
    const std::string shown = PdfTextWithoutBlanks(pdf, 1, 1);
    EXPECT_EQ(CountOf(shown, "\xE2\x80\xA6"), 2) << shown;
    for (const PdfLine& line : PdfPageLines(pdf, 1))
        for (const auto& placed : plan.Pages[0])
            EXPECT_FALSE(line.yMin < placed.Picture.Bottom() && placed.Picture.Top < line.yMax) << line.Text();
    const std::string first = shown.substr(0, shown.find("\xE2\x80\xA6"));
    EXPECT_EQ(WithoutBlanks("#1" + questions[0].Caption).rfind(first, 0), 0u) << first;
    EXPECT_GT(first.size(), 800u);
}

// A picture that cannot be read fails the sheet; nothing is written, no temporary is left.
TEST_F(HandoutTest, HandoutMissingPictureWritesNothing) {
    Add(1, 50, 40);
    Add(2, 50, 40);
    Add(3, 50, 40);
    fs::remove(Paths::NewPictureFile(2));
    std::ofstream(Paths::NewPictureFile(3), std::ios::trunc) << "not a picture";
    for (int broken : {2, 3}) {
        DeckQuestionList[2].Selected = broken == 2;
        DeckQuestionList[3].Selected = broken == 3;
        const fs::path target = folder.Path() / "out" / "sheet.pdf";
        fs::create_directories(target.parent_path());
        try {
            PdfHandout::Write(target, PdfHandout::ChosenQuestions(CurrentDeck(), true), A4(true), false);
            ADD_FAILURE() << "no error for picture " << broken;
        } catch (const PdfHandout::HandoutError& e) {
            EXPECT_TRUE(e.MissingPicture) << e.what();
            EXPECT_NE(std::string(e.what()).find("Files/" + std::to_string(broken) + "."), std::string::npos) << e.what();
        }
        EXPECT_TRUE(fs::is_empty(target.parent_path()));
    }
}

// A picture marked as decoding whole when it came in and written over since (the mark stays on
// the file, naming other bytes) is checked in full and fails the sheet as a missing one does; the
// same picture whole again, with its mark, makes the sheet.
TEST_F(HandoutTest, HandoutChecksAPictureWrittenOverSinceItsMarkInFull) {
    Add(1, 120, 80);
    const fs::path file = Paths::NewPictureFile(1);
    std::ifstream in(file, std::ios::binary);
    const std::string good{std::istreambuf_iterator<char>(in), {}};
    in.close();
    PictureMark::Set(file, PictureMark::Of(good));
    ASSERT_TRUE(PictureMark::Matches(file, good));
    EXPECT_NO_THROW(PdfHandout::Render(PdfHandout::ChosenQuestions(CurrentDeck(), true), A4(true)));
    std::string garbled = good;
    const std::size_t scan = garbled.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    for (std::size_t i = scan + 20; i < garbled.size() - 2; i += 7) garbled[i] = static_cast<char>(0xFF);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << garbled;
    ASSERT_TRUE(PictureMark::Get(file).has_value());
    try {
        PdfHandout::Render(PdfHandout::ChosenQuestions(CurrentDeck(), true), A4(true));
        ADD_FAILURE() << "the garbled picture went on the sheet";
    } catch (const PdfHandout::HandoutError& e) {
        EXPECT_TRUE(e.MissingPicture) << e.what();
    }
}

// An existing file is never replaced unless asked; a link at the name is not followed.
TEST_F(HandoutTest, HandoutNeverReplacesAnExistingFile) {
    Add(1, 50, 40);
    const auto questions = PdfHandout::ChosenQuestions(CurrentDeck(), true);
    const fs::path target = folder.Path() / "sheet.pdf";
    std::ofstream(target) << "the teacher's own file";
    EXPECT_FALSE(PdfHandout::Write(target, questions, A4(true), false));
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the teacher's own file");
    const fs::path aside = folder.Path() / "aside.txt", link = folder.Path() / "link.pdf";
    std::ofstream(aside) << "elsewhere";
    fs::create_symlink(aside, link);
    EXPECT_FALSE(PdfHandout::Write(link, questions, A4(true), false));
    EXPECT_EQ(fs::file_size(aside), 9u);
    EXPECT_TRUE(PdfHandout::Write(target, questions, A4(true), true));
    std::ifstream again(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}).substr(0, 5), "%PDF-");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder.Path())) ++entries;
    EXPECT_EQ(entries, 5u);  // store, Files, sheet.pdf, aside.txt, link.pdf: no temporary left
}

// The windows' entry: the sheet goes to the Presentations folder under a new name each time, and
// the window tells the teacher where; a missing picture gives its own message and no file.
TEST_F(HandoutTest, HandoutForTheWindowSavesBesideTheDecks) {
    Add(1, 50, 40);
    Add(2, 50, 40);
    fs::path first, second;
    {
        ScriptedDialogs dialogs;
        const PdfHandout::Handout made = PdfHandout::CreateHandout(CurrentDeck(), DeckBuilder::DeckOptions{true, true});
        first = made.File;
        EXPECT_FALSE(made.Failed);
        second = PdfHandout::CreateHandout(CurrentDeck(), DeckBuilder::DeckOptions{true, true}).File;
        // What the window says of it; the builder itself says nothing.
        EXPECT_EQ(PdfHandout::SheetSavedMessage(first), "The test sheet has been saved as " + first.string() + ".");
        EXPECT_EQ(PdfHandout::SheetSavedTitle(), "Test Sheet Saved");
        EXPECT_TRUE(dialogs.Messages().empty());
    }
    EXPECT_EQ(first.parent_path(), Paths::PresentationFolder());
    EXPECT_EQ(first.extension(), ".pdf");
    EXPECT_EQ(first.filename().string().rfind("Unit 3 ", 0), 0u) << first;
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::exists(first) && fs::exists(second));
    fs::remove(Paths::NewPictureFile(2));
    ScriptedDialogs dialogs;
    const PdfHandout::Handout none = PdfHandout::CreateHandout(CurrentDeck(), DeckBuilder::DeckOptions{true, true});
    EXPECT_TRUE(none.File.empty());
    ASSERT_TRUE(none.Failed);
    EXPECT_EQ(none.Failed->text, PdfHandout::kMissingPictureMessage);
    EXPECT_EQ(none.Failed->title, "File Missing");
    EXPECT_TRUE(dialogs.Messages().empty());
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(Paths::PresentationFolder())) ++files;
    EXPECT_EQ(files, 2u);
}

// Pictures of every colour form the picture check accepts show on the sheet as Qt shows them
// elsewhere (the review window, the question browser): CMYK and YCCK with an Adobe marker, CMYK
// without one, progressive, grey, and an arithmetic-coded one.
TEST_F(HandoutTest, HandoutShowsCmykAndGreyPicturesInTheirColours) {
    if (!Installed()) GTEST_FAIL() << "poppler-utils are needed for this test";
    using TestJpegs::Colours;
    struct Form {
        Colours colours;
        bool progressive = false, adobe = true, arithmetic = false;
    };
    const Form forms[] = {{Colours::Cmyk},
                          {Colours::Ycck},
                          {Colours::Cmyk, false, false},
                          {Colours::Rgb, true},
                          {Colours::Grey},
                          {Colours::Rgb, false, true, true}};
    std::vector<QImage> decoded;
    int sol = 0;
    for (const Form& form : forms) {
        TestJpegs::JpegFixture jpeg;
        jpeg.width = 400;
        jpeg.height = 100;
        jpeg.colours = form.colours;
        jpeg.progressive = form.progressive;
        jpeg.adobeMarker = form.adobe;
        jpeg.arithmetic = form.arithmetic;
        const std::string bytes = TestJpegs::Encode(jpeg);
        decoded.push_back(QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "JPEG"));
        ASSERT_FALSE(decoded.back().isNull()) << "form " << sol;
        std::ofstream(Paths::NewPictureFile(++sol), std::ios::binary) << bytes;
        DeckQuestionList.Append(MakeQuestion(sol, 1, 10, "answer " + std::to_string(sol)));
        DeckQuestionList[DeckQuestionList.UBound()].Selected = true;
    }
    PdfHandout::Plan plan;
    const fs::path pdf =
        WritePdf(PdfHandout::Render(PdfHandout::ChosenQuestions(CurrentDeck(), false), A4(false), &plan));
    int checked = 0;
    for (std::size_t p = 0; p < plan.Pages.size(); ++p) {
        const Rendering r = RenderPage(pdf, static_cast<int>(p) + 1, folder.Path());
        ASSERT_EQ(r.width, 595);
        for (const auto& placed : plan.Pages[p]) {
            const QImage& qt = decoded[static_cast<std::size_t>(placed.Question)];
            for (int band = 0; band < 4; ++band) {
                SCOPED_TRACE("question " + std::to_string(placed.Question + 1) + ", band " + std::to_string(band));
                const int x = static_cast<int>(placed.Picture.Left + placed.Picture.Width * (band + 0.5) / 4);
                const int y = static_cast<int>(placed.Picture.Top + placed.Picture.Height / 2);
                const QRgb want = qt.pixel(band * 100 + 50, 50);
                // The pattern's own colours, which Qt shows too.
                auto pattern = TestJpegs::PatternAt(band * 100 + 50, 50, 400);
                if (forms[placed.Question].colours == Colours::Grey) {
                    const auto grey = static_cast<std::uint8_t>((pattern[0] * 299 + pattern[1] * 587 + pattern[2] * 114) / 1000);
                    pattern = {grey, grey, grey};
                }
                EXPECT_LE(std::abs(qRed(want) - pattern[0]) + std::abs(qGreen(want) - pattern[1]) + std::abs(qBlue(want) - pattern[2]), 40)
                    << "Qt shows " << qRed(want) << "," << qGreen(want) << "," << qBlue(want);
                const auto* got = reinterpret_cast<const unsigned char*>(r.rgb.data()) + (static_cast<std::size_t>(y) * r.width + x) * 3;
                const bool fourChannels = forms[placed.Question].colours == Colours::Cmyk || forms[placed.Question].colours == Colours::Ycck;
                if (fourChannels) {
                    // Each reader turns ink into screen colours its own way (poppler as a press
                    // would print them: red as 236,27,36), so a CMYK picture shows its own colours
                    // when every band is nearest the colour Qt shows, not its opposite.
                    EXPECT_EQ(NearestCorner(got[0], got[1], got[2]), NearestCorner(qRed(want), qGreen(want), qBlue(want)))
                        << int(got[0]) << "," << int(got[1]) << "," << int(got[2]) << " where Qt shows " << qRed(want) << ","
                        << qGreen(want) << "," << qBlue(want);
                } else {
                    EXPECT_LE(std::abs(got[0] - qRed(want)) + std::abs(got[1] - qGreen(want)) + std::abs(got[2] - qBlue(want)), 40)
                        << int(got[0]) << "," << int(got[1]) << "," << int(got[2]) << " where Qt shows " << qRed(want) << ","
                        << qGreen(want) << "," << qBlue(want);
                }
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 4 * static_cast<int>(std::size(forms)));
}

// Each picture goes into the sheet as its own JPEG bytes: poppler's pdfimages gives back every
// question's file byte for byte, in deck order, whatever it holds around its picture (EXIF with a
// thumbnail, an ICC profile, restart markers, bytes after its end, no end marker). The text stays
// text in fonts carried by the file, with the characters they stand for.
TEST_F(HandoutTest, HandoutEmbedsEachPictureAsItsOwnBytes) {
    if (!Installed() || std::system("command -v pdfimages >/dev/null && command -v pdffonts >/dev/null") != 0)
        GTEST_FAIL() << "poppler-utils (pdfimages, pdffonts) are needed for this test";
    using TestJpegs::Colours;
    std::vector<std::string> pictures;
    auto jpeg = [](Colours colours) {
        TestJpegs::JpegFixture s;
        s.width = 320;
        s.height = 200;
        s.colours = colours;
        return s;
    };
    pictures.push_back(TestJpegs::Encode(jpeg(Colours::Rgb)));
    {
        auto s = jpeg(Colours::Rgb);
        s.progressive = true;
        pictures.push_back(TestJpegs::Encode(s));
    }
    pictures.push_back(TestJpegs::Encode(jpeg(Colours::Grey)));
    pictures.push_back(TestJpegs::Encode(jpeg(Colours::Cmyk)));
    pictures.push_back(TestJpegs::Encode(jpeg(Colours::Ycck)));
    {
        auto s = jpeg(Colours::Rgb);
        s.markers.push_back({0xE1, TestJpegs::ExifWithThumbnail()});
        s.icc = TestJpegs::FakeIccProfile(3000);
        s.restartRows = 2;
        pictures.push_back(TestJpegs::Encode(s));
    }
    pictures.push_back(TestJpegs::Encode(jpeg(Colours::Rgb)) + std::string("stray bytes after the end"));
    {
        std::string cut = TestJpegs::Encode(jpeg(Colours::Rgb));
        cut.resize(cut.size() - 2);  // no end marker after complete data
        pictures.push_back(cut);
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const int sol = static_cast<int>(i) + 1;
        std::ofstream(Paths::NewPictureFile(sol), std::ios::binary) << pictures[i];
        DeckQuestionList.Append(MakeQuestion(sol, 1, 10, "answer " + std::to_string(sol)));
        DeckQuestionList[DeckQuestionList.UBound()].Selected = true;
    }
    // In deck order, which is not the order of the files.
    std::swap(DeckQuestionList[1], DeckQuestionList[5]);
    std::swap(pictures[0], pictures[4]);
    const fs::path pdf = WritePdf(PdfHandout::Render(PdfHandout::ChosenQuestions(CurrentDeck(), true), A4(true)));
    const fs::path out = folder.Path() / "images";
    fs::create_directories(out);
    ShellText("pdfimages -all " + ShellQuote(pdf) + " " + ShellQuote(out / "img"));
    std::vector<fs::path> extracted;
    for (const auto& e : fs::directory_iterator(out)) extracted.push_back(e.path());
    std::sort(extracted.begin(), extracted.end());
    ASSERT_EQ(extracted.size(), pictures.size()) << ShellText("pdfimages -list " + ShellQuote(pdf));
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        std::ifstream in(extracted[i], std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(extracted[i].extension(), ".jpg") << i;
        EXPECT_TRUE(bytes == pictures[i]) << "image " << i << ": " << bytes.size() << " bytes, the question's "
                                          << pictures[i].size();
    }
    const auto fonts = TrimmedLines(ShellText("pdffonts " + ShellQuote(pdf)));
    ASSERT_GE(fonts.size(), 3u) << ShellText("pdffonts " + ShellQuote(pdf));
    for (std::size_t i = 2; i < fonts.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(fonts[i], m, std::regex(" (yes|no) +(yes|no) +(yes|no) +[0-9]+ +[0-9]+$"))) << fonts[i];
        EXPECT_EQ(m[1], "yes") << "not embedded: " << fonts[i];
        EXPECT_EQ(m[3], "yes") << "no characters for its glyphs: " << fonts[i];
    }
    EXPECT_TRUE(HasWord(PageText(pdf, 1), "#1")) << PageText(pdf, 1);
    EXPECT_NE(PageText(pdf, PdfPageCount(pdf)).find("8) answer 8"), std::string::npos) << PageText(pdf, PdfPageCount(pdf));
}

// A picture that is there and whole but over the size limit is not called missing: the sheet is
// not made, and the message says why and names the question; nothing is written.
TEST_F(HandoutTest, HandoutPictureOverTheSizeLimitSaysSoAndNamesTheQuestion) {
    Add(1, 50, 40);
    Add(2, 50, 40);
    std::ofstream(Paths::NewPictureFile(2), std::ios::binary | std::ios::trunc) << TestJpegs::Flat(10000, 10000);
    const std::string message =
        "The test sheet could not be made because the picture of question 2 is too large: 10000 x 10000 pixels, more "
        "than the 33554432 (32 megapixels) a picture may have. Please go to Manage Assessments and delete that question.";
    const fs::path target = folder.Path() / "out" / "sheet.pdf";
    fs::create_directories(target.parent_path());
    try {
        PdfHandout::Write(target, PdfHandout::ChosenQuestions(CurrentDeck(), true), A4(true), false);
        ADD_FAILURE() << "no error";
    } catch (const PdfHandout::HandoutError& e) {
        EXPECT_FALSE(e.MissingPicture);
        EXPECT_TRUE(e.PictureTooLarge);
        EXPECT_EQ(e.what(), message);
    }
    EXPECT_TRUE(fs::is_empty(target.parent_path()));
    ScriptedDialogs dialogs;
    const PdfHandout::Handout none = PdfHandout::CreateHandout(CurrentDeck(), DeckBuilder::DeckOptions{true, true});
    EXPECT_TRUE(none.File.empty());
    EXPECT_EQ(none.Failed, (UserMessage{message, "Picture Too Large"}));
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_FALSE(fs::exists(Paths::PresentationFolder()) && !fs::is_empty(Paths::PresentationFolder()));
}
