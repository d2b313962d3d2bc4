// A picture in Files/ that is whole but larger than any picture may be, met by the create window
// (deck, test sheet) and the review: each says that the picture is too large and which question
// it is, never that it is missing.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <fstream>

#include "DeckWindowFixture.h"
#include "TestJpegs.h"

namespace fs = std::filesystem;
using namespace modMain;

namespace {

const std::string kHowLarge =
    "10000 x 10000 pixels, more than the 33554432 (32 megapixels) a picture may have. Please go to Manage "
    "Assessments and delete that question.";
const std::string kTooLarge = "the picture of question 4 is too large: " + kHowLarge;

class PictureSizeWindowTest : public DeckWindowTest {
protected:
    void SetUp() override {
        DeckWindowTest::SetUp();
        std::ofstream(Paths::NewPictureFile(4), std::ios::binary | std::ios::trunc) << TestJpegs::Flat(10000, 10000);
    }
    // Every question of Math drawn, without the review, to the output chosen.
    void BuildAll(const char* output) {
        Open();
        Find<QRadioButton>("optSelectNo")->setChecked(true);
        auto* box = Find<QComboBox>("cboOutput");
        box->setCurrentIndex(box->findText(output));
        Find<QLineEdit>("txtQuestions")->setText("10");
        Click("cmdCreate");
    }
    std::size_t Written() const {
        std::size_t n = 0;
        if (fs::exists(Paths::PresentationFolder()))
            for ([[maybe_unused]] const auto& e : fs::directory_iterator(Paths::PresentationFolder())) ++n;
        return n;
    }
};

}  // namespace

TEST_F(PictureSizeWindowTest, TheDeckSaysThePictureIsTooLargeAndNamesTheQuestion) {
    BuildAll("PowerPoint");
    EXPECT_EQ(dialogs->Messages(),
              (std::vector<RecordedMessage>{
                  {"The creation of the powerpoint has been aborted because " + kTooLarge, "Picture Too Large", MsgButtons::OK}}));
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(PictureSizeWindowTest, TheSheetSaysThePictureIsTooLargeAndNamesTheQuestion) {
    BuildAll("PDF");
    EXPECT_EQ(dialogs->Messages(),
              (std::vector<RecordedMessage>{
                  {"The test sheet could not be made because " + kTooLarge, "Picture Too Large", MsgButtons::OK}}));
    EXPECT_EQ(Written(), 0u);
}

TEST_F(PictureSizeWindowTest, TheReviewSaysThePictureIsTooLargeAndNamesTheQuestion) {
    // Question 4 is the only one left to draw.
    for (int i = 1; i <= 10; ++i)
        if (i != 4) ExecSql(folder.Store(), "update Questions set Available = 0 where SOLIndex = " + std::to_string(i));
    Open();
    Find<QRadioButton>("optSelectYes")->setChecked(true);
    Find<QLineEdit>("txtQuestions")->setText("1");
    Click("cmdCreate");
    QPointer<frmSelect> review = window->ReviewWindow();
    ASSERT_TRUE(review);
    EXPECT_EQ(dialogs->Messages(),
              (std::vector<RecordedMessage>{{"The picture of question 4 is too large to show: " + kHowLarge, "Picture Too Large", MsgButtons::OK}}));
    EXPECT_FALSE(review->findChild<QPushButton*>("cmdInclude")->isEnabled());
    EXPECT_FALSE(review->findChild<QPushButton*>("cmdCreate")->isEnabled());
}
