// A shared bank whose server restarts, stops or drops a connection while the program has it open:
// a read is made again on a new connection, a write that may have reached the server never is.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <thread>

#include "EngineBank.h"
#include "PgCluster.h"
#include "PgTestServer.h"
#include "store/PictureStore.h"
#include "store/Statements.h"
#include "store/StoreConnection.h"
#include "store/StoreEngine.h"

namespace {

std::int32_t Count(const std::string& sql) { return Store().Query(sql).RecordCount(); }

int BackendPid() { return Store().Query("select pg_backend_pid() as pid").Fields("pid").AsLong(); }

// One libpq connection of the test's own, beside the program's.
class Side {
public:
    explicit Side(const std::string& url) : c_(PQconnectdb(url.c_str())) {
        if (PQstatus(c_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c_));
    }
    ~Side() { PQfinish(c_); }
    std::string Run(const std::string& sql) {
        PGresult* r = PQexec(c_, sql.c_str());
        const auto status = PQresultStatus(r);
        std::string value;
        if (status == PGRES_TUPLES_OK && PQntuples(r) > 0) value = PQgetvalue(r, 0, 0);
        const std::string message = PQresultErrorMessage(r);
        PQclear(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw std::runtime_error(message);
        return value;
    }

private:
    PGconn* c_;
};

// Holds an exclusive lock on a table from a connection of its own until the program's backend
// `pid` waits for it, then ends that backend (as a server shutting down would) and lets the lock
// go. The statement that waited is then certainly cut in flight.
class CutWhileWaiting {
public:
    CutWhileWaiting(const std::string& url, const std::string& table, int pid) : locker_(url), watcher_(url) {
        locker_.Run("begin");
        locker_.Run("lock table " + table + " in access exclusive mode");
        thread_ = std::thread([this, pid] {
            try {
                const std::string waiting = "select count(*) from pg_stat_activity where pid = " + std::to_string(pid) +
                                            " and wait_event_type = 'Lock'";
                for (int i = 0; i < 2000 && watcher_.Run(waiting) != "1"; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                cut_ = watcher_.Run("select pg_terminate_backend(" + std::to_string(pid) + ", 20000)") == "t";
                locker_.Run("commit");
            } catch (const std::exception& e) {
                failure_ = e.what();
            }
        });
    }
    ~CutWhileWaiting() { Join(); }
    // Whether the backend was ended while it waited.
    bool Cut() {
        Join();
        EXPECT_EQ(failure_, "");
        return cut_;
    }

private:
    void Join() {
        if (thread_.joinable()) thread_.join();
    }
    Side locker_, watcher_;
    std::thread thread_;
    bool cut_ = false;
    std::string failure_;
};

bool LostConnection(const StoreError& e) { return e.ConnectionFailed(); }

}  // namespace

// The server ends the program's session between two operations, as a restart does: the next
// operation, read or write, finds the connection gone and makes a new one before it runs.
TEST(ServerReconnect, TheOperationAfterARestartRunsOnANewConnection) {
    auto server = PgCluster::Primary();
    OpenStoreAt(server->Url());
    Store().Execute(Sql::InsertAssessment(), {StoreValue("Before")});
    const int before = BackendPid();

    server->Restart();
    EXPECT_EQ(Count(Sql::SelectAssessments()), 1);
    EXPECT_NE(BackendPid(), before);

    server->Restart();
    Store().Execute(Sql::InsertAssessment(), {StoreValue("After")});
    EXPECT_EQ(server->Admin("select string_agg(AssessmentName, ',' order by AssessmentNum) from Assessments"),
              "Before,After");

    server->Restart();
    {
        StoreConnection::Transaction tx(Store());  // begin changes nothing: it is made again too
        Store().Execute(Sql::InsertAssessment(), {StoreValue("In a transaction")});
        tx.Commit();
    }
    server->Restart();
    EXPECT_TRUE(Pictures().Read(1) == std::nullopt);
    server->Restart();
    {
        StoreConnection::RowStream rows(Store(), Sql::SelectAssessments(), {});
        int n = 0;
        while (rows.Next()) ++n;
        EXPECT_EQ(n, 3);
    }
    CloseStore();
}

// A server that is down: the operation fails with the reason, marked as the server's failure
// (not the bank's), and the first operation once it is back works again.
TEST(ServerReconnect, AStoppedServerFailsAsAServerFailureAndTheBankComesBackWithIt) {
    auto server = PgCluster::Primary();
    OpenStoreAt(server->Url());
    Store().Execute(Sql::InsertAssessment(), {StoreValue("Kept")});
    server->Stop();
    try {
        Count(Sql::SelectAssessments());
        ADD_FAILURE() << "a read on a stopped server succeeded";
    } catch (const StoreError& e) {
        EXPECT_TRUE(LostConnection(e)) << e.what() << " [" << e.SqlState() << "]";
        EXPECT_NE(std::string(e.what()).find(server->Socket()), std::string::npos) << e.what();
    }
    try {
        Pictures().Read(1);
        ADD_FAILURE() << "a picture was read from a stopped server";
    } catch (const StoreError& e) {
        EXPECT_TRUE(LostConnection(e)) << e.what();
    }
    server->Start();
    EXPECT_EQ(Count(Sql::SelectAssessments()), 1);
    CloseStore();
}

// The connection is lost inside a transaction: the server has rolled it back, so nothing more of
// it may run (certainly not on a new connection, outside any transaction) and its commit fails;
// once it is rolled back the next operation reconnects.
TEST(ServerReconnect, AConnectionLostInsideATransactionFailsUntilItIsRolledBack) {
    auto server = PgCluster::Primary();
    OpenStoreAt(server->Url());
    Store().Begin();
    Store().Execute(Sql::InsertAssessment(), {StoreValue("Half")});
    server->Restart();
    EXPECT_THROW(Store().Execute(Sql::InsertAssessment(), {StoreValue("Other half")}), StoreError);
    EXPECT_TRUE(Store().InTransaction());
    try {
        Store().Commit();
        ADD_FAILURE() << "a transaction the server lost was reported committed";
    } catch (const StoreError& e) {
        EXPECT_TRUE(LostConnection(e)) << e.what();
    }
    Store().Rollback();
    EXPECT_FALSE(Store().InTransaction());
    EXPECT_EQ(server->Admin("select count(*) from Assessments"), "0");
    Store().Execute(Sql::InsertAssessment(), {StoreValue("Next")});
    EXPECT_EQ(server->Admin("select string_agg(AssessmentName, ',') from Assessments"), "Next");
    CloseStore();
}

// A read whose connection is cut while it runs is run once more on a new connection.
TEST(ServerReconnect, AReadCutInFlightIsRunAgainOnANewConnection) {
    EngineBank bank("postgresql");
    Store().Execute(Sql::InsertAssessment(), {StoreValue("One")});
    Pictures().Write(7, "picture seven");
    {
        CutWhileWaiting cut(bank.Address(), "Assessments", BackendPid());
        EXPECT_EQ(Count(Sql::SelectAssessments()), 1);
        EXPECT_TRUE(cut.Cut());
    }
    {
        CutWhileWaiting cut(bank.Address(), "Assessments", BackendPid());
        StoreConnection::RowStream rows(Store(), Sql::SelectAssessments(), {});
        ASSERT_TRUE(rows.Next());
        EXPECT_EQ(rows.Row().AsString(rows.Row().ColumnIndex("AssessmentName")), "One");
        EXPECT_FALSE(rows.Next());
        EXPECT_TRUE(cut.Cut());
    }
    {
        CutWhileWaiting cut(bank.Address(), "Pictures", BackendPid());
        EXPECT_EQ(Pictures().Read(7), std::optional<std::string>("picture seven"));
        EXPECT_TRUE(cut.Cut());
    }
}

// A write whose connection is cut while it runs may have reached the server: it is never run
// again by itself. It fails as a server failure, and the next operation reconnects.
TEST(ServerReconnect, AWriteCutInFlightIsNeverRepeated) {
    EngineBank bank("postgresql");
    {
        CutWhileWaiting cut(bank.Address(), "Assessments", BackendPid());
        try {
            Store().Execute(Sql::InsertAssessment(), {StoreValue("Once")});
            ADD_FAILURE() << "the cut write was reported done";
        } catch (const StoreError& e) {
            EXPECT_TRUE(LostConnection(e)) << e.what();
        }
        EXPECT_TRUE(cut.Cut());
    }
    {
        CutWhileWaiting cut(bank.Address(), "Pictures", BackendPid());
        EXPECT_THROW(Pictures().Write(3, "three"), StoreError);
        EXPECT_TRUE(cut.Cut());
    }
    EXPECT_EQ(bank.Scalar("select count(*) from Assessments"), "0");
    EXPECT_EQ(bank.Scalar("select count(*) from Pictures"), "0");
    Store().Execute(Sql::InsertAssessment(), {StoreValue("Next")});
    EXPECT_EQ(bank.Scalar("select string_agg(AssessmentName, ',') from Assessments"), "Next");
}
