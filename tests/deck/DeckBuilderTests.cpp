#include <gtest/gtest.h>

#include <fstream>

#include "DeckFixtures.h"
#include "deck/pptx/JpegInfo.h"
#include "platform/JpegProbe.h"
#include "platform/PictureMark.h"
#include "deck/pptx/TextFit.h"
#include "platform/Paths.h"
#include "ScriptedDialogs.h"
#include "TestFolder.h"

using namespace modMain;
using DeckBuilder::DeckOptions;

namespace {
// A catalogue of two topics and a deck of questions 1..n whose pictures exist (except `missing`).
class DeckBuilderTest : public ::testing::Test {
protected:
    TestFolder folder{true, false};
    // Last() is the application used by the latest build, so Calls() and Doc() below are
    // meaningful only after CreatePresentation has run.
    RecorderInstall recorder;

    // Odd questions belong to Algebra - Linear, even ones to Geometry - Angles. Question i is
    // found at DeckQuestionList[i], so the list counts from 1. A number in `missing` still gets
    // its question but no picture file.
    void Catalogue(int n, std::vector<int> missing = {}) {
        TopicList.Append({1, "Algebra", "0", 0});
        TopicList.Append({2, "Geometry", "0", 0});
        SubtopicList.Append({1, 10, "Linear", true});
        SubtopicList.Append({2, 20, "Angles", true});
        for (int i = 1; i <= n; ++i) {
            DeckQuestionList.Append(MakeQuestion(i, i % 2 ? 1 : 2, i % 2 ? 10 : 20, "answer " + std::to_string(i)));
            DeckQuestionList[i].Selected = false;  // as the shuffle leaves them
            if (std::find(missing.begin(), missing.end(), i) == missing.end())
                WriteTestJpeg(Paths::NewPictureFile(i), 40, 30);
        }
    }
    // Catalogue leaves every question unselected, so without this call or a selection of its own a
    // test would build no question slides.
    void ChooseAll() {
        for (auto& q : DeckQuestionList) q.Selected = true;
    }
    std::string Pic(int i) const { return (folder.Files() / (std::to_string(i) + ".jpg")).string(); }
    const std::vector<std::string>& Calls() const { return recorder.Last()->Calls(); }
    const PresentationDocument& Doc() const { return recorder.Last()->Document(); }
};

std::vector<std::string> QuestionSlideCalls(int slide, int q, const std::string& pic, const std::string* caption) {
    std::vector<std::string> c = {"Slides.Count -> " + std::to_string(slide - 1),
                                  "Slides.Add(" + std::to_string(slide) + ", 12)",
                                  "Slide(" + std::to_string(slide) + ").Select",
                                  "Slide(" + std::to_string(slide) + ").Shapes.Title.TextFrame.TextRange.Text = \"Question " +
                                      std::to_string(q) + (caption ? ": " + *caption : std::string()) + "\""};
    const int k = caption ? 1 : 0;
    if (caption) {
        c.push_back("Shapes.AddTextbox(1, 0, 0, 1000, 100)");
        c.push_back("Shapes.Item(1).TextFrame.TextRange.Text = \"" + *caption + "\"");
        c.push_back("Shapes.Item(1).TextFrame.WordWrap = 0");
    }
    c.push_back("Shapes.AddTextbox(1, 0, " + std::to_string(40 * k) + ", 100, 100)");
    c.push_back("Shapes.AddPicture(\"" + pic + "\", 0, -1, 2, " + std::to_string(50 + 20 * k) + ", -1, -1)");
    c.push_back("Shapes.Item(" + std::to_string(k + 1) + ").TextFrame.TextRange.Text = \"#" + std::to_string(q) + "\"");
    // The test pictures are 40 x 30 pixels: 30 x 22.5 points, well inside the slide.
    c.push_back("Shapes.Item(" + std::to_string(k + 2) + ").Width -> 30");
    c.push_back("Shapes.Item(" + std::to_string(k + 2) + ").Height -> 22.5");
    c.push_back("Shapes.Item(" + std::to_string(k + 2) + ").ScaleHeight(1, -1, 0)");
    c.push_back("Shapes.Item(" + std::to_string(k + 2) + ").ScaleWidth(1, -1, 0)");
    c.push_back("Shapes.Item(" + std::to_string(k + 2) + ").AlternativeText = \"Picture of question " + std::to_string(q) +
                (caption ? " (" + *caption + ")" : std::string()) + "\"");
    return c;
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& more) { to.insert(to.end(), more.begin(), more.end()); }
}  // namespace

TEST_F(DeckBuilderTest, DeckSmallWithCaptionsAndKeyCallSequence) {
    Catalogue(2);
    ChooseAll();
    ScriptedDialogs dialogs;
    const UserMessages failures = DeckBuilder::CreatePresentation(CurrentDeck(), {true, true});
    const std::string cap1 = "Algebra - Linear", cap2 = "Geometry - Angles";
    std::vector<std::string> expected = {"CreateObject(\"powerpoint.application\")", "Presentations.Add(-1)",
                                         "Visible = -1"};
    Append(expected, QuestionSlideCalls(1, 1, Pic(1), &cap1));
    Append(expected, QuestionSlideCalls(2, 2, Pic(2), &cap2));
    Append(expected, {"Slides.Count -> 2", "Slides.Add(3, 12)", "Slide(3).Select",
                      "Slide(3).Shapes.Title.TextFrame.TextRange.Text = \"Answer Key\"",
                      "Shapes.AddTextbox(1, 0, 0, 300, 100)", "Shapes.Item(1).TextFrame.TextRange.Text = \"Answer Key\"",
                      "Shapes.Item(1).TextFrame.TextRange.Font.Size = 15",
                      "Shapes.AddTextbox(1, 0, 20, 100, 100)", "Shapes.Item(2).TextFrame.TextRange.Text = \"1) answer 1\"",
                      "Shapes.Item(2).TextFrame.WordWrap = 0", "Shapes.Item(2).TextFrame.TextRange.Font.Size = 15",
                      "Shapes.AddTextbox(1, 0, 40, 100, 100)", "Shapes.Item(3).TextFrame.TextRange.Text = \"2) answer 2\"",
                      "Shapes.Item(3).TextFrame.WordWrap = 0", "Shapes.Item(3).TextFrame.TextRange.Font.Size = 15",
                      "Slides.Item(1)", "Slide(1).Select", "BuildFinished"});
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(failures, UserMessages{});
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(recorder.Last()->SelectedSlide(), 1);
    EXPECT_TRUE(recorder.Last()->Visible());
    EXPECT_EQ(DeckBuilder::PowerPointApp, recorder.Last());
}

TEST_F(DeckBuilderTest, DeckSmallWithoutCaptionsOrKeyCallSequence) {
    Catalogue(2);
    ChooseAll();
    ScriptedDialogs dialogs;
    EXPECT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), {false, false}), UserMessages{});
    std::vector<std::string> expected = {"CreateObject(\"powerpoint.application\")", "Presentations.Add(-1)",
                                         "Visible = -1"};
    Append(expected, QuestionSlideCalls(1, 1, Pic(1), nullptr));
    Append(expected, QuestionSlideCalls(2, 2, Pic(2), nullptr));
    Append(expected, {"Slides.Item(1)", "Slide(1).Select", "BuildFinished"});
    EXPECT_EQ(Calls(), expected);
    // Number at the top, picture at (2, 50) in its own size: 40 x 30 pixels at 0.75 pt.
    const auto& shapes = Doc().Slides[0].Shapes;
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].Top, 0);
    EXPECT_EQ(shapes[0].Text, "#1");
    EXPECT_EQ(shapes[1].Left, 2);
    EXPECT_EQ(shapes[1].Top, 50);
    EXPECT_EQ(shapes[1].Width, 30);
    EXPECT_EQ(shapes[1].Height, 22.5);
}

// Answer-key slides break after every 25 answers: 25 leave an empty last key slide, 26 put
// answer 26 at the top of the second key slide.
TEST_F(DeckBuilderTest, DeckAnswerKeyBreaksAfter25) {
    for (int n : {25, 26}) {
        ResetState();
        Catalogue(n);
        ChooseAll();
        ScriptedDialogs dialogs;
        EXPECT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), {false, true}), UserMessages{}) << n;
        const auto& slides = Doc().Slides;
        ASSERT_EQ(slides.size(), static_cast<std::size_t>(n + 2)) << n;
        const auto& key1 = slides[n].Shapes;
        ASSERT_EQ(key1.size(), 26u);
        EXPECT_EQ(key1[0].Text, "Answer Key");
        EXPECT_EQ(key1[0].Width, 300);
        EXPECT_EQ(key1[1].Text, "1) answer 1");
        EXPECT_EQ(key1[1].Top, 20);
        EXPECT_EQ(key1[25].Text, "25) answer 25");
        EXPECT_EQ(key1[25].Top, 500);
        const auto& key2 = slides[n + 1].Shapes;
        if (n == 25) {
            EXPECT_TRUE(key2.empty());
        } else {
            ASSERT_EQ(key2.size(), 1u);
            EXPECT_EQ(key2[0].Text, "26) answer 26");
            EXPECT_EQ(key2[0].Top, 0);
        }
        EXPECT_EQ(recorder.Last()->SelectedSlide(), 1);
    }
}

TEST_F(DeckBuilderTest, DeckScatteredChoicesNumberedWithoutGaps) {
    Catalogue(8);
    for (int i : {2, 5, 6, 8}) DeckQuestionList[i].Selected = true;
    ScriptedDialogs dialogs;
    EXPECT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), {true, true}), UserMessages{});
    const auto& slides = Doc().Slides;
    ASSERT_EQ(slides.size(), 5u);
    const int picks[] = {2, 5, 6, 8};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(slides[s].Shapes[1].Text, "#" + std::to_string(s + 1));
        EXPECT_EQ(slides[s].Shapes[2].Picture.FileName, Pic(picks[s]));
        EXPECT_EQ(slides[s].Shapes[2].Top, 70);
        EXPECT_EQ(slides[4].Shapes[s + 1].Text, std::to_string(s + 1) + ") answer " + std::to_string(picks[s]));
    }
}

TEST_F(DeckBuilderTest, DeckMissingThirdPictureStopsTheBuild) {
    Catalogue(5, {3});
    ChooseAll();
    ScriptedDialogs dialogs;
    const UserMessages failures = DeckBuilder::CreatePresentation(CurrentDeck(), {true, true});
    const auto& slides = Doc().Slides;
    ASSERT_EQ(slides.size(), 3u);  // two complete slides, the third partial, no key
    EXPECT_EQ(slides[1].Shapes.size(), 3u);
    ASSERT_EQ(slides[2].Shapes.size(), 2u);
    EXPECT_EQ(slides[2].Shapes[0].Text, "Algebra - Linear");
    EXPECT_EQ(slides[2].Shapes[1].Text, "");
    EXPECT_EQ(recorder.Last()->SelectedSlide(), 3);  // slide 1 not selected again
    // Said by whoever asked for the deck: the builder itself shows nothing.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].text, DeckBuilder::kMissingPictureMessage);
    EXPECT_EQ(failures[0].title, "File Missing");
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(Calls().back(), "BuildFinished");  // what was built is still handed over
}

// An unreadable picture (not a JPEG) fails like a missing one.
TEST_F(DeckBuilderTest, DeckUnreadablePictureFailsLikeAMissingOne) {
    Catalogue(2, {1});
    std::ofstream(folder.Files() / "1.jpg") << "not a picture";
    ChooseAll();
    ScriptedDialogs dialogs;
    EXPECT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), {false, true}),
              (UserMessages{{DeckBuilder::kMissingPictureMessage, "File Missing"}}));
    EXPECT_EQ(Doc().Slides.size(), 1u);
    EXPECT_TRUE(dialogs.Messages().empty());
}

// The picture is found whatever the letter case of its extension.
TEST_F(DeckBuilderTest, DeckFindsUpperCasePictureNames) {
    Catalogue(1, {1});
    WriteTestJpeg(folder.Files() / "1.JPG", 16, 16);
    ChooseAll();
    ScriptedDialogs dialogs;
    EXPECT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), {false, false}), UserMessages{});
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(Doc().Slides[0].Shapes[1].Picture.FileName, (folder.Files() / "1.JPG").string());
}

// A failure before the trap (the application cannot start) has a message of its own.
TEST(DeckBuilder, DeckApplicationThatCannotStartShowsItsOwnMessage) {
    TestFolder folder(true, false);
    DeckQuestionList.Append(MakeQuestion(1, 1, 1, "x"));
    DeckQuestionList[1].Selected = true;
    DeckBuilder::SetApplicationFactory([]() -> std::shared_ptr<ppt::Application> {
        throw ppt::PresentationError("no presentation program");
    });
    ScriptedDialogs dialogs;
    const UserMessages failures = DeckBuilder::CreatePresentation(CurrentDeck(), {true, true});
    DeckBuilder::SetApplicationFactory(nullptr);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].title, "Error");
    EXPECT_NE(failures[0].text.find("no presentation program"), std::string::npos);
    EXPECT_TRUE(dialogs.Messages().empty());
}

namespace {
// The last shape of a slide that is a picture.
const SlideShape& PictureOf(const SlideContent& slide) {
    // Searches in shape order and returns at the first picture found. The result is a reference
    // into the slide, valid only while the document exists.
    for (const auto& s : slide.Shapes)
        if (s.kind == SlideShape::Kind::Picture) return s;
    // A slide without a picture ends the test with this error, as there is no shape to refer to.
    throw std::runtime_error("no picture on the slide");
}
}  // namespace

// A picture keeps its own size when it fits between its corner and the slide's right and bottom
// edges; a larger one is scaled down in proportion until it just fits (960 x 540 pt slide).
TEST_F(DeckBuilderTest, DeckLargePicturesAreScaledIntoTheSlide) {
    struct Case { int width, height; bool caption; double expectWidth, expectHeight; };
    const Case cases[] = {
        {320, 200, true, 240, 150},                          // fits: own size
        {1920, 1080, false, 490 * 16.0 / 9, 490},           // 1440 x 810 pt below Top 50
        {1920, 1080, true, 470 * 16.0 / 9, 470},            // below Top 70
        {600, 2000, true, 470 * 0.3, 470},                   // tall
        {4000, 100, false, 958, 958 / 40.0},                 // wide: Left 2 to the right edge
        {1277, 626, true, 957.75, 469.5},                    // fits to the last point
    };
    for (const auto& c : cases) {
        ResetState();
        TopicList.Append({1, "Algebra", "0", 0});
        DeckQuestionList.Append(MakeQuestion(1, 1, 10, "a"));
        DeckQuestionList[1].Selected = true;
        WriteTestJpeg(Paths::NewPictureFile(1), c.width, c.height);
        ScriptedDialogs dialogs;
        ASSERT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), {c.caption, false}), UserMessages{}) << c.width;
        ASSERT_TRUE(dialogs.Messages().empty()) << c.width;
        const SlideShape& pic = PictureOf(Doc().Slides[0]);
        const float top = c.caption ? 70 : 50;
        EXPECT_EQ(pic.Left, 2) << c.width << "x" << c.height;
        EXPECT_EQ(pic.Top, top) << c.width << "x" << c.height;
        EXPECT_NEAR(pic.Width, c.expectWidth, 0.01) << c.width << "x" << c.height;
        EXPECT_NEAR(pic.Height, c.expectHeight, 0.01) << c.width << "x" << c.height;
        EXPECT_LE(pic.Left + pic.Width, 960) << c.width << "x" << c.height;
        EXPECT_LE(pic.Top + pic.Height, 540) << c.width << "x" << c.height;
        EXPECT_NEAR(pic.Width / pic.Height, double(c.width) / c.height, 1e-4) << c.width << "x" << c.height;
        // Both scalings are relative to the picture's own size, with one factor, from the top-left.
        std::vector<std::string> scales;
        for (const auto& call : Calls())
            if (call.find(".Scale") != std::string::npos) scales.push_back(call.substr(call.rfind('(')));
        ASSERT_EQ(scales.size(), 2u);
        EXPECT_EQ(scales[0], scales[1]);
        EXPECT_NE(scales[0].find(", -1, 0)"), std::string::npos) << scales[0];
    }
}

// The classic slide's caption stays above the number box where the layout puts it (Top 40): one
// line at the default 18 pt, or a little smaller; a caption too wide for that goes onto a second
// line, at 15 pt, the largest size at which two lines 4/3 of the size apart stay above the
// number's text, instead of being shrunk further; only what two such lines cannot hold is cut
// at a word's end with an ellipsis.
TEST_F(DeckBuilderTest, DeckClassicLongCaptionGoesOntoASecondLineAboveTheNumber) {
    std::string words;
    while (words.size() < 500) words += "Ratios and proportional relationships ";
    struct Case {
        std::string topic;
        std::size_t lines;
        float smallest, largest;  // the size it is shown at lies between these (0: the default 18)
        bool whole;
    };
    const Case cases[] = {
        {"Short", 1, 0, 0, true},
        {words.substr(0, 120), 1, 15, 17.5f, true},  // a little too wide for 18 pt
        {words.substr(0, 150), 2, 15, 15, true},
        {words.substr(0, 230), 2, 15, 15, true},
        {words.substr(0, 480), 2, 15, 15, false},
    };
    TopicList.Append({1, "unused", "0", 0});
    int sol = 0;
    for (const Case& c : cases) {
        ++sol;
        TopicList.Append({sol + 1, c.topic, "0", 0});
        DeckQuestionList.Append(MakeQuestion(sol, sol + 1, 999, "a"));
        DeckQuestionList[sol].Selected = true;
        WriteTestJpeg(Paths::NewPictureFile(sol), 40, 30);
    }
    ScriptedDialogs dialogs;
    ASSERT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), {true, false}), UserMessages{});
    ASSERT_TRUE(dialogs.Messages().empty());
    const auto& slides = Doc().Slides;
    ASSERT_EQ(slides.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(c.topic.size()) + " characters");
        const auto& shapes = slides[i].Shapes;
        ASSERT_EQ(shapes.size(), c.lines + 2);
        const SlideShape &first = shapes[0], &number = shapes[c.lines], &picture = shapes[c.lines + 1];
        EXPECT_EQ(number.Text, "#" + std::to_string(i + 1));
        EXPECT_EQ(first.Left, 0);
        EXPECT_EQ(first.Top, 0);
        EXPECT_EQ(first.Width, 1000);
        EXPECT_EQ(number.Top, 40);
        EXPECT_EQ(picture.Top, 70);
        const float size = first.FontSize > 0 ? first.FontSize : 18;
        if (c.largest == 0) {
            EXPECT_EQ(first.FontSize, 0);
        } else {
            EXPECT_GE(size, c.smallest);
            EXPECT_LE(size, c.largest);
        }
        std::string shown;
        for (std::size_t l = 0; l < c.lines; ++l) {
            const SlideShape& line = shapes[l];
            EXPECT_EQ(line.FontSize, first.FontSize);
            EXPECT_FALSE(line.WordWrap);
            EXPECT_EQ(line.Left, 0);
            EXPECT_LE(TextFit::EstimatedWidth(line.Text, size), 960 - 2 * 7.2) << line.Text;
            if (l > 0) {
                EXPECT_GE(line.Top - shapes[l - 1].Top, 1.3 * size);
            }
            // Its tallest glyphs (1.3 em from the box's 3.6 pt inset) end above the number's.
            EXPECT_LE(line.Top + 3.6 + 1.3 * size, number.Top + 3.6) << line.Text;
            shown += (shown.empty() ? "" : " ") + line.Text;
        }
        if (c.whole) {
            EXPECT_EQ(shown, c.topic.substr(0, c.topic.find_last_not_of(' ') + 1));
        } else {
            ASSERT_GE(shown.size(), 3u);
            EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
            const std::string start = shown.substr(0, shown.size() - 3);
            EXPECT_EQ(c.topic.rfind(start, 0), 0u) << shown;
            EXPECT_GT(start.size(), 200u);
        }
    }
}

// The caption and each line of the key never reach past the slide's right edge: a long caption
// goes onto a second line, a very long answer onto further lines; line breaks become blanks.
TEST_F(DeckBuilderTest, DeckLongCaptionsAndAnswersStayInsideTheSlide) {
    std::string longTopic, longAnswer, veryLong;
    while (longTopic.size() < 170) longTopic += "Proportional relationships ";
    while (longAnswer.size() < 160) longAnswer += "Proportional relationships ";
    while (veryLong.size() < 1000) veryLong += "Wellington Mountain ";
    TopicList.Append({1, longTopic, "0", 0});
    TopicList.Append({2, "Short", "0", 0});
    const std::string answers[] = {"Canberra", "line one\r\nline two\tend", veryLong, longAnswer};
    for (int i = 1; i <= 4; ++i) {
        DeckQuestionList.Append(MakeQuestion(i, i == 1 ? 1 : 2, 99, answers[i - 1]));
        DeckQuestionList[i].Selected = true;
        WriteTestJpeg(Paths::NewPictureFile(i), 40, 30);
    }
    ScriptedDialogs dialogs;
    ASSERT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), {true, true}), UserMessages{});
    ASSERT_TRUE(dialogs.Messages().empty());
    const auto& slides = Doc().Slides;
    ASSERT_EQ(slides.size(), 5u);
    const double usable = 960 - 2 * 7.2;
    auto fits = [&](const SlideShape& box, float defaultSize) {
        const float size = box.FontSize > 0 ? box.FontSize : defaultSize;
        EXPECT_FALSE(box.WordWrap) << box.Text;
        EXPECT_LE(TextFit::EstimatedWidth(box.Text, size), usable) << box.Text;
        EXPECT_EQ(box.Text.find_first_of("\r\n\t"), std::string::npos) << box.Text;
    };
    ASSERT_EQ(slides[0].Shapes.size(), 4u);  // the caption on two lines, the number, the picture
    for (int line = 0; line < 2; ++line) fits(slides[0].Shapes[line], 18);
    EXPECT_EQ(slides[0].Shapes[0].Text + " " + slides[0].Shapes[1].Text + " ", longTopic);  // whole
    EXPECT_EQ(slides[1].Shapes[0].FontSize, 0);  // "Short" keeps the default size
    EXPECT_FALSE(slides[1].Shapes[0].WordWrap);

    // The key: whole answers at the key's size, never cut; the long ones on lines of their own.
    const auto& key = slides[4].Shapes;
    EXPECT_EQ(key[0].FontSize, 15);
    std::vector<std::string> shown;
    for (std::size_t a = 1; a < key.size(); ++a) {
        fits(key[a], 15);
        EXPECT_EQ(key[a].FontSize, 15);
        const std::string next = std::to_string(shown.size() + 1) + ") ";
        if (key[a].Text.rfind(next, 0) == 0) shown.push_back(key[a].Text);
        else if (!shown.empty()) shown.back() += " " + key[a].Text;
    }
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], "1) Canberra");
    EXPECT_EQ(key[1].Text, "1) Canberra");
    EXPECT_EQ(shown[1], "2) line one line two end");
    EXPECT_EQ(key[2].Text, "2) line one line two end");
    EXPECT_EQ(shown[2] + " ", "3) " + veryLong);
    EXPECT_EQ(shown[3] + " ", "4) " + longAnswer);
    EXPECT_GT(key.size(), 7u);  // both long answers on several lines
}

// A picture that is cut short, or whose coded data are damaged, does not decode: the build stops
// at its slide with the missing-picture message instead of showing a blank picture. So too when
// the file was marked as decoding whole (it came in checked) and was written over since: the
// mark stays on the file but names other bytes.
TEST_F(DeckBuilderTest, DeckPictureThatDoesNotDecodeStopsTheBuild) {
    for (const bool marked : {false, true})
    for (const char* damage : {"cut", "garbled"}) {
        SCOPED_TRACE(std::string(damage) + (marked ? ", marked before" : ""));
        ResetState();
        Catalogue(3);
        ChooseAll();
        std::ifstream in(Paths::NewPictureFile(2), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        ASSERT_TRUE(JpegProbe::ProbeBytes(bytes).ok);
        if (marked) PictureMark::Set(Paths::NewPictureFile(2), PictureMark::Of(bytes));
        if (std::string(damage) == "cut") {
            bytes.resize(bytes.size() * 2 / 3);
        } else {
            const std::size_t scan = bytes.find("\xFF\xDA");
            ASSERT_NE(scan, std::string::npos);
            for (std::size_t i = scan + 20; i < bytes.size() - 2; i += 7) bytes[i] = static_cast<char>(0xFF);
        }
        std::ofstream(Paths::NewPictureFile(2), std::ios::binary | std::ios::trunc) << bytes;
        ASSERT_EQ(PictureMark::Get(Paths::NewPictureFile(2)).has_value(), marked) << "the mark goes with the file";
        ASSERT_TRUE(ReadJpegInfo(bytes)) << damage << ": the headers still read";
        ASSERT_FALSE(JpegProbe::ProbeFile(Paths::NewPictureFile(2)).ok) << damage;
        ScriptedDialogs dialogs;
        EXPECT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), {false, true}),
                  (UserMessages{{DeckBuilder::kMissingPictureMessage, "File Missing"}}))
            << damage;
        EXPECT_TRUE(dialogs.Messages().empty()) << damage;
        ASSERT_EQ(Doc().Slides.size(), 2u) << damage;
        EXPECT_EQ(Doc().Slides[1].Shapes.size(), 1u) << damage;  // only the empty number box
    }
}

TEST(DeckJpegProbe, DeckProbeAcceptsWholePicturesOnly) {
    TestFolder folder(true, false);
    const auto file = folder.Path() / "p.jpg";
    WriteTestJpeg(file, 64, 48);
    EXPECT_TRUE(JpegProbe::ProbeFile(file).ok);
    // An absent file is reported through `ok`, just like a bad one, and not by an exception.
    EXPECT_FALSE(JpegProbe::ProbeFile(folder.Path() / "absent.jpg").ok);
    EXPECT_FALSE(JpegProbe::ProbeBytes("").ok);
    // A PNG signature is refused as well: the probe accepts JPEG data, not just any image.
    EXPECT_FALSE(JpegProbe::ProbeBytes("\x89PNG\r\n\x1a\n0000000000000000").ok);
}
