// The record of changes a server bank keeps: written by the server's triggers for every writer
// (the program's engines, quizloom-bank, plain SQL), out of the writers' reach, listed by
// `quizloom-bank history`, and added to a bank made before it by `init` run again or by the
// owner's first start.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "PgTestServer.h"
#include "ScriptedDialogs.h"
#include "TestFolder.h"
#include "app/Startup.h"
#include "app/frmAssessment.h"
#include "store/BankWrites.h"
#include "store/ChangeRecord.h"
#include "store/PictureStore.h"
#include "store/Statements.h"
#include "store/StoreConnection.h"
#include "ToolRun.h"

namespace {

ToolRun Tool(const std::vector<std::string>& args) { return RunTool(QUIZLOOM_BANK_CLI, args); }

// Reads in binary so the bytes come back exactly as stored. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One statement on its own connection: the first value ("" for none), or the failure's SQLSTATE
// after "ERROR ".
std::string ServerSql(const std::string& url, const std::string& sql) {
    // A failed connection throws, while a failed statement comes back as text, so tests can expect
    // a refusal such as "ERROR 42501" without mistaking a server that is down for one. The message
    // is copied before PQfinish because libpq keeps it inside the connection.
    PGconn* c = PQconnectdb(url.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error(message);
    }
    // PQexec takes several statements in one string, stops at the first that fails and returns
    // only the last result. That lets Bank send a whole begin ... commit script through here and
    // see any failure in it.
    PGresult* r = PQexec(c, sql.c_str());
    std::string value;
    const auto status = PQresultStatus(r);
    // No rows leaves the value empty, while an SQL null becomes the text "NULL". Entries relies on
    // telling the two apart.
    if (status == PGRES_TUPLES_OK && PQntuples(r) > 0) value = PQgetisnull(r, 0, 0) ? "NULL" : PQgetvalue(r, 0, 0);
    else if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // Errors raised by libpq itself carry no SQLSTATE, and building a string from the null
        // pointer would be undefined, hence the "?".
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        value = std::string("ERROR ") + (state ? state : "?");
    }
    PQclear(r);
    PQfinish(c);
    return value;
}

// A schema of its own on the tests' server holding a bank; `withRecord` false makes it as the
// schema file did before the record of changes (everything before that part).
class Bank {
public:
    explicit Bank(bool withRecord = true) {
        std::random_device rd;
        // The random name keeps banks of different tests and runs apart on the shared server. It
        // is lower case with digits and underscores, so it can go into SQL unquoted.
        schema_ = "record_" + std::to_string(rd()) + std::to_string(rd() % 100000);
        std::string sql = ReadAll(QUIZLOOM_SERVER_SCHEMA);
        if (!withRecord) {
            // The cut depends on this exact comment in the schema file: everything from it to the
            // end is dropped. If the wording there changes, the constructor throws instead of
            // building a bank of the wrong kind.
            const auto part = sql.find("-- The record of changes.");
            if (part == std::string::npos) throw std::runtime_error("the schema file has no record of changes");
            sql.resize(part);
        }
        const std::string admin = PgServerUrl();
        // One transaction makes the whole bank, so a failure leaves no half-made schema behind;
        // the destructor would not run to drop it. Roles belong to the whole server, so lock 7001,
        // held until the transaction ends, makes this and NewMemberOf take turns. The local
        // search_path puts the schema file's unqualified tables into the new schema.
        const std::string made = ServerSql(admin, "begin; select pg_advisory_xact_lock(7001); create schema " + schema_ +
                                                "; set local search_path = " + schema_ + "; " + sql +
                                                "; grant usage on schema " + schema_ + " to quizloom_reader; commit");
        // rfind with position 0 is a starts-with test. On success the last statement is the
        // commit, which returns no rows, so the value is empty.
        if (made.rfind("ERROR", 0) == 0) throw std::runtime_error("the bank could not be made: " + made);
        // Every connection made with this URL starts in the bank's schema, so tests can name
        // tables without a prefix. The second equals sign must be written %3D inside a URL
        // parameter: an admin URL ending in "?user=x" gains "&options=-csearch_path%3Drecord_1".
        url_ = admin + (admin.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_;
    }
    // The order matters. The store is closed first, since a connection still holding locks would
    // make the drop wait. The schema goes before the roles because PostgreSQL refuses to drop a
    // role that still owns objects or holds rights on them.
    ~Bank() {
        CloseStore();
        ServerSql(PgServerUrl(), "drop schema " + schema_ + " cascade");
        for (const std::string& role : roles_) ServerSql(PgServerUrl(), "drop role if exists " + role);
    }
    const std::string& Url() const { return url_; }
    const std::string& Schema() const { return schema_; }
    // The bank for another login role.
    std::string UrlAs(const std::string& role) const {
        // Swaps only the value of user= and keeps the rest, including the search_path option:
        // "?user=x&options=..." becomes "?user=anna_1_2&options=...". The server URL must contain
        // a user= parameter; without one, replace throws std::out_of_range.
        std::string url = url_;
        const auto at = url.find("user=");
        const auto end = url.find('&', at);
        return url.replace(at, end == std::string::npos ? std::string::npos : end - at, "user=" + role);
    }
    // A new login role in group; its name.
    std::string NewMemberOf(const std::string& group, const std::string& stem = "teacher") {
        // A role is visible across the whole server, not just in this schema, so the process id
        // and a random number keep its name unique, as in "anna_4321_98765". Expected entries must
        // therefore use the returned name, not the stem.
        std::random_device rd;
        const std::string role = stem + "_" + std::to_string(::getpid()) + "_" + std::to_string(rd() % 1000000);
        const std::string made =
            ServerSql(url_, "begin; select pg_advisory_xact_lock(7001); create role " + role + " login in role " + group + "; commit");
        if (made.rfind("ERROR", 0) == 0) throw std::runtime_error("no role: " + made);
        // Remembered only once the role exists, so that the destructor drops it.
        roles_.push_back(role);
        return role;
    }
    // Runs as the role that made the bank, its owner, on a fresh connection, so it sees only what
    // other connections have committed.
    std::string Scalar(const std::string& sql) const { return ServerSql(url_, sql); }

private:
    std::string schema_, url_;
    std::vector<std::string> roles_;
};

// The record's entries as "role action table key [columns]", oldest first.
std::vector<std::string> Entries(const Bank& bank) {
    // Joining text with null gives null, and string_agg skips nulls, so without coalesce an entry
    // that has no column list would vanish from the result.
    const std::string all = bank.Scalar(
        "select string_agg(ChangedBy || ' ' || Action || ' ' || TableName || ' ' || RowKey || "
        "coalesce(' ' || Columns, ''), E'\\n' order by ChangedAt) from ChangeHistory");
    if (all.rfind("ERROR", 0) == 0) throw std::runtime_error("the record cannot be read: " + all);
    // string_agg over no rows gives null, which arrives as "NULL" and means an empty record.
    return all == "NULL" ? std::vector<std::string>{} : Lines(all);
}

// Checks the shape only, not the ranges. A match is exactly 20 characters long, which is where the
// substr(0, 20) calls below get their number.
const std::regex kIsoUtc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");

}  // namespace

TEST(ChangeRecord, EveryWriteOfEveryKindIsRecordedWithTheSessionsRole) {
    Bank bank;
    const std::string anna = bank.NewMemberOf("quizloom_writer", "anna");
    // BankWrites and Pictures work through the one open store, so the role it is opened with is
    // the one expected in the record.
    OpenStoreAt(bank.UrlAs(anna));
    const std::int32_t a = BankWrites::AddAssessment("Grade 5");
    const std::int32_t t = BankWrites::AddTopic(a, "Fractions");
    const std::int32_t s = BankWrites::AddSubtopic(t, a, "Halves");
    const std::int32_t q = BankWrites::AddQuestion({t, s, a, "1/2"});
    Pictures().Write(q, "first picture");
    // A role of the session that takes on its group's role is still recorded by its own name.
    Store().Execute("set role quizloom_writer");
    // Topic and subtopic are passed unchanged, so the entry names only the answer column.
    BankWrites::UpdateQuestion(q, t, s, "one half");
    BankWrites::UpdateQuestion(q, t, s, "one half");  // no change: nothing recorded
    Pictures().Write(q, "second picture");
    BankWrites::HideQuestion(q);
    BankWrites::HideSubtopic(s);
    BankWrites::HideTopic(t);
    BankWrites::HideAssessment(a);
    CloseStore();
    // Not only the program: a change made by hand is recorded the same way.
    ServerSql(bank.UrlAs(anna), "update Questions set Available = true, TopicID = TopicID where SOLIndex = " + std::to_string(q));

    const auto key = [](std::int32_t k) { return std::to_string(k); };
    // Comparing whole lists checks the order and also that nothing extra was recorded: thirteen
    // writes give twelve entries, the repeated update being the one left out. The last entry shows
    // that setting Available back to true counts as "show", and that setting TopicID to itself
    // adds nothing.
    EXPECT_EQ(Entries(bank), (std::vector<std::string>{
                                 anna + " add assessments " + key(a),
                                 anna + " add topics " + key(t),
                                 anna + " add subtopics " + key(s),
                                 anna + " add questions " + key(q),
                                 anna + " add pictures " + key(q),
                                 anna + " change questions " + key(q) + " answer",
                                 anna + " replace pictures " + key(q),
                                 anna + " hide questions " + key(q),
                                 anna + " hide subtopics " + key(s),
                                 anna + " hide topics " + key(t),
                                 anna + " hide assessments " + key(a),
                                 anna + " show questions " + key(q),
                             }));
    // Both limits use the server's clock, so a difference from the test machine's clock cannot
    // matter.
    EXPECT_EQ(bank.Scalar("select count(*) from ChangeHistory where ChangedAt > now() or ChangedAt < now() - interval '1 hour'"),
              "0");
}

TEST(ChangeRecord, WritersCanNeitherWriteNorSwitchOffTheRecordAndReadersReadIt) {
    Bank bank;
    const std::string writer = bank.NewMemberOf("quizloom_writer");
    const std::string reader = bank.NewMemberOf("quizloom_reader");
    const std::string w = bank.UrlAs(writer);
    // The number is asserted because the entry expected further down names row 1. It holds since
    // each bank starts with a new, empty schema.
    ASSERT_EQ(ServerSql(w, "insert into Assessments (AssessmentName) values ('Kept') returning AssessmentNum"), "1");
    const std::vector<std::string> before = Entries(bank);
    ASSERT_EQ(before.size(), 1u);

    // The attempts go from writing the two history tables directly, through disabling or dropping
    // the triggers, to replacing the trigger function and the table itself. Replica mode is among
    // them because ordinary triggers do not fire in it.
    const char* const attempts[] = {
        "insert into ChangeHistory (ChangedAt, ChangedBy, TableName, RowKey, Action) "
        "values (now(), 'someone_else', 'questions', 1, 'add')",
        "update ChangeHistory set ChangedBy = 'someone_else'",
        "delete from ChangeHistory",
        "truncate ChangeHistory",
        "insert into PictureHistory (PictureNum, Picture, ReplacedAt, ReplacedBy) values (1, 'x', now(), 'x')",
        "delete from PictureHistory",
        "truncate PictureHistory",
        "alter table Questions disable trigger quizloom_record",
        "alter table Assessments disable trigger all",
        "drop trigger quizloom_record on Topics",
        "set session_replication_role = replica",
        "create or replace function quizloom_record_row() returns trigger language plpgsql as "
        "$$ begin return null; end $$",
        "alter function quizloom_record_row() security invoker",
        "drop table ChangeHistory",
        "create table ChangeHistory (x int)",
    };
    // 42501 is PostgreSQL's code for insufficient privilege. Requiring exactly that code means an
    // attempt that fails for another reason, such as a syntax error or a name already in use, does
    // not pass as a refusal.
    for (const char* sql : attempts) EXPECT_EQ(ServerSql(w, sql), "ERROR 42501") << sql;
    // Whatever was tried, the next change is recorded as before.
    ServerSql(w, "update Assessments set AssessmentName = 'Renamed'");
    // The expected record is the earlier one plus a single entry, so this also proves that no
    // attempt added, altered or removed anything. The column is in lower case because PostgreSQL
    // folds unquoted names.
    std::vector<std::string> after = before;
    after.push_back(writer + " change assessments 1 assessmentname");
    EXPECT_EQ(Entries(bank), after);

    EXPECT_EQ(ServerSql(bank.UrlAs(reader), "select count(*) from ChangeHistory"), "2");
    // No picture was written in this test, so "0" simply shows that the reader may select from the
    // table; a refusal would read "ERROR 42501".
    EXPECT_EQ(ServerSql(bank.UrlAs(reader), "select count(*) from PictureHistory"), "0");
    EXPECT_EQ(ServerSql(bank.UrlAs(reader), "delete from ChangeHistory"), "ERROR 42501");
}

TEST(ChangeRecord, HistoryListsWhatTwoRolesDidOneLineEach) {
    Bank bank;
    const std::string anna = bank.NewMemberOf("quizloom_writer", "anna");
    const std::string ben = bank.NewMemberOf("quizloom_writer", "ben");
    OpenStoreAt(bank.UrlAs(anna));
    const std::int32_t a = BankWrites::AddAssessment("Grade 5");
    const std::int32_t t = BankWrites::AddTopic(a, "Fractions");
    const std::int32_t s = BankWrites::AddSubtopic(t, a, "Halves");
    const std::int32_t q = BankWrites::AddQuestion({t, s, a, "1/2"});
    // Opening the store again under another role makes the writes that follow Ben's.
    OpenStoreAt(bank.UrlAs(ben));
    const std::int32_t s2 = BankWrites::AddSubtopic(t, a, "Thirds");
    // Changes the answer and the subtopic but keeps the topic, so the history line must name just
    // those two columns.
    BankWrites::UpdateQuestion(q, t, s2, "1/3");
    BankWrites::HideSubtopic(s);
    CloseStore();

    const ToolRun all = Tool({"history", "--store", bank.Url()});
    ASSERT_EQ(all.status, 0) << all.err;
    const std::vector<std::string> lines = Lines(all.out);
    ASSERT_EQ(lines.size(), 7u) << all.out;
    const auto n = [](std::int32_t k) { return std::to_string(k); };
    const std::vector<std::string> expected = {
        anna + " added assessment " + n(a),
        anna + " added topic " + n(t),
        anna + " added subtopic " + n(s),
        anna + " added question " + n(q),
        ben + " added subtopic " + n(s2),
        ben + " changed question " + n(q) + " (answer, subtopic)",
        ben + " hid subtopic " + n(s),
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // "2027-01-04T10:22:03Z anna added question 4"
        ASSERT_GT(lines[i].size(), 21u) << lines[i];
        // Characters 0 to 19 are the time, 20 is the space and the text starts at 21. The times
        // vary from run to run, so only their form is checked, while the text must match exactly.
        EXPECT_TRUE(std::regex_match(lines[i].substr(0, 20), kIsoUtc)) << lines[i];
        EXPECT_EQ(lines[i].substr(21), expected[i]);
    }

    const ToolRun bens = Tool({"history", "--user", ben, "--store", bank.Url()});
    ASSERT_EQ(bens.status, 0) << bens.err;
    ASSERT_EQ(Lines(bens.out).size(), 3u) << bens.out;
    // The spaces around the name make it match as a whole word and not as part of a longer one.
    for (const std::string& line : Lines(bens.out)) EXPECT_NE(line.find(" " + ben + " "), std::string::npos) << line;

    // --since: a day, or a moment (UTC unless it says otherwise).
    EXPECT_EQ(Lines(Tool({"history", "--since", "2000-01-01", "--store", bank.Url()}).out), lines);
    EXPECT_EQ(Tool({"history", "--since", "2999-01-01", "--store", bank.Url()}).out, "");
    // A time printed by the tool is fed back to --since, so the output format must also be
    // accepted as input.
    const std::string firstOfBen = Lines(bens.out).front().substr(0, 20);
    const ToolRun since = Tool({"history", "--since", firstOfBen, "--user", anna, "--store", bank.Url()});
    ASSERT_EQ(since.status, 0) << since.err;
    // Times in this fixed-width UTC form sort as plain text in time order. Anna wrote before Ben,
    // but the printed time has whole seconds only, so some of her entries may share his first
    // second; no number of lines is asserted.
    for (const std::string& line : Lines(since.out)) EXPECT_GE(line.substr(0, 20), firstOfBen) << line;
    EXPECT_EQ(Tool({"history", "--since", "2000-01-01T00:00:00+02:00", "--store", bank.Url()}).status, 0);

    // Wrong usage ends with status 2, unlike the status 1 of a proper command that the store
    // cannot satisfy. "2024-13-45" has the form of a date but names no real day, so checking the
    // pattern alone would not be enough.
    for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
             {"history", "--since", "yesterday", "--store", bank.Url()},
             {"history", "--since", "2024-13-45", "--store", bank.Url()},
             {"history", "--user", "", "--store", bank.Url()},
             {"history", "extra", "--store", bank.Url()}}) {
        const ToolRun r = Tool(wrong);
        EXPECT_EQ(r.status, 2) << wrong[2] << ": " << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(ChangeRecord, HistoryOfAProgramFolderSaysItKeepsNone) {
    TestFolder folder;
    // The command itself is well formed, so the status is 1 and the reason goes to the error
    // output, leaving standard output empty.
    const ToolRun r = Tool({"history", "--store", folder.Path().string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("keeps no record of changes"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(ChangeRecord, InitRunAgainAddsTheRecordToABankMadeWithoutIt) {
    Bank bank(false);
    // This row exists before the record does, to show later that adding the record keeps the data
    // and does not invent entries for earlier changes.
    bank.Scalar("insert into Assessments (AssessmentName) values ('Before')");
    // to_regclass gives null for an unknown table instead of failing, and libpq returns a true
    // boolean as "t".
    ASSERT_EQ(bank.Scalar("select to_regclass('changehistory') is null"), "t");
    const std::string writer = bank.NewMemberOf("quizloom_writer");
    // Only the owner can add it.
    const ToolRun refused = Tool({"init", "--store", bank.UrlAs(writer)});
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_EQ(bank.Scalar("select to_regclass('changehistory') is null"), "t");

    const ToolRun added = Tool({"init", "--store", bank.Url()});
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_NE(added.out.find("Added the record of changes"), std::string::npos) << added.out;
    EXPECT_EQ(bank.Scalar("select string_agg(AssessmentName, ',') from Assessments"), "Before");
    ServerSql(bank.UrlAs(writer), "update Assessments set AssessmentName = 'After'");
    // The single entry shows that rows older than the record are covered from now on, while the
    // insert of "Before" stays unlisted.
    EXPECT_EQ(Entries(bank), (std::vector<std::string>{writer + " change assessments 1 assessmentname"}));
    EXPECT_EQ(ServerSql(bank.UrlAs(writer), "delete from ChangeHistory"), "ERROR 42501");

    // Complete now: a third init refuses as for any bank that is set up.
    const ToolRun third = Tool({"init", "--store", bank.Url()});
    EXPECT_EQ(third.status, 1);
    EXPECT_NE(third.err.find("already set up"), std::string::npos) << third.err;
}

TEST(ChangeRecord, TheOwnersFirstStartAddsTheRecordAndNobodyElsesDoes) {
    Bank bank(false);
    const std::string writer = bank.NewMemberOf("quizloom_writer");
    OpenStoreAt(bank.UrlAs(writer));
    EXPECT_FALSE(ChangeRecord::Kept(Store()));
    // For a role that is not the owner the answer is false, not an exception, and the next check
    // confirms that nothing was created.
    EXPECT_FALSE(ChangeRecord::AddIfOwner(Store()));
    EXPECT_EQ(bank.Scalar("select to_regclass('changehistory') is null"), "t");
    BankWrites::AddAssessment("Unrecorded");  // a bank without the record still works

    OpenStoreAt(bank.Url());
    EXPECT_TRUE(ChangeRecord::AddIfOwner(Store()));
    EXPECT_TRUE(ChangeRecord::Kept(Store()));
    EXPECT_FALSE(ChangeRecord::AddIfOwner(Store())) << "added once";
    OpenStoreAt(bank.UrlAs(writer));
    EXPECT_TRUE(ChangeRecord::Kept(Store()));
    BankWrites::AddAssessment("Recorded");
    CloseStore();
    // "Unrecorded" took number 1 without leaving an entry, so the record starts with assessment 2.
    EXPECT_EQ(Entries(bank), (std::vector<std::string>{writer + " add assessments 2"}));
}

TEST(ChangeRecord, TheProgramStartedByTheOwnerAddsTheRecord) {
    Bank bank(false);
    bank.Scalar("insert into Assessments (AssessmentName) values ('Grade 5')");
    TestFolder folder;
    ScriptedDialogs dialogs;
    ::setenv("QUIZLOOM_STORE", bank.Url().c_str(), 1);
    // The store's address is in the environment only around this call, so later tests in the same
    // process do not inherit it.
    auto frame = StartProgram({});
    ::unsetenv("QUIZLOOM_STORE");
    ASSERT_NE(frame, nullptr);
    // ChangeRecordComplete supplies a query as text, which is wrapped here as a subselect. It runs
    // on a separate connection, so it sees what the start really committed.
    EXPECT_EQ(bank.Scalar(std::string("select (") + Sql::ChangeRecordComplete() + ")"), "t");
    frame->close();
    // Adding the record must happen silently: neither the start nor the close may have shown the
    // owner a message.
    EXPECT_TRUE(dialogs.Messages().empty());
}
