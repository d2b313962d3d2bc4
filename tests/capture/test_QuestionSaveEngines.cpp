// Saving a new question on both engines: the row and its picture where the bank keeps pictures
// (Files/ for the program folder's store, the Pictures table on a server), whole or not at all,
// a save killed at each named instant, two programs saving at once, and a reader refused.
#include <QLineEdit>
#include <QPushButton>
#include <csignal>
#include <cmath>
#include <filesystem>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "store/BankWrites.h"
#include "CaptureTestSupport.h"
#include "EngineBank.h"
#include "JpegCheck.h"
#include "platform/PictureMark.h"
#include "store/PictureStore.h"
#include "capture/QuestionPicture.h"
#include "capture/QuestionSave.h"
#include "ScriptedDialogs.h"
#include "store/StoreConnection.h"
#include "store/modMain.h"

using namespace capture_test;
namespace fs = std::filesystem;

namespace {

QImage Decode(const std::optional<std::string>& bytes) {
    if (!bytes) return {};
    const std::vector<std::uint8_t> data(bytes->begin(), bytes->end());
    const jpegcheck::Decoded d = jpegcheck::DecodeStrict(data, false);
    if (!d.error.empty() || data.empty()) return {};
    QImage out(d.pixels.data(), d.width, d.height, d.width * 3, QImage::Format_RGB888);
    return out.convertToFormat(QImage::Format_RGB32);
}

double Psnr(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) sum += d * d;
        }
    const double mse = sum / (3.0 * a.width() * a.height());
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// A picture that JPEG keeps closely and that differs from every other seed's: one flat colour
// per seed, with a dark band whose place depends on the seed.
QImage Flat(int seed) {
    QImage img(ViewW, ViewH, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((seed * 29) % 360, 200, 220));
    for (int y = (seed * 37) % (ViewH - 40), end = y + 40; y < end; ++y)
        for (int x = 0; x < ViewW; ++x) img.setPixel(x, y, qRgb(20, 20, 20));
    return img;
}

std::size_t FilesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class SaveOn : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        a = BankWrites::AddAssessment("Grade 5");
        t = BankWrites::AddTopic(a, "Fractions");
        s = BankWrites::AddSubtopic(t, a, "Halves");
        modMain::CurrentAssessmentNum = a;
        ShowMessages(modMain::LoadTopics());
        ShowMessages(modMain::LoadSubtopics());
        f.Form_Load();
    }
    void TearDown() override { modMain::ResetState(); }

    std::string Scalar(const std::string& sql) const { return bank.Scalar(sql); }
    // The visible questions; each must have a picture that decodes to the viewport's size.
    std::vector<std::int32_t> VisibleWithPictures() {
        std::vector<std::int32_t> keys;
        for (Recordset rs = Store().Query("Select * from Questions where Available = true"); !rs.Eof(); rs.MoveNext()) {
            const std::int32_t key = rs.Fields("SOLIndex").AsLong();
            keys.push_back(key);
            EXPECT_EQ(Decode(Pictures().Read(key)).size(), QSize(ViewW, ViewH)) << "question " << key;
        }
        return keys;
    }
    // Server: no picture row without a committed question. Files/: no stray files but hidden
    // temporaries and whole pictures of keys no row has (replaced by the next save of that key).
    void ExpectNoOrphanPictures(const std::vector<std::int32_t>& visible) {
        if (bank.OnServer()) {
            EXPECT_EQ(Scalar("select count(*) from Pictures"), std::to_string(visible.size()));
            EXPECT_EQ(Scalar("select count(*) from Pictures p where not exists (select 1 from Questions q where "
                             "q.SOLIndex = p.PictureNum)"),
                      "0");
            EXPECT_EQ(FilesIn(bank.Folder().Files()), 0u) << "a server's pictures stay out of Files/";
        }
    }

    EngineBank bank{GetParam()};
    ScriptedDialogs dialogs;
    frmAddNewQuestion f;
    std::int32_t a = 0, t = 0, s = 0;
    const RecordedMessage Ask{"Are you sure you want to save this  question?", "Save?", MsgButtons::YesNo};
    const RecordedMessage Saved{"The question was saved successfully.", "Question Saved", MsgButtons::OK};
    const RecordedMessage Failed{"There was an error saving the changes for this question.", "Save Error",
                                 MsgButtons::OK};
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, SaveOn, ::testing::ValuesIn(EngineNames()),
                         [](const auto& info) { return info.param; });

TEST_P(SaveOn, TheRowAndItsPictureGoWhereTheBankKeepsPictures) {
    const QImage shot = Flat(3);
    Paste(f, shot);
    f.txtAnswer->setText("  3/4 ");
    dialogs.AnswerYes();
    f.cmdSave_Click();
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{Ask, Saved}));
    ASSERT_EQ(Scalar("select count(*) from Questions"), "1");
    const std::int32_t key = std::stoi(Scalar("select SOLIndex from Questions"));
    EXPECT_EQ(Scalar("select Answer from Questions"), "3/4");
    const QImage stored = Decode(Pictures().Read(key));
    ASSERT_EQ(stored.size(), QSize(ViewW, ViewH));
    EXPECT_GT(Psnr(stored, shot), 30.0);
    const fs::path file = bank.Folder().Files() / (std::to_string(key) + ".jpg");
    EXPECT_EQ(fs::exists(file), !bank.OnServer());
    // Written by our own encoder, it is marked as decoding whole: the slides read only its header.
    if (!bank.OnServer()) EXPECT_TRUE(PictureMark::Matches(file, *Pictures().Read(key)));
    ExpectNoOrphanPictures({key});
    EXPECT_TRUE(modMain::QuestionSaved);
}

TEST_P(SaveOn, APictureThatCannotBeStoredLeavesNoRow) {
    // The picture's place refuses it: a folder in the way in Files/, a check on the server's table.
    if (bank.OnServer()) bank.Exec("alter table Pictures add constraint no_pictures check (length(Picture) < 10)");
    else fs::create_directories(bank.Folder().Files() / "1.jpg" / "inside");
    Paste(f, Pattern(ViewW, ViewH, 4));
    f.txtAnswer->setText("a");
    dialogs.AnswerYes();
    f.cmdSave_Click();
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{Ask, Failed}));
    EXPECT_EQ(Scalar("select count(*) from Questions"), "0");
    EXPECT_FALSE(Store().InTransaction());
    EXPECT_TRUE(f.picQuestion->HasPicture()) << "the window stays open with its picture";
    ExpectNoOrphanPictures({});
}

TEST_P(SaveOn, AReaderIsToldTheServerRefusedAndNothingIsMade) {
    if (bank.OnServer()) OpenStoreAt(bank.AddressAsNewMemberOf("quizloom_reader"));
    else Store().Execute("PRAGMA query_only = 1");
    Paste(f, Pattern(ViewW, ViewH, 5));
    f.txtAnswer->setText("a");
    dialogs.AnswerYes();
    f.cmdSave_Click();
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<RecordedMessage>{Ask, {BankWrites::RefusedMessage, "Save Error", MsgButtons::OK}}));
    EXPECT_EQ(Scalar("select count(*) from Questions"), "0");
    EXPECT_EQ(FilesIn(bank.Folder().Files()), 0u);
    EXPECT_FALSE(modMain::QuestionSaved);
}

// The save keeps the one limit of pixels every other use of pictures keeps: a larger picture is
// refused, saying so, before anything is written.
TEST_P(SaveOn, APictureOverTheSizeLimitIsRefusedSayingSo) {
    const QImage over(10000, 10000, QImage::Format_Mono);
    try {
        SaveNewQuestion({t, s, a, "big"}, over);
        ADD_FAILURE() << "the picture was saved";
    } catch (const PictureWriteError& e) {
        EXPECT_STREQ(e.what(),
                     "the picture is too large: 10000 x 10000 pixels, more than the 33554432 (32 megapixels) a picture may have");
    }
    EXPECT_EQ(Scalar("select count(*) from Questions"), "0");
    EXPECT_FALSE(Store().InTransaction());
    EXPECT_EQ(FilesIn(bank.Folder().Files()), 0u);
    ExpectNoOrphanPictures({});
    // At the limit it is saved.
    QImage largest(8192, 4096, QImage::Format_RGB32);
    largest.fill(Qt::darkCyan);
    const std::int32_t key = SaveNewQuestion({t, s, a, "largest"}, largest);
    EXPECT_EQ(Decode(Pictures().Read(key)).size(), QSize(8192, 4096));
}

// ---- Killed at each named instant, on each engine ----

namespace {

class SaveKilledOn : public ::testing::TestWithParam<std::tuple<std::string, SaveStep>> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    EveryInstant, SaveKilledOn,
    ::testing::Combine(::testing::ValuesIn(EngineNames()),
                       ::testing::Values(SaveStep::RowInserted, SaveStep::PictureStaged, SaveStep::PictureInPlace,
                                         SaveStep::BeforeCommit, SaveStep::Committed)),
    [](const auto& info) { return std::get<0>(info.param) + "_" + StepName(std::get<1>(info.param)); });

TEST_P(SaveKilledOn, TheQuestionIsVisibleOnlyWithItsPicture) {
    const auto [engine, step] = GetParam();
    EngineBank bank(engine);
    const std::int32_t a = BankWrites::AddAssessment("A");
    const std::int32_t t = BankWrites::AddTopic(a, "T");
    const std::int32_t s = BankWrites::AddSubtopic(t, a, "S");
    const std::string address = bank.Address();
    // The parent's connection is closed first: a child must never touch a connection it shares.
    CloseStore();
    const QImage picture = Pattern(ViewW, ViewH, 5).convertToFormat(QImage::Format_BGR888);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(30);
        try {
            OpenStoreAt(address);
            SetSaveStepHook([step = step](SaveStep at) {
                if (at == step) ::raise(SIGKILL);
            });
            SaveNewQuestion({t, s, a, "killed"}, picture);
        } catch (...) {
            ::_exit(4);
        }
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    OpenStoreAt(address);
    std::vector<std::int32_t> visible;
    for (Recordset rs = Store().Query("Select * from Questions where Available = true"); !rs.Eof(); rs.MoveNext()) {
        visible.push_back(rs.Fields("SOLIndex").AsLong());
        EXPECT_EQ(Decode(Pictures().Read(visible.back())).size(), QSize(ViewW, ViewH));
    }
    EXPECT_EQ(visible.size(), step == SaveStep::Committed ? 1u : 0u);
    if (bank.OnServer()) {
        // A picture row exists only with its committed question.
        EXPECT_EQ(bank.Scalar("select count(*) from Pictures"), std::to_string(visible.size()));
    }

    // The next save works and its picture is its own.
    const std::int32_t next = SaveNewQuestion({t, s, a, "after"}, Pattern(ViewW, ViewH, 6));
    EXPECT_EQ(Decode(Pictures().Read(next)).size(), QSize(ViewW, ViewH));
    EXPECT_EQ(bank.Scalar("select count(*) from Questions where Available = true"), std::to_string(visible.size() + 1));
}

// ---- Two programs saving at once ----

TEST_P(SaveOn, TwoProgramsSavingAtOnceGetDistinctKeysAndEachItsOwnPicture) {
    constexpr int kEach = 6;
    const std::string address = bank.Address();
    CloseStore();
    // Each picture carries its writer and number in its pattern's seed.
    auto seedOf = [](int writer, int i) { return 10 + writer * 40 + i; };
    pid_t children[2];
    for (int writer = 0; writer < 2; ++writer) {
        children[writer] = ::fork();
        if (children[writer] == 0) {
            ::alarm(120);
            int rc = 0;
            try {
                OpenStoreAt(address);
                for (int i = 0; i < kEach; ++i) {
                    const int seed = seedOf(writer, i);
                    SaveNewQuestion({t, s, a, std::to_string(seed)}, Flat(seed).convertToFormat(QImage::Format_BGR888));
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "writer %d: %s\n", writer, e.what());
                rc = 1;
            }
            ::_exit(rc);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    OpenStoreAt(address);
    EXPECT_EQ(Scalar("select count(distinct SOLIndex) from Questions"), std::to_string(2 * kEach));
    std::set<std::string> answers;
    for (Recordset rs = Store().Query("Select * from Questions"); !rs.Eof(); rs.MoveNext()) {
        const std::int32_t key = rs.Fields("SOLIndex").AsLong();
        const std::string answer = rs.Fields("Answer").AsString();
        answers.insert(answer);
        // The picture under each key is the one its own save made.
        const QImage stored = Decode(Pictures().Read(key));
        ASSERT_EQ(stored.size(), QSize(ViewW, ViewH)) << key;
        const int seed = std::stoi(answer);
        EXPECT_GT(Psnr(stored, Flat(seed)), 30.0) << "question " << key;
        for (int other : {seed + 1, seed >= 50 ? seed - 40 : seed + 40})
            EXPECT_LT(Psnr(stored, Flat(other)), 20.0) << "question " << key << " has the picture of " << other;
    }
    EXPECT_EQ(answers.size(), static_cast<std::size_t>(2 * kEach));
    if (bank.OnServer()) {
        EXPECT_EQ(Scalar("select count(*) from Pictures"), std::to_string(2 * kEach));
    }
}
