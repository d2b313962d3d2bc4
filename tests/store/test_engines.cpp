// The question store on both engines: the program folder's SQLite file and a PostgreSQL server.
// Every statement the program sends must mean the same on each.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <thread>

#include "EngineBank.h"
#include "store/PictureStore.h"
#include "ScriptedDialogs.h"
#include "store/StoreAddress.h"
#include "store/Statements.h"
#include "store/StoreConnection.h"
#include "store/modMain.h"

namespace {

class Engines : public ::testing::TestWithParam<std::string> {};

std::int32_t Count(const std::string& sql) { return Store().Query(sql).RecordCount(); }

bool TreeIsEmpty(const std::filesystem::path& folder) { return std::filesystem::is_empty(folder); }

}  // namespace

INSTANTIATE_TEST_SUITE_P(Store, Engines, ::testing::ValuesIn(EngineNames()),
                         [](const auto& info) { return info.param; });

TEST_P(Engines, EveryStatementRunsWithItsEffect) {
    EngineBank bank(GetParam());
    StoreConnection& db = Store();
    EXPECT_EQ(db.Kind(), bank.OnServer() ? StoreKind::Server : StoreKind::ProgramFolder);

    const std::int32_t maths = db.InsertKey(Sql::InsertAssessment(), {StoreValue("Maths")}, "AssessmentNum");
    db.Execute(Sql::InsertAssessment(), {StoreValue("Geography")});
    const std::int32_t geography = db.LastInsertKey();
    EXPECT_GT(geography, maths);
    EXPECT_EQ(Count(Sql::SelectAssessments()), 2);

    const std::int32_t topic = db.InsertKey(Sql::InsertTopic(maths), {StoreValue("Fractions")}, "TopicID");
    const std::int32_t sub = db.InsertKey(Sql::InsertSubtopic(topic, maths), {StoreValue("Adding")}, "SubtopicNum");
    const std::int32_t q1 = db.InsertKey(Sql::InsertQuestion(topic, maths, sub), {StoreValue("1/2")}, "SOLIndex");
    const std::int32_t q2 = db.InsertKey(Sql::InsertQuestion(topic, maths, sub), {StoreValue("3/4")}, "SOLIndex");
    EXPECT_NE(q1, q2);

    Recordset rs = db.Query(Sql::NewQuestionKeyListing(maths));
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.Fields("SOLIndex").AsLong(), q2);  // newest first
    EXPECT_EQ(rs.Fields("Available").AsLong(), 1);  // a yes/no column reads 1 on both engines
    EXPECT_TRUE(rs.Fields("available").AsBool());
    EXPECT_EQ(rs.Fields("ANSWER").AsString(), "3/4");

    db.Execute(Sql::UpdateQuestion(q1, topic, sub), {StoreValue("one half")});
    EXPECT_EQ(bank.Scalar("select Answer from Questions where SOLIndex = " + std::to_string(q1)), "one half");
    db.Execute(Sql::DeleteQuestion(q2));
    EXPECT_EQ(Count(Sql::SelectQuestions(maths)), 1);
    EXPECT_EQ(bank.Scalar("select Available from Questions where SOLIndex = " + std::to_string(q2)), "0");
    db.Execute(Sql::DeleteSubtopic(sub));
    db.Execute(Sql::DeleteTopic(topic));
    db.Execute(Sql::DeleteAssessment(geography));
    EXPECT_EQ(Count(Sql::SelectTopics(maths)), 0);
    EXPECT_EQ(Count(Sql::SelectSubtopics(maths)), 0);
    EXPECT_EQ(Count(Sql::SelectAssessments()), 1);

    EXPECT_EQ(bank.Scalar("select Available from Assessments where AssessmentNum = " + std::to_string(geography)), "0");
    EXPECT_EQ(db.Query(Sql::AssessmentsNamed(), {StoreValue("Maths")}).RecordCount(), 1);
    db.Execute(Sql::UpdateHistory(maths));
    EXPECT_EQ(db.Query(Sql::SelectHistory()).Fields("LastID").AsLong(), maths);
}

TEST_P(Engines, TextsGoInAsParametersAndComeBackExactly) {
    EngineBank bank(GetParam());
    const std::string texts[] = {"O'Brien's \"test\"", "a ? b ?", "$1 and $2", "back\\slash", "Ω, é and °C",
                                 "'; drop table Questions; --", "", "tab\there"};
    for (const auto& t : texts) {
        SCOPED_TRACE(t);
        const std::int32_t key = Store().InsertKey(Sql::InsertAssessment(), {StoreValue(t)}, "AssessmentNum");
        Recordset rs = Store().Query("Select * from Assessments where AssessmentNum = " + std::to_string(key));
        ASSERT_EQ(rs.RecordCount(), 1);
        EXPECT_EQ(rs.Fields("AssessmentName").AsString(), t);
        EXPECT_EQ(Store().Query(Sql::AssessmentsNamed(), {StoreValue(t)}).RecordCount(), 1);
    }
    EXPECT_EQ(bank.Scalar("select count(*) from Questions"), "0");
}

// A server's texts cannot hold a NUL character. Whatever statement a text reaches the store by, it
// is kept without its NULs on both engines, so that both hold the same text and a look-up by the
// same text finds it.
TEST_P(Engines, ATextIsKeptWithoutItsNulCharactersOnBothEngines) {
    EngineBank bank(GetParam());
    using namespace std::string_literals;
    const struct {
        std::string given, kept;
    } cases[] = {
        {"kill\0save"s, "killsave"},
        {"\0at the start"s, "at the start"},
        {"at the end\0"s, "at the end"},
        {"\0\0"s, ""},
        {"a\0b\0\0c \xc3\xa9"s, "abc \xc3\xa9"},
    };
    StoreConnection& db = Store();
    const std::int32_t a = db.InsertKey(Sql::InsertAssessment(), {StoreValue("A")}, "AssessmentNum");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        const std::int32_t key = db.InsertKey(Sql::InsertTopic(a), {StoreValue(c.given)}, "TopicID");
        EXPECT_EQ(db.Query("Select Topic from Topics where TopicID = " + std::to_string(key)).Fields("Topic").AsString(),
                  c.kept);
        db.Execute(Sql::InsertQuestion(key, a, 0), {StoreValue(c.given)});
        const std::int32_t question = db.LastInsertKey();
        db.Execute(Sql::UpdateQuestion(question, key, 0), {StoreValue(c.given + "!")});
        EXPECT_EQ(db.Query("Select Answer from Questions where SOLIndex = " + std::to_string(question))
                      .Fields("Answer")
                      .AsString(),
                  c.kept + "!");
        // A look-up with the same text finds the row, in a snapshot and in a stream alike.
        EXPECT_EQ(db.Query("Select TopicID from Topics where Topic = ?", {StoreValue(c.given)}).RecordCount(), 1);
        StoreConnection::RowStream rows(db, "Select Topic from Topics where Topic = ?", {StoreValue(c.given)});
        ASSERT_TRUE(rows.Next());
        EXPECT_EQ(rows.Row().AsString(0), c.kept);
    }
}

// The same write sent again and again (an import's inserts) takes only its own values each time,
// and one that fails keeps failing the same way without spoiling the writes after it.
TEST_P(Engines, AWriteSentAgainTakesOnlyItsOwnValues) {
    EngineBank bank(GetParam());
    StoreConnection& db = Store();
    std::vector<std::int32_t> keys;
    const std::string answers[] = {"first", "", "third"};
    for (const std::string& answer : answers)
        keys.push_back(db.InsertKey(Sql::InsertQuestion(1, 1, 1), {StoreValue(answer)}, "SOLIndex"));
    db.Execute(Sql::InsertQuestion(1, 1, 1), {StoreValue()});  // null: nothing kept from the one before
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(bank.Scalar("select Answer from Questions where SOLIndex = " + std::to_string(keys[i])),
                  answers[i]);
    EXPECT_EQ(bank.Scalar("select count(*) from Questions where Answer is null"), "1");

    const std::string taken = "Insert into Assessments (AssessmentNum, AssessmentName, Available) Values (" +
                              std::to_string(db.InsertKey(Sql::InsertAssessment(), {StoreValue("A")}, "AssessmentNum")) +
                              ", ?, true)";
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(db.Execute(taken, {StoreValue("again")}), StoreError);
        EXPECT_THROW(db.Execute(Sql::InsertQuestion(1, 1, 1), {}), StoreError);  // a value missing
    }
    EXPECT_GT(db.InsertKey(Sql::InsertQuestion(1, 1, 1), {StoreValue("after")}, "SOLIndex"), keys.back());
    EXPECT_EQ(bank.Scalar("select count(*) from Assessments"), "1");
    EXPECT_EQ(bank.Scalar("select count(*) from Questions"), "5");
}

TEST_P(Engines, StreamedRowsComeInOrderAndAFailureKeepsWhatWasRead) {
    EngineBank bank(GetParam());
    const std::int32_t a = Store().InsertKey(Sql::InsertAssessment(), {StoreValue("A")}, "AssessmentNum");
    const std::int32_t t = Store().InsertKey(Sql::InsertTopic(a), {StoreValue("T")}, "TopicID");
    const std::int32_t s = Store().InsertKey(Sql::InsertSubtopic(t, a), {StoreValue("S")}, "SubtopicNum");
    for (int i = 1; i <= 300; ++i)
        Store().Execute(Sql::InsertQuestion(t, a, s), {StoreValue("answer " + std::to_string(i))});

    {
        StoreConnection::RowStream rows(Store(), Sql::NewQuestionKeyListing(a), {});
        const std::size_t key = rows.Row().ColumnIndex("solindex"), answer = rows.Row().ColumnIndex("Answer");
        std::int32_t last = 1 << 30;
        int n = 0;
        while (rows.Next()) {
            const std::int32_t k = rows.Row().AsLong(key);
            EXPECT_LT(k, last);
            last = k;
            EXPECT_EQ(rows.Row().AsString(answer).rfind("answer ", 0), 0u);
            ++n;
        }
        EXPECT_EQ(n, 300);
        EXPECT_FALSE(rows.Next());
    }
    // A stream left half read does not disturb the next statement.
    {
        StoreConnection::RowStream rows(Store(), Sql::SelectQuestions(a), {});
        ASSERT_TRUE(rows.Next());
    }
    EXPECT_EQ(Count(Sql::SelectQuestions(a)), 300);
    EXPECT_THROW(StoreConnection::RowStream(Store(), "Select * from NoSuchTable", {}), StoreError);

    // The loaders keep the records read before a Null (the engine decides the rows' order).
    bank.Exec("update Questions set Answer = NULL where SOLIndex = (select min(SOLIndex) from Questions) + 150");
    std::int32_t before = 0;
    {
        StoreConnection::RowStream rows(Store(), Sql::SelectQuestions(a), {});
        const std::size_t answer = rows.Row().ColumnIndex("Answer");
        while (rows.Next() && !rows.Row().IsNull(answer)) ++before;
    }
    ScriptedDialogs dialogs;
    modMain::CurrentAssessmentNum = a;
    const UserMessages told = modMain::LoadQuestions();
    EXPECT_LT(before, 300);
    EXPECT_EQ(modMain::QuestionList.UBound(), before);
    EXPECT_TRUE(dialogs.Messages().empty());
    ShowMessages(told);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "There was an error loading the questions.");
}

TEST_P(Engines, ATransactionLeftWithoutCommitLeavesNothing) {
    EngineBank bank(GetParam());
    try {
        StoreConnection::Transaction tx(Store());
        Store().Execute(Sql::InsertAssessment(), {StoreValue("Half made")});
        EXPECT_TRUE(Store().InTransaction());
        throw std::runtime_error("failure on the way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(Store().InTransaction());
    EXPECT_EQ(bank.Scalar("select count(*) from Assessments"), "0");
    {
        StoreConnection::Transaction tx(Store());
        Store().Execute(Sql::InsertAssessment(), {StoreValue("Whole")});
        tx.Commit();
    }
    EXPECT_EQ(bank.Scalar("select count(*) from Assessments"), "1");
    // A failed statement inside a transaction fails the commit's caller, never half of it.
    try {
        StoreConnection::Transaction tx(Store());
        Store().Execute(Sql::InsertAssessment(), {StoreValue("Second")});
        Store().Execute("Insert into NoSuchTable (x) Values (1)");
        tx.Commit();
        FAIL() << "a failed statement went unnoticed";
    } catch (const StoreError&) {
    }
    EXPECT_EQ(bank.Scalar("select count(*) from Assessments"), "1");
    Store().Execute(Sql::InsertAssessment(), {StoreValue("After")});
    EXPECT_EQ(bank.Scalar("select count(*) from Assessments"), "2");
}

TEST_P(Engines, TwoWritersAtOnceGetDistinctKeys) {
    EngineBank bank(GetParam());
    const std::string address = bank.Address();
    CloseStore();
    // Two processes, each with its own connection, inserting as fast as they can.
    constexpr int kEach = 150;
    pid_t children[2];
    for (pid_t& child : children) {
        child = fork();
        if (child == 0) {
            int rc = 0;
            try {
                auto store = StoreConnection::Open(address);
                for (int i = 0; i < kEach; ++i)
                    store->InsertKey(Sql::InsertQuestion(1, 1, 1), {StoreValue("q")}, "SOLIndex");
            } catch (const std::exception& e) {
                std::fprintf(stderr, "writer: %s\n", e.what());
                rc = 1;
            }
            _exit(rc);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(bank.Scalar("select count(*) from Questions"), std::to_string(2 * kEach));
    EXPECT_EQ(bank.Scalar("select count(distinct SOLIndex) from Questions"), std::to_string(2 * kEach));
}

TEST_P(Engines, OpeningRefusesABankWithoutTheKeysItReliesOn) {
    EngineBank bank(GetParam(), false);
    // Questions' key made a plain column: inserts would get no key.
    if (bank.OnServer()) {
        bank.Exec("drop table Questions; create table Questions (SOLIndex integer primary key, TopicID integer, "
                  "SubtopicNum integer, Answer text, AssessmentNum integer, Available boolean)");
        EXPECT_THROW(StoreConnection::Open(bank.Address()), StoreError);
        bank.Exec("drop table Questions; create table Questions (SOLIndex integer generated by default as identity "
                  "primary key, TopicID integer, SubtopicNum integer, AssessmentNum integer, Available boolean)");
        EXPECT_THROW(StoreConnection::Open(bank.Address()), StoreError);  // no Answer column
    } else {
        bank.Exec("drop table History");
        EXPECT_THROW(StoreConnection::Open(bank.Address()), StoreError);
    }
}

TEST_P(Engines, PicturesAreKeptByNumberWhereTheBankKeepsThem) {
    EngineBank bank(GetParam());
    PictureStore& pictures = Pictures();
    std::string jpeg(70000, '\0');
    for (std::size_t i = 0; i < jpeg.size(); ++i) jpeg[i] = static_cast<char>(i * 7 + 3);  // every byte value
    EXPECT_FALSE(pictures.Exists(7));
    EXPECT_FALSE(pictures.Read(7));
    pictures.Write(7, jpeg);
    EXPECT_TRUE(pictures.Exists(7));
    EXPECT_EQ(pictures.Read(7).value(), jpeg);
    pictures.Write(7, "replaced");
    EXPECT_EQ(pictures.Read(7).value(), "replaced");

    const std::filesystem::path scratch = bank.Folder().Path() / "scratch";
    std::filesystem::create_directory(scratch);
    const std::filesystem::path fetched = pictures.Fetch(7, scratch);
    ASSERT_FALSE(fetched.empty());
    EXPECT_EQ(std::filesystem::file_size(fetched), 8u);
    EXPECT_TRUE(pictures.Fetch(8, scratch).empty());

    // Where the bank keeps its pictures: the program folder's Files/, or the server alone.
    EXPECT_EQ(std::filesystem::exists(bank.Folder().Files() / "7.jpg"), !bank.OnServer());
    if (bank.OnServer()) {
        EXPECT_EQ(bank.Scalar("select length(Picture) from Pictures where PictureNum = 7"), "8");
    }
    // Readers that take the files themselves (the exports) are told the same.
    EXPECT_EQ(pictures.FilesFolder().has_value(), !bank.OnServer());
    if (pictures.FilesFolder()) {
        EXPECT_TRUE(std::filesystem::equivalent(*pictures.FilesFolder(), bank.Folder().Files()));
    }
}

// The pictures of a place other than the open store (the bank tool's source and target): written
// unflushed, made durable together, found whatever the case of their name, taken away again after
// a failure, and never seen through the program's own pictures.
TEST_P(Engines, PicturesMadeForAPlaceStayInThatPlace) {
    namespace fs = std::filesystem;
    EngineBank other(GetParam(), false);
    EngineBank bank(GetParam());
    std::unique_ptr<StoreConnection> store = StoreConnection::Open(other.Address());
    std::unique_ptr<PictureStore> there =
        bank.OnServer() ? PicturesOnServer(*store) : PicturesInFolder(other.Folder().Files());
    EXPECT_FALSE(there->AnyPicture());
    EXPECT_EQ(there->FilesFolder(), bank.OnServer() ? std::nullopt : std::optional(other.Folder().Files()));
    {
        StoreConnection::Transaction tx(*store);
        there->WriteUnflushed(4, "four");
        there->WriteUnflushed(5, "five");
        there->FlushWritten({4, 5});
        tx.Commit();
    }
    EXPECT_TRUE(there->AnyPicture());
    EXPECT_EQ(there->Read(4).value_or("none"), "four");
    EXPECT_EQ(there->Read(5).value_or("none"), "five");
    EXPECT_FALSE(Pictures().Exists(4));
    EXPECT_FALSE(Pictures().AnyPicture()) << "the open store's pictures are another place's";
    if (bank.OnServer()) {
        EXPECT_EQ(other.Scalar("select count(*) from Pictures"), "2");
        EXPECT_EQ(bank.Scalar("select count(*) from Pictures"), "0");
        // A failed copy's pictures go with its transaction.
        {
            StoreConnection::Transaction tx(*store);
            there->WriteUnflushed(6, "six");
        }
        there->DiscardWritten({6});
        EXPECT_FALSE(there->Read(6));
        EXPECT_EQ(there->Read(4).value_or("none"), "four");
        return;
    }
    EXPECT_TRUE(fs::exists(other.Folder().Files() / "4.jpg"));
    EXPECT_TRUE(TreeIsEmpty(bank.Folder().Files()));
    // An old spelling is found, and counts as a picture; a name that is not a number's does not.
    fs::rename(other.Folder().Files() / "5.jpg", other.Folder().Files() / "5.jPg");
    EXPECT_EQ(there->Read(5).value_or("none"), "five");
    there->DiscardWritten({4});
    EXPECT_FALSE(there->Exists(4));
    fs::remove(other.Folder().Files() / "5.jPg");
    std::ofstream(other.Folder().Files() / "notes.jpg") << "not a question's";
    EXPECT_FALSE(there->AnyPicture());
    std::ofstream(other.Folder().Files() / "12.JPG") << "twelve";
    EXPECT_TRUE(there->AnyPicture());
    EXPECT_EQ(there->Read(12).value_or("none"), "twelve");
}

// Taking a finished file in whole: Files/ renames it into place (over a link, never through
// it), a file swapped after its check is refused and leaves no picture, a server takes nothing
// whole and the caller writes the bytes.
TEST_P(Engines, AFileIsAdoptedWholeOnlyWhereTheBankKeepsFiles) {
    EngineBank bank(GetParam());
    namespace fs = std::filesystem;
    const fs::path work = bank.Folder().Path() / "unpacked";
    fs::create_directory(work);
    const auto made = [&](const std::string& name, const std::string& bytes) {
        const fs::path file = work / name;
        std::ofstream(file, std::ios::binary) << bytes;
        struct stat st {};
        EXPECT_EQ(::lstat(file.c_str(), &st), 0);
        return std::make_pair(file, st);
    };
    const auto [file, checked] = made("5.JPG", "checked picture");
    EXPECT_EQ(Pictures().CanAdopt(work), !bank.OnServer());
    const fs::path outside = bank.Folder().Path() / "outside.txt";
    { std::ofstream(outside) << "keep"; }
    if (!bank.OnServer()) fs::create_symlink(outside, bank.Folder().Files() / "11.jpg");

    const bool adopted = Pictures().Adopt(11, file, checked);
    EXPECT_EQ(adopted, !bank.OnServer());
    EXPECT_EQ(fs::exists(file), bank.OnServer());  // moved, or left for the caller to copy
    EXPECT_EQ(Pictures().Exists(11), !bank.OnServer());
    std::ifstream in(outside);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "keep");
    if (bank.OnServer()) return;
    EXPECT_EQ(Pictures().Read(11).value(), "checked picture");
    EXPECT_FALSE(fs::is_symlink(bank.Folder().Files() / "11.jpg"));

    // Another file put under the checked name after the check (made while the first still
    // exists, so that it cannot reuse its inode).
    const auto [swapped, before] = made("6.jpg", "checked");
    const auto [other, unused] = made("other", "swapped in");
    fs::rename(other, swapped);
    EXPECT_THROW(Pictures().Adopt(12, swapped, before), std::runtime_error);
    EXPECT_FALSE(Pictures().Exists(12));
}

TEST(FolderPictures, AWriteReplacesALinkInFilesNotWhatItPointsTo) {
    EngineBank bank("sqlite");
    const std::filesystem::path outside = bank.Folder().Path() / "outside.txt";
    { std::ofstream(outside) << "keep"; }
    std::filesystem::create_symlink(outside, bank.Folder().Files() / "9.jpg");
    Pictures().Write(9, "picture");
    std::ifstream in(outside);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "keep");
    EXPECT_EQ(Pictures().Read(9).value(), "picture");
    // An old spelling of the same number does not hide the new picture.
    { std::ofstream(bank.Folder().Files() / "10.JPG") << "old"; }
    Pictures().Write(10, "new");
    EXPECT_EQ(Pictures().Read(10).value(), "new");
    EXPECT_FALSE(std::filesystem::exists(bank.Folder().Files() / "10.JPG"));
}

// What only a server bank has: rights decided by the server, and a connection that can be lost.
TEST(ServerStore, AReaderReadsAndIsRefusedEveryWriteLeavingNothing) {
    EngineBank bank("postgresql");
    Store().Execute(Sql::InsertAssessment(), {StoreValue("Shared")});
    const std::string reader = "reader_" + std::to_string(::getpid()) + "_" + std::to_string(rand());
    bank.Exec("create role " + reader + " login in role quizloom_reader");
    OpenStoreAt(bank.AddressAs(reader));
    EXPECT_EQ(Count(Sql::SelectAssessments()), 1);
    EXPECT_THROW(Store().Execute(Sql::InsertAssessment(), {StoreValue("Mine")}), StoreError);
    EXPECT_THROW(Store().Execute(Sql::DeleteAssessment(1)), StoreError);
    EXPECT_THROW(Store().InsertKey(Sql::InsertQuestion(1, 1, 1), {StoreValue("x")}, "SOLIndex"), StoreError);
    // The refusal leaves the connection usable.
    EXPECT_EQ(Count(Sql::SelectAssessments()), 1);
    EXPECT_EQ(bank.Scalar("select count(*) from Assessments"), "1");
    EXPECT_EQ(bank.Scalar("select count(*) from Questions"), "0");
}

TEST(ServerStore, AWriterMayAddAndHideButNeverDelete) {
    EngineBank bank("postgresql");
    const std::string writer = "writer_" + std::to_string(::getpid()) + "_" + std::to_string(rand());
    bank.Exec("create role " + writer + " login in role quizloom_writer");
    OpenStoreAt(bank.AddressAs(writer));
    const std::int32_t a = Store().InsertKey(Sql::InsertAssessment(), {StoreValue("Ours")}, "AssessmentNum");
    Store().Execute(Sql::DeleteAssessment(a));
    EXPECT_EQ(bank.Scalar("select Available from Assessments"), "0");
    EXPECT_THROW(Store().Execute("delete from Assessments"), StoreError);
    EXPECT_EQ(bank.Scalar("select count(*) from Assessments"), "1");
}

TEST(ServerStore, AConnectionTheServerEndedIsMadeAgainBeforeTheNextOperation) {
    EngineBank bank("postgresql");
    Store().Execute(Sql::InsertAssessment(), {StoreValue("Before")});
    // The server ends our session (only ours: other tests share the server), waiting until it
    // is gone.
    auto cut = [&] {
        const std::string pid = Store().Query("select pg_backend_pid() as pid").Fields("pid").AsString();
        bank.Exec("select pg_terminate_backend(" + pid + ", 20000)");
    };
    cut();
    // The write never reached the ended session: it goes on a new connection.
    Store().Execute(Sql::InsertAssessment(), {StoreValue("After")});
    EXPECT_EQ(bank.Scalar("select count(*) from Assessments"), "2");

    // Lost inside a transaction: nothing of it stays, and the next work goes on.
    {
        StoreConnection::Transaction tx(Store());
        Store().Execute(Sql::InsertAssessment(), {StoreValue("Half")});
        cut();
        EXPECT_THROW(Store().Execute(Sql::InsertAssessment(), {StoreValue("Half 2")}), StoreError);
    }
    EXPECT_EQ(bank.Scalar("select count(*) from Assessments where AssessmentName like 'Half%'"), "0");
    EXPECT_EQ(Count(Sql::SelectAssessments()), 2);
}

TEST(ServerStore, AServerThatCannotBeReachedGivesItsReason) {
    try {
        StoreConnection::Open("postgresql:///quizloom_test?host=/nonexistent-quizloom-socket-dir");
        FAIL() << "opened a store on no server";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-quizloom-socket-dir"), std::string::npos) << e.what();
    }
}

TEST(StoreAddressSetting, TheSettingsFileOrTheEnvironmentNameTheBankAndNeverAPassword) {
    TestFolder folder(true);
    ::unsetenv("QUIZLOOM_STORE");
    EXPECT_EQ(StoreAddress::Configured(), folder.Store().string());
    { std::ofstream(folder.Path() / "Quizloom.ini") << "[store]\naddress=postgresql://db.school.test/bank?sslmode=verify-full\n"; }
    EXPECT_EQ(StoreAddress::Configured(), "postgresql://db.school.test/bank?sslmode=verify-full");
    ::setenv("QUIZLOOM_STORE", "postgres:///other", 1);
    EXPECT_EQ(StoreAddress::Configured(), "postgres:///other");
    ::unsetenv("QUIZLOOM_STORE");
    const char* withPassword[] = {"postgresql://teacher:secret@db.school.test/bank",
                                  "postgresql://db.school.test/bank?user=t&password=secret"};
    for (const char* address : withPassword) {
        SCOPED_TRACE(address);
        { std::ofstream(folder.Path() / "Quizloom.ini") << "[store]\naddress=" << address << "\n"; }
        EXPECT_THROW(StoreAddress::Configured(), std::runtime_error);
    }
    EXPECT_FALSE(StoreAddress::HoldsPassword("postgresql://teacher@db.school.test/bank"));
    EXPECT_FALSE(StoreAddress::HoldsPassword("postgresql://[::1]:5432/bank"));
}

TEST(ServerStore, TheRememberedAssessmentIsEachTeachersOwn) {
    EngineBank bank("postgresql");
    const std::string config = bank.Folder().Path().string();
    auto asTeacher = [&](const std::string& who) { ::setenv("XDG_CONFIG_HOME", (config + "/" + who).c_str(), 1); };
    ScriptedDialogs dialogs;
    asTeacher("anna");
    modMain::CurrentAssessmentNum = 5;
    EXPECT_TRUE(modMain::SaveLastAssessment().empty());
    asTeacher("ben");
    modMain::CurrentAssessmentNum = 9;
    EXPECT_TRUE(modMain::SaveLastAssessment().empty());
    EXPECT_TRUE(modMain::LoadAssessments().empty());
    EXPECT_EQ(modMain::LastAssessmentNum, 9);
    asTeacher("anna");
    EXPECT_TRUE(modMain::LoadAssessments().empty());
    EXPECT_EQ(modMain::LastAssessmentNum, 5);
    // The shared History row is nobody's.
    EXPECT_EQ(bank.Scalar("select LastID from History"), "0");
    EXPECT_TRUE(dialogs.Messages().empty());
    ::unsetenv("XDG_CONFIG_HOME");
}

// A folder's pictures as one pass of a tool reads them answer as the folder's own do, whatever
// the spelling of their names, also for a picture that goes after the folder was listed.
TEST(FolderPictures, OnePassFindsWhatTheFolderFinds) {
    namespace fs = std::filesystem;
    const fs::path files = fs::path(::testing::TempDir()) / ("one-pass-" + std::to_string(::getpid()));
    fs::remove_all(files);
    fs::create_directories(files);
    for (const char* name : {"1.jpg", "2.JPG", "3.Jpg", "007.jpG", "4.jpg.bak", "8.jPG", "9.jpg"})
        std::ofstream(files / name) << name;
    fs::create_directory(files / "5.jPg");                 // a folder is no picture
    fs::create_symlink(files / "3.Jpg", files / "6.jpG");  // a link is read as its file, as before
    std::unique_ptr<PictureStore> folder = PicturesInFolder(files);
    std::unique_ptr<PictureStore> onePass = PicturesInFolderForOnePass(files);
    const auto same = [&](const char* when) {
        for (std::int32_t num = 1; num <= 10; ++num)
            EXPECT_EQ(onePass->Read(num).value_or("none"), folder->Read(num).value_or("none"))
                << "picture " << num << ", " << when;
    };
    same("first");
    EXPECT_EQ(onePass->Read(3).value_or("none"), "3.Jpg");
    EXPECT_FALSE(onePass->Exists(7)) << "007.jpG is no spelling of 7's";
    EXPECT_FALSE(onePass->Exists(5));
    fs::remove(files / "8.jPG");
    fs::remove(files / "9.jpg");
    same("after two went");
    EXPECT_FALSE(onePass->Exists(8));
    fs::remove_all(files);
}
