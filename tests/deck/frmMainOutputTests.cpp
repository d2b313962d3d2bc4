// The create window's output area (deck, test sheet or both; speaker notes; layout) and the
// choices it keeps for the teacher between openings, through the real window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "DeckWindowFixture.h"
#include "WriteFailures.h"
#include "deck/PdfHandout.h"
#include "deck/pptx/FitGeometry.h"
#include "platform/Paths.h"
#include "deck/pptx/PresentationFile.h"
#include "ToolRun.h"
#include <chrono>

namespace fs = std::filesystem;
using namespace modMain;
using CreateWindowSettings::Choices;
using CreateWindowSettings::Output;
using DeckBuilder::SlideLayout;

namespace {

std::string FileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
bool PopplerInstalled() { return std::system("command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null") == 0; }

class frmMainOutputTest : public DeckWindowTest {
protected:
    // Read from the environment at each call. The variable must be set: a path cannot be made from
    // a null pointer.
    fs::path SettingsFile() const { return fs::path(std::getenv("XDG_CONFIG_HOME")) / "Quizloom" / "Quizloom.conf"; }

    // Chooses an entry of a drop-down list with the mouse, as the teacher does.
    static void Choose(QComboBox* combo, const QString& text) {
        // findText gives -1 for a missing entry. A failed ASSERT leaves this helper only, so the
        // calling test carries on with its next line.
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        // The popup has to be open and its events handled before the entry is measured; until then
        // the list has no final geometry and the click could land elsewhere.
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        QApplication::processEvents();
        const QPoint centre = view->visualRect(view->model()->index(index, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QApplication::processEvents();
        // Proves that the click hit the entry meant, so a later failure is not about the mouse.
        ASSERT_EQ(combo->currentText(), text);
    }
    // Clicks 4 pixels from the left edge at half height, on the indicator. A radio button or check
    // box stretched wider than its caption does not react in the empty space on its right, where
    // the centre may fall.
    void ClickOption(const char* name) {
        auto* b = Find<QAbstractButton>(name);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
    }
    // What the controls show, read from the controls themselves.
    Choices Shown() const {
        Choices c;
        c.SelectQuestions = Find<QRadioButton>("optSelectYes")->isChecked();
        // Exactly one of the two must be checked: both on or both off makes the values equal and
        // fails. The same holds for the two pairs below.
        EXPECT_NE(c.SelectQuestions, Find<QRadioButton>("optSelectNo")->isChecked());
        c.IncludeTopic = Find<QRadioButton>("optTopicYes")->isChecked();
        EXPECT_NE(c.IncludeTopic, Find<QRadioButton>("optTopicNo")->isChecked());
        c.IncludeKey = Find<QRadioButton>("optKeyYes")->isChecked();
        EXPECT_NE(c.IncludeKey, Find<QRadioButton>("optKeyNo")->isChecked());
        const QString output = Find<QComboBox>("cboOutput")->currentText();
        // A text that is neither "PDF" nor "both" counts as PowerPoint here, so the next line
        // checks the text itself; otherwise an unexpected entry would pass for the default.
        c.Deck = output == "PDF" ? Output::Pdf : output == "both" ? Output::Both : Output::PowerPoint;
        EXPECT_TRUE(output == "PowerPoint" || output == "PDF" || output == "both") << output.toStdString();
        const QString layout = Find<QComboBox>("cboLayout")->currentText();
        EXPECT_TRUE(layout == "Standard" || layout == "Fit") << layout.toStdString();
        c.Layout = layout == "Fit" ? SlideLayout::Fit : SlideLayout::Classic;
        c.AnswersInNotes = Find<QCheckBox>("chkNotes")->isChecked();
        return c;
    }
    // With unload false the window is destroyed without Form_Unload, so only what was stored while
    // it was open can come back. The old window goes before the new one opens, so the two never
    // overlap.
    void Reopen(bool unload) {
        if (unload) window->Form_Unload();
        window.reset();
        Open();
    }
    // The extension is given with its dot, as path::extension returns it. A folder not yet made
    // counts as empty, because iterating over it would throw. The order of the result is
    // unspecified; callers check for a single file before using the first.
    std::vector<fs::path> Written(const std::string& extension) const {
        std::vector<fs::path> out;
        if (!fs::exists(Paths::PresentationFolder())) return out;
        for (const auto& e : fs::directory_iterator(Paths::PresentationFolder()))
            if (e.path().extension() == extension) out.push_back(e.path());
        return out;
    }
    // The answer key of the recorded deck, one "n) answer" per line.
    std::vector<std::string> DeckKey() const {
        // Key lines are recognised by ") Answer " in a text box, which relies on the test bank's
        // answers beginning with "Answer ". They come out in slide order, then shape order, ready
        // to compare with ChosenAnswers.
        std::vector<std::string> out;
        for (const auto& slide : recorder.Last()->Document().Slides)
            for (const auto& shape : slide.Shapes)
                if (shape.kind == SlideShape::Kind::TextBox && shape.Text.find(") Answer ") != std::string::npos)
                    out.push_back(shape.Text);
        return out;
    }
    // The key expected from the draw. Numbers follow the lines already collected, not the position
    // in the list: if the second and fifth entries are selected they become "1) " and "2) ".
    static std::vector<std::string> ChosenAnswers() {
        std::vector<std::string> out;
        for (const auto& q : DeckQuestionList)
            if (q.Selected) out.push_back(std::to_string(out.size() + 1) + ") " + q.Answer);
        return out;
    }
};

}  // namespace

TEST_F(frmMainOutputTest, WithNoSavedChoicesTheOpeningStateStandsAndNothingIsWritten) {
    // rfind from position 0 can match only at the very start, so a result of 0 means the settings
    // path begins with the test's folder. It is an ASSERT, ahead of the first write, so the test
    // ends before touching anything else.
    ASSERT_EQ(std::string(std::getenv("XDG_CONFIG_HOME")).rfind(folder.Path().string(), 0), 0u)
        << "the test must not touch the settings of the user running it";
    // A settings file that holds other things (the last assessment of a shared bank) only.
    fs::create_directories(SettingsFile().parent_path());
    // The unnamed stream is closed at the end of this statement, so the text is on disk when the
    // next line reads it.
    std::ofstream(SettingsFile()) << "[sharedBanks]\nabc\\lastAssessment=3\n";
    const std::string before = FileText(SettingsFile());
    // The second round unloads the first window before opening again, so a write on leaving would
    // show as well as one on opening.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening + 1));
        if (opening == 0) Open();
        else Reopen(true);
        EXPECT_EQ(Shown(), Choices{});
        EXPECT_EQ(Text("txtQuestions"), "10");
        // The controls and the options handed to the builder are checked separately, since either
        // could be right without the other.
        const DeckBuilder::DeckOptions o = window->Options();
        EXPECT_TRUE(o.IncludeTopic && o.IncludeKey);
        EXPECT_FALSE(o.AnswersInNotes);
        EXPECT_EQ(o.Layout, SlideLayout::Classic);
        EXPECT_TRUE(Find<QComboBox>("cboLayout")->isEnabled());
        EXPECT_TRUE(Find<QCheckBox>("chkNotes")->isEnabled());
    }
    window->Form_Unload();
    EXPECT_EQ(FileText(SettingsFile()), before) << "an opening without a change saves nothing";
}

// Each choice on its own: changed once, it is what the next opening shows, and nothing else
// moves. The window is not unloaded in between: each change is saved when it is made.
TEST_F(frmMainOutputTest, EachChangedChoiceIsShownAtTheNextOpening) {
    // One change made in the window and the same change made to a default Choices. The actions
    // look their controls up when run, because each round has a new window.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void(Choices&)> expect;
    };
    const Case cases[] = {
        {"Select Questions No", [this] { ClickOption("optSelectNo"); }, [](Choices& c) { c.SelectQuestions = false; }},
        {"Include Topic No", [this] { ClickOption("optTopicNo"); }, [](Choices& c) { c.IncludeTopic = false; }},
        {"Include Answer Key No", [this] { ClickOption("optKeyNo"); }, [](Choices& c) { c.IncludeKey = false; }},
        {"output PDF", [this] { Choose(Find<QComboBox>("cboOutput"), "PDF"); },
         [](Choices& c) { c.Deck = Output::Pdf; }},
        {"output both", [this] { Choose(Find<QComboBox>("cboOutput"), "both"); },
         [](Choices& c) { c.Deck = Output::Both; }},
        {"layout Fit", [this] { Choose(Find<QComboBox>("cboLayout"), "Fit"); },
         [](Choices& c) { c.Layout = SlideLayout::Fit; }},
        {"answers in notes", [this] { ClickOption("chkNotes"); }, [](Choices& c) { c.AnswersInNotes = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous round saved, so each case starts from the defaults, as the
        // ASSERT below confirms. The error code keeps a failed removal from throwing.
        std::error_code ec;
        fs::remove(SettingsFile(), ec);
        Open();
        ASSERT_EQ(Shown(), Choices{});
        c.change();
        Choices expected;
        c.expect(expected);
        EXPECT_EQ(Shown(), expected) << "the click did not take";
        Reopen(false);
        EXPECT_EQ(Shown(), expected);
        window.reset();
    }
}

TEST_F(frmMainOutputTest, AllChoicesComeBackButNotTheNumberOfQuestions) {
    Open();
    ClickOption("optSelectNo");
    ClickOption("optTopicNo");
    ClickOption("optKeyNo");
    Choose(Find<QComboBox>("cboOutput"), "both");
    Choose(Find<QComboBox>("cboLayout"), "Fit");
    ClickOption("chkNotes");
    Find<QLineEdit>("txtQuestions")->setText("3");
    // Filled by position: questions, topic, key, output, notes, layout. Reordering the fields of
    // Choices changes what this line means.
    const Choices changed{false, false, false, Output::Both, true, SlideLayout::Fit};
    ASSERT_EQ(Shown(), changed);
    Reopen(true);
    EXPECT_EQ(Shown(), changed);
    // The recount of the opening gives the number, as always.
    EXPECT_EQ(Text("txtQuestions"), "10");
    const DeckBuilder::DeckOptions o = window->Options();
    EXPECT_FALSE(o.IncludeTopic);
    EXPECT_FALSE(o.IncludeKey);
    EXPECT_TRUE(o.AnswersInNotes);
    EXPECT_EQ(o.Layout, SlideLayout::Fit);

    // Going back to Yes is a choice like any other: it is kept too, and an opening that changes
    // nothing does not lose what was kept.
    ClickOption("optSelectYes");
    // The first reopening shows nothing yet about idle openings; the second follows a window in
    // which nothing was touched, and would reveal an unload that overwrites the saved choices.
    Reopen(true);
    Reopen(true);
    Choices back = changed;
    back.SelectQuestions = true;
    EXPECT_EQ(Shown(), back);
}

TEST_F(frmMainOutputTest, UnknownSavedValuesKeepTheirDefaults) {
    fs::create_directories(SettingsFile().parent_path());
    // Bad and good values are mixed on purpose: "maybe", "slides" and "huge" must each fall back
    // alone, while the valid false and true still count. The answer key has no entry and keeps its
    // default.
    std::ofstream(SettingsFile()) << "[createWindow]\nselectQuestions=maybe\nincludeTopic=false\noutput=slides\n"
                                     "layout=huge\nanswersInNotes=true\n";
    Open();
    Choices expected;
    expected.IncludeTopic = false;
    expected.AnswersInNotes = true;
    EXPECT_EQ(Shown(), expected);
}

TEST_F(frmMainOutputTest, NotesAndFitLayoutReachTheDeck) {
    Open();
    // Without question selection, Create goes straight to the result instead of opening the review
    // window.
    ClickOption("optSelectNo");
    ClickOption("chkNotes");
    Choose(Find<QComboBox>("cboLayout"), "Fit");
    Find<QLineEdit>("txtQuestions")->setText("4");
    Click("cmdCreate");
    ASSERT_EQ(recorder.Created(), 1);
    EXPECT_TRUE(Written(".pdf").empty());
    const auto& slides = recorder.Last()->Document().Slides;
    // Four question slides and at least one more, since the answer key is still on. Stops here if
    // there are fewer, as the loop indexes the slides.
    ASSERT_GE(slides.size(), 5u);
    int q = 0;
    for (const auto& chosen : DeckQuestionList) {
        if (!chosen.Selected) continue;
        // q is the slide's index before the increment and the question's number after it: the
        // first chosen question is on slides[0] and must read "#1".
        const auto& slide = slides[q++];
        EXPECT_EQ(slide.Notes, DeckBuilder::NotesText(chosen.Answer, TopicCaption(chosen)));
        // The fit layout's number, in its own larger size.
        EXPECT_EQ(slide.Shapes[1].Text, "#" + std::to_string(q));
        EXPECT_EQ(slide.Shapes[1].FontSize, FitGeometry::kNumberFontSize);
    }
    EXPECT_EQ(q, 4);
}

TEST_F(frmMainOutputTest, PdfAloneWritesTheTestSheetAndNoDeck) {
    if (!PopplerInstalled()) GTEST_FAIL() << "poppler-utils (pdftotext, pdfinfo) are needed for this test";
    Open();
    ClickOption("optSelectNo");
    Choose(Find<QComboBox>("cboOutput"), "PDF");
    // The sheet has no slides: their layout and notes do not apply.
    EXPECT_FALSE(Find<QComboBox>("cboLayout")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>("chkNotes")->isEnabled());
    Find<QLineEdit>("txtQuestions")->setText("6");
    Click("cmdCreate");
    EXPECT_EQ(recorder.Created(), 0) << "no presentation is started for the sheet alone";
    const auto pdfs = Written(".pdf");
    ASSERT_EQ(pdfs.size(), 1u);
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0],
              (RecordedMessage{"The test sheet has been saved as " + pdfs[0].string() + ".", "Test Sheet Saved", MsgButtons::OK}));
    EXPECT_NE(ShellText("pdfinfo " + ShellQuote(pdfs[0])).find("Pages:"), std::string::npos);
    const std::string text = ShellText("pdftotext -layout " + ShellQuote(pdfs[0]) + " -");
    for (int n = 1; n <= 6; ++n) EXPECT_NE(text.find("#" + std::to_string(n)), std::string::npos) << n;
    EXPECT_EQ(text.find("#7"), std::string::npos);
    // The key, in the draw's order, with the topic captions beside the numbers.
    std::size_t at = text.find("Answer Key");
    ASSERT_NE(at, std::string::npos);
    for (const std::string& line : ChosenAnswers()) {
        const std::size_t next = text.find(line, at);
        EXPECT_NE(next, std::string::npos) << line;
        if (next != std::string::npos) at = next;
    }
    EXPECT_NE(text.find(TopicCaption(DeckQuestionList[1])), std::string::npos);
}

TEST_F(frmMainOutputTest, BothWritesTheDeckAndTheSheetOfTheSameDraw) {
    if (!PopplerInstalled()) GTEST_FAIL() << "poppler-utils (pdftotext, pdfinfo) are needed for this test";
    Open();
    ClickOption("optSelectNo");
    ClickOption("optTopicNo");
    Choose(Find<QComboBox>("cboOutput"), "both");
    Find<QLineEdit>("txtQuestions")->setText("5");
    Click("cmdCreate");
    ASSERT_EQ(recorder.Created(), 1);
    const auto pdfs = Written(".pdf");
    ASSERT_EQ(pdfs.size(), 1u);
    const std::vector<std::string> key = DeckKey();
    EXPECT_EQ(key, ChosenAnswers());
    const std::string text = ShellText("pdftotext -layout " + ShellQuote(pdfs[0]) + " -");
    std::size_t at = text.find("Answer Key");
    ASSERT_NE(at, std::string::npos);
    for (const std::string& line : key) {
        const std::size_t next = text.find(line, at);
        EXPECT_NE(next, std::string::npos) << line;
        if (next != std::string::npos) at = next;
    }
    // No captions, as on the slides.
    EXPECT_EQ(text.find("Fractions"), std::string::npos);
}

// "both" saves the deck and its sheet under one name, two extensions, and says so in one message
// that names both. The names of the next seconds are taken by older decks, so the deck gets a
// numbered name: the sheet takes the same one.
TEST_F(frmMainOutputTest, BothSavesDeckAndSheetUnderOneNameAndSaysSoOnce) {
    DeckBuilder::SetApplicationFactory({});  // the real writer: a .pptx in the Presentations folder
    fs::create_directories(Paths::PresentationFolder());
    const auto now = std::chrono::system_clock::now();
    std::set<fs::path> older;
    for (int s = 0; s < 30; ++s) {
        const fs::path taken =
            Paths::PresentationFolder() / (PresentationFile::SafeStem("Math", now + std::chrono::seconds(s)) + ".pptx");
        std::ofstream(taken) << "an older deck";
        older.insert(taken);
    }
    Open();
    ClickOption("optSelectNo");
    Choose(Find<QComboBox>("cboOutput"), "both");
    Find<QLineEdit>("txtQuestions")->setText("3");
    dialogs->ClearMessages();
    Click("cmdCreate");
    std::vector<fs::path> decks;
    for (const auto& d : Written(".pptx"))
        if (!older.count(d)) decks.push_back(d);
    const auto sheets = Written(".pdf");
    ASSERT_EQ(decks.size(), 1u);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(decks[0].stem(), sheets[0].stem());
    EXPECT_NE(decks[0].stem().string().find(" (2)"), std::string::npos) << decks[0];
    EXPECT_EQ(dialogs->Messages(),
              (std::vector<RecordedMessage>{{"The presentation and the test sheet have been saved as " +
                                                 decks[0].string() + " and " + sheets[0].string() + ".",
                                             "Presentation Saved", MsgButtons::OK}}));
}

// A message as a failed expectation shows it.
static void PrintTo(const RecordedMessage& m, std::ostream* out) { *out << m.title << ": " << m.text; }

// A picture missing from the draw: the window says why each output failed, with the builder's
// own title and text, in the order they failed (the deck's first), and a deck cut short is saved
// and opened only after that. The builders alone, on the same draw, report those very failures
// and show nothing.
TEST_F(frmMainOutputTest, AMissingPictureIsSaidByTheWindowAsTheBuildersReportIt) {
    DeckBuilder::SetApplicationFactory({});  // the real writer, and the window's opening of the deck
    fs::remove(Paths::NewPictureFile(3));
    Open();
    ClickOption("optSelectNo");
    const RecordedMessage deckMissing{DeckBuilder::kMissingPictureMessage, "File Missing", MsgButtons::OK};
    const RecordedMessage sheetMissing{PdfHandout::kMissingPictureMessage, "File Missing", MsgButtons::OK};
    for (const std::string output : {"PowerPoint", "PDF", "both"}) {
        SCOPED_TRACE(output);
        for (const fs::path& made : Written(".pptx")) fs::remove(made);
        Choose(Find<QComboBox>("cboOutput"), QString::fromStdString(output));
        Find<QLineEdit>("txtQuestions")->setText("10");  // every question, 3 among them
        dialogs->ClearMessages();
        Click("cmdCreate");
        std::vector<RecordedMessage> expected;
        if (output != "PDF") expected.push_back(deckMissing);
        if (output != "PowerPoint") expected.push_back(sheetMissing);
        if (output != "PDF") {
            // The deck as far as it got, saved and then opened (here: said where it is).
            const auto decks = Written(".pptx");
            ASSERT_EQ(decks.size(), 1u);
            expected.push_back({"The presentation has been saved as " + decks[0].string() + ".", "Presentation Saved",
                                MsgButtons::OK});
        }
        EXPECT_EQ(dialogs->Messages(), expected);

        dialogs->ClearMessages();
        RecorderInstall alone;  // the builder's deck goes nowhere, and is not opened
        const DeckDraw::Deck draw = window->CurrentDeck();
        if (output != "PDF") {
            EXPECT_EQ(DeckBuilder::CreatePresentation(draw, window->Options()),
                      (UserMessages{{deckMissing.text, deckMissing.title}}));
        }
        if (output != "PowerPoint") {
            EXPECT_EQ(PdfHandout::CreateHandout(draw, window->Options()).Failed,
                      (UserMessage{sheetMissing.text, sheetMissing.title}));
        }
        EXPECT_EQ(dialogs->Messages(), std::vector<RecordedMessage>{}) << "a builder showed a message itself";
    }
}

TEST_F(frmMainOutputTest, ReviewBuildsTheSheetOfTheIncludedQuestions) {
    if (!PopplerInstalled()) GTEST_FAIL() << "poppler-utils (pdftotext, pdfinfo) are needed for this test";
    Open();
    Choose(Find<QComboBox>("cboOutput"), "PDF");
    ClickOption("optKeyNo");
    Find<QLineEdit>("txtQuestions")->setText("2");
    Click("cmdCreate");
    QPointer<frmSelect> review = window->ReviewWindow();
    ASSERT_TRUE(review);
    review->findChild<QPushButton*>("cmdExclude")->click();
    review->findChild<QPushButton*>("cmdInclude")->click();
    review->findChild<QPushButton*>("cmdInclude")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(review.isNull());
    EXPECT_EQ(recorder.Created(), 0);
    const auto pdfs = Written(".pdf");
    ASSERT_EQ(pdfs.size(), 1u);
    const std::string text = ShellText("pdftotext -layout " + ShellQuote(pdfs[0]) + " -");
    EXPECT_NE(text.find("#2"), std::string::npos);
    EXPECT_EQ(text.find("#3"), std::string::npos);
    EXPECT_EQ(text.find("Answer Key"), std::string::npos) << "the key was switched off";
    EXPECT_NE(text.find(TopicCaption(DeckQuestionList[2])), std::string::npos);
    EXPECT_FALSE(DeckQuestionList[1].Selected);
    EXPECT_TRUE(DeckQuestionList[2].Selected && DeckQuestionList[3].Selected);
}

// Changes made with the keyboard are the teacher's too; a choice the program sets is not.
TEST_F(frmMainOutputTest, KeyboardChangesAreKeptProgramChangesAreNot) {
    Open();
    // setChecked and setCurrentIndex change the state without the clicked and activated signals
    // that a user's action sends.
    Find<QRadioButton>("optKeyNo")->setChecked(true);
    Find<QComboBox>("cboOutput")->setCurrentIndex(2);
    Reopen(true);
    EXPECT_EQ(Shown(), Choices{}) << "a choice set by the program was kept";
    EXPECT_FALSE(fs::exists(SettingsFile()));

    // Key presses depend on focus, and a control has focus only in the active window, so the test
    // waits for activation first.
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* topicYes = Find<QRadioButton>("optTopicYes");
    topicYes->setFocus();
    // In a group of radio buttons the arrow key moves the focus and the check together to the
    // neighbour.
    QTest::keyClick(topicYes, Qt::Key_Right);
    ASSERT_TRUE(Find<QRadioButton>("optTopicNo")->isChecked()) << "the arrow key did not move the choice";
    auto* layout = Find<QComboBox>("cboLayout");
    layout->setFocus();
    // On a closed list the Down key steps to the next entry without opening it, here from Standard
    // to Fit.
    QTest::keyClick(layout, Qt::Key_Down);
    ASSERT_EQ(layout->currentText(), "Fit");
    Reopen(true);
    Choices expected;
    expected.IncludeTopic = false;
    expected.Layout = SlideLayout::Fit;
    EXPECT_EQ(Shown(), expected);
}

namespace {

const std::map<std::string, std::string> kCannotSave = {
    {"PowerPoint", "Error: The presentation could not be saved. The disk may be full or not writable."},
    {"PDF", "Error: The test sheet could not be saved. The disk may be full or not writable."},
};

}  // namespace

class frmMainFullDiskTest : public frmMainOutputTest {
protected:
    // "Create PowerPoint" of four questions writing the output chosen, through the real writer;
    // what the window said ("title: text").
    std::vector<std::string> Create(const std::string& output, const std::function<void()>& during = {}) {
        DeckBuilder::SetApplicationFactory(nullptr);
        Open();
        ClickOption("optSelectNo");
        Find<QComboBox>("cboOutput")->setCurrentIndex(Find<QComboBox>("cboOutput")->findText(QString::fromStdString(output)));
        Find<QLineEdit>("txtQuestions")->setText("4");
        dialogs->ClearMessages();
        if (during) during();
        else Click("cmdCreate");
        std::vector<std::string> said;
        for (const RecordedMessage& m : dialogs->Messages()) said.push_back(m.title + ": " + m.text);
        window.reset();
        return said;
    }
    // Nothing of the failed build is left in the folder (besides what the test put there), and
    // the draw is not in the history.
    void ExpectNothingLeft(const std::set<std::string>& besides = {}) const {
        if (fs::exists(Paths::PresentationFolder())) {
            for (const auto& e : fs::directory_iterator(Paths::PresentationFolder())) {
                EXPECT_TRUE(besides.count(e.path().filename().string())) << e.path() << " was left";
            }
        }
        EXPECT_EQ(QueryScalar(folder.Store(), "select count(*) from DeckHistory"), "0");
    }
};

// A disk that takes no more than a few bytes for any file: the deck and the sheet say it as the
// export does, instead of the package writer's "Seek error".
TEST_F(frmMainFullDiskTest, AFullDiskIsSaidAsTheExportSaysIt) {
    for (const std::string output : {"PowerPoint", "PDF"}) {
        SCOPED_TRACE(output);
        fs::create_directories(Paths::PresentationFolder());
        const auto said = Create(output, [this] {
            FileSizeLimit full(4096);
            Click("cmdCreate");
        });
        EXPECT_EQ(said, std::vector<std::string>{kCannotSave.at(output)});
        ExpectNothingLeft();
    }
}

// A real full file system and a read-only one as the Presentations folder (a small tmpfs
// mounted there; mounting takes root).
TEST_F(frmMainFullDiskTest, AFullOrReadOnlyFileSystemIsSaidAsTheExportSaysIt) {
    fs::create_directories(Paths::PresentationFolder());
    {
        TmpfsMount probe(Paths::PresentationFolder(), "size=64k");
        if (!probe.Mounted())
            GTEST_SKIP() << "a small file system cannot be mounted here (" << std::strerror(probe.Error())
                         << "; mounting takes root)";
    }
    for (const std::string output : {"PowerPoint", "PDF"})
        for (const std::string options : {"size=256k", "ro"}) {
            SCOPED_TRACE(output + " on " + options);
            TmpfsMount disk(Paths::PresentationFolder(), options);
            ASSERT_TRUE(disk.Mounted()) << std::strerror(disk.Error());
            std::set<std::string> filler;
            if (options != "ro") {
                Fill(Paths::PresentationFolder() / "filler");
                filler.insert("filler");
            }
            const auto said = Create(output);
            EXPECT_EQ(said, std::vector<std::string>{kCannotSave.at(output)});
            ExpectNothingLeft(filler);
        }
}

// A folder its user may not write in (root writes through permissions, so it runs as anyone else).
TEST_F(frmMainFullDiskTest, AnUnwritableFolderIsSaidAsTheExportSaysIt) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes in any folder whatever its permissions";
    fs::create_directories(Paths::PresentationFolder());
    fs::permissions(Paths::PresentationFolder(), fs::perms::owner_read | fs::perms::owner_exec);
    for (const std::string output : {"PowerPoint", "PDF"}) {
        SCOPED_TRACE(output);
        const auto said = Create(output);
        EXPECT_EQ(said, std::vector<std::string>{kCannotSave.at(output)});
        ExpectNothingLeft();
    }
    fs::permissions(Paths::PresentationFolder(), fs::perms::owner_all);
}

// A Presentations folder that is a link into the picture folder takes neither a deck nor a sheet.
TEST_F(frmMainFullDiskTest, NothingIsWrittenIntoThePictureFolder) {
    fs::create_symlink(Paths::PictureFolder(), Paths::PresentationFolder());
    const auto pictures = [] {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(Paths::PictureFolder())) names.insert(e.path().filename().string());
        return names;
    }();
    for (const std::string output : {"PowerPoint", "PDF"}) {
        SCOPED_TRACE(output);
        const auto said = Create(output);
        ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
        EXPECT_NE(said[0].find("is in the picture folder; nothing is written there"), std::string::npos) << said[0];
        std::set<std::string> now;
        for (const auto& e : fs::directory_iterator(Paths::PictureFolder())) now.insert(e.path().filename().string());
        EXPECT_EQ(now, pictures);
        EXPECT_EQ(QueryScalar(folder.Store(), "select count(*) from DeckHistory"), "0");
    }
}
