#include <gtest/gtest.h>

#include <fstream>

#include "DeckFixtures.h"
#include "Paths.h"
#include "ScriptedDialogs.h"
#include "TestFolder.h"

using namespace modMain;
using DeckBuilder::DeckOptions;

namespace {
// A catalogue of two topics and a deck of questions 1..n whose pictures exist (except `missing`).
class DeckBuilderTest : public ::testing::Test {
protected:
    TestFolder folder{true, false};
    RecorderInstall recorder;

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
                                  "Slide(" + std::to_string(slide) + ").Select"};
    const int k = caption ? 1 : 0;
    if (caption) {
        c.push_back("Shapes.AddTextbox(1, 0, 0, 1000, 100)");
        c.push_back("Shapes.Item(1).TextFrame.TextRange.Text = \"" + *caption + "\"");
    }
    c.push_back("Shapes.AddTextbox(1, 0, " + std::to_string(40 * k) + ", 100, 100)");
    c.push_back("Shapes.AddPicture(\"" + pic + "\", 0, -1, 2, " + std::to_string(50 + 20 * k) + ", -1, -1)");
    c.push_back("Shapes.Item(" + std::to_string(k + 1) + ").TextFrame.TextRange.Text = \"#" + std::to_string(q) + "\"");
    c.push_back("Shapes.Item(" + std::to_string(k + 2) + ").ScaleHeight(1, -1, 0)");
    c.push_back("Shapes.Item(" + std::to_string(k + 2) + ").ScaleWidth(1, -1, 0)");
    return c;
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& more) { to.insert(to.end(), more.begin(), more.end()); }
}  // namespace

TEST_F(DeckBuilderTest, DeckSmallWithCaptionsAndKeyCallSequence) {
    Catalogue(2);
    ChooseAll();
    ScriptedDialogs dialogs;
    DeckBuilder::CreatePresentation({true, true});
    const std::string cap1 = "Algebra - Linear", cap2 = "Geometry - Angles";
    std::vector<std::string> expected = {"CreateObject(\"powerpoint.application\")", "Presentations.Add(-1)",
                                         "Visible = -1"};
    Append(expected, QuestionSlideCalls(1, 1, Pic(1), &cap1));
    Append(expected, QuestionSlideCalls(2, 2, Pic(2), &cap2));
    Append(expected, {"Slides.Count -> 2", "Slides.Add(3, 12)", "Slide(3).Select",
                      "Shapes.AddTextbox(1, 0, 0, 300, 100)", "Shapes.Item(1).TextFrame.TextRange.Text = \"Answer Key\"",
                      "Shapes.AddTextbox(1, 0, 20, 100, 100)", "Shapes.Item(2).TextFrame.TextRange.Text = \"1) answer 1\"",
                      "Shapes.AddTextbox(1, 0, 40, 100, 100)", "Shapes.Item(3).TextFrame.TextRange.Text = \"2) answer 2\"",
                      "Slides.Item(1)", "Slide(1).Select", "BuildFinished"});
    EXPECT_EQ(Calls(), expected);
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(recorder.Last()->SelectedSlide(), 1);
    EXPECT_TRUE(recorder.Last()->Visible());
    EXPECT_EQ(DeckBuilder::PowerPointApp, recorder.Last());
}

TEST_F(DeckBuilderTest, DeckSmallWithoutCaptionsOrKeyCallSequence) {
    Catalogue(2);
    ChooseAll();
    ScriptedDialogs dialogs;
    DeckBuilder::CreatePresentation({false, false});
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
        DeckBuilder::CreatePresentation({false, true});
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
    DeckBuilder::CreatePresentation({true, true});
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
    DeckBuilder::CreatePresentation({true, true});
    const auto& slides = Doc().Slides;
    ASSERT_EQ(slides.size(), 3u);  // two complete slides, the third partial, no key
    EXPECT_EQ(slides[1].Shapes.size(), 3u);
    ASSERT_EQ(slides[2].Shapes.size(), 2u);
    EXPECT_EQ(slides[2].Shapes[0].Text, "Algebra - Linear");
    EXPECT_EQ(slides[2].Shapes[1].Text, "");
    EXPECT_EQ(recorder.Last()->SelectedSlide(), 3);  // slide 1 not selected again
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, DeckBuilder::kMissingPictureMessage);
    EXPECT_EQ(dialogs.Messages()[0].title, "File Missing");
    EXPECT_EQ(Calls().back(), "BuildFinished");  // what was built is still handed over
}

// An unreadable picture (not a JPEG) fails like a missing one.
TEST_F(DeckBuilderTest, DeckUnreadablePictureFailsLikeAMissingOne) {
    Catalogue(2, {1});
    std::ofstream(folder.Files() / "1.jpg") << "not a picture";
    ChooseAll();
    ScriptedDialogs dialogs;
    DeckBuilder::CreatePresentation({false, true});
    EXPECT_EQ(Doc().Slides.size(), 1u);
    EXPECT_EQ(dialogs.MessageTexts(), std::vector<std::string>{DeckBuilder::kMissingPictureMessage});
}

// The picture is found whatever the letter case of its extension.
TEST_F(DeckBuilderTest, DeckFindsUpperCasePictureNames) {
    Catalogue(1, {1});
    WriteTestJpeg(folder.Files() / "1.JPG", 16, 16);
    ChooseAll();
    ScriptedDialogs dialogs;
    DeckBuilder::CreatePresentation({false, false});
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
    DeckBuilder::CreatePresentation({true, true});
    DeckBuilder::SetApplicationFactory(nullptr);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].title, "Error");
    EXPECT_NE(dialogs.Messages()[0].text.find("no presentation program"), std::string::npos);
}
