// The question store over a real SQLite file made from the shipped schema.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <map>

#include "ScriptedDialogs.h"
#include "store/Statements.h"
#include "store/StoreConnection.h"
#include "TestFolder.h"

namespace fs = std::filesystem;

namespace {

// Needs an open store, as Store() throws without one. The rows are counted from the result itself,
// so any select text will do.
std::int32_t Count(const std::string& sql) {
    Recordset rs = Store().Query(sql);
    return rs.RecordCount();
}

}  // namespace

// One path goes through every state in turn: missing, empty, text, and a real database short of
// one table. Each must end in StoreError from the constructor.
TEST(StoreOpen, RefusesWhatIsNotAStore) {
    TestFolder folder(false);
    const fs::path file = folder.Path() / "Quizloom.mdb";
    // Missing file: never created by opening.
    EXPECT_THROW(StoreConnection{file}, StoreError);
    // SQLite's plain open call creates a missing file by default, so the throw alone would not
    // show that nothing was left on disk.
    EXPECT_FALSE(fs::exists(file));
    // Zero bytes.
    { std::ofstream(file).flush(); }
    // SQLite itself takes a zero-byte file as a new empty database, so this refusal has to come
    // from a look at the contents.
    EXPECT_THROW(StoreConnection{file}, StoreError);
    // A text file.
    { std::ofstream(file) << "This is not a database, just some text.\n"; }
    EXPECT_THROW(StoreConnection{file}, StoreError);
    // A database lacking the tables.
    fs::remove(file);
    // copy_file throws when its target exists, hence the removal of the text file just before.
    fs::copy_file(PreparedStore(), file);
    // The file stays a valid database with the other tables in place, so only a check of the
    // tables can refuse it.
    ExecSql(file, "DROP TABLE History");
    EXPECT_THROW(StoreConnection{file}, StoreError);
}

namespace {

// The five tables as the shipped schema makes them, one statement each, so that a case can put
// something else in the place of one.
std::map<std::string, std::string> GoodTables() {
    // The History entry also inserts its row, so a replacement for History must bring its own row
    // if the case wants one. The map is sorted by name, which makes that the order of creation; no
    // table refers to another, so the order does not matter.
    return {
        {"Assessments", "CREATE TABLE Assessments (AssessmentNum INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "AssessmentName TEXT, Available INTEGER NOT NULL DEFAULT 1)"},
        {"Topics", "CREATE TABLE Topics (TopicID INTEGER PRIMARY KEY AUTOINCREMENT, Topic TEXT, AssessmentNum INTEGER, "
                   "Available INTEGER NOT NULL DEFAULT 1)"},
        {"Subtopics", "CREATE TABLE Subtopics (SubtopicNum INTEGER PRIMARY KEY AUTOINCREMENT, TopicID INTEGER, "
                      "Subtopic TEXT, AssessmentNum INTEGER, Available INTEGER NOT NULL DEFAULT 1)"},
        {"Questions", "CREATE TABLE Questions (SOLIndex INTEGER PRIMARY KEY AUTOINCREMENT, TopicID INTEGER, "
                      "SubtopicNum INTEGER, Answer TEXT, AssessmentNum INTEGER, Available INTEGER NOT NULL DEFAULT 1)"},
        {"History", "CREATE TABLE History (LastID INTEGER); INSERT INTO History (LastID) VALUES (0)"},
    };
}

// A store made with sqlite3 directly from the good tables, one of them replaced ("" drops it).
void MakeStore(const fs::path& file, const std::string& table = "", const std::string& replacement = "") {
    // Removing a file that is not there is no error, so one path can be used again and again. The
    // zero-byte file written next counts as an empty database, ready for the tables.
    fs::remove(file);
    { std::ofstream(file).flush(); }
    auto tables = GoodTables();
    // The name must match a key of GoodTables() exactly: another spelling would add an entry
    // beside the good one instead of replacing it. An empty replacement leaves an entry that the
    // loop below skips, so the table is never made.
    if (!table.empty()) tables[table] = replacement;
    for (const auto& [name, sql] : tables)
        if (!sql.empty()) ExecSql(file, sql);
}

}  // namespace

// Each case spoils one table and keeps the other four good. The unspoiled set is shown to open in
// the next test, so a refusal here comes from the replaced table.
TEST(StoreOpen, RefusesAStoreWithoutTheColumnsAndKeysTheStatementsUse) {
    struct Case {
        const char* name;
        const char* table;
        const char* replacement;
    };
    // Most key cases turn on one SQLite rule: a key is filled in by the database only when it is
    // an alias of the rowid, which takes a single column declared exactly INTEGER as primary key.
    // INT, TEXT, a key of two columns and the inline DESC form do not qualify, and a table WITHOUT
    // ROWID has no rowid to alias. Inserts that leave the key out would then store Null or fail.
    const Case cases[] = {
        {"missing column", "Questions",
         "CREATE TABLE Questions (SOLIndex INTEGER PRIMARY KEY AUTOINCREMENT, TopicID INTEGER, SubtopicNum INTEGER, "
         "AssessmentNum INTEGER, Available INTEGER)"},
        {"missing key column", "Questions",
         "CREATE TABLE Questions (TopicID INTEGER, SubtopicNum INTEGER, Answer TEXT, AssessmentNum INTEGER, "
         "Available INTEGER)"},
        {"key not a primary key", "Questions",
         "CREATE TABLE Questions (SOLIndex INTEGER, TopicID INTEGER, SubtopicNum INTEGER, Answer TEXT, "
         "AssessmentNum INTEGER, Available INTEGER)"},
        {"key TEXT", "Topics",
         "CREATE TABLE Topics (TopicID TEXT PRIMARY KEY, Topic TEXT, AssessmentNum INTEGER, Available INTEGER)"},
        {"key INT, not INTEGER", "Subtopics",
         "CREATE TABLE Subtopics (SubtopicNum INT PRIMARY KEY, TopicID INTEGER, Subtopic TEXT, AssessmentNum INTEGER, "
         "Available INTEGER)"},
        {"key INTEGER PRIMARY KEY DESC", "Assessments",
         "CREATE TABLE Assessments (AssessmentNum INTEGER PRIMARY KEY DESC, AssessmentName TEXT, Available INTEGER)"},
        {"table without rowid", "Questions",
         "CREATE TABLE Questions (SOLIndex INTEGER PRIMARY KEY, TopicID INTEGER, SubtopicNum INTEGER, Answer TEXT, "
         "AssessmentNum INTEGER, Available INTEGER) WITHOUT ROWID"},
        {"primary key on another column", "Assessments",
         "CREATE TABLE Assessments (AssessmentNum INTEGER, AssessmentName TEXT PRIMARY KEY, Available INTEGER)"},
        {"key of two columns", "Topics",
         "CREATE TABLE Topics (TopicID INTEGER, Topic TEXT, AssessmentNum INTEGER, Available INTEGER, "
         "PRIMARY KEY (TopicID, AssessmentNum))"},
        {"missing table", "Subtopics", ""},
        {"view in place of a table", "Topics",
         "CREATE TABLE RealTopics (TopicID INTEGER PRIMARY KEY AUTOINCREMENT, Topic TEXT, AssessmentNum INTEGER, "
         "Available INTEGER); CREATE VIEW Topics AS SELECT * FROM RealTopics"},
        {"History without LastID", "History", "CREATE TABLE History (Last INTEGER); INSERT INTO History VALUES (0)"},
    };
    TestFolder folder(false);
    const fs::path file = folder.Path() / "Quizloom.mdb";
    for (const auto& c : cases) {
        // Adds the case name to any failure below, which otherwise would give only the line shared
        // by all cases.
        SCOPED_TRACE(c.name);
        MakeStore(file, c.table, c.replacement);
        EXPECT_THROW(StoreConnection{file}, StoreError);
        EXPECT_THROW(OpenStore(file), StoreError);
        // A refused OpenStore must not leave a half-opened store behind as the program's current
        // one.
        EXPECT_FALSE(StoreIsOpen());
    }
    // Files that are no SQLite database at all.
    fs::remove(file);
    { std::ofstream(file) << "SQLite format 3 is what this text pretends to be.\n"; }
    // A real file starts with "SQLite format 3" followed by a zero byte. This text has a blank
    // there, so comparing only the visible words would take it for a database.
    EXPECT_THROW(StoreConnection{file}, StoreError);
    { std::ofstream(file, std::ios::trunc).flush(); }
    EXPECT_THROW(StoreConnection{file}, StoreError);
}

// The counterpart of the refusals: what the check must let through. Each store is then used for an
// insert, since opening alone would not show that keys are assigned.
TEST(StoreOpen, OpensThePreparedStoreAndOlderStores) {
    struct Case {
        const char* name;
        // Builds the store at the given path, which must still be free: copy_file in the first
        // case does not overwrite.
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"prepared store", [](const fs::path& f) { fs::copy_file(PreparedStore(), f); }},
        {"made from the tables directly", [](const fs::path& f) { MakeStore(f); }},
        // An older store: names in other letter cases, columns in another order, keys without
        // AUTOINCREMENT (still assigned by the store), no defaults, an extra column, rows in it.
        {"older store",
         [](const fs::path& f) {
             { std::ofstream(f).flush(); }
             // SQLite ignores letter case in table, column and type names, so "Integer primary
             // key" still makes a rowid alias, and so does the separate PRIMARY KEY (SubTopicNum)
             // clause on an INTEGER column. The question with key 7 is there so that the next key
             // has something to follow.
             ExecSql(f,
                     "CREATE TABLE assessments (assessmentname TEXT, ASSESSMENTNUM integer PRIMARY KEY, available INTEGER);"
                     "CREATE TABLE TOPICS (AssessmentNum INTEGER, Topic TEXT, Available INTEGER, topicid Integer primary key);"
                     "CREATE TABLE SubTopics (SubTopicNum INTEGER, TopicID INTEGER, SubTopic TEXT, AssessmentNum INTEGER, "
                     "  Available INTEGER, Notes TEXT, PRIMARY KEY (SubTopicNum));"
                     "CREATE TABLE Questions (SOLIndex INTEGER PRIMARY KEY, TopicID INTEGER, SubtopicNum INTEGER, "
                     "  Answer TEXT, AssessmentNum INTEGER, Available INTEGER);"
                     "CREATE TABLE History (LastId INTEGER);"
                     "INSERT INTO History VALUES (1); INSERT INTO assessments VALUES ('Old', 1, 1);"
                     "INSERT INTO Questions VALUES (7, 1, 1, 'seven', 1, 1);");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder(false);
        c.make(folder.Store());
        // ASSERT leaves the test on failure, because every call below needs the open store.
        ASSERT_NO_THROW(OpenStore(folder.Store()));
        // Keys are assigned by the store, after any that are there.
        Store().Execute(Sql::InsertQuestion(1, 1, 1), {StoreValue("new")});
        // Without AUTOINCREMENT SQLite takes the largest key plus one, so the older store gives 7
        // + 1 = 8. The store made directly from the tables has no questions and gives 1.
        const std::int32_t key = Store().LastInsertKey();
        // Fields reads the first row. The older store has questions 7 and 8 in assessment 1, so
        // the listing must put the newest key first.
        EXPECT_EQ(Store().Query(Sql::NewQuestionKeyListing(1)).Fields("SOLIndex").AsLong(), key);
        EXPECT_GE(key, 1);
        // Closed while this pass's folder still exists, and before the next case opens its own
        // store.
        CloseStore();
    }
}

// The read ahead at start-up stops its statement when it is told to: the flag given with the
// connection ends the statement running, and the connection stays usable.
TEST(StoreOpen, AReadOnlyConnectionEndsItsStatementOnceItsFlagIsSet) {
    TestFolder folder(true);
    std::atomic<bool> stop{false};
    const std::unique_ptr<StoreConnection> store = StoreConnection::OpenReadOnly(folder.Store(), &stop);
    const std::string count =
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) select count(*) as c from n";
    EXPECT_EQ(store->Query(count).Fields("c").AsLong(), 100000);
    stop = true;
    EXPECT_THROW(store->Query(count), StoreError);
    stop = false;
    EXPECT_EQ(store->Query(count).Fields("c").AsLong(), 100000);
    // Without a flag nothing ends it.
    EXPECT_EQ(StoreConnection::OpenReadOnly(folder.Store())->Query(count).Fields("c").AsLong(), 100000);
}

TEST(StoreOpen, PreparedStoreHasOneHistoryRowAtZero) {
    TestFolder folder(true, true);
    Recordset rs = Store().Query(Sql::SelectHistory());
    // ASSERT, because reading a field without a current row throws.
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Fields("lastid").AsLong(), 0);  // names match without regard to case
    for (const char* table : {"Assessments", "Topics", "SubTopics", "Questions"})
        EXPECT_EQ(Count(std::string("Select * from ") + table), 0) << table;
}

// Every statement runs; each one's effect is checked on the rows it touches.
TEST(StoreStatements, EveryStatementRunsWithItsEffect) {
    TestFolder folder(true, true);
    StoreConnection& db = Store();

    db.Execute(Sql::InsertAssessment(), {StoreValue("Maths")});
    db.Execute(Sql::InsertAssessment(), {StoreValue("Geography")});
    EXPECT_EQ(db.LastInsertKey(), 2);

    db.Execute(Sql::InsertTopic(1), {StoreValue("Fractions")});
    db.Execute(Sql::InsertTopic(1), {StoreValue("Decimals")});
    EXPECT_EQ(db.LastInsertKey(), 2);

    db.Execute(Sql::InsertSubtopic(1, 1), {StoreValue("Adding")});
    db.Execute(Sql::InsertSubtopic(2, 1), {StoreValue("Rounding")});
    EXPECT_EQ(db.LastInsertKey(), 2);

    db.Execute(Sql::InsertQuestion(1, 1, 1), {StoreValue("3/4")});
    db.Execute(Sql::InsertQuestion(2, 1, 2), {StoreValue("0.5")});
    EXPECT_EQ(db.LastInsertKey(), 2);
    EXPECT_EQ(db.Query(Sql::NewQuestionKeyListing(1)).Fields("SOLIndex").AsLong(), 2);

    EXPECT_EQ(Count(Sql::SelectAssessments()), 2);
    EXPECT_EQ(Count(Sql::SelectTopics(1)), 2);
    EXPECT_EQ(Count(Sql::SelectSubtopics(1)), 2);
    EXPECT_EQ(Count(Sql::SelectQuestions(1)), 2);
    EXPECT_EQ(Count(Sql::SelectTopics(2)), 0);

    db.Execute(Sql::UpdateQuestion(1, 2, 2), {StoreValue("three quarters")});
    Recordset q = db.Query("Select * from Questions where SOLIndex = 1");
    EXPECT_EQ(q.Fields("TopicID").AsLong(), 2);
    EXPECT_EQ(q.Fields("SubtopicNum").AsLong(), 2);
    EXPECT_EQ(q.Fields("Answer").AsString(), "three quarters");

    EXPECT_EQ(db.Query(Sql::AssessmentsNamed(), {StoreValue("Maths")}).RecordCount(), 1);
    EXPECT_EQ(db.Query(Sql::AssessmentsNamed(), {StoreValue("maths ")}).RecordCount(), 0);

    // Deleting only hides: rows and keys stay, listings skip them.
    db.Execute(Sql::DeleteQuestion(2));
    db.Execute(Sql::DeleteSubtopic(2));
    db.Execute(Sql::DeleteTopic(2));
    db.Execute(Sql::DeleteAssessment(2));
    EXPECT_EQ(Count(Sql::SelectQuestions(1)), 1);
    EXPECT_EQ(Count(Sql::SelectSubtopics(1)), 1);
    EXPECT_EQ(Count(Sql::SelectTopics(1)), 1);
    EXPECT_EQ(Count(Sql::SelectAssessments()), 1);
    EXPECT_EQ(Count("Select * from Questions"), 2);
    EXPECT_EQ(db.Query(Sql::AssessmentsNamed(), {StoreValue("Geography")}).RecordCount(), 0);

    // A new question never reuses a removed key, so it never overwrites a picture.
    db.Execute(Sql::InsertQuestion(1, 1, 1), {StoreValue("x")});
    EXPECT_EQ(db.LastInsertKey(), 3);

    db.Execute(Sql::UpdateHistory(7));
    EXPECT_EQ(db.Query(Sql::SelectHistory()).Fields("LastID").AsLong(), 7);
    db.Execute(Sql::UpdateHistory(-3));
    EXPECT_EQ(db.Query(Sql::SelectHistory()).Fields("LastID").AsLong(), -3);
}

// The texts travel as bound parameters and not as part of the SQL, so quotes, semicolons and
// percent signs need no escaping.
TEST(StoreStatements, TypedTextsRoundTripUnchanged) {
    TestFolder folder(true, true);
    const std::string texts[] = {
        "O'Brien's test",
        "He said \"hello\"",
        "a; Drop Table Questions; --",
        "100% of 50%_",
        "Größe, Façade, naïve, Ωmega, 漢字",
        std::string(2000, 'x') + "end",
        "",
        "  blanks kept  ",
    };
    for (const auto& text : texts) {
        Store().Execute(Sql::InsertAssessment(), {StoreValue(text)});
        // Must be read before the topic is inserted, since each insert replaces the last key.
        const std::int32_t key = Store().LastInsertKey();
        Store().Execute(Sql::InsertTopic(key), {StoreValue(text)});
        // The inner call is evaluated before the insert runs, so it still gives the key of the
        // topic just added.
        Store().Execute(Sql::InsertSubtopic(Store().LastInsertKey(), key), {StoreValue(text)});
        Store().Execute(Sql::InsertQuestion(1, key, 1), {StoreValue(text)});
        // Every pass has its own assessment, so each listing holds one row and Fields reads that
        // one.
        EXPECT_EQ(Store().Query(Sql::SelectTopics(key)).Fields("Topic").AsString(), text);
        EXPECT_EQ(Store().Query(Sql::SelectSubtopics(key)).Fields("Subtopic").AsString(), text);
        EXPECT_EQ(Store().Query(Sql::SelectQuestions(key)).Fields("Answer").AsString(), text);
        // One match relies on all the texts being different; a repeated entry would make it two.
        EXPECT_EQ(Store().Query(Sql::AssessmentsNamed(), {StoreValue(text)}).RecordCount(), 1) << text;
    }
    // One question per text, eight in all. It also shows that the "Drop Table" text was stored and
    // not run.
    EXPECT_EQ(Count("Select * from Questions"), static_cast<std::int32_t>(std::size(texts)));
}

TEST(StoreValues, NullAndConversions) {
    // Null converts to nothing, neither 0 nor an empty text, so callers have to deal with it
    // before converting.
    EXPECT_THROW(StoreValue().AsLong(), StoreError);
    EXPECT_THROW(StoreValue().AsString(), StoreError);
    EXPECT_EQ(StoreValue(std::int64_t{42}).AsString(), "42");
    EXPECT_EQ(StoreValue("17").AsLong(), 17);
    EXPECT_THROW(StoreValue("seventeen").AsLong(), StoreError);
    // 2 to the power 40 does not fit 32 bits. Cutting it down would silently give 0, as its low 32
    // bits are all zero.
    EXPECT_THROW(StoreValue(std::int64_t{1} << 40).AsLong(), StoreError);
    EXPECT_EQ(StoreValue(2.5).AsLong(), 2);  // halves to even, as the engine converts
}

TEST(StoreRecordset, WalkAndClose) {
    TestFolder folder(true, true);
    for (const char* n : {"a", "b", "c"}) Store().Execute(Sql::InsertAssessment(), {StoreValue(n)});
    Recordset rs = Store().Query(Sql::SelectAssessments());
    EXPECT_EQ(rs.RecordCount(), 3);
    std::string seen;
    for (; !rs.Eof(); rs.MoveNext()) seen += rs.Fields("ASSESSMENTNAME").AsString();
    EXPECT_EQ(seen, "abc");
    // The walk above ended past the last row. Going further is an error, so loops must test Eof
    // first.
    EXPECT_THROW(rs.MoveNext(), StoreError);
    EXPECT_THROW(rs.Fields("AssessmentName"), StoreError);
    Recordset again = Store().Query(Sql::SelectAssessments());
    EXPECT_THROW(again.Fields("NoSuchColumn"), StoreError);
    again.Close();
    // A closed recordset reports its end, so a loop on Eof over it simply does nothing.
    EXPECT_TRUE(again.Eof());
    EXPECT_THROW(Store().Query("Select * from NoSuchTable"), StoreError);
    EXPECT_THROW(Store().Execute(Sql::InsertAssessment()), StoreError);  // parameter missing
}

TEST(StoreConnectionState, StatementsNeedAnOpenStore) {
    TestFolder folder(true, false);
    EXPECT_FALSE(StoreIsOpen());
    // With no store open, access throws, both before the first opening and after closing.
    EXPECT_THROW(Store(), StoreError);
    OpenStore(folder.Store());
    EXPECT_TRUE(StoreIsOpen());
    CloseStore();
    EXPECT_THROW(Store(), StoreError);
}
