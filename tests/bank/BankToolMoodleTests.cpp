// quizloom-bank's Moodle XML, run as a program: --format on export and import, on a program
// folder and on the tests' PostgreSQL server.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "MoodleFileReader.h"
#include "PgTestServer.h"
#include "TestFolder.h"
#include "ZipFixtures.h"
#include "store/StoreConnection.h"
#include "store/StoreEngine.h"
#include "ToolRun.h"

namespace fs = std::filesystem;

namespace {

// Both paths come from macros that the build must define as strings, so the tests find their input
// whatever the working directory is.
const fs::path kSample = QUIZLOOM_SAMPLE_BANK;
const fs::path kFixtures = QUIZLOOM_MOODLE_FIXTURES;

ToolRun Tool(const std::vector<std::string>& args) { return RunTool(QUIZLOOM_BANK_CLI, args); }

// "topic|subtopic|answer" of every available question of an assessment, sorted, and the pictures
// of those questions (by the same line).
struct Catalogue {
    // One entry per question, repeats included, so two questions with the same topic, subtopic and
    // answer still count as two.
    std::vector<std::string> lines;
    // The raw picture bytes, with no link back to a line. Keys cannot be compared, since an
    // imported copy gets rows of its own; a multiset notices when one of two identical pictures is
    // lost.
    std::multiset<std::string> pictures;
};
// With files given, the pictures are read from that folder; with files left empty, they come
// through the store's engine, as the server test needs.
Catalogue CatalogueOf(const std::string& address, const std::string& assessment, const fs::path& files = {}) {
    auto store = StoreConnection::Open(address);
    Catalogue c;
    // The inner joins drop a question whose topic, subtopic or assessment row is missing, so such
    // a loss shows up as a shorter list.
    Recordset rs = store->Query(
        "select q.SOLIndex, t.Topic, s.Subtopic, q.Answer from Questions q join Topics t on t.TopicID = q.TopicID "
        "join Subtopics s on s.SubtopicNum = q.SubtopicNum join Assessments a on a.AssessmentNum = q.AssessmentNum "
        "where q.Available = true and a.AssessmentName = ?",
        {assessment});
    for (; !rs.Eof(); rs.MoveNext()) {
        c.lines.push_back(rs.Fields("Topic").AsString() + "|" + rs.Fields("Subtopic").AsString() + "|" +
                          rs.Fields("Answer").AsString());
        const std::int32_t key = rs.Fields("SOLIndex").AsLong();
        // A question without a stored picture adds "(none)", which keeps one entry per question
        // and makes the comparison fail instead of passing unnoticed. In a folder the picture of
        // question 7 is 7.jpg.
        c.pictures.insert(files.empty() ? store->Engine().ReadPicture(key).value_or("(none)")
                                        : ReadFileBytes(files / (std::to_string(key) + ".jpg")));
    }
    // The query sets no order, so two catalogues can be compared with == only once they are
    // sorted.
    std::sort(c.lines.begin(), c.lines.end());
    return c;
}

}  // namespace

TEST(BankToolMoodle, AnUnknownFormatOrOneWhereNoneBelongsIsAWrongArgument) {
    // The cases cover an unknown name, a missing value, a repeated option, a wrong spelling, and
    // commands that take no format.
    const std::vector<std::vector<std::string>> cases = {
        {"export", "A", "out.xml", "--format", "bogus"},
        {"export", "A", "out.xml", "--format"},
        {"export", "A", "out.xml", "--format", "moodle", "--format", "zip"},
        {"import", "in.xml", "--format", "Moodle XML"},
        {"check", "--format", "moodle"},
        {"init", "--format", "zip"},
        {"copy", "--from", "/tmp/a", "--to", "/tmp/b", "--format", "zip"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        const ToolRun r = Tool(args);
        // Status 2 stands for wrong arguments, apart from the 1 that a failed import or export
        // gives in the tests below.
        EXPECT_EQ(r.status, 2) << shown << r.err;
        EXPECT_NE(r.err.find("Try quizloom-bank --help."), std::string::npos) << shown << r.err;
    }
    const ToolRun help = Tool({"--help"});
    EXPECT_NE(help.out.find("--format zip|moodle"), std::string::npos) << help.out;
}

TEST(BankToolMoodle, ExportAndImportOnAProgramFolderKeepTheCatalogueAndPictures) {
    TestFolder bank;
    const std::string store = bank.Path().string();
    // Everything after this works on the 21 questions loaded here, so a failure ends the test at
    // once.
    ASSERT_EQ(Tool({"import", kSample.string(), "--name", "Sample", "--store", store}).status, 0);
    const fs::path out = bank.Path() / "sample.xml";
    const ToolRun exported = Tool({"export", "Sample", out.string(), "--format", "moodle", "--store", store});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, "Export was successful.\n");
    const MoodleFile file = ReadMoodleFile(out);
    EXPECT_EQ(file.root, "quiz");
    EXPECT_EQ(std::count_if(file.questions.begin(), file.questions.end(),
                            [](const MoodleQuestion& q) { return q.type == "shortanswer"; }),
              21);
    // One category entry per subtopic: five, matching the import's count below, and not 2 + 5 with
    // the topics.
    EXPECT_EQ(std::count_if(file.questions.begin(), file.questions.end(),
                            [](const MoodleQuestion& q) { return q.type == "category"; }),
              5);
    // Never over an existing file without --force, as for an archive.
    const ToolRun again = Tool({"export", "Sample", out.string(), "--format", "moodle", "--store", store});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("already exists; use --force"), std::string::npos) << again.err;
    EXPECT_EQ(Tool({"export", "Sample", out.string(), "--format", "moodle", "--store", store, "--force"}).status, 0);

    // The file is recognised as Moodle XML without --format.
    const ToolRun imported = Tool({"import", out.string(), "--name", "Again", "--store", store});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out,
              "Import was successful.\n\nTopics Imported: 2\nSubtopics Imported: 5\nQuestions Imported: 21\n"
              "Assessment: Again\n");
    const Catalogue before = CatalogueOf(bank.Store().string(), "Sample", bank.Files());
    const Catalogue after = CatalogueOf(bank.Store().string(), "Again", bank.Files());
    EXPECT_EQ(after.lines, before.lines);
    EXPECT_EQ(after.pictures, before.pictures);
    // Two empty catalogues would also be equal, so the size proves that there was something to
    // compare.
    EXPECT_EQ(before.lines.size(), 21u);

    // Without --name: the assessment's name in the file.
    const ToolRun named = Tool({"import", out.string(), "--store", store});
    // The name in the file is still "Sample", which the first import put in this store, so the
    // import is refused.
    EXPECT_EQ(named.status, 1) << "\"Sample\" is taken";
    EXPECT_NE(named.err.find("That assessment name already exists."), std::string::npos) << named.err;
    // --format zip reads the file as an archive, which it is not.
    const ToolRun asZip = Tool({"import", out.string(), "--name", "Zip", "--format", "zip", "--store", store});
    EXPECT_EQ(asZip.status, 1);
    // rfind with position 0 matches only at the start, so this checks the beginning of the message
    // and leaves the rest free.
    EXPECT_EQ(asZip.err.rfind("quizloom-bank: Import Error: There was an error importing the file.", 0), 0u) << asZip.err;
}

TEST(BankToolMoodle, AServerBankTakesAMoodleFileAndGivesItBack) {
    TestFolder home;
    PgTestBank server;
    const ToolRun imported =
        Tool({"import", (kFixtures / "biology-course.xml").string(), "--name", "Biology", "--store", server.Url()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    // The seven left out are one each of six other types plus one shortanswer: 6 + 1 = 7.
    EXPECT_EQ(imported.out,
              "Import was successful.\n\nTopics Imported: 2\nSubtopics Imported: 4\nQuestions Imported: 4\n"
              "Questions Not Imported: 7 (multichoice 1, truefalse 1, matching 1, essay 1, cloze 1, description 1, "
              "shortanswer without a fully correct answer 1)\nAssessment: Biology\n");
    EXPECT_EQ(server.Scalar("select count(*) from Pictures"), "4");
    // The pictures went to the server's table, so none may turn up in the program folder.
    EXPECT_TRUE(TreeOf(home.Files()).empty());

    const fs::path out = home.Path() / "biology.xml";
    const ToolRun exported = Tool({"export", "Biology", out.string(), "--format", "moodle", "--store", server.Url()});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const Catalogue stored = CatalogueOf(server.Url(), "Biology");
    std::multiset<std::string> pictures;
    std::vector<std::string> answers, storedAnswers;
    for (const MoodleQuestion& q : ReadMoodleFile(out).questions) {
        if (q.type != "shortanswer") continue;
        // at(0) throws when a question was exported without a picture or an answer, which fails
        // the test instead of reading past the end.
        pictures.insert(q.files.at(0).bytes);
        answers.push_back(q.answers.at(0).text);
    }
    // The answer is what follows the last bar: "Cells|Parts|nucleus" gives "nucleus". An answer
    // containing a bar itself would be cut, so the fixture must have none.
    for (const std::string& line : stored.lines) storedAnswers.push_back(line.substr(line.rfind('|') + 1));
    std::sort(answers.begin(), answers.end());
    std::sort(storedAnswers.begin(), storedAnswers.end());
    EXPECT_EQ(answers, storedAnswers);
    EXPECT_EQ(pictures, stored.pictures);
}
