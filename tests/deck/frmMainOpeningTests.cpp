// The create window's opening states when the current assessment is gone or has nothing to
// offer, including the state the manage window leaves in the shared lists.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <filesystem>
#include <functional>
#include <cctype>
#include <set>
#include <tuple>

#include "DeckWindowFixture.h"
#include "manage/frmManage.h"
#include "store/CataloguePrefetch.h"
#include "store/StoreSession.h"

using namespace modMain;

namespace {

struct OpeningCase {
    const char* name;
    std::function<void(class frmMainOpeningTest&)> before;
    std::string assessment;              // text of the assessment box
    std::vector<std::string> topics;     // entries of the topic list
    std::string count;                   // "Questions Selected:" count
    std::set<std::string> deckPictures;  // empty: "Create PowerPoint" refuses
};

// Each case opens the window by itself, and again after the catalogue was read ahead as the
// program's start-up reads it.
class frmMainOpeningTest : public DeckWindowTest, public ::testing::WithParamInterface<std::tuple<OpeningCase, bool>> {
public:
    using DeckWindowTest::folder;
    std::string Label(const char* name) const { return Find<QLabel>(name)->text().toStdString(); }
    std::string Number() const { return Find<QLineEdit>("txtQuestions")->text().toStdString(); }

    // A manage session as the teacher has it: browse Math > Fractions > F1 (questions 1 and 6),
    // optionally delete assessments through the window, then leave it.
    void ManageSession(const std::vector<std::string>& deleteNames) {
        frmManage m;
        m.resize(1000, 700);
        m.show();
        m.Form_Load();
        auto browse = [&] {
            m.lstTopics->setCurrentRow(0);   // Fractions
            m.lstSubtopics->setCurrentRow(0);  // F1
        };
        browse();
        ASSERT_EQ(SelectedQuestionCount, 2);
        for (const std::string& name : deleteNames) {
            const int index = m.cboAssessment->findText(QString::fromStdString(name));
            ASSERT_GE(index, 0) << name;
            m.cboAssessment->setCurrentIndex(index);
            m.cboAssessment_Click();
            if (name == "Math") browse();  // the browser is full when its assessment goes
            dialogs->AnswerYes();
            m.cmdDeleteAssessment_Click();
        }
        m.Form_Unload();
        dialogs->ClearMessages();
    }
};

void PrintTo(const std::tuple<OpeningCase, bool>& p, std::ostream* os) {
    *os << std::get<0>(p).name << (std::get<1>(p) ? ", read ahead" : "");
}

}  // namespace

std::vector<OpeningCase> OpeningCases() {
    auto hideAll = [](frmMainOpeningTest& t) { ExecSql(t.folder.Store(), "update Assessments set Available = 0"); };
    std::set<std::string> math;
    for (int i = 1; i <= 10; ++i) math.insert(std::to_string(i) + ".jpg");
    return {
        {"no assessment", hideAll, "", {}, "0", {}},
        {"no assessment left, all deleted in the manage window",
         [](frmMainOpeningTest& t) { t.ManageSession({"Science", "Math"}); }, "", {}, "0", {}},
        {"manage window's lists left for an assessment hidden afterwards, none left",
         [hideAll](frmMainOpeningTest& t) {
             t.ManageSession({});
             hideAll(t);
         },
         "", {}, "0", {}},
        {"remembered assessment removed",
         [](frmMainOpeningTest& t) {
             t.ManageSession({"Science"});
             ExecSql(t.folder.Store(), "update History set LastID = 2");
         },
         "Math", {"Fractions (5 of 5 topics)", "Decimals (1 of 1 topics)"}, "10", math},
        // Science keeps one question whose topic was deleted: it loads, and is never eligible.
        // Nothing is remembered, so the first assessment is taken without a click on it.
        {"first assessment without topics, after the manage window",
         [](frmMainOpeningTest& t) {
             ExecSql(t.folder.Store(), "update Topics set Available = 0 where AssessmentNum = 2");
             ExecSql(t.folder.Store(), "insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) "
                                       "values (3, 0, 'orphan', 2, 1)");
             WriteTestJpeg(Paths::NewPictureFile(11), 64, 48);
             t.ManageSession({});
             ExecSql(t.folder.Store(), "update Assessments set Available = 0 where AssessmentNum = 1");
             ExecSql(t.folder.Store(), "update History set LastID = 0");
         },
         "Science", {}, "0", {}},
        {"first assessment without topics, its questions' topics deleted in the manage window",
         [](frmMainOpeningTest& t) {
             ExecSql(t.folder.Store(), "insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) "
                                       "values (3, 0, 'orphan', 2, 1)");
             WriteTestJpeg(Paths::NewPictureFile(11), 64, 48);
             t.ManageSession({"Math"});
             ExecSql(t.folder.Store(), "update Topics set Available = 0 where AssessmentNum = 2");
             ExecSql(t.folder.Store(), "update History set LastID = 0");
         },
         "Science", {}, "0", {}},
        {"manage window's assessment hidden, another left",
         [](frmMainOpeningTest& t) {
             t.ManageSession({});
             ExecSql(t.folder.Store(), "update Assessments set Available = 0 where AssessmentNum = 1");
         },
         "Science", {"Cells (0 of 0 topics)"}, "0", {}},
    };
}

TEST_P(frmMainOpeningTest, frmMainOpeningState) {
    const auto& [c, readAhead] = GetParam();
    c.before(*this);
    const auto listings = QuestionListings();
    if (readAhead) {
        CataloguePrefetch::Start(folder.Store());
        CataloguePrefetch::Wait();
    }
    {
        QuestionListingCount own(Store().Handle());
        Open();
        // Taken when read ahead: the window's connection lists nothing.
        if (readAhead) {
            EXPECT_EQ(own.Count(), 0);
        }
    }
    // At most one listing in all, none with no assessment to open.
    EXPECT_EQ(QuestionListings() - listings, c.assessment.empty() ? 0 : 1);
    EXPECT_EQ(Find<QComboBox>("cboAssessment")->currentText().toStdString(), c.assessment);
    EXPECT_EQ(Texts(Topics()), c.topics);
    EXPECT_EQ(Label("lblQuestionCount"), c.count);
    EXPECT_EQ(Number(), c.count);
    if (c.deckPictures.empty()) {
        EXPECT_EQ(SelectedQuestionCount, 0);
        EXPECT_EQ(TopicList.UBound() == 0, c.topics.empty());
    }

    // Ask for two questions whatever the box shows, straight into a deck.
    Find<QRadioButton>("optSelectNo")->setChecked(true);
    Find<QLineEdit>("txtQuestions")->setText("2");
    const int built = recorder.Created();
    Click("cmdCreate");
    if (c.deckPictures.empty()) {
        EXPECT_EQ(dialogs->Messages(),
                  (std::vector<RecordedMessage>{{"There are no questions selected.", "No Questions", MsgButtons::OK}}));
        EXPECT_EQ(recorder.Created(), built);
    } else {
        EXPECT_TRUE(dialogs->Messages().empty());
        ASSERT_EQ(recorder.Created(), built + 1);
        std::size_t pictures = 0;
        for (const auto& s : recorder.Last()->Document().Slides)
            for (const auto& shape : s.Shapes)
                if (!shape.Picture.FileName.empty()) {
                    ++pictures;
                    EXPECT_EQ(c.deckPictures.count(std::filesystem::path(shape.Picture.FileName).filename().string()), 1u);
                }
        EXPECT_EQ(pictures, 2u);
    }
    window->Form_Unload();
}

INSTANTIATE_TEST_SUITE_P(Opening, frmMainOpeningTest,
                         ::testing::Combine(::testing::ValuesIn(OpeningCases()), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<OpeningCase, bool>>& info) {
                             std::string name;
                             for (const char* p = std::get<0>(info.param).name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name + (std::get<1>(info.param) ? "_read_ahead" : "");
                         });
