// A first start that shows the way, and the frame's Options menu, through the program's own
// start-up on both engines.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <fstream>

#include "EngineBank.h"
#include "app/FirstStart.h"
#include "exchange/SampleBank.h"
#include "ScriptedDialogs.h"
#include "app/Startup.h"
#include "store/StoreConnection.h"
#include "UserConfigFolder.h"
#include "store/UserSettings.h"
#include "app/frmAssessment.h"
#include "store/modMain.h"
#include "store/CataloguePrefetch.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSample = QUIZLOOM_SAMPLE_BANK;
constexpr const char* kSampleName = "Sample Bank: Arithmetic and Geography";

// A bank on the engine, not yet open: the start-up opens it as the program does.
class FirstStart : public ::testing::TestWithParam<std::string> {
protected:
    UserConfigFolder config;
    EngineBank bank{GetParam(), false};
    ScriptedDialogs dialogs;

    void SetUp() override {
        if (bank.OnServer()) ::setenv("QUIZLOOM_STORE", bank.Address().c_str(), 1);
        else ::unsetenv("QUIZLOOM_STORE");
    }
    void TearDown() override { ::unsetenv("QUIZLOOM_STORE"); }

    // One start and shutdown; the assessment the create window opened on.
    std::string StartAndClose(const fs::path& sample) {
        modMain::ResetState();
        auto frame = StartProgram(sample);
        if (!frame) return "(no start)";
        std::string shown;
        if (ChildWindow* create = frame->Child(ChildId::Main))
            shown = create->findChild<QComboBox*>("cboAssessment")->currentText().toStdString();
        frame->close();
        return shown;
    }
    static RecordedMessage Offer() { return {kSampleBankOffer, kSampleBankOfferTitle, MsgButtons::YesNo}; }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, FirstStart, ::testing::ValuesIn(EngineNames()),
                         [](const auto& info) { return info.param; });

TEST_P(FirstStart, AnEmptyBankOffersTheSampleAndYesOpensOnIt) {
    dialogs.AnswerYes();
    EXPECT_EQ(StartAndClose(kSample), kSampleName);
    EXPECT_EQ(dialogs.Messages(), std::vector<RecordedMessage>{Offer()});
    EXPECT_EQ(bank.Scalar("select count(*) from Assessments"), "1");
    EXPECT_EQ(bank.Scalar("select AssessmentName from Assessments"), kSampleName);
    EXPECT_EQ(bank.Scalar("select count(*) from Questions where Available = true"), "21");

    // The bank holds an assessment now: never asked again.
    dialogs.ClearMessages();
    EXPECT_EQ(StartAndClose(kSample), kSampleName);
    EXPECT_TRUE(dialogs.Messages().empty());
}

// The start-up read of an empty bank (on a server there is none) is not what the window opens on
// once the sample came in: it opens on the sample, as without the read.
TEST_P(FirstStart, AReadAheadOfTheEmptyBankGivesWayToTheSample) {
    const char* oldHome = std::getenv("QUIZLOOM_HOME");
    const std::string saved = oldHome ? oldHome : "";
    ::setenv("QUIZLOOM_HOME", bank.Folder().Path().c_str(), 1);
    StartCataloguePrefetch();
    CataloguePrefetch::Wait();
    dialogs.AnswerYes();
    EXPECT_EQ(StartAndClose(kSample), kSampleName);
    EXPECT_EQ(dialogs.Messages(), std::vector<RecordedMessage>{Offer()});
    CataloguePrefetch::Stop();
    if (oldHome) ::setenv("QUIZLOOM_HOME", saved.c_str(), 1);
    else ::unsetenv("QUIZLOOM_HOME");
}

TEST_P(FirstStart, NoIsRememberedForThisTeacherAndNeverAskedAgain) {
    dialogs.AnswerNo();
    EXPECT_EQ(StartAndClose(kSample), "");
    EXPECT_EQ(dialogs.Messages(), std::vector<RecordedMessage>{Offer()});
    EXPECT_EQ(bank.Scalar("select count(*) from Assessments"), "0");
    EXPECT_TRUE(QSettings(QString::fromStdString(config.SettingsFile().string()), QSettings::IniFormat)
                    .value("firstStart/sampleBankDeclined")
                    .toBool());

    dialogs.ClearMessages();
    StartAndClose(kSample);
    EXPECT_TRUE(dialogs.Messages().empty());

    // Another teacher (another settings file) on the same empty bank is still offered it.
    UserConfigFolder other;
    dialogs.AnswerNo();
    StartAndClose(kSample);
    EXPECT_EQ(dialogs.Messages(), std::vector<RecordedMessage>{Offer()});
}

// Escape (or the box's close button) answers nothing: the offer comes again at the next start.
TEST_P(FirstStart, EscapeIsNoAnswerAndTheOfferComesAgain) {
    dialogs.AnswerDismissed();
    EXPECT_EQ(StartAndClose(kSample), "");
    EXPECT_EQ(dialogs.Messages(), std::vector<RecordedMessage>{Offer()});
    EXPECT_EQ(bank.Scalar("select count(*) from Assessments"), "0");
    EXPECT_FALSE(UserSettings::SampleBankDeclined());
    dialogs.ClearMessages();
    dialogs.AnswerNo();
    StartAndClose(kSample);
    EXPECT_EQ(dialogs.Messages(), std::vector<RecordedMessage>{Offer()});
    EXPECT_TRUE(UserSettings::SampleBankDeclined());
}

TEST_P(FirstStart, ABankWithAnAssessmentOrNoSampleIsNeverOffered) {
    StartAndClose({});  // no sample shipped: nothing to offer
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(StartAndClose(SampleBank::Find(QCoreApplication::applicationDirPath().toStdString())), "");
    EXPECT_TRUE(dialogs.Messages().empty());  // the tests' folder ships none

    bank.Exec("insert into Assessments (AssessmentName, Available) values ('Mine', true)");
    EXPECT_EQ(StartAndClose(kSample), "Mine");
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(bank.Scalar("select count(*) from Assessments"), "1");
}

TEST_P(FirstStart, ASampleThatFailsToImportSaysSoAndIsOfferedAgain) {
    const fs::path broken = bank.Folder().Path() / "SampleBank.zip";
    std::ofstream(broken) << "not a zip archive";
    dialogs.AnswerYes();
    EXPECT_EQ(StartAndClose(broken), "");
    const std::vector<RecordedMessage> expected = {Offer(), {"There was an error importing the file.", "Import Error", MsgButtons::OK}};
    EXPECT_EQ(dialogs.Messages(), expected);
    EXPECT_EQ(bank.Scalar("select count(*) from Assessments"), "0");
    EXPECT_FALSE(UserSettings::SampleBankDeclined());

    dialogs.ClearMessages();
    dialogs.AnswerNo();
    StartAndClose(broken);
    EXPECT_EQ(dialogs.Messages(), std::vector<RecordedMessage>{Offer()});
}

// Where the program finds the archive it ships: beside itself first, else in the install's
// data folder; never a folder of that name.
TEST(SampleBankLocation, BesideTheProgramOrInTheInstallsDataFolder) {
    TestFolder folder(false);
    const fs::path bin = folder.Path() / "bin", share = folder.Path() / "share" / "quizloom";
    fs::create_directories(bin);
    fs::create_directories(share);
    EXPECT_EQ(SampleBank::Find(bin), fs::path());
    fs::create_directory(bin / "SampleBank.zip");
    EXPECT_EQ(SampleBank::Find(bin), fs::path());
    fs::copy_file(kSample, share / "SampleBank.zip");
    EXPECT_EQ(SampleBank::Find(bin), share / "SampleBank.zip");
    fs::remove(bin / "SampleBank.zip");
    fs::copy_file(kSample, bin / "SampleBank.zip");
    EXPECT_EQ(SampleBank::Find(bin), bin / "SampleBank.zip");
}

// Options, Prefer Questions Not Used Recently: asked with the current value, checked, and kept
// in the teacher's settings file between runs.
TEST(FrameOptions, PreferUnusedIsAskedCheckedAndRemembered) {
    UserConfigFolder config;
    TestFolder folder(true);
    ScriptedDialogs dialogs;
    frmAssessment frame;
    QAction* entry = frame.findChild<QAction*>("mnuPreferUnused");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text().remove('&').toStdString(), "Prefer Questions Not Used Recently...");
    EXPECT_TRUE(entry->isEnabled());

    // The box says what the menu says; a wrong entry is said and asked again, showing what was
    // typed, until a number or Cancel (an empty answer) comes.
    const RecordedMessage ask{"Prefer questions not used in how many of the assessment's most recent decks? "
                              "0 draws every question alike.",
                              "Prefer Questions Not Used Recently", MsgButtons::OK};
    const RecordedMessage wrong{"Please enter a whole number from 0 to 1000.", "Prefer Questions Not Used Recently",
                                MsgButtons::OK};
    struct Step {
        std::vector<std::string> typed;
        std::vector<std::string> presets;  // what the box showed each time
        int after;
    };
    const Step steps[] = {
        {{"3"}, {"0"}, 3},
        {{" 12 "}, {"3"}, 12},
        {{"abc", "-2", "1001", "2.5", "7"}, {"12", "abc", "-2", "1001", "2.5"}, 7},
        {{"abc", ""}, {"7", "abc"}, 7},  // cancelled after a wrong entry
        {{""}, {"7"}, 7},                // cancelled
        {{"0"}, {"7"}, 0},
        {{"5"}, {"0"}, 5},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("typed \"" + s.typed.front() + "\" first");
        dialogs.ClearMessages();
        for (const auto& t : s.typed) dialogs.AnswerInput(t);
        entry->trigger();
        EXPECT_EQ(dialogs.InputPresets(), s.presets);
        EXPECT_EQ(UserSettings::PreferUnusedDecks(), s.after);
        std::vector<RecordedMessage> said;
        for (std::size_t i = 0; i < s.typed.size(); ++i) {
            said.push_back(ask);
            if (i + 1 < s.typed.size()) said.push_back(wrong);
        }
        EXPECT_EQ(dialogs.Messages(), said);
    }
    // In the file a next run reads.
    EXPECT_EQ(QSettings(QString::fromStdString(config.SettingsFile().string()), QSettings::IniFormat)
                  .value("deck/preferUnusedDecks")
                  .toInt(),
              5);
}
