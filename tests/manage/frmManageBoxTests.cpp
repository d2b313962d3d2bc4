// The manage window's assessment box (only a choice in its list chooses; a long name shows its
// start), names of blanks alone, and windows that keep long names readable at every scale.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ManageFixture.h"
#include "WidgetFit.h"
#include "manage/frmEditQuestion.h"
#include "manage/frmNewInfo.h"
#include "store/modMain.h"

using namespace modMain;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class AssessmentBox : public ManageFixture {
protected:
    void SetUp() override {
        algebra = AddAssessment("Algebra");
        biology = AddAssessment("Biology");
        const auto equations = AddTopic(algebra, "Equations");
        AddSubtopic(algebra, equations, "Linear");
        AddTopic(biology, "Cells");
        SetLastID(algebra);
        OpenManage();
    }
    void TearDown() override { frmManage::AddQuestionOpener = nullptr; }
    QLineEdit* Field() const { return form->cboAssessment->lineEdit(); }
    void ExpectAlgebraShown() const {
        EXPECT_EQ(CurrentAssessmentNum, algebra);
        EXPECT_THAT(Entries(form->lstTopics), ElementsAre("Equations"));
        EXPECT_EQ(form->cboAssessment->currentIndex(), 0);
        EXPECT_EQ(form->cboAssessment->currentText().toStdString(), "Algebra");
    }
    std::int32_t algebra = 0, biology = 0;
};

enum class Finish { Return, LeaveTheField, OpenTheList };

}  // namespace

// Typing a name, whole or in part, and ending the typing in each way the box knows chooses
// nothing: the window stays on its assessment and the box shows that assessment again.
TEST_F(AssessmentBox, TypingAnAssessmentNameChoosesNothing) {
    const std::pair<const char*, Finish> cases[] = {
        {"Biology", Finish::Return}, {"Biology", Finish::LeaveTheField}, {"Bio", Finish::Return},
        {"biology", Finish::Return}, {"Biology", Finish::OpenTheList},
    };
    for (const auto& [typed, finish] : cases) {
        SCOPED_TRACE(typed);
        form->cboAssessment->setFocus();
        Field()->selectAll();
        QTest::keyClicks(Field(), typed);
        switch (finish) {
            case Finish::Return: QTest::keyClick(Field(), Qt::Key_Return); break;
            case Finish::LeaveTheField: form->lstTopics->setFocus(); break;
            case Finish::OpenTheList:
                form->cboAssessment->showPopup();
                QApplication::processEvents();
                form->cboAssessment->hidePopup();
                break;
        }
        QApplication::processEvents();
        ExpectAlgebraShown();
    }
    // What reloads the lists afterwards (a saved question) reloads the same assessment.
    frmManage::AddQuestionOpener = [](const ManageSelection&) { QuestionSaved = true; };
    form->cboAssessment->setFocus();
    Field()->selectAll();
    QTest::keyClicks(Field(), "Biology");
    QTest::keyClick(Field(), Qt::Key_Return);
    form->cmdAddNewQuestion->click();
    ExpectAlgebraShown();
}

TEST_F(AssessmentBox, AChoiceInTheListChooses) {
    ChooseAssessment(1);
    EXPECT_EQ(CurrentAssessmentNum, biology);
    EXPECT_THAT(Entries(form->lstTopics), ElementsAre("Cells"));
    EXPECT_EQ(form->cboAssessment->currentText().toStdString(), "Biology");
    // And with the keyboard's arrows.
    form->cboAssessment->setFocus();
    QTest::keyClick(form->cboAssessment, Qt::Key_Up);
    ExpectAlgebraShown();
}

// A name longer than the box shows its start, when the window opens and after a choice.
TEST_F(ManageFixture, ALongAssessmentNameShowsItsStart) {
    // Longer than the box, even widened into the room beside the hidden browser.
    const auto first = AddAssessment("Sample Bank: Arithmetic and Geography for the whole of Year 7 and every term, "
                                     "with the revision questions of Year 6 and the extension work of Year 8 too, "
                                     "for every class of the school and every teacher who takes them this year");
    AddAssessment("Second assessment with a name long enough to need scrolling in the box as well");
    SetLastID(first);
    OpenManage();
    QLineEdit* field = form->cboAssessment->lineEdit();
    ASSERT_GT(WidgetFit::TextWidth(field, field->text()), field->width());
    EXPECT_EQ(field->cursorPosition(), 0);
    ChooseAssessment(1);
    ASSERT_EQ(form->cboAssessment->currentIndex(), 1);
    EXPECT_EQ(field->cursorPosition(), 0);
    // Nothing remembered: the first name is shown as the box's text.
    SetLastID(0);
    OpenManage();
    EXPECT_EQ(form->cboAssessment->lineEdit()->cursorPosition(), 0);
}

// A name of blanks alone is no name: it gets the answer an empty name gets, nothing created and
// nothing shown. Names with text are kept as before: an assessment's as typed, others trimmed.
TEST_F(ManageFixture, NamesOfBlanksAloneCreateNothing) {
    const auto a = AddAssessment("Algebra");
    const auto t = AddTopic(a, "Equations");
    AddSubtopic(a, t, "Linear");
    OpenManage();
    ClickTopic("Equations");
    const std::string before = StoreDump();
    for (const char* blanks : {" ", "    ", "\t", " \t "}) {
        SCOPED_TRACE(testing::PrintToString(std::string(blanks)));
        dialogs.AnswerInput(blanks);
        form->cmdAddAssessment->click();
        dialogs.AnswerInput(blanks);
        form->cmdNewTopic->click();
        ClickTopic("Equations");
        dialogs.AnswerInput(blanks);
        form->cmdNewSubtopic->click();
    }
    EXPECT_EQ(StoreDump(), before);
    // Only the prompts were shown: no "successfully added." and no error.
    for (const auto& m : dialogs.Messages()) EXPECT_NE(m.text.find("Please enter the name"), std::string::npos) << m.text;
    EXPECT_EQ(dialogs.Messages().size(), 12u);
    EXPECT_THAT(Entries(form->cboAssessment), ElementsAre("Algebra"));

    dialogs.AnswerInput("  Geometry ");
    form->cmdAddAssessment->click();
    EXPECT_EQ(Scalar("select AssessmentName from Assessments where AssessmentNum = " +
                     std::to_string(CurrentAssessmentNum)),
              "  Geometry ");
    dialogs.AnswerInput("\tShapes\t");
    form->cmdNewTopic->click();
    EXPECT_EQ(Count("Topics", "Topic = 'Shapes'"), 1);
}

TEST_F(AlgebraFixture, NewInfoTakesBlanksAloneAsNoName) {
    CurrentAssessmentNum = a;
    ShowMessages(LoadCurrentAssessment());
    QComboBox addTopics;
    for (const auto& t : TopicList) addTopics.addItem(QString::fromStdString(t.Topic), t.TopicID);
    const std::string before = StoreDump();
    for (const auto& [topic, subtopic] : {std::pair{"\t", "Sub"}, {"Topic", "\t "}, {" \t", " "}}) {
        NewInfoSubtopicOnly = false;
        frmNewInfo dialog(&addTopics);
        dialogs.OnModal([topic = topic, subtopic = subtopic](QDialog& d) {
            auto& info = dynamic_cast<frmNewInfo&>(d);
            info.txtNewTopic->setText(topic);
            info.txtNewSubtopic->setText(subtopic);
            info.cmdSave->click();
            info.cmdCancel->click();
        });
        Dialogs().ShowModal(dialog);
        EXPECT_FALSE(NewInfoSaved);
    }
    EXPECT_EQ(StoreDump(), before);
    EXPECT_EQ(dialogs.Messages().size(), 3u);
    for (const auto& m : dialogs.Messages())
        EXPECT_EQ(m, Msg("You need to enter a topic and subtopic before saving.", "Save Error"));
}

// ---- Long names at every scale ----

namespace {

const char* kLongAssessment = "Sample Bank: Arithmetic and Geography for the whole of Year 7, all terms and revision";
const char* kLongTopic = "Arithmetic with whole numbers, fractions and decimals, first and second term";
const char* kLongSubtopic = "Addition of two- and three-digit numbers with and without carrying";

class ManageFit : public ManageFixture {
protected:
    void SetUp() override {
        a = AddAssessment(kLongAssessment);
        AddAssessment("Second assessment");
        topic = AddTopic(a, kLongTopic);
        subtopic = AddSubtopic(a, topic, kLongSubtopic);
        AddSubtopic(a, topic, "Subtraction");
        for (int i = 0; i < 3; ++i) WritePicture(AddQuestion(a, topic, subtopic, "Answer " + std::to_string(i)));
        SetLastID(a);
    }
    std::int32_t a = 0, topic = 0, subtopic = 0;
};

}  // namespace

TEST_F(ManageFit, ManageWindowWithItsBrowser) {
    OpenManage();
    WidgetFit::ExpectScaleTook(*form);
    ClickTopic(kLongTopic);
    ClickSubtopic(kLongSubtopic);
    ASSERT_TRUE(form->fraQuestions->isVisible());
    form->cmdRight->click();
    EXPECT_TRUE(WidgetFit::Fits(*form));
    // The lists say a whole name that does not fit.
    EXPECT_EQ(form->lstTopics->item(0)->toolTip().toStdString(), kLongTopic);
    EXPECT_EQ(form->cboAssessment->view()->model()->index(0, 0).data(Qt::ToolTipRole).toString().toStdString(),
              kLongAssessment);
}

TEST_F(ManageFit, EditQuestionDialog) {
    OpenManage();
    ClickTopic(kLongTopic);
    ClickSubtopic(kLongSubtopic);
    dialogs.OnModal([](QDialog& d) {
        WidgetFit::ExpectScaleTook(d);
        EXPECT_TRUE(WidgetFit::Fits(d));
        d.reject();
    });
    form->cmdEditQuestion->click();
}

TEST_F(ManageFit, NewTopicAndSubtopicDialogInBothModes) {
    CurrentAssessmentNum = a;
    ShowMessages(LoadCurrentAssessment());
    QComboBox addTopics;
    addTopics.addItem(kLongTopic, topic);
    for (bool subtopicOnly : {false, true}) {
        NewInfoSubtopicOnly = subtopicOnly;
        frmNewInfo dialog(&addTopics);
        dialogs.OnModal([subtopicOnly](QDialog& d) {
            auto& info = dynamic_cast<frmNewInfo&>(d);
            WidgetFit::ExpectScaleTook(d);
            EXPECT_TRUE(WidgetFit::Fits(d));
            // The topic taken from the add-question window shows its start.
            if (subtopicOnly) {
                EXPECT_EQ(info.txtNewTopic->cursorPosition(), 0);
                EXPECT_EQ(info.txtNewTopic->toolTip().toStdString(), kLongTopic);
            }
            info.cmdCancel->click();
        });
        Dialogs().ShowModal(dialog);
    }
}

// The same checks in a child process at 125 % and 150 % (QT_SCALE_FACTOR is read at start-up).
TEST(ManageFitScaled, At125And150Percent) {
    for (const char* scale : {"1.25", "1.5"}) {
        const auto run = WidgetFit::RunScaled("ManageFit.*", scale);
        EXPECT_EQ(run.exitCode, 0) << "at scale " << scale << ":\n" << run.output;
    }
}
