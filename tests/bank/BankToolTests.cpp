// quizloom-bank run as a program on real banks: program folders with their SQLite store and Files/,
// and fresh schemas on the tests' PostgreSQL server.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/wait.h>

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "exchange/ArchiveImport.h"
#include "PgTestServer.h"
#include "ScriptedDialogs.h"
#include "store/StoreConnection.h"
#include "store/StoreEngine.h"
#include "TestFolder.h"
#include "TestJpegs.h"
#include "ZipFixtures.h"
#include "exchange/cZip.h"
#include "exchange/frmExport.h"
#include "exchange/frmImport.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "ToolRun.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

const fs::path kSample = QUIZLOOM_SAMPLE_BANK;
const std::string kSampleName = "Sample Bank: Arithmetic and Geography";

// Runs the tool; shellPrefix runs before it in the same shell (limits, environment).
ToolRun Tool(const std::vector<std::string>& args, const std::string& shellPrefix = "") {
    return RunTool(QUIZLOOM_BANK_CLI, args, {}, shellPrefix);
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A JPEG of Qt's encoder; noise makes it large and unique to the seed.
std::string MakeJpeg(int seed, int side = 48, bool noise = false) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 150, 220));
    if (noise) {
        std::mt19937 rng(static_cast<unsigned>(seed));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) image.setPixel(x, y, rng() | 0xff000000u);
    }
    QPainter p(&image);
    p.drawText(image.rect(), Qt::AlignCenter, QString::number(seed));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes.toStdString();
}

// Every row of the five tables in key order, yes/no read as 1/0, Null as "NULL".
std::vector<std::string> Dump(StoreConnection& store) {
    static const std::vector<std::pair<std::string, std::vector<std::string>>> tables = {
        {"Assessments", {"AssessmentNum", "AssessmentName", "Available"}},
        {"Topics", {"TopicID", "Topic", "AssessmentNum", "Available"}},
        {"Subtopics", {"SubtopicNum", "TopicID", "Subtopic", "AssessmentNum", "Available"}},
        {"Questions", {"SOLIndex", "TopicID", "SubtopicNum", "Answer", "AssessmentNum", "Available"}},
        {"History", {"LastID"}},
    };
    std::vector<std::string> rows;
    for (const auto& [table, columns] : tables) {
        Recordset rs = store.Query("select * from " + table + " order by " + columns[0]);
        while (!rs.Eof()) {
            std::string row = table + ":";
            for (const std::string& c : columns) {
                const Field f = rs.Fields(c);
                const bool text = c == "AssessmentName" || c == "Topic" || c == "Subtopic" || c == "Answer";
                row += "|" + (f.IsNull() ? std::string("NULL") : text ? f.AsString() : std::to_string(f.AsLong()));
            }
            rows.push_back(row);
            rs.MoveNext();
        }
    }
    return rows;
}

std::vector<std::string> DumpOf(const std::string& address) {
    auto store = StoreConnection::Open(address);
    return Dump(*store);
}

std::vector<std::int32_t> QuestionKeys(const std::string& address) {
    auto store = StoreConnection::Open(address);
    std::vector<std::int32_t> keys;
    Recordset rs = store->Query("select SOLIndex from Questions order by SOLIndex");
    for (; !rs.Eof(); rs.MoveNext()) keys.push_back(rs.Fields("SOLIndex").AsLong());
    return keys;
}

std::optional<std::string> ServerPicture(const std::string& url, std::int32_t num) {
    auto store = StoreConnection::Open(url);
    return store->Engine().ReadPicture(num);
}

std::string FolderPicture(const fs::path& folder, std::int32_t num) {
    const fs::path file = Paths::FindFileNoCase(folder / "Files", std::to_string(num) + ".jpg");
    return file.empty() ? std::string("(none)") : ReadAll(file);
}

// Statements as the server's administrator, outside any bank.
std::string Admin(const std::string& url, const std::string& sql) { return PgScalar(url, sql); }

// An empty schema on the tests' server, and the URL of a bank in it.
class EmptySchema {
public:
    EmptySchema() {
        std::random_device rd;
        name_ = "bankinit_" + std::to_string(rd()) + std::to_string(rd() % 100000);
        Admin(PgServerUrl(), "create schema " + name_);
        url_ = PgServerUrl() + (PgServerUrl().find('?') == std::string::npos ? "?" : "&") +
               "options=-csearch_path%3D" + name_;
    }
    ~EmptySchema() {
        try {
            Admin(PgServerUrl(), "drop schema " + name_ + " cascade");
        } catch (const std::exception&) {
        }
    }
    const std::string& Url() const { return url_; }
    const std::string& Name() const { return name_; }
    std::string Scalar(const std::string& sql) const { return Admin(url_, sql); }

private:
    std::string name_, url_;
};

// A set-up server bank, made by the tool itself.
struct ServerBank : EmptySchema {
    ServerBank() {
        const ToolRun r = Tool({"init", "--store", Url()});
        if (r.status != 0) throw std::runtime_error("init failed: " + r.err);
    }
};

// A program folder bank holding the sample bank, imported through the import engine, plus rows
// that a copy must keep exactly: a hidden question, a key far past the others with an upper-case
// picture name, texts with quotes, a Null text, and a remembered assessment.
void FillSourceBank(const TestFolder& folder) {
    OpenStore(folder.Store());
    {
        cZip zip;
        zip.ZipFileName(kSample);
        const fs::path unpacked = folder.Path() / "unpacked";
        fs::create_directory(unpacked);
        ASSERT_NO_THROW(zip.UnzipToFolder(unpacked));
        cArchiveImport import;
        import.ImportAssessment(kSampleName, unpacked);
        fs::remove_all(unpacked);
    }
    Store().Execute("insert into Assessments (AssessmentName, Available) values (?, 1)", {"O'Brien's \"quiz\"; 2"});
    Store().Execute("insert into Topics (TopicID, Topic, AssessmentNum, Available) values (40, ?, 2, 1)", {"Café, ü"});
    Store().Execute("insert into Subtopics (SubtopicNum, TopicID, Subtopic, AssessmentNum, Available) values (41, 40, NULL, 2, 1)");
    Store().Execute("insert into Questions (SOLIndex, TopicID, SubtopicNum, Answer, AssessmentNum, Available) "
                    "values (500, 40, 41, ?, 2, 1)", {"it's \"x\", y"});
    Store().Execute("insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) values (40, 41, 'gone', 2, 0)");
    Store().Execute("update History set LastID = 2");
    CloseStore();
    WriteFileBytes(folder.Files() / "500.JPG", MakeJpeg(500));
    WriteFileBytes(folder.Files() / "501.jpg", MakeJpeg(501));
}

}  // namespace

TEST(BankToolUsage, WrongArgumentsExitTwoAndHelpListsEveryCommand) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"copy", "--from", "/tmp/a"},
        {"copy", "--to", "/tmp/a"},
        {"import"},
        {"import", "a.zip", "b.zip"},
        {"export", "OnlyAName"},
        {"check", "--bogus"},
        {"check", "--store"},
        {"check", "--store", "/tmp/a", "--store", "/tmp/b"},
        {"import", "a.zip", "--name", "   "},
        {"init", "extra"},
        {"init", "--force"},
        {"backup"},
        {"backup", "--to", "/tmp/quizloom-none", "--from", "/tmp/quizloom-none-either"},
        {"backup", "--to", "/tmp/quizloom-none", "extra"},
        {"check", "--store", "postgresql://teacher:secret@db.example/quizloom"},
        {"check", "--store", "postgresql://db.example/quizloom?password=secret"},
        // Every spelling libpq reads as a password.
        {"check", "--store", "postgresql://db.example/quizloom?pass%77ord=secret"},
        {"check", "--store", "postgresql://db.example/quizloom?%70assword=secret"},
        {"check", "--store", "postgres://teacher:%73ecret@db1.example,db2.example/quizloom"},
        {"check", "--store", "host=db.example dbname=quizloom password=secret"},
        {"check", "--store", "host=db1.example,db2.example dbname=quizloom password = 'secret'"},
        {"copy", "--from", "postgresql://db.example/quizloom?user=t&pass%77ord=secret", "--to", "/tmp/quizloom-none"},
        // One libpq cannot read at all.
        {"check", "--store", "postgresql://db.example/quizloom?passwort=secret"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        const ToolRun r = Tool(args);
        EXPECT_EQ(r.status, 2) << shown << r.err;
        EXPECT_EQ(r.err.rfind("quizloom-bank: ", 0), 0u) << shown << r.err;
        EXPECT_NE(r.err.find("Try quizloom-bank --help."), std::string::npos) << shown;
        EXPECT_EQ(r.err.find("secret"), std::string::npos) << "a password is never echoed: " << r.err;
        EXPECT_TRUE(r.out.empty()) << shown;
    }
    const ToolRun help = Tool({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"init", "copy --from PLACE --to PLACE", "import ARCHIVE", "--name", "export NAME ARCHIVE",
                             "--force", "check", "--store", "postgresql://", "backup --to FOLDER", "Exit status"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    EXPECT_EQ(Tool({"check", "--help"}).status, 0);
}

// The configured address (QUIZLOOM_STORE) is checked the same way, and no message shows it with
// its password.
TEST(BankToolUsage, AConfiguredAddressWithAPasswordIsRefusedAndNeverShown) {
    TestFolder home(true);
    for (const char* address : {"postgresql://db.example/quizloom?pass%77ord=secret",
                                "host=db.example dbname=quizloom password=secret"}) {
        SCOPED_TRACE(address);
        const ToolRun r = Tool({"check"}, "QUIZLOOM_HOME=" + ShellQuote(home.Path().string()) +
                                              " QUIZLOOM_STORE=" + ShellQuote(address));
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("holds a password"), std::string::npos) << r.err;
        EXPECT_EQ((r.out + r.err).find("secret"), std::string::npos) << r.err;
    }
}

TEST(BankToolInit, MakesTheServerBankWithItsRolesAndRefusesASecondTime) {
    EmptySchema schema;
    const ToolRun first = Tool({"init", "--store", schema.Url()});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string s = schema.Name();
    EXPECT_EQ(schema.Scalar("select count(*) from information_schema.tables where table_schema = '" + s +
                            "' and table_name in ('assessments', 'topics', 'subtopics', 'questions', 'history', 'pictures')"),
              "6");
    EXPECT_EQ(schema.Scalar("select count(*) from pg_roles where rolname in ('quizloom_reader', 'quizloom_writer')"), "2");
    EXPECT_EQ(schema.Scalar("select has_schema_privilege('quizloom_reader', '" + s + "', 'USAGE')"), "t");
    EXPECT_EQ(schema.Scalar("select has_table_privilege('quizloom_reader', '" + s + ".questions', 'SELECT')"), "t");
    EXPECT_EQ(schema.Scalar("select has_table_privilege('quizloom_reader', '" + s + ".questions', 'INSERT')"), "f");
    EXPECT_EQ(schema.Scalar("select has_table_privilege('quizloom_writer', '" + s + ".pictures', 'INSERT')"), "t");
    EXPECT_EQ(schema.Scalar("select pg_has_role('quizloom_writer', 'quizloom_reader', 'MEMBER')"), "t");
    EXPECT_EQ(schema.Scalar("select LastID from History"), "0");
    EXPECT_NO_THROW(StoreConnection::Open(schema.Url()));  // the program takes it as a bank

    schema.Scalar("insert into Assessments (AssessmentName) values ('Kept')");
    const ToolRun second = Tool({"init", "--store", schema.Url()});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("already set up"), std::string::npos) << second.err;
    EXPECT_EQ(Lines(second.err).size(), 1u) << second.err;
    EXPECT_EQ(schema.Scalar("select string_agg(AssessmentName, ',') from Assessments"), "Kept");
    EXPECT_EQ(schema.Scalar("select count(*) from History"), "1");
}

TEST(BankToolInit, APartlyMadeServerBankIsLeftAlone) {
    EmptySchema schema;
    schema.Scalar("create table Questions (SOLIndex integer, Answer text); insert into Questions values (7, 'mine')");
    const ToolRun r = Tool({"init", "--store", schema.Url()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("questions"), std::string::npos) << r.err;
    EXPECT_EQ(schema.Scalar("select count(*) from information_schema.tables where table_schema = '" + schema.Name() + "'"), "1");
    EXPECT_EQ(schema.Scalar("select Answer from Questions"), "mine");
}

TEST(BankToolInit, MakesAProgramFolderAndNeverReplacesAStore) {
    TestFolder scratch(false);
    const fs::path folder = scratch.Path() / "new" / "bank";
    const ToolRun r = Tool({"init", "--store", folder.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_directory(folder / "Files"));
    EXPECT_NO_THROW(StoreConnection(folder / "Quizloom.mdb"));
    EXPECT_EQ(QueryScalar(folder / "Quizloom.mdb", "select count(*) || ':' || max(LastID) from History"), "1:0");
    EXPECT_EQ(TreeOf(folder), (std::vector<std::string>{"Files", "Quizloom.mdb"}));  // no temporary file left

    ExecSql(folder / "Quizloom.mdb", "insert into Assessments (AssessmentName) values ('Kept')");
    const std::string before = ReadAll(folder / "Quizloom.mdb");
    for (const fs::path& place : {folder, folder / "Quizloom.mdb"}) {
        const ToolRun again = Tool({"init", "--store", place.string()});
        EXPECT_EQ(again.status, 1) << place;
        EXPECT_NE(again.err.find("already a question store"), std::string::npos) << again.err;
    }
    EXPECT_EQ(ReadAll(folder / "Quizloom.mdb"), before);

    // A store file of another name, its pictures beside it.
    const ToolRun named = Tool({"init", "--store", (scratch.Path() / "other" / "school.mdb").string()});
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_NO_THROW(StoreConnection(scratch.Path() / "other" / "school.mdb"));
    EXPECT_TRUE(fs::is_directory(scratch.Path() / "other" / "Files"));

    // A file where the picture folder belongs: nothing is made.
    fs::create_directory(scratch.Path() / "blocked");
    WriteFileBytes(scratch.Path() / "blocked" / "Files", "not a folder");
    EXPECT_EQ(Tool({"init", "--store", (scratch.Path() / "blocked").string()}).status, 1);
    EXPECT_FALSE(fs::exists(scratch.Path() / "blocked" / "Quizloom.mdb"));
}

TEST(BankToolCopy, FolderToServerAndBackKeepsEveryKeyNameAndPicture) {
    TestFolder back(false);
    TestFolder source;
    FillSourceBank(source);
    const std::vector<std::string> rows = DumpOf(source.Store().string());
    ASSERT_GE(rows.size(), 30u);
    const std::vector<std::int32_t> keys = QuestionKeys(source.Store().string());
    ASSERT_EQ(keys.back(), 501);

    ServerBank server;
    const ToolRun up = Tool({"copy", "--from", source.Path().string(), "--to", server.Url()});
    ASSERT_EQ(up.status, 0) << up.err;
    EXPECT_NE(up.out.find("23 questions and 23 pictures"), std::string::npos) << up.out;
    EXPECT_EQ(DumpOf(server.Url()), rows);

    ASSERT_EQ(Tool({"init", "--store", back.Path().string()}).status, 0);
    const ToolRun down = Tool({"copy", "--from", server.Url(), "--to", back.Path().string()});
    ASSERT_EQ(down.status, 0) << down.err;
    EXPECT_EQ(DumpOf(back.Store().string()), rows);
    for (std::int32_t key : keys) {
        const std::string original = FolderPicture(source.Path(), key);
        ASSERT_NE(original, "(none)") << key;
        EXPECT_EQ(ServerPicture(server.Url(), key), original) << key;
        EXPECT_TRUE(fs::is_regular_file(back.Files() / (std::to_string(key) + ".jpg"))) << key;
        EXPECT_EQ(FolderPicture(back.Path(), key), original) << key;
    }

    // New rows on either side get keys past every copied one, never a copied key again.
    for (const std::string& address : {server.Url(), back.Store().string()}) {
        auto store = StoreConnection::Open(address);
        EXPECT_EQ(store->InsertKey("insert into Questions (Answer, Available) values ('new', true)", {}, "SOLIndex"), 502)
            << address;
        EXPECT_EQ(store->InsertKey("insert into Topics (Topic, Available) values ('new', true)", {}, "TopicID"), 41)
            << address;
    }

    // A bank that holds anything is never merged into.
    const std::vector<std::string> held = DumpOf(back.Store().string());
    const ToolRun again = Tool({"copy", "--from", source.Path().string(), "--to", back.Path().string()});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("not empty"), std::string::npos) << again.err;
    EXPECT_EQ(DumpOf(back.Store().string()), held);
    EXPECT_EQ(Tool({"copy", "--from", source.Path().string(), "--to", source.Store().string()}).status, 1);
}

TEST(BankToolCopy, AFailedCopyIntoAFolderLeavesNoRowAndNoPicture) {
    TestFolder target(false);
    TestFolder source;
    ExecSql(source.Store(), "insert into Assessments (AssessmentName) values ('A')");
    ExecSql(source.Store(), "insert into Topics (Topic, AssessmentNum) values ('T', 1)");
    ExecSql(source.Store(), "insert into Subtopics (TopicID, Subtopic, AssessmentNum) values (1, 'S', 1)");
    for (int i = 1; i <= 3; ++i) {
        ExecSql(source.Store(), "insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum) values (1, 1, 'q', 1)");
        // The last picture is far larger than the others.
        WriteFileBytes(source.Files() / (std::to_string(i) + ".jpg"), MakeJpeg(i, i == 3 ? 900 : 40, i == 3));
    }
    ASSERT_GT(fs::file_size(source.Files() / "3.jpg"), 400u * 1024);
    ASSERT_EQ(Tool({"init", "--store", target.Path().string()}).status, 0);

    // Files grow to 300 KiB at most in the tool: the big picture fails as on a full disk.
    const ToolRun r = Tool({"copy", "--from", source.Path().string(), "--to", target.Path().string()},
                           "trap '' XFSZ; ulimit -f 300;");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.err.find("changed nothing"), std::string::npos) << r.err;
    EXPECT_EQ(QueryScalar(target.Store(), "select (select count(*) from Assessments) + (select count(*) from Questions)"), "0");
    EXPECT_TRUE(TreeOf(target.Files()).empty());
    // And the bank can still be copied afterwards.
    const ToolRun retry = Tool({"copy", "--from", source.Path().string(), "--to", target.Path().string()});
    EXPECT_EQ(retry.status, 0) << retry.err;
    EXPECT_EQ(FolderPicture(target.Path(), 3), FolderPicture(source.Path(), 3));
}

TEST(BankToolCopy, AFailedCopyToAServerLeavesNothing) {
    TestFolder source;
    ExecSql(source.Store(), "insert into Assessments (AssessmentName) values ('A')");
    ExecSql(source.Store(), "insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum) values (1, 1, 'fine', 1)");
    // Not UTF-8: the server refuses the second question.
    ExecSql(source.Store(), "insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum) values (1, 1, CAST(X'ff41' AS TEXT), 1)");
    WriteFileBytes(source.Files() / "1.jpg", MakeJpeg(1));
    ServerBank server;
    const ToolRun r = Tool({"copy", "--from", source.Path().string(), "--to", server.Url()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_EQ(server.Scalar("select (select count(*) from Assessments) + (select count(*) from Questions) + "
                            "(select count(*) from Pictures)"),
              "0");
    EXPECT_EQ(server.Scalar("select count(*) from History"), "1");
}

// A folder store may hold texts with NUL characters (written before any bank left them out); a
// server cannot. The copy takes each without its NULs, the same as the folder's own store would
// keep it now, and says how many it changed.
TEST(BankToolCopy, TextsHoldingNulCharactersReachTheServerWithoutThemAndTheCopySaysSo) {
    TestFolder source;
    ExecSql(source.Store(), "insert into Assessments (AssessmentName) values (CAST(X'4772616465003520' AS TEXT))");
    ExecSql(source.Store(), "insert into Topics (Topic, AssessmentNum) values (CAST(X'467261630074696f6e73' AS TEXT), 1)");
    ExecSql(source.Store(), "insert into Subtopics (TopicID, Subtopic, AssessmentNum) values (1, 'Adding', 1)");
    ExecSql(source.Store(),
            "insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum) values (1, 1, CAST(X'6b696c6c0073617665' AS TEXT), 1)");
    ExecSql(source.Store(), "insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum) values (1, 1, 'Nile', 1)");
    WriteFileBytes(source.Files() / "1.jpg", MakeJpeg(1));
    WriteFileBytes(source.Files() / "2.jpg", MakeJpeg(2));
    const std::vector<std::string> held = DumpOf(source.Store().string());
    ASSERT_NE(std::find(held.begin(), held.end(), "Questions:|1|1|1|kill\0save|1|1"s), held.end());

    ServerBank server;
    const ToolRun r = Tool({"copy", "--from", source.Path().string(), "--to", server.Url()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "quizloom-bank: 3 texts of the source held NUL characters, which were removed (no bank keeps them)\n");
    EXPECT_EQ(DumpOf(server.Url()), (std::vector<std::string>{"Assessments:|1|Grade5 |1", "Topics:|1|Fractions|1|1",
                                                             "Subtopics:|1|1|Adding|1|1", "Questions:|1|1|1|killsave|1|1",
                                                             "Questions:|2|1|1|Nile|1|1", "History:|0"}));
}

namespace {

// Two program folders: one imported and exported through the windows, one through the tool.
class BankToolExchange : public ::testing::Test {
protected:
    TestFolder tool{true, false};
    TestFolder windows{true, true};  // made last: Paths and QUIZLOOM_HOME name it
    ScriptedDialogs dialogs;

    void ImportThroughWindow(const std::string& name) {
        frmImport window;
        dialogs.AnswerFile(kSample.string());
        dialogs.AnswerInput(name);
        window.cmdImport_Click();
        ASSERT_FALSE(dialogs.Messages().empty());
        ASSERT_EQ(dialogs.Messages().back().title, "Import Complete");
    }
    void ExportThroughWindow(const fs::path& archive) {
        frmExport window;
        window.Form_Load();
        ASSERT_EQ(window.cboAssessment->currentText().toStdString(), "Sample");
        dialogs.AnswerFile(archive.string());
        window.cmdExport_Click();
        ASSERT_EQ(dialogs.Messages().back().text, "Export was successful.");
    }
    std::map<std::string, std::string> Entries(const fs::path& archive) const {
        std::map<std::string, std::string> entries;
        for (const std::string& name : EntryNames(archive)) entries[name] = EntryData(archive, name);
        return entries;
    }
};

}  // namespace

TEST_F(BankToolExchange, ImportAndExportAgreeWithTheWindows) {
    ImportThroughWindow("Sample");
    const ToolRun imported = Tool({"import", kSample.string(), "--name", "Sample", "--store", tool.Path().string()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out.rfind("Import was successful.\n\nTopics Imported: 2\nSubtopics Imported: 5\nQuestions Imported: 21", 0), 0u)
        << imported.out;
    EXPECT_EQ(DumpOf(tool.Store().string()), Dump(Store()));
    for (std::int32_t key : QuestionKeys(tool.Store().string()))
        EXPECT_EQ(FolderPicture(tool.Path(), key), FolderPicture(windows.Path(), key)) << key;

    const fs::path byWindow = windows.Path() / "window.zip", byTool = windows.Path() / "tool.zip";
    ExportThroughWindow(byWindow);
    const ToolRun exported = Tool({"export", "Sample", byTool.string(), "--store", tool.Path().string()});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(EntryNames(byTool), EntryNames(byWindow));
    EXPECT_EQ(Entries(byTool), Entries(byWindow));
    EXPECT_EQ(Entries(byTool).size(), 25u);
}

// Texts that Windows-1252 cannot carry: the tool writes the archive the window writes, with the
// exact texts beside the record files, and its import takes them exactly; an archive whose exact
// texts no longer match its record files is read from those, and the tool says so.
TEST_F(BankToolExchange, TextsOutsideWindows1252TravelAlikeThroughTheToolAndTheWindow) {
    const std::vector<std::string> texts = {"Caf\u00e9 12\" wide, 3\"", "\u03c0 \u2248 3.14", "\u05e9\u05dc\u05d5\u05dd",
                                            "\U0001F44D\U0001F3FD done", "e\u0301tude", "\u6f22\u5b57"};
    const std::string name = "Unit \u03a9 \"one\"";
    Store().Execute("insert into Assessments (AssessmentName, Available) values (?, 1)", {name});
    std::int32_t key = 0;
    for (const std::string& text : texts) {
        ++key;
        Store().Execute("insert into Topics (Topic, AssessmentNum, Available) values (?, 1, 1)", {"T " + text});
        Store().Execute("insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) values (?, ?, 1, 1)",
                        {key, "S " + text});
        Store().Execute("insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) "
                        "values (?, ?, ?, 1, 1)", {key, key, text});
        WriteFileBytes(windows.Files() / (std::to_string(key) + ".jpg"), MakeJpeg(key));
    }
    const fs::path byWindow = windows.Path() / "window.zip", byTool = windows.Path() / "tool.zip";
    {
        frmExport window;
        window.Form_Load();
        ASSERT_EQ(window.cboAssessment->currentText().toStdString(), name);
        dialogs.AnswerFile(byWindow.string());
        window.cmdExport_Click();
        ASSERT_EQ(dialogs.Messages().back().text, "Export was successful.");
    }
    ASSERT_EQ(Entries(byWindow).count("QuizloomTexts.txt"), 1u);

    const ToolRun imported = Tool({"import", byWindow.string(), "--store", tool.Path().string()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "Import was successful.\n\nTopics Imported: 6\nSubtopics Imported: 6\nQuestions Imported: 6"
                            "\nAssessment: " + name + "\n");
    EXPECT_EQ(DumpOf(tool.Store().string()), Dump(Store()));
    const ToolRun exported = Tool({"export", name, byTool.string(), "--store", tool.Path().string()});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(EntryNames(byTool), EntryNames(byWindow));
    EXPECT_EQ(Entries(byTool), Entries(byWindow));

    // An answer mended in questions.txt after the export: the record files are read, ? and all.
    std::vector<ZipEntryFixture> mended;
    for (auto [entry, bytes] : Entries(byWindow)) {
        if (entry == "questions.txt") {
            const std::size_t at = bytes.find("\"? ? 3.14\"");
            ASSERT_NE(at, std::string::npos) << bytes;
            bytes.replace(at, 10, "\"pi, about 3.14\"");
        }
        mended.push_back({entry, bytes});
    }
    const fs::path edited = windows.Path() / "edited.zip";
    MakeZip(edited, mended);
    const ToolRun fallback = Tool({"import", edited.string(), "--name", "Edited", "--store", tool.Path().string()});
    ASSERT_EQ(fallback.status, 0) << fallback.err;
    EXPECT_EQ(fallback.out, "Import was successful.\n\nTopics Imported: 6\nSubtopics Imported: 6\nQuestions Imported: 6"
                            "\nSome texts were read from the archive's Windows files, which hold ? in place of the "
                            "characters they cannot carry.\nAssessment: Edited\n");
    EXPECT_EQ(QueryScalar(tool.Store(), "select Answer from Questions where AssessmentNum = 2 and Answer like 'pi%'"),
              "pi, about 3.14");
    EXPECT_EQ(QueryScalar(tool.Store(), "select Topic from Topics where AssessmentNum = 2 order by TopicID limit 1"),
              "T Caf\u00e9 12\u201d wide, 3\u201d");
}

TEST_F(BankToolExchange, FailuresGiveTheWindowsMessages) {
    const std::string store = tool.Path().string();
    ASSERT_EQ(Tool({"import", kSample.string(), "--store", store}).status, 0);
    EXPECT_EQ(QueryScalar(tool.Store(), "select AssessmentName from Assessments"), kSampleName);  // the archive's own name

    const ToolRun taken = Tool({"import", kSample.string(), "--store", store});
    EXPECT_EQ(taken.status, 1);
    EXPECT_NE(taken.err.find("That assessment name already exists.  Please enter another assessment name"), std::string::npos)
        << taken.err;
    EXPECT_EQ(QueryScalar(tool.Store(), "select count(*) from Assessments"), "1");
    EXPECT_EQ(Tool({"import", kSample.string(), "--name", " Second ", "--store", store}).status, 0);
    EXPECT_EQ(QueryScalar(tool.Store(), "select AssessmentName from Assessments where AssessmentNum = 2"), "Second");

    const fs::path foreign = windows.Path() / "foreign.zip";
    MakeZip(foreign, {{"readme.txt", "hello"}});
    const ToolRun notOurs = Tool({"import", foreign.string(), "--store", store});
    EXPECT_EQ(notOurs.status, 1);
    EXPECT_EQ(notOurs.err,
              "quizloom-bank: Import Error: This file does not appear to be a compatiable export file.  Import will be aborted.\n");

    const fs::path broken = windows.Path() / "broken.zip";
    WriteFileBytes(broken, "PK not really a zip");
    const ToolRun unreadable = Tool({"import", broken.string(), "--store", store});
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_EQ(unreadable.err.rfind("quizloom-bank: Import Error: There was an error importing the file.", 0), 0u) << unreadable.err;
    EXPECT_EQ(QueryScalar(tool.Store(), "select count(*) from Assessments"), "2");
    // The import's working folders are gone.
    for (const auto& entry : fs::directory_iterator(tool.Path()))
        EXPECT_TRUE(entry.path().filename() == "Files" || entry.path().filename() == "Quizloom.mdb") << entry.path();

    const fs::path archive = windows.Path() / "out.zip";
    const ToolRun unknown = Tool({"export", "Nothing", archive.string(), "--store", store});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("no available assessment is named \"Nothing\""), std::string::npos) << unknown.err;
    ASSERT_EQ(Tool({"export", "Second", archive.string(), "--store", store}).status, 0);
    const ToolRun exists = Tool({"export", "Second", archive.string(), "--store", store});
    EXPECT_EQ(exists.status, 1);
    EXPECT_NE(exists.err.find("already exists; use --force"), std::string::npos) << exists.err;
    EXPECT_EQ(Tool({"export", "Second", archive.string(), "--store", store, "--force"}).status, 0);
    EXPECT_EQ(EntryData(archive, "AssessmentInfo.txt"), "\"Second\"\r\n");

    fs::remove(tool.Files() / "30.jpg");  // a question of "Second"
    const fs::path lacking = windows.Path() / "lacking.zip";
    const ToolRun missing = Tool({"export", "Second", lacking.string(), "--store", store});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("quizloom-bank: File Missing: Export was aborted because one of the questions is missing a "
                                "picture file.  Please go to Manage Assessments and delete that question.", 0),
              0u)
        << missing.err;
    EXPECT_FALSE(fs::exists(lacking));
}

namespace {
std::vector<std::string> NamesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

// The archive is never the open store, whatever --force says and however either is named: the
// store given by --store or by QUIZLOOM_STORE under a name of its own, reached through links,
// "..", a hard link; nor its journal and write-ahead files; nor anything in its picture folder.
TEST_F(BankToolExchange, ExportNeverWritesOverTheStoreItsJournalsOrItsPictures) {
    const fs::path bank = tool.Path() / "bank";
    fs::create_directories(bank / "Files");
    fs::copy_file(tool.Store(), bank / "bank.mdb");
    const fs::path store = bank / "bank.mdb";
    ASSERT_EQ(Tool({"import", kSample.string(), "--name", "Sample", "--store", store.string()}).status, 0);
    fs::create_directory(tool.Path() / "out");
    fs::create_symlink(store, tool.Path() / "out" / "link.zip");
    fs::create_hard_link(store, tool.Path() / "out" / "hard.zip");
    fs::create_symlink(bank / "Files", tool.Path() / "out" / "pictures");
    const std::string storeBytes = ReadAll(store);
    const auto bankBefore = NamesIn(bank);
    const auto picturesBefore = NamesIn(bank / "Files");
    const std::string somePicture = picturesBefore.front();
    const std::string pictureBytes = ReadAll(bank / "Files" / somePicture);
    const fs::path targets[] = {
        store,
        tool.Path() / "out" / ".." / "bank" / "bank.mdb",
        tool.Path() / "out" / "link.zip",
        tool.Path() / "out" / "hard.zip",
        bank / "bank.mdb-journal",
        bank / "bank.mdb-wal",
        bank / "bank.mdb-shm",
        bank / "Files" / somePicture,
        bank / "Files" / "new.zip",
        bank / "Files",
        tool.Path() / "out" / "pictures" / "new.zip",
    };
    for (const fs::path& target : targets)
        for (const bool byEnvironment : {false, true}) {
            SCOPED_TRACE(target.string() + (byEnvironment ? " (QUIZLOOM_STORE)" : " (--store)"));
            const ToolRun r = byEnvironment
                                  ? Tool({"export", "Sample", target.string(), "--force"}, "QUIZLOOM_STORE=" + ShellQuote(store.string()))
                                  : Tool({"export", "Sample", target.string(), "--force", "--store", store.string()});
            EXPECT_EQ(r.status, 1) << r.out << r.err;
            EXPECT_EQ(r.out.find("Export was successful."), std::string::npos) << r.out;
            EXPECT_NE(r.err.find(target.string()), std::string::npos) << r.err;
        }
    EXPECT_TRUE(ReadAll(store) == storeBytes) << "the store changed";
    EXPECT_EQ(ReadAll(bank / "Files" / somePicture), pictureBytes);
    EXPECT_EQ(NamesIn(bank), bankBefore);
    EXPECT_EQ(NamesIn(bank / "Files"), picturesBefore);
    EXPECT_EQ(QueryScalar(store, "select count(*) from Questions"), "21");
}

// An export that fails leaves the archive that was there as it was, --force or not.
TEST_F(BankToolExchange, AFailedExportLeavesTheOlderArchiveByteForByte) {
    const std::string store = tool.Path().string();
    ASSERT_EQ(Tool({"import", kSample.string(), "--name", "Sample", "--store", store}).status, 0);
    const fs::path archive = windows.Path() / "sample.zip";
    ASSERT_EQ(Tool({"export", "Sample", archive.string(), "--store", store}).status, 0);
    const std::string older = ReadAll(archive);
    const fs::path picture = tool.Files() / NamesIn(tool.Files()).front();
    fs::rename(picture, tool.Path() / "aside.jpg");
    const ToolRun missing = Tool({"export", "Sample", archive.string(), "--force", "--store", store});
    fs::rename(tool.Path() / "aside.jpg", picture);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("missing a picture file"), std::string::npos) << missing.err;
    const ToolRun full = Tool({"export", "Sample", archive.string(), "--force", "--store", store}, "trap '' XFSZ; ulimit -f 64;");
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("The disk may be full or not writable."), std::string::npos) << full.err;
    EXPECT_TRUE(ReadAll(archive) == older) << "the older archive changed";
    for (const std::string& name : NamesIn(windows.Path())) EXPECT_NE(name[0], '.') << name << " was left behind";
    for (const std::string& name : NamesIn(tool.Path())) EXPECT_NE(name[0], '.') << name << " was left behind";
}

TEST_F(BankToolExchange, AnImportedPictureOverTheSizeLimitIsNamedAsSuch) {
    const fs::path archive = windows.Path() / "big.zip";
    MakeZip(archive, {{"topics.txt", "1,\"T\"\r\n"},
                      {"subtopics.txt", "1,\"S\",1\r\n"},
                      {"questions.txt", "5,1,\"a\",1\r\n"},
                      {"AssessmentInfo.txt", "\"Big\"\r\n"},
                      {"5.jpg", TestJpegs::Flat(10000, 10000)}});
    const ToolRun r = Tool({"import", archive.string(), "--store", tool.Path().string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quizloom-bank: Import Error: There was an error importing the file. (5.jpg is too large: 10000 x "
                     "10000 pixels, more than the 33554432 (32 megapixels) a picture may have)\n");
    EXPECT_EQ(QueryScalar(tool.Store(), "select count(*) from Assessments where Available = 1"), "0");
}

// The export packs only what an import takes: a picture cut in half, or one that is a link to
// another file, stops it with the missing-picture message naming the question and saying why; no
// archive and no staged files are left.
TEST_F(BankToolExchange, ExportRefusesAPictureCutInHalfOrALink) {
    const std::string store = tool.Path().string();
    ASSERT_EQ(Tool({"import", kSample.string(), "--name", "Sample", "--store", store}).status, 0);
    const std::string message = "quizloom-bank: File Missing: Export was aborted because one of the questions is "
                                "missing a picture file.  Please go to Manage Assessments and delete that question. ";
    const fs::path elsewhere = windows.Path() / "elsewhere.jpg";
    WriteFileBytes(elsewhere, MakeJpeg(7));
    const std::string whole5 = ReadAll(tool.Files() / "5.jpg");
    WriteFileBytes(tool.Files() / "5.jpg", whole5.substr(0, whole5.size() / 2));
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[] {}, "(the picture of question 5 is not usable: Corrupt JPEG data: premature end of data segment)"},
        {[&] {
             WriteFileBytes(tool.Files() / "5.jpg", whole5);
             fs::remove(tool.Files() / "6.jpg");
             fs::create_symlink(elsewhere, tool.Files() / "6.jpg");
         },
         "(the picture of question 6 is not usable: it is a link to another file)"},
    };
    const fs::path archive = windows.Path() / "out.zip";
    for (const auto& [spoil, why] : cases) {
        SCOPED_TRACE(why);
        spoil();
        const ToolRun r = Tool({"export", "Sample", archive.string(), "--store", store});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, message + why + "\n");
        EXPECT_FALSE(fs::exists(archive));
        for (const auto& entry : fs::directory_iterator(tool.Path()))
            EXPECT_TRUE(entry.path().filename() == "Files" || entry.path().filename() == "Quizloom.mdb") << entry.path();
    }
}

TEST(BankToolServerExchange, ImportPutsPicturesOnTheServerAndExportReadsThem) {
    TestFolder home;  // the configured program folder: its Files/ must stay empty
    ServerBank server;
    const ToolRun imported = Tool({"import", kSample.string(), "--name", "Sample", "--store", server.Url()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(server.Scalar("select count(*) from Pictures"), "21");
    EXPECT_TRUE(TreeOf(home.Files()).empty());
    const ToolRun checked = Tool({"check", "--store", server.Url()});
    EXPECT_EQ(checked.status, 0) << checked.out;

    // The same archive comes out again, picture for picture.
    const fs::path archive = home.Path() / "again.zip";
    ASSERT_EQ(Tool({"export", "Sample", archive.string(), "--store", server.Url()}).status, 0);
    std::set<std::string> pictures;
    for (const std::string& name : EntryNames(kSample))
        if (name.size() > 4 && name.substr(name.size() - 4) == ".jpg") pictures.insert(EntryData(kSample, name));
    std::set<std::string> exported;
    for (const std::string& name : EntryNames(archive))
        if (name.size() > 4 && name.substr(name.size() - 4) == ".jpg") exported.insert(EntryData(archive, name));
    EXPECT_EQ(exported.size(), 21u);
    EXPECT_EQ(exported, pictures);

    // A picture cut in half on the server is not packed.
    server.Scalar("update Pictures set Picture = substring(Picture from 1 for length(Picture) / 2) where PictureNum = 5");
    const fs::path cut = home.Path() / "cut.zip";
    const ToolRun refused = Tool({"export", "Sample", cut.string(), "--store", server.Url()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "quizloom-bank: File Missing: Export was aborted because one of the questions is missing a "
                           "picture file.  Please go to Manage Assessments and delete that question. (the picture of "
                           "question 5 is not usable: Corrupt JPEG data: premature end of data segment)\n");
    EXPECT_FALSE(fs::exists(cut));
}

namespace {

// The faults check must find, made in a sample bank; the lines it must print for them.
std::set<std::string> BreakBank(const TestFolder& bank) {
    const fs::path s = bank.Store();
    fs::remove(bank.Files() / "3.jpg");
    const std::string good = ReadAll(bank.Files() / "5.jpg");
    WriteFileBytes(bank.Files() / "5.jpg", good.substr(0, good.size() / 2));
    // Question 7's subtopic belongs to the other topic of the assessment.
    const std::string otherSubtopic = QueryScalar(
        s, "select SubtopicNum from Subtopics where TopicID <> (select TopicID from Questions where SOLIndex = 7) limit 1");
    const std::string ownTopic = QueryScalar(s, "select TopicID from Questions where SOLIndex = 7");
    const std::string otherTopic = QueryScalar(s, "select TopicID from Subtopics where SubtopicNum = " + otherSubtopic);
    ExecSql(s, "update Questions set SubtopicNum = " + otherSubtopic + " where SOLIndex = 7");
    // An orphan, a question under no topic, a subtopic without its topic.
    ExecSql(s, "insert into Questions (SOLIndex, TopicID, SubtopicNum, Answer, AssessmentNum) values (100, 1, 1, 'orphan', 999)");
    ExecSql(s, "insert into Questions (SOLIndex, TopicID, SubtopicNum, Answer, AssessmentNum) values (101, 999, 0, 'lost', 1)");
    WriteFileBytes(bank.Files() / "101.jpg", good);
    ExecSql(s, "insert into Subtopics (SubtopicNum, TopicID, Subtopic, AssessmentNum) values (60, 999, 'loose', 1)");
    // Not shown anywhere, so not problems: a hidden question and the rows of a hidden assessment.
    ExecSql(s, "insert into Questions (SOLIndex, TopicID, SubtopicNum, Answer, AssessmentNum, Available) values (102, 1, 1, 'hidden', 1, 0)");
    ExecSql(s, "insert into Assessments (AssessmentNum, AssessmentName, Available) values (2, 'Removed', 0)");
    ExecSql(s, "insert into Questions (SOLIndex, TopicID, SubtopicNum, Answer, AssessmentNum) values (103, 5, 5, 'under removed', 2)");
    // A whole picture, but larger than any picture may be.
    WriteFileBytes(bank.Files() / "9.jpg", TestJpegs::Flat(10000, 10000));
    return {
        "question 9: its picture is too large: 10000 x 10000 pixels, more than the 33554432 (32 megapixels) a picture may have",
        "question 3: its picture is missing",
        "question 7: its subtopic " + otherSubtopic + " belongs to topic " + otherTopic + ", not " + ownTopic,
        "question 100: its assessment 999 does not exist",
        "question 101: its topic 999 does not exist",
        "question 101: its subtopic 0 does not exist",
        "subtopic 60: its topic 999 does not exist",
    };
}

}  // namespace

TEST(BankToolCheck, CleanOnASoundBankAndFindsEveryFaultOnBothEngines) {
    TestFolder bank;
    ASSERT_EQ(Tool({"import", kSample.string(), "--store", bank.Path().string()}).status, 0);
    const ToolRun clean = Tool({"check", "--store", bank.Path().string()});
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_TRUE(clean.err.empty()) << clean.err;

    const std::set<std::string> expected = BreakBank(bank);
    const ToolRun broken = Tool({"check", "--store", bank.Path().string()});
    EXPECT_EQ(broken.status, 1);
    std::vector<std::string> lines = Lines(broken.out);
    // The corrupt picture's line carries the decoder's reason; the rest are exact.
    const auto corrupt = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("question 5: its picture does not decode (", 0) == 0;
    });
    ASSERT_NE(corrupt, lines.end()) << broken.out;
    lines.erase(corrupt);
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), expected) << broken.out;
    EXPECT_EQ(lines.size(), expected.size()) << broken.out;
    EXPECT_EQ(broken.err, "quizloom-bank: 8 problems in the bank at " + bank.Store().string() + "\n");

    // Without --store: the configured bank (QUIZLOOM_HOME names this folder).
    EXPECT_EQ(Tool({"check"}).out, broken.out);

    // The same bank on a server shows the same problems.
    ServerBank server;
    ASSERT_EQ(Tool({"copy", "--from", bank.Path().string(), "--to", server.Url()}).status, 0);
    const ToolRun onServer = Tool({"check", "--store", server.Url()});
    EXPECT_EQ(onServer.status, 1);
    EXPECT_EQ(onServer.out, broken.out);
    EXPECT_EQ(Tool({"check"}, "QUIZLOOM_STORE=" + ShellQuote(server.Url())).out, broken.out);
}

// ---- backup: a consistent copy while teachers keep working ----

namespace {

// Another teacher's work on the bank during a backup, on a connection of its own: each round adds
// a topic, a subtopic of it and a question of both with its picture, in one transaction (the
// picture first and durable on a folder store, as the save does). A copy taken table by table
// would catch questions whose topic it had already passed.
class BusyTeacher {
public:
    BusyTeacher(std::string address, fs::path pictureFolder, bool server)
        : address_(std::move(address)), pictures_(std::move(pictureFolder)), server_(server) {
        thread_ = std::thread([this] { Work(); });
    }
    ~BusyTeacher() { Stop(); }
    // Rounds committed so far.
    int Done() const { return done_.load(); }
    void WaitFor(int rounds) const {
        for (int i = 0; i < 2000 && done_.load() < rounds && failure_.empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    const std::string& Failure() const { return failure_; }

private:
    void Work() {
        try {
            auto store = StoreConnection::Open(address_);
            for (int round = 1; round <= 3000 && !stop_; ++round) {
                StoreConnection::Transaction tx(*store);
                const std::string r = std::to_string(round);
                const std::int32_t topic = store->InsertKey(
                    "insert into Topics (Topic, AssessmentNum, Available) values (?, 1, true)", {"T" + r}, "TopicID");
                const std::int32_t sub = store->InsertKey(
                    "insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) values (?, ?, 1, true)",
                    {topic, "S" + r}, "SubtopicNum");
                const std::int32_t key = store->InsertKey(
                    "insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) values (?, ?, ?, 1, true)",
                    {topic, sub, "W" + r}, "SOLIndex");
                const std::string picture = MakeJpeg(10000 + round);
                if (server_) store->Engine().WritePicture(key, picture);
                else SafeFile::WriteAtomically(pictures_ / (std::to_string(key) + ".jpg"), picture);
                tx.Commit();
                ++done_;
            }
        } catch (const std::exception& e) {
            failure_ = e.what();
        }
    }

    std::string address_;
    fs::path pictures_;
    bool server_;
    std::atomic<bool> stop_{false};
    std::atomic<int> done_{0};
    std::string failure_;
    std::thread thread_;
};

// The tool run on a pseudo-terminal of its own (util-linux script): what the terminal showed, the
// error stream and the output together, with the terminal's line ends.
ToolRun ToolOnTerminal(const std::vector<std::string>& args) {
    std::string command = ShellQuote(QUIZLOOM_BANK_CLI);
    for (const std::string& a : args) command += " " + ShellQuote(a);
    return RunOnTerminal(command);
}

// A bank of one assessment with 200 questions whose pictures are large enough that reading them
// takes a while.
void FillBusyBank(StoreConnection& store, const fs::path& pictureFolder) {
    store.Execute("insert into Assessments (AssessmentName, Available) values ('Busy', true)");
    store.Execute("insert into Topics (Topic, AssessmentNum, Available) values ('Base', 1, true)");
    store.Execute("insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) values (1, 'Base', 1, true)");
    StoreConnection::Transaction tx(store);
    for (int i = 1; i <= 200; ++i) {
        const std::int32_t key = store.InsertKey(
            "insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) values (1, 1, ?, 1, true)",
            {"B" + std::to_string(i)}, "SOLIndex");
        const std::string picture = MakeJpeg(i, 96, true);
        if (store.Kind() == StoreKind::Server) store.Engine().WritePicture(key, picture);
        else WriteFileBytes(pictureFolder / (std::to_string(key) + ".jpg"), picture);
    }
    tx.Commit();
}

// The answers "W<n>" of a bank's questions, which must be W1, W2, ... without a gap, and each
// with its own topic and subtopic: what one moment of the other teacher's work left.
int BusyRoundsIn(const std::string& address) {
    auto store = StoreConnection::Open(address);
    Recordset rs = store->Query(
        "select q.Answer as a, t.Topic as t, s.Subtopic as s from Questions q left join Topics t on t.TopicID = q.TopicID "
        "left join Subtopics s on s.SubtopicNum = q.SubtopicNum where q.Answer like 'W%' order by q.SOLIndex");
    int n = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        ++n;
        EXPECT_EQ(rs.Fields("a").AsString(), "W" + std::to_string(n));
        EXPECT_FALSE(rs.Fields("t").IsNull()) << "question W" << n << " without its topic";
        EXPECT_FALSE(rs.Fields("s").IsNull()) << "question W" << n << " without its subtopic";
        if (!rs.Fields("t").IsNull()) {
            EXPECT_EQ(rs.Fields("t").AsString(), "T" + std::to_string(n));
        }
    }
    return n;
}

std::map<std::int32_t, std::string> PicturesOf(const std::string& address, const fs::path& folder, bool server) {
    std::map<std::int32_t, std::string> pictures;
    auto store = StoreConnection::Open(address);
    for (std::int32_t key : QuestionKeys(address))
        pictures[key] = server ? store->Engine().ReadPicture(key).value_or("(none)") : FolderPicture(folder, key);
    return pictures;
}

class BankToolBackup : public ::testing::TestWithParam<std::string> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, BankToolBackup, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST_P(BankToolBackup, ACopyTakenWhileTeachersWorkIsConsistentCheckFindsItCleanAndCopyRestoresIt) {
    const bool server = GetParam() == "postgresql";
    TestFolder scratch(false);
    TestFolder source;
    std::unique_ptr<ServerBank> serverBank;
    if (server) serverBank = std::make_unique<ServerBank>();
    const std::string address = server ? serverBank->Url() : source.Store().string();
    const std::string place = server ? serverBank->Url() : source.Path().string();
    {
        auto store = StoreConnection::Open(address);
        FillBusyBank(*store, source.Files());
    }

    const fs::path backup = scratch.Path() / "backups" / "monday";
    BusyTeacher teacher(address, source.Files(), server);
    teacher.WaitFor(5);
    const int before = teacher.Done();
    const ToolRun r = Tool({"backup", "--to", backup.string(), "--store", place});
    const int after = teacher.Done();
    teacher.Stop();
    ASSERT_EQ(teacher.Failure(), "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(after, before) << "the other teacher worked while the backup ran";
    EXPECT_NE(r.out.find("to " + backup.string()), std::string::npos) << r.out;

    // A program folder, whole, with nothing of the backup's own left beside it.
    EXPECT_TRUE(fs::is_regular_file(backup / "Quizloom.mdb"));
    EXPECT_TRUE(fs::is_directory(backup / "Files"));
    for (const auto& entry : fs::directory_iterator(backup.parent_path()))
        EXPECT_EQ(entry.path().filename(), "monday") << "left beside the backup: " << entry.path();

    const ToolRun check = Tool({"check", "--store", backup.string()});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    // One moment of the other teacher's work: a prefix of its rounds, between those done before
    // the backup started and those done when it ended.
    const int rounds = BusyRoundsIn((backup / "Quizloom.mdb").string());
    EXPECT_GE(rounds, before);
    EXPECT_LE(rounds, after);
    EXPECT_EQ(QuestionKeys((backup / "Quizloom.mdb").string()).size(), static_cast<std::size_t>(200 + rounds));
    // Every picture as the bank had it.
    const auto backedUp = PicturesOf((backup / "Quizloom.mdb").string(), backup, false);
    const auto original = PicturesOf(address, source.Path(), server);
    for (const auto& [key, bytes] : backedUp) {
        ASSERT_NE(bytes, "(none)") << key;
        EXPECT_EQ(bytes, original.at(key)) << key;
    }

    // Restored into an empty bank of the same engine, with copy.
    std::unique_ptr<ServerBank> restoredServer;
    TestFolder restoredFolder(false);
    std::string restored = restoredFolder.Path().string(), restoredAddress = (restoredFolder.Store()).string();
    if (server) {
        restoredServer = std::make_unique<ServerBank>();
        restored = restoredAddress = restoredServer->Url();
    } else {
        ASSERT_EQ(Tool({"init", "--store", restored}).status, 0);
    }
    const ToolRun copy = Tool({"copy", "--from", backup.string(), "--to", restored});
    ASSERT_EQ(copy.status, 0) << copy.err;
    EXPECT_EQ(DumpOf(restoredAddress), DumpOf((backup / "Quizloom.mdb").string()));
    EXPECT_EQ(PicturesOf(restoredAddress, restoredFolder.Path(), server), backedUp);

    // A backup never goes over anything: the same folder again is refused and left as it is.
    const std::string kept = ReadAll(backup / "Quizloom.mdb");
    const ToolRun again = Tool({"backup", "--to", backup.string(), "--store", place});
    EXPECT_EQ(again.status, 1) << again.err;
    EXPECT_EQ(ReadAll(backup / "Quizloom.mdb"), kept);
}

// Long work of the tool shows how far it has got on a terminal, as one line rewritten in place
// that ends at the total; --quiet silences it, and nothing of it reaches a pipe or a file.
TEST(BankToolProgress, ALineOnATerminalNoneWithQuietOrThroughAPipe) {
    TestFolder scratch(false);
    struct Command {
        const char* label;
        std::vector<std::string> args;  // {} in a path: a fresh name for each run
        std::string line;               // the last state of the progress line
    };
    const fs::path bank = scratch.Path() / "bank";
    ASSERT_EQ(Tool({"init", "--store", bank.string()}).status, 0);
    ASSERT_EQ(Tool({"import", kSample.string(), "--name", "Sample", "--store", bank.string()}).status, 0);
    int run = 0;
    const auto fresh = [&](const std::string& stem) { return (scratch.Path() / (stem + std::to_string(++run))).string(); };
    for (const std::string how : {"terminal", "quiet", "pipe"}) {
        SCOPED_TRACE(how);
        const std::string copy = fresh("copy");
        ASSERT_EQ(Tool({"init", "--store", copy}).status, 0);
        const Command commands[] = {
            {"import", {"import", kSample.string(), "--name", "Sample " + how, "--store", bank.string()},
             "Importing: 21 of 21 (100%)"},
            {"export", {"export", "Sample", fresh("sample") + ".zip", "--store", bank.string()}, "Exporting: 25 of 25 (100%)"},
            {"copy", {"copy", "--from", bank.string(), "--to", copy}, "Copying pictures: 42 of 42 (100%)"},
            {"backup", {"backup", "--to", fresh("backup"), "--store", bank.string()}, "Backing up pictures: 42 of 42 (100%)"},
        };
        for (Command c : commands) {
            SCOPED_TRACE(c.label);
            if (how == "quiet") c.args.push_back("--quiet");
            const ToolRun r = how == "pipe" ? Tool(c.args) : ToolOnTerminal(c.args);
            ASSERT_EQ(r.status, 0) << r.out << r.err;
            const std::string shown = r.out + r.err;
            const std::string name = c.line.substr(0, c.line.find(':') + 1);
            if (how != "terminal") {
                EXPECT_EQ(shown.find(name), std::string::npos) << shown;
                EXPECT_EQ(shown.find('\r' + std::string(name)), std::string::npos);
                continue;
            }
            // Rewritten in place from its start, ended by a line end before anything else is said.
            const std::size_t last = shown.find("\r" + c.line + "\r\n");
            EXPECT_NE(last, std::string::npos) << shown;
            EXPECT_EQ(shown.find(name), shown.find("\r" + name) + 1) << shown;
        }
    }
}
