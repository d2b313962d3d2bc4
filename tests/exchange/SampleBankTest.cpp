// The shipped sample bank imports as any exchange archive, and its pictures are sound JPEG files.
#include "ExchangeFixture.h"
#include "JpegCheck.h"
#include "platform/Paths.h"
#include "exchange/frmImport.h"

namespace fs = std::filesystem;

namespace {

// Width and height of a JPEG decoded strictly to its last line; 0 x 0 when it fails.
std::pair<int, int> Decode(const std::string& bytes) {
    const auto d = jpegcheck::DecodeStrict(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), false);
    if (!d.error.empty()) return {0, 0};
    return {d.width, d.height};
}

class ImportSampleBank : public ExchangeFixture {};

TEST_F(ImportSampleBank, ImportsWithEveryPicture) {
    const fs::path sample = QUIZLOOM_SAMPLE_BANK;
    EXPECT_EQ(RunQuiet("unzip -tq " + Quote(sample)), 0);
    frmImport window;
    dialogs.AnswerFile(sample.string());
    dialogs.AnswerInput("Sample");
    window.cmdImport_Click();
    ASSERT_EQ(dialogs.Messages().back().text,
              "Import was successful.\r\n\r\nTopics Imported: 2\r\nSubtopics Imported: 5\r\nQuestions Imported: 21");
    EXPECT_EQ(dialogs.lastInputPreset, "Sample Bank: Arithmetic and Geography");
    EXPECT_EQ(Scalar("select Answer from Questions where Answer = 'Canberra'"), "Canberra");
    for (const ImportQuestionRec& q : window.Imported().ImportQuestions) {
        const auto [w, h] = Decode(ReadFileBytes(Paths::FindPictureFile(q.NewSOLIndex)));
        EXPECT_EQ(w, 720) << q.Answer;
        EXPECT_EQ(h, 405) << q.Answer;
    }
}

}  // namespace
