// The import window on real archives and a real store: names, keys, pictures, failures and
// hostile archives.
#include <sys/mount.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QPushButton>

#include "ExchangeFixture.h"
#include "TestJpegs.h"
#include "platform/Paths.h"
#include "platform/PictureMark.h"
#include "exchange/ExactTexts.h"
#include "exchange/ExchangeArchive.h"
#include "store/StoreConnection.h"
#include "exchange/cZip.h"
#include "exchange/frmImport.h"
#include "store/modMain.h"

namespace fs = std::filesystem;

namespace {

// The window's failure message: its own text, then the reason on a line of its own.
RecordedMessage ImportError(const std::string& reason) {
    // Tests compare the whole message with this value, so the fixed sentence, the CR LF and the
    // reason must match to the letter. A reworded reason in the program shows up here as a failing
    // comparison.
    return {"There was an error importing the file.\r\n" + reason, "Import Error"};
}
// Unlike ImportError this one carries no reason. It is expected for a zip that can be read but
// lacks AssessmentInfo.txt, whereas a file that cannot be read as a zip gives ImportError. The
// comparison is letter for letter, spelling and double space included.
const RecordedMessage kNotAnArchive{
    "This file does not appear to be a compatiable export file.  Import will be aborted.", "Import Error"};
const char* kFirstPrompt = "What do you want to call the import assessment?";
// Expected once for each refused name: the first prompt opens the exchange and this one follows as
// long as the answers given are taken.
const char* kTakenPrompt = "That assessment name already exists.  Please enter another assessment name.";

// The counts are of records, not of files. Five questions that share three pictures are expected
// as 5, as the test of shared pictures shows.
std::string Completion(int topics, int subtopics, int questions) {
    return "Import was successful.\r\n\r\nTopics Imported: " + std::to_string(topics) +
           "\r\nSubtopics Imported: " + std::to_string(subtopics) +
           "\r\nQuestions Imported: " + std::to_string(questions);
}

// Tests script the dialogs first and then click. Names for the prompt have to be queued with
// AnswerInput before Import is called, because the click runs the import to its end, prompts
// included, before it returns.
class ImportWindow : public ExchangeFixture {
protected:
    // One window serves the whole test, so a test that imports several times also shows that the
    // window is usable again after a refusal or a Cancel. Imported() is read after the import
    // whose records are wanted.
    frmImport window;

    // Two topics, three subtopics, three questions with pictures, keys far from this store's.
    ArchiveFixture Small() {
        // The record files are tied together by keys. A subtopic line is topic key, text, own key.
        // A question line is own key, topic key, answer, subtopic key, and its picture is named
        // after its own key. So 901 is "1/2", under topic 40 and subtopic 71, with 901.jpg. A test
        // that spoils one field relies on the others agreeing.
        ArchiveFixture a;
        a.topics = "40,\"Fractions\"\r\n41,\"Maps\"\r\n";
        a.subtopics = "40,\"Adding\",70\r\n40,\"Halves\",71\r\n41,\"Rivers\",72\r\n";
        a.questions = "900,40,\"3/4\",70\r\n901,40,\"1/2\",71\r\n902,41,\"Nile\",72\r\n";
        a.info = "\"Grade 5\"\r\n";
        a.pictures = {{"900.jpg", SampleJpeg(1)}, {"901.jpg", SampleJpeg(2)}, {"902.jpg", SampleJpeg(3)}};
        return a;
    }
    // Calls that keep the default name use the same path, so a test that needs two archives side
    // by side has to pass names of its own.
    fs::path Write(const ArchiveFixture& contents, const std::string& name = "in.zip") {
        const fs::path p = archives / name;
        MakeZip(p, contents.Entries());
        return p;
    }
    // The file answer is queued here, directly before the click that uses it. Files and names are
    // answered separately, so a name queued earlier by the test is not taken for the path.
    void Import(const fs::path& archive) {
        dialogs.AnswerFile(archive.string());
        window.cmdImport_Click();
    }
    // A missing Import folder and an empty one give the same answer, so tests need not care
    // whether the import made the folder.
    std::vector<std::string> ImportFolderFiles() const {
        return fs::exists(Paths::ImportFolder()) ? TreeOf(Paths::ImportFolder()) : std::vector<std::string>{};
    }
    // What the program folder holds besides the store, the pictures, Import/ and the test's own
    // archives: working files left behind.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(tf.Path())) {
            const std::string n = e.path().filename().string();
            // The last condition skips names that begin with "Quizloom.mdb-", since SQLite puts
            // its journal beside the store under the store's name plus a suffix. rfind with
            // position 0 can match at the start alone, so the name "my Quizloom.mdb-x" would still
            // be reported.
            if (n != "Quizloom.mdb" && n != "Files" && n != "Import" && n != "archives" &&
                n.rfind("Quizloom.mdb-", 0) != 0)
                left.push_back(n);
        }
        return left;
    }
};

TEST_F(ImportWindow, ImportsWithNewKeysAndTranslatedLinks) {
    AddAssessmentRow("Existing");  // keys of this store start elsewhere than the archive's
    const ArchiveFixture contents = Small();
    // The blanks at both ends are there to be trimmed: the assessment is looked up below as 'Grade
    // 5 copy'.
    dialogs.AnswerInput("  Grade 5 copy  ");
    Import(Write(contents));

    ASSERT_EQ(dialogs.Messages().back(), (RecordedMessage{Completion(2, 3, 3), "Import Complete"}));
    // The preset comes from the text in AssessmentInfo.txt, not from the archive's file name.
    EXPECT_EQ(dialogs.lastInputPreset, "Grade 5");
    const std::string a = Scalar("select AssessmentNum from Assessments where AssessmentName = 'Grade 5 copy'");
    ASSERT_FALSE(a.empty());
    // The joins carry the check. A question appears only if its subtopic and topic exist, the
    // subtopic belongs to that same topic, and the three rows carry the new assessment's number. A
    // link left with an archive key such as 70 would find no partner and its line would be missing
    // from the result.
    EXPECT_EQ(Rows("select t.Topic, s.Subtopic, q.Answer from Questions q join Subtopics s on s.SubtopicNum = "
                   "q.SubtopicNum join Topics t on t.TopicID = q.TopicID and t.TopicID = s.TopicID where "
                   "q.AssessmentNum = " + a + " and s.AssessmentNum = " + a + " and t.AssessmentNum = " + a +
                   " order by q.SOLIndex"),
              (std::vector<std::string>{"Fractions|Adding|3/4", "Fractions|Halves|1/2", "Maps|Rivers|Nile"}));
    // The list is walked in the archive's order, so the counter pairs 900, 901 and 902 with
    // SampleJpeg(1), (2) and (3).
    int i = 0;
    for (const ImportQuestionRec& q : window.Imported().ImportQuestions) {
        EXPECT_NE(q.NewSOLIndex, q.OldSOLIndex);
        EXPECT_EQ(ReadFileBytes(Paths::FindPictureFile(q.NewSOLIndex)), SampleJpeg(++i));
    }
    // Without this an empty list would pass, as the loop above would check nothing.
    EXPECT_EQ(i, 3);
    // The archive's question keys start at 900, so a row in that range would mean a key was taken
    // over instead of given anew.
    EXPECT_EQ(Count("select count(*) from Questions where SOLIndex >= 900"), 0);
    EXPECT_TRUE(ImportFolderFiles().empty());
}

TEST_F(ImportWindow, AnArchiveAsWindowsMakesItImports) {
    // The Windows shell's zip folders: deflate, names without the UTF-8 flag, DOS attributes,
    // texts in Windows-1252, everything inside the folder that was zipped.
    ArchiveFixture contents = Small();
    // The literal is broken after \xdf because a hex escape takes in the hex digits that follow
    // it, and the "e" would become part of the number. The same goes for \xe7 before "ais" in the
    // next text.
    contents.topics = "40,\"Caf\xe9 \x80 Stra\xdf" "e\"\r\n41,\"Maps\"\r\n";
    contents.info = "\"Fran\xe7" "ais\"\r\n";
    contents.folder = "Export";
    const fs::path p = archives / "windows.zip";
    // The callback runs for each entry as it is added and marks it as coming from a DOS host,
    // which is what the zipinfo check below looks for.
    MakeZip(p, contents.Entries(), [](zip_t* za, zip_uint64_t i, const ZipEntryFixture&) {
        zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_DOS, 0x20);
    });
    // This checks the fixture, not the import: if the marking had no effect, the test would go on
    // with an ordinary archive and prove nothing about this kind.
    ASSERT_EQ(RunQuiet("zipinfo " + Quote(p) + " | grep -q fat"), 0) << "entries should look made on Windows";
    dialogs.AnswerInput("Fran\u00e7ais");
    Import(p);
    EXPECT_EQ(dialogs.lastInputPreset, "Fran\u00e7ais");
    ASSERT_EQ(dialogs.Messages().back().title, "Import Complete");
    // The bytes E9, 80 and DF must arrive as U+00E9, U+20AC and U+00DF. Byte 80 tells the most: it
    // is the euro sign in Windows-1252 but a control character in Latin-1.
    EXPECT_EQ(Count("select count(*) from Topics where Topic = 'Caf\u00e9 \u20ac Stra\u00dfe'"), 1);
}

TEST_F(ImportWindow, EntryNamesAreMatchedWithoutRegardToCase) {
    ArchiveFixture contents = Small();
    // The entries are listed by hand so that the case can vary in the record files' names and in
    // the pictures' extensions, while the question keys still say 900, 901 and 902.
    MakeZip(archives / "case.zip",
            {{"TOPICS.TXT", contents.topics}, {"SubTopics.txt", contents.subtopics}, {"Questions.Txt", contents.questions},
             {"assessmentinfo.txt", contents.info}, {"900.JPG", SampleJpeg(1)}, {"901.Jpg", SampleJpeg(2)},
             {"902.jpg", SampleJpeg(3)}});
    dialogs.AnswerInput("Cases");
    Import(archives / "case.zip");
    EXPECT_EQ(dialogs.Messages().back(), (RecordedMessage{Completion(2, 3, 3), "Import Complete"}));
}

TEST_F(ImportWindow, CancelledDialogChangesNothing) {
    // An empty path stands for a dialog closed without a choice. The import has to end there
    // without a message, a prompt or a row.
    dialogs.AnswerFile("");
    window.cmdImport_Click();
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(Count("select count(*) from Assessments"), 0);
}

TEST_F(ImportWindow, ZipWithoutAssessmentInfoIsNotAnArchive) {
    MakeZip(archives / "other.zip", {{"holiday.jpg", SampleJpeg(1)}, {"notes.txt", "hello"}});
    Import(archives / "other.zip");
    // Name prompts are recorded among the messages too, so equality with this single message also
    // shows that no name was asked.
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{kNotAnArchive}));
    EXPECT_EQ(Count("select count(*) from Assessments"), 0);
    EXPECT_TRUE(ImportFolderFiles().empty());
}

TEST_F(ImportWindow, FilesInTheImportFolderAreNeverReadNorRemoved) {
    // The teacher's own files there, the archive itself among them, stay; a stray record file
    // there is not taken for the archive's.
    fs::create_directories(Paths::ImportFolder());
    // If the import looked for its record files in this folder, the stray file would make
    // other.zip pass for an export and the refusal below would not come.
    WriteFileBytes(Paths::ImportFolder() / "AssessmentInfo.txt", "\"left from last time\"\r\n");
    WriteFileBytes(Paths::ImportFolder() / "notes.txt", "mine");
    MakeZip(Paths::ImportFolder() / "other.zip", {{"notes.txt", "hello"}});
    const fs::path archive = Paths::ImportFolder() / "downloaded.zip";
    MakeZip(archive, Small().Entries());
    // Taken after everything is in place, so the later comparison covers the teacher's files and
    // both archives. The names alone would not show a changed content, hence the separate look
    // into notes.txt.
    const std::vector<std::string> before = ImportFolderFiles();

    Import(Paths::ImportFolder() / "other.zip");
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{kNotAnArchive}));
    // The file dialog opens in the Import folder, which is why downloaded archives, and the
    // teacher's other files, are likely to lie there.
    EXPECT_EQ(dialogs.lastFileFolder, Paths::ImportFolder().string());
    dialogs.AnswerInput("From the import folder");
    Import(archive);
    EXPECT_EQ(dialogs.Messages().back(), (RecordedMessage{Completion(2, 3, 3), "Import Complete"}));
    EXPECT_EQ(ImportFolderFiles(), before);
    EXPECT_EQ(ReadFileBytes(Paths::ImportFolder() / "notes.txt"), "mine");
    EXPECT_TRUE(Leftovers().empty());
}

// Dialogs that run something of their own when the name prompt is first shown, as a second
// copy of the program working on the same folder meanwhile would.
class InterruptedPrompt : public IDialogs {
public:
    // Takes the place of the installed dialogs for as long as the object lives. The inner dialogs
    // are held by reference and must outlive it, as the destructor installs them again.
    InterruptedPrompt(ScriptedDialogs& inner, std::function<void()> meanwhile)
        : inner_(inner), meanwhile_(std::move(meanwhile)) {
        InstallDialogs(this);
    }
    ~InterruptedPrompt() override { InstallDialogs(&inner_); }
    MsgResult MsgBox(const std::string& t, MsgButtons b, const std::string& ti, MsgIcon i) override {
        return inner_.MsgBox(t, b, ti, i);
    }
    std::string InputBox(const std::string& p, const std::string& t, const std::string& preset) override {
        // The action is taken out of the member before it is run. The second import asks for its
        // own name through this same method while the action is still running; it then finds the
        // member empty and goes straight to the inner dialogs. Clearing it afterwards would start
        // the action again from within itself.
        if (meanwhile_) std::exchange(meanwhile_, nullptr)();
        return inner_.InputBox(p, t, preset);
    }
    std::string GetOpenFileName(const std::string& t, const std::string& f, const std::string& fi) override {
        return inner_.GetOpenFileName(t, f, fi);
    }
    std::string GetSaveFileName(const std::string& t, const std::string& f, const std::string& p,
                                const std::string& fi) override {
        return inner_.GetSaveFileName(t, f, p, fi);
    }
    void ShowModal(QDialog& d) override { inner_.ShowModal(d); }
    void SetWaitCursor(bool on) override { inner_.SetWaitCursor(on); }

private:
    ScriptedDialogs& inner_;
    std::function<void()> meanwhile_;
};

TEST_F(ImportWindow, TwoImportsAtOnceEachReadOnlyTheirOwnArchive) {
    ArchiveFixture x = Small();
    ArchiveFixture y;
    y.topics = "1,\"Rocks\"\r\n";
    y.subtopics = "1,\"Granite\",2\r\n";
    y.questions = "3,1,\"igneous\",2\r\n";
    y.info = "\"Geology\"\r\n";
    y.pictures = {{"3.jpg", SampleJpeg(9)}};
    const fs::path archiveX = Write(x, "x.zip"), archiveY = Write(y, "y.zip");

    // While the first import waits at its name prompt, a second one runs to its end.
    frmImport second;
    // The answers are queued in the order in which they are used. The first window picks its file
    // before it reaches its prompt, so x comes first; the second picks y from inside that prompt.
    dialogs.AnswerFile(archiveX.string());
    dialogs.AnswerFile(archiveY.string());
    // The names go the other way round from the files. The outer prompt first runs the second
    // import, whose prompt takes "Second", and only then asks for its own answer, "First".
    dialogs.AnswerInput("Second");
    dialogs.AnswerInput("First");
    {
        // The scope ends right after the click, so the scripted dialogs are back in place before
        // anything is checked.
        InterruptedPrompt prompt(dialogs, [&] { second.cmdImport_Click(); });
        window.cmdImport_Click();
    }
    const std::vector<std::string> texts = dialogs.MessageTexts();
    ASSERT_EQ(texts.size(), 4u);  // the second's prompt and completion, then the first's
    EXPECT_EQ(texts[1], Completion(1, 1, 1));
    EXPECT_EQ(texts[3], Completion(2, 3, 3));
    const auto answersOf = [&](const std::string& name) {
        return Rows("select q.Answer from Questions q join Assessments a on a.AssessmentNum = q.AssessmentNum "
                    "where a.Available = 1 and a.AssessmentName = '" + name + "' order by q.SOLIndex");
    };
    EXPECT_EQ(answersOf("First"), (std::vector<std::string>{"3/4", "1/2", "Nile"}));
    EXPECT_EQ(answersOf("Second"), (std::vector<std::string>{"igneous"}));
    // Each stored picture is compared with the one its old key names in x: old key 901 leads to
    // "901.jpg". A picture read from the other import's files would differ.
    for (const ImportQuestionRec& q : window.Imported().ImportQuestions)
        EXPECT_EQ(ReadFileBytes(Paths::FindPictureFile(q.NewSOLIndex)), x.pictures.at(std::to_string(q.OldSOLIndex) + ".jpg"));
    EXPECT_TRUE(Leftovers().empty());
}

// Each case lists the answers given to successive prompts. An import that is refused a name asks
// again, and an empty or blank answer ends it. The cases share one store, so a name stored by one
// is taken for those after it.
TEST_F(ImportWindow, NamePrompts) {
    struct Case {
        const char* label;
        std::vector<std::string> answers;
        bool imported;
        std::string storedName;
    } cases[] = {
        {"cancel", {""}, false, ""},
        {"blanks only", {"   "}, false, ""},
        {"taken, then cancel", {"Taken", ""}, false, ""},
        {"taken twice, then free", {"Taken", " Taken ", "Free"}, true, "Free"},
        {"removed name is free", {"Removed"}, true, "Removed"},
    };
    AddAssessmentRow("Taken");
    // A row that is no longer available does not hold its name: the last case expects "Removed" to
    // be accepted at the first prompt and to be the one visible row of that name.
    AddAssessmentRow("Removed", false);
    const fs::path archive = Write(Small());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dialogs.ClearMessages();
        const int before = Count("select count(*) from Assessments");
        for (const std::string& a : c.answers) dialogs.AnswerInput(a);
        // Marks where this case's prompts begin, so that those of earlier cases do not enter the
        // comparison.
        const std::size_t promptsBefore = dialogs.InputPrompts().size();
        Import(archive);
        std::vector<std::string> prompts(dialogs.InputPrompts().begin() + promptsBefore, dialogs.InputPrompts().end());
        std::vector<std::string> expected{kFirstPrompt};
        // The first answer meets the first prompt and each further one the prompt for a taken
        // name. Three answers, "Taken", " Taken " and "Free", thus expect the first prompt once
        // and the other twice. The second of them also shows that blanks do not make a taken name
        // free.
        for (std::size_t i = 1; i < c.answers.size(); ++i) expected.push_back(kTakenPrompt);
        EXPECT_EQ(prompts, expected);
        // A cancelled prompt must add no row at all, not even a hidden one, so the rows are
        // counted whatever their Available says.
        EXPECT_EQ(Count("select count(*) from Assessments"), before + (c.imported ? 1 : 0));
        if (c.imported) {
            EXPECT_EQ(Count("select count(*) from Assessments where Available = 1 and AssessmentName = '" +
                            c.storedName + "'"), 1);
            EXPECT_EQ(dialogs.Messages().back().title, "Import Complete");
        } else {
            EXPECT_EQ(dialogs.Messages().size(), c.answers.size()) << "only the prompts";
        }
        EXPECT_TRUE(ImportFolderFiles().empty());
    }
    // The re-asked prompt is preset with the last answer.
    EXPECT_EQ(dialogs.lastInputPreset, "Grade 5");
}

TEST_F(ImportWindow, RepeatedPromptIsPresetWithTheLastAnswer) {
    AddAssessmentRow("Taken");
    dialogs.AnswerInput(" Taken ");
    // The empty answer ends the import at the second prompt, so the preset read below belongs to
    // that prompt. It is expected trimmed, without the blanks that were typed.
    dialogs.AnswerInput("");
    Import(Write(Small()));
    EXPECT_EQ(dialogs.lastInputPreset, "Taken");
}

TEST_F(ImportWindow, TwiceUnderTwoNamesGivesTwoIndependentAssessments) {
    const fs::path archive = Write(Small());
    dialogs.AnswerInput("First");
    Import(archive);
    dialogs.AnswerInput("Second");
    Import(archive);
    EXPECT_EQ(Count("select count(*) from Assessments"), 2);
    // Two imports of one archive must share nothing: 2 topics and 3 questions each make 4 distinct
    // topic keys, 6 distinct question keys and 6 picture files. Smaller numbers would mean that a
    // row or a file of the first import was used again.
    EXPECT_EQ(Count("select count(distinct AssessmentNum) from Questions"), 2);
    EXPECT_EQ(Count("select count(distinct TopicID) from Questions"), 4);
    EXPECT_EQ(Count("select count(distinct SOLIndex) from Questions"), 6);
    EXPECT_EQ(TreeOf(Paths::PictureFolder()).size(), 6u);
}

// Pictures are moved out of the unpacked archive rather than copied; one named by several
// questions must still reach each of them whole, the first as well as the last.
TEST_F(ImportWindow, APictureNamedBySeveralQuestionsReachesEachOfThem) {
    ArchiveFixture contents = Small();
    // Picture 900 is named by the first, third and fifth question, with the others between. If its
    // file were moved away for the first of them, the third would find nothing.
    contents.questions = "900,40,\"a\",70\r\n901,40,\"b\",71\r\n900,41,\"c\",72\r\n902,41,\"d\",72\r\n900,41,\"e\",72\r\n";
    dialogs.AnswerInput("Shared");
    Import(Write(contents));
    ASSERT_EQ(dialogs.Messages().back(), (RecordedMessage{Completion(2, 3, 5), "Import Complete"}));
    // The expected picture of each question in order: keys 900, 901, 900, 902, 900 stand for
    // samples 1, 2, 1, 3, 1.
    const int expected[] = {1, 2, 1, 3, 1};
    int i = 0;
    for (const ImportQuestionRec& q : window.Imported().ImportQuestions)
        EXPECT_EQ(ReadFileBytes(Paths::FindPictureFile(q.NewSOLIndex)), SampleJpeg(expected[i++])) << i;
    // Five files from three pictures: each question gets a file under its own new key rather than
    // sharing one.
    EXPECT_EQ(TreeOf(Paths::PictureFolder()).size(), 5u);
    EXPECT_TRUE(Leftovers().empty());
}

// Every picture the import takes carries the mark of its check, whether its unpacked file was
// moved in or its bytes written (one several questions name): the slides and the sheet need not
// decode it again. A picture of the folder the import did not write gets none.
TEST_F(ImportWindow, ImportedPicturesCarryTheMarkOfTheirCheck) {
    // Stands for a picture that was in the folder before the import. It is checked at the end for
    // both its bytes and its lack of a mark.
    const std::string own = AddPicture(5000, 9);
    ArchiveFixture contents = Small();
    // 900 is named twice while 901 and 902 are named once, so both ways of storing a picture occur
    // in one import.
    contents.questions = "900,40,\"a\",70\r\n901,40,\"b\",71\r\n900,41,\"c\",72\r\n902,41,\"d\",72\r\n";
    dialogs.AnswerInput("Marked");
    Import(Write(contents));
    ASSERT_EQ(dialogs.Messages().back(), (RecordedMessage{Completion(2, 3, 4), "Import Complete"}));
    // The list counts from 1, so its upper bound is the number of questions. Checking it first
    // keeps the loop below from passing on an empty list.
    ASSERT_EQ(window.Imported().ImportQuestions.UBound(), 4);
    for (const ImportQuestionRec& q : window.Imported().ImportQuestions) {
        const fs::path file = Paths::FindPictureFile(q.NewSOLIndex);
        EXPECT_TRUE(PictureMark::Matches(file, ReadFileBytes(file))) << file;
    }
    EXPECT_FALSE(PictureMark::Get(Paths::FindPictureFile(5000)).has_value());
    EXPECT_EQ(ReadFileBytes(Paths::FindPictureFile(5000)), own);
}

TEST_F(ImportWindow, AMissingPictureUndoesTheAssessment) {
    ArchiveFixture contents = Small();
    // The second question is the one that fails. By then the first picture is already in the
    // folder, so the undo has something to remove, and the third question is not reached.
    contents.pictures.erase("901.jpg");
    dialogs.AnswerInput("Broken");
    Import(Write(contents));
    EXPECT_EQ(dialogs.Messages().back(), ImportError("Picture missing: 901.jpg"));
    EXPECT_TRUE(TreeOf(Paths::PictureFolder()).empty()) << "the picture copied before the failure is removed";
    EXPECT_TRUE(Leftovers().empty());
    // The undo hides the assessment instead of deleting it: the row stays with Available at 0. Its
    // questions stay as well, as the next check shows.
    EXPECT_EQ(Scalar("select Available from Assessments where AssessmentName = 'Broken'"), "0");
    // Up to and including the question whose picture failed.
    EXPECT_EQ(Rows("select Answer from Questions order by SOLIndex"), (std::vector<std::string>{"3/4", "1/2"}));
    // Loads the list as the program does, to show that the hidden row does not reach it.
    ShowMessages(modMain::LoadAssessments());
    EXPECT_EQ(modMain::AssessmentList.UBound(), 0);
}

TEST_F(ImportWindow, AnUnreadableRecordUndoesTheAssessment) {
    ArchiveFixture contents = Small();
    contents.subtopics = "40,\"Adding\",seventy\r\n";
    dialogs.AnswerInput("Bad record");
    Import(Write(contents));
    EXPECT_EQ(dialogs.Messages().back(), ImportError("Type mismatch: \"seventy\" is not a number"));
    // Counts visible rows only, because a failed import may leave its assessment row behind with
    // Available at 0.
    EXPECT_EQ(Count("select count(*) from Assessments where Available = 1"), 0);
}

TEST_F(ImportWindow, CompletionMessageOfTwoTopicsFiveSubtopicsFortyQuestions) {
    ArchiveFixture contents;
    contents.info = "\"Forty\"\r\n";
    contents.topics = "1,\"T1\"\r\n2,\"T2\"\r\n";
    // Subtopics 1 and 2 go under topic 1, and 3 to 5 under topic 2. The questions below use the
    // same rule, so a question's topic agrees with its subtopic's.
    for (int s = 1; s <= 5; ++s) contents.subtopics += std::to_string(s <= 2 ? 1 : 2) + ",\"S" + std::to_string(s) + "\"," + std::to_string(s) + "\r\n";
    const std::string jpeg = SampleJpeg(7);
    for (int q = 1; q <= 40; ++q) {
        // Spreads the questions evenly: question 1 gets subtopic 2, question 4 gets 5, question 5
        // gets 1, which makes eight for each of the five subtopics.
        const int s = 1 + q % 5;
        contents.questions += std::to_string(q) + "," + (s <= 2 ? "1" : "2") + ",\"A" + std::to_string(q) + "\"," + std::to_string(s) + "\r\n";
        contents.pictures[std::to_string(q) + ".jpg"] = jpeg;
    }
    dialogs.AnswerInput("Forty");
    Import(Write(contents));
    // Spelled out instead of built with Completion(), so that this one test also holds the
    // helper's text to the wanted wording.
    ASSERT_EQ(dialogs.Messages().back().text,
              "Import was successful.\r\n\r\nTopics Imported: 2\r\nSubtopics Imported: 5\r\nQuestions Imported: 40");
    EXPECT_EQ(dialogs.Messages().back().title, "Import Complete");
}

// A second program that starts reading the store while the import is inserting its questions
// and keeps its lock past the busy timeout, so that the import's writes to disk fail.
struct LateReader {
    std::string store;
    sqlite3* db = nullptr;
    // Called by SQLite for each inserted question through the trigger below. The test on db lets
    // the first call open the second connection and makes the later ones do nothing, so one read
    // lock is held, not one for each question.
    static void Start(sqlite3_context* context, int, sqlite3_value**) {
        auto* self = static_cast<LateReader*>(sqlite3_user_data(context));
        // A plain begin takes no lock yet; the select takes the read lock, and the open
        // transaction keeps it after the rows have been read. Without the begin the lock would be
        // gone again before the import writes to disk.
        if (!self->db && sqlite3_open_v2(self->store.c_str(), &self->db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
            sqlite3_exec(self->db, "begin; select count(*) from Assessments;", nullptr, nullptr, nullptr);
        sqlite3_result_null(context);
    }
    void Stop() {
        sqlite3_close_v2(db);  // ends its read
        // Back to null, so that Start opens a new reader for the next case and the check for a
        // running reader means something there too.
        db = nullptr;
    }
};

TEST_F(ImportWindow, AFailedWriteToDiskLeavesNothingVisibleAndTheStoreUsable) {
    // SQLite keeps the address of this object for the function registered below, so it has to live
    // as long as inserts can fire the trigger.
    LateReader reader{tf.Store().string()};
    ASSERT_EQ(sqlite3_create_function(Store().Handle(), "start_late_reader", 0, SQLITE_UTF8, &reader,
                                      &LateReader::Start, nullptr, nullptr),
              SQLITE_OK);
    // A temporary trigger belongs to this connection and is not written into the store file, so
    // the file holds no reference to a function that other connections do not have. The function
    // has to be registered before the first insert fires the trigger.
    Store().Execute("Create Temp Trigger LateReaderStarts After Insert On Questions Begin "
                    "Select start_late_reader(); End");
    ArchiveFixture lacksPicture = Small();
    // 902 belongs to the last question, so the import fails after the reader has started and it is
    // the undo that meets the lock. The expected reason is then the lock, not the missing picture.
    lacksPicture.pictures.erase("902.jpg");
    // The write at the import's end fails, or the write of its undo.
    const std::pair<const char*, ArchiveFixture> cases[] = {{"complete", Small()}, {"lacks a picture", lacksPicture}};
    for (const auto& [label, contents] : cases) {
        SCOPED_TRACE(label);
        dialogs.AnswerInput(std::string("Blocked ") + label);
        Import(Write(contents));
        // Shows that the trigger did fire. Otherwise the failure below could have come from
        // something else.
        ASSERT_NE(reader.db, nullptr);
        reader.Stop();
        EXPECT_EQ(dialogs.Messages().back(), ImportError("database is locked"));
        EXPECT_EQ(Count("select count(*) from Assessments where Available = 1"), 0);
    }

    // From here on inserts start no reader, so the next import can show that the same connection
    // still works after the two failures.
    Store().Execute("Drop Trigger temp.LateReaderStarts");
    dialogs.AnswerInput("Later");
    Import(Write(Small()));
    EXPECT_EQ(dialogs.Messages().back(), (RecordedMessage{Completion(2, 3, 3), "Import Complete"}));
    // Written for good: still there in the next run.
    CloseStore();
    // Opening the store anew reads from the file, so rows that existed only in the old
    // connection's unfinished transaction would not show up here.
    OpenStore(tf.Store());
    EXPECT_EQ(Rows("select AssessmentName from Assessments where Available = 1"), (std::vector<std::string>{"Later"}));
    EXPECT_EQ(Count("select count(*) from Questions q join Assessments a on a.AssessmentNum = q.AssessmentNum "
                    "where a.Available = 1"), 3);
}

// ---- what an import accepts ----

std::string PngBytes() {
    // Encodes a small picture in memory, with no file involved. It is a sound picture of another
    // format, so a refusal must come from the format and not from damage.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A JPEG up to and including its scan header: every header there, no picture data.
std::string HeadersOnly(const std::string& jpeg) {
    const std::size_t sos = jpeg.find("\xFF\xDA");
    // The two bytes after the marker are the header's length, high byte first, and the length
    // counts those two bytes. With 00 0C it is 12, and the header ends at sos + 14. The casts
    // matter where char is signed: a byte above 7F would otherwise turn negative.
    const std::size_t length = (static_cast<unsigned char>(jpeg[sos + 2]) << 8) | static_cast<unsigned char>(jpeg[sos + 3]);
    return jpeg.substr(0, sos + 2 + length);
}

// A valid JPEG made about size bytes long by application segments of zeros (which squeeze to
// almost nothing in a zip).
std::string PaddedJpeg(const std::string& jpeg, std::size_t size) {
    std::string padding;
    while (jpeg.size() + padding.size() < size) {
        // One segment is a marker, a length of FFFF and 65533 zeros, since the length counts its
        // own two bytes. That makes 65537 bytes, so the result reaches the wanted size and passes
        // it by less than one segment.
        padding += "\xFF\xEF\xFF\xFF";
        padding += std::string(0xFFFF - 2, '\0');
    }
    // The segments go right after the two bytes of the start marker, which must stay first in the
    // file. Decoders skip application segments they do not know, so the picture itself is
    // unchanged.
    return jpeg.substr(0, 2) + padding + jpeg.substr(2);
}

TEST_F(ImportWindow, APictureThatIsNoCleanJpegIsRefused) {
    const std::string good = SampleJpeg(2);
    const struct {
        const char* label;
        std::string bytes;
        const char* reason;
    } pictures[] = {
        {"PNG named .jpg", PngBytes(), "902.jpg is not a JPEG picture: not a JPEG file"},
        {"empty file", "", "902.jpg is not a JPEG picture: not a JPEG file"},
        {"text", "this is not a picture\r\n", "902.jpg is not a JPEG picture: not a JPEG file"},
        {"JPEG cut off after its headers", HeadersOnly(good),
         "902.jpg is not a JPEG picture: Corrupt JPEG data: premature end of data segment"},
        {"JPEG cut off halfway (in its tables)", good.substr(0, good.size() / 2),
         "902.jpg is not a JPEG picture: Bogus Huffman table definition"},
    };
    for (const auto& [label, bytes, reason] : pictures) {
        SCOPED_TRACE(label);
        dialogs.ClearMessages();
        ArchiveFixture contents = Small();
        // The bad picture is that of the last question. The two before it are good, so the empty
        // picture folder expected below also covers the removal of pictures already stored.
        contents.pictures["902.jpg"] = bytes;
        dialogs.AnswerInput(label);
        Import(Write(contents));
        EXPECT_EQ(dialogs.Messages().back(), ImportError(reason));
        EXPECT_EQ(Count("select count(*) from Assessments where Available = 1"), 0);
        EXPECT_TRUE(TreeOf(Paths::PictureFolder()).empty());
        EXPECT_TRUE(Leftovers().empty());
    }
}

// What libjpeg-turbo decodes whole with a warning about the bytes around the picture is a
// picture: the archive imports, the picture as it came.
TEST_F(ImportWindow, APictureWithQuirksAroundAWholeScanImports) {
    const std::string good = SampleJpeg(2);
    // The end marker is the last two bytes of the sample. Cutting there gives the file without it,
    // and inserting there puts bytes between the scan and the marker.
    const std::size_t eoi = good.size() - 2;
    const std::pair<const char*, std::string> pictures[] = {
        {"2 extraneous bytes before its end marker", good.substr(0, eoi) + std::string(2, '\0') + good.substr(eoi)},
        {"no end marker", good.substr(0, eoi)},
        {"bytes after its end marker", good + "\r\n"},
    };
    for (const auto& [label, bytes] : pictures) {
        SCOPED_TRACE(label);
        ArchiveFixture contents = Small();
        contents.pictures["902.jpg"] = bytes;
        dialogs.AnswerInput(label);
        Import(Write(contents));
        ASSERT_EQ(dialogs.Messages().back(), (RecordedMessage{Completion(2, 3, 3), "Import Complete"}));
        // The list counts from 1, so entry 3 is the question of 902.jpg. The stored bytes must
        // equal the archive's, quirks included: the import does not encode the picture again or
        // trim it.
        EXPECT_EQ(ReadFileBytes(Paths::FindPictureFile(window.Imported().ImportQuestions[3].NewSOLIndex)), bytes);
    }
}

// The window keeps its message and puts the reason the import gave up on a line of its own, as
// the command line gives it.
TEST_F(ImportWindow, TheErrorMessageSaysWhyOnALineOfItsOwn) {
    struct Case {
        const char* label;
        std::function<fs::path()> archive;
        std::string reason;
    };
    // Gives back a function that writes the archive when called. The cases share the default file
    // name, so building them while the table is set up would leave a single file for all of them.
    // The change is captured by copy because the argument is gone by the time the function runs.
    const auto with = [this](const std::function<void(ArchiveFixture&)>& spoil) {
        return [this, spoil] {
            ArchiveFixture contents = Small();
            spoil(contents);
            return Write(contents);
        };
    };
    const Case cases[] = {
        {"a picture that is no JPEG", with([](ArchiveFixture& a) { a.pictures["902.jpg"] = "this is not a picture\r\n"; }),
         "902.jpg is not a JPEG picture: not a JPEG file"},
        {"a picture cut off in its scan",
         with([](ArchiveFixture& a) {
             const std::string whole = SampleJpeg(2);
             // Forty bytes from the scan marker is past the scan header, which is at most 16 bytes
             // long with its marker. The file therefore ends inside the picture data.
             a.pictures["901.jpg"] = whole.substr(0, whole.find("\xFF\xDA") + 40);
         }),
         "901.jpg is not a JPEG picture: Corrupt JPEG data: premature end of data segment"},
        {"a picture over the size limit",
         with([](ArchiveFixture& a) { a.pictures["900.jpg"] = TestJpegs::Flat(10000, 10000); }),
         "900.jpg is too large: 10000 x 10000 pixels, more than the 33554432 (32 megapixels) a picture may have"},
        {"a missing picture", with([](ArchiveFixture& a) { a.pictures.erase("901.jpg"); }), "Picture missing: 901.jpg"},
        {"a record that does not read", with([](ArchiveFixture& a) { a.subtopics = "40,\"Adding\",seventy\r\n"; }),
         "Type mismatch: \"seventy\" is not a number"},
        {"an entry name with a backslash",
         [this] {
             const fs::path p = archives / "backslash.zip";
             MakeZip(p, Small().Entries());
             // Both names are seven bytes long, so the offsets recorded in the zip stay right. Two
             // places are expected because a zip holds an entry's name in its local header and
             // again in the central directory.
             EXPECT_EQ(PatchBytes(p, "902.jpg", "Pic\\902"), 2);
             return p;
         },
         "refused entry name: Pic\\902"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dialogs.ClearMessages();
        const fs::path archive = c.archive();
        dialogs.AnswerFile(archive.string());
        // The archive with the backslash is refused while it is unpacked, before a name is asked.
        // An answer queued for it would be left over and taken by whatever prompt came next.
        if (std::string(c.label) != "an entry name with a backslash") dialogs.AnswerInput(c.label);
        window.cmdImport_Click();
        ASSERT_FALSE(dialogs.Messages().empty());
        EXPECT_EQ(dialogs.Messages().back().text, "There was an error importing the file.\r\n" + c.reason);
        EXPECT_EQ(dialogs.Messages().back().title, "Import Error");
        EXPECT_EQ(Count("select count(*) from Assessments where Available = 1"), 0);
    }
}

// A small disk of its own mounted on the picture folder (needs root).
class SmallPictureDisk {
public:
    // The folder has to exist already. What it held is hidden while the disk is mounted, so a test
    // sets this up before it puts anything there.
    SmallPictureDisk(const fs::path& folder, const char* size) : folder_(folder) {
        // A failed mount is remembered rather than reported, so the test can skip itself and the
        // destructor does not unmount something it never mounted.
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~SmallPictureDisk() {
        if (mounted_) ::umount(folder_.c_str());
    }
    bool Mounted() const { return mounted_; }

private:
    fs::path folder_;
    bool mounted_ = false;
};

std::uintmax_t FreeBytes(const fs::path& p) { return fs::space(p).available; }

TEST_F(ImportWindow, PicturesThatWouldFillTheDiskAreRefusedAndRemoved) {
    SmallPictureDisk disk(Paths::PictureFolder(), "64m");
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
    // A tiny archive: one 8 MB picture of zeros named by 100 questions.
    ArchiveFixture contents = Small();
    contents.questions.clear();
    for (int q = 1; q <= 100; ++q) contents.questions += "900,40,\"Q" + std::to_string(q) + "\",70\r\n";
    // About 8 MB for each of 100 questions would need some 800 MB on a disk of 64 MB, although the
    // archive holds the picture once and, being mostly zeros, stays under the 64 KB checked below.
    contents.pictures = {{"900.jpg", PaddedJpeg(SampleJpeg(1), 8u << 20)}};
    const fs::path archive = Write(contents);
    ASSERT_LT(fs::file_size(archive), 64u << 10);
    const std::uintmax_t freeBefore = FreeBytes(Paths::PictureFolder());

    dialogs.AnswerInput("Full disk");
    Import(archive);
    EXPECT_EQ(dialogs.Messages().back(), ImportError("not enough space left for the pictures"));
    EXPECT_TRUE(TreeOf(Paths::PictureFolder()).empty());
    // The free space must be back to the byte, which a look at the folder's names alone would not
    // show for a file still held open after its removal.
    EXPECT_EQ(FreeBytes(Paths::PictureFolder()), freeBefore);
    EXPECT_EQ(Count("select count(*) from Assessments where Available = 1"), 0);

    // The same picture named by four questions fits and imports.
    contents.questions = "900,40,\"a\",70\r\n900,40,\"b\",70\r\n900,41,\"c\",72\r\n900,41,\"d\",72\r\n";
    dialogs.AnswerInput("Fits");
    Import(Write(contents));
    EXPECT_EQ(dialogs.Messages().back(), (RecordedMessage{Completion(2, 3, 4), "Import Complete"}));
    EXPECT_EQ(TreeOf(Paths::PictureFolder()).size(), 4u);
}

TEST_F(ImportWindow, ARecordThatDoesNotParseFailsTheImport) {
    const std::tuple<const char*, std::function<void(ArchiveFixture&)>, const char*> cases[] = {
        {"unterminated quote",
         [](ArchiveFixture& a) { a.topics = "40,\"Arithmetic\r\n41,\"Maps\"\r\n"; }, "Unterminated text field"},
        {"topic key not a number", [](ArchiveFixture& a) { a.topics = "40,\"Fractions\"\r\nforty-one,\"Maps\"\r\n"; },
         "Type mismatch: \"forty-one\" is not a number"},
        {"subtopic without its key",
         [](ArchiveFixture& a) { a.subtopics = "40,\"Adding\"\r\n40,\"Halves\",71\r\n41,\"Rivers\",72\r\n"; }, "Missing field"},
        {"question without its subtopic",
         [](ArchiveFixture& a) { a.questions = "900,40,\"3/4\"\r\n901,40,\"1/2\",71\r\n902,41,\"Nile\",72\r\n"; },
         "Missing field"},
        {"question without its answer",
         [](ArchiveFixture& a) { a.questions = "900,40,70\r\n901,40,\"1/2\",71\r\n902,41,\"Nile\",72\r\n"; },
         "Missing field"},
    };
    for (const auto& [label, spoil, reason] : cases) {
        SCOPED_TRACE(label);
        dialogs.ClearMessages();
        ArchiveFixture contents = Small();
        spoil(contents);
        dialogs.AnswerInput(label);
        Import(Write(contents));
        EXPECT_EQ(dialogs.Messages().back(), ImportError(reason));
        EXPECT_EQ(Count("select count(*) from Assessments where Available = 1"), 0);
        EXPECT_TRUE(TreeOf(Paths::PictureFolder()).empty());
    }
}

TEST_F(ImportWindow, PicturesNeverWriteThroughALinkInThePictureFolder) {
    const fs::path outside = tf.Path() / "archives" / "outside.txt";
    WriteFileBytes(outside, "not the program's");
    // The names 1.jpg to 5.jpg are laid out as links, so that pictures stored under low new keys
    // meet a link already waiting there. Opening such a name for writing would follow it and
    // overwrite the file outside.
    for (int key = 1; key <= 5; ++key) fs::create_symlink(outside, Paths::PictureFolder() / (std::to_string(key) + ".jpg"));
    dialogs.AnswerInput("Links");
    Import(Write(Small()));
    EXPECT_EQ(dialogs.Messages().back(), (RecordedMessage{Completion(2, 3, 3), "Import Complete"}));
    EXPECT_EQ(ReadFileBytes(outside), "not the program's");
    int i = 0;
    for (const ImportQuestionRec& q : window.Imported().ImportQuestions) {
        const fs::path picture = Paths::FindPictureFile(q.NewSOLIndex);
        // symlink_status looks at the name itself, where status would follow the link and report
        // on its target. The picture has to have replaced the link, not gone through it.
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(picture)));
        EXPECT_EQ(ReadFileBytes(picture), SampleJpeg(++i));
    }
}

// ---- texts, as Windows writes them and as this program writes them ----

TEST_F(ImportWindow, AWindowsArchiveImportsEveryTextExactly) {
    // Written byte by byte as the Windows program and its shell's zip folders make them: texts
    // between quotes with nothing escaped, Windows-1252, CR LF, deflate, an MS-DOS host.
    ArchiveFixture contents;
    // Nothing is escaped in these files: the last quote closes the field and the one before it
    // belongs to the text, so the expected preset is Maße 5'6" with its inch mark.
    contents.info = "\"Ma\xdf" "e 5'6\"\"\r\n";
    contents.topics = "40,\"Length in \"inches\"\"\r\n41,\"Caf\xe9 \x80\"\r\n";
    // The bytes C3 A9 are two characters in Windows-1252 but would also be valid UTF-8 for a
    // single é. The result must keep both characters, so the texts must not be taken for UTF-8
    // merely because they could be. The doubled quote in a""b must likewise stay double.
    contents.subtopics = "40,\"12\"\",70\r\n40,\"\xc3\xa9 and \xc2\xb0" "C\",71\r\n41,\"a\"\"b\",72\r\n";
    // The answer say "hi", then holds a quote followed by a comma, the same pair that ends a
    // field. Cutting the field at the first such pair would split the answer. The last question
    // has an empty answer, which is allowed, unlike a missing one.
    contents.questions = "900,40,\"12\"\",70\r\n901,40,\"5'6\"\",71\r\n902,41,\"say \"hi\", then\",72\r\n"
                     "903,41,\"a\"\"b\",72\r\n904,41,\"\",72\r\n";
    for (int i = 0; i < 5; ++i) contents.pictures[std::to_string(900 + i) + ".jpg"] = SampleJpeg(i);
    const fs::path archive = archives / "windows.zip";
    MakeWindowsZip(archive, contents.Entries());
    // Both checks are on the hand-made archive: an independent tool must accept it and see a DOS
    // host, or the import below would be tested on something Windows does not make.
    ASSERT_EQ(RunQuiet("unzip -tq " + Quote(archive)), 0);
    ASSERT_EQ(RunQuiet("zipinfo " + Quote(archive) + " | grep -q fat"), 0);

    dialogs.AnswerInput("Windows");
    Import(archive);
    EXPECT_EQ(dialogs.lastInputPreset, "Ma\u00dfe 5'6\"");
    ASSERT_EQ(dialogs.Messages().back(), (RecordedMessage{Completion(2, 3, 5), "Import Complete"}));
    EXPECT_EQ(Rows("select Topic from Topics order by TopicID"),
              (std::vector<std::string>{"Length in \"inches\"", "Caf\u00e9 \u20ac"}));
    EXPECT_EQ(Rows("select Subtopic from Subtopics order by SubtopicNum"),
              (std::vector<std::string>{"12\"", "\u00c3\u00a9 and \u00c2\u00b0C", "a\"\"b"}));
    EXPECT_EQ(Rows("select q.Answer || '|' || s.Subtopic from Questions q join Subtopics s on s.SubtopicNum = q.SubtopicNum "
                   "order by q.SOLIndex"),
              (std::vector<std::string>{"12\"|12\"", "5'6\"|\u00c3\u00a9 and \u00c2\u00b0C", "say \"hi\", then|a\"\"b",
                                        "a\"\"b|a\"\"b", "|a\"\"b"}));
}

TEST_F(ImportWindow, ThisProgramsArchivesBringEveryTextBack) {
    // Texts that the plain record files cannot carry without doubt: quotes next to commas, a lone
    // quote, an empty text, and Greek and Chinese letters that Windows-1252 does not have.
    const std::string texts[] = {"12\"", "say \"hi\", then", "a\"\"b", "\u00c3\u00a9 and \u00c2\u00b0C", "\"", "",
                                 "O'Brien, 50%", "\u03a9 \u6f22"};
    // The record files as the export writes them, packed by the export's zip writer.
    const fs::path staged = tf.Path() / "archives" / "staged";
    fs::create_directories(staged);
    OneBasedList<TopicRec> topics;
    OneBasedList<SubtopicRec> subtopics;
    OneBasedList<QuestionRec> questions;
    topics.Append(TopicRec{7, "say \"hi\", then"});
    SubtopicRec s;
    s.TopicID = 7, s.SubtopicNum = 8, s.Subtopic = "\u00c3\u00a9 and \u00c2\u00b0C 12\"";
    subtopics.Append(s);
    OneBasedList<std::filesystem::path> files;
    int key = 100;
    for (const std::string& text : texts) {
        QuestionRec q;
        // The key is raised before use, so the eight texts get 101 to 108. The picture names and
        // the loop that lists them for the zip depend on the same range.
        q.SOLIndex = ++key, q.TopicID = 7, q.SubtopicNum = 8, q.Answer = text;
        questions.Append(q);
        WriteFileBytes(staged / (std::to_string(key) + ".jpg"), SampleJpeg(key));
    }
    Exchange::WriteTopics(staged / "topics.txt", topics);
    Exchange::WriteSubtopics(staged / "subtopics.txt", subtopics);
    Exchange::WriteQuestions(staged / "questions.txt", questions);
    Exchange::WriteAssessmentInfo(staged / "AssessmentInfo.txt", "a\"\"b 12\"");
    const fs::path exact = Exchange::WriteExactTexts(staged, topics, subtopics, questions, "a\"\"b 12\"");
    // The archive needs this additional file to bring back what Windows-1252 cannot hold, so an
    // empty path would make the rest of the test pointless.
    ASSERT_FALSE(exact.empty());
    for (const char* n : {"topics.txt", "subtopics.txt", "questions.txt", "AssessmentInfo.txt"}) files.Append(staged / n);
    for (int k = 101; k <= key; ++k) files.Append(staged / (std::to_string(k) + ".jpg"));
    files.Append(exact);
    RecordingProgress progress;
    cZip zip;
    zip.ZipFileName(archives / "ours.zip");
    ASSERT_NO_THROW(zip.AddFilesToZip(files, progress));

    dialogs.AnswerInput("Round trip");
    Import(archives / "ours.zip");
    EXPECT_EQ(dialogs.lastInputPreset, "a\"\"b 12\"");
    ASSERT_EQ(dialogs.Messages().back().title, "Import Complete");
    EXPECT_EQ(Rows("select Topic from Topics"), std::vector<std::string>{"say \"hi\", then"});
    EXPECT_EQ(Rows("select Subtopic from Subtopics"), std::vector<std::string>{"\u00c3\u00a9 and \u00c2\u00b0C 12\""});
    // Ordering by the new keys gives the archive's order, so the answers can be compared with the
    // list of texts one to one.
    EXPECT_EQ(Rows("select Answer from Questions order by SOLIndex"), std::vector<std::string>(std::begin(texts), std::end(texts)));
}

// ---- hostile archives ----

struct Hostile {
    const char* label;
    std::function<void(const fs::path& zip, const ArchiveFixture& valid)> make;
    std::string reason;  // what the window says, under its message
};

// The process number is part of the name, so two runs of the tests at once do not find each
// other's file and take it for an escape.
std::string AbsoluteTarget() { return "/tmp/quizloom-abs-" + std::to_string(::getpid()) + ".txt"; }

std::vector<ZipEntryFixture> With(const ArchiveFixture& valid, std::vector<ZipEntryFixture> extra) {
    // The valid entries come first and the added ones after them, so a refusal also has to leave
    // nothing of the good files that precede the bad one.
    std::vector<ZipEntryFixture> entries = valid.Entries();
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

const Hostile kHostile[] = {
    {"../x", [](auto& z, auto& v) { MakeZip(z, With(v, {{"../escaped.txt", "x"}})); },
     "refused entry name: ../escaped.txt"},
    {"/abs", [](auto& z, auto& v) { MakeZip(z, With(v, {{AbsoluteTarget(), "x"}})); },
     "refused entry name: " + AbsoluteTarget()},
    {"..\\x", [](auto& z, auto& v) { MakeZip(z, With(v, {{"..\\escaped.txt", "x"}})); },
     "refused entry name: ..\\escaped.txt"},
    {"C:\\x", [](auto& z, auto& v) { MakeZip(z, With(v, {{"C:\\escaped.txt", "x"}})); },
     "refused entry name: C:\\escaped.txt"},
    {"folder/../../x", [](auto& z, auto& v) { MakeZip(z, With(v, {{"Export/../../escaped.txt", "x"}})); },
     "refused entry name: Export/../../escaped.txt"},
    {"link entry",
     [](auto& z, auto& v) {
         MakeZip(z, With(v, {{"link.txt", "/etc/passwd"}}), [](zip_t* za, zip_uint64_t i, const ZipEntryFixture& e) {
             // Only the added entry is turned into a link; its content is then the link's target.
             // The file type sits in the upper 16 bits of the attributes of a Unix entry, hence
             // the shift.
             if (e.name == "link.txt")
                 zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
         });
     }, "refused link or special file: link.txt"},
    {"duplicate names",
     [](auto& z, auto& v) {
         MakeZip(z, With(v, {{"topics.tx_", "1,\"Other\"\r\n"}}));
         ASSERT_EQ(PatchBytes(z, "topics.tx_", "topics.txt"), 2);
     }, "not a readable zip archive: File already exists"},
    {"names differing in case", [](auto& z, auto& v) { MakeZip(z, With(v, {{"TOPICS.TXT", "1,\"Other\"\r\n"}})); },
     "duplicate entry name: TOPICS.TXT"},
    {"entry larger than declared",
     [](auto& z, auto& v) {
         ArchiveFixture big = v;
         // The file really holds more than 5000 bytes while its header will say 10, so the
         // difference can be found only by counting what comes out during unpacking.
         big.questions += std::string(5000, ' ');
         MakeZip(z, big.Entries());
         PatchDeclaredSize(z, "questions.txt", 10);
     }, "questions.txt: larger than declared"},
    {"zip bomb", [](auto& z, auto& v) { MakeZip(z, With(v, {{"bomb.jpg", std::string(40u << 20, '\0')}})); },
     "too large: bomb.jpg"},
    {"zip bomb with a lying header",
     [](auto& z, auto& v) {
         MakeZip(z, With(v, {{"bomb.jpg", std::string(40u << 20, '\0')}}));
         // With 1000 declared, a look at the headers finds nothing wrong with the 40 MB entry.
         // Unlike the case before, the refusal has to come from the bytes actually unpacked.
         PatchDeclaredSize(z, "bomb.jpg", 1000);
     }, "bomb.jpg: larger than declared"},
    {"truncated file",
     [](auto& z, auto& v) {
         MakeZip(z, v.Entries());
         const std::string bytes = ReadFileBytes(z);
         // A zip's directory stands at its end, so half a file has lost it and cannot be opened at
         // all, even though its first entries are still there.
         WriteFileBytes(z, bytes.substr(0, bytes.size() / 2));
     }, "not a readable zip archive: Not a zip archive"},
    {"text file renamed .zip", [](auto& z, auto&) { WriteFileBytes(z, "1,\"Fractions\"\r\nnot a zip file\r\n"); },
     "not a readable zip archive: Not a zip archive"},
    {"encrypted entry",
     [](auto& z, auto& v) {
         MakeZip(z, v.Entries(), [](zip_t* za, zip_uint64_t i, const ZipEntryFixture& e) {
             if (e.name == "questions.txt") zip_file_set_encryption(za, i, ZIP_EM_TRAD_PKWARE, "secret");
         });
     }, "refused encrypted entry: questions.txt"},
    {"LZMA entry",
     [](auto& z, auto& v) {
         // This libzip cannot write LZMA; the method recorded in the headers is what is refused.
         MakeZip(z, With(v, {{"extra.bin", "lzma data", ZIP_CM_STORE}}));
         PatchMethod(z, "extra.bin", ZIP_CM_LZMA);
     }, "refused compression method of extra.bin"},
};

TEST_F(ImportWindow, HostileArchivesAreRefused) {
    const ArchiveFixture valid = Small();
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.label);
        const fs::path zip = archives / "hostile.zip";
        h.make(zip, valid);
        // Lists the whole program folder except the Import entry itself, which the window may
        // create. Files inside Import would still appear, and an entry that escaped to another
        // place in the folder would show up as a difference.
        const auto outsideImport = [&] {
            std::vector<std::string> tree = TreeOf(tf.Path());
            std::erase_if(tree, [](const std::string& p) { return p == "Import"; });
            return tree;
        };
        // Taken after the archive is made, so that hostile.zip is in both lists, and before the
        // import.
        const std::vector<std::string> before = outsideImport();
        dialogs.ClearMessages();
        Import(zip);
        // Exactly one message means the refusal came before the name prompt, which would have been
        // recorded too. No row is therefore expected in the store, hidden or not.
        EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{ImportError(h.reason)}));
        EXPECT_TRUE(ImportFolderFiles().empty());
        EXPECT_EQ(outsideImport(), before);
        EXPECT_FALSE(fs::exists(tf.Path().parent_path() / "escaped.txt"));
        EXPECT_FALSE(fs::exists(AbsoluteTarget()));
        EXPECT_EQ(Count("select count(*) from Assessments"), 0);
        EXPECT_EQ(Count("select count(*) from Topics"), 0);
        fs::remove(zip);
    }
}

// A large archive's directory is read a part at a time. Read so (here one entry or two at a time),
// every hostile archive is refused for the same reason and leaves nothing; only one name given to
// two entries of different parts is found by the check of the names instead of by libzip.
TEST_F(ImportWindow, HostileArchivesAreRefusedAsWellWhenTheirDirectoryIsReadInParts) {
    const ArchiveFixture valid = Small();
    const fs::path target = tf.Path() / "unpacked";
    for (const std::uint64_t atOnce : {1, 2}) {
        for (const Hostile& h : kHostile) {
            SCOPED_TRACE(std::string(h.label) + ", " + std::to_string(atOnce) + " at a time");
            fs::create_directories(target);
            const fs::path zip = archives / "hostile.zip";
            h.make(zip, valid);
            cZip::Limits limits;
            // Has to be set before the unpacking starts. With 1 or 2 at a time, even these small
            // archives need several parts.
            limits.entriesAtOnce = atOnce;
            cZip unzip;
            unzip.SetLimits(limits);
            unzip.ZipFileName(zip);
            // Stays empty if the archive is unpacked without an error. Each expected reason is a
            // text, so an archive that is let through fails the comparison.
            std::string why;
            try {
                unzip.UnzipToFolder(target);
            } catch (const ZipError& e) {
                why = e.what();
            }
            EXPECT_EQ(why, std::string(h.label) == "duplicate names" ? "duplicate entry name: topics.txt" : h.reason);
            EXPECT_TRUE(TreeOf(target).empty());
            EXPECT_FALSE(fs::exists(tf.Path().parent_path() / "escaped.txt"));
            EXPECT_FALSE(fs::exists(AbsoluteTarget()));
            fs::remove(zip);
        }
    }
}

TEST_F(ImportWindow, TheValidBaseOfTheHostileArchivesImports) {
    // So that each refusal above comes from what was added, not from the base.
    dialogs.AnswerInput("Base");
    Import(Write(Small()));
    EXPECT_EQ(dialogs.Messages().back().title, "Import Complete");
}

// ---- progress and Cancel ----

class ImportProgress : public ImportWindow {
protected:
    // Six questions over the two topics of Small(), each with a picture of its own.
    static ArchiveFixture Six() {
        ArchiveFixture a;
        a.topics = "40,\"Fractions\"\r\n41,\"Maps\"\r\n";
        a.subtopics = "40,\"Adding\",70\r\n40,\"Halves\",71\r\n41,\"Rivers\",72\r\n";
        for (int k = 0; k < 6; ++k) {
            // The subtopics go round 70, 71, 72, and topic 41 goes with 72 alone. Question 902 is
            // thus under 41 and 903 under 40 again, which keeps each pair of links consistent.
            const int sub = 70 + k % 3;
            a.questions += std::to_string(900 + k) + "," + (sub == 72 ? "41" : "40") + ",\"a" + std::to_string(k) +
                           "\"," + std::to_string(sub) + "\r\n";
            a.pictures[std::to_string(900 + k) + ".jpg"] = SampleJpeg(k + 1);
        }
        a.info = "\"Grade 5\"\r\n";
        return a;
    }
    // Every row of the four tables, hidden ones too.
    int AllRows() const {
        // Adding the four tables into one number lets a single comparison with 0 show that a
        // Cancel leaves no hidden row either, unlike a failed import, which may leave some.
        return Count("select (select count(*) from Assessments) + (select count(*) from Topics) + "
                     "(select count(*) from Subtopics) + (select count(*) from Questions)");
    }
    // The last progress window of the rows.
    const RecordedProgress* RowsProgress() const {
        const RecordedProgress* found = nullptr;
        // The search does not stop at the first match, because the windows of earlier imports are
        // still in the list. The result is null if the rows were never reached, and it points into
        // the dialogs' own list, so it is to be read before another import adds to that list.
        for (const RecordedProgress& p : dialogs.Progresses())
            if (p.text == "Importing the questions...") found = &p;
        return found;
    }
};

// A Cancel at any step of the rows, the first and the last included, leaves nothing of the import
// in the bank, in Files/ or in the program folder, says nothing more, and the window imports the
// same archive whole afterwards.
TEST_F(ImportProgress, CancelAtAnyStepLeavesNothingAndTheWindowImportsAfterwards) {
    const fs::path archive = Write(Six());
    // The rows' progress runs from 0 to 6 for six questions. Step 0 comes before the first is
    // done, and step 6 when all are done but the import can still be taken back.
    for (const std::int64_t step : {0, 1, 3, 6}) {
        SCOPED_TRACE("Cancel at step " + std::to_string(step));
        dialogs.ClearMessages();
        dialogs.AnswerInput("Grade 5");
        // Progress windows are scripted in the order they open. The unpacking comes first and has
        // to be let through, or the Cancel would hit it instead of the rows.
        dialogs.LetProgressFinish();  // the unpacking
        dialogs.CancelProgressAt(step);
        Import(archive);
        // The name prompt, and nothing after it.
        EXPECT_EQ(dialogs.MessageTexts(), (std::vector<std::string>{kFirstPrompt}));
        EXPECT_EQ(AllRows(), 0);
        EXPECT_TRUE(TreeOf(Paths::PictureFolder()).empty());
        EXPECT_TRUE(Leftovers().empty());
        const RecordedProgress* rows = RowsProgress();
        ASSERT_NE(rows, nullptr);
        EXPECT_TRUE(rows->cancelled);
        EXPECT_FALSE(rows->open);
        EXPECT_EQ(rows->over, &window);
        EXPECT_TRUE(window.isEnabled());
        EXPECT_FALSE(dialogs.WaitCursorOn());
    }
    dialogs.ClearMessages();
    dialogs.AnswerInput("Grade 5");
    Import(archive);
    EXPECT_EQ(dialogs.Messages().back(), (RecordedMessage{Completion(2, 3, 6), "Import Complete"}));
    EXPECT_EQ(TreeOf(Paths::PictureFolder()).size(), 6u);
    EXPECT_EQ(Count("select count(*) from Questions q join Assessments a on a.AssessmentNum = q.AssessmentNum "
                    "where a.Available = 1 and a.AssessmentName = 'Grade 5'"), 6);
}

// The archive is unpacked in a progress window of its own, before the name is asked: a Cancel
// there, at its first file or its last, asks nothing, changes nothing and leaves no folder.
TEST_F(ImportProgress, ACancelWhileUnpackingAsksNothingAndLeavesNothing) {
    const fs::path archive = Write(Six());
    // Four record files and six pictures.
    for (const std::int64_t step : {0, 1, 10}) {
        SCOPED_TRACE("Cancel at file " + std::to_string(step));
        dialogs.ClearMessages();
        // No name is queued and no earlier window is let through, so the Cancel meets the first
        // progress window, that of the unpacking.
        dialogs.CancelProgressAt(step);
        Import(archive);
        EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.Messages().front().text;
        EXPECT_EQ(AllRows(), 0);
        EXPECT_TRUE(Leftovers().empty());
        ASSERT_FALSE(dialogs.Progresses().empty());
        const RecordedProgress& unpacking = dialogs.Progresses().back();
        EXPECT_EQ(unpacking.text, "Unpacking the archive...");
        EXPECT_TRUE(unpacking.cancelled);
        EXPECT_EQ(unpacking.over, &window);
        EXPECT_TRUE(window.isEnabled());
    }
    dialogs.ClearMessages();
    dialogs.AnswerInput("Grade 5");
    Import(archive);
    EXPECT_EQ(dialogs.Messages().back(), (RecordedMessage{Completion(2, 3, 6), "Import Complete"}));
    // The list of progress windows keeps growing through the test, as ClearMessages leaves it
    // alone. Three cancelled unpackings come first, so index 3 is the unpacking of the last import
    // and index 4 its rows.
    ASSERT_EQ(dialogs.Progresses().size(), 5u);  // three cancelled, then the unpacking and the rows
    const RecordedProgress& unpacking = dialogs.Progresses()[3];
    EXPECT_EQ(unpacking.text, "Unpacking the archive...");
    ASSERT_FALSE(unpacking.steps.empty());
    // Starts at the second step, as each is compared with the one before. Equal counts are
    // allowed; a count that goes back is not.
    for (std::size_t i = 1; i < unpacking.steps.size(); ++i)
        EXPECT_GE(unpacking.steps[i].first, unpacking.steps[i - 1].first);
    EXPECT_EQ(unpacking.steps.back(), (std::pair<std::int64_t, std::int64_t>{10, 10}));
}

// The rows' progress counts the questions up to their number, never back; meanwhile the window is
// disabled, so that a press of Import starts no second import, and it takes its controls back after.
TEST_F(ImportProgress, CountsUpToTheQuestionsWhileTheWindowTakesNoSecondImport) {
    int looks = 0;
    // Runs inside the import, at each progress step, so it sees the window as a user would while
    // the work goes on. It has to be set before Import is called.
    dialogs.OnProgressStep([&](const RecordedProgress&) {
        ++looks;
        EXPECT_FALSE(window.isEnabled());
        EXPECT_TRUE(dialogs.WaitCursorOn());
        // Qt ignores a click on a button that is disabled, and a button is disabled along with its
        // window. No second file answer is queued, so nothing in the script provides for another
        // import.
        window.cmdImport->click();  // would ask for a second archive
    });
    dialogs.AnswerInput("Grade 5");
    Import(Write(Six()));
    EXPECT_EQ(dialogs.Messages().back(), (RecordedMessage{Completion(2, 3, 6), "Import Complete"}));
    const RecordedProgress* rows = RowsProgress();
    ASSERT_NE(rows, nullptr);
    EXPECT_FALSE(rows->cancelled);
    // Shows that the callback ran. Without it the checks inside could have been passed over
    // unnoticed.
    EXPECT_GT(looks, 0);
    // Starts below zero so that a first step of 0 is accepted.
    std::int64_t last = -1;
    for (const auto& [done, total] : rows->steps) {
        EXPECT_GE(done, last);
        EXPECT_EQ(total, 6);
        last = done;
    }
    EXPECT_EQ(rows->steps.back(), (std::pair<std::int64_t, std::int64_t>{6, 6}));
    EXPECT_TRUE(window.isEnabled());
}

}  // namespace
