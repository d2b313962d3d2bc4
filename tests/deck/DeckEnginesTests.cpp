// The slide builder on both engines: each question's picture comes from where the bank keeps it
// (Files/, or the server's Pictures table, fetched one at a time into a file of the run's own),
// and a question without its picture stops the deck with the builder's message (which the
// builder returns and never shows itself).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "store/BankWrites.h"
#include "DeckFixtures.h"
#include "EngineBank.h"
#include "store/PictureStore.h"
#include "deck/pptx/PptxApplication.h"
#include "deck/pptx/PptxWriter.h"
#include "ScriptedDialogs.h"
#include "TestJpegs.h"

namespace fs = std::filesystem;
using namespace modMain;

namespace {

class DeckOn : public ::testing::TestWithParam<std::string> {
protected:
    void TearDown() override { ResetState(); }

    // n questions of one subtopic; question k's picture is a (40 + k) x 30 JPEG of seed k, stored
    // through the bank's pictures unless k is in missing.
    void Catalogue(int n, std::vector<int> missing = {}) {
        const std::int32_t a = BankWrites::AddAssessment("A");
        const std::int32_t t = BankWrites::AddTopic(a, "Algebra");
        const std::int32_t s = BankWrites::AddSubtopic(t, a, "Linear");
        CurrentAssessmentNum = a;
        ShowMessages(LoadCurrentAssessment());
        const fs::path made = bank.Folder().Path() / "made.jpg";
        for (int k = 1; k <= n; ++k) {
            const std::int32_t key = BankWrites::AddQuestion({t, s, a, "answer " + std::to_string(k)});
            QuestionRec q = MakeQuestion(key, t, s, "answer " + std::to_string(k));
            DeckQuestionList.Append(q);
            if (std::find(missing.begin(), missing.end(), k) != missing.end()) continue;
            WriteTestJpeg(made, 40 + k, 30, 0, 1, 1, k);
            Pictures().WriteFile(key, made);
            fs::remove(made);
        }
    }

    EngineBank bank{GetParam()};
    ScriptedDialogs dialogs;
    RecorderInstall recorder;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, DeckOn, ::testing::ValuesIn(EngineNames()),
                         [](const auto& info) { return info.param; });

TEST_P(DeckOn, EachSlideEmbedsItsQuestionsOwnPicture) {
    constexpr int kQuestions = 25;
    Catalogue(kQuestions);
    // The real package writer, which reads each picture from the file the builder fetched when
    // it stores it: on a server those files must still be there at that moment.
    const fs::path deck = bank.Folder().Path() / "deck.pptx";
    DeckBuilder::SetApplicationFactory([deck] {
        return std::make_shared<PptxApplication>(
            [deck](const PresentationDocument& doc) { Pptx::WritePackageFile(doc, deck.string()); });
    });
    const UserMessages failures = DeckBuilder::CreatePresentation(CurrentDeck(), {true, true});
    DeckBuilder::SetApplicationFactory(nullptr);
    EXPECT_EQ(failures, UserMessages{});
    EXPECT_EQ(dialogs.Messages(), std::vector<RecordedMessage>{});
    ASSERT_TRUE(fs::exists(deck));
    int picture = 0;
    for (int k = 1; k <= kQuestions; ++k) {
        const QuestionRec& q = DeckQuestionList[k];
        if (!q.Selected) continue;
        ++picture;
        EXPECT_EQ(ZipEntry(deck, "ppt/media/image" + std::to_string(picture) + ".jpeg"),
                  Pictures().Read(q.SOLIndex).value())
            << "slide of question " << q.SOLIndex;
    }
    EXPECT_EQ(picture, kQuestions);
    if (bank.OnServer()) {
        EXPECT_EQ(std::distance(fs::directory_iterator(bank.Folder().Files()), fs::directory_iterator()), 0)
            << "nothing of a server's bank lands in Files/";
    }
}

TEST_P(DeckOn, AQuestionWithoutItsPictureStopsTheDeckWithTheBuildersMessage) {
    Catalogue(4, {3});
    EXPECT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), {false, false}),
              (UserMessages{{DeckBuilder::kMissingPictureMessage, "File Missing"}}));
    EXPECT_EQ(dialogs.Messages(), std::vector<RecordedMessage>{}) << "the builder shows nothing itself";
    int pictures = 0;
    for (const SlideContent& slide : recorder.Last()->Document().Slides)
        for (const SlideShape& shape : slide.Shapes) pictures += shape.kind == SlideShape::Kind::Picture;
    EXPECT_EQ(pictures, 2);
}

// A picture that is there and whole but larger than any picture may be is not called missing:
// the deck stops with a message that says so and names the question, on either engine.
TEST_P(DeckOn, APictureOverTheSizeLimitStopsTheDeckSayingSoAndNamingTheQuestion) {
    Catalogue(4);
    const std::int32_t big = DeckQuestionList[3].SOLIndex;
    Pictures().Write(big, TestJpegs::Flat(10000, 10000));
    EXPECT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), {false, false}),
              (UserMessages{
                  {"The creation of the powerpoint has been aborted because the picture of question " +
                       std::to_string(big) +
                       " is too large: 10000 x 10000 pixels, more than the 33554432 (32 megapixels) a picture may "
                       "have. Please go to Manage Assessments and delete that question.",
                   "Picture Too Large"}}));
    EXPECT_EQ(dialogs.Messages(), std::vector<RecordedMessage>{}) << "the builder shows nothing itself";
    int pictures = 0;
    for (const SlideContent& slide : recorder.Last()->Document().Slides)
        for (const SlideShape& shape : slide.Shapes) pictures += shape.kind == SlideShape::Kind::Picture;
    EXPECT_EQ(pictures, 2);
}
