// The windows on a shared bank whose server restarts or stops while they are open: after a restart
// the next deck is built as usual; with the server down the teacher is told that the server
// failed (never that a picture is missing), and no deck or sheet is saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <memory>

#include "DeckFixtures.h"
#include "PgCluster.h"
#include "ScriptedDialogs.h"
#include "TestFolder.h"
#include "deck/ui/frmMain.h"
#include "deck/ui/frmSelect.h"
#include "manage/frmManage.h"
#include "platform/Paths.h"
#include "store/PictureStore.h"
#include "store/StoreConnection.h"

namespace fs = std::filesystem;
using namespace modMain;

namespace {

const char* kServerSentence = "The question bank's server could not be reached.";

// A server of the test's own with assessment "Math": topic "Fractions", subtopic "Adding",
// questions 1..6 with their pictures in the server's table; the program folder holds the decks.
class ServerWindows : public ::testing::Test {
protected:
    std::unique_ptr<PgCluster> server = PgCluster::Primary();
    TestFolder folder{true, false};
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<frmMain> create;
    std::unique_ptr<frmManage> manage;

    void SetUp() override {
        OpenStoreAt(server->Url());
        Store().Execute("insert into Assessments (AssessmentName, Available) values ('Math', true)");
        Store().Execute("insert into Topics (Topic, AssessmentNum, Available) values ('Fractions', 1, true)");
        Store().Execute("insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) values (1, 'Adding', 1, true)");
        for (int i = 1; i <= 6; ++i) {
            Store().Execute("insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) values "
                            "(1, 1, 'A" + std::to_string(i) + "', 1, true)");
            const fs::path made = folder.Path() / "made.jpg";
            WriteTestJpeg(made, 48, 32, 0, 1, 1, i);
            Pictures().WriteFile(i, made);
        }
        dialogs = std::make_unique<ScriptedDialogs>();
    }
    void TearDown() override {
        create.reset();
        manage.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dialogs.reset();
        CloseStore();
    }

    void OpenCreate(const char* output) {
        create = std::make_unique<frmMain>();
        create->resize(1000, 700);
        create->show();
        create->Form_Load();
        auto* box = create->findChild<QComboBox*>("cboOutput");
        box->setCurrentIndex(box->findText(output));
        ASSERT_EQ(box->currentText().toStdString(), output);
    }
    // "Create PowerPoint" for three questions, with or without the review.
    void Build(bool review) {
        create->findChild<QRadioButton*>(review ? "optSelectYes" : "optSelectNo")->setChecked(true);
        create->findChild<QLineEdit*>("txtQuestions")->setText("3");
        QTest::mouseClick(create->findChild<QPushButton*>("cmdCreate"), Qt::LeftButton);
    }
    // The files in Presentations/ with this extension.
    std::vector<fs::path> Saved(const std::string& extension) const {
        std::vector<fs::path> out;
        std::error_code ec;
        for (fs::directory_iterator it(Paths::PresentationFolder(), ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == extension) out.push_back(it->path());
        return out;
    }
    static int Slides(const fs::path& deck) {
        int n = 0;
        for (const std::string& name : ZipNames(deck))
            if (name.rfind("ppt/slides/slide", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".xml") ++n;
        return n;
    }
    // No message names a missing picture; every message says the server failed.
    void ExpectOnlyServerFailures() const {
        ASSERT_FALSE(dialogs->Messages().empty());
        for (const RecordedMessage& m : dialogs->Messages()) {
            EXPECT_NE(m.title, "File Missing") << m.text;
            EXPECT_EQ(m.text.find("missing"), std::string::npos) << m.text;
            EXPECT_NE(m.text.find(kServerSentence), std::string::npos) << m.text;
            // The server's own reason on a line of its own: here the socket nobody listens on.
            EXPECT_NE(m.text.find("\n"), std::string::npos) << m.text;
            EXPECT_NE(m.text.find(server->Socket()), std::string::npos) << m.text;
        }
    }
};

}  // namespace

TEST_F(ServerWindows, AfterARestartTheNextDeckIsBuiltAndWithTheServerDownNothingIsSaved) {
    OpenCreate("both");
    server->Restart();
    Build(false);
    // Deck and sheet under one name, in one message.
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].title, "Presentation Saved") << dialogs->Messages()[0].text;
    EXPECT_NE(dialogs->Messages()[0].text.find("the test sheet"), std::string::npos) << dialogs->Messages()[0].text;
    ASSERT_EQ(Saved(".pptx").size(), 1u);
    EXPECT_EQ(Slides(Saved(".pptx").front()), 4);  // three questions and the key
    ASSERT_EQ(Saved(".pdf").size(), 1u);

    dialogs->ClearMessages();
    server->Stop();
    Build(false);
    ExpectOnlyServerFailures();
    ASSERT_EQ(dialogs->Messages().size(), 2u);
    EXPECT_EQ(dialogs->Messages()[0].text.rfind("The presentation could not be created.", 0), 0u) << dialogs->Messages()[0].text;
    EXPECT_EQ(dialogs->Messages()[1].text.rfind("The test sheet could not be saved.", 0), 0u) << dialogs->Messages()[1].text;
    EXPECT_EQ(Saved(".pptx").size(), 1u) << "no deck from the failed draw";
    EXPECT_EQ(Saved(".pdf").size(), 1u) << "no sheet from the failed draw";

    // Back up: the window builds again.
    server->Start();
    dialogs->ClearMessages();
    Build(false);
    EXPECT_EQ(Saved(".pptx").size(), 2u);
    EXPECT_EQ(Saved(".pdf").size(), 2u);
}

TEST_F(ServerWindows, TheReviewWithTheServerDownSaysSoAndBuildsNothing) {
    OpenCreate("PowerPoint");
    server->Stop();
    Build(true);
    ExpectOnlyServerFailures();
    frmSelect* review = create->ReviewWindow();
    ASSERT_NE(review, nullptr);
    // As with a picture that cannot be shown: only Cancel is left.
    EXPECT_FALSE(review->findChild<QPushButton*>("cmdInclude")->isEnabled());
    EXPECT_FALSE(review->findChild<QPushButton*>("cmdCreate")->isEnabled());
    QTest::mouseClick(review->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(Saved(".pptx").empty());
}

TEST_F(ServerWindows, TheQuestionBrowserWithTheServerDownSaysSoInsteadOfAMissingPicture) {
    manage = std::make_unique<frmManage>();
    manage->resize(manage->minimumSize());
    manage->show();
    manage->Form_Load();
    QApplication::processEvents();
    auto click = [](QListWidget* list) {
        ASSERT_GT(list->count(), 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
    };
    click(manage->lstTopics);
    click(manage->lstSubtopics);
    ASSERT_EQ(manage->lblQuestionCount->text().toStdString(), "1 of 6");
    EXPECT_FALSE(manage->imgQuestion->pixmap().isNull());
    EXPECT_TRUE(dialogs->Messages().empty());
    server->Stop();
    manage->cmdRight->click();
    ExpectOnlyServerFailures();
    EXPECT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(manage->lblQuestionCount->text().toStdString(), "2 of 6");
}
