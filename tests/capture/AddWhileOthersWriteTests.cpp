// The manage window on a shared bank while a question is being added: another teacher's change
// waits until the add-question window closes, then shows.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "CaptureTestSupport.h"
#include "EngineBank.h"
#include "ScriptedDialogs.h"
#include "capture/frmAddNewQuestion.h"
#include "manage/frmManage.h"
#include "store/BankWrites.h"
#include "store/modMain.h"

namespace {

// Runs one scenario in which the click on cmdAddNewQuestion leads to a scripted handler that
// writes to the database mid-dialog, and its recorded results are checked after the click returns.
// Within keeps Qt events running while it polls, for at most ten seconds.
bool Within(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

}  // namespace

TEST(AddWhileOthersWrite, AnotherTeachersChangeWaitsForTheAddQuestionWindow) {
    EngineBank bank("postgresql");
    ScriptedDialogs dialogs;
    const std::int32_t a = BankWrites::AddAssessment("Grade 5");
    const std::int32_t t = BankWrites::AddTopic(a, "Fractions");
    BankWrites::AddSubtopic(t, a, "Halves");
    InstallAddNewQuestionOpener();
    {
        frmManage manage;
        manage.show();
        manage.Form_Load();
        ASSERT_EQ(manage.cboAssessment->count(), 1);
        bool told = false;
        int whileOpen = -1;
        // A failed ASSERT here leaves only the lambda, so told stays false and whileOpen stays -1,
        // and the checks after the click fail too.
        dialogs.OnModal([&](QDialog& d) {
            ASSERT_NE(dynamic_cast<frmAddNewQuestion*>(&d), nullptr);
            bank.Exec("insert into Assessments (AssessmentName) values ('Grade 6')");
            // Either outcome ends the wait: a list that refreshed too early gives whileOpen 2 and
            // fails the later check at once, without a timeout.
            told = Within([&] { return manage.BankNewsWaiting() || manage.cboAssessment->count() == 2; });
            whileOpen = manage.cboAssessment->count();
            d.findChild<QPushButton*>("cmdCancel")->click();
        });
        manage.cmdAddNewQuestion->click();
        EXPECT_TRUE(told) << "the change was told";
        EXPECT_EQ(whileOpen, 1) << "and waited while the question was being added";
        EXPECT_TRUE(Within([&] { return manage.cboAssessment->count() == 2; })) << "it shows once the window closed";
        EXPECT_EQ(manage.cboAssessment->currentText().toStdString(), "Grade 5");
    }
    // The opener is static, so it would outlast this test; manage is already destroyed here.
    frmManage::AddQuestionOpener = nullptr;
    modMain::ResetState();
}
