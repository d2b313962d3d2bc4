// The manage window on a bank that others change too, on both engines: what the browser says of
// who added and changed a question, the lists following another writer's change at a quiet
// moment (a server tells of it; the program folder's store does not), and a save that would
// overwrite a change made since the question was shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "EngineBank.h"
#include "ScriptedDialogs.h"
#include "manage/frmEditQuestion.h"
#include "manage/frmManage.h"
#include "store/BankWrites.h"
#include "store/PictureStore.h"
#include "store/StoreConnection.h"
#include "store/modMain.h"

using namespace modMain;

namespace {

// Makes a small one-colour JPEG in memory. The seed picks the hue: 1 gives 53, 2 gives 106, 3
// gives 159, so the fixture's pictures differ; the remainder keeps a larger seed inside the 0 to
// 359 that fromHsv accepts, as 7 gives 371 and then 11.
std::string Jpeg(int seed) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 53) % 360, 200, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes.toStdString();
}

// Cuts the user name out of a connection address: "user=anna&x=1" gives "anna". The address must
// contain "user=". When no '&' follows, find returns npos and substr stops at the end of the text,
// so a name in last place comes out whole.
std::string RoleOf(const std::string& url) {
    const auto at = url.find("user=") + 5;
    return url.substr(at, url.find('&', at) - at);
}

std::vector<std::string> Texts(const QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
    return out;
}

std::vector<std::string> Texts(const QComboBox* box) {
    std::vector<std::string> out;
    for (int i = 0; i < box->count(); ++i) out.push_back(box->itemText(i).toStdString());
    return out;
}

// Gives an empty string when nothing is selected, so a lost selection shows up as a failed
// comparison with the expected name.
std::string Selected(const QListWidget* list) {
    const auto items = list->selectedItems();
    return items.isEmpty() ? std::string() : items.first()->text().toStdString();
}

// Lets the event loop run until `done` holds, for at most ten seconds.
bool Within(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

// One assessment "Algebra" (topic "Equations" with subtopics "Linear" and "Quadratic") and a
// second "Geometry"; three questions in "Linear", each with its picture; the manage window
// loaded on it as the program opens it.
class SharedManage : public ::testing::TestWithParam<std::string> {
protected:
    // The bank member already exists when this runs, so these writes go to the engine under test.
    // Each picture is written under the number AddQuestion has just returned, and that number is
    // kept in questions, where index 0 holds "x = 1".
    void SetUp() override {
        algebra = BankWrites::AddAssessment("Algebra");
        BankWrites::AddAssessment("Geometry");
        equations = BankWrites::AddTopic(algebra, "Equations");
        linear = BankWrites::AddSubtopic(equations, algebra, "Linear");
        quadratic = BankWrites::AddSubtopic(equations, algebra, "Quadratic");
        for (int i = 1; i <= 3; ++i) {
            questions.push_back(BankWrites::AddQuestion({equations, linear, algebra, "x = " + std::to_string(i)}));
            Pictures().Write(questions.back(), Jpeg(i));
        }
        // This is not a member of the fixture, so a value from an earlier test would outlast it.
        // Tests that click "Equations" straight after Open rely on the window coming up on
        // Algebra.
        LastAssessmentNum = 0;
    }
    // The window goes first, while the state it works on is still in place; only then is that
    // state reset for the next test.
    void TearDown() override {
        form.reset();
        ResetState();
    }

    // Form_Load is called by hand after show, so the lists are filled by the time Open returns and
    // a test can click in them at once.
    void Open() {
        form = std::make_unique<frmManage>();
        form->resize(1100, 500);
        form->show();
        form->Form_Load();
    }
    // Selects the first entry with this text, dropping any other selection. A missing entry is
    // recorded as a failure but does not stop the test, so the checks after it still run.
    void Click(QListWidget* list, const std::string& text) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().toStdString() == text) {
                list->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
                return;
            }
        ADD_FAILURE() << "no entry " << text;
    }
    // Algebra, Equations, Linear, and the second question in the browser.
    void BrowseSecondQuestion() {
        // Setting an index that is already current emits no change signal, so the click handler is
        // called directly; the choice then takes effect even when Algebra was chosen before.
        form->cboAssessment->setCurrentIndex(0);
        form->cboAssessment_Click();
        Click(form->lstTopics, "Equations");
        Click(form->lstSubtopics, "Linear");
        form->cmdRight->click();
        // A failed ASSERT in a helper leaves only the helper; the test that called it goes on.
        ASSERT_EQ(form->lblQuestionCount->text().toStdString(), "2 of 3");
    }
    // Shows the question as the teacher reaches it: the assessment chosen again (the lists as the
    // bank holds them now), its topic and subtopic clicked, paged to.
    void ShowQuestion(std::int32_t q) {
        form->cboAssessment->setCurrentIndex(0);
        form->cboAssessment_Click();
        Click(form->lstTopics, "Equations");
        Click(form->lstSubtopics, "Linear");
        // Positions count from 1. For questions[2] the browser starts at 1 and pages right twice,
        // to 3. The loop also ends when the right button goes dark at the last question, and the
        // check below then reports that the question was not reached.
        while (BrowsePosition >= 1 && DeckQuestionList[BrowsePosition].SOLIndex != q && form->cmdRight->isEnabled())
            form->cmdRight->click();
        ASSERT_EQ(DeckQuestionList[BrowsePosition].SOLIndex, q);
    }
    // Reads the bank itself, not the window, so it tells what was really stored.
    std::string Answer(std::int32_t q) const {
        return bank.Scalar("select Answer from Questions where SOLIndex = " + std::to_string(q));
    }

    // Members are built in this order and destroyed in reverse: the bank is there before the
    // dialogs and the window, and outlives both.
    EngineBank bank{GetParam()};
    ScriptedDialogs dialogs;
    std::unique_ptr<frmManage> form;
    std::int32_t algebra = 0, equations = 0, linear = 0, quadratic = 0;
    std::vector<std::int32_t> questions;
};

// A suite name of its own lets the tests that need a server's news run on PostgreSQL only, with
// the same setup as SharedManage.
class SharedManageOnServer : public SharedManage {};

}  // namespace

// The parameter itself becomes the last part of the test's name. GoogleTest accepts only letters,
// digits and underscores there, and each name once.
INSTANTIATE_TEST_SUITE_P(Engines, SharedManage, ::testing::ValuesIn(EngineNames()),
                         [](const auto& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Server, SharedManageOnServer, ::testing::Values(std::string("postgresql")),
                         [](const auto& info) { return info.param; });

// One question is added and then changed, on a server by two different roles, so a label that
// mixed up the two writers would show the wrong name.
TEST_P(SharedManage, TheBrowserSaysWhoAddedAQuestionAndWhoChangedItLast) {
    std::string anna, ben;
    std::int32_t q = 0;
    if (bank.OnServer()) {
        const std::string annaUrl = bank.AddressAsNewMemberOf("quizloom_writer");
        const std::string benUrl = bank.AddressAsNewMemberOf("quizloom_writer");
        anna = RoleOf(annaUrl);
        ben = RoleOf(benUrl);
        // Moves the program's own connection to the first writer, so that the add is recorded
        // under that role; the second OpenStoreAt does the same for the change. The window later
        // opens over the second writer's connection.
        OpenStoreAt(annaUrl);
        q = BankWrites::AddQuestion({equations, quadratic, algebra, "x = 4"});
        Pictures().Write(q, Jpeg(4));
        OpenStoreAt(benUrl);
        BankWrites::UpdateQuestion(q, equations, quadratic, "x = 4 or x = -4");
    } else {
        q = BankWrites::AddQuestion({equations, quadratic, algebra, "x = 4"});
        Pictures().Write(q, Jpeg(4));
        BankWrites::UpdateQuestion(q, equations, quadratic, "x = 4 or x = -4");
    }
    Open();
    Click(form->lstTopics, "Equations");
    Click(form->lstSubtopics, "Quadratic");
    ASSERT_EQ(DeckQuestionList.UBound(), 1);
    if (!bank.OnServer()) {
        // The program folder's store keeps no record: nothing is said.
        EXPECT_TRUE(form->lblAdded->isHidden());
        // isHidden is about the label itself, whereas isVisible would also be false merely because
        // a parent is not on show.
        EXPECT_TRUE(form->lblChanged->isHidden());
        return;
    }
    // As the record has it, in the teacher's own time.
    const auto local = [&](const std::string& action) {
        // The time is fetched as UTC text with a literal T and Z, so Qt::ISODate reads it as UTC
        // before it is turned into local time. Two hours ahead of UTC, 10:30:45 becomes 12:30; the
        // seconds are dropped, as in the label.
        const std::string at = bank.Scalar(
            "select to_char(ChangedAt at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"') from ChangeHistory "
            "where TableName = 'questions' and RowKey = " + std::to_string(q) + " and Action = '" + action + "'");
        return QDateTime::fromString(QString::fromStdString(at), Qt::ISODate).toLocalTime().toString("yyyy-MM-dd HH:mm").toStdString();
    };
    EXPECT_TRUE(form->lblAdded->isVisible());
    EXPECT_EQ(form->lblAdded->text().toStdString(), "Added by " + anna + " on " + local("add"));
    EXPECT_TRUE(form->lblChanged->isVisible());
    EXPECT_EQ(form->lblChanged->text().toStdString(), "Changed by " + ben + " on " + local("change"));

    // A question nobody changed since it was added says only who added it.
    Click(form->lstSubtopics, "Linear");
    EXPECT_TRUE(form->lblAdded->isVisible());
    // rfind with position 0 can match only at the start, so this checks how the text begins and
    // leaves the time open. The fixture added these questions over the bank's own address, hence
    // that role.
    EXPECT_EQ(form->lblAdded->text().toStdString().rfind("Added by " + RoleOf(bank.Address()) + " on ", 0), 0u)
        << form->lblAdded->text().toStdString();
    EXPECT_TRUE(form->lblChanged->isHidden());
}

TEST_P(SharedManage, ASaveOverAChangeMadeSinceTheQuestionWasShownIsRefused) {
    Open();
    // Another writer changes the question on show while the teacher edits it: its answer, its
    // subtopic, or hides it.
    const struct Case {
        // Each case has a question of its own, so the change made in one does not disturb the
        // next. Moving questions[1] to "Quadratic" still leaves questions[2] to be found under
        // "Linear".
        std::int32_t question;
        std::string change;
        const char* message;
        const char* kept;  // the row as the bank keeps it: subtopic|answer|available
    } cases[] = {
        {questions[0], "update Questions set Answer = 'theirs'", BankWrites::ChangedMeanwhileMessage,
         "L|theirs|1"},
        {questions[1], "update Questions set SubtopicNum = " + std::to_string(quadratic),
         BankWrites::ChangedMeanwhileMessage, "Q|x = 2|1"},
        {questions[2], "update Questions set Available = false", BankWrites::HiddenMeanwhileMessage, "L|x = 3|0"},
    };
    // Packs the stored row into one text to compare: after the second case questions[1] reads "Q|x
    // = 2|1". A subtopic other than "Linear" counts as Q.
    const auto row = [&](std::int32_t q) {
        std::string r = bank.Scalar("select SubtopicNum from Questions where SOLIndex = " + std::to_string(q)) ==
                                std::to_string(linear)
                            ? "L"
                            : "Q";
        return r + "|" + Answer(q) + "|" +
               bank.Scalar("select Available from Questions where SOLIndex = " + std::to_string(q));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        ShowQuestion(c.question);
        dialogs.ClearMessages();
        bool stayed = false;
        std::string left;
        // The steps are handed over beforehand because the click on cmdEditQuestion does not
        // return until the dialog closes. They run while it is open, and their results are kept in
        // stayed and left for the checks afterwards.
        dialogs.OnModal([&](QDialog& d) {
            auto& edit = dynamic_cast<frmEditQuestion&>(d);
            // The row changes only after the dialog has opened, so the dialog holds the older
            // values when Save is clicked. The statement goes straight to the bank, past the
            // window.
            bank.Exec(c.change + " where SOLIndex = " + std::to_string(c.question));
            edit.txtAnswer->setText("mine");
            dialogs.AnswerYes();
            edit.cmdSave->click();
            // Both values are read before Cancel, which closes the dialog and lets the click on
            // cmdEditQuestion return.
            stayed = edit.isVisible() && edit.result() != QDialog::Accepted;
            left = edit.txtAnswer->text().toStdString();
            edit.cmdCancel->click();
        });
        form->cmdEditQuestion->click();
        EXPECT_TRUE(stayed) << "the dialog stays open";
        EXPECT_EQ(left, "mine") << "with the teacher's edit in it";
        EXPECT_FALSE(QuestionSaved);
        ASSERT_FALSE(dialogs.Messages().empty());
        // Only the last message is compared, so one that came earlier in the save does not matter.
        EXPECT_EQ(dialogs.Messages().back(), (RecordedMessage{c.message, "Save Error", MsgButtons::OK}));
        EXPECT_EQ(row(c.question), c.kept) << "nothing overwritten";
    }
    EXPECT_EQ(bank.Scalar("select count(*) from Questions where Answer = 'mine'"), "0");

    // Shown as it is now and unchanged since: saved as ever.
    ShowQuestion(questions[0]);
    dialogs.ClearMessages();
    // The same steps without a change in between. Finding "theirs" in the field first shows that
    // the dialog works from the row as it now stands, which is what lets this save through.
    dialogs.OnModal([&](QDialog& d) {
        auto& edit = dynamic_cast<frmEditQuestion&>(d);
        EXPECT_EQ(edit.txtAnswer->text().toStdString(), "theirs");
        edit.txtAnswer->setText("x = one");
        dialogs.AnswerYes();
        edit.cmdSave->click();
    });
    form->cmdEditQuestion->click();
    EXPECT_TRUE(QuestionSaved);
    EXPECT_EQ(row(questions[0]), "L|x = one|1");
}

TEST_P(SharedManageOnServer, AnotherWritersChangeShowsAtOnceKeepingWhatIsOnShow) {
    Open();
    BrowseSecondQuestion();
    // The question is remembered by its number, because the position alone would not show whether
    // the same question is still on show after the lists are filled again.
    const std::int32_t shown = DeckQuestionList[BrowsePosition].SOLIndex;
    // Another teacher adds an assessment and a question of the subtopic on show.
    bank.Exec("insert into Assessments (AssessmentName) values ('Chemistry')");
    bank.Exec("insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum) values (" + std::to_string(equations) +
              ", " + std::to_string(linear) + ", 'x = 0', " + std::to_string(algebra) + ")");
    // Waiting runs the event loop, which the window needs to take in the news. Two assessments and
    // the new one make 3; the questions are waited for separately below, going from 3 to 4.
    ASSERT_TRUE(Within([&] { return form->cboAssessment->count() == 3; })) << "the list follows";
    EXPECT_EQ(Texts(form->cboAssessment), (std::vector<std::string>{"Algebra", "Geometry", "Chemistry"}));
    ASSERT_TRUE(Within([&] { return DeckQuestionList.UBound() == 4; }));
    EXPECT_EQ(form->cboAssessment->currentText().toStdString(), "Algebra");
    EXPECT_EQ(Selected(form->lstTopics), "Equations");
    EXPECT_EQ(Selected(form->lstSubtopics), "Linear");
    EXPECT_EQ(DeckQuestionList[BrowsePosition].SOLIndex, shown);
    EXPECT_EQ(form->lblQuestionCount->text().toStdString(), "2 of 4");
    EXPECT_TRUE(dialogs.Messages().empty());
}

// News that arrives during an edit must be held back, leaving the lists and the counter alone, and
// then be shown without a further click once the dialog has closed.
TEST_P(SharedManageOnServer, NewsWaitsWhileAQuestionIsEdited) {
    Open();
    BrowseSecondQuestion();
    std::vector<std::string> whileOpen;
    bool told = false;
    dialogs.OnModal([&](QDialog& d) {
        bank.Exec("insert into Assessments (AssessmentName) values ('Chemistry')");
        bank.Exec("insert into Topics (Topic, AssessmentNum) values ('Inequalities', " + std::to_string(algebra) + ")");
        // Told: waiting for the dialog to close, or (wrongly) shown at once.
        told = Within([&] { return form->BankNewsWaiting() || form->cboAssessment->count() == 3; });
        // A snapshot taken with the dialog still open: the assessments, then the number of topics,
        // then the counter. Unchanged lists give "Algebra", "Geometry", "1", "2 of 3".
        whileOpen = Texts(form->cboAssessment);
        whileOpen.push_back(std::to_string(form->lstTopics->count()));
        whileOpen.push_back(form->lblQuestionCount->text().toStdString());
        dynamic_cast<frmEditQuestion&>(d).cmdCancel->click();
    });
    form->cmdEditQuestion->click();
    // Checked only out here, since a failed ASSERT inside the callback would leave it before
    // Cancel and the dialog would stay open.
    ASSERT_TRUE(told) << "the change was told";
    EXPECT_EQ(whileOpen, (std::vector<std::string>{"Algebra", "Geometry", "1", "2 of 3"})) << "and waited";
    ASSERT_TRUE(Within([&] { return form->cboAssessment->count() == 3; })) << "it comes once the dialog closes";
    EXPECT_EQ(Texts(form->lstTopics), (std::vector<std::string>{"Equations", "Inequalities"}));
    EXPECT_EQ(Selected(form->lstTopics), "Equations");
    // The new assessment and topic do not touch the questions of "Linear", so the counter stays at
    // 2 of 3.
    EXPECT_EQ(form->lblQuestionCount->text().toStdString(), "2 of 3");
}

// A plain TEST under its own suite name, as GoogleTest does not let one suite mix fixtures; it
// therefore builds its bank, dialogs and window itself.
TEST(SharedManageOnFolder, NothingWatchesTheProgramFoldersStore) {
    EngineBank bank("sqlite");
    ScriptedDialogs dialogs;
    BankWrites::AddAssessment("Algebra");
    frmManage form;
    form.show();
    form.Form_Load();
    ExecSql(bank.Folder().Store(), "insert into Assessments (AssessmentName, Available) values ('Chemistry', 1)");
    // qWait keeps the event loop running for 1.2 seconds, so news that was on its way could reach
    // the window before the checks.
    QTest::qWait(1200);
    EXPECT_FALSE(form.BankNewsWaiting());
    EXPECT_EQ(form.cboAssessment->count(), 1) << "the lists stay as loaded, as ever";
    ResetState();
}
