// The manage window and its dialogs on a bank that may only be read (a server role of readers;
// on the program folder's store a connection that may only read): every change is refused with a
// plain message under the operation's own title, and nothing in the bank changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "store/BankWrites.h"
#include "EngineBank.h"
#include "store/PictureStore.h"
#include "ScriptedDialogs.h"
#include "store/StoreConnection.h"
#include "manage/frmEditQuestion.h"
#include "manage/frmManage.h"
#include "manage/frmNewInfo.h"
#include "store/modMain.h"

using namespace modMain;

namespace {

// Tries every change the manage window and its two dialogs offer on a bank opened for reading
// only, once for each engine name. SetUp must fill the bank while writing is still allowed; it
// then restricts the connection, records the row counts and loads the window. The test calls the
// handlers directly, compares the last recorded message with the expected refusal after each one,
// and finally compares the counts again.
class ReaderOn : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        a = BankWrites::AddAssessment("Grade 5");
        t = BankWrites::AddTopic(a, "Fractions");
        s = BankWrites::AddSubtopic(t, a, "Halves");
        empty = BankWrites::AddSubtopic(t, a, "Thirds");
        bare = BankWrites::AddTopic(a, "Bare");
        q = BankWrites::AddQuestion({t, s, a, "1/2"});
        Pictures().Write(q, "picture");
        // On a server the store is opened again as a member of the reader role. Otherwise SQLite's
        // query_only makes the connection already open refuse writes.
        if (bank.OnServer()) OpenStoreAt(bank.AddressAsNewMemberOf("quizloom_reader"));
        else Store().Execute("PRAGMA query_only = 1");
        before = Dump();
        form.show();
        form.Form_Load();
    }
    // The state in modMain outlives a test, so it is cleared before the next engine runs.
    void TearDown() override { ResetState(); }

    // Every row of the bank's tables, to show that nothing changed.
    std::string Dump() const {
        // Gives "count:available" for each table; with only the rows of SetUp that is
        // "1:1;2:2;2:2;1:1;".
        std::string out;
        for (const char* table : {"Assessments", "Topics", "Subtopics", "Questions"})
            out += bank.Scalar(std::string("select count(*) || ':' || sum(case when Available then 1 else 0 end) from ") + table) + ";";
        return out;
    }
    void Click(QListWidget* list, const std::string& text) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().toStdString() == text) list->setCurrentRow(i);
        if (list == form.lstTopics) form.lstTopics_Click();
        else form.lstSubtopics_Click();
    }
    RecordedMessage Refused(const char* title) const { return {BankWrites::RefusedMessage, title, MsgButtons::OK}; }
    // An empty message stands for none, so a missing refusal fails the comparison instead of
    // calling back() on an empty list.
    RecordedMessage Last() const { return dialogs.Messages().empty() ? RecordedMessage{} : dialogs.Messages().back(); }

    // Members are destroyed in reverse order, so the form goes before the dialogs and the bank it
    // works with.
    EngineBank bank{GetParam()};
    ScriptedDialogs dialogs;
    frmManage form;
    std::int32_t a = 0, t = 0, s = 0, empty = 0, bare = 0, q = 0;
    std::string before;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, ReaderOn, ::testing::ValuesIn(EngineNames()),
                         [](const auto& info) { return info.param; });

TEST_P(ReaderOn, EveryChangeInTheManageWindowIsRefusedInPlainWords) {
    ASSERT_EQ(form.lstTopics->count(), 2) << "a reader sees the bank";

    dialogs.AnswerInput("New assessment");
    form.cmdAddAssessment_Click();
    EXPECT_EQ(Last(), Refused("Error")) << "new assessment";

    dialogs.AnswerInput("New topic");
    form.cmdNewTopic_Click();
    EXPECT_EQ(Last(), Refused("Error")) << "new topic";

    Click(form.lstTopics, "Fractions");
    dialogs.AnswerInput("New subtopic");
    form.cmdNewSubtopic_Click();
    EXPECT_EQ(Last(), Refused("Error")) << "new subtopic";

    Click(form.lstTopics, "Fractions");
    Click(form.lstSubtopics, "Thirds");
    // A subtopic with questions would be refused for that reason, before the right to write
    // matters.
    ASSERT_EQ(SelectedQuestionCount, 0);
    dialogs.AnswerYes();
    form.cmdDeleteSubtopic_Click();
    EXPECT_EQ(Last(), Refused("Error")) << "delete subtopic";

    Click(form.lstTopics, "Bare");
    // Likewise, a topic with subtopics would be refused without reaching the store.
    ASSERT_EQ(form.lstSubtopics->count(), 0);
    dialogs.AnswerYes();
    form.cmdDeleteTopic_Click();
    EXPECT_EQ(Last(), Refused("Error")) << "delete topic";

    Click(form.lstTopics, "Fractions");
    Click(form.lstSubtopics, "Halves");
    // The deletion acts on the question shown, so one has to be open in the browser.
    ASSERT_EQ(BrowsePosition, 1);
    dialogs.AnswerYes();
    form.cmdDeleteQuestion_Click();
    EXPECT_EQ(Last(), Refused("Error")) << "delete question";

    {
        frmEditQuestion edit(ManageSelection{t, s}, &form);
        edit.txtAnswer->setText("changed");
        dialogs.AnswerYes();
        edit.cmdSave_Click();
        EXPECT_EQ(Last(), Refused("Save Error")) << "edit question";
        EXPECT_FALSE(QuestionSaved);
    }
    {
        // With false the dialog takes a topic and a subtopic together, so both fields are filled.
        NewInfoSubtopicOnly = false;
        frmNewInfo info(nullptr, &form);
        info.txtNewTopic->setText("Topic");
        info.txtNewSubtopic->setText("Subtopic");
        info.cmdSave_Click();
        EXPECT_EQ(Last(), Refused("Error")) << "new topic and subtopic";
        EXPECT_FALSE(NewInfoSaved);
    }

    dialogs.AnswerYes();
    form.cmdDeleteAssessment_Click();
    EXPECT_EQ(Last(), Refused("Error")) << "delete assessment";

    EXPECT_EQ(Dump(), before) << "nothing in the bank changed";
    // The dump holds only counts, so the text of the answer is checked by itself.
    EXPECT_EQ(bank.Scalar("select Answer from Questions"), "1/2");
}
