// The class's history through the windows, on both engines: the create window records every deck
// it builds and, when the teacher asked for it, draws questions not used lately first; the
// question browser says when the shown question was last in a deck.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>
#include <set>

#include "DeckFixtures.h"
#include "store/DeckHistory.h"
#include "EngineBank.h"
#include "store/PictureStore.h"
#include "platform/Paths.h"
#include "ScriptedDialogs.h"
#include "store/StoreConnection.h"
#include "UserConfigFolder.h"
#include "store/UserSettings.h"
#include "deck/ui/frmMain.h"
#include "manage/frmManage.h"

using namespace modMain;
using namespace std::chrono;

namespace {

// Assessment "Math": topic "Fractions" with subtopic "Adding", questions 1..10 with pictures.
class HistoryWindows : public ::testing::TestWithParam<std::string> {
protected:
    UserConfigFolder config;
    std::unique_ptr<EngineBank> bank;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<RecorderInstall> recorder;
    std::unique_ptr<frmMain> create;
    std::unique_ptr<frmManage> manage;

    void SetUp() override {
        bank = std::make_unique<EngineBank>(GetParam());
        bank->Exec("insert into Assessments (AssessmentName, Available) values ('Math', true)");
        bank->Exec("insert into Topics (Topic, AssessmentNum, Available) values ('Fractions', 1, true)");
        bank->Exec("insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) values (1, 'Adding', 1, true)");
        for (int i = 1; i <= 10; ++i) {
            bank->Exec("insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) values (1, 1, 'A" +
                       std::to_string(i) + "', 1, true)");
            // Where the bank keeps its pictures: Files/, or the server's table.
            const auto made = bank->Folder().Path() / "made.jpg";
            WriteTestJpeg(made, 48, 32, 0, 1, 1, i);
            Pictures().WriteFile(i, made);
        }
        dialogs = std::make_unique<ScriptedDialogs>();
        recorder = std::make_unique<RecorderInstall>();
    }
    void TearDown() override {
        create.reset();
        manage.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        recorder.reset();
        dialogs.reset();
        bank.reset();
    }

    frmMain& OpenCreate() {
        create = std::make_unique<frmMain>();
        create->resize(1000, 700);
        create->show();
        create->Form_Load();
        return *create;
    }
    // "Create PowerPoint" with "Select Questions" No; the keys of the deck in slide order.
    std::vector<std::int32_t> BuildDeck(int count) {
        create->findChild<QRadioButton*>("optSelectNo")->setChecked(true);
        create->findChild<QLineEdit*>("txtQuestions")->setText(QString::number(count));
        QTest::mouseClick(create->findChild<QPushButton*>("cmdCreate"), Qt::LeftButton);
        std::vector<std::int32_t> keys;
        for (const auto& q : DeckQuestionList)
            if (q.Selected) keys.push_back(q.SOLIndex);
        return keys;
    }
    std::string Scalar(const std::string& sql) const { return bank->Scalar(sql); }
    bool HistoryTablesThere() const {
        return Scalar(bank->OnServer() ? "select count(*) from pg_catalog.pg_tables where schemaname = current_schema() "
                                         "and tablename in ('deckhistory', 'deckquestions')"
                                       : "select count(*) from sqlite_master where name in ('DeckHistory', 'DeckQuestions')") == "2";
    }
    void DropHistory() const {
        bank->Exec("drop table DeckQuestions");
        bank->Exec("drop table DeckHistory");
    }
    std::string NewRole(const std::string& group) const {
        const std::string role = group + "_" + std::to_string(::getpid()) + "_" + std::to_string(::rand());
        bank->Exec("create role " + role + " login in role quizloom_" + group);
        return role;
    }

    frmManage& OpenManage() {
        manage = std::make_unique<frmManage>();
        manage->resize(manage->minimumSize());
        manage->show();
        manage->Form_Load();
        QApplication::processEvents();
        return *manage;
    }
    static void ClickFirst(QListWidget* list) {
        ASSERT_GT(list->count(), 0) << list->objectName().toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
    }
    QLabel* LastUsedLabel() const { return manage->findChild<QLabel*>("lblLastUsed"); }
};

std::set<std::int32_t> AsSet(const std::vector<std::int32_t>& v) { return {v.begin(), v.end()}; }

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, HistoryWindows, ::testing::ValuesIn(EngineNames()),
                         [](const auto& info) { return info.param; });

TEST_P(HistoryWindows, TheCreateWindowRecordsEveryDeckInSlideOrder) {
    DropHistory();  // a store made before the history: it gets it at this deck
    OpenCreate();
    const auto deck = BuildDeck(4);
    ASSERT_EQ(deck.size(), 4u);
    ASSERT_EQ(recorder->Created(), 1);
    EXPECT_TRUE(HistoryTablesThere());
    EXPECT_EQ(Scalar("select count(*) from DeckHistory"), "1");
    EXPECT_EQ(Scalar("select AssessmentNum from DeckHistory"), "1");
    for (std::size_t i = 0; i < deck.size(); ++i)
        EXPECT_EQ(Scalar("select SOLIndex from DeckQuestions where Position = " + std::to_string(i + 1)),
                  std::to_string(deck[i]));
    BuildDeck(2);
    EXPECT_EQ(Scalar("select count(*) from DeckHistory"), "2");
    EXPECT_EQ(Scalar("select count(*) from DeckQuestions"), "6");
    EXPECT_TRUE(dialogs->Messages().empty());
}

// A deck cut short (a picture missing) was not shown to the class: it is not recorded.
TEST_P(HistoryWindows, ADeckCutShortIsNotRecorded) {
    if (bank->OnServer()) bank->Exec("delete from Pictures where PictureNum = 3");
    else std::filesystem::remove(Paths::NewPictureFile(3));
    OpenCreate();
    BuildDeck(10);
    ASSERT_EQ(dialogs->MessageTexts(), std::vector<std::string>{DeckBuilder::kMissingPictureMessage});
    EXPECT_EQ(Scalar("select count(*) from DeckHistory"), "0");
}

// A printed test shows its questions as a deck does: every draw that produced an output is in
// the history once, whatever it produced (a deck, a sheet, or both from one draw), and a draw
// that produced nothing is not.
TEST_P(HistoryWindows, EveryDrawThatProducedADeckOrASheetIsRecordedOnce) {
    OpenCreate();
    auto* output = create->findChild<QComboBox*>("cboOutput");
    ASSERT_NE(output, nullptr);
    struct Case {
        const char* output;
        bool pictureMissing;
        int recorded;  // records the draw adds
        std::size_t messages;
    };
    const Case cases[] = {
        {"PDF", false, 1, 1},         // "The test sheet has been saved as ..."
        {"both", false, 1, 1},        // the deck goes to the recorder, the sheet says where it is
        {"PowerPoint", false, 1, 0},
        {"PDF", true, 0, 1},          // the missing picture
        {"both", true, 0, 2},         // the missing picture, for each
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.output) + (c.pictureMissing ? ", a picture missing" : ""));
        if (c.pictureMissing) {
            if (bank->OnServer()) bank->Exec("delete from Pictures where PictureNum = 3");
            else std::filesystem::remove(Paths::NewPictureFile(3));
        }
        output->setCurrentIndex(output->findText(c.output));
        ASSERT_EQ(output->currentText().toStdString(), c.output);
        const int before = std::stoi(Scalar("select count(*) from DeckHistory"));
        dialogs->ClearMessages();
        const auto keys = BuildDeck(c.pictureMissing ? 10 : 4);
        EXPECT_EQ(dialogs->Messages().size(), c.messages) << ::testing::PrintToString(dialogs->MessageTexts());
        EXPECT_EQ(std::stoi(Scalar("select count(*) from DeckHistory")), before + c.recorded);
        if (c.recorded == 0) continue;
        const std::string last = Scalar("select max(DeckNum) from DeckHistory");
        ASSERT_EQ(Scalar("select count(*) from DeckQuestions where DeckNum = " + last), std::to_string(keys.size()));
        for (std::size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(Scalar("select SOLIndex from DeckQuestions where DeckNum = " + last + " and Position = " + std::to_string(i + 1)),
                      std::to_string(keys[i]));
    }
}

TEST_P(HistoryWindows, WithThePreferenceTheNextDeckTakesUnusedQuestionsFirst) {
    UserSettings::SetPreferUnusedDecks(1);
    OpenCreate();
    const auto first = AsSet(BuildDeck(4));
    const auto second = AsSet(BuildDeck(6));
    ASSERT_EQ(second.size(), 6u);
    for (auto key : first) EXPECT_EQ(second.count(key), 0u) << key;
    // Looking back one deck only, the first deck's questions are the unused ones now.
    EXPECT_EQ(AsSet(BuildDeck(4)), first);
    // Looking back two, all ten were used: the draw is over every question again.
    UserSettings::SetPreferUnusedDecks(2);
    EXPECT_EQ(BuildDeck(10).size(), 10u);
    EXPECT_TRUE(dialogs->Messages().empty());
}

// Off, the window draws exactly as it always did: the same seed gives the same deck, whatever
// the history holds.
TEST_P(HistoryWindows, PreferenceOffTheDrawIsTheSeedsPlainDraw) {
    ASSERT_EQ(UserSettings::PreferUnusedDecks(), 0);
    OpenCreate();
    for (int i = 0; i < 3; ++i) BuildDeck(3);
    DeckDraw::Random().Seed(77);
    const auto built = BuildDeck(5);
    DeckDraw::Random().Seed(77);
    DeckDraw::FormDraw(QuestionList, DeckQuestionList);
    DeckDraw::ShuffleDeck(DeckQuestionList, SelectedQuestionCount);
    std::vector<std::int32_t> plain;
    for (int i = 1; i <= 5; ++i) plain.push_back(DeckQuestionList[i].SOLIndex);
    EXPECT_EQ(built, plain);
}

// A reader of a shared bank builds decks as ever; nothing is recorded and nothing is said.
class ServerHistoryWindows : public HistoryWindows {};
INSTANTIATE_TEST_SUITE_P(Server, ServerHistoryWindows, ::testing::Values(std::string("postgresql")),
                         [](const auto& info) { return info.param; });

TEST_P(ServerHistoryWindows, AReaderBuildsDecksUnrecordedAndUntold) {
    UserSettings::SetPreferUnusedDecks(3);
    const std::string reader = NewRole("reader");
    OpenStoreAt(bank->AddressAs(reader));
    OpenCreate();
    EXPECT_EQ(BuildDeck(3).size(), 3u);
    EXPECT_EQ(Scalar("select count(*) from DeckHistory"), "0");
    DropHistory();
    EXPECT_EQ(BuildDeck(3).size(), 3u);
    EXPECT_FALSE(HistoryTablesThere());
    EXPECT_EQ(recorder->Created(), 2);
    EXPECT_TRUE(dialogs->Messages().empty());
}

TEST_P(HistoryWindows, TheBrowserShowsWhenTheShownQuestionWasLastUsed) {
    const auto builtAt = sys_days(year(2025) / 3 / 14) + hours(9) + minutes(26);
    ASSERT_TRUE(DeckHistory::RecordDeck(1, {1, 3}, builtAt));
    ASSERT_TRUE(DeckHistory::RecordDeck(1, {3}, builtAt + days(30)));
    OpenManage();
    ClickFirst(manage->lstTopics);
    QLabel* label = LastUsedLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isVisible());  // nothing shown yet
    ClickFirst(manage->lstSubtopics);
    ASSERT_EQ(BrowsePosition, 1);
    ASSERT_EQ(DeckQuestionList[1].SOLIndex, 1);
    const QDateTime local = QDateTime::fromSecsSinceEpoch(duration_cast<seconds>(builtAt.time_since_epoch()).count()).toLocalTime();
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text().toStdString(), "Last used: " + local.toString("yyyy-MM-dd").toStdString());
    // The whole text fits the label.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());

    QTest::mouseClick(manage->cmdRight, Qt::LeftButton);  // question 2: never in a deck
    EXPECT_FALSE(label->isVisible());
    QTest::mouseClick(manage->cmdRight, Qt::LeftButton);  // question 3: the newer deck counts
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text().toStdString(),
              "Last used: " + local.addDays(30).toString("yyyy-MM-dd").toStdString());
    QTest::mouseClick(manage->cmdLeft, Qt::LeftButton);
    EXPECT_FALSE(label->isVisible());
    EXPECT_TRUE(dialogs->Messages().empty());
}

TEST_P(HistoryWindows, TheBrowserOfAStoreWithoutHistoryShowsNoLabelAndNoMessage) {
    DropHistory();
    OpenManage();
    ClickFirst(manage->lstTopics);
    ClickFirst(manage->lstSubtopics);
    ASSERT_EQ(BrowsePosition, 1);
    EXPECT_FALSE(LastUsedLabel()->isVisible());
    QTest::mouseClick(manage->cmdRight, Qt::LeftButton);
    EXPECT_FALSE(LastUsedLabel()->isVisible());
    EXPECT_TRUE(dialogs->Messages().empty());
    EXPECT_FALSE(HistoryTablesThere());  // looking never makes the tables
}
