// The create window on a shared bank that another teacher changes while it is open: its lists
// follow at the next quiet moment, keeping the teacher's choices, and never while a review is
// open.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

#include "DeckFixtures.h"
#include "EngineBank.h"
#include "ScriptedDialogs.h"
#include "UserConfigFolder.h"
#include "deck/ui/frmMain.h"
#include "deck/ui/frmSelect.h"
#include "store/BankWrites.h"
#include "store/PictureStore.h"
#include "store/modMain.h"

using namespace modMain;

namespace {

bool Within(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

// "Math": topic "Fractions" with subtopics F1, F2, F3 and topic "Decimals" with D1; two questions
// in each subtopic, with pictures. The create window open on it.
class SharedCreateWindow : public ::testing::Test {
protected:
    UserConfigFolder config;
    EngineBank bank{"postgresql"};
    ScriptedDialogs dialogs;
    RecorderInstall recorder;
    std::unique_ptr<frmMain> window;
    std::int32_t math = 0, fractions = 0, decimals = 0;
    std::vector<std::int32_t> subtopics;

    void SetUp() override {
        math = BankWrites::AddAssessment("Math");
        fractions = BankWrites::AddTopic(math, "Fractions");
        decimals = BankWrites::AddTopic(math, "Decimals");
        for (const char* name : {"F1", "F2", "F3"}) subtopics.push_back(BankWrites::AddSubtopic(fractions, math, name));
        subtopics.push_back(BankWrites::AddSubtopic(decimals, math, "D1"));
        for (std::size_t s = 0; s < subtopics.size(); ++s)
            for (int i = 0; i < 2; ++i) AddQuestion(s < 3 ? fractions : decimals, subtopics[s]);
        window = std::make_unique<frmMain>();
        window->resize(1000, 700);
        window->show();
        window->Form_Load();
    }
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetState();
    }
    std::int32_t AddQuestion(std::int32_t topic, std::int32_t subtopic) {
        const std::int32_t q = BankWrites::AddQuestion({topic, subtopic, math, "answer"});
        const auto made = bank.Folder().Path() / "made.jpg";
        WriteTestJpeg(made, 48, 32, 0, 1, 1, q);
        Pictures().WriteFile(q, made);
        return q;
    }

    template <typename T>
    T* Find(const char* name) const {
        return window->findChild<T*>(name);
    }
    QListWidget* Topics() const { return Find<QListWidget>("lstTopics"); }
    QListWidget* Subtopics() const { return Find<QListWidget>("lstSubtopics"); }
    QComboBox* Assessments() const { return Find<QComboBox>("cboAssessment"); }
    static void ClickItem(QListWidget* list, int row) {
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    // The entries of a list, each with "+" when it is switched on.
    static std::vector<std::string> Shown(QListWidget* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back((list->item(i)->isSelected() ? "+" : "") + list->item(i)->text().toStdString());
        return out;
    }
    std::vector<std::string> AssessmentNames() const {
        std::vector<std::string> out;
        for (int i = 0; i < Assessments()->count(); ++i) out.push_back(Assessments()->itemText(i).toStdString());
        return out;
    }
    std::string Count() const { return Find<QLabel>("lblQuestionCount")->text().toStdString(); }
    // What a teacher sees of the window, for "nothing changed".
    std::vector<std::string> Everything() const {
        std::vector<std::string> all = AssessmentNames();
        for (QListWidget* list : {Topics(), Subtopics()})
            for (const std::string& e : Shown(list)) all.push_back(e);
        all.push_back(Count());
        all.push_back(Find<QLineEdit>("txtQuestions")->text().toStdString());
        return all;
    }
};

}  // namespace

TEST_F(SharedCreateWindow, AnotherTeachersChangesShowKeepingTheTeachersChoices) {
    ASSERT_EQ(Count(), "8");
    // The teacher switches Decimals off, focuses Fractions and switches F2 off.
    ClickItem(Topics(), 1);
    ClickItem(Topics(), 0);
    ClickItem(Topics(), 0);  // a second click on Fractions switches it on again, focused
    ASSERT_EQ(Shown(Topics()), (std::vector<std::string>{"+Fractions (3 of 3 topics)", "Decimals (1 of 1 topics)"}));
    ClickItem(Subtopics(), 1);
    ASSERT_EQ(Shown(Subtopics()), (std::vector<std::string>{"+F1", "F2", "+F3"}));
    ASSERT_EQ(Count(), "4");

    // Another teacher, on a connection of their own: a new assessment, a new topic of Math, a new
    // subtopic of Fractions and questions in it and in F2.
    const std::string n = std::to_string(math);
    bank.Exec("insert into Assessments (AssessmentName) values ('Science')");
    bank.Exec("insert into Topics (Topic, AssessmentNum) values ('Percent', " + n + ")");
    bank.Exec("insert into Subtopics (TopicID, Subtopic, AssessmentNum) values (" + std::to_string(fractions) + ", 'F4', " + n + ")");
    bank.Exec("insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum) select " + std::to_string(fractions) +
              ", SubtopicNum, 'new', " + n + " from Subtopics where Subtopic in ('F2', 'F4')");
    ASSERT_TRUE(Within([&] { return Assessments()->count() == 2; })) << "the list follows";
    EXPECT_EQ(AssessmentNames(), (std::vector<std::string>{"Math", "Science"}));
    ASSERT_TRUE(Within([&] { return Topics()->count() == 3; }));
    EXPECT_EQ(Assessments()->currentText().toStdString(), "Math");
    EXPECT_EQ(Shown(Topics()), (std::vector<std::string>{"+Fractions (3 of 4 topics)", "Decimals (1 of 1 topics)",
                                                         "+Percent (0 of 0 topics)"}));
    EXPECT_EQ(Topics()->currentRow(), 0) << "Fractions stays focused";
    EXPECT_EQ(Shown(Subtopics()), (std::vector<std::string>{"+F1", "F2", "+F3", "+F4"}));
    EXPECT_EQ(Count(), "5") << "F1, F3 and the new F4 question";
    EXPECT_EQ(Find<QLineEdit>("txtQuestions")->text().toStdString(), "5");
    EXPECT_TRUE(dialogs.Messages().empty());

    // A number the teacher typed stays as typed, the count itself too; one the window wrote
    // follows the count.
    QLineEdit* number = Find<QLineEdit>("txtQuestions");
    const auto type = [&](const char* text) {
        number->selectAll();
        QTest::keyClicks(number, text);
        ASSERT_EQ(number->text().toStdString(), text);
    };
    const auto anotherQuestion = [&] {
        bank.Exec("insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum) values (" +
                  std::to_string(fractions) + ", " + std::to_string(subtopics[0]) + ", 'more', " + n + ")");
    };
    type("2");
    bank.Exec("insert into Assessments (AssessmentName) values ('History')");
    ASSERT_TRUE(Within([&] { return Assessments()->count() == 3; }));
    EXPECT_EQ(number->text().toStdString(), "2");
    type("5");
    anotherQuestion();
    ASSERT_TRUE(Within([&] { return Count() == "6"; }));
    EXPECT_EQ(number->text().toStdString(), "5");
    // A click recounts and writes the count, as ever; from then on the box follows the bank.
    ClickItem(Subtopics(), 1);
    ClickItem(Subtopics(), 1);
    ASSERT_EQ(number->text().toStdString(), "6");
    anotherQuestion();
    ASSERT_TRUE(Within([&] { return Count() == "7"; }));
    EXPECT_EQ(number->text().toStdString(), "7");
}

TEST_F(SharedCreateWindow, NothingChangesWhileAReviewIsOpenAndEverythingOnceItCloses) {
    Find<QRadioButton>("optSelectYes")->click();
    Find<QLineEdit>("txtQuestions")->setText("3");
    Find<QAbstractButton>("cmdCreate")->click();
    QPointer<frmSelect> review = window->ReviewWindow();
    ASSERT_TRUE(review);
    const std::vector<std::string> before = Everything();
    const std::int32_t drawn = DeckQuestionList.UBound();

    bank.Exec("insert into Assessments (AssessmentName) values ('Science')");
    bank.Exec("insert into Topics (Topic, AssessmentNum) values ('Percent', " + std::to_string(math) + ")");
    ASSERT_TRUE(Within([&] { return window->BankNewsWaiting() || Assessments()->count() == 2; })) << "told";
    QTest::qWait(1100);  // past the window's look for news that came meanwhile
    EXPECT_EQ(Everything(), before) << "the review's lists stay as they were";
    EXPECT_EQ(DeckQuestionList.UBound(), drawn);

    review->findChild<QAbstractButton*>("cmdCancel")->click();
    ASSERT_TRUE(Within([&] { return Assessments()->count() == 2; })) << "and follow once it closed";
    EXPECT_EQ(Topics()->count(), 3);
    EXPECT_EQ(Assessments()->currentText().toStdString(), "Math");
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(SharedCreateWindow, AnAssessmentHiddenByAnotherTeacherGivesWayToTheNext) {
    bank.Exec("insert into Assessments (AssessmentName) values ('Science')");
    ASSERT_TRUE(Within([&] { return Assessments()->count() == 2; }));
    bank.Exec("update Assessments set Available = false where AssessmentName = 'Math'");
    ASSERT_TRUE(Within([&] { return Assessments()->count() == 1; }));
    EXPECT_EQ(Assessments()->currentText().toStdString(), "Science");
    EXPECT_EQ(Topics()->count(), 0);
    EXPECT_EQ(Count(), "0");
    EXPECT_EQ(CurrentAssessmentNum, std::stoi(bank.Scalar("select AssessmentNum from Assessments where AssessmentName = 'Science'")));
}
