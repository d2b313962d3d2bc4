// The create window at work on a deck or a test sheet: a progress window over it counting the
// questions, the window disabled meanwhile, and a Cancel at any step that leaves no file, no
// temporary file and no record of the draw, after which the window builds as before.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>

#include "DeckWindowFixture.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace {

const char* const kDeckText = "Building the presentation...";
const char* const kSheetText = "Making the test sheet...";

class DeckProgressTest : public DeckWindowTest {
protected:
    void SetUp() override {
        DeckWindowTest::SetUp();
        DeckBuilder::SetApplicationFactory(nullptr);  // the real writer, into Presentations/
    }
    // Asks for five questions, without review, written as `output` ("PowerPoint", "PDF", "both").
    void Create(const QString& output) {
        auto* box = Find<QComboBox>("cboOutput");
        box->setCurrentIndex(box->findText(output));
        ASSERT_EQ(box->currentText(), output);
        Find<QRadioButton>("optSelectNo")->setChecked(true);
        Find<QLineEdit>("txtQuestions")->setText("5");
        Click("cmdCreate");
    }
    // Everything in Presentations/, temporary files included.
    static std::vector<std::string> Written() {
        std::vector<std::string> out;
        std::error_code ec;
        for (fs::directory_iterator it(Paths::PresentationFolder(), ec), end; !ec && it != end; it.increment(ec))
            out.push_back(it->path().filename().string());
        return out;
    }
    int DrawsRecorded() const {
        if (QueryScalar(folder.Store(), "select count(*) from sqlite_master where name = 'DeckHistory'") == "0") return 0;
        return std::stoi(QueryScalar(folder.Store(), "select count(*) from DeckHistory"));
    }
    const RecordedProgress* ProgressOf(const char* text) const {
        const RecordedProgress* found = nullptr;
        for (const RecordedProgress& p : dialogs->Progresses())
            if (p.text == text) found = &p;
        return found;
    }
    static void ExpectCountsUpTo(const RecordedProgress& p, std::int64_t total) {
        ASSERT_FALSE(p.steps.empty());
        std::int64_t last = -1;
        for (const auto& [done, of] : p.steps) {
            EXPECT_GE(done, last);
            EXPECT_EQ(of, total);
            last = done;
        }
        EXPECT_EQ(p.steps.back(), (std::pair<std::int64_t, std::int64_t>{total, total}));
    }
};

}  // namespace

// A Cancel while the slides or the sheet's pages are made, at the first step, in the middle or at
// the last, saves nothing and records nothing; the window is usable at once.
TEST_F(DeckProgressTest, CancelAtAnyStepSavesNothingAndTheWindowBuildsAfterwards) {
    Open();
    struct Case {
        const char* output;
        std::int64_t step;  // of the first progress window: the deck's, or the sheet's alone
    };
    const Case cases[] = {{"PowerPoint", 0}, {"PowerPoint", 2}, {"PowerPoint", 5}, {"PDF", 0},
                          {"PDF", 7},        {"PDF", 10},       {"both", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.output) + ", Cancel at step " + std::to_string(c.step));
        dialogs->ClearMessages();
        dialogs->CancelProgressAt(c.step);
        Create(c.output);
        EXPECT_TRUE(dialogs->Messages().empty()) << dialogs->Messages().front().text;
        EXPECT_TRUE(Written().empty()) << Written().front();
        EXPECT_EQ(DrawsRecorded(), 0);
        EXPECT_TRUE(window->isEnabled());
        EXPECT_FALSE(dialogs->WaitCursorOn());
        ASSERT_FALSE(dialogs->Progresses().empty());
        EXPECT_TRUE(dialogs->Progresses().back().cancelled);
        EXPECT_FALSE(dialogs->Progresses().back().open);
        EXPECT_EQ(dialogs->Progresses().back().over, window.get());
    }
    // "both" after a Cancel: the deck and the sheet of one draw, recorded once.
    dialogs->ClearMessages();
    Create("both");
    EXPECT_EQ(Written().size(), 2u);
    EXPECT_EQ(DrawsRecorded(), 1);
    EXPECT_EQ(dialogs->Messages().size(), 1u);  // where the deck and the sheet were saved
}

// With "both", a Cancel while the sheet is made takes back the deck already written for it, which
// nobody has been shown yet: nothing of the pair stays, no draw is recorded, nothing is said.
TEST_F(DeckProgressTest, CancelOfTheSheetTakesTheDeckBackToo) {
    Open();
    dialogs->LetProgressFinish();
    dialogs->CancelProgressAt(4);
    Create("both");
    EXPECT_TRUE(Written().empty()) << Written().front();
    EXPECT_EQ(DrawsRecorded(), 0);
    EXPECT_TRUE(dialogs->Messages().empty()) << dialogs->Messages().front().text;
    ASSERT_NE(ProgressOf(kDeckText), nullptr);
    EXPECT_FALSE(ProgressOf(kDeckText)->cancelled);
    ASSERT_NE(ProgressOf(kSheetText), nullptr);
    EXPECT_TRUE(ProgressOf(kSheetText)->cancelled);
    EXPECT_TRUE(window->isEnabled());
}

// The deck counts its question slides, the sheet each question twice (read, then drawn), up to the
// total and never back; the window is disabled while they work, so a second press of "Create
// PowerPoint" builds nothing more.
TEST_F(DeckProgressTest, CountsUpToTheQuestionsWhileTheWindowTakesNoSecondBuild) {
    Open();
    int looks = 0;
    dialogs->OnProgressStep([&](const RecordedProgress&) {
        ++looks;
        EXPECT_FALSE(window->isEnabled());
        EXPECT_TRUE(dialogs->WaitCursorOn());
        Find<QPushButton>("cmdCreate")->click();
    });
    Create("both");
    EXPECT_GT(looks, 0);
    ASSERT_NE(ProgressOf(kDeckText), nullptr);
    ASSERT_NE(ProgressOf(kSheetText), nullptr);
    ExpectCountsUpTo(*ProgressOf(kDeckText), 5);
    ExpectCountsUpTo(*ProgressOf(kSheetText), 10);
    EXPECT_EQ(dialogs->Progresses().size(), 2u);
    EXPECT_EQ(Written().size(), 2u);
    EXPECT_EQ(DrawsRecorded(), 1);
    EXPECT_TRUE(window->isEnabled());
}
