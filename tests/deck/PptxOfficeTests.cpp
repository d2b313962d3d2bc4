// A real presentation program opens what we write: LibreOffice Impress converts a deck to PDF,
// and poppler reads the text of every page back.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QXmlStreamReader>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "DeckFixtures.h"
#include "KeyPages.h"
#include "platform/Paths.h"
#include "ScriptedDialogs.h"
#include "TestFolder.h"
#include "TestJpegs.h"
#include "ToolRun.h"

namespace fs = std::filesystem;
using namespace modMain;

namespace {


// Converts with a private LibreOffice profile; soffice exits 0 even when it fails, so the
// caller checks that the PDF is there.
fs::path ConvertToPdf(const fs::path& pptx, const fs::path& outDir, const std::string& filter = "pdf") {
    const fs::path profile = outDir / "lo-profile";
    ShellText("timeout 180 soffice -env:UserInstallation=file://" + profile.string() +
        " --headless --norestore --convert-to " + ShellQuote(filter) + " --outdir " + ShellQuote(outDir) + " " + ShellQuote(pptx));
    return outDir / (pptx.stem().string() + ".pdf");
}

std::string PageText(const fs::path& pdf, int page) {
    return ShellText("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " " + ShellQuote(pdf) + " -");
}

bool HasWord(const std::string& text, const std::string& word) {
    // A whole token: "#1" must not be satisfied by "#12".
    for (std::size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) {
        const std::size_t end = p + word.size();
        const bool leftOk = p == 0 || std::isspace(static_cast<unsigned char>(text[p - 1]));
        const bool rightOk = end == text.size() || std::isspace(static_cast<unsigned char>(text[end]));
        if (leftOk && rightOk) return true;
    }
    return false;
}
// Every text line of the page lies inside the page and no two lines share any area; returns the lines.
std::vector<PdfLine> ExpectLinesApartAndOnThePage(const fs::path& pdf, int page) {
    const auto [width, height] = PdfPageSize(pdf);
    const auto lines = PdfPageLines(pdf, page);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const PdfLine& a = lines[i];
        EXPECT_TRUE(a.xMin >= 0 && a.yMin >= 0 && a.xMax <= width && a.yMax <= height)
            << "page " << page << ": off the page: " << a.Described();
        for (std::size_t j = i + 1; j < lines.size(); ++j)
            EXPECT_FALSE(a.Overlaps(lines[j])) << "page " << page << ": " << a.Described() << " overlaps " << lines[j].Described();
    }
    return lines;
}

// An RGB rendering of one 960 x 540 pt page: one pixel per point.
struct Rendering {
    int width = 0, height = 0;
    std::string rgb;
    bool Red(int x, int y) const {
        const auto* p = reinterpret_cast<const unsigned char*>(rgb.data()) + (static_cast<std::size_t>(y) * width + x) * 3;
        return p[0] > 200 && p[1] < 80 && p[2] < 80;
    }
};

Rendering RenderPage(const fs::path& pdf, int page, const fs::path& outDir) {
    const fs::path prefix = outDir / ("page" + std::to_string(page));
    ShellText("pdftoppm -scale-to-x 960 -scale-to-y 540 -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) + " " + ShellQuote(pdf) +
        " " + ShellQuote(prefix));
    std::ifstream in(prefix.string() + ".ppm", std::ios::binary);
    Rendering r;
    std::string magic;
    int maxValue = 0;
    in >> magic >> r.width >> r.height >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255 || r.width <= 0 || r.height <= 0) return {};
    r.rgb.resize(static_cast<std::size_t>(r.width) * r.height * 3);
    in.read(r.rgb.data(), static_cast<std::streamsize>(r.rgb.size()));
    if (!in) return {};
    return r;
}

// QUIZLOOM_KEEP_PDF names a folder where a converted deck is copied, to look at it by hand.
void KeepForLooking(const fs::path& pptx, const fs::path& pdf, const std::string& name) {
    if (const char* keep = std::getenv("QUIZLOOM_KEEP_PDF")) {
        fs::copy_file(pdf, fs::path(keep) / (name + ".pdf"), fs::copy_options::overwrite_existing);
        fs::copy_file(pptx, fs::path(keep) / (name + ".pptx"), fs::copy_options::overwrite_existing);
    }
}

bool Installed() { return std::system("command -v soffice >/dev/null && command -v pdftotext >/dev/null && command -v pdftoppm >/dev/null") == 0; }

fs::path OnlyPresentation() {
    fs::path pptx;
    for (const auto& e : fs::directory_iterator(Paths::PresentationFolder())) pptx = e.path();
    return pptx;
}

// An answer of exactly 40 characters for answer number a, of ordinary words.
std::string FortyCharacterAnswer(int a) {
    static const char* const kWords[] = {"Canberra", "South-east", "Ottawa", "the", "capital", "of", "North-west",
                                         "Tokyo", "3/4", "fraction", "Wellington", "42", "and", "Cairo"};
    std::string s = "Q" + std::to_string(a);
    for (int w = a; s.size() < 40; ++w) s += std::string(" ") + kWords[w % 14];
    s.resize(40);
    if (s.back() == ' ') s.back() = '.';
    return s;
}
}  // namespace

// A 30-question deck: every question page shows its number and caption; a caption too wide for
// the slide goes onto a second line above the number (cut when very long); a 1920 x 1080
// screenshot is scaled into the slide whole; the answer key's 40-character answers are single
// lines that do not touch one another and stay on the page.
TEST(PptxOffice, PptxImpressShowsA30QuestionDeckWithKeyInsideThePage) {
    if (!Installed()) GTEST_FAIL() << "LibreOffice (soffice) and poppler-utils are needed for this test";
    TestFolder folder(true, false);
    AssessmentList.Append({1, "Grade 7 Review"});
    CurrentAssessmentNum = 1;
    const std::string longTopic = "Ratios and proportional relationships in everyday situations with unit rates, "
                                  "percentages, scale drawings, similar figures and proportional reasoning in word problems";
    std::string veryLongTopic;
    while (veryLongTopic.size() < 400) veryLongTopic += "A caption far too long for any slide ";
    TopicList.Append({1, "Ratios", "0", 0});
    TopicList.Append({2, longTopic, "0", 0});
    TopicList.Append({3, veryLongTopic, "0", 0});
    SubtopicList.Append({1, 10, "Unit Rates", true});
    SubtopicList.Append({2, 20, "Comparing Quantities", true});
    SubtopicList.Append({3, 30, "End", true});
    for (int i = 1; i <= 30; ++i) {
        if (i == 1) WriteFramedTestJpeg(Paths::NewPictureFile(i), 1920, 1080, 24);
        else WriteTestJpeg(Paths::NewPictureFile(i), 320, 200, 0, 1, 1, i);
        const int topic = i == 2 ? 2 : i == 3 ? 3 : 1;
        DeckQuestionList.Append(MakeQuestion(i, topic, topic * 10, FortyCharacterAnswer(i)));
    }
    for (auto& q : DeckQuestionList) q.Selected = true;
    {
        ScriptedDialogs dialogs;
        ASSERT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), {true, true}), UserMessages{});
        ASSERT_TRUE(dialogs.Messages().empty());
    }
    const fs::path pptx = OnlyPresentation();
    ASSERT_FALSE(pptx.empty());

    const fs::path pdf = ConvertToPdf(pptx, folder.Path());
    ASSERT_TRUE(fs::exists(pdf)) << "LibreOffice did not convert " << pptx;
    KeepForLooking(pptx, pdf, "deck30");
    ASSERT_EQ(PdfPageCount(pdf), 32);
    const auto [pageWidth, pageHeight] = PdfPageSize(pdf);
    ASSERT_NEAR(pageWidth, 960, 0.1);
    ASSERT_NEAR(pageHeight, 540, 0.1);
    for (int i = 1; i <= 30; ++i) {
        const std::string text = PageText(pdf, i);
        EXPECT_TRUE(HasWord(text, "#" + std::to_string(i))) << "page " << i << ":\n" << text;
        if (i > 3) {
            EXPECT_NE(text.find("Ratios - Unit Rates"), std::string::npos) << "page " << i;
        }
    }

    // The long captions: on two lines, on the page, above "#n", at 15 pt or more (measured
    // against the number's 18 pt); the longest one cut with an ellipsis.
    for (int page : {2, 3}) {
        const auto words = PdfPageWords(pdf, page);
        const std::string number = "#" + std::to_string(page);
        const auto hash = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == number; });
        ASSERT_NE(hash, words.end()) << "page " << page;
        ASSERT_GT(words.size(), 10u) << "page " << page;
        std::set<long> lineTops;
        for (const PdfWord& w : words) {
            if (&w == &*hash) continue;
            EXPECT_LE(w.yMax, hash->yMin) << "page " << page << ": " << w.Described() << " reaches " << hash->Described();
            EXPECT_TRUE(w.xMin >= 0 && w.xMax <= pageWidth) << "page " << page << ": " << w.Described();
            EXPECT_GE((w.yMax - w.yMin) / (hash->yMax - hash->yMin) * 18, 15 - 0.3) << "page " << page << ": " << w.Described();
            lineTops.insert(std::lround(w.yMin));
        }
        EXPECT_EQ(lineTops.size(), 2u) << "page " << page << ":\n" << PageText(pdf, page);
        ExpectLinesApartAndOnThePage(pdf, page);
    }
    EXPECT_NE(WithoutBlanks(PageText(pdf, 2)).find(WithoutBlanks(longTopic + " - Comparing Quantities")), std::string::npos)
        << PageText(pdf, 2);
    EXPECT_NE(PageText(pdf, 3).find("\xE2\x80\xA6"), std::string::npos) << PageText(pdf, 3);

    // The screenshot: its red frame shows on all four sides, inside the page, in 16:9.
    const Rendering shot = RenderPage(pdf, 1, folder.Path());
    ASSERT_EQ(shot.width, 960);
    ASSERT_EQ(shot.height, 540);
    int minX = shot.width, minY = shot.height, maxX = -1, maxY = -1;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.Red(x, y)) minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    ASSERT_GE(maxX, 0) << "no picture on page 1";
    EXPECT_NEAR(minX, 2, 2);
    EXPECT_NEAR(minY, 70, 2);
    EXPECT_NEAR(double(maxX - minX + 1) / (maxY - minY + 1), 16.0 / 9.0, 0.03);
    auto redShare = [&](bool column, int at, int from, int to) {
        int red = 0;
        for (int i = from; i <= to; ++i) red += column ? shot.Red(at, i) : shot.Red(i, at);
        return double(red) / (to - from + 1);
    };
    EXPECT_GT(redShare(true, maxX - 3, minY, maxY), 0.95) << "the right edge of the picture is not on the page";
    EXPECT_GT(redShare(false, maxY - 3, minX, maxX), 0.95) << "the bottom edge of the picture is not on the page";
    EXPECT_LT(redShare(false, (minY + maxY) / 2, minX + 30, maxX - 30), 0.05) << "the picture's middle is not white";

    const std::string key1 = PageText(pdf, 31), key2 = PageText(pdf, 32);
    EXPECT_NE(key1.find("Answer Key"), std::string::npos);
    EXPECT_EQ(key2.find("Answer Key"), std::string::npos);
    for (int a = 1; a <= 30; ++a) {
        const std::string answer = std::to_string(a) + ") " + FortyCharacterAnswer(a);
        EXPECT_NE((a <= 25 ? key1 : key2).find(answer), std::string::npos) << answer;
        EXPECT_EQ((a <= 25 ? key2 : key1).find(answer), std::string::npos) << answer;
    }
    EXPECT_EQ(ExpectLinesApartAndOnThePage(pdf, 31).size(), 26u);
    EXPECT_EQ(ExpectLinesApartAndOnThePage(pdf, 32).size(), 5u);
}

// The sample bank's own pictures and answers: every slide shows its number and its caption, and
// the answer key's lines ("15) Canberra", "21) South-east", ...) stand apart inside the page.
TEST(PptxOffice, PptxImpressShowsTheSampleBankWithAReadableKey) {
    if (!Installed()) GTEST_FAIL() << "LibreOffice (soffice) and poppler-utils are needed for this test";
    TestFolder folder(true, false);
    const fs::path bank = QUIZLOOM_SAMPLE_BANK;
    AssessmentList.Append({1, "Sample Bank"});
    CurrentAssessmentNum = 1;
    const std::regex name("(\\d+),\"(.*)\"");
    const std::regex sub("(\\d+),\"(.*)\",(\\d+)");
    std::istringstream topics(ZipEntry(bank, "topics.txt")), subtopics(ZipEntry(bank, "subtopics.txt"));
    std::string line;
    std::smatch m;
    while (std::getline(topics, line))
        if (std::regex_search(line, m, name)) TopicList.Append({std::stoi(m[1]), m[2], "0", 0});
    while (std::getline(subtopics, line))
        if (std::regex_search(line, m, sub)) SubtopicList.Append({std::stoi(m[1]), std::stoi(m[3]), m[2], true});
    // questions.txt: picture number, topic, "answer", subtopic.
    std::istringstream questions(ZipEntry(bank, "questions.txt"));
    const std::regex question("(\\d+),(\\d+),\"(.*)\",(\\d+)");
    std::vector<std::string> answers;
    while (std::getline(questions, line)) {
        if (!std::regex_search(line, m, question)) continue;
        const int picture = std::stoi(m[1]);
        std::ofstream(Paths::NewPictureFile(picture), std::ios::binary) << ZipEntry(bank, m[1].str() + ".jpg");
        DeckQuestionList.Append(MakeQuestion(picture, std::stoi(m[2]), std::stoi(m[4]), m[3]));
        answers.push_back(m[3]);
    }
    ASSERT_EQ(answers.size(), 21u);
    for (auto& q : DeckQuestionList) q.Selected = true;
    {
        ScriptedDialogs dialogs;
        ASSERT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), {true, true}), UserMessages{});
        ASSERT_TRUE(dialogs.Messages().empty());
    }
    const fs::path pptx = OnlyPresentation();
    ASSERT_FALSE(pptx.empty());
    const fs::path pdf = ConvertToPdf(pptx, folder.Path());
    ASSERT_TRUE(fs::exists(pdf)) << "LibreOffice did not convert " << pptx;
    KeepForLooking(pptx, pdf, "samplebank");
    ASSERT_EQ(PdfPageCount(pdf), 22);
    for (int i = 1; i <= 21; ++i) {
        const std::string text = PageText(pdf, i);
        EXPECT_TRUE(HasWord(text, "#" + std::to_string(i))) << "page " << i << ":\n" << text;
        EXPECT_NE(text.find(i <= 12 ? "Arithmetic - " : "Geography - "), std::string::npos) << "page " << i << ":\n" << text;
    }
    const auto lines = ExpectLinesApartAndOnThePage(pdf, 22);
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[0].Text(), "Answer Key");
    for (int a = 1; a <= 21; ++a) EXPECT_EQ(lines[a].Text(), std::to_string(a) + ") " + answers[a - 1]);
}

// Long captions of the fit layout as LibreOffice shows them: on at most two lines beside and
// below the number, at 20 pt or more (measured against the number's 40 pt), never reaching the
// picture, which starts below them; whole unless two lines at 20 pt cannot hold them, and then
// cut with an ellipsis.
TEST(PptxOffice, PptxImpressShowsLongFitCaptionsOnTwoLinesAboveThePicture) {
    if (!Installed()) GTEST_FAIL() << "LibreOffice (soffice) and poppler-utils are needed for this test";
    TestFolder folder(true, false);
    AssessmentList.Append({1, "Captions"});
    CurrentAssessmentNum = 1;
    std::string words;
    while (words.size() < 400) words += "Ratios and proportional relationships with unit rates ";
    struct Case {
        std::string topic;
        std::size_t lines;
        bool whole;
    };
    const Case cases[] = {{"Geography", 1, true},
                          {words.substr(0, 90), 2, true},
                          {words.substr(0, 165), 2, true},
                          {words.substr(0, 320), 2, false}};
    for (int i = 1; i <= 4; ++i) {
        TopicList.Append({i, cases[i - 1].topic, "0", 0});
        WriteFramedTestJpeg(Paths::NewPictureFile(i), 1920, 1080, 24);
        DeckQuestionList.Append(MakeQuestion(i, i, 99, "answer"));
    }
    for (auto& q : DeckQuestionList) q.Selected = true;
    {
        ScriptedDialogs dialogs;
        DeckBuilder::DeckOptions options{true, false};
        options.Layout = DeckBuilder::SlideLayout::Fit;
        ASSERT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), options), UserMessages{});
        ASSERT_TRUE(dialogs.Messages().empty());
    }
    const fs::path pptx = OnlyPresentation();
    ASSERT_EQ(PackageProblems(pptx), std::vector<std::string>{});
    const fs::path pdf = ConvertToPdf(pptx, folder.Path());
    ASSERT_TRUE(fs::exists(pdf)) << "LibreOffice did not convert " << pptx;
    KeepForLooking(pptx, pdf, "fitcaptions");
    ASSERT_EQ(PdfPageCount(pdf), 4);
    for (int page = 1; page <= 4; ++page) {
        const Case& c = cases[page - 1];
        SCOPED_TRACE("page " + std::to_string(page));
        const auto words = PdfPageWords(pdf, page);
        const std::string number = "#" + std::to_string(page);
        const auto hash = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == number; });
        ASSERT_NE(hash, words.end());
        const Rendering shot = RenderPage(pdf, page, folder.Path());
        ASSERT_EQ(shot.width, 960);
        int pictureTop = -1;
        for (int y = 0; y < shot.height && pictureTop < 0; ++y)
            for (int x = 0; x < shot.width; ++x)
                if (shot.Red(x, y)) {
                    pictureTop = y;
                    break;
                }
        ASSERT_GT(pictureTop, 0) << "no picture";
        std::set<long> lineTops;
        std::string shown;
        for (const PdfWord& w : words) {
            EXPECT_LE(w.yMax, pictureTop + 0.5) << w.Described() << " reaches the picture";
            if (&w == &*hash) continue;
            EXPECT_GE((w.yMax - w.yMin) / (hash->yMax - hash->yMin) * 40, 20 - 0.3) << w.Described();
            EXPECT_GT(w.xMin, hash->xMax) << w.Described();
            EXPECT_LE(w.xMax, 960) << w.Described();
            lineTops.insert(std::lround(w.yMin));
            shown += w.text;
        }
        EXPECT_EQ(lineTops.size(), c.lines) << PageText(pdf, page);
        ExpectLinesApartAndOnThePage(pdf, page);
        // The picture still fills the slide's height below the band: down to the bottom margin.
        int pictureBottom = -1;
        for (int y = 0; y < shot.height; ++y)
            if (shot.Red(shot.width / 2, y)) pictureBottom = y;
        EXPECT_NEAR(pictureBottom, 529, 2);
        if (c.whole) {
            EXPECT_EQ(shown, WithoutBlanks(c.topic));
        } else {
            EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
            EXPECT_EQ(WithoutBlanks(c.topic).rfind(shown.substr(0, shown.size() - 3), 0), 0u) << shown;
        }
    }
}

namespace {
std::vector<std::string> SortedWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    std::sort(words.begin(), words.end());
    return words;
}

// The texts a slide shows: its text boxes' a:t, placeholders (the title) left out.
std::string ShownText(const std::string& slideXml) {
    std::string shown;
    QXmlStreamReader r(QByteArray::fromStdString(slideXml));
    bool placeholder = false;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement && r.name() == u"sp") placeholder = false;
        if (token == QXmlStreamReader::StartElement && r.name() == u"ph") placeholder = true;
        if (token == QXmlStreamReader::StartElement && r.name() == u"t" && !placeholder) shown += " " + r.readElementText().toStdString();
    }
    return shown;
}

// The PDF's outline, as poppler lists it: (page, title) in order.
std::vector<std::pair<int, std::string>> Outline(const fs::path& pdf) {
    const std::string xml = ShellText("pdftohtml -xml -i -q -stdout " + ShellQuote(pdf));
    std::vector<std::pair<int, std::string>> items;
    const std::regex item("<item page=\"([0-9]+)\">([^<]*)</item>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), item); it != std::sregex_iterator(); ++it) {
        QXmlStreamReader text(QByteArray::fromStdString("<t>" + (*it)[2].str() + "</t>"));
        text.readNextStartElement();
        items.emplace_back(std::stoi((*it)[1]), text.readElementText().toStdString());
    }
    return items;
}

// The title LibreOffice found on each page of a deck it saved as OpenDocument: the text of the
// page's frame of class "title", and the page's name.
std::vector<std::pair<std::string, std::string>> OdpTitles(const fs::path& odp) {
    std::vector<std::pair<std::string, std::string>> pages;
    QXmlStreamReader r(QByteArray::fromStdString(ZipEntry(odp, "content.xml")));
    bool inTitle = false;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement && r.name() == u"page" && r.prefix() == u"draw")
            pages.emplace_back(std::string(), r.attributes().value("draw:name").toString().toStdString());
        if (token == QXmlStreamReader::StartElement && r.name() == u"frame")
            inTitle = r.attributes().value("presentation:class") == u"title";
        if (token == QXmlStreamReader::EndElement && r.name() == u"frame") inTitle = false;
        if (token == QXmlStreamReader::Characters && inTitle && !pages.empty()) pages.back().first += r.text().toString().toStdString();
    }
    return pages;
}
}  // namespace

// The titles as LibreOffice reads them: the PDF's outline lists every slide under its title
// ("Question n: caption", "Answer Key", ...), saved as OpenDocument every page has that title in
// its title frame and as its name; yet no page shows a title: each shows the words of its boxes
// and no others, as before, even under a caption far longer than a line.
TEST(PptxOffice, PptxImpressReadsEverySlidesTitleAndShowsNone) {
    if (!Installed()) GTEST_FAIL() << "LibreOffice (soffice) and poppler-utils are needed for this test";
    TestFolder folder(true, false);
    AssessmentList.Append({1, "Titles"});
    CurrentAssessmentNum = 1;
    std::string veryLong;
    while (veryLong.size() < 600) veryLong += "A caption far too long for any slide ";
    veryLong.pop_back();
    TopicList.Append({1, "Geography", "0", 0});
    TopicList.Append({2, veryLong, "0", 0});
    SubtopicList.Append({1, 10, "Capitals & Rivers", true});
    for (int i = 1; i <= 30; ++i) {
        WriteTestJpeg(Paths::NewPictureFile(i), 320, 200, 0, 1, 1, i);
        DeckQuestionList.Append(MakeQuestion(i, i == 2 ? 2 : 1, 10, "Answer " + std::to_string(i)));
    }
    for (auto& q : DeckQuestionList) q.Selected = true;
    std::vector<std::string> titles;
    for (int i = 1; i <= 30; ++i)
        titles.push_back("Question " + std::to_string(i) + ": " + (i == 2 ? veryLong : std::string("Geography - Capitals & Rivers")));
    titles.push_back("Answer Key");
    titles.push_back("Answer Key (2)");
    for (const auto layout : {DeckBuilder::SlideLayout::Classic, DeckBuilder::SlideLayout::Fit}) {
        const std::string name = layout == DeckBuilder::SlideLayout::Fit ? "fit" : "classic";
        SCOPED_TRACE(name);
        {
            ScriptedDialogs dialogs;
            DeckBuilder::DeckOptions options{true, true};
            options.Layout = layout;
            ASSERT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), options), UserMessages{});
            ASSERT_TRUE(dialogs.Messages().empty());
        }
        const fs::path pptx = folder.Path() / (name + ".pptx");
        fs::rename(OnlyPresentation(), pptx);
        ASSERT_EQ(PackageProblems(pptx), std::vector<std::string>{});
        const fs::path pdf = ConvertToPdf(pptx, folder.Path());
        ASSERT_TRUE(fs::exists(pdf)) << "LibreOffice did not convert " << pptx;
        KeepForLooking(pptx, pdf, "titles-" + name);
        const int pages = PdfPageCount(pdf);
        ASSERT_GE(pages, 31);
        // LibreOffice names a page, and so its entry in the outline, after its title, of a long
        // one only its first 63 characters.
        const auto named = [](const std::string& name, const std::string& title) {
            std::string start = name;
            while (!start.empty() && start.back() == ' ') start.pop_back();
            return name == title || (start.size() >= 60 && title.rfind(start, 0) == 0);
        };
        const auto outline = Outline(pdf);
        ASSERT_EQ(outline.size(), static_cast<std::size_t>(pages));
        for (int p = 1; p <= pages; ++p) {
            const std::string& title = titles[static_cast<std::size_t>(p - 1)];
            EXPECT_EQ(outline[static_cast<std::size_t>(p - 1)].first, p);
            EXPECT_TRUE(named(outline[static_cast<std::size_t>(p - 1)].second, title))
                << "page " << p << ": " << outline[static_cast<std::size_t>(p - 1)].second;
            const std::string text = PageText(pdf, p);
            EXPECT_EQ(text.find("Question"), std::string::npos) << "page " << p << ":\n" << text;
            EXPECT_EQ(SortedWords(text), SortedWords(ShownText(ZipEntry(pptx, "ppt/slides/slide" + std::to_string(p) + ".xml"))))
                << "page " << p;
        }
        ShellText("timeout 180 soffice -env:UserInstallation=file://" + (folder.Path() / "lo-profile").string() +
            " --headless --norestore --convert-to odp --outdir " + ShellQuote(folder.Path()) + " " + ShellQuote(pptx));
        const fs::path odp = folder.Path() / (name + ".odp");
        ASSERT_TRUE(fs::exists(odp)) << "LibreOffice did not save " << pptx << " as OpenDocument";
        const auto read = OdpTitles(odp);
        ASSERT_EQ(read.size(), static_cast<std::size_t>(pages));
        for (int p = 1; p <= pages; ++p) {
            EXPECT_EQ(read[static_cast<std::size_t>(p - 1)].first, titles[static_cast<std::size_t>(p - 1)]) << "page " << p;
            EXPECT_TRUE(named(read[static_cast<std::size_t>(p - 1)].second, titles[static_cast<std::size_t>(p - 1)]))
                << "page " << p << ": " << read[static_cast<std::size_t>(p - 1)].second;
        }
    }
}

// The fit layout with the answers in the notes, as LibreOffice shows it: every slide, then one
// notes page per slide holding that question's answer and caption; a 16:9 screenshot fills the
// free area below the number, centred; number and caption on one line above it; the key's
// short answers in a larger size.
TEST(PptxOffice, PptxImpressShowsFitLayoutAndNotesPages) {
    if (!Installed()) GTEST_FAIL() << "LibreOffice (soffice) and poppler-utils are needed for this test";
    TestFolder folder(true, false);
    AssessmentList.Append({1, "Capitals"});
    CurrentAssessmentNum = 1;
    TopicList.Append({1, "Geography", "0", 0});
    SubtopicList.Append({1, 10, "Capitals", true});
    const char* const answers[] = {"Ottawa", "Canberra & Sydney", "Tokyo", "Cairo", "Wellington"};
    for (int i = 1; i <= 5; ++i) {
        if (i == 1) WriteFramedTestJpeg(Paths::NewPictureFile(i), 1920, 1080, 24);
        else WriteTestJpeg(Paths::NewPictureFile(i), 200 * i, 600 / i, 0, 1, 1, i);
        DeckQuestionList.Append(MakeQuestion(i, 1, 10, answers[i - 1]));
    }
    for (auto& q : DeckQuestionList) q.Selected = true;
    {
        ScriptedDialogs dialogs;
        DeckBuilder::DeckOptions options{true, true};
        options.AnswersInNotes = true;
        options.Layout = DeckBuilder::SlideLayout::Fit;
        ASSERT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), options), UserMessages{});
        ASSERT_TRUE(dialogs.Messages().empty());
    }
    const fs::path pptx = OnlyPresentation();
    ASSERT_EQ(PackageProblems(pptx), std::vector<std::string>{});
    const fs::path pdf =
        ConvertToPdf(pptx, folder.Path(), "pdf:impress_pdf_Export:{\"ExportNotesPages\":{\"type\":\"boolean\",\"value\":\"true\"}}");
    ASSERT_TRUE(fs::exists(pdf)) << "LibreOffice did not convert " << pptx;
    KeepForLooking(pptx, pdf, "fitnotes");
    ASSERT_EQ(PdfPageCount(pdf), 12);  // 6 slides, 6 notes pages
    for (int i = 1; i <= 5; ++i) {
        const std::string slide = PageText(pdf, i), notes = PageText(pdf, 6 + i);
        EXPECT_TRUE(HasWord(slide, "#" + std::to_string(i))) << slide;
        EXPECT_EQ(slide.find(answers[i - 1]), std::string::npos) << "the answer shows on slide " << i;
        EXPECT_NE(notes.find(std::string("Answer: ") + answers[i - 1]), std::string::npos) << "notes page " << i << ":\n" << notes;
        EXPECT_NE(notes.find("Geography - Capitals"), std::string::npos) << notes;
        for (int j = 1; j <= 5; ++j) {
            if (j == i) continue;
            EXPECT_EQ(notes.find(std::string("Answer: ") + answers[j - 1]), std::string::npos) << i << " " << j;
        }
    }
    // The screenshot: 16:9 into the 936 x 461 pt free area from (12, 69): 819.6 pt wide, centred.
    const Rendering shot = RenderPage(pdf, 1, folder.Path());
    ASSERT_EQ(shot.width, 960);
    int minX = shot.width, minY = shot.height, maxX = -1, maxY = -1;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.Red(x, y)) minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    ASSERT_GE(maxX, 0) << "no picture on slide 1";
    EXPECT_NEAR(minX, 70, 2);
    EXPECT_NEAR(maxX, 889, 2);
    EXPECT_NEAR(minY, 69, 2);
    EXPECT_NEAR(maxY, 529, 2);
    const auto words = PdfPageWords(pdf, 1);
    const auto hash = std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == "#1"; });
    const auto caption = std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == "Geography"; });
    ASSERT_NE(hash, words.end());
    ASSERT_NE(caption, words.end());
    EXPECT_LE(hash->yMax, minY);
    EXPECT_LE(caption->yMax, minY);
    EXPECT_GT(hash->yMax - hash->yMin, 35);  // larger than the classic 18 pt
    EXPECT_LT(hash->xMax, caption->xMin);
    EXPECT_NEAR(hash->yMax, caption->yMax, 6);  // one line
    const auto key = ExpectLinesApartAndOnThePage(pdf, 6);
    ASSERT_EQ(key.size(), 6u);
    EXPECT_EQ(key[1].Text(), "1) Ottawa");
    EXPECT_EQ(key[2].Text(), "2) Canberra & Sydney");
    EXPECT_GT(key[1].yMax - key[1].yMin, 25);  // 28 pt
}

// Pictures as image editors and cameras write them, which the picture check accepts, show on the
// slides in their own colours: CMYK and YCCK with an Adobe marker, a progressive one without its
// end marker, one with stray bytes before its end marker.
TEST(PptxOffice, PptxImpressShowsCmykProgressiveAndQuirkyPicturesInTheirColours) {
    if (!Installed()) GTEST_FAIL() << "LibreOffice (soffice) and poppler-utils are needed for this test";
    TestFolder folder(true, false);
    AssessmentList.Append({1, "Colours"});
    CurrentAssessmentNum = 1;
    TopicList.Append({1, "T", "0", 0});
    SubtopicList.Append({1, 10, "S", true});
    using TestJpegs::Colours;
    TestJpegs::JpegFixture form;
    form.width = 512;
    form.height = 256;
    std::vector<std::string> pictures;
    for (Colours colours : {Colours::Cmyk, Colours::Ycck}) {
        form.colours = colours;
        pictures.push_back(TestJpegs::Encode(form));
    }
    form.colours = Colours::Rgb;
    form.progressive = true;
    const std::string progressive = TestJpegs::Encode(form);
    pictures.push_back(progressive.substr(0, progressive.size() - 2));
    form.progressive = false;
    const std::string plain = TestJpegs::Encode(form);
    pictures.push_back(plain.substr(0, plain.size() - 2) + std::string(2, '\0') + plain.substr(plain.size() - 2));
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const int sol = static_cast<int>(i) + 1;
        std::ofstream(Paths::NewPictureFile(sol), std::ios::binary) << pictures[i];
        DeckQuestionList.Append(MakeQuestion(sol, 1, 10, "a" + std::to_string(sol)));
    }
    for (auto& q : DeckQuestionList) q.Selected = true;
    {
        ScriptedDialogs dialogs;
        ASSERT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), {false, false}), UserMessages{});
        ASSERT_TRUE(dialogs.Messages().empty()) << dialogs.Messages()[0].text;
    }
    const fs::path pptx = OnlyPresentation();
    const fs::path pdf = ConvertToPdf(pptx, folder.Path());
    ASSERT_TRUE(fs::exists(pdf)) << "LibreOffice did not convert " << pptx;
    KeepForLooking(pptx, pdf, "colours");
    ASSERT_EQ(PdfPageCount(pdf), static_cast<int>(pictures.size()));
    for (int page = 1; page <= PdfPageCount(pdf); ++page) {
        SCOPED_TRACE("slide " + std::to_string(page));
        const Rendering r = RenderPage(pdf, page, folder.Path());
        ASSERT_EQ(r.width, 960);
        // 512 x 256 pixels at 96 dpi: 384 x 192 pt from (2, 50), each band 96 pt wide.
        for (int band = 0; band < 4; ++band) {
            const int x = 2 + band * 96 + 48, y = 50 + 96;
            const auto want = TestJpegs::PatternAt(band * 128 + 64, 128, 512);
            const auto* got = reinterpret_cast<const unsigned char*>(r.rgb.data()) + (static_cast<std::size_t>(y) * r.width + x) * 3;
            EXPECT_LE(std::abs(got[0] - want[0]) + std::abs(got[1] - want[1]) + std::abs(got[2] - want[2]), 40)
                << "band " << band << ": " << int(got[0]) << "," << int(got[1]) << "," << int(got[2]);
        }
    }
}
