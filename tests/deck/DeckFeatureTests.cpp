// The deck's optional features on the object model and in the written package: the answers in
// the speaker notes, and the fit layout. Without them the deck is as it always was.
#include <gtest/gtest.h>

#include <zip.h>

#include <algorithm>
#include <regex>
#include <set>

#include "DeckFixtures.h"
#include "deck/pptx/FitGeometry.h"
#include "deck/pptx/TextFit.h"
#include "platform/Paths.h"
#include "ScriptedDialogs.h"
#include "TestFolder.h"

namespace fs = std::filesystem;
using namespace modMain;
using DeckBuilder::DeckOptions;
using DeckBuilder::SlideLayout;

namespace {
DeckOptions Options(bool topic, bool key, bool notes, SlideLayout layout) {
    DeckOptions o{topic, key};
    o.AnswersInNotes = notes;
    o.Layout = layout;
    return o;
}

class FeatureTest : public ::testing::Test {
protected:
    TestFolder folder{true, false};
    void SetUp() override {
        AssessmentList.Append({1, "Unit 3"});
        CurrentAssessmentNum = 1;
        TopicList.Append({1, "Fractions", "0", 0});
        SubtopicList.Append({1, 10, "Adding & <Subtracting>", true});
    }
    void Add(int sol, const std::string& answer, int width = 40, int height = 30) {
        WriteTestJpeg(Paths::NewPictureFile(sol), width, height, 0, 1, 1, sol);
        DeckQuestionList.Append(MakeQuestion(sol, 1, 10, answer));
        DeckQuestionList[DeckQuestionList.UBound()].Selected = true;
    }
    // The deck written by the default application, in the Presentations folder.
    fs::path Build(const DeckOptions& options) {
        ScriptedDialogs dialogs;
        EXPECT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), options), UserMessages{});
        EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.Messages().front().text;
        fs::path newest;
        for (const auto& e : fs::directory_iterator(Paths::PresentationFolder()))
            if (newest.empty() || e.path() > newest) newest = e.path();
        return newest;
    }
};

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool Overlap(const SlideShape& a, const SlideShape& b) {
    return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height && b.Top < a.Top + a.Height;
}
}  // namespace

// Each question slide's notes hold its answer and caption; the key has none; the order follows
// the deck's chosen questions, skipped positions included.
TEST_F(FeatureTest, NotesHoldEachQuestionsAnswerAndCaption) {
    RecorderInstall recorder;
    for (int i = 1; i <= 5; ++i) Add(i, "answer " + std::to_string(i));
    DeckQuestionList[2].Selected = false;
    for (SlideLayout layout : {SlideLayout::Classic, SlideLayout::Fit}) {
        ScriptedDialogs dialogs;
        DeckBuilder::CreatePresentation(CurrentDeck(), Options(false, true, true, layout));
        const auto& slides = recorder.Last()->Document().Slides;
        ASSERT_GE(slides.size(), 5u);
        const int picks[] = {1, 3, 4, 5};
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(slides[s].Notes, "Answer: answer " + std::to_string(picks[s]) + "\nFractions - Adding & <Subtracting>")
                << "slide " << s + 1;
        for (std::size_t s = 4; s < slides.size(); ++s) EXPECT_EQ(slides[s].Notes, "") << "key slide " << s + 1;
        EXPECT_NE(std::find(recorder.Last()->Calls().begin(), recorder.Last()->Calls().end(),
                            "Slide(2).NotesPage.Shapes.Placeholders(2).TextFrame.TextRange.Text = \"Answer: answer 3\n"
                            "Fractions - Adding & <Subtracting>\""),
                  recorder.Last()->Calls().end());
    }
    // Not asked for: no notes anywhere and no call for them.
    DeckBuilder::CreatePresentation(CurrentDeck(), Options(true, true, false, SlideLayout::Classic));
    for (const auto& slide : recorder.Last()->Document().Slides) EXPECT_EQ(slide.Notes, "");
    for (const auto& call : recorder.Last()->Calls()) EXPECT_EQ(call.find("NotesPage"), std::string::npos) << call;
}

// What a screen reader announces: every question slide has the title "Question n" (with its
// caption when captions are on), every key slide "Answer Key" (the further ones numbered, so that
// no two slides share a title); each picture's description names its question, and its topic when
// the slide shows it, never the answer. The slides' shapes are the same as without.
TEST_F(FeatureTest, EverySlideHasATitleAndEveryPictureADescription) {
    for (int i = 1; i <= 27; ++i) Add(i, "secret " + std::to_string(i));
    DeckQuestionList[3].Selected = false;  // left out by the review: numbering goes on without gaps
    const std::string caption = "Fractions - Adding & <Subtracting>";
    for (SlideLayout layout : {SlideLayout::Classic, SlideLayout::Fit})
        for (bool captions : {true, false}) {
            SCOPED_TRACE(std::string(layout == SlideLayout::Fit ? "fit" : "classic") + (captions ? ", captions" : ", no captions"));
            RecorderInstall recorder;
            ScriptedDialogs dialogs;
            ASSERT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), Options(captions, true, false, layout)),
                      UserMessages{});
            ASSERT_TRUE(dialogs.Messages().empty());
            const auto& slides = recorder.Last()->Document().Slides;
            ASSERT_GE(slides.size(), 27u);  // 26 question slides and the key
            std::set<std::string> titles;
            for (std::size_t s = 0; s < slides.size(); ++s) {
                EXPECT_TRUE(titles.insert(slides[s].Title).second) << "slide " << s + 1 << ": " << slides[s].Title << " twice";
                if (s >= 26) continue;
                const std::string n = std::to_string(s + 1);
                EXPECT_EQ(slides[s].Title, "Question " + n + (captions ? ": " + caption : ""));
                const SlideShape& picture = slides[s].Shapes.back();
                ASSERT_EQ(picture.kind, SlideShape::Kind::Picture);
                EXPECT_EQ(picture.Description, "Picture of question " + n + (captions ? " (" + caption + ")" : ""));
                EXPECT_EQ(picture.Description.find("secret"), std::string::npos);
                EXPECT_EQ(slides[s].Shapes.size(), captions ? 3u : 2u);
                for (const SlideShape& shape : slides[s].Shapes) {
                    if (shape.kind == SlideShape::Kind::TextBox) {
                        EXPECT_EQ(shape.Description, "") << shape.Text;
                    }
                }
            }
            EXPECT_EQ(slides[26].Title, "Answer Key");
            for (std::size_t s = 27; s < slides.size(); ++s) EXPECT_EQ(slides[s].Title, "Answer Key (" + std::to_string(s - 25) + ")");
            if (layout == SlideLayout::Classic) {
                EXPECT_EQ(slides.size(), 28u);  // 25 answers on the first key slide, the 26th on the second
            }
            const auto& calls = recorder.Last()->Calls();
            const std::string titleCall = "Slide(2).Shapes.Title.TextFrame.TextRange.Text = \"Question 2" +
                                          (captions ? ": " + caption : std::string()) + "\"";
            EXPECT_NE(std::find(calls.begin(), calls.end(), titleCall), calls.end()) << titleCall;
        }
}

// The written package with notes: a notes master with its own theme, listed in presentation.xml
// before the slides; one notes slide per question slide, related to its slide and the master;
// content types for all; and the package checker finds nothing wrong.
TEST_F(FeatureTest, NotesPackageHasTheNotesPartsAndStaysValid) {
    Add(1, "3 & 4 <five>");
    Add(2, "two");
    const fs::path pptx = Build(Options(true, true, true, SlideLayout::Classic));
    EXPECT_EQ(PackageProblems(pptx), std::vector<std::string>{});
    const auto names = ZipNames(pptx);
    for (const char* part : {"ppt/notesMasters/notesMaster1.xml", "ppt/notesMasters/_rels/notesMaster1.xml.rels",
                             "ppt/theme/theme2.xml", "ppt/notesSlides/notesSlide1.xml", "ppt/notesSlides/notesSlide2.xml",
                             "ppt/notesSlides/_rels/notesSlide1.xml.rels"})
        EXPECT_TRUE(Has(names, part)) << part;
    EXPECT_FALSE(Has(names, "ppt/notesSlides/notesSlide3.xml"));  // the key slide
    const std::string pres = ZipEntry(pptx, "ppt/presentation.xml");
    const auto master = pres.find("<p:notesMasterIdLst><p:notesMasterId r:id=\"");
    ASSERT_NE(master, std::string::npos);
    EXPECT_LT(pres.find("</p:sldMasterIdLst>"), master);
    EXPECT_LT(master, pres.find("<p:sldIdLst>"));
    const std::string notes1 = ZipEntry(pptx, "ppt/notesSlides/notesSlide1.xml");
    EXPECT_NE(notes1.find("<a:t>Answer: 3 &amp; 4 &lt;five&gt;</a:t>"), std::string::npos) << notes1;
    EXPECT_NE(notes1.find("<a:t>Fractions - Adding &amp; &lt;Subtracting&gt;</a:t>"), std::string::npos) << notes1;
    EXPECT_NE(notes1.find("<p:ph type=\"body\" idx=\"1\"/>"), std::string::npos);
    const std::string rels2 = ZipEntry(pptx, "ppt/notesSlides/_rels/notesSlide2.xml.rels");
    EXPECT_NE(rels2.find("Target=\"../slides/slide2.xml\""), std::string::npos) << rels2;
    EXPECT_NE(rels2.find("Target=\"../notesMasters/notesMaster1.xml\""), std::string::npos) << rels2;
    EXPECT_NE(ZipEntry(pptx, "ppt/slides/_rels/slide2.xml.rels").find("Target=\"../notesSlides/notesSlide2.xml\""), std::string::npos);
    EXPECT_NE(ZipEntry(pptx, "docProps/app.xml").find("<Notes>2</Notes>"), std::string::npos);
}

// Without notes the package is today's: no notes part, no notes list, every part valid.
TEST_F(FeatureTest, DeckWithoutNotesHasNoNotesParts) {
    Add(1, "one");
    const fs::path pptx = Build(DeckOptions{true, true});
    EXPECT_EQ(PackageProblems(pptx), std::vector<std::string>{});
    for (const auto& name : ZipNames(pptx)) EXPECT_EQ(name.find("notes"), std::string::npos) << name;
    EXPECT_EQ(ZipEntry(pptx, "ppt/presentation.xml").find("notesMaster"), std::string::npos);
    EXPECT_NE(ZipEntry(pptx, "docProps/app.xml").find("<Notes>0</Notes>"), std::string::npos);
}

// The checker itself finds the faults it is there for: a relationship to a part that is gone,
// a part without a content type, an override for nothing, an r:id its part does not define.
TEST_F(FeatureTest, PackageCheckerFindsBrokenPackages) {
    Add(1, "one");
    const fs::path good = Build(Options(true, true, true, SlideLayout::Classic));
    const fs::path bad = folder.Path() / "bad.pptx";
    fs::copy_file(good, bad);
    int error = 0;
    zip_t* z = zip_open(bad.c_str(), 0, &error);
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(zip_delete(z, static_cast<zip_uint64_t>(zip_name_locate(z, "ppt/media/image1.jpeg", 0))), 0);
    ASSERT_EQ(zip_delete(z, static_cast<zip_uint64_t>(zip_name_locate(z, "ppt/notesMasters/notesMaster1.xml", 0))), 0);
    static const std::string extra = "<x/>", rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>";
    zip_file_add(z, "ppt/extra.bin", zip_source_buffer(z, extra.data(), extra.size(), 0), 0);
    zip_file_add(z, "ppt/slides/_rels/slide1.xml.rels", zip_source_buffer(z, rels.data(), rels.size(), 0), ZIP_FL_OVERWRITE);
    ASSERT_EQ(zip_close(z), 0);
    const auto problems = PackageProblems(bad);
    auto said = [&](const std::string& what) {
        return std::any_of(problems.begin(), problems.end(), [&](const std::string& p) { return p.find(what) != std::string::npos; });
    };
    EXPECT_TRUE(said("ppt/extra.bin: no content type"));
    EXPECT_TRUE(said("override for a missing part /ppt/notesMasters/notesMaster1.xml"));
    EXPECT_TRUE(said("points at a missing part notesMasters/notesMaster1.xml"));
    EXPECT_TRUE(said("ppt/slides/slide1.xml: r:embed=\"rId2\" is not among its relationships"));
    EXPECT_TRUE(said("ppt/notesSlides/_rels/notesSlide1.xml.rels: rId1 points at a missing part"));
}

// The fit layout's question slide, for pictures of every shape, with and without the caption:
// the picture fills the free area in one direction, keeps its proportions, is centred there, and
// touches neither the number nor the caption, which stay inside the slide and apart.
TEST_F(FeatureTest, FitLayoutPictureFillsTheFreeAreaCentred) {
    struct Case { int width, height; };
    const Case cases[] = {{40, 30}, {1600, 100}, {300, 1200}, {1920, 1080}, {4000, 3000}, {833, 569}};
    const FitGeometry::Area free = FitGeometry::PictureArea();
    int sol = 0;
    for (const Case& c : cases) {
        ++sol;
        Add(sol, "a" + std::to_string(sol), c.width, c.height);
    }
    for (bool caption : {true, false}) {
        RecorderInstall recorder;
        ScriptedDialogs dialogs;
        ASSERT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), Options(caption, false, false, SlideLayout::Fit)),
                  UserMessages{});
        ASSERT_TRUE(dialogs.Messages().empty());
        const auto& slides = recorder.Last()->Document().Slides;
        ASSERT_EQ(slides.size(), std::size(cases));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const std::string where = std::to_string(cases[i].width) + "x" + std::to_string(cases[i].height) +
                                      (caption ? " with caption" : " without");
            const auto& shapes = slides[i].Shapes;
            ASSERT_EQ(shapes.size(), caption ? 3u : 2u) << where;
            const SlideShape& number = shapes[caption ? 1 : 0];
            const SlideShape& picture = shapes.back();
            EXPECT_EQ(number.Text, "#" + std::to_string(i + 1)) << where;
            EXPECT_EQ(number.FontSize, FitGeometry::kNumberFontSize) << where;
            EXPECT_FALSE(number.WordWrap);
            ASSERT_EQ(picture.kind, SlideShape::Kind::Picture) << where;
            // Inside the free area, filling it in one direction.
            EXPECT_GE(picture.Left, free.Left - 1e-3) << where;
            EXPECT_GE(picture.Top, free.Top - 1e-3) << where;
            EXPECT_LE(picture.Left + picture.Width, free.Right() + 1e-3) << where;
            EXPECT_LE(picture.Top + picture.Height, free.Bottom() + 1e-3) << where;
            EXPECT_TRUE(std::abs(picture.Width - free.Width) < 0.01 || std::abs(picture.Height - free.Height) < 0.01) << where;
            // Proportions and centre.
            EXPECT_NEAR(picture.Width / picture.Height, double(cases[i].width) / cases[i].height,
                        1e-4 * cases[i].width / cases[i].height) << where;
            EXPECT_NEAR(picture.Left - free.Left, free.Right() - (picture.Left + picture.Width), 0.01) << where;
            EXPECT_NEAR(picture.Top - free.Top, free.Bottom() - (picture.Top + picture.Height), 0.01) << where;
            for (std::size_t t = 0; t + 1 < shapes.size(); ++t) {
                EXPECT_FALSE(Overlap(shapes[t], picture)) << where << ": text box " << t + 1 << " over the picture";
                EXPECT_GE(shapes[t].Left, 0) << where;
                EXPECT_LE(shapes[t].Left + shapes[t].Width, 960) << where;
                EXPECT_GE(shapes[t].Top, 0) << where;
            }
            if (caption) {
                EXPECT_FALSE(Overlap(shapes[0], shapes[1])) << where;
                EXPECT_EQ(shapes[0].Text, "Fractions - Adding & <Subtracting>");
                EXPECT_GT(shapes[0].FontSize, 18);  // larger than the classic caption
            }
        }
    }
}

namespace {
std::string WithoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n') out += c;
    return out;
}
}  // namespace

// A caption too long for one line of the fit layout's band goes onto a second line at 28 pt
// before it is set smaller, never below 20 pt; only what two lines at 20 pt cannot hold is cut,
// at a word's end, with an ellipsis. Each line is a box of its own, as in the answer key. The
// picture then starts below the caption, still filling the rest of the slide.
TEST_F(FeatureTest, FitLayoutLongCaptionWrapsBeforeItShrinks) {
    std::string words;
    while (words.size() < 400) words += "Proportional relationships with unit rates ";
    struct Case {
        std::string topic;
        std::size_t lines;  // as shown
        float size;         // 0: anything from 20 to 28
        bool whole;
    };
    const Case cases[] = {
        {"Ratios", 1, 28, true},
        {words.substr(0, 90), 2, 28, true},   // two lines at the full size
        {words.substr(0, 165), 2, 0, true},   // two lines, smaller
        {std::string(48, 'w'), 1, 0, true},   // one long word: smaller, on one line, whole
        {std::string(80, 'w'), 2, 20, true},  // a word no line holds even at 20 pt: broken, whole
        {words.substr(0, 300), 2, 20, false}, // more than two lines at 20 pt hold
        {std::string(200, 'm'), 2, 20, false},
    };
    int sol = 0;
    for (const Case& c : cases) {
        ++sol;
        TopicList.Append({sol + 1, c.topic, "0", 0});
        WriteTestJpeg(Paths::NewPictureFile(sol), 1920, 1080, 0, 1, 1, sol);
        DeckQuestionList.Append(MakeQuestion(sol, sol + 1, 999, "a"));
        DeckQuestionList[DeckQuestionList.UBound()].Selected = true;
    }
    RecorderInstall recorder;
    ScriptedDialogs dialogs;
    ASSERT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), Options(true, false, false, SlideLayout::Fit)),
              UserMessages{});
    ASSERT_TRUE(dialogs.Messages().empty());
    const auto& slides = recorder.Last()->Document().Slides;
    ASSERT_EQ(slides.size(), std::size(cases));
    const FitGeometry::Area oneLineFree = FitGeometry::PictureArea();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.topic.substr(0, 40) + "... (" + std::to_string(c.topic.size()) + ")");
        const auto& shapes = slides[i].Shapes;
        ASSERT_EQ(shapes.size(), c.lines + 2);
        const SlideShape &number = shapes[c.lines], &picture = shapes[c.lines + 1];
        EXPECT_EQ(number.Text, "#" + std::to_string(i + 1));
        ASSERT_EQ(picture.kind, SlideShape::Kind::Picture);
        std::string shown;
        const float size = shapes[0].FontSize;
        if (c.size > 0) {
            EXPECT_EQ(size, c.size);
        } else {
            EXPECT_GE(size, 20);
            EXPECT_LT(size, 28);
        }
        float bottom = number.Top + number.Height;
        for (std::size_t l = 0; l < c.lines; ++l) {
            const SlideShape& line = shapes[l];
            EXPECT_EQ(line.FontSize, size);
            EXPECT_FALSE(line.WordWrap);
            EXPECT_LE(TextFit::EstimatedWidth(line.Text, size) + 2 * 7.2, line.Width + 0.01) << line.Text;
            EXPECT_LE(line.Left + line.Width, 960 + 7.2);
            EXPECT_GT(line.Left, number.Left + number.Width) << "beside the number";
            EXPECT_GE(line.Height, size * 1.22 + 7.2) << line.Text;
            // The font's tallest glyphs (1.3 em) never touch the next line's.
            if (l > 0) {
                EXPECT_GE(line.Top - shapes[l - 1].Top, 1.3 * size);
            }
            bottom = std::max(bottom, line.Top + line.Height);
            shown += (shown.empty() ? "" : " ") + line.Text;
        }
        // The first line on the number's baseline (the tops apart by the difference of the
        // ascents, 0.952 em).
        EXPECT_NEAR(shapes[0].Top - number.Top, (40 - size) * 0.952, 0.01);
        // A 16:9 picture is as tall as the rest of the slide allows: from just below the band to
        // the bottom margin; with a one-line caption, as tall as ever.
        EXPECT_GE(picture.Top, bottom) << shown;
        EXPECT_LE(picture.Top, bottom + 6 + 0.01) << shown;
        EXPECT_NEAR(picture.Top + picture.Height, 530, 0.01);
        if (c.lines == 1) {
            EXPECT_NEAR(picture.Height, oneLineFree.Height, 0.01);
        }
        if (c.whole) {
            EXPECT_EQ(WithoutBlanks(shown), WithoutBlanks(c.topic));
        } else {
            ASSERT_GE(shown.size(), 3u);
            EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
            const std::string start = WithoutBlanks(shown.substr(0, shown.size() - 3));
            EXPECT_EQ(WithoutBlanks(c.topic).rfind(start, 0), 0u) << shown;
            EXPECT_GT(start.size(), WithoutBlanks(c.topic).size() / 3);
        }
    }
}

// The fit layout's key: short answers go into several columns at a large size, long ones into
// one column; boxes never overlap one another or the heading, stay on the slide, keep the
// answers in order, and a further key slide comes only when answers remain.
TEST_F(FeatureTest, FitLayoutKeyColumnsStayApart) {
    struct Case {
        int count;
        std::string answer;
        bool manyColumns;
    };
    const Case cases[] = {{60, "Ottawa", true}, {8, "Ottawa", true}, {30, std::string(70, 'w'), false},
                          {40, "The capital of Canada is Ottawa, on the river", false}};
    for (const Case& c : cases) {
        ResetState();
        TopicList.Append({1, "T", "0", 0});
        for (int i = 1; i <= c.count; ++i) {
            WriteTestJpeg(Paths::NewPictureFile(i), 8, 8);
            DeckQuestionList.Append(MakeQuestion(i, 1, 1, c.answer + " " + std::to_string(i)));
            DeckQuestionList[i].Selected = true;
        }
        RecorderInstall recorder;
        ScriptedDialogs dialogs;
        DeckBuilder::CreatePresentation(CurrentDeck(), Options(false, true, false, SlideLayout::Fit));
        const auto& slides = recorder.Last()->Document().Slides;
        std::vector<const SlideShape*> answers;
        std::size_t keySlides = 0;
        std::set<float> columns;
        float size = 0;
        for (std::size_t s = static_cast<std::size_t>(c.count); s < slides.size(); ++s) {
            ++keySlides;
            const auto& shapes = slides[s].Shapes;
            ASSERT_FALSE(shapes.empty()) << c.count << ": empty key slide " << s + 1;
            if (s == static_cast<std::size_t>(c.count)) {
                EXPECT_EQ(shapes[0].Text, "Answer Key");
            }
            for (std::size_t a = 0; a < shapes.size(); ++a) {
                const SlideShape& box = shapes[a];
                EXPECT_TRUE(box.Left >= 0 && box.Top >= 0 && box.Left + box.Width <= 960 && box.Top + box.Height <= 540)
                    << c.count << ": off the slide: " << box.Text;
                EXPECT_FALSE(box.WordWrap);
                for (std::size_t b = a + 1; b < shapes.size(); ++b)
                    EXPECT_FALSE(Overlap(box, shapes[b])) << c.count << ": " << box.Text << " overlaps " << shapes[b].Text;
                if (box.Text == "Answer Key") continue;
                // Lines of one column far enough apart that the font's tallest glyphs (1.3 em)
                // never touch the next line.
                if (a + 1 < shapes.size() && shapes[a + 1].Left == box.Left) {
                    EXPECT_GE(shapes[a + 1].Top - box.Top, 1.3f * box.FontSize) << c.count << ": " << box.Text;
                }
                answers.push_back(&box);
                columns.insert(box.Left);
                size = box.FontSize;
            }
        }
        ASSERT_EQ(answers.size(), static_cast<std::size_t>(c.count));
        for (int a = 1; a <= c.count; ++a) {
            const std::string full = std::to_string(a) + ") " + c.answer + " " + std::to_string(a);
            const std::string& shown = answers[a - 1]->Text;
            EXPECT_TRUE(shown == full || (shown.size() > 3 && full.rfind(shown.substr(0, shown.size() - 3), 0) == 0))
                << shown << " for " << full;
        }
        const FitGeometry::KeyLayout key = FitGeometry::ChooseKeyLayout({std::to_string(c.count) + ") " + c.answer + " " + std::to_string(c.count)});
        EXPECT_EQ(keySlides, (c.count + key.PerSlide() - 1) / key.PerSlide()) << c.count;
        if (c.manyColumns) {
            EXPECT_GT(size, 15) << c.count;
            EXPECT_EQ(key.Columns, 4) << c.count;
            if (c.count > key.Rows) {
                EXPECT_GT(columns.size(), 1u) << c.count;
            }
        } else {
            EXPECT_LE(key.Columns, 2) << c.count;
        }
    }
}
