// The export window on a real store and real files, and the round trip through the import.
#include <sys/wait.h>

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <utility>

#include "ExchangeFixture.h"
#include "TestJpegs.h"
#include "platform/Paths.h"
#include "exchange/ArchiveExport.h"
#include "exchange/ExchangeArchive.h"
#include "exchange/frmExport.h"
#include "exchange/frmImport.h"
#include "store/modMain.h"

namespace fs = std::filesystem;

namespace {

// Text first, title second. Tests mostly compare it as the whole list of messages, so an extra
// message fails them as surely as a missing one.
const RecordedMessage kExported{"Export was successful.", "Export Complete"};

// The window is a member of the derived fixture, so the program folder, the store and the scripted
// dialogs of the base exist before it is built and are still there when it is destroyed. Each test
// gets a fresh one.
class ExportWindow : public ExchangeFixture {
protected:
    frmExport window;
    fs::path chosen = archives / "export";  // the name as typed, without ".zip"

    // Tests add their rows before calling this, because the assessments on offer are the ones in
    // the store when the form loads.
    void Open() {
        window.show();
        window.Form_Load();
    }
    // The answer is queued before the click, since the click runs the save dialog and the whole
    // export before it returns. An empty path stands for a cancelled dialog.
    void Export(const fs::path& answer) {
        dialogs.AnswerFile(answer.string());
        window.cmdExport_Click();
    }
    std::vector<std::string> ExportFolderFiles() const { return TreeOf(Paths::ExportFolder()); }
};

// The store holds one assessment, but it is marked unavailable. An empty box therefore shows that
// the list is filtered, not merely that the table has no rows.
TEST_F(ExportWindow, NoAssessmentDisablesExport) {
    AddAssessmentRow("Removed", false);
    Open();
    EXPECT_EQ(window.cboAssessment->count(), 0);
    EXPECT_FALSE(window.cmdExport->isEnabled());
    EXPECT_FALSE(window.lblBack->isVisible());
    EXPECT_FALSE(window.lblFace->isVisible());
}

TEST_F(ExportWindow, ListShowsAvailableAssessmentsAndLoadsTheFirst) {
    const auto a = AddAssessmentRow("Maths");
    AddAssessmentRow("Old", false);
    // The unavailable row lies between the two available ones, so the position in the box and the
    // row's key drift apart: this assessment is at index 1 although it was added third.
    const auto b = AddAssessmentRow("Geography");
    AddTopicRow(b, "Rivers");
    Open();
    ASSERT_EQ(window.cboAssessment->count(), 2);
    EXPECT_EQ(window.cboAssessment->itemText(1).toStdString(), "Geography");
    EXPECT_EQ(modMain::CurrentAssessmentNum, a);
    window.cboAssessment->setCurrentIndex(1);
    EXPECT_EQ(modMain::CurrentAssessmentNum, b);
    // The last index is 1 and the only topic sits there, so the upper bound serves as the number
    // of topics here.
    ASSERT_EQ(modMain::TopicList.UBound(), 1);
    EXPECT_EQ(modMain::TopicList[1].Topic, "Rivers");
    // Qt marks a label's shortcut letter with an ampersand. It is taken out of a copy of the text,
    // so the check does not depend on which letter was chosen.
    EXPECT_EQ(window.lblAssessment->text().remove('&').toStdString(), "Assessment to Export:");
    EXPECT_EQ(window.lblMessage->text().toStdString(), "Exporting may take a couple of minutes.");
}

// Follows one small catalogue into the archive byte by byte. An unavailable topic and an
// unavailable question are mixed in, and neither may appear in a record file or as an entry.
TEST_F(ExportWindow, ArchiveHoldsTheCatalogueInOrderAndLeavesTheFolderEmpty) {
    const auto a = AddAssessmentRow("Grade 5");
    const auto t = AddTopicRow(a, "Fractions");
    AddTopicRow(a, "Gone", false);
    const auto s = AddSubtopicRow(t, a, "Adding");
    const auto q1 = AddQuestionRow(t, s, a, "3/4");
    // Sits between the two questions that are exported, so their keys are not consecutive: with
    // keys 1, 2 and 3 the archive holds questions 1 and 3.
    AddQuestionRow(t, s, a, "removed", false);
    const auto q2 = AddQuestionRow(t, s, a, "");
    const std::string p1 = AddPicture(q1, 1, ".JPG");  // the case of the stored name does not matter
    const std::string p2 = AddPicture(q2, 2);
    Open();
    Export(chosen);

    // The name was given without an extension, and the export adds ".zip" to it. Appending to the
    // string keeps whatever the name already holds, where replacing an extension could cut a name
    // with a dot in it.
    const fs::path zip = chosen.string() + ".zip";
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{kExported}));
    EXPECT_EQ(dialogs.lastFilePreset, "Grade 5");
    // The archive is the dialog's first type, its default; the other programs' types come after it.
    EXPECT_EQ(dialogs.lastFileFilter, "Zip Files (*.zip);;Anki Package (*.apkg);;Moodle XML (*.xml)");
    const std::string n1 = std::to_string(q1), n2 = std::to_string(q2);
    EXPECT_EQ(EntryNames(zip), (std::vector<std::string>{"topics.txt", "subtopics.txt", "questions.txt",
                                                         "AssessmentInfo.txt", n1 + ".jpg", n2 + ".jpg"}));
    EXPECT_EQ(EntryData(zip, "topics.txt"), std::to_string(t) + ",\"Fractions\"\r\n");
    EXPECT_EQ(EntryData(zip, "subtopics.txt"), std::to_string(t) + ",\"Adding\"," + std::to_string(s) + "\r\n");
    const std::string ts = std::string(",").append(std::to_string(t)).append(",");
    // With topic 1, subtopic 1 and questions 1 and 3 the file reads 1,1,"3/4",1 and then 3,1,"",1,
    // each line ended by a carriage return and a line feed. An empty answer still gets its pair of
    // quotes.
    EXPECT_EQ(EntryData(zip, "questions.txt"),
              n1 + ts + "\"3/4\"," + std::to_string(s) + "\r\n" + n2 + ts + "\"\"," + std::to_string(s) + "\r\n");
    EXPECT_EQ(EntryData(zip, "AssessmentInfo.txt"), "\"Grade 5\"\r\n");
    EXPECT_EQ(EntryData(zip, n1 + ".jpg"), p1);
    EXPECT_EQ(EntryData(zip, n2 + ".jpg"), p2);
    // Programs from outside read the archive too, so an error shared by the export and the test's
    // own reader would still show. The -t option makes unzip check each entry's data against its
    // checksum.
    EXPECT_EQ(RunQuiet("unzip -tq " + Quote(zip)), 0);
    EXPECT_EQ(RunQuiet("zipinfo " + Quote(zip)), 0);
    EXPECT_TRUE(ExportFolderFiles().empty());
    EXPECT_TRUE(PrivateFoldersIn(tf.Path()).empty());
    EXPECT_EQ(window.lblFace->text().toStdString(), "");
    EXPECT_FALSE(window.lblFace->isVisible());
    // The wait cursor went on once and is off again. A path that forgot to switch it off would
    // leave the user with it after the success message.
    EXPECT_EQ(dialogs.WaitCursorShown(), 1);
    EXPECT_FALSE(dialogs.WaitCursorOn());
}

// The archive chosen is never the store or in the picture folder, however it is reached: the
// export says so and writes nothing.
TEST_F(ExportWindow, TheStoreAndThePictureFolderAreNeverTheArchive) {
    // The four answers reach a forbidden place by different routes: a symbolic link to the store,
    // a hard link to it, the picture folder itself, and the picture folder through a linked
    // folder. Comparing path texts would catch only the third.
    const auto a = AddAssessmentRow("Grade 5");
    const auto t = AddTopicRow(a, "Fractions");
    const auto s = AddSubtopicRow(t, a, "Adding");
    AddPicture(AddQuestionRow(t, s, a, "3/4"), 1);
    fs::create_symlink(tf.Store(), archives / "link.zip");
    // A hard link has no target to resolve; it is the same file under a second name. It can be
    // recognised only by comparing the files' identity.
    fs::create_hard_link(tf.Store(), archives / "hard.zip");
    fs::create_symlink(tf.Files(), archives / "pictures");
    // Taken after the rows and pictures are in place and before the window opens, so that any
    // later change to either is the export's doing.
    const std::string store = ReadFileBytes(tf.Store());
    const auto pictures = TreeOf(tf.Files());
    const std::pair<fs::path, std::string> cases[] = {
        {archives / "link.zip", " is the question store; it is never overwritten"},
        {archives / "hard.zip", " is the question store; it is never overwritten"},
        {tf.Files() / "Grade 5.zip", " is in the picture folder; nothing is written there"},
        {archives / "pictures" / "Grade 5.zip", " is in the picture folder; nothing is written there"},
    };
    Open();
    for (const auto& [answer, refusal] : cases) {
        SCOPED_TRACE(answer.string());
        // One window serves the four cases, so messages are cleared between them. The button must
        // also come back enabled after each refusal, or the next case could not export.
        dialogs.ClearMessages();
        Export(answer);
        EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{{answer.string() + refusal, "Export Error"}}));
        EXPECT_TRUE(window.cmdExport->isEnabled());
        EXPECT_TRUE(PrivateFoldersIn(tf.Path()).empty());
    }
    // Compared inside a true-or-false check, so a failure does not print the whole store into the
    // test log.
    EXPECT_TRUE(ReadFileBytes(tf.Store()) == store);
    // The store's bytes alone would not be enough: renaming a finished archive over the link would
    // leave the store as it was but replace the link by a regular file.
    EXPECT_TRUE(fs::is_symlink(archives / "link.zip"));
    EXPECT_EQ(TreeOf(tf.Files()), pictures);
}

TEST_F(ExportWindow, AssessmentWithoutTopicsGivesThreeEmptyFiles) {
    AddAssessmentRow("Empty");
    Open();
    Export(archives / "empty.zip");
    const fs::path zip = archives / "empty.zip";
    // Four entries are there even without topics: three record files of no bytes and the file with
    // the assessment's name.
    EXPECT_EQ(EntryNames(zip).size(), 4u);
    for (const char* name : {"topics.txt", "subtopics.txt", "questions.txt"}) EXPECT_EQ(EntryData(zip, name), "");
    EXPECT_EQ(EntryData(zip, "AssessmentInfo.txt"), "\"Empty\"\r\n");
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{kExported}));
}

// The missing-picture message, with the question and what is wrong with its picture on a line of
// its own.
RecordedMessage PictureNotPacked(const std::string& why) {
    // The reason follows the fixed text after a line feed, and callers pass it as a full sentence
    // with its stop. The title comes second, as in the other messages.
    return {"Export was aborted because one of the questions is missing a picture file.  Please go to Manage "
            "Assessments and delete that question.\n" + why,
            "File Missing"};
}

// The first question has its picture and the second has none, so a check that stopped at the first
// good picture would miss it. The abort closes the window, unlike a failed packing, after which it
// stays open.
TEST_F(ExportWindow, MissingPictureAbortsBeforeTheSaveDialogAndClosesTheWindow) {
    const auto a = AddAssessmentRow("Grade 5");
    const auto t = AddTopicRow(a, "Fractions");
    const auto s = AddSubtopicRow(t, a, "Adding");
    AddPicture(AddQuestionRow(t, s, a, "one"), 1);
    const auto bare = AddQuestionRow(t, s, a, "no picture");
    Open();
    window.cmdExport_Click();  // no file answer queued: a save dialog would fail the test
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<RecordedMessage>{PictureNotPacked("The picture of question " + std::to_string(bare) + " is missing.")}));
    EXPECT_TRUE(window.ExportAborted);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(TreeOf(archives).empty());
    EXPECT_TRUE(PrivateFoldersIn(tf.Path()).empty());
}

// The picture cut halfway through its coded data (a small picture's first half is mostly tables).
std::string CutInItsScan(const std::string& jpeg) {
    // The two bytes are the JPEG marker that opens the coded image data, and the text passed in
    // must contain them. With a picture of 1000 bytes and the marker at 600, the cut keeps 600 +
    // 400 / 2 = 800 bytes: the header and tables whole, the image data half.
    const std::size_t scan = jpeg.find("\xFF\xDA");
    return jpeg.substr(0, scan + (jpeg.size() - scan) / 2);
}

// What an import would refuse is never packed: a picture cut short, one that is a link to another
// file (whose bytes would go into the archive), one over the size limit. The export stops before
// the save dialog with the missing-picture message, names the question and says why, and leaves
// nothing behind.
TEST_F(ExportWindow, APictureThatIsNotUsableAbortsTheExportSayingWhy) {
    // A good picture on purpose: the case with the link must be refused because it is a link, not
    // because of what it leads to.
    const std::string elsewhere = SampleJpeg(9);
    WriteFileBytes(tf.Path() / "elsewhere.jpg", elsewhere);
    struct Case {
        const char* label;
        // Runs on a picture already saved as a good one, so each case changes just one thing about
        // it.
        std::function<void(const fs::path& picture)> spoil;
        std::string why;
    };
    const Case cases[] = {
        {"cut in half", [](const fs::path& p) { WriteFileBytes(p, CutInItsScan(ReadFileBytes(p))); },
         "is not usable: Corrupt JPEG data: premature end of data segment"},
        {"a link to another file",
         [this](const fs::path& p) {
             // The picture is removed first because a symbolic link cannot be created where a file
             // already exists.
             fs::remove(p);
             fs::create_symlink(tf.Path() / "elsewhere.jpg", p);
         },
         "is not usable: it is a link to another file"},
        {"over the size limit", [](const fs::path& p) { WriteFileBytes(p, TestJpegs::Flat(10000, 10000)); },
         "is not usable: 10000 x 10000 pixels, more than the 33554432 (32 megapixels) a picture may have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The loaded assessment lives in state shared by the whole process. Resetting it keeps one
        // case's lists from reaching the next.
        modMain::ResetState();
        const auto a = AddAssessmentRow(c.label);
        const auto t = AddTopicRow(a, "Fractions");
        const auto s = AddSubtopicRow(t, a, "Adding");
        AddPicture(AddQuestionRow(t, s, a, "fine"), 1);
        // The spoilt question lies between two good ones, so the message must name this key and
        // not simply the first or last of the assessment.
        const auto bad = AddQuestionRow(t, s, a, "spoilt");
        AddPicture(bad, 2);
        AddPicture(AddQuestionRow(t, s, a, "fine too"), 3);
        c.spoil(Paths::NewPictureFile(bad));
        dialogs.ClearMessages();
        frmExport w;
        w.show();
        w.Form_Load();
        // Rows of earlier cases stay in the store, so from the second case on the box lists
        // several assessments. The one to export is picked by its name, which is the case's label.
        w.cboAssessment->setCurrentIndex(w.cboAssessment->findText(c.label));
        w.cmdExport_Click();  // no file answer queued: a save dialog would fail the test
        EXPECT_EQ(dialogs.Messages(),
                  (std::vector<RecordedMessage>{PictureNotPacked("The picture of question " + std::to_string(bad) + " " +
                                                                 c.why + ".")}));
        EXPECT_TRUE(w.ExportAborted);
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(TreeOf(archives).empty());
        EXPECT_TRUE(PrivateFoldersIn(tf.Path()).empty());
        // The export folder may be absent or present but empty; either counts as nothing left
        // behind. Testing for existence first keeps the emptiness check from failing on a missing
        // folder.
        EXPECT_FALSE(fs::exists(Paths::ExportFolder()) && !fs::is_empty(Paths::ExportFolder()));
    }
    // The link's target must come through untouched: removing or writing through the link could
    // have damaged a file outside the picture folder.
    EXPECT_EQ(ReadFileBytes(tf.Path() / "elsewhere.jpg"), elsewhere);
}

TEST_F(ExportWindow, CancelWritesNothingAndSaysNothing) {
    AddAssessmentRow("Grade 5");
    Open();
    Export("");
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_TRUE(TreeOf(archives).empty());
    EXPECT_FALSE(window.lblBack->isVisible());
    EXPECT_TRUE(PrivateFoldersIn(tf.Path()).empty());
}

// The packing counts its entries up to their number in a progress window over the window, which
// takes no second export meanwhile. A Cancel at any entry, the last one too, writes no archive,
// leaves an older one of that name as it was, says nothing and leaves no working folder; the
// window exports afterwards. The same for an Anki package.
TEST_F(ExportWindow, ACancelWhilePackingLeavesNoArchiveAndTheOlderOneAsItWas) {
    // For each of the two file types this cancels at three points, then lets one export run to its
    // end. The same window is used throughout, so every cancel must also leave it fit for the next
    // export.
    const auto a = AddAssessmentRow("Grade 5");
    const auto t = AddTopicRow(a, "Fractions");
    const auto s = AddSubtopicRow(t, a, "Adding");
    for (int k = 1; k <= 3; ++k) AddPicture(AddQuestionRow(t, s, a, "a" + std::to_string(k)), k);
    Open();
    // Plain text instead of a real archive: whatever a packing wrote over it, even a little, would
    // differ from this.
    WriteFileBytes(archives / "older.zip", "the older archive");
    for (const char* type : {"Zip Files (*.zip)", "Anki Package (*.apkg)"}) {
        const std::string extension = std::string(type).find("apkg") != std::string::npos ? ".apkg" : ".zip";
        if (extension == ".apkg") WriteFileBytes(archives / "older.apkg", "the older package");
        // Four record files and three pictures, or the collection, three pictures and the media list.
        const std::int64_t entries = extension == ".zip" ? 7 : 5;
        // The first entry, one on the way and the last one. For the archive these are 1, 4 and 7,
        // for the Anki package 1, 4 and 5. The last is the delicate one, because everything is
        // packed by then and only putting the file in place remains.
        for (const std::int64_t step : {std::int64_t{1}, std::int64_t{4}, entries}) {
            SCOPED_TRACE(std::string(type) + ", Cancel at entry " + std::to_string(step));
            dialogs.ClearMessages();
            // Listed afresh each time, since the folder grows: in the Anki round it also holds the
            // new.zip finished in the round before.
            const std::vector<std::string> before = TreeOf(archives);
            dialogs.CancelProgressAt(step);
            dialogs.AnswerFile((archives / ("older" + extension)).string(), type);
            window.cmdExport_Click();
            // The streamed part is evaluated only when the check fails, and then there is a first
            // message to read. Taken unconditionally, it would reach into an empty list.
            EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.Messages().front().text;
            EXPECT_TRUE(ReadFileBytes(archives / ("older" + extension)) ==
                        (extension == ".zip" ? "the older archive" : "the older package"));
            EXPECT_EQ(TreeOf(archives), before);
            EXPECT_TRUE(PrivateFoldersIn(tf.Path()).empty());
            // Asserted instead of expected, because the lines below read the last record and there
            // must be one.
            ASSERT_FALSE(dialogs.Progresses().empty());
            EXPECT_TRUE(dialogs.Progresses().back().cancelled);
            EXPECT_EQ(dialogs.Progresses().back().over, &window);
            EXPECT_TRUE(window.isEnabled());
            EXPECT_FALSE(window.lblBack->isVisible());
        }
        dialogs.ClearMessages();
        // Counts the calls of the callback. Without it, a progress window that never stepped would
        // let the checks inside the callback pass without having run.
        int looks = 0;
        dialogs.OnProgressStep([&](const RecordedProgress&) {
            ++looks;
            EXPECT_FALSE(window.isEnabled());
            // Qt disables the children along with their window, and a disabled button ignores a
            // click. If the click got through, a second export would start inside the first and
            // ask for a file that no answer is queued for.
            window.cmdExport->click();  // would ask for another file
        });
        dialogs.AnswerFile((archives / ("new" + extension)).string(), type);
        window.cmdExport_Click();
        // The callback refers to a counter that ends with this round of the loop, so it is taken
        // out before the counter goes.
        dialogs.OnProgressStep(nullptr);
        EXPECT_GT(looks, 0);
        EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{kExported}));
        const RecordedProgress& packed = dialogs.Progresses().back();
        ASSERT_FALSE(packed.steps.empty());
        // Starts at the second step and compares each with the one before. The count may stand
        // still but not go back.
        for (std::size_t i = 1; i < packed.steps.size(); ++i) EXPECT_GE(packed.steps[i].first, packed.steps[i - 1].first);
        // Each step pairs the entries done with their total, so the archive ends at 7 of 7 and the
        // package at 5 of 5.
        EXPECT_EQ(packed.steps.back(), (std::pair<std::int64_t, std::int64_t>{entries, entries}));
        EXPECT_TRUE(window.isEnabled());
    }
    EXPECT_EQ(EntryNames(archives / "new.zip").size(), 7u);
}

// The name "mine" does not exist, but "mine.zip" does, and that is the file that would be lost.
// The question therefore has to be asked after the extension is added, when the save dialog has
// already accepted the shorter name.
TEST_F(ExportWindow, AnExistingArchiveNamedWithoutZipIsReplacedOnlyWhenConfirmed) {
    AddAssessmentRow("Grade 5");
    WriteFileBytes(archives / "mine.zip", "precious");
    Open();
    dialogs.AnswerNo();
    Export(archives / "mine");
    // A No must leave the older file whole and end the export there: the one message recorded is
    // the question itself.
    EXPECT_EQ(ReadFileBytes(archives / "mine.zip"), "precious");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].title, "Confirm Save As");

    dialogs.AnswerYes();
    Export(archives / "mine");
    EXPECT_EQ(EntryNames(archives / "mine.zip").size(), 4u);
    // The messages were not cleared after the first try, so both questions are still in the list
    // and only its last message is the success.
    EXPECT_EQ(dialogs.Messages().back(), kExported);
}

TEST_F(ExportWindow, PackingFailureShowsItsMessageOnlyAndClearsTheStagedFiles) {
    AddAssessmentRow("Grade 5");
    Open();
    // The parent folder does not exist, so creating the archive fails with system error 2. This
    // happens after the record files are prepared, which is why the leftovers are checked below.
    Export(tf.Path() / "no-such-folder" / "out.zip");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text,
              "Error 2 (No such file or directory) in procedure AddFilesToZip of Modulo di classe clsZip");
    EXPECT_TRUE(ExportFolderFiles().empty());
    EXPECT_TRUE(PrivateFoldersIn(tf.Path()).empty());
    EXPECT_FALSE(window.lblBack->isVisible());
}

// The engine the window drives shows nothing of a failed packing and reports the message; the
// window shows exactly that message, once.
TEST_F(ExportWindow, ThePackingReportsItsFailureAndTheWindowShowsIt) {
    const auto a = AddAssessmentRow("Grade 5");
    const auto t = AddTopicRow(a, "Fractions");
    AddPicture(AddQuestionRow(t, AddSubtopicRow(t, a, "Adding"), a, "3/4"), 1);
    const fs::path target = tf.Path() / "no-such-folder" / "out.zip";
    const UserMessage expected{
        "Error 2 (No such file or directory) in procedure AddFilesToZip of Modulo di classe clsZip", ""};
    // No window is open yet to choose an assessment, so the test sets the key itself and loads the
    // lists that the exporter is given below.
    modMain::CurrentAssessmentNum = a;
    ASSERT_EQ(modMain::LoadCurrentAssessment(), UserMessages{});
    {
        NoDialogs none;
        // Declared before the exporter so that it is destroyed after it: the exporter works in
        // this folder for as long as it lives.
        Exchange::PrivateFolder work(tf.Path());
        Exchange::ArchiveExport exporter("Grade 5", modMain::TopicList, modMain::SubtopicList, modMain::QuestionList,
                                         work.Path());
        // The result counts as true when there is a problem. Preparing succeeds here, because it
        // writes to the working folder and does not touch the target.
        ASSERT_FALSE(exporter.Prepare());
        RecordingProgress progress;
        try {
            exporter.Pack(target, progress);
            // Reached only when packing did not throw, which would otherwise let the test pass
            // without checking anything.
            ADD_FAILURE() << "packed";
        } catch (const ZipError& e) {
            // Tells a failure of the system from an archive turned down by a rule; a missing
            // folder is the former.
            EXPECT_FALSE(e.Refused());
            EXPECT_EQ(e.ToShow(), UserMessages{expected});
        }
    }
    Open();
    Export(target);
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{{expected.text, expected.title}}));
    EXPECT_TRUE(window.cmdExport->isEnabled());
    // The missing folder must still be missing: the export may not create it to get round the
    // error.
    EXPECT_FALSE(fs::exists(target.parent_path()));
}

TEST_F(ExportWindow, AnArchiveSavedInTheExportFolderIsKept) {
    // The working folder's name invites saving there; the success message must stay true.
    const auto a = AddAssessmentRow("Grade 5");
    const auto t = AddTopicRow(a, "Fractions");
    const auto q = AddQuestionRow(t, AddSubtopicRow(t, a, "Adding"), a, "3/4");
    AddPicture(q, 1);
    Open();
    Export(Paths::ExportFolder() / "Grade 5");
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{kExported}));
    EXPECT_EQ(ExportFolderFiles(), (std::vector<std::string>{"Grade 5.zip"}));
    // Four record files and the one picture.
    EXPECT_EQ(EntryNames(Paths::ExportFolder() / "Grade 5.zip").size(), 5u);
}

TEST_F(ExportWindow, FilesInTheExportFolderAreTheTeachersAndOutliveTheNextExport) {
    const auto a = AddAssessmentRow("Grade 5");
    const auto t = AddTopicRow(a, "Fractions");
    AddPicture(AddQuestionRow(t, AddSubtopicRow(t, a, "Adding"), a, "3/4"), 1);
    fs::create_directories(Paths::ExportFolder());
    WriteFileBytes(Paths::ExportFolder() / "123.jpg", "a picture the teacher keeps here");
    WriteFileBytes(Paths::ExportFolder() / "notes.txt", "notes");
    Open();
    Export(Paths::ExportFolder() / "Grade 5");
    // The save dialog starts in this folder, so it is an obvious place for users to keep files,
    // and clearing it would delete their work.
    EXPECT_EQ(dialogs.lastFileFolder, Paths::ExportFolder().string());
    const std::string first = ReadFileBytes(Paths::ExportFolder() / "Grade 5.zip");

    // The second export goes elsewhere, so nothing in the export folder has a reason to change.
    // The bytes of the first archive are compared below, as a file written anew could carry the
    // same name.
    Export(archives / "copy.zip");
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{kExported, kExported}));
    EXPECT_EQ(ExportFolderFiles(), (std::vector<std::string>{"123.jpg", "Grade 5.zip", "notes.txt"}));
    EXPECT_TRUE(fs::exists(Paths::ExportFolder() / "Grade 5.zip") && ReadFileBytes(Paths::ExportFolder() / "Grade 5.zip") == first)
        << "the archive saved in the export folder changed";
    EXPECT_EQ(ReadFileBytes(Paths::ExportFolder() / "123.jpg"), "a picture the teacher keeps here");
    EXPECT_EQ(EntryNames(archives / "copy.zip").size(), 5u);
    EXPECT_TRUE(PrivateFoldersIn(tf.Path()).empty());
}

TEST_F(ExportWindow, AWorkFolderLeftByAnEndedRunIsRemoved) {
    AddAssessmentRow("Grade 5");
    // Named like a working folder but with no running export behind it. The next export has to
    // recognise it by its name and remove it.
    const fs::path left = tf.Path() / ".quizloom-export-k1ll3d";
    fs::create_directories(left);
    WriteFileBytes(left / "topics.txt", "stale");
    WriteFileBytes(left / ".packing.zip.Ab12Cd", "half an archive");
    Open();
    Export(archives / "a.zip");
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{kExported}));
    // The assessment has no topics, so the right file is empty. Finding "stale" here would mean
    // that the old folder's files had been packed.
    EXPECT_EQ(EntryData(archives / "a.zip", "topics.txt"), "");
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(PrivateFoldersIn(tf.Path()).empty());
}

// A picture big enough that a small file-size limit stops its copy (noise does not compress).
std::string LargeJpeg(int seed) {
    QImage image(320, 240, QImage::Format_RGB32);
    // Seeded, so a given seed gives the same noise and about the same file size on every run; the
    // limits below depend on those sizes.
    std::mt19937 gen(static_cast<unsigned>(seed));
    // The generator fills the three colour bytes, and the OR sets the top byte, which QRgb uses
    // for opacity, to 255.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, gen() | 0xFF000000u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes.toStdString();
}

// A limit on the size of a written file stands in for a full disk. Six pictures are packed under
// two limits: one meant to stop the first picture, the other to stop the archive after some are
// in. Either way the older archive and the window must survive.
TEST_F(ExportWindow, AFullDiskSaysTheArchiveCouldNotBeWrittenAndKeepsTheOlderOne) {
    const RecordedMessage cannotWrite{"The export file could not be written. The disk may be full or not writable.",
                                      "Export Error"};
    const auto a = AddAssessmentRow("Grade 5");
    const auto t = AddTopicRow(a, "Fractions");
    const auto s = AddSubtopicRow(t, a, "Adding");
    std::size_t largest = 0, total = 0;
    for (int i = 1; i <= 6; ++i) {
        const std::string jpeg = LargeJpeg(i);
        WriteFileBytes(Paths::PictureFolder() / (std::to_string(AddQuestionRow(t, s, a, "q")) + ".jpg"), jpeg);
        largest = std::max(largest, jpeg.size());
        total += jpeg.size();
    }
    // Keeps the second limit meaningful. With six pictures of about 100,000 bytes each, the total
    // is 600,000 and the limit 200,000, so the archive is well under way when it is stopped. One
    // oversized picture could spoil that relation.
    ASSERT_GT(total, 3 * largest);
    MakeZip(archives / "Grade 5.zip", {{"topics.txt", "1,\"older\"\r\n"}});
    const std::string older = ReadFileBytes(archives / "Grade 5.zip");
    // The pictures are packed from the picture folder, never copied: every limit that stops the
    // export stops the archive, after the save dialog.
    struct Case {
        const char* what;
        std::uint64_t limit;
    } cases[] = {{"smaller than one picture", 10000}, {"larger than two pictures", 2 * largest}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.limit, total);
        frmExport w;
        w.show();
        w.Form_Load();
        dialogs.AnswerFile((archives / "Grade 5.zip").string());
        {
            // The limit covers just the click. It holds for the whole process, so leaving it on
            // would also disturb whatever the test writes afterwards.
            FileSizeLimit full(c.limit);
            w.cmdExport_Click();
        }
        EXPECT_EQ(dialogs.MessageTexts(), (std::vector<std::string>{cannotWrite.text}));
        EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{cannotWrite}));
        // A write error is not an abort: the window stays open and ready, so the user can free
        // some space or choose another place and try again.
        EXPECT_FALSE(w.ExportAborted);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.cmdExport->isEnabled());
        EXPECT_FALSE(w.lblBack->isVisible());
        EXPECT_TRUE(ReadFileBytes(archives / "Grade 5.zip") == older) << "the older archive changed";
        EXPECT_EQ(TreeOf(archives), (std::vector<std::string>{"Grade 5.zip"}));
        EXPECT_TRUE(PrivateFoldersIn(tf.Path()).empty());
        dialogs.ClearMessages();
    }
    // With room again the same export goes through.
    Open();
    dialogs.AnswerFile((archives / "Grade 5.zip").string());
    window.cmdExport_Click();
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{kExported}));
    // Four record files and six pictures now stand in place of the older archive's single entry.
    EXPECT_EQ(EntryNames(archives / "Grade 5.zip").size(), 10u);
}

TEST_F(ExportWindow, TheSuggestedFileNameIsSafe) {
    // Pairs an assessment's name with the file name suggested for it. Characters that file systems
    // forbid become underscores one for one, spaces and dots at both ends are dropped, and a name
    // with nothing left becomes "Export". Letters outside ASCII stay as they are.
    struct Case {
        std::string name, preset;
    } cases[] = {{"Unit \"\u03a9\" 3", "Unit _\u03a9_ 3"},
                 {"Grade 5: fractions/decimals?", "Grade 5_ fractions_decimals_"},
                 {"  .Review.  ", "Review"},
                 {"a*b<c>d|e\\f", "a_b_c_d_e_f"},
                 {"...", "Export"},
                 {"Caf\u00e9 \u6f22\u5b57", "Caf\u00e9 \u6f22\u5b57"}};
    // Added in the order of the table, which is also the order in the box, so one index serves
    // both below.
    for (const Case& c : cases) AddAssessmentRow(c.name);
    Open();
    for (int i = 0; i < window.cboAssessment->count(); ++i) {
        SCOPED_TRACE(cases[i].name);
        window.cboAssessment->setCurrentIndex(i);
        // Cancelling is enough, because the suggested name is recorded when the dialog opens. No
        // archive is written for these names.
        Export("");
        EXPECT_EQ(dialogs.lastFilePreset, cases[i].preset);
    }
    EXPECT_TRUE(dialogs.Messages().empty());
    // The archive still carries the name as it is: in Windows-1252 with stand-ins in its record
    // file, exactly beside it.
    window.cboAssessment->setCurrentIndex(0);
    Export(archives / "unit.zip");
    // A straight quote would end the quoted field, so both become the curly quote 0x94 of
    // Windows-1252. The omega has no place in that character set and becomes a question mark.
    EXPECT_EQ(EntryData(archives / "unit.zip", "AssessmentInfo.txt"), "\"Unit \x94?\x94 3\"\r\n");
    // The exact name stands on a line of its own, so the line feeds on both sides are part of the
    // search: a longer line containing the name would not match.
    EXPECT_NE(EntryData(archives / "unit.zip", "QuizloomTexts.txt").find("\nUnit \"\u03a9\" 3\n"), std::string::npos);
}

// ---- two copies of the program on one program folder ----

// Runs an action when the save dialog opens, that is after the pictures are checked and before
// they are packed.
class DialogsWithAPause : public ScriptedDialogs {
public:
    std::function<void()> beforeSave;
    std::string GetSaveFileName(const std::string& title, const std::string& folder, const std::string& preset,
                                const std::string& filter) override {
        // The action is taken out of the member before it is called, so it runs for one dialog
        // only. A test that needs it again has to set it again.
        if (beforeSave) std::exchange(beforeSave, nullptr)();
        return ScriptedDialogs::GetSaveFileName(title, folder, preset, filter);
    }
};

class ExportTwoCopies : public ExportWindow {
protected:
    // Built after the window and installed last, so it is the one the window asks. Answers must be
    // queued here and messages read here; the inherited Export helper queues on the other object,
    // which is why these tests click the button themselves.
    DialogsWithAPause paused;  // installed over the fixture's dialogs

    // Runs the other copy to the end; its exit status and what it showed.
    static int RunOtherCopy(const fs::path& programFolder, const std::string& assessment, const fs::path& archive,
                            std::string& shown) {
        // The other copy is a separate process because the program folder and the loaded
        // assessment are shared state within one. Each part is quoted, since folder and assessment
        // names may hold spaces, and only its standard output is collected.
        const std::string command = Quote(QUIZLOOM_EXPORT_SECOND_COPY) + " " + Quote(programFolder) + " " +
                                    Quote(assessment) + " " + Quote(archive) + " 2>/dev/null";
        FILE* out = ::popen(command.c_str(), "r");
        if (!out) return -1;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, out)) shown += buffer;
        // Waits for the other copy to end. Reading its output to the end beforehand keeps it from
        // blocking on a full pipe.
        const int rc = ::pclose(out);
        // A real exit status lies between 0 and 255, so -1 stands apart as "did not start or did
        // not end normally".
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
};

// Stops this copy's export between its check and its packing, lets the other copy export a
// different assessment in full, then goes on. Each archive must hold its own assessment's texts
// and pictures only.
TEST_F(ExportTwoCopies, NeitherReadsTheOthersFiles) {
    const auto alpha = AddAssessmentRow("Alpha");
    const auto ta = AddTopicRow(alpha, "Alpha topic");
    const auto sa = AddSubtopicRow(ta, alpha, "Alpha subtopic");
    const auto beta = AddAssessmentRow("Beta");
    const auto tb = AddTopicRow(beta, "Beta topic");
    const auto sb = AddSubtopicRow(tb, beta, "Beta subtopic");
    std::map<std::string, std::string> alphaPictures, betaPictures;
    // The questions are added in turn, so the keys of the two assessments interleave in one
    // picture folder. The seeds 10 to 14 and 50 to 54 give different pictures, so a mix-up would
    // show in the bytes as well as in the names.
    for (int i = 0; i < 5; ++i) {
        const auto qa = AddQuestionRow(ta, sa, alpha, "a" + std::to_string(i));
        alphaPictures[std::to_string(qa) + ".jpg"] = AddPicture(qa, 10 + i);
        const auto qb = AddQuestionRow(tb, sb, beta, "b" + std::to_string(i));
        betaPictures[std::to_string(qb) + ".jpg"] = AddPicture(qb, 50 + i);
    }
    const auto picturesOf = [](const fs::path& zip) {
        std::map<std::string, std::string> out;
        for (const std::string& name : EntryNames(zip))
            if (name.size() > 4 && name.substr(name.size() - 4) == ".jpg") out[name] = EntryData(zip, name);
        return out;
    };

    // This copy has checked Alpha's pictures when the other exports Beta from start to end.
    int otherStatus = -1;
    std::string otherShown;
    std::vector<fs::path> ownFolders;
    std::vector<std::string> ownFilesBefore, ownFilesAfter;
    paused.beforeSave = [&] {
        // Looked up before the other copy starts, so the one folder found belongs to this copy.
        ownFolders = PrivateFoldersIn(tf.Path());
        if (ownFolders.size() == 1) ownFilesBefore = TreeOf(ownFolders[0]);
        otherStatus = RunOtherCopy(tf.Path(), "Beta", archives / "beta.zip", otherShown);
        // An export clears working folders left by ended runs, so the other copy could take this
        // one for a leftover. The existence test lets that show as a failed comparison below and
        // not as an exception in the middle of the dialog.
        if (ownFolders.size() == 1 && fs::exists(ownFolders[0])) ownFilesAfter = TreeOf(ownFolders[0]);
    };
    paused.AnswerFile((archives / "alpha.zip").string());
    window.show();
    // Alpha was added first and is the one selected on loading, so it is exported without touching
    // the box.
    window.Form_Load();
    window.cmdExport_Click();

    EXPECT_EQ(otherStatus, 0) << otherShown;
    EXPECT_EQ(otherShown, "Export Complete|Export was successful.\n");
    EXPECT_EQ(paused.MessageTexts(), (std::vector<std::string>{kExported.text}));

    EXPECT_EQ(EntryData(archives / "alpha.zip", "AssessmentInfo.txt"), "\"Alpha\"\r\n");
    EXPECT_EQ(EntryData(archives / "alpha.zip", "topics.txt"), std::to_string(ta) + ",\"Alpha topic\"\r\n");
    EXPECT_EQ(picturesOf(archives / "alpha.zip"), alphaPictures);
    EXPECT_EQ(EntryData(archives / "beta.zip", "AssessmentInfo.txt"), "\"Beta\"\r\n");
    EXPECT_EQ(EntryData(archives / "beta.zip", "topics.txt"), std::to_string(tb) + ",\"Beta topic\"\r\n");
    EXPECT_EQ(picturesOf(archives / "beta.zip"), betaPictures);
    // This copy's own folder held its four record files and no copy of a picture, before and after.
    EXPECT_EQ(ownFolders.size(), 1u);
    EXPECT_EQ(ownFilesBefore, (std::vector<std::string>{"AssessmentInfo.txt", "questions.txt", "subtopics.txt", "topics.txt"}));
    EXPECT_EQ(ownFilesAfter, ownFilesBefore);
    EXPECT_TRUE(PrivateFoldersIn(tf.Path()).empty());
}

// A picture saved again between its check and the packing (another window edits the question
// while the save dialog is open) is checked again where it is: a good one goes into the archive as
// it is now, one an import would refuse stops the export as the check before the dialog does.
TEST_F(ExportTwoCopies, APictureSavedAgainWhileTheDialogIsOpenIsPackedAsItIsNow) {
    const auto a = AddAssessmentRow("Grade 5");
    const auto t = AddTopicRow(a, "Fractions");
    const auto s = AddSubtopicRow(t, a, "Adding");
    const auto first = AddQuestionRow(t, s, a, "one");
    AddPicture(first, 1);
    const auto edited = AddQuestionRow(t, s, a, "two");
    AddPicture(edited, 2);
    // Both new pictures differ from the one saved at first, so an archive with the old bytes
    // cannot pass.
    const std::string newer = SampleJpeg(77);
    const std::string whole = SampleJpeg(78);
    struct Case {
        const char* what;
        std::string saved;  // the picture's bytes as saved while the dialog is open
        std::vector<RecordedMessage> shown;
    } cases[] = {
        {"a good picture", newer, {kExported}},
        {"a picture cut short", CutInItsScan(whole),
         {PictureNotPacked("The picture of question " + std::to_string(edited) +
                           " is not usable: Corrupt JPEG data: premature end of data segment.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        paused.ClearMessages();
        const fs::path zip = archives / "grade5.zip";
        // Clears the archive of the round before, so one found afterwards was written in this
        // round. Removing a file that is not there is no error.
        fs::remove(zip);
        // Set in every round, because the action is dropped once it has run. In the second round
        // the file on disk is the good picture from the first, so the check before the dialog
        // passes and only the later one can refuse.
        paused.beforeSave = [&] {
            // Saved as the program saves a picture: a new file renamed over the old one.
            WriteFileBytes(Paths::PictureFolder() / "saving.tmp", c.saved);
            fs::rename(Paths::PictureFolder() / "saving.tmp", Paths::NewPictureFile(edited));
        };
        paused.AnswerFile(zip.string());
        // A new window each round, since a refused picture closes the one it was met in.
        frmExport w;
        w.show();
        w.Form_Load();
        w.cmdExport_Click();
        EXPECT_EQ(paused.Messages(), c.shown);
        if (c.shown.front() == kExported) {
            EXPECT_TRUE(EntryData(zip, std::to_string(edited) + ".jpg") == c.saved) << "not the picture as saved";
            // Four record files and two pictures.
            EXPECT_EQ(EntryNames(zip).size(), 6u);
        } else {
            EXPECT_FALSE(fs::exists(zip));
            EXPECT_TRUE(w.ExportAborted);
            EXPECT_FALSE(w.isVisible());
        }
        EXPECT_TRUE(PrivateFoldersIn(tf.Path()).empty());
    }
}

// ---- the limits an archive is held to ----

// The export refuses, before the save dialog and with nothing written, exactly the archives an
// import held to the same limits refuses: too many entries, a record file too large, too much in
// all. At each limit both go through.
TEST_F(ExchangeFixture, TheExportRefusesWhatAnImportWithTheSameLimitsRefuses) {
    // Needs no window: the exporter and the unpacker are driven directly. One archive made with
    // the default limits is measured, then each limit is set exactly at and just below its
    // measure, and both sides must agree.
    const auto a = AddAssessmentRow("Grade 5");
    const auto t = AddTopicRow(a, "Fractions");
    const auto s = AddSubtopicRow(t, a, "Adding");
    for (int i = 1; i <= 3; ++i) AddPicture(AddQuestionRow(t, s, a, "answer " + std::to_string(i)), i);
    modMain::CurrentAssessmentNum = a;
    // Any message shown here would be recorded and would fail the check for an empty list at the
    // end.
    ShowMessages(modMain::LoadCurrentAssessment());
    // The archive with every limit at its default, and what it is made of.
    const fs::path whole = archives / "whole.zip";
    std::uint64_t questionsBytes = 0, total = 0;
    {
        Exchange::PrivateFolder work(tf.Path());
        Exchange::ArchiveExport exporter("Grade 5", modMain::TopicList, modMain::SubtopicList, modMain::QuestionList,
                                         work.Path());
        ASSERT_FALSE(exporter.Prepare());
        RecordingProgress progress;
        ASSERT_NO_THROW(exporter.Pack(whole, progress));
    }
    const std::vector<std::string> names = EntryNames(whole);
    ASSERT_EQ(names.size(), 7u);
    for (const std::string& name : names) {
        const std::uint64_t size = EntryData(whole, name).size();
        // Sizes are those of the unpacked data, since the limits count what an import would write
        // out and not what the archive takes on disk.
        total += size;
        if (name == "questions.txt") questionsBytes = size;
    }
    struct Case {
        // With keys of one digit, questions.txt has three lines of 18 bytes, 54 in all, and is the
        // largest record file: a limit of 53 refuses it and 54 lets it through. The pictures are
        // larger than that and still pass, so this limit applies to record files only.
        const char* what;
        std::function<void(cZip::Limits&)> set;
        bool refused;
    } cases[] = {
        {"one entry fewer than it has", [](cZip::Limits& l) { l.maxEntries = 6; }, true},
        {"as many entries as it has", [](cZip::Limits& l) { l.maxEntries = 7; }, false},
        {"a record file a byte over", [&](cZip::Limits& l) { l.maxEntryBytes = questionsBytes - 1; }, true},
        {"a record file at the limit", [&](cZip::Limits& l) { l.maxEntryBytes = questionsBytes; }, false},
        {"a byte more in all", [&](cZip::Limits& l) { l.maxTotalBytes = total - 1; }, true},
        {"all at the limit", [&](cZip::Limits& l) { l.maxTotalBytes = total; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the defaults and changes one limit, so a refusal can come from that one
        // alone.
        cZip::Limits limits;
        c.set(limits);
        Exchange::PrivateFolder work(tf.Path());
        Exchange::ArchiveExport exporter("Grade 5", modMain::TopicList, modMain::SubtopicList, modMain::QuestionList,
                                         work.Path());
        // Set before preparing, because the limits are checked there, ahead of any save dialog.
        exporter.SetLimits(limits);
        const Exchange::ArchiveExport::Problem problem = exporter.Prepare();
        EXPECT_EQ(problem.kind, c.refused ? Exchange::ArchiveExport::Problem::Kind::TooLarge
                                          : Exchange::ArchiveExport::Problem::Kind::None)
            << problem.why;

        const fs::path unpacked = work.Path() / "unpacked";
        fs::create_directory(unpacked);
        cZip unzip;
        unzip.SetLimits(limits);
        unzip.ZipFileName(whole);
        std::string why;
        try {
            unzip.UnzipToFolder(unpacked);
        } catch (const ZipError& e) {
            why = e.what();
        }
        // The text stays empty when unpacking did not throw, so this asks for a refusal in exactly
        // the cases where the export refused too.
        EXPECT_EQ(why.empty(), !c.refused) << why;
    }
    EXPECT_TRUE(dialogs.Messages().empty());
}

// ---- the round trip ----

TEST_F(ExportWindow, RoundTripKeepsEveryTextLinkAndPictureWithNewKeys) {
    // Each text is awkward in its own way: a comma, quotes, letters within Windows-1252, letters
    // outside it, a lone quote, and nothing at all. Six texts give six topics, twelve subtopics
    // and twelve questions.
    const std::string names[] = {"Fractions, decimals", "O'Brien's \"quotes\"", "Caf\u00e9 \u00df \u20ac",
                                 "\u03a9 \u6f22\u5b57", "\"", ""};
    const auto a = AddAssessmentRow("Tricky \"one\", \u00e9\u03a9");
    std::vector<std::int32_t> topics, subtopics, questions;
    std::vector<std::string> pictures;
    for (const std::string& n : names) topics.push_back(AddTopicRow(a, "T " + n));
    for (std::size_t i = 0; i < topics.size(); ++i) {
        subtopics.push_back(AddSubtopicRow(topics[i], a, "S " + names[i]));
        // The bare text of the next topic, wrapping round at the end: for i = 5 it is the first
        // one again. Topic 4 thus gets a subtopic with an empty name.
        subtopics.push_back(AddSubtopicRow(topics[i], a, names[(i + 1) % 6]));
    }
    for (std::size_t i = 0; i < subtopics.size(); ++i) {
        // Two subtopics were added for each topic, so i / 2 finds the topic: subtopics 0 and 1
        // belong to topic 0, and 10 and 11 to topic 5.
        const auto q = AddQuestionRow(topics[i / 2], subtopics[i], a, names[i % 6]);
        questions.push_back(q);
        pictures.push_back(AddPicture(q, static_cast<int>(i)));
    }
    const auto snapshot = [&](const std::string& num) {
        // Joins through the keys but returns texts alone, so the original and a copy with other
        // keys can be equal. A question whose link is broken, or leads into another assessment,
        // drops out of the join and shortens the list.
        return Rows("select t.Topic, s.Subtopic, q.Answer from Questions q join Subtopics s on s.SubtopicNum = "
                    "q.SubtopicNum and s.TopicID = q.TopicID join Topics t on t.TopicID = q.TopicID where "
                    "q.AssessmentNum = " + num + " and s.AssessmentNum = " + num + " and t.AssessmentNum = " +
                    num + " order by q.SOLIndex");
    };
    const std::vector<std::string> original = snapshot(std::to_string(a));
    // Makes sure the comparison has something to compare: all twelve questions are linked before
    // the export.
    ASSERT_EQ(original.size(), 12u);

    Open();
    Export(archives / "tricky.zip");
    ASSERT_EQ(dialogs.Messages().back(), kExported);
    // The record files stay Windows-1252, the other letters as ?; the exact texts travel beside them.
    EXPECT_NE(EntryData(archives / "tricky.zip", "topics.txt").find("\"T ? ??\""), std::string::npos);
    // These two bytes are the omega in UTF-8; finding them would mean the record file was not
    // written in Windows-1252.
    EXPECT_EQ(EntryData(archives / "tricky.zip", "topics.txt").find("\xce\xa9"), std::string::npos);
    EXPECT_NE(EntryData(archives / "tricky.zip", "QuizloomTexts.txt").find("\tT \u03a9 \u6f22\u5b57\n"), std::string::npos);

    frmImport importer;
    dialogs.AnswerFile((archives / "tricky.zip").string());
    // The import asks for a name, and the copy gets one of its own so that the query below can
    // tell it from the original.
    dialogs.AnswerInput("Tricky copy");
    importer.cmdImport_Click();
    ASSERT_EQ(dialogs.Messages().back().title, "Import Complete");
    // The name offered has its straight quotes and its omega, which the record file cannot carry.
    // It must therefore have come from the exact texts.
    EXPECT_EQ(dialogs.lastInputPreset, "Tricky \"one\", \u00e9\u03a9");

    const std::string copy = Scalar("select AssessmentNum from Assessments where AssessmentName = 'Tricky copy'");
    EXPECT_EQ(snapshot(copy), original);
    std::size_t i = 0;
    // Walks the imported questions beside the lists kept from before the export, which relies on
    // the order surviving. Old keys must match, new ones must lie above the last old one, and the
    // picture is looked up under the new key.
    for (const ImportQuestionRec& q : importer.Imported().ImportQuestions) {
        EXPECT_EQ(q.OldSOLIndex, questions[i]);
        EXPECT_GT(q.NewSOLIndex, questions.back());
        EXPECT_EQ(ReadFileBytes(Paths::FindPictureFile(q.NewSOLIndex)), pictures[i]);
        ++i;
    }
    // Without this, an import that yielded no questions would skip the loop and pass.
    EXPECT_EQ(i, questions.size());
    // No topic of the copy may sit at or below the last original key, which would mean that an old
    // row had been reused.
    EXPECT_EQ(Count("select count(*) from Topics where AssessmentNum = " + copy + " and TopicID <= " +
                    std::to_string(topics.back())), 0);
}

}  // namespace

// A long assessment name shows its start and an ellipsis in the box, the whole name in the
// tooltip; the box keeps its size.
TEST_F(ExportWindow, ALongNameShowsItsStartWithAnEllipsis) {
    // The letter W is wide in most fonts, so 169 of them are far too long for a box of 360 pixels.
    const std::string name(169, 'W');
    AddAssessmentRow(name);
    Open();
    QComboBox* box = window.cboAssessment;
    EXPECT_EQ(box->width(), 360);
    EXPECT_EQ(box->toolTip().toStdString(), name);
    const QImage shown = box->grab().toImage();
    // The same box holding the elided text itself paints the same picture.
    QStyleOptionComboBox option;
    // Takes over the box's size, font and state, so that the style works out the same text field
    // as when it paints the box itself.
    option.initFrom(box);
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    const QString elided = box->fontMetrics().elidedText(QString::fromStdString(name), Qt::ElideRight, field.width());
    // Confirms that the name was really shortened. If it had fitted, both pictures would show the
    // full name and the comparison below would prove nothing.
    ASSERT_TRUE(elided.endsWith(QChar(0x2026)));
    // Puts the shortened text in as the item's own. A box that merely cut the long name off at its
    // edge would have painted a different picture before.
    box->setItemText(0, elided);
    EXPECT_EQ(box->grab().toImage(), shown);
}
