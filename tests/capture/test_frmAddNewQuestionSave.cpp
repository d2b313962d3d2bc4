// Saving a new question against a real store and picture folder; the picture decoded with
// libjpeg-turbo.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
// jpeglib.h needs FILE declared first.
#include <jpeglib.h>

#include "CaptureTestSupport.h"
#include "JpegCheck.h"
#include "platform/JpegProbe.h"
#include "platform/Paths.h"
#include "capture/QuestionSave.h"
#include "ScriptedDialogs.h"
#include "store/StoreConnection.h"
#include "TestFolder.h"
#include "store/modMain.h"


using namespace capture_test;
namespace fs = std::filesystem;

// Sizes in test names' parameters and failures as 1920x1080.
static void PrintTo(const QSize& size, std::ostream* out) { *out << size.width() << "x" << size.height(); }

namespace {

// The file decoded strictly to RGB; a null image when libjpeg refuses it or warns.
QImage DecodeJpeg(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    const jpegcheck::Decoded d = jpegcheck::DecodeStrict(bytes, false);
    if (!d.error.empty() || bytes.empty()) return {};
    QImage out(d.pixels.data(), d.width, d.height, d.width * 3, QImage::Format_RGB888);
    return out.convertToFormat(QImage::Format_RGB32);  // a deep copy: the pixels go with d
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

class CaptureSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ExecSql(tf.Store(), "insert into Assessments (AssessmentName, Available) values ('Grade 5', 1)");
        ExecSql(tf.Store(), "insert into Topics (Topic, AssessmentNum, Available) values ('Fractions', 1, 1)");
        ExecSql(tf.Store(), "insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) values (1, 'Halves', 1, 1)");
        modMain::CurrentAssessmentNum = 1;
        ShowMessages(modMain::LoadTopics());
        ShowMessages(modMain::LoadSubtopics());
        f.Form_Load();
    }
    std::string Count(const std::string& where) {
        return QueryScalar(tf.Store(), "select count(*) from Questions where " + where);
    }
    const RecordedMessage SaveQuestion{"Are you sure you want to save this  question?", "Save?", MsgButtons::YesNo};
    const RecordedMessage Saved{"The question was saved successfully.", "Question Saved", MsgButtons::OK};
    const RecordedMessage SaveFailed{"There was an error saving the changes for this question.", "Save Error",
                                     MsgButtons::OK};

    TestFolder tf{true, true};
    ScriptedDialogs dialogs;
    frmAddNewQuestion f;
};

QImage Question() {
    return QImage(CorpusPicture("question-833x569.png").c_str()).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST_F(CaptureSaveTest, SavedQuestionHasOneRowAndAPictureOfTheViewportsSize) {
    const QImage shot = Question();
    ASSERT_EQ(shot.size(), QSize(ViewW, ViewH));
    Paste(f, shot);
    f.txtAnswer->setText("  3/4  ");
    f.show();
    dialogs.AnswerYes();
    f.cmdSave->click();
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{SaveQuestion, Saved}));
    EXPECT_EQ(Count("1"), "1");
    EXPECT_EQ(QueryScalar(tf.Store(), "select Answer from Questions"), "3/4");
    EXPECT_EQ(QueryScalar(tf.Store(), "select TopicID || ',' || SubtopicNum || ',' || AssessmentNum || ',' || "
                                      "Available from Questions"),
              "1,1,1,1");
    const fs::path picture = tf.Files() / "1.jpg";
    ASSERT_TRUE(fs::exists(picture));
    const QImage decoded = DecodeJpeg(picture);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), QSize(ViewW, ViewH));
    EXPECT_GT(Psnr(decoded, shot), 30.0);
    EXPECT_FALSE(fs::exists(tf.Files() / "temp.bmp"));
    EXPECT_EQ(std::distance(fs::directory_iterator(tf.Files()), fs::directory_iterator()), 1);
    EXPECT_TRUE(modMain::QuestionSaved);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

// ---- A picture larger than the viewport is stored whole ----

namespace {

// A part of the 1920x1080 screenshot with a red square in its bottom-right corner, the part of a
// paste that a save of only the viewport's size would lose first.
QImage DesktopWithMarker(int w, int h) {
    QImage picture = QImage(CorpusPicture("desktop-1920x1080.png").c_str())
                         .convertToFormat(QImage::Format_RGB32)
                         .copy(0, 0, w, h);
    for (int y = h - 24; y < h; ++y)
        for (int x = w - 24; x < w; ++x) picture.setPixel(x, y, qRgb(230, 20, 20));
    return picture;
}

bool IsMarkerRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 70 && qBlue(p) < 70; }

class CaptureSaveWholeTest : public CaptureSaveTest, public ::testing::WithParamInterface<QSize> {};

}  // namespace

TEST_P(CaptureSaveWholeTest, TheWholeCanvasIsStoredWhateverTheScroll) {
    const QSize size = GetParam();
    const QImage pasted = DesktopWithMarker(size.width(), size.height());
    Paste(f, pasted);
    // Scrolled to the far corner: what is on screen does not decide what is stored.
    f.HScroll->setValue(f.HScroll->maximum());
    f.VScroll->setValue(f.VScroll->maximum());
    f.txtAnswer->setText("b");
    dialogs.AnswerYes();
    f.cmdSave_Click();
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{SaveQuestion, Saved}));

    // The canvas: the paste at the top-left, white where the viewport is larger.
    QImage canvas = White(std::max(size.width(), ViewW), std::max(size.height(), ViewH));
    Blit(canvas, 0, 0, pasted, 0, 0, size.width(), size.height());
    const QImage decoded = DecodeJpeg(tf.Files() / "1.jpg");
    ASSERT_EQ(decoded.size(), canvas.size());
    EXPECT_GT(Psnr(decoded, canvas), 30.0);
    for (const QPoint& p : {QPoint(size.width() - 12, size.height() - 12), QPoint(size.width() - 3, size.height() - 3)})
        EXPECT_TRUE(IsMarkerRed(decoded.pixel(p))) << "the bottom-right corner at " << p.x() << ", " << p.y()
                                                   << " is " << std::hex << decoded.pixel(p);
}

static std::string SizeName(const ::testing::TestParamInfo<QSize>& info) {
    return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
}

INSTANTIATE_TEST_SUITE_P(LargerThanTheViewport, CaptureSaveWholeTest,
                         ::testing::Values(QSize(1920, 1080), QSize(1200, 300), QSize(500, 900)), SizeName);
// A picture the viewport holds is stored at the viewport's size, on white, as ever.
INSTANTIATE_TEST_SUITE_P(WithinTheViewport, CaptureSaveWholeTest,
                         ::testing::Values(QSize(400, 300), QSize(ViewW, ViewH)), SizeName);

namespace {

// The viewport's part of the screenshot, the part a save keeps of a picture too large to keep whole.
QImage Corner() {
    return QImage(CorpusPicture("desktop-1920x1080.png").c_str()).convertToFormat(QImage::Format_RGB32).copy(0, 0, ViewW, ViewH);
}

// A picture too large for a question picture: the corner at the top-left, the rest grey (filled,
// not drawn pixel by pixel: these pictures are huge).
QImage Oversized(int w, int h) {
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(qRgb(90, 90, 90));
    const QImage corner = Corner();
    for (int y = 0; y < ViewH; ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(corner.constScanLine(y)), ViewW, reinterpret_cast<QRgb*>(picture.scanLine(y)));
    return picture;
}

std::string TooLargeMessage(int w, int h) {
    return "This picture is too large to be saved whole: " + std::to_string(w) + " x " + std::to_string(h) +
           " pixels.\nA question picture holds at most " + std::to_string(JpegProbe::kMaxPixels) +
           " pixels, and at most " + std::to_string(JPEG_MAX_DIMENSION) +
           " on a side.\nSave only its top-left part, " + std::to_string(ViewW) + " x " + std::to_string(ViewH) +
           " pixels?";
}

class CaptureSaveTooLargeTest : public CaptureSaveTest, public ::testing::WithParamInterface<QSize> {};

}  // namespace

TEST_P(CaptureSaveTooLargeTest, OnlyPartIsStoredAndOnlyWhenTheTeacherAgrees) {
    const QSize size = GetParam();
    Paste(f, Oversized(size.width(), size.height()));
    const RecordedMessage tooLarge{TooLargeMessage(size.width(), size.height()), "Save?", MsgButtons::YesNo};
    f.txtAnswer->setText("big");
    f.show();
    dialogs.AnswerYes();
    dialogs.AnswerNo();
    f.cmdSave_Click();
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{SaveQuestion, tooLarge}));
    EXPECT_EQ(Count("1"), "0");
    EXPECT_TRUE(fs::is_empty(tf.Files()));
    EXPECT_TRUE(f.isVisible()) << "the window stays open with its picture";
    EXPECT_EQ(f.picQuestion->Picture().size(), size);

    dialogs.ClearMessages();
    dialogs.AnswerYes();
    dialogs.AnswerYes();
    f.cmdSave_Click();
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{SaveQuestion, tooLarge, Saved}));
    const QImage decoded = DecodeJpeg(tf.Files() / "1.jpg");
    ASSERT_EQ(decoded.size(), QSize(ViewW, ViewH));
    EXPECT_GT(Psnr(decoded, Corner()), 30.0);
}

// Over the pixel limit of every picture reader, and over what a JPEG reader takes on a side.
INSTANTIATE_TEST_SUITE_P(OverTheLimits, CaptureSaveTooLargeTest,
                         ::testing::Values(QSize(16384, int(JpegProbe::kMaxPixels / 16384) + 1),
                                           QSize(JPEG_MAX_DIMENSION + 1, 600)),
                         SizeName);

TEST_F(CaptureSaveTest, CroppedPictureIsStoredWithoutTheFrameOutline) {
    // White with one dark square; the frame's right and bottom lines fall on white.
    QImage shot = White(1200, 800);
    for (int y = 300; y < 400; ++y)
        for (int x = 500; x < 600; ++x) shot.setPixel(x, y, qRgb(20, 40, 160));
    Paste(f, shot);
    DrawFrame(f, 450 * 15, 250 * 15, 650 * 15, 450 * 15);  // 200 x 200 around the square
    f.cmdCrop_Click();
    ASSERT_TRUE(f.FrameShown);
    const QImage canvas = f.picQuestion->Picture();
    f.txtAnswer->setText("square");
    dialogs.AnswerYes();
    f.cmdSave_Click();
    const QImage decoded = DecodeJpeg(tf.Files() / "1.jpg");
    ASSERT_EQ(decoded.size(), QSize(ViewW, ViewH));
    EXPECT_GT(Psnr(decoded, canvas), 35.0);
    // cx = (12495 - 3000) / 2 -> 4748 (pixel 317), cy = (8535 - 3000) / 2 -> 2768 (pixel 185): the
    // outline would run through rows 185 and 385 and columns 317 and 517, all white here.
    int darkOnOutline = 0;
    for (int x = 317; x <= 517; ++x)
        for (int y : {185, 385}) darkOnOutline += qGray(decoded.pixel(x, y)) < 200;
    for (int y = 185; y <= 385; ++y)
        for (int x : {317, 517}) darkOnOutline += qGray(decoded.pixel(x, y)) < 200;
    EXPECT_EQ(darkOnOutline, 0);
    EXPECT_LT(qGray(decoded.pixel(417, 285)), 100) << "the square is in the middle";
}

TEST_F(CaptureSaveTest, NoAtSaveStoresNothingAndRemovesTheFrame) {
    Paste(f, Question());
    DrawFrame(f, 1500, 1500, 3000, 3000);
    f.txtAnswer->setText("x");
    f.show();
    dialogs.AnswerNo();
    f.cmdSave_Click();
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{SaveQuestion}));
    EXPECT_EQ(Count("1"), "0");
    EXPECT_TRUE(fs::is_empty(tf.Files()));
    EXPECT_FALSE(f.FrameShown);
    EXPECT_TRUE(f.fraPictureControls->isHidden());
    EXPECT_TRUE(SameImage(f.picQuestion->Image(), f.picQuestion->Picture())) << "no outline left";
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(modMain::QuestionSaved);
}

TEST_F(CaptureSaveTest, ChecksComeFirstAndStopTheSave) {
    // No answer at all.
    Paste(f, Question());
    f.cmdSave_Click();
    // A picture is missing (a fresh window), answer given.
    frmAddNewQuestion g;
    g.Form_Load();
    g.txtAnswer->setText("5");
    g.cmdSave_Click();
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<RecordedMessage>{
                  {"Cannot save because Answer is a required field.", "Save Error", MsgButtons::OK},
                  {"Cannot save because the picture of the question is missing.  Please paste a picture before saving.",
                   "Save Error", MsgButtons::OK}}));
    EXPECT_EQ(Count("1"), "0");
}

TEST_F(CaptureSaveTest, BlanksOnlyAnswerIsSavedEmpty) {
    Paste(f, Question());
    f.txtAnswer->setText("   ");
    dialogs.AnswerYes();
    f.cmdSave_Click();
    EXPECT_EQ(dialogs.Messages().back(), Saved);
    EXPECT_EQ(QueryScalar(tf.Store(), "select Answer from Questions"), "");
}

TEST_F(CaptureSaveTest, AnswerGoesInAsTextNotAsStatement) {
    Paste(f, Question());
    f.txtAnswer->setText("it's 5'); drop table Questions; --");
    dialogs.AnswerYes();
    f.cmdSave_Click();
    EXPECT_EQ(QueryScalar(tf.Store(), "select Answer from Questions"), "it's 5'); drop table Questions; --");
}

TEST_F(CaptureSaveTest, StalePictureOfTheNewKeyIsKeptAsideNotOverwritten) {
    for (const char* name : {"1.JPG", "1.jpg", "1.Jpg"}) {
        std::ofstream stale(tf.Files() / name);
        stale << "left by another store " << name;
    }
    Paste(f, Question());
    f.txtAnswer->setText("a");
    dialogs.AnswerYes();
    f.cmdSave_Click();
    EXPECT_EQ(dialogs.Messages().back(), Saved);
    EXPECT_FALSE(fs::exists(tf.Files() / "1.JPG"));
    EXPECT_FALSE(fs::exists(tf.Files() / "1.Jpg"));
    const QImage decoded = DecodeJpeg(tf.Files() / "1.jpg");
    EXPECT_EQ(decoded.size(), QSize(ViewW, ViewH));
    // Only the new picture answers to the key; the three older ones are kept whole beside.
    std::vector<std::string> top, kept;
    for (const auto& entry : fs::directory_iterator(tf.Files())) top.push_back(entry.path().filename().string());
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"1.jpg", "Replaced"}));
    for (const auto& entry : fs::directory_iterator(tf.Files() / "Replaced")) {
        std::ifstream in(entry.path());
        kept.push_back(std::string(std::istreambuf_iterator<char>(in), {}));
        EXPECT_EQ(entry.path().filename().string().rfind("1-", 0), 0u) << entry.path();
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"left by another store 1.JPG", "left by another store 1.Jpg",
                                              "left by another store 1.jpg"}));
}

TEST_F(CaptureSaveTest, AnotherWritersNewerQuestionKeepsItsPicture) {
    // A second writer adds a question right after ours (a trigger stands in for it): the newest
    // key is then not ours, and that question's picture must not be removed or replaced.
    Store().Execute(
        "create trigger OtherWriter after insert on Questions when new.Answer = 'mine' begin "
        "insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) values (1, 1, 'theirs', 1, 1); "
        "end");
    {
        std::ofstream theirs(tf.Files() / "2.jpg");
        theirs << "their picture";
    }
    Paste(f, Question());
    f.txtAnswer->setText("mine");
    dialogs.AnswerYes();
    f.cmdSave_Click();
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{SaveQuestion, SaveFailed}));
    std::ifstream theirs(tf.Files() / "2.jpg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(theirs), {}), "their picture");
    // Our save is undone whole (the trigger's row with it, being part of the same transaction).
    EXPECT_EQ(Count("Answer = 'mine'"), "0");
    EXPECT_FALSE(fs::exists(tf.Files() / "1.jpg"));
}

TEST_F(CaptureSaveTest, PictureThatCannotBeWrittenLeavesNoVisibleQuestion) {
    // A folder in the way of the picture file: the encoder cannot create it.
    fs::create_directories(tf.Files() / "1.jpg" / "inside");
    Paste(f, Question());
    f.txtAnswer->setText("a");
    f.show();
    dialogs.AnswerYes();
    f.cmdSave_Click();
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{SaveQuestion, SaveFailed}));
    EXPECT_EQ(Count("1"), "0") << "the row never became part of the store";
    EXPECT_FALSE(modMain::QuestionSaved);
    EXPECT_TRUE(f.isVisible()) << "the window stays open with its picture";
    EXPECT_TRUE(f.picQuestion->HasPicture());

    // Once the way is clear, saving again works; the key of the undone save was never used.
    fs::remove_all(tf.Files() / "1.jpg");
    dialogs.AnswerYes();
    f.cmdSave_Click();
    EXPECT_EQ(dialogs.Messages().back(), Saved);
    EXPECT_EQ(QueryScalar(tf.Store(), "select group_concat(SOLIndex) from Questions"), "1");
    EXPECT_EQ(DecodeJpeg(tf.Files() / "1.jpg").size(), QSize(ViewW, ViewH));
}

TEST_F(CaptureSaveTest, MissingPictureFolderIsAFailureNotASuccess) {
    fs::remove_all(tf.Files());
    Paste(f, Question());
    f.txtAnswer->setText("a");
    dialogs.AnswerYes();
    f.cmdSave_Click();
    EXPECT_EQ(dialogs.Messages().back(), SaveFailed);
    EXPECT_EQ(Count("Available = 1"), "0");
    EXPECT_FALSE(modMain::QuestionSaved);
}

TEST_F(CaptureSaveTest, NoSubtopicChosenFailsBeforeAnyInsert) {
    f.cboSubtopics->clear();
    Paste(f, Question());
    f.txtAnswer->setText("a");
    dialogs.AnswerYes();
    f.cmdSave_Click();
    EXPECT_EQ(dialogs.Messages().back(), SaveFailed);
    EXPECT_EQ(Count("1"), "0");
}

// ---- A save killed at each named instant ----

namespace {

// What the next run sees, through a fresh connection as the program opens it: the visible
// questions, each of which must have a picture that decodes to the viewport's size.
std::vector<std::int32_t> VisibleQuestionsWithPictures(const fs::path& store) {
    CloseStore();
    OpenStore(store);
    std::vector<std::int32_t> keys;
    for (Recordset rs = Store().Query("Select * from Questions where Available = true"); !rs.Eof(); rs.MoveNext()) {
        const std::int32_t key = rs.Fields("SOLIndex").AsLong();
        keys.push_back(key);
        const fs::path picture = Paths::FindPictureFile(key);
        EXPECT_FALSE(picture.empty()) << "visible question " << key << " has no picture";
        if (!picture.empty()) {
            EXPECT_EQ(DecodeJpeg(picture).size(), QSize(ViewW, ViewH)) << picture;
        }
    }
    return keys;
}

// Files of the picture folder that are neither a visible question's picture, nor hidden
// temporaries ("." names, which no listing reads), nor a whole picture of a key that no row has
// (a save that died after putting its picture in place but before its commit; the next save
// gets that key again and replaces it).
std::vector<std::string> StrayFiles(const fs::path& store, const fs::path& files, const std::vector<std::int32_t>& visible) {
    std::vector<std::string> stray;
    for (const auto& entry : fs::directory_iterator(files)) {
        const std::string name = entry.path().filename().string();
        if (name[0] == '.') continue;
        bool known = false;
        for (std::int32_t key : visible) known |= name == std::to_string(key) + ".jpg";
        const std::string stem = entry.path().stem().string();
        const bool unowned = entry.path().extension() == ".jpg" && !stem.empty() &&
                             stem.find_first_not_of("0123456789") == std::string::npos &&
                             QueryScalar(store, "select count(*) from Questions where SOLIndex = " + stem) == "0";
        if (!known && !(unowned && DecodeJpeg(entry.path()).size() == QSize(ViewW, ViewH))) stray.push_back(name);
    }
    return stray;
}

// Hidden temporaries left in the folder.
std::vector<std::string> Temporaries(const fs::path& files) {
    std::vector<std::string> temps;
    for (const auto& entry : fs::directory_iterator(files))
        if (entry.path().filename().string()[0] == '.') temps.push_back(entry.path().filename().string());
    return temps;
}

class CaptureSaveKillTest : public CaptureSaveTest, public ::testing::WithParamInterface<SaveStep> {};

}  // namespace

TEST_P(CaptureSaveKillTest, QuestionIsVisibleOnlyWithItsPicture) {
    const SaveStep step = GetParam();
    // The picture goes to the child already in the image surface's own format: Qt converts large
    // images on its thread pool, whose threads a forked child does not have.
    const QImage picture = Pattern(ViewW, ViewH, 5).convertToFormat(QImage::Format_BGR888);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child saves through its own connection, as a separate run would, and dies at the
        // named instant.
        ::alarm(30);  // a hang ends as SIGALRM, which the parent reports
        CloseStore();
        OpenStore(tf.Store());
        SetSaveStepHook([step](SaveStep at) {
            if (at == step) ::raise(SIGKILL);
        });
        try {
            SaveNewQuestion({1, 1, 1, "killed"}, picture);
        } catch (...) {
            ::_exit(4);
        }
        ::_exit(3);  // the hook did not fire
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    const auto visible = VisibleQuestionsWithPictures(tf.Store());
    EXPECT_EQ(visible.size(), step == SaveStep::Committed ? 1u : 0u);
    EXPECT_EQ(StrayFiles(tf.Store(), tf.Files(), visible), std::vector<std::string>{});

    // The next save, through the window, works and cleans up after the killed one: exactly the
    // visible questions' pictures are left.
    Paste(f, Pattern(ViewW, ViewH, 5));
    f.txtAnswer->setText("after");
    dialogs.AnswerYes();
    f.cmdSave_Click();
    EXPECT_EQ(dialogs.Messages().back(), Saved);
    const auto after = VisibleQuestionsWithPictures(tf.Store());
    EXPECT_EQ(after.size(), visible.size() + 1);
    std::vector<std::string> pictures;
    for (const auto& entry : fs::directory_iterator(tf.Files()))
        if (entry.path().filename() != "Replaced") pictures.push_back(entry.path().filename().string());
    std::sort(pictures.begin(), pictures.end());
    std::vector<std::string> expected;
    for (std::int32_t key : after) expected.push_back(std::to_string(key) + ".jpg");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pictures, expected) << "only the visible questions' pictures, no temporaries";
    EXPECT_EQ(Temporaries(tf.Files()), std::vector<std::string>{});
    // The killed save's picture, if it was in place, is kept aside whole rather than overwritten:
    // its name cannot tell it from a picture another store left there.
    std::vector<fs::path> kept;
    if (fs::exists(tf.Files() / "Replaced"))
        for (const auto& entry : fs::directory_iterator(tf.Files() / "Replaced")) kept.push_back(entry.path());
    const bool placed = step == SaveStep::PictureInPlace || step == SaveStep::BeforeCommit;
    ASSERT_EQ(kept.size(), placed ? 1u : 0u);
    if (placed) EXPECT_EQ(DecodeJpeg(kept[0]).size(), QSize(ViewW, ViewH));
}

INSTANTIATE_TEST_SUITE_P(EveryInstant, CaptureSaveKillTest,
                         ::testing::Values(SaveStep::RowInserted, SaveStep::PictureStaged, SaveStep::PictureInPlace,
                                           SaveStep::BeforeCommit, SaveStep::Committed),
                         [](const ::testing::TestParamInfo<SaveStep>& info) { return std::string(StepName(info.param)); });

TEST_F(CaptureSaveTest, LinkAtThePictureNameIsReplacedNeverFollowed) {
    // Links where the new picture goes, to a file and to nowhere: the picture replaces each link
    // itself and the file the link pointed at stays as it was.
    const fs::path outside = tf.Path() / "outside.txt";
    {
        std::ofstream(outside) << "not a picture";
    }
    fs::create_symlink(outside, tf.Files() / "1.jpg");
    fs::create_symlink(tf.Path() / "nowhere", tf.Files() / "2.jpg");
    for (int key : {1, 2}) {
        Paste(f, Pattern(ViewW, ViewH, key));
        f.txtAnswer->setText("linked");
        dialogs.AnswerYes();
        f.cmdSave_Click();
        EXPECT_EQ(dialogs.Messages().back(), Saved) << key;
        const fs::path picture = tf.Files() / (std::to_string(key) + ".jpg");
        EXPECT_FALSE(fs::is_symlink(picture)) << key;
        EXPECT_EQ(DecodeJpeg(picture).size(), QSize(ViewW, ViewH)) << key;
    }
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a picture");
    EXPECT_FALSE(fs::exists(tf.Path() / "nowhere"));
}
