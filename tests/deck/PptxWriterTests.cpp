#include <gtest/gtest.h>

#include <QByteArray>
#include <QXmlStreamReader>
#include <fstream>
#include <regex>
#include <set>

#include "DeckFixtures.h"
#include "deck/pptx/JpegInfo.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "deck/pptx/PptxWriter.h"
#include "deck/pptx/PresentationFile.h"
#include "platform/SafeFile.h"
#include "ScriptedDialogs.h"
#include "TestFolder.h"

namespace fs = std::filesystem;
using namespace modMain;

namespace {
// The error_code overload makes a folder that does not exist yet give an empty list instead of an
// exception, which is what the first build of a test may meet. Directory order is unspecified,
// hence the sort.
std::vector<fs::path> Presentations() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Paths::PresentationFolder(), ec)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Builds a deck through the default (.pptx) application for the current catalogue.
fs::path BuildDeck(bool topic, bool key) {
    ScriptedDialogs dialogs;
    const auto before = Presentations();
    EXPECT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), {topic, key}), UserMessages{});
    EXPECT_TRUE(dialogs.Messages().empty());
    const auto after = Presentations();
    EXPECT_EQ(after.size(), before.size() + 1);
    for (const auto& p : after)
        if (std::find(before.begin(), before.end(), p) == before.end()) return p;
    return {};
}

class PptxTest : public ::testing::Test {
protected:
    TestFolder folder{true, false};
    void SetUp() override {
        AssessmentList.Append({4, "Unit 3: Fractions"});
        CurrentAssessmentNum = 4;
        // Topic 1 and subtopic 10 are the ids AddQuestion gives its questions, so these two names
        // form the slide caption. The ampersand and angle brackets are there to exercise XML
        // escaping.
        TopicList.Append({1, "Fractions", "0", 0});
        SubtopicList.Append({1, 10, "Adding & <Subtracting>", true});
    }
    // Marks the question as selected directly, without going through a draw. The lists count from
    // 1, so UBound is the index of the record just appended.
    void AddQuestion(int sol, const std::string& answer) {
        DeckQuestionList.Append(MakeQuestion(sol, 1, 10, answer));
        DeckQuestionList[DeckQuestionList.UBound()].Selected = true;
    }
};

std::string Attr(const std::string& xml, const std::string& pattern) {
    std::smatch m;
    if (!std::regex_search(xml, m, std::regex(pattern))) return "<none>";
    return m[1];
}
}  // namespace

TEST_F(PptxTest, PptxPartsRelationshipsAndContentTypes) {
    WriteTestJpeg(Paths::NewPictureFile(1), 833, 569);
    AddQuestion(1, "3/4");
    AddQuestion(1, "the same picture again");  // two media parts, one per picture
    const fs::path file = BuildDeck(true, true);
    ASSERT_FALSE(file.empty());

    const auto names = ZipNames(file);
    for (const char* part : {"[Content_Types].xml", "_rels/.rels", "docProps/core.xml", "docProps/app.xml",
                             "ppt/presentation.xml", "ppt/_rels/presentation.xml.rels",
                             "ppt/slideMasters/slideMaster1.xml", "ppt/slideMasters/_rels/slideMaster1.xml.rels",
                             "ppt/slideLayouts/slideLayout1.xml", "ppt/slideLayouts/_rels/slideLayout1.xml.rels",
                             "ppt/theme/theme1.xml", "ppt/slides/slide1.xml", "ppt/slides/slide2.xml",
                             "ppt/slides/slide3.xml", "ppt/slides/_rels/slide1.xml.rels", "ppt/media/image1.jpeg",
                             "ppt/media/image2.jpeg"})
        EXPECT_NE(std::find(names.begin(), names.end(), part), names.end()) << part;
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.rfind("ppt/slides/slide", 0) == 0; }), 3);

    // Every XML part is well-formed.
    for (const auto& n : names) {
        if (n.find(".xml") == std::string::npos && n.find(".rels") == std::string::npos) continue;
        const std::string xml = ZipEntry(file, n);
        QXmlStreamReader reader(QByteArray::fromStdString(xml));
        while (!reader.atEnd()) reader.readNext();
        EXPECT_FALSE(reader.hasError()) << n << ": " << reader.errorString().toStdString();
    }

    const std::string types = ZipEntry(file, "[Content_Types].xml");
    EXPECT_NE(types.find("<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"), std::string::npos);
    EXPECT_EQ(types.find("image/jpg\""), std::string::npos);
    for (int i = 1; i <= 3; ++i)
        EXPECT_NE(types.find("PartName=\"/ppt/slides/slide" + std::to_string(i) + ".xml\""), std::string::npos);

    const std::string pres = ZipEntry(file, "ppt/presentation.xml");
    EXPECT_NE(pres.find("<p:sldSz cx=\"12192000\" cy=\"6858000\"/>"), std::string::npos);
    EXPECT_NE(pres.find("<p:notesSz "), std::string::npos);
    EXPECT_NE(pres.find("<p:sldId id=\"256\" r:id=\"rId2\"/><p:sldId id=\"257\" r:id=\"rId3\"/><p:sldId id=\"258\" r:id=\"rId4\"/>"), std::string::npos);
    EXPECT_NE(pres.find("<p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/>"), std::string::npos);
    const std::string master = ZipEntry(file, "ppt/slideMasters/slideMaster1.xml");
    EXPECT_NE(master.find("<p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/>"), std::string::npos);
    EXPECT_NE(ZipEntry(file, "ppt/slideLayouts/slideLayout1.xml").find("type=\"titleOnly\""), std::string::npos);
    const std::string presRels = ZipEntry(file, "ppt/_rels/presentation.xml.rels");
    EXPECT_NE(presRels.find("Target=\"slides/slide3.xml\""), std::string::npos);
    EXPECT_NE(presRels.find("relationships/theme\" Target=\"theme/theme1.xml\""), std::string::npos);
    const std::string theme = ZipEntry(file, "ppt/theme/theme1.xml");
    EXPECT_EQ(CountOf(theme, "<a:srgbClr val=") - 1 /* shadow */ + CountOf(theme, "<a:sysClr "), 12);
    EXPECT_EQ(CountOf(theme, "<a:ln w="), 3);
    EXPECT_EQ(CountOf(theme, "<a:effectStyle>"), 3);

    // Slide 2 reuses picture 1 but embeds its own copy.
    const std::string rels2 = ZipEntry(file, "ppt/slides/_rels/slide2.xml.rels");
    EXPECT_NE(rels2.find("Target=\"../slideLayouts/slideLayout1.xml\""), std::string::npos);
    EXPECT_NE(rels2.find("Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"../media/image2.jpeg\""), std::string::npos);
    std::ifstream pic(Paths::NewPictureFile(1), std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(pic)), std::istreambuf_iterator<char>());
    EXPECT_EQ(ZipEntry(file, "ppt/media/image2.jpeg"), original);
}

TEST_F(PptxTest, PptxPositionsInEmuAndTextBoxDefaults) {
    WriteTestJpeg(Paths::NewPictureFile(7), 833, 569);
    AddQuestion(7, "x < y & \"z\"");
    const fs::path file = BuildDeck(true, true);
    const std::string slide = ZipEntry(file, "ppt/slides/slide1.xml");
    // Caption (0, 0, 1000, 100), number (0, 40, 100, 100), picture (2, 70) at 833 x 569 px * 9525.
    EXPECT_NE(slide.find("<a:off x=\"0\" y=\"0\"/><a:ext cx=\"12700000\" cy=\"1270000\"/>"), std::string::npos);
    EXPECT_NE(slide.find("<a:off x=\"0\" y=\"508000\"/><a:ext cx=\"1270000\" cy=\"1270000\"/>"), std::string::npos);
    EXPECT_NE(slide.find("<a:off x=\"25400\" y=\"889000\"/><a:ext cx=\"7934325\" cy=\"5419725\"/>"), std::string::npos);
    // Ids from 2, the slide's title (above the slide) first.
    EXPECT_NE(slide.find("<p:cNvPr id=\"2\" name=\"Title 1\"/>"), std::string::npos);
    EXPECT_NE(slide.find("<p:cNvPr id=\"3\" name=\"TextBox 2\"/><p:cNvSpPr txBox=\"1\"/>"), std::string::npos);
    EXPECT_NE(slide.find("<p:cNvPr id=\"5\" name=\"Picture 4\""), std::string::npos);
    // The number box as a new text box; the caption on one line that starts at its left inset.
    EXPECT_EQ(CountOf(slide, "<a:bodyPr wrap=\"square\" rtlCol=\"0\"><a:spAutoFit/></a:bodyPr><a:lstStyle/>"), 1);
    EXPECT_EQ(CountOf(slide, "<a:bodyPr wrap=\"none\" rtlCol=\"0\"><a:noAutofit/></a:bodyPr><a:lstStyle/>"), 1);
    EXPECT_LT(slide.find("wrap=\"none\""), slide.find("<a:t>Fractions"));
    EXPECT_EQ(CountOf(slide, "<a:noFill/>"), 2);
    EXPECT_NE(slide.find("<a:t>Fractions - Adding &amp; &lt;Subtracting&gt;</a:t>"), std::string::npos);
    EXPECT_NE(slide.find("<a:t>#1</a:t>"), std::string::npos);
    // No font, size or colour of our own on a question slide whose caption fits.
    for (const char* own : {" sz=", "<a:latin", "<a:solidFill", "b=\"1\""}) EXPECT_EQ(slide.find(own), std::string::npos) << own;
    const std::string key = ZipEntry(file, "ppt/slides/slide2.xml");
    EXPECT_NE(key.find("<a:t>Answer Key</a:t>"), std::string::npos);
    EXPECT_NE(key.find("<a:off x=\"0\" y=\"0\"/><a:ext cx=\"3810000\" cy=\"1270000\"/>"), std::string::npos);
    EXPECT_NE(key.find("<a:off x=\"0\" y=\"254000\"/>"), std::string::npos);
    EXPECT_NE(key.find("<a:t>1) x &lt; y &amp; &quot;z&quot;</a:t>"), std::string::npos);
    // The key at 15 points, its answers on lines that do not wrap.
    EXPECT_EQ(CountOf(key, "<a:rPr lang=\"en-US\" sz=\"1500\" dirty=\"0\"/>"), 2);
    EXPECT_EQ(CountOf(key, "<a:bodyPr wrap=\"none\" rtlCol=\"0\"><a:noAutofit/></a:bodyPr>"), 1);
    EXPECT_EQ(CountOf(key, " sz="), 2);
    for (const char* own : {"<a:latin", "<a:solidFill", "b=\"1\""}) EXPECT_EQ(key.find(own), std::string::npos) << own;
}

namespace {
// A shape of a slide part as the XML has it, in tree order.
struct XmlShape {
    std::string element;        // "sp" or "pic"
    std::string id, descr;
    std::string placeholder;    // the type of its p:ph, "" when it is none
    std::string text;           // its a:t texts, paragraphs joined by "\n"
    std::int64_t x = 0, y = 0, cx = 0, cy = 0;
};
std::vector<XmlShape> SlideShapes(const std::string& xml) {
    std::vector<XmlShape> shapes;
    QXmlStreamReader r(QByteArray::fromStdString(xml));
    int paragraphs = 0;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement) continue;
        const auto name = r.name();
        const auto a = r.attributes();
        if ((name == u"sp" || name == u"pic") && r.namespaceUri() == u"http://schemas.openxmlformats.org/presentationml/2006/main") {
            shapes.push_back({name.toString().toStdString(), {}, {}, {}, {}, 0, 0, 0, 0});
            paragraphs = 0;
        }
        if (shapes.empty()) continue;
        XmlShape& s = shapes.back();
        if (name == u"cNvPr") s.id = a.value("id").toString().toStdString(), s.descr = a.value("descr").toString().toStdString();
        if (name == u"ph") s.placeholder = a.hasAttribute("type") ? a.value("type").toString().toStdString() : "body";
        if (name == u"off") s.x = a.value("x").toLongLong(), s.y = a.value("y").toLongLong();
        if (name == u"ext") s.cx = a.value("cx").toLongLong(), s.cy = a.value("cy").toLongLong();
        if (name == u"p" && paragraphs++ > 0) s.text += "\n";
        if (name == u"t") s.text += r.readElementText().toStdString();
    }
    return shapes;
}
}  // namespace

// In the written deck every slide's title is a title placeholder, first in the reading order,
// that lies wholly above the slide: it is announced and listed but never shown. The layout the
// slides use, and its master, have the title placeholder it belongs to. Pictures carry their
// descriptions; shape ids stay unique; the package stays valid.
TEST_F(PptxTest, PptxTitlesArePlaceholdersAboveTheSlide) {
    WriteTestJpeg(Paths::NewPictureFile(1), 833, 569);
    WriteTestJpeg(Paths::NewPictureFile(2), 40, 30);
    AddQuestion(1, "3/4 & more");
    AddQuestion(2, "answer two");
    const fs::path file = BuildDeck(true, true);
    EXPECT_EQ(PackageProblems(file), std::vector<std::string>{});
    const std::string caption = "Fractions - Adding & <Subtracting>";
    const std::string titles[] = {"Question 1: " + caption, "Question 2: " + caption, "Answer Key"};
    for (int s = 1; s <= 3; ++s) {
        SCOPED_TRACE("slide " + std::to_string(s));
        const auto shapes = SlideShapes(ZipEntry(file, "ppt/slides/slide" + std::to_string(s) + ".xml"));
        ASSERT_GE(shapes.size(), 2u);
        EXPECT_EQ(shapes[0].element, "sp");
        EXPECT_EQ(shapes[0].placeholder, "title");
        EXPECT_EQ(shapes[0].text, titles[s - 1]);
        EXPECT_LE(shapes[0].y + shapes[0].cy, 0) << "the title reaches into the slide";
        EXPECT_GT(shapes[0].cx, 0);
        std::set<std::string> ids;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            EXPECT_TRUE(ids.insert(shapes[i].id).second) << "id " << shapes[i].id << " twice";
            if (i > 0) {
                EXPECT_EQ(shapes[i].placeholder, "") << shapes[i].text;
            }
            if (shapes[i].element == "pic") {
                EXPECT_EQ(shapes[i].descr, "Picture of question " + std::to_string(s) + " (" + caption + ")");
            }
        }
    }
    for (const char* part : {"ppt/slideLayouts/slideLayout1.xml", "ppt/slideMasters/slideMaster1.xml"}) {
        const auto shapes = SlideShapes(ZipEntry(file, part));
        const auto title = std::find_if(shapes.begin(), shapes.end(), [](const XmlShape& x) { return x.placeholder == "title"; });
        ASSERT_NE(title, shapes.end()) << part;
        EXPECT_LE(title->y + title->cy, 0) << part;
    }
    // No picture is named by its file any more, and no answer is on a question slide.
    const std::string slide = ZipEntry(file, "ppt/slides/slide1.xml");
    EXPECT_EQ(slide.find("descr=\"1.jpg\""), std::string::npos);
    EXPECT_EQ(slide.find("3/4"), std::string::npos);
}

// A JPEG with a resolution of its own keeps its printed size (144 dpi: 0.5 pt per pixel); one
// in dots per centimetre is converted; one without gets 0.75 pt per pixel.
TEST_F(PptxTest, PptxPictureSizeFollowsTheJfifDensity) {
    // Unit is the JFIF density unit: 0 gives only an aspect ratio, 1 is dots per inch, 2 dots per
    // centimetre. An inch is 914400 EMU, so 144 dpi gives 6350 EMU per pixel; a centimetre is
    // 360000, so 50 per centimetre gives 7200, and 200 pixels become 1440000. The 72 by 144 case
    // shows that each axis is scaled by its own density.
    struct Case { int unit, x, y; std::int64_t cx, cy; };
    const Case cases[] = {{0, 1, 1, 200 * 9525, 100 * 9525},
                          {1, 144, 144, 200 * 6350, 100 * 6350},
                          {1, 72, 144, 200 * 12700, 100 * 6350},
                          {2, 50, 50, 1440000, 720000}};  // 127 dpi: 200 px = 200/127 in
    int sol = 20;
    for (const auto& c : cases) {
        // The pictures get numbers 21 to 24 in case order, so case i ends up on slide i + 1.
        WriteTestJpeg(Paths::NewPictureFile(++sol), 200, 100, c.unit, c.x, c.y);
        AddQuestion(sol, "a");
    }
    const fs::path file = BuildDeck(false, false);
    for (int i = 0; i < 4; ++i) {
        const std::string slide = ZipEntry(file, "ppt/slides/slide" + std::to_string(i + 1) + ".xml");
        // Cutting at the picture element keeps the patterns from matching the size of a text box
        // that comes earlier.
        const std::string pic = slide.substr(slide.find("<p:pic>"));
        EXPECT_EQ(Attr(pic, "cx=\"(\\d+)\""), std::to_string(cases[i].cx)) << i;
        EXPECT_EQ(Attr(pic, "cy=\"(\\d+)\""), std::to_string(cases[i].cy)) << i;
        EXPECT_EQ(Attr(pic, "<a:off x=\"(\\d+)\" y=\"635000\"/>"), "25400") << i;
    }
}

TEST_F(PptxTest, PptxNeverOverwritesAndNamesSafely) {
    // Each character that is not allowed in a file name becomes one underscore, so the quote and
    // question mark after Final give two in a row.
    AssessmentList[1].AssessmentName = "Term 1/2: \"Final\"? <A|B>*";
    WriteTestJpeg(Paths::NewPictureFile(1), 10, 10);
    AddQuestion(1, "a");
    const fs::path first = BuildDeck(false, false);
    // The time stamp has a resolution of one second, so two quick builds can want the same name;
    // the second must still get a file of its own.
    const fs::path second = BuildDeck(false, false);
    ASSERT_NE(first, second);
    EXPECT_EQ(first.parent_path(), Paths::PresentationFolder());
    const std::string name = first.filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(Term 1_2_ _Final__ _A_B__ \d{4}-\d\d-\d\d \d\d-\d\d-\d\d( \(2\))?\.pptx)"))) << name;
    EXPECT_GT(fs::file_size(first), 0u);
    EXPECT_GT(fs::file_size(second), 0u);
}

TEST(Pptx, PptxSafeStemEdgeCases) {
    const auto t = std::chrono::system_clock::now();
    EXPECT_EQ(PresentationFile::SafeStem("", t).rfind("Presentation ", 0), 0u);
    // Dots and spaces at the start are dropped, which leaves nothing here, so the default stem is
    // used as for an empty name.
    EXPECT_EQ(PresentationFile::SafeStem(" .. ", t).rfind("Presentation ", 0), 0u);
    // Slashes become underscores, giving ".._.._etc", and the leading dots go, giving "_.._etc".
    // Dots inside the name stay.
    EXPECT_EQ(PresentationFile::SafeStem("../../etc", t).rfind("_.._etc ", 0), 0u);
    const std::string longName(300, 'x');
    // The name part is cut to 100 characters; the other 20 are a space and the 19-character time
    // stamp.
    EXPECT_LE(PresentationFile::SafeStem(longName, t).size(), 100u + 20u);
}

TEST(Pptx, PptxUnwritableFolderFailsBeforeTheBuild) {
    TestFolder folder(true, false);
    std::ofstream(folder.Path() / "Presentations") << "a file where the folder should be";
    DeckQuestionList.Append(MakeQuestion(1, 1, 1, "x"));
    DeckQuestionList[1].Selected = true;
    ScriptedDialogs dialogs;
    const UserMessages failures = DeckBuilder::CreatePresentation(CurrentDeck(), {true, true});
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].title, "Error");
    EXPECT_NE(failures[0].text.find("Presentations"), std::string::npos);
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST(Pptx, PptxXmlTextEscapesAndRepairs) {
    EXPECT_EQ(Pptx::XmlText("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
    EXPECT_EQ(Pptx::XmlText("caf\xC3\xA9"), "caf\xC3\xA9");
    // A byte that is not valid UTF-8 becomes U+FFFD, and the text after it is kept.
    EXPECT_EQ(Pptx::XmlText("bad\xFF!"), "bad\xEF\xBF\xBD!");
    // XML 1.0 does not allow control character 1 even in escaped form, so a space replaces it.
    EXPECT_EQ(Pptx::XmlText(std::string("nul\x01", 4)), "nul ");
}

TEST(Pptx, PptxJpegInfoRejectsWhatIsNoJpeg) {
    EXPECT_FALSE(ReadJpegInfo(""));
    EXPECT_FALSE(ReadJpegInfo("\x89PNG\r\n\x1a\n"));
    // The APP0 segment declares 16 bytes, counting its length field, but the data ends after 7 of
    // them; the eleventh byte is the literal's own terminator.
    EXPECT_FALSE(ReadJpegInfo(std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 11)));  // cut short
}

// A 1920 x 1080 screenshot (1440 x 810 pt at its own size) is written scaled into the slide:
// its corner where the builder put it, its far edges on the slide, its proportions kept.
TEST_F(PptxTest, PptxLargePictureLiesInsideTheSlide) {
    WriteTestJpeg(Paths::NewPictureFile(3), 1920, 1080);
    AddQuestion(3, "a");
    // The topic caption moves the picture down from 50 to 70 points, which leaves 490 or 470 of
    // the slide's 540 points for its height.
    for (const bool topic : {false, true}) {
        const fs::path file = BuildDeck(topic, false);
        const std::string slide = ZipEntry(file, "ppt/slides/slide1.xml");
        const std::string pic = slide.substr(slide.find("<p:pic>"));
        // The space before y keeps the pattern from matching the end of cy.
        const std::int64_t x = std::stoll(Attr(pic, "<a:off x=\"(\\d+)\"")), y = std::stoll(Attr(pic, " y=\"(\\d+)\""));
        const std::int64_t cx = std::stoll(Attr(pic, "cx=\"(\\d+)\"")), cy = std::stoll(Attr(pic, "cy=\"(\\d+)\""));
        EXPECT_EQ(x, 2 * 12700);
        EXPECT_EQ(y, (topic ? 70 : 50) * 12700);
        EXPECT_LE(x + cx, Pptx::kSlideWidthEmu);
        EXPECT_LE(y + cy, Pptx::kSlideHeightEmu);
        // Height is the tighter limit in both rounds: 490/810 is about 0.60 and 470/810 about
        // 0.58, against 958/1440, about 0.67, for the width. The bottom edge must therefore end
        // within one point of the slide's edge.
        EXPECT_GE(y + cy, Pptx::kSlideHeightEmu - 12700);  // scaled only as far as needed
        // The tolerance allows for rounding the scaled sides to whole EMU.
        EXPECT_NEAR(double(cx) / cy, 16.0 / 9.0, 1e-4);
    }
}

// A deck and its sheet go in place together or not at all: when the second cannot, the first is
// taken back (an older file it replaced is back, byte for byte) and no temporary file stays.
TEST(Pptx, OutputsArePlacedTogetherOrNotAtAll) {
    TestFolder tf;
    const fs::path dir = tf.Path();
    auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; };
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto staged = [&](const fs::path& target, const std::string& text) {
        const fs::path temp = SafeFile::ReserveTempBeside(target);
        write(temp, text);
        return PresentationFile::Finished{temp, target};
    };
    auto hidden = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
        return names;
    };
    write(dir / "d.pptx", "old deck");
    write(dir / "elsewhere", "not a sheet");
    fs::create_symlink(dir / "elsewhere", dir / "d.pdf");

    // With replace: a folder in the second place; the first, already exchanged, comes back.
    fs::create_directory(dir / "folder.pdf");
    EXPECT_THROW(PresentationFile::PlaceTogether({staged(dir / "d.pptx", "new deck"), staged(dir / "folder.pdf", "new sheet")}, true),
                 PresentationFile::PlaceError);
    EXPECT_EQ(read(dir / "d.pptx"), "old deck");
    EXPECT_TRUE(fs::is_directory(dir / "folder.pdf"));
    EXPECT_EQ(hidden(), std::vector<std::string>{});

    // Without replace: the second place taken; the first, new, goes again.
    write(dir / "taken.pdf", "mine");
    EXPECT_EQ(PresentationFile::PlaceTogether({staged(dir / "new.pptx", "new deck"), staged(dir / "taken.pdf", "new sheet")}, false),
              dir / "taken.pdf");
    EXPECT_FALSE(fs::exists(dir / "new.pptx"));
    EXPECT_EQ(read(dir / "taken.pdf"), "mine");
    EXPECT_EQ(hidden(), std::vector<std::string>{});

    // Both placed: the older deck replaced, the link replaced itself (its target untouched).
    EXPECT_EQ(PresentationFile::PlaceTogether({staged(dir / "d.pptx", "new deck"), staged(dir / "d.pdf", "new sheet")}, true), fs::path());
    EXPECT_EQ(read(dir / "d.pptx"), "new deck");
    EXPECT_FALSE(fs::is_symlink(dir / "d.pdf"));
    EXPECT_EQ(read(dir / "d.pdf"), "new sheet");
    EXPECT_EQ(read(dir / "elsewhere"), "not a sheet");
    EXPECT_EQ(hidden(), std::vector<std::string>{});
}

// A picture written over after it was checked for its slide (by another program, while the deck
// is being built) never goes into the deck unchecked: the save is refused, naming the picture,
// and no deck is left.
TEST_F(PptxTest, PptxAPictureChangedSinceItsCheckIsRefused) {
    for (int sol = 1; sol <= 3; ++sol) {
        WriteTestJpeg(Paths::NewPictureFile(sol), 40, 30);
        AddQuestion(sol, "a");
    }
    // After the first slide is built, its picture gets other bytes (still a JPEG) under its name.
    class SwapAfterFirstSlide : public IProgress {
    public:
        void SetProgress(std::int64_t done, std::int64_t) override {
            if (done != 1 || swapped) return;
            swapped = true;
            const fs::path other = Paths::PictureFolder() / "other.jpg";
            WriteTestJpeg(other, 40, 31);
            fs::rename(other, Paths::NewPictureFile(1));
        }
        void ProcessPendingEvents() override {}
        bool swapped = false;
    } progress;
    ScriptedDialogs dialogs;
    const UserMessages told = DeckBuilder::CreatePresentation(CurrentDeck(), {false, false}, &progress);
    ASSERT_TRUE(progress.swapped);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].title, "Error");
    EXPECT_NE(told[0].text.find("The presentation could not be saved."), std::string::npos) << told[0].text;
    EXPECT_NE(told[0].text.find("changed"), std::string::npos) << told[0].text;
    EXPECT_NE(told[0].text.find(Paths::NewPictureFile(1).filename().string()), std::string::npos) << told[0].text;
    EXPECT_TRUE(Presentations().empty()) << "a deck was left: " << Presentations().front();
    EXPECT_TRUE(dialogs.Messages().empty());
}
