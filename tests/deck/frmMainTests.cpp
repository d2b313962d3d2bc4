#include <gtest/gtest.h>

#include <QComboBox>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

#include "DeckWindowFixture.h"
#include "store/CataloguePrefetch.h"
#include "store/StoreSession.h"
#include "LayoutCheck.h"
#include "deck/ui/PresentationViewer.h"

using namespace modMain;
namespace fs = std::filesystem;

// Tries the label, line edit and button types in turn and returns the text of the first that fits,
// so one call serves every kind of widget these tests read by name. A widget of another type, such
// as a combo box, yields an empty string, which is why the tests read currentText for
// cboAssessment.
std::string DeckWindowTest::Text(const char* name) const {
    QWidget* w = Find(name);
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
    return {};
}
// click() acts like a user's press: it runs the connected handlers before it returns, so the tests
// can check results on the next line, and it does nothing on a disabled button.
void DeckWindowTest::Click(const char* name) const { Find<QAbstractButton>(name)->click(); }

// The expected numbers rest on the fixture's store. Math has topic Fractions with subtopics F1
// (questions 1, 6), F2 (2, 7), F3 (3, 8), F4 (4) and F5 (5), and topic Decimals with D1 (9, 10).
// That makes eight and two questions, ten in all. Science has one topic, Cells, without subtopics
// or questions.
class frmMainTest : public DeckWindowTest {};

TEST_F(frmMainTest, frmMainCaptionsAndOpeningState) {
    Open();
    const std::pair<const char*, const char*> captions[] = {
        {"cmdSelectAllTopics", "Select All"}, {"cmdClearAllTopics", "Clear All"},
        {"cmdSelectAllSub", "Select All Subtopics"}, {"cmdSelectAllSubTopics", "Select All"},
        {"cmdClearAllSubTopics", "Clear All"}, {"optSelectYes", "Yes"}, {"optSelectNo", "No"},
        {"lblQuestionNum", "Number of  Questions:"}, {"cmdCreate", "Create PowerPoint"},
        {"lblMessage", "Questions Selected:"}};
    // Captions without their mnemonics' markers.
    for (const auto& [name, caption] : captions) EXPECT_EQ(QString::fromStdString(Text(name)).remove('&').toStdString(), caption) << name;
    for (const char* frame : {"fraAssessment", "fraTopics", "fraSubtopics", "fraOrder"}) Find(frame);
    for (const char* yes : {"optSelectYes", "optTopicYes", "optKeyYes"}) EXPECT_TRUE(Find<QRadioButton>(yes)->isChecked());
    EXPECT_TRUE(StartupDone);
    EXPECT_EQ(CurrentAssessmentNum, 1);
    EXPECT_EQ(Find<QComboBox>("cboAssessment")->currentText().toStdString(), "Math");
    EXPECT_EQ(Texts(Topics()), (std::vector<std::string>{"Fractions (5 of 5 topics)", "Decimals (1 of 1 topics)"}));
    EXPECT_EQ(States(Topics()), (std::vector<bool>{true, true}));
    EXPECT_EQ(Topics()->currentRow(), 0);
    EXPECT_EQ(Texts(Subtopics()), (std::vector<std::string>{"F1", "F2", "F3", "F4", "F5"}));
    EXPECT_EQ(Text("lblQuestionCount"), "10");
    EXPECT_EQ(Text("txtQuestions"), "10");
    const QFont f = Find<QLabel>("lblQuestionCount")->font();
    EXPECT_TRUE(f.bold());
    EXPECT_EQ(f.pointSize(), 24);
}

TEST_F(frmMainTest, frmMainCountedEntriesFollowSubtopicClicks) {
    Open();
    // Each click toggles one subtopic of the focused topic, Fractions, and leaves the others as
    // they are. Three of the five go off, so the topic's entry must read 2 of 5.
    for (int row : {0, 2, 4}) ClickItem(Subtopics(), row);  // F1, F3, F5 off
    EXPECT_EQ(Texts(Topics())[0], "Fractions (2 of 5 topics)");
    // Questions on F1 (1, 6), F3 (3, 8), F5 (5) are out: 10 - 5.
    EXPECT_EQ(Text("lblQuestionCount"), "5");
    EXPECT_EQ(SelectedQuestionCount, 5);
    // QuestionList counts from 1, so entries 1 and 2 here are questions 1 and 2. Question 1
    // belongs to F1, which is off, and question 2 to F2, which is still on.
    EXPECT_FALSE(QuestionList[1].Selected);
    EXPECT_TRUE(QuestionList[2].Selected);

    // A topic without subtopics in the other assessment.
    auto* combo = Find<QComboBox>("cboAssessment");
    // Setting the index from code does not emit the combo box's activated signal, the one a user's
    // choice gives, so the handler is called by hand on the next line with the same index.
    combo->setCurrentIndex(1);
    window->cboAssessment_Click(1);
    EXPECT_EQ(CurrentAssessmentNum, 2);
    EXPECT_EQ(Texts(Topics()), std::vector<std::string>{"Cells (0 of 0 topics)"});
    EXPECT_EQ(Text("txtQuestions"), "0");
}

// A topic name longer than its list is wide wraps onto further lines, so "(n of m topics)" shows
// without scrolling sideways; the entry's whole text is its tip too. The same for subtopics.
TEST_F(frmMainTest, frmMainLongNamesWrapInTheLists) {
    ExecSql(folder.Store(), "update Topics set Topic = 'Fractions: Operations With Unlike Denominators and Mixed "
                            "Numbers In Context, with Word Problems' where TopicID = 1");
    ExecSql(folder.Store(), "update Subtopics set Subtopic = 'Adding and Subtracting With Regrouping Across "
                            "Several Place Values and Estimating the Result' where SubtopicNum = 1");
    Open();
    QApplication::processEvents();
    for (QListWidget* list : {Topics(), Subtopics()}) {
        SCOPED_TRACE(list->objectName().toStdString());
        QListWidgetItem* item = list->item(0);
        ASSERT_NE(item, nullptr);
        const QFontMetrics metrics(list->font());
        ASSERT_GT(metrics.horizontalAdvance(item->text()), list->viewport()->width()) << "the name should be long";
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "the list scrolls sideways";
        const QRect shown = list->visualItemRect(item);
        EXPECT_LE(shown.right(), list->viewport()->rect().right());
        EXPECT_GE(shown.height(), 2 * metrics.lineSpacing()) << "the long entry is not wrapped";
        EXPECT_EQ(item->toolTip(), item->text());
    }
    EXPECT_TRUE(Topics()->item(0)->text().endsWith("(5 of 5 topics)"));
}

// Switching a topic off hides its questions from the count but keeps the choice among its
// subtopics. The entry text still counts the four chosen subtopics, and switching the topic on
// again brings back eight questions, not ten.
TEST_F(frmMainTest, frmMainTopicOffAndOnRestoresItsSubtopicChoice) {
    Open();
    ClickItem(Subtopics(), 1);  // F2 off: question 2 and 7 out
    EXPECT_EQ(SelectedQuestionCount, 8);
    ClickItem(Topics(), 0);     // Fractions off: all eight Fractions questions out
    EXPECT_FALSE(Topics()->item(0)->isSelected());
    // Only the two Decimals questions, 9 and 10, are left: the two of F2 were out already and the
    // other six Fractions questions leave with their topic.
    EXPECT_EQ(SelectedQuestionCount, 2);
    EXPECT_EQ(Texts(Topics())[0], "Fractions (4 of 5 topics)");
    ClickItem(Topics(), 0);     // on again: F2 is still off
    EXPECT_EQ(SelectedQuestionCount, 8);
    EXPECT_EQ(States(Subtopics()), (std::vector<bool>{true, false, true, true, true}));
    // A click on a topic both toggles it and moves the focus to it. With Decimals off and F2 off,
    // 10 - 2 - 2 = 6 questions remain, although D1 itself is still chosen in the list.
    ClickItem(Topics(), 1);     // Decimals off, and focused: its subtopic shows
    EXPECT_EQ(Texts(Subtopics()), std::vector<std::string>{"D1"});
    EXPECT_EQ(SelectedQuestionCount, 6);
}

// Walks through the buttons that act on whole lists and shows how far each one reaches: the topic
// pair switches topics, the SubTopics pair acts on the focused topic's subtopics, and
// cmdSelectAllSub acts on subtopics across topics.
TEST_F(frmMainTest, frmMainListButtons) {
    Open();
    Click("cmdClearAllTopics");
    EXPECT_EQ(States(Topics()), (std::vector<bool>{false, false}));
    EXPECT_EQ(Text("txtQuestions"), "0");
    Click("cmdSelectAllTopics");
    EXPECT_EQ(SelectedQuestionCount, 10);
    Click("cmdClearAllSubTopics");  // of the focused topic, Fractions
    EXPECT_EQ(Texts(Topics())[0], "Fractions (0 of 5 topics)");
    // The Fractions topic itself is still on, but none of its eight questions has a chosen
    // subtopic, so the two Decimals questions are what is left.
    EXPECT_EQ(SelectedQuestionCount, 2);
    Click("cmdSelectAllSubTopics");
    EXPECT_EQ(Texts(Topics())[0], "Fractions (5 of 5 topics)");
    EXPECT_EQ(SelectedQuestionCount, 10);
    // Select All Subtopics reaches the subtopics of every topic.
    ClickItem(Topics(), 1);
    // Two clicks on the same topic cancel each other as a toggle and leave the focus behind, which
    // is how a click can focus a topic without changing the selection.
    ClickItem(Topics(), 1);  // Decimals focused, still on
    ClickItem(Subtopics(), 0);  // D1 off
    ClickItem(Topics(), 0);
    ClickItem(Topics(), 0);  // Fractions focused again
    Click("cmdClearAllSubTopics");
    // D1 went off while Decimals had the focus, and now F1 to F5 are off as well, so both topics
    // are on and yet nothing is eligible. This is the starting point that shows whether the next
    // button reaches subtopics out of view.
    EXPECT_EQ(SelectedQuestionCount, 0);
    Click("cmdSelectAllSub");
    EXPECT_EQ(SelectedQuestionCount, 10);
    // The button also brings the focus back to the first topic, and both entries show full counts
    // again.
    EXPECT_EQ(Topics()->currentRow(), 0);
    EXPECT_EQ(Texts(Topics()), (std::vector<std::string>{"Fractions (5 of 5 topics)", "Decimals (1 of 1 topics)"}));
}

// A number typed by the user lasts only until the next recount. Switching F1 off removes questions
// 1 and 6, and the box then shows 10 - 2 = 8 in place of the typed 3.
TEST_F(frmMainTest, frmMainRecountOverwritesTheNumberBox) {
    Open();
    auto* box = Find<QLineEdit>("txtQuestions");
    box->clear();
    QTest::keyClicks(box, "3");
    EXPECT_EQ(Text("txtQuestions"), "3");
    ClickItem(Subtopics(), 0);
    EXPECT_EQ(Text("txtQuestions"), "8");
}

// Enter in the number box does what "Create PowerPoint" does: with "Select Questions" No, the deck
// of the number typed is built; a wrong number gets the button's message.
TEST_F(frmMainTest, frmMainEnterInTheNumberBoxCreates) {
    Open();
    Find<QRadioButton>("optSelectNo")->setChecked(true);
    auto* box = Find<QLineEdit>("txtQuestions");
    box->setFocus();
    box->setText("abc");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(dialogs->MessageTexts(), std::vector<std::string>{"Please enter a number for the number of questions."});
    EXPECT_EQ(recorder.Created(), 0);
    box->setText("3");
    QTest::keyClick(box, Qt::Key_Enter);  // the keypad's Enter too
    EXPECT_EQ(recorder.Created(), 1);
    EXPECT_EQ(RequestedQuestionCount, 3);
}

// One row of the number table: what is put into the box and either the refusal expected or the
// count accepted. The requested value of a refused row is not compared.
struct NumberCase {
    const char* text;
    const char* message;  // nullptr: accepted
    int requested;
};

// Runs texts through the box and the Create button with all ten questions eligible. Halves round
// to the even neighbour, so 3.5 asks for 4 and 2.5 for 2. A text that reads as a number but does
// not round to 1 through 10 gets the first refusal: 0.4 rounds to 0, and 11 is one too many. A
// text that is no plain decimal number, such as "0x5", "inf" or "3 4", gets the second.
TEST_F(frmMainTest, frmMainNumberParsingTable) {
    Open();
    // With optSelectNo on, the number in the box sets the size of the deck, so each accepted row
    // can be checked by the slides it yields.
    Find<QRadioButton>("optSelectNo")->setChecked(true);
    const NumberCase cases[] = {
        {"3.5", nullptr, 4}, {"2.5", nullptr, 2}, {" 4 ", nullptr, 4}, {"1e1", nullptr, 10}, {"10", nullptr, 10},
        {"0", "Invalid number of questions.", 0}, {"-1", "Invalid number of questions.", 0},
        {"0.4", "Invalid number of questions.", 0}, {"11", "Invalid number of questions.", 0},
        {"1e2", "Invalid number of questions.", 0}, {"99999999999", "Invalid number of questions.", 0},
        {"", "Please enter a number for the number of questions.", 0},
        {"abc", "Please enter a number for the number of questions.", 0},
        {"3 4", "Please enter a number for the number of questions.", 0},
        {"0x5", "Please enter a number for the number of questions.", 0},
        {"inf", "Please enter a number for the number of questions.", 0},
    };
    auto* box = Find<QLineEdit>("txtQuestions");
    for (const auto& c : cases) {
        // Messages, the requested count and the number of decks built carry over from one row to
        // the next, so each row clears or notes them first.
        dialogs->ClearMessages();
        // A value no row can produce. If it is still there after a refusal, the refused text did
        // not reach the global.
        RequestedQuestionCount = -7;
        const int built = recorder.Created();
        box->setText(c.text);
        Click("cmdCreate");
        if (c.message) {
            // Stops the test unless there is exactly one message, because the checks below read
            // element 0.
            ASSERT_EQ(dialogs->Messages().size(), 1u) << c.text;
            EXPECT_EQ(dialogs->Messages()[0].text, c.message) << c.text;
            EXPECT_EQ(dialogs->Messages()[0].title, "Error") << c.text;
            EXPECT_EQ(recorder.Created(), built) << c.text;
            EXPECT_EQ(RequestedQuestionCount, -7) << c.text;  // refusals change nothing
        } else {
            EXPECT_TRUE(dialogs->Messages().empty()) << c.text;
            EXPECT_EQ(RequestedQuestionCount, c.requested) << c.text;
            ASSERT_EQ(recorder.Created(), built + 1) << c.text;
            // The questions plus one key slide (two when 25 or more).
            EXPECT_EQ(recorder.Last()->Document().Slides.size(), static_cast<std::size_t>(c.requested + 1)) << c.text;
        }
    }
}

// With no topic on, the press is refused before a deck is begun. The message differs from those of
// the number table, although the recount has put 0 into the box.
TEST_F(frmMainTest, frmMainNoEligibleQuestionsRefused) {
    Open();
    Click("cmdClearAllTopics");
    Click("cmdCreate");
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].text, "There are no questions selected.");
    EXPECT_EQ(dialogs->Messages()[0].title, "No Questions");
    // No deck may be started for a refused press, so the recorder must not have seen one at all.
    EXPECT_EQ(recorder.Created(), 0);
}

// Asks for five of the eight Fractions questions with topic captions and the key switched off,
// which leaves one slide per question and nothing else to count. Since the sample is random, the
// test checks its size, its origin and its lack of repeats, not which questions came out.
TEST_F(frmMainTest, frmMainBuildsARandomSampleOfTheEligible) {
    Open();
    ClickItem(Topics(), 1);  // Decimals off: questions 9, 10 out
    Find<QRadioButton>("optSelectNo")->setChecked(true);
    Find<QRadioButton>("optKeyNo")->setChecked(true);
    Find<QRadioButton>("optTopicNo")->setChecked(true);
    Find<QLineEdit>("txtQuestions")->setText("5");
    Click("cmdCreate");
    const auto& slides = recorder.Last()->Document().Slides;
    ASSERT_EQ(slides.size(), 5u);
    std::set<std::string> pictures;
    for (const auto& s : slides) {
        // Stops before Shapes[1] is read if a slide has another make-up. The picture is the second
        // shape, and its file name carries the question's number.
        ASSERT_EQ(s.Shapes.size(), 2u);  // no caption
        const std::string file = std::filesystem::path(s.Shapes[1].Picture.FileName).filename().string();
        EXPECT_TRUE(file != "9.jpg" && file != "10.jpg") << file;
        pictures.insert(file);
    }
    // The set drops repeated names, so five entries from five slides mean that no question was
    // drawn twice.
    EXPECT_EQ(pictures.size(), 5u);
    // DeckQuestionList holds the whole eligible pool of eight, counted from 1, rather than the
    // five questions that were drawn from it.
    EXPECT_EQ(DeckQuestionList.UBound(), 8);
    EXPECT_TRUE(window->isEnabled());  // the window stays open and usable
}

// The inserted assessment gets number 3, after Math and Science, and is marked as not available. A
// remembered number that points to it must lead to the first assessment, with lists and counts as
// complete as in a normal opening.
TEST_F(frmMainTest, frmMainHistoryPointingToARemovedAssessment) {
    ExecSql(folder.Store(), "insert into Assessments (AssessmentName, Available) values ('Gone', 0)");
    ExecSql(folder.Store(), "update History set LastID = 3");
    Open();
    EXPECT_EQ(Find<QComboBox>("cboAssessment")->currentText().toStdString(), "Math");
    EXPECT_EQ(CurrentAssessmentNum, 1);
    EXPECT_EQ(Topics()->count(), 2);
    EXPECT_EQ(SelectedQuestionCount, 10);
}

// Checks both halves of the memory: the opening follows LastID, here 2 for Science, and
// Form_Unload writes the number of the assessment shown at closing, here 1 for Math.
TEST_F(frmMainTest, frmMainRemembersTheAssessmentOnClosing) {
    ExecSql(folder.Store(), "update History set LastID = 2");
    Open();
    EXPECT_EQ(CurrentAssessmentNum, 2);
    EXPECT_EQ(Find<QComboBox>("cboAssessment")->currentText().toStdString(), "Science");
    auto* combo = Find<QComboBox>("cboAssessment");
    combo->setCurrentIndex(0);
    // Called directly because setCurrentIndex alone does not emit activated. After it the topic
    // list must be that of Math, with two entries.
    window->cboAssessment_Click(0);
    EXPECT_EQ(Topics()->count(), 2);
    window->Form_Unload();
    EXPECT_EQ(QueryScalar(folder.Store(), "select LastID from History"), "1");
}

// The written deck is handed to the viewer command with its path; a viewer that cannot start
// leads to a message that says where the file is.
TEST(frmMainViewer, frmMainViewerCommandReceivesTheFile) {
    TestFolder folder(true, false);
    const std::filesystem::path copy = folder.Path() / "seen.pptx";
    // The viewer set below is a shell command that copies its argument to this path. For sh -c,
    // the first word after the command string becomes $0, so a deck path appended to the command
    // is what cp takes as its source. The copy appears only if the path was handed over.
    const std::string marker = copy.string();
    ScriptedDialogs dialogs;
    ::setenv("QUIZLOOM_VIEWER", ("sh -c \"cp $0 " + marker + "\"").c_str(), 1);
    const std::filesystem::path deck = folder.Path() / "deck.pptx";
    std::ofstream(deck) << "deck";
    OpenPresentation(deck);
    // The viewer may still be running when OpenPresentation returns, so the test polls for the
    // copy, for at most 100 x 20 ms, two seconds, and goes on as soon as it is there.
    for (int i = 0; i < 100 && !std::filesystem::exists(copy); ++i) QTest::qWait(20);
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_TRUE(dialogs.Messages().empty());

    ::setenv("QUIZLOOM_VIEWER", "/nonexistent/viewer", 1);
    OpenPresentation(deck);
    ::setenv("QUIZLOOM_VIEWER", "none", 1);
    // By now the variable is back to none, so a stop here does not leave the broken viewer to
    // later tests. The check follows without waiting: the message about a viewer that cannot start
    // must be recorded by the time OpenPresentation returns.
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].title, "Presentation Saved");
    EXPECT_NE(dialogs.Messages()[0].text.find(deck.string()), std::string::npos);
}

// QUIZLOOM_VIEWER=none only saves the deck, and says where.
TEST(frmMainViewer, frmMainViewerNoneSaysWhereTheDeckIs) {
    TestFolder folder(true, false);
    ScriptedDialogs dialogs;
    ::setenv("QUIZLOOM_VIEWER", "none", 1);
    // The test writes no file here. The message is built from the path, spaces and folder
    // included, and must match as a whole.
    const std::filesystem::path deck = folder.Path() / "Presentations" / "Quiz 2024-01-02 03-04-05.pptx";
    OpenPresentation(deck);
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{
                                      {"The presentation has been saved as " + deck.string() + ".", "Presentation Saved"}}));
}

// Without a viewer of its own the deck goes to the desktop's opener, xdg-open: when it reports
// that no program could open the file (its status 3 or 4), the message says where the file is;
// when it succeeds, no message.
TEST(frmMainViewer, frmMainDesktopOpenerThatFindsNoProgramSaysWhereTheDeckIs) {
    TestFolder folder(true, false);
    const std::filesystem::path bin = folder.Path() / "bin";
    std::filesystem::create_directories(bin);
    const std::filesystem::path deck = folder.Path() / "deck.pptx";
    std::ofstream(deck) << "deck";
    // Copied into a string because the pointer from getenv may become invalid once the variable is
    // set again. The old value is needed twice, to extend PATH and to put it back at the end.
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
    ::unsetenv("QUIZLOOM_VIEWER");
    for (const int status : {4, 3, 0}) {
        // One marker file per status, so that a file left by the previous round cannot pass for a
        // run of the present one.
        const std::filesystem::path seen = folder.Path() / ("seen" + std::to_string(status));
        {
            // The script writes its first argument to the marker file and ends with the chosen
            // status. The inner block closes the stream before the script is run: without that its
            // text might still sit in the buffer, and the system may refuse to run a file open for
            // writing.
            std::ofstream script(bin / "xdg-open");
            script << "#!/bin/sh\necho \"$1\" > '" << seen.string() << "'\nexit " << status << "\n";
        }
        // A file made by ofstream has no execute permission, and the script could not be started
        // without it.
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        // A new recorder for each status, so the message counts start from zero in each round.
        ScriptedDialogs dialogs;
        OpenPresentation(deck);
        const std::size_t expected = status == 0 ? 0 : 1;
        // Waits up to two seconds for both signs, the marker file and the expected number of
        // messages, because the opener's status is known only after it has ended. For status 0 the
        // message part holds from the start and the marker file alone is awaited.
        for (int i = 0; i < 200 && (dialogs.Messages().size() < expected || !std::filesystem::exists(seen)); ++i)
            QTest::qWait(10);
        QTest::qWait(50);  // a late message would show here
        ASSERT_TRUE(std::filesystem::exists(seen)) << status;
        std::ifstream got(seen);
        std::string line;
        std::getline(got, line);
        EXPECT_EQ(line, deck.string());
        ASSERT_EQ(dialogs.Messages().size(), expected) << status;
        if (expected) {
            EXPECT_EQ(dialogs.Messages()[0].title, "Presentation Saved");
            EXPECT_NE(dialogs.Messages()[0].text.find("saved as " + deck.string() + ", but no presentation program"),
                      std::string::npos);
        }
    }
    ::setenv("PATH", savedPath.c_str(), 1);
    ::setenv("QUIZLOOM_VIEWER", "none", 1);
}

// A deck built from the window (with QUIZLOOM_VIEWER=none, as in every test) is saved in the
// Presentations folder, and the one message after the build says where.
TEST_F(frmMainTest, frmMainBuiltDeckSaysWhereItWasSaved) {
    // Viewer tests change this variable within the same process, so the precondition is checked
    // rather than assumed: with another viewer set, the build would try to start a program and the
    // message would differ.
    ASSERT_STREQ(std::getenv("QUIZLOOM_VIEWER"), "none");
    // The other tests here look at decks through the recorder. This one needs a file on disk, so
    // the recorder's factory is taken out before the window builds.
    DeckBuilder::SetApplicationFactory(nullptr);  // the real .pptx application
    Open();
    Find<QRadioButton>("optSelectNo")->setChecked(true);
    Find<QLineEdit>("txtQuestions")->setText("3");
    Click("cmdCreate");
    std::vector<std::filesystem::path> decks;
    // The file name is not known in advance, so it is taken from the folder. Exactly one entry may
    // be there, and the message must name that same path.
    for (const auto& e : std::filesystem::directory_iterator(Paths::PresentationFolder())) decks.push_back(e.path());
    ASSERT_EQ(decks.size(), 1u);
    EXPECT_EQ(decks[0].extension(), ".pptx");
    EXPECT_EQ(dialogs->Messages(), (std::vector<RecordedMessage>{
                                       {"The presentation has been saved as " + decks[0].string() + ".", "Presentation Saved"}}));
}

// Typing in the assessment box's edit field chooses nothing, not even a whole assessment name.
TEST_F(frmMainTest, frmMainTypingAnAssessmentNameChangesNothing) {
    Open();
    auto* combo = Find<QComboBox>("cboAssessment");
    combo->setFocus();
    combo->lineEdit()->selectAll();
    // Types over the selected text, then presses Return and moves the focus away. Those are the
    // two moments at which an editable combo box might take its text as a choice, so both are
    // tried before the state is checked.
    QTest::keyClicks(combo->lineEdit(), "Science");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    Find<QLineEdit>("txtQuestions")->setFocus();
    // Lets events still in the queue run, so that a late reaction to the typing would be seen by
    // the checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(CurrentAssessmentNum, 1);
    EXPECT_EQ(Texts(Topics()), (std::vector<std::string>{"Fractions (5 of 5 topics)", "Decimals (1 of 1 topics)"}));
    // Choosing an entry with the keyboard still chooses it.
    combo->setCurrentIndex(0);
    combo->setFocus();
    // Unlike setCurrentIndex, a key press on the combo box counts as the user's choice and emits
    // activated. From entry 0 it moves to entry 1, Science, and the window must follow.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(CurrentAssessmentNum, 2);
    EXPECT_EQ(Texts(Topics()), std::vector<std::string>{"Cells (0 of 0 topics)"});
}

namespace {
// Switches LC_NUMERIC to a locale whose decimal mark is a comma, generating one with localedef
// when none is installed; false when that is impossible here.
bool UseCommaDecimalLocale(const std::filesystem::path& scratch) {
    // setlocale returns null and changes nothing for a locale that is not installed, so the first
    // name that works ends the search. LC_NUMERIC is the one category switched; sorting, dates and
    // messages keep their locale.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) return true;
    const std::filesystem::path dir = scratch / "locales";
    std::filesystem::create_directories(dir);
    const std::string cmd = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    // localedef can report a nonzero status for mere warnings and still write the locale, so the
    // attempt is given up only when the output is absent as well.
    if (std::system(cmd.c_str()) != 0 && !std::filesystem::exists(dir / "de_DE.UTF-8")) return false;
    ::setenv("LOCPATH", dir.c_str(), 1);
    // LOCPATH points the C library to the generated folder for this one call. It is removed
    // straight after, so later lookups use the system's locales again; the locale already loaded
    // stays in force.
    const bool ok = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    ::unsetenv("LOCPATH");
    return ok;
}
}  // namespace

// The number box reads "3.5" the same way whatever the user's locale (the program runs with it).
TEST(frmMainNumbers, frmMainNumberReadingIgnoresTheLocale) {
    // The test works on the static parser and needs no window. Its folder is where a locale can be
    // generated if none is installed.
    TestFolder folder(true, false);
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!UseCommaDecimalLocale(folder.Path())) GTEST_SKIP() << "no locale with a decimal comma can be made here";
    // Makes sure the test means something: under a locale with a decimal point, a parser that
    // follows the locale would pass as well.
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    // Besides the rounding of halves, these rows cover a leading plus sign, an exponent, and a
    // fraction without a leading digit, where .6 rounds up to 1.
    const std::pair<const char*, int> cases[] = {{"3.5", 4}, {"2.5", 2}, {"+7", 7}, {"1e1", 10}, {".6", 1}};
    for (const auto& [text, expected] : cases) {
        // Starts from a value that no row expects, so a parser that reports Ok without storing a
        // count is caught.
        std::int32_t count = -1;
        EXPECT_EQ(frmMain::ParseQuestionCount(text, count), frmMain::NumberCheck::Ok) << text;
        EXPECT_EQ(count, expected) << text;
    }
    std::int32_t count = -1;
    // A comma is refused even where the locale writes decimals with one. Reading it as 3 or as 3.5
    // would make the result depend on the user's settings.
    EXPECT_EQ(frmMain::ParseQuestionCount("3,5", count), frmMain::NumberCheck::NotANumber);
    // The locale belongs to the whole process, so the old one is put back for the tests that
    // follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// Moving the focus mark with the keyboard focuses that topic: its subtopics are shown, and a
// subtopic click then acts on them.
TEST_F(frmMainTest, frmMainKeyboardFocusOnATopicShowsItsSubtopics) {
    Open();
    // The key press is sent to the topic list itself, which takes the focus first as it would when
    // a user works in it.
    Topics()->setFocus();
    QTest::keyClick(Topics(), Qt::Key_Down);
    ASSERT_EQ(Topics()->currentRow(), 1);
    // An arrow key moves the current row without toggling anything, in contrast to a click, which
    // does both. Both topics must still be on.
    EXPECT_EQ(States(Topics()), (std::vector<bool>{true, true}));
    EXPECT_EQ(Texts(Subtopics()), std::vector<std::string>{"D1"});
    ClickItem(Subtopics(), 0);  // D1 off: questions 9 and 10 out
    EXPECT_EQ(SelectedQuestionCount, 8);
    EXPECT_EQ(Texts(Topics())[1], "Decimals (0 of 1 topics)");
    QTest::keyClick(Topics(), Qt::Key_Up);
    EXPECT_EQ(Texts(Subtopics()), (std::vector<std::string>{"F1", "F2", "F3", "F4", "F5"}));
    // Going back to Fractions shows its subtopics again and must not undo the choice made under
    // Decimals: the count stays at 10 - 2 = 8.
    EXPECT_EQ(SelectedQuestionCount, 8);
}

namespace {
// Every control of the create window that must show whole.
const std::vector<const char*> kCreateControls = {
    "fraAssessment", "cboAssessment", "fraTopics", "lstTopics", "cmdSelectAllTopics", "cmdClearAllTopics",
    "cmdSelectAllSub", "fraSubtopics", "lstSubtopics", "cmdSelectAllSubTopics", "cmdClearAllSubTopics",
    "optSelectYes", "optSelectNo", "optTopicYes", "optTopicNo", "optKeyYes", "optKeyNo", "fraOrder",
    "lblQuestionNum", "txtQuestions", "cmdCreate", "lblMessage", "lblQuestionCount",
    "fraOutput", "lblOutput", "cboOutput", "lblLayout", "cboLayout", "chkNotes"};

// Names as long as teachers have given them: a 169-character assessment, long topics and subtopics.
void GiveLongNames(const std::filesystem::path& store) {
    // Replaces the name of assessment 1, the one the layout test shows. The test checks the stored
    // length of 169 before it measures anything, so an edit to this text has to keep that length.
    ExecSql(store, "update Assessments set AssessmentName = '" +
                       std::string("Grade 7 Mathematics Common Assessment, Second Semester: Number Sense, Fractions, "
                                   "Decimals, Ratios and Proportional Reasoning, with Extended Response Practice Items, 2024") +
                       "' where AssessmentNum = 1");
    // The addition is appended to each row's own name, so topics and subtopics remain distinct
    // while becoming too long for their lists.
    ExecSql(store, "update Topics set Topic = Topic || ': Operations With Unlike Denominators and Mixed Numbers In Context'");
    ExecSql(store, "update Subtopics set Subtopic = Subtopic || ' Adding and Subtracting With Regrouping Across Several Place Values'");
}
}  // namespace

// With long names, at the desktop font and at 125 % and 150 % of it, and in the room the frame
// gives the window on common screens, every control keeps its place and its whole caption, the
// number box shows at least four digits, and the names do not widen the window.
TEST_F(frmMainTest, frmMainLayoutWithLongNames) {
    // Loaded before it is shown, as the frame does.
    auto openIn = [this](QSize room, double fontScale) {
        // Replaces the fixture's window with one built here, since font and size have to be set
        // before loading and showing. The scaling starts from the new window's own font, so
        // factors do not multiply from case to case.
        window = std::make_unique<frmMain>();
        QFont font = window->font();
        font.setPointSizeF(font.pointSizeF() * fontScale);
        window->setFont(font);
        window->resize(room);
        window->Form_Load();
        window->show();
        // Layout work is done through events. Without this the sizes read afterwards could be
        // those from before the layout had settled.
        QApplication::processEvents();
    };
    openIn({1100, 755}, 1.0);
    // Taken with the short names and the plain font as the yardstick for the long ones, before the
    // store is changed.
    const QSize shortMinimum = window->minimumSizeHint();
    // The window is gone before the names change, so each measured window has loaded the names it
    // shows.
    window.reset();
    GiveLongNames(folder.Store());
    ASSERT_EQ(QueryScalar(folder.Store(), "select length(AssessmentName) from Assessments where AssessmentNum = 1"), "169");
    struct Case {
        double fontScale;
        QSize room;  // what the frame leaves the window: 1100x780 frame, 1920x1080 at 150 %, 1366x768 at 125 %
    };
    // The rooms follow from the screens in the comment above: 1920x1080 at 150 % is 1280x720, and
    // 1366x768 at 125 % is about 1093x614. Each room is 25 pixels lower than its frame or screen,
    // giving 695 and 589, just as 780 gives 755. Larger fonts are tried in the first room alone.
    for (const Case c : {Case{1.0, {1100, 755}}, Case{1.25, {1100, 755}}, Case{1.5, {1100, 755}},
                         Case{1.0, {1280, 695}}, Case{1.0, {1093, 589}}}) {
        SCOPED_TRACE("font x" + std::to_string(c.fontScale) + " in " + std::to_string(c.room.width()) + "x" +
                     std::to_string(c.room.height()));
        openIn(c.room, c.fontScale);
        // A window on its own grows to what its layout needs; in the frame it would be squeezed.
        EXPECT_EQ(window->size(), c.room) << "needs " << window->minimumSizeHint().width() << "x"
                                          << window->minimumSizeHint().height();
        // Compared at the plain font only, because a larger font raises the minimum size by itself
        // and would hide what the names add.
        if (c.fontScale == 1.0) {
            EXPECT_EQ(window->minimumSizeHint(), shortMinimum) << "the names widen the window";
        }
        EXPECT_EQ(LayoutCheck::Problems(window.get(), kCreateControls), std::vector<std::string>{});
        EXPECT_GE(LayoutCheck::DigitsShown(Find<QLineEdit>("txtQuestions")), 4);
        window.reset();
    }
}

// ---------------------------------------------------------------------------------------------
// What the window shows and keeps after its opening and after each user action, pinned on the
// fixture above plus an assessment full of edge cases and one without topics. Every list, count,
// flag and message is part of the picture, so a faster recount cannot change any of them.
namespace {

// Extends the common fixture with rows that do not fit together neatly, and offers a small action
// language and a one-text picture of the window, so that long sequences of clicks can be written
// as data and compared step by step.
class frmMainStateTest : public DeckWindowTest {
protected:
    // Assessment 3 "Edge": topic 4 "Lone" without subtopics; topic 5 "Mixed" with subtopics 7
    // "Kept", 8 "Gone" (removed) and 9 "Also"; topic 6 "Removed" (removed) with subtopic 10
    // "Orphan"; topic 7 "Tail" with subtopic 11 "T1". Questions 11 (Lone, no subtopic), 12 (Kept),
    // 13 (Gone), 14 (Also), 15 (Removed/Orphan), 16 (Mixed with subtopic 1, which is Math's),
    // 17 (Tail), 18 (Kept, removed).
    // Assessment 4 "Blank": no topics; question 19 on topic 4.
    void SetUp() override {
        // Comes first because it prepares the store that the inserts below write to.
        DeckWindowTest::SetUp();
        auto exec = [this](const std::string& sql) { ExecSql(folder.Store(), sql); };
        // The numbers used in these inserts are the ones the store hands out in order. Two
        // assessments exist already, so these become 3 and 4; likewise the new topics start at 4,
        // the subtopics at 7 and the questions at 11. A row added earlier, here or in the common
        // fixture, shifts them and breaks both the references and the pinned texts.
        exec("insert into Assessments (AssessmentName, Available) values ('Edge', 1), ('Blank', 1)");
        exec("insert into Topics (Topic, AssessmentNum, Available) values ('Lone', 3, 1), ('Mixed', 3, 1), "
             "('Removed', 3, 0), ('Tail', 3, 1)");
        exec("insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) values (5, 'Kept', 3, 1), "
             "(5, 'Gone', 3, 0), (5, 'Also', 3, 1), (6, 'Orphan', 3, 1), (7, 'T1', 3, 1)");
        exec("insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) values "
             "(4, 0, 'q11', 3, 1), (5, 7, 'q12', 3, 1), (5, 8, 'q13', 3, 1), (5, 9, 'q14', 3, 1), "
             "(6, 10, 'q15', 3, 1), (5, 1, 'q16', 3, 1), (7, 11, 'q17', 3, 1), (5, 7, 'q18', 3, 0), "
             "(4, 0, 'q19', 4, 1)");
    }

    // Writes each entry with its selection mark, then the current row. An empty list gives just "
    // | focus -1", since a list without a current row reports -1.
    static std::string Marked(QListWidget* list) {
        std::string out;
        for (int i = 0; i < list->count(); ++i)
            out += std::string(list->item(i)->isSelected() ? " [x] " : " [ ] ") + list->item(i)->text().toStdString();
        return out + " | focus " + std::to_string(list->currentRow());
    }

    // Everything a user sees or another window reads after an action.
    std::string State() const {
        // Joins the widgets and the global records into one text, so a mismatch between them shows
        // up too. The records can hold more than the lists: subtopic 10 appears among subtopicRecs
        // although its topic 6 is not listed. The pinned scripts compare this text exactly, so a
        // change to a separator or to the order of the parts touches all of them.
        std::ostringstream o;
        o << "assessment " << CurrentAssessmentNum << " '" << Find<QComboBox>("cboAssessment")->currentText().toStdString()
          << "'\ntopics" << Marked(Topics()) << "\nsubtopics" << Marked(Subtopics()) << "\ncount "
          << Text("lblQuestionCount") << " number '" << Text("txtQuestions") << "' selected " << SelectedQuestionCount
          << "\nquestions";
        for (const auto& q : QuestionList) o << ' ' << q.SOLIndex << (q.Selected ? '+' : '-');
        o << "\nsubtopicRecs";
        for (const auto& s : SubtopicList) o << ' ' << s.SubtopicNum << (s.Selected ? '+' : '-');
        o << "\ntopicRecs";
        for (const auto& t : TopicList) o << ' ' << t.TopicID << ':' << t.SelectedSubtopics << '/' << t.SubtopicCount;
        o << "\nmessages";
        for (const auto& m : dialogs->Messages()) o << " {" << m.text << " | " << m.title << '}';
        return o.str();
    }

    // Sets the entry and then emits activated, since setCurrentIndex does not. The window is thus
    // reached through its signal connection, as with a real choice. The index counts entries from
    // 0, so in this store index 2 is assessment 3.
    void Choose(int index) {
        auto* combo = Find<QComboBox>("cboAssessment");
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    void KeyOnTopics(Qt::Key key) {
        Topics()->setFocus();
        QTest::keyClick(Topics(), key);
    }
    // "topic N" / "sub N" click entry N, "key down" / "key up" move the topic focus mark,
    // "choose N" chooses assessment entry N; anything else is the name of a button to press.
    void Act(const std::string& action) {
        // Splits the action at the blank. A button's name is a single word that matches none of
        // the verbs, so it falls through to the click at the end. Entry numbers count from 0, and
        // after "key" anything other than "down" moves up.
        std::istringstream in(action);
        std::string verb, arg;
        in >> verb >> arg;
        if (verb == "topic") return ClickItem(Topics(), std::stoi(arg));
        if (verb == "sub") return ClickItem(Subtopics(), std::stoi(arg));
        if (verb == "choose") return Choose(std::stoi(arg));
        if (verb == "key") return KeyOnTopics(arg == "down" ? Qt::Key_Down : Qt::Key_Up);
        Click(action.c_str());
    }
};

struct Step {
    std::string action;  // "topic N", "sub N", "key down", "key up", "choose N" or a button's name
    std::string expected;
};

struct Script {
    std::string name;
    int lastID = -1;  // History.LastID before opening
    std::string opening;
    std::vector<Step> steps;
};

}  // namespace

// The pinned openings, one file each in frmMainScripts/ beside this file, read in the order of
// their names: "name: ", "last id: " (History.LastID before the opening), then "opening:" and
// "step: ACTION", each followed by the lines the window shows then; "#" starts a comment line.
std::vector<Script> OpeningScripts() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(QUIZLOOM_WINDOW_SCRIPTS))
        if (e.path().extension() == ".txt") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<Script> scripts;
    for (const fs::path& file : files) {
        std::ifstream in(file);
        Script script;
        std::string* state = nullptr;  // the lines being read
        for (std::string line; std::getline(in, line);) {
            const auto value = [&](const std::string& key) {
                return line.compare(0, key.size(), key) == 0 ? std::optional(line.substr(key.size())) : std::nullopt;
            };
            if (line.empty() || line[0] == '#') continue;
            if (const auto name = value("name: ")) {
                script.name = *name;
            } else if (const auto id = value("last id: ")) {
                script.lastID = std::stoi(*id);
            } else if (line == "opening:") {
                state = &script.opening;
            } else if (const auto action = value("step: ")) {
                script.steps.push_back({*action, {}});
                state = &script.steps.back().expected;
            } else if (state) {
                *state += (state->empty() ? "" : "\n") + line;
            } else {
                throw std::runtime_error(file.string() + ": a line outside any state: " + line);
            }
        }
        if (script.name.empty() || script.lastID < 0 || script.opening.empty())
            throw std::runtime_error(file.string() + ": no name, last id or opening");
        scripts.push_back(std::move(script));
    }
    return scripts;
}

// Each opening and its clicks, without and with the catalogue read ahead as the program's
// start-up reads it: the window takes that read in place of its own (its connection lists no
// questions, and the questions are listed once in all), and shows and keeps exactly what it
// showed and kept without it.
TEST_F(frmMainStateTest, frmMainOpeningAndClicksShowWhatTheyShowed) {
    const std::vector<Script> scripts = OpeningScripts();
    ASSERT_FALSE(scripts.empty()) << "no scripts in " << QUIZLOOM_WINDOW_SCRIPTS;
    for (const bool readAhead : {false, true})
        for (const auto& s : scripts) {
            SCOPED_TRACE(s.name + (readAhead ? ", read ahead" : ""));
            dialogs->ClearMessages();
            ExecSql(folder.Store(), "update History set LastID = " + std::to_string(s.lastID));
            const auto listings = QuestionListings();
            if (readAhead) {
                CataloguePrefetch::Start(folder.Store());
                CataloguePrefetch::Wait();
                EXPECT_EQ(QuestionListings() - listings, 1) << "the read ahead";
            }
            {
                QuestionListingCount own(Store().Handle());
                Open();
                if (readAhead) {
                    EXPECT_EQ(own.Count(), 0) << "the window listed the questions itself";
                }
            }
            if (readAhead) {
                EXPECT_EQ(QuestionListings() - listings, 1);
            }
            EXPECT_EQ(State(), s.opening) << "opening";
            for (const auto& step : s.steps) {
                Act(step.action);
                EXPECT_EQ(State(), step.expected) << step.action;
            }
            window.reset();
            ResetState();
        }
}

// A read ahead that failed, or that no longer is what the open store holds, is dropped without a
// word: the window lists the questions itself, once, and shows exactly what an opening without
// any read ahead shows.
TEST_F(frmMainStateTest, frmMainStartupReadThatFailedOrIsStaleIsDropped) {
    const fs::path store = folder.Store();
    const fs::path copy = folder.Path() / "copy.mdb";
    // One way in which the read ahead and the open store come to differ. The two actions bracket
    // the read, and the assessment and count are those of the open store, not those of the data
    // read ahead.
    struct Case {
        const char* name;
        std::function<void()> before;  // before the read
        bool writerHolds;              // a writer holds the store all through the read
        fs::path readFrom;             // the file read ahead (the store when empty)
        std::function<void()> after;   // after the read, before the window opens
        const char* assessment;        // what the window shows: the assessment and the count
        const char* count;
    };
    auto nothing = [] {};
    const Case cases[] = {
        {"a question added after the read", nothing, false, {},
         [&] {
             // The new row is on Decimals with subtopic D1, both switched on at opening, so the
             // right count is 11. A window using the earlier read would show 10.
             ExecSql(store, "insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) "
                            "values (2, 6, 'late', 1, 1)");
         },
         "Math", "11"},
        {"another assessment remembered after the read", nothing, false, {},
         [&] { ExecSql(store, "update History set LastID = 3"); }, "Edge", "6"},
        {"the assessment read renamed after the read", nothing, false, {},
         [&] { ExecSql(store, "update Assessments set AssessmentName = 'Algebra' where AssessmentNum = 1"); },
         "Algebra", "10"},
        {"a writer held the store during the read", nothing, true, {}, nothing, "Math", "10"},
        {"a question row that cannot be read", [&] { ExecSql(store, "update Questions set Answer = NULL where SOLIndex = 4"); },
         false, {}, nothing, "Math", "3"},
        {"another file read",
         [&] {
             // The copy keeps just questions 1 and 2. Had the window taken this read, the count
             // would be 2; the open store still holds ten.
             fs::copy_file(store, copy, fs::copy_options::overwrite_existing);
             ExecSql(copy, "delete from Questions where SOLIndex > 2");
         },
         false, copy, nothing, "Math", "10"},
        {"the store file replaced after the read", nothing, false, {},
         [&] {
             // Prepares a changed copy and moves it over the store's path. A connection opened
             // earlier still refers to the replaced file, so the store is opened again; the count
             // must then be 9, without question 10.
             fs::copy_file(store, copy, fs::copy_options::overwrite_existing);
             ExecSql(copy, "delete from Questions where SOLIndex = 10");
             fs::rename(copy, store);
             OpenStore(store);
         },
         "Math", "9"},
    };
    // Taken once, after the fixture has filled the store, and copied back before each case so that
    // edits made by one case do not reach the next.
    const fs::path pristine = folder.Path() / "pristine.mdb";
    fs::copy_file(store, pristine);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on the fixture's store as it was.
        fs::copy_file(pristine, copy, fs::copy_options::overwrite_existing);
        // The copy is moved into place rather than written over the store, and the store is then
        // reopened so that the connection sees the restored file and not the one it replaced.
        fs::rename(copy, store);
        OpenStore(store);
        ExecSql(store, "update History set LastID = 1");
        // Runs on the restored store but before the read, so what it changes is seen by the read
        // ahead and by the window alike, as with the unreadable answer of question 4.
        c.before();
        sqlite3* writer = nullptr;
        if (c.writerHolds) {
            ASSERT_EQ(sqlite3_open(store.c_str(), &writer), SQLITE_OK);
            // An exclusive transaction on a second connection keeps other connections from reading
            // a store in SQLite's usual rollback journal mode, so the read ahead meets a locked
            // store.
            ASSERT_EQ(sqlite3_exec(writer, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        CataloguePrefetch::Start(c.readFrom.empty() ? store : c.readFrom);
        // The read is over before the writer lets go, so it cannot succeed late by waiting for the
        // lock to be released.
        CataloguePrefetch::Wait();
        if (writer) {
            // The lock is released before the window opens, because the window has to list the
            // questions from this same store.
            sqlite3_exec(writer, "rollback", nullptr, nullptr, nullptr);
            sqlite3_close(writer);
        }
        c.after();
        dialogs->ClearMessages();
        {
            QuestionListingCount own(Store().Handle());
            Open();
            EXPECT_EQ(own.Count(), 1) << "the window did not list the questions itself";
        }
        // Kept to compare with the second opening, so the expected text does not have to be
        // written out for each case.
        const std::string shown = State();
        EXPECT_NE(shown.find("'" + std::string(c.assessment) + "'\n"), std::string::npos) << shown;
        // The line break before and the blank after the number make it match as a whole: "9"
        // cannot be found inside "19", nor "1" inside "10".
        EXPECT_NE(shown.find("\ncount " + std::string(c.count) + " "), std::string::npos) << shown;

        // The same store opened without any read ahead.
        window.reset();
        ResetState();
        dialogs->ClearMessages();
        Open();
        // Compares the full state, messages included. For the unreadable row this means the failed
        // read ahead must add no message of its own to what a plain opening reports.
        EXPECT_EQ(State(), shown);
        window.reset();
        ResetState();
    }
}

// A read stopped before it is taken leaves nothing to take, and no thread behind.
TEST_F(frmMainStateTest, frmMainStartupReadStoppedIsNotTaken) {
    CataloguePrefetch::Start(folder.Store());
    // Stops the read without waiting for it first, so it may be cut short at any stage, or may
    // already be complete; in either case the window must not take it.
    CataloguePrefetch::Stop();
    // Read after the stop, so whatever the stopped read managed to list is not part of the
    // difference checked below.
    const auto listings = QuestionListings();
    QuestionListingCount own(Store().Handle());
    Open();
    EXPECT_EQ(own.Count(), 1);
    // The total and the count on the window's own connection are both one, so nobody else listed
    // questions in the meantime.
    EXPECT_EQ(QuestionListings() - listings, 1);
    EXPECT_EQ(Text("lblQuestionCount"), "10");
}

// Nothing is painted while the window handles one action, so each action recounts at most once,
// at its end, however many topics or subtopics it switches on the way; an action that switches
// nothing does not recount.
TEST_F(frmMainStateTest, frmMainRecountsOncePerOpeningAndPerAction) {
    struct Case {
        int lastID;
        std::vector<std::pair<const char*, int>> steps;  // action, recounts it makes
    };
    // In the first case the two clicks on topic 1 leave the focus on the last row, so "key down"
    // cannot move and costs no recount, while "key up" moves to Fractions and costs one. In the
    // second, Lone has the focus and no subtopics, so the two subtopic buttons do nothing until
    // "key down" reaches Mixed. The third opens Blank, where there is nothing to switch before
    // another assessment is chosen.
    const Case cases[] = {
        {1, {{"sub 1", 1}, {"topic 0", 1}, {"topic 1", 1}, {"topic 1", 1}, {"key down", 0}, {"key up", 1},
             {"cmdClearAllSubTopics", 1}, {"cmdSelectAllSubTopics", 1}, {"cmdClearAllTopics", 1},
             {"cmdSelectAllTopics", 1}, {"cmdSelectAllSub", 1}, {"choose 2", 1}, {"choose 0", 1}}},
        {3, {{"cmdSelectAllSubTopics", 0}, {"cmdClearAllSubTopics", 0}, {"key down", 1}, {"cmdClearAllSubTopics", 1},
             {"cmdSelectAllTopics", 1}}},
        {4, {{"cmdSelectAllTopics", 0}, {"cmdClearAllTopics", 0}, {"cmdSelectAllSub", 0},
             {"cmdSelectAllSubTopics", 0}, {"choose 2", 1}}},
        {0, {{"topic 0", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastID);
        ExecSql(folder.Store(), "update History set LastID = " + std::to_string(c.lastID));
        Open();
        // One recount is expected for an opening however many topics it loads, and also for Blank,
        // which has none.
        EXPECT_EQ(window->Recounts(), 1) << "opening";
        for (const auto& [action, recounts] : c.steps) {
            // The counter runs on for as long as the window lives, so each step is judged by its
            // own increase.
            const auto before = window->Recounts();
            Act(action);
            EXPECT_EQ(window->Recounts() - before, recounts) << action;
        }
        window.reset();
        ResetState();
    }
}

// Opening an assessment of many topics still counts once, and Select All over all of them once.
TEST_F(frmMainStateTest, frmMainRecountsDoNotGrowWithTheTopics) {
    // Becomes assessment 5, after the four that are in the store once SetUp is done; the rows
    // below refer to it by that number.
    ExecSql(folder.Store(), "insert into Assessments (AssessmentName, Available) values ('Wide', 1)");
    for (int t = 0; t < 40; ++t) {
        // Seven topics and eleven subtopics exist already, so round t creates topic 8 + t and
        // subtopic 12 + t; the last round, t = 39, makes topic 47 and subtopic 51. Each pair gets
        // one question, which is why 40 topics give a count of 40. The references hold only as
        // long as SetUp inserts the same number of rows.
        ExecSql(folder.Store(), "insert into Topics (Topic, AssessmentNum, Available) values ('W" + std::to_string(t) + "', 5, 1)");
        ExecSql(folder.Store(), "insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) values (" +
                                    std::to_string(8 + t) + ", 'S', 5, 1)");
        ExecSql(folder.Store(), "insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) values (" +
                                    std::to_string(8 + t) + ", " + std::to_string(12 + t) + ", 'a', 5, 1)");
    }
    ExecSql(folder.Store(), "update History set LastID = 5");
    Open();
    EXPECT_EQ(Topics()->count(), 40);
    EXPECT_EQ(Text("lblQuestionCount"), "40");
    EXPECT_EQ(window->Recounts(), 1);
    Click("cmdClearAllTopics");
    EXPECT_EQ(Text("lblQuestionCount"), "0");
    Click("cmdSelectAllTopics");
    EXPECT_EQ(Text("lblQuestionCount"), "40");
    // One for the opening and one for each of the two buttons. A recount per topic would have made
    // it more than 40.
    EXPECT_EQ(window->Recounts(), 3);
}

// The opening reads the assessment once: a question row that cannot be read is reported once,
// whichever way the assessment was chosen, and the window shows the questions read before it.
TEST_F(frmMainStateTest, frmMainOpeningReportsALoadFailureOnce) {
    // An answer of NULL makes row 4 the unreadable one. The questions are read in order, so 1, 2
    // and 3 are in the list when the reading stops.
    ExecSql(folder.Store(), "update Questions set Answer = NULL where SOLIndex = 4");
    // Math is opened both times, once because it is remembered and once as the first assessment
    // when LastID points to nothing. A second load on either path would show as a second message.
    for (const int lastID : {1, 0}) {
        SCOPED_TRACE(lastID);
        dialogs->ClearMessages();
        ExecSql(folder.Store(), "update History set LastID = " + std::to_string(lastID));
        Open();
        EXPECT_EQ(dialogs->Messages(),
                  (std::vector<RecordedMessage>{{"There was an error loading the questions.", "Database Error"}}));
        // The list counts from 1, so an upper bound of 3 means three questions were kept; all
        // three are on subtopics that are switched on, hence the same count in the label.
        EXPECT_EQ(QuestionList.UBound(), 3);
        EXPECT_EQ(Text("lblQuestionCount"), "3");
        // The entries count subtopics, not questions, so they are complete even though seven of
        // the ten questions are absent.
        EXPECT_EQ(Texts(Topics()), (std::vector<std::string>{"Fractions (5 of 5 topics)", "Decimals (1 of 1 topics)"}));
        window.reset();
        ResetState();
    }
}
