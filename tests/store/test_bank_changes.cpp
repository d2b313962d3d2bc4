// Other writers' changes as the store tells them: on a server bank the program's connection
// listens, and another session's change to this bank is news; its own changes, and changes to
// another bank on the same server, are not. The program folder's store tells of nothing.
#include <gtest/gtest.h>
#include <poll.h>

#include "EngineBank.h"
#include "PgTestServer.h"
#include "store/BankChanges.h"
#include "store/BankWrites.h"
#include "store/StoreConnection.h"

namespace {

// Waits until the descriptor has something to read, for at most ten seconds.
bool Readable(int descriptor) {
    pollfd p{descriptor, POLLIN, 0};
    return ::poll(&p, 1, 10000) == 1 && (p.revents & POLLIN);
}

// Takes news until some comes, for at most ten seconds.
bool NewsComes() {
    for (int i = 0; i < 100; ++i) {
        if (BankChanges::Take()) return true;
        const int d = BankChanges::Descriptor();
        if (d < 0) return false;
        pollfd p{d, POLLIN, 0};
        ::poll(&p, 1, 100);
    }
    return false;
}

}  // namespace

TEST(BankChanges, TheProgramFoldersStoreTellsNothing) {
    EngineBank bank("sqlite");
    EXPECT_FALSE(BankChanges::Told());
    EXPECT_EQ(BankChanges::Descriptor(), -1);
    ExecSql(bank.Folder().Store(), "insert into Assessments (AssessmentName, Available) values ('A', 1)");
    EXPECT_FALSE(BankChanges::Take());
}

TEST(BankChanges, AnotherSessionsChangeIsNewsTheProgramsOwnAndAnotherBanksAreNot) {
    EngineBank bank("postgresql");
    EngineBank other("postgresql", false);
    ASSERT_TRUE(BankChanges::Told());
    const int descriptor = BankChanges::Descriptor();
    ASSERT_GE(descriptor, 0);
    EXPECT_FALSE(BankChanges::Take()) << "nothing happened yet";

    // The program's own writes.
    const std::int32_t a = BankWrites::AddAssessment("Mine");
    BankWrites::AddTopic(a, "Mine too");
    EXPECT_FALSE(BankChanges::Take());

    // Another bank on the same server.
    other.Exec("insert into Assessments (AssessmentName) values ('Theirs')");
    ASSERT_TRUE(Readable(descriptor)) << "the other bank's notification reached the connection";
    EXPECT_FALSE(BankChanges::Take());

    // Another session on this bank: each kind of write of each table is news, once.
    const std::string n = std::to_string(a);
    for (const std::string& sql : std::vector<std::string>{"insert into Assessments (AssessmentName) values ('Theirs')",
                                   "update Topics set Topic = 'Renamed' where AssessmentNum = " + n,
                                   "insert into Subtopics (TopicID, Subtopic, AssessmentNum) values (1, 'S', " + n + ")",
                                   "insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum) values (1, 1, 'q', " + n + ")",
                                   "update Questions set Available = false",
                                   "insert into Pictures (PictureNum, Picture) values (1, 'x')"}) {
        SCOPED_TRACE(sql);
        bank.Exec(sql);
        EXPECT_TRUE(NewsComes());
        EXPECT_FALSE(BankChanges::Take()) << "told once";
    }
    // A deck recorded changes nothing a window lists: no news (the other bank's change after it
    // shows when everything before it has arrived).
    bank.Exec("insert into DeckHistory (AssessmentNum, BuiltAt) values (1, '2025-01-01T00:00:00Z')");
    other.Exec("insert into Assessments (AssessmentName) values ('Theirs again')");
    ASSERT_TRUE(Readable(descriptor));
    EXPECT_FALSE(BankChanges::Take());
}

TEST(BankChanges, AConnectionMadeAgainIsNewsOnceListenedOn) {
    EngineBank bank("postgresql");
    ASSERT_GE(BankChanges::Descriptor(), 0);
    EXPECT_FALSE(BankChanges::Take());
    // The server ends the program's session; the next statement opens a new one, on which
    // nothing was heard meanwhile.
    const std::string session = Store().Query("select pg_backend_pid() as pid").Fields("pid").AsString();
    bank.Exec("select pg_terminate_backend(" + session + ")");
    bank.Exec("insert into Assessments (AssessmentName) values ('Meanwhile')");
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            BankWrites::AssessmentNameFree("x");
            break;
        } catch (const std::exception&) {  // the statement that found the session gone
        }
    }
    ASSERT_GE(BankChanges::Descriptor(), 0) << "listening on the new connection";
    EXPECT_TRUE(BankChanges::Take()) << "what happened in between went unheard";
    EXPECT_FALSE(BankChanges::Take());
}
