// A shared bank on a primary server with a streaming standby (synchronous commit), addressed with
// libpq's multi-host form: when the primary stops and the standby is promoted, the program's next
// operation goes to the new primary and every question whose save was reported done is there. A
// reader may be pointed at the standby for decks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "CaptureTestSupport.h"
#include "DeckFixtures.h"
#include "PgCluster.h"
#include "ScriptedDialogs.h"
#include "TestFolder.h"
#include "capture/frmAddNewQuestion.h"
#include "deck/ui/frmMain.h"
#include "platform/Paths.h"
#include "store/BankWrites.h"
#include "store/PictureStore.h"
#include "store/StoreConnection.h"
#include "store/modMain.h"

namespace fs = std::filesystem;
using namespace capture_test;

namespace {

const RecordedMessage kAsk{"Are you sure you want to save this  question?", "Save?", MsgButtons::YesNo};
const RecordedMessage kSaved{"The question was saved successfully.", "Question Saved", MsgButtons::OK};

QImage Flat(int seed) {
    QImage img(ViewW, ViewH, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((seed * 53) % 360, 200, 220));
    return img;
}

// A primary with teachers anna (writer) and ben (reader), and a standby it commits to
// synchronously: a commit returns only once the standby has the change.
class Failover : public ::testing::Test {
protected:
    std::unique_ptr<PgCluster> primary = PgCluster::Primary();
    std::unique_ptr<PgCluster> standby;
    TestFolder folder{true, false};
    ScriptedDialogs dialogs;
    std::unique_ptr<frmMain> create;

    void SetUp() override {
        primary->Admin("create role anna login in role quizloom_writer; create role ben login in role quizloom_reader");
        standby = PgCluster::StandbyOf(*primary);
        primary->Admin("alter system set synchronous_standby_names = '*'");
        primary->Admin("select pg_reload_conf()");
        const std::string synchronous = "select count(*) from pg_stat_replication where sync_state = 'sync'";
        for (int i = 0; i < 1000 && primary->Admin(synchronous) != "1"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(primary->Admin(synchronous), "1") << "the standby never became synchronous";
    }
    void TearDown() override {
        create.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CloseStore();
        modMain::ResetState();
    }

    // Both servers, in that order, for a role.
    std::string BothServers(const std::string& user, const std::string& sessionAttrs) const {
        return "postgresql:///quizloom_test?host=" + primary->Socket() + "," + standby->Socket() +
               "&target_session_attrs=" + sessionAttrs + "&user=" + user;
    }

    // Assessment "Math" with topic "Fractions" and subtopic "Adding".
    void MakeAssessment() {
        const std::int32_t a = BankWrites::AddAssessment("Math");
        const std::int32_t t = BankWrites::AddTopic(a, "Fractions");
        BankWrites::AddSubtopic(t, a, "Adding");
    }

    // A question saved through the add-question window, as the teacher does it.
    void SaveQuestion(int seed) {
        modMain::CurrentAssessmentNum = 1;
        ShowMessages(modMain::LoadTopics());
        ShowMessages(modMain::LoadSubtopics());
        frmAddNewQuestion f;
        f.Form_Load();
        Paste(f, Flat(seed));
        f.txtAnswer->setText(QString("Q%1").arg(seed));
        dialogs.ClearMessages();
        dialogs.AnswerYes();
        f.cmdSave_Click();
        EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{kAsk, kSaved})) << "question " << seed;
    }

    void OpenCreate() {
        create = std::make_unique<frmMain>();
        create->resize(1000, 700);
        create->show();
        create->Form_Load();
    }
    // "Create PowerPoint" without the review; the deck saved, or an empty path.
    fs::path BuildDeck(int count) {
        dialogs.ClearMessages();
        create->findChild<QRadioButton*>("optSelectNo")->setChecked(true);
        create->findChild<QLineEdit*>("txtQuestions")->setText(QString::number(count));
        QTest::mouseClick(create->findChild<QPushButton*>("cmdCreate"), Qt::LeftButton);
        for (const RecordedMessage& m : dialogs.Messages()) EXPECT_EQ(m.title, "Presentation Saved") << m.text;
        std::error_code ec;
        fs::path newest;
        for (fs::directory_iterator it(Paths::PresentationFolder(), ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".pptx" && (newest.empty() || it->path() > newest)) newest = it->path();
        return newest;
    }
    static int PictureSlides(const fs::path& deck) {
        int n = 0;
        for (const std::string& name : ZipNames(deck))
            if (name.rfind("ppt/media/", 0) == 0) ++n;
        return n;
    }
    bool OnStandby() { return Store().Query("select pg_is_in_recovery() as r").Fields("r").AsBool(); }
};

}  // namespace

TEST_F(Failover, TheNextOperationGoesToThePromotedStandbyAndNoSavedQuestionIsLost) {
    OpenStoreAt(BothServers("anna", "read-write"));
    ASSERT_FALSE(OnStandby());
    MakeAssessment();
    for (int q = 1; q <= 3; ++q) SaveQuestion(q);
    OpenCreate();
    EXPECT_EQ(create->findChild<QLineEdit*>("txtQuestions")->text().toStdString(), "3");

    // The primary goes down at once, as a crash would take it; the standby takes over.
    primary->Stop("immediate");
    standby->Promote();

    // The next operation, a save, reconnects to the new primary and is reported done.
    SaveQuestion(4);
    EXPECT_FALSE(OnStandby());
    // The create window, open all along, builds a deck from the new primary's pictures.
    const fs::path deck = BuildDeck(3);
    ASSERT_FALSE(deck.empty());
    EXPECT_EQ(PictureSlides(deck), 3);

    // Every question reported saved is on the new primary, with its picture.
    EXPECT_EQ(standby->Admin("select string_agg(Answer, ',' order by SOLIndex) from Questions"), "Q1,Q2,Q3,Q4");
    EXPECT_EQ(standby->Admin("select count(*) from Questions q join Pictures p on p.PictureNum = q.SOLIndex"), "4");
    // (A promoted server's key sequences go on past the keys logged ahead, so the fourth key may
    // jump.)
    std::vector<std::int32_t> keys;
    for (Recordset rs = Store().Query("select SOLIndex from Questions order by SOLIndex"); !rs.Eof(); rs.MoveNext())
        keys.push_back(rs.Fields("SOLIndex").AsLong());
    ASSERT_EQ(keys.size(), 4u);
    for (std::int32_t key : keys) {
        const std::optional<std::string> bytes = Pictures().Read(key);
        ASSERT_TRUE(bytes.has_value()) << key;
        EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(*bytes), "JPEG").size(), QSize(ViewW, ViewH)) << key;
    }
}

TEST_F(Failover, AReaderPointedAtTheStandbyBuildsDecks) {
    OpenStoreAt(BothServers("anna", "read-write"));
    MakeAssessment();
    for (int q = 1; q <= 4; ++q) SaveQuestion(q);
    CloseStore();
    modMain::ResetState();

    OpenStoreAt(BothServers("ben", "prefer-standby"));
    EXPECT_TRUE(OnStandby());
    OpenCreate();
    const fs::path deck = BuildDeck(4);
    ASSERT_FALSE(deck.empty());
    EXPECT_EQ(PictureSlides(deck), 4);
    EXPECT_TRUE(OnStandby());
    // Nothing was written anywhere: a reader's decks are not recorded.
    EXPECT_EQ(primary->Admin("select count(*) from DeckHistory"), "0");
}
