#include "store/BankChanges.h"

#include <cstring>
#include <string>

#include "store/LibPq.h"
#include "store/StoreConnection.h"
#include "store/StoreEngine.h"

namespace BankChanges {

namespace {

// The channel the bank's triggers notify on; the payload names the bank's schema.
constexpr const char* kChannel = "quizloom_bank";

// The connection listened on, told apart from a later one at the same address by its server
// process; the bank's schema, as the notifications name it.
struct Listening {
    const StoreConnection* store = nullptr;
    PGconn* conn = nullptr;
    int pid = 0;
    std::string schema;
} listening;
// A connection listened on before this one went away: what happened meanwhile went unheard.
bool replaced = false;

// The open server bank's live connection, or nullptr.
PGconn* LiveConnection() {
    if (!StoreOnServer()) return nullptr;  // the engine has loaded libpq
    auto* conn = static_cast<PGconn*>(Store().Engine().Native());
    if (!conn || Pq().PQstatus(conn) != CONNECTION_OK) return nullptr;
    return conn;
}

bool IsListened(PGconn* conn) {
    return listening.store == &Store() && conn == listening.conn && Pq().PQbackendPID(conn) == listening.pid;
}

// LISTEN on the connection; only between the program's own statements (never inside a
// transaction of its own, whose rollback would undo it, nor while a result is on its way).
bool Listen(PGconn* conn) {
    if (Pq().PQtransactionStatus(conn) != PQTRANS_IDLE) return false;
    PGresult* r = Pq().PQexec(conn, "listen quizloom_bank; select current_schema()");
    const bool ok = r && Pq().PQresultStatus(r) == PGRES_TUPLES_OK && Pq().PQntuples(r) == 1;
    const std::string schema = ok ? Pq().PQgetvalue(r, 0, 0) : "";
    Pq().PQclear(r);
    if (!ok) return false;
    if (listening.conn && listening.store == &Store()) replaced = true;
    listening = {&Store(), conn, Pq().PQbackendPID(conn), schema};
    return true;
}

}  // namespace

bool Told() { return StoreOnServer(); }

int Descriptor() {
    try {
        PGconn* conn = LiveConnection();
        if (!conn) return -1;
        if (!IsListened(conn) && !Listen(conn)) return -1;
        return Pq().PQsocket(conn);
    } catch (...) {
        return -1;
    }
}

bool Take() {
    try {
        PGconn* conn = LiveConnection();
        if (!conn || !IsListened(conn)) return false;
        // Nothing to read is no failure; a connection that broke is found by the next statement.
        if (!Pq().PQconsumeInput(conn)) return false;
        bool changed = false;
        while (PGnotify* n = Pq().PQnotifies(conn)) {
            if (std::strcmp(n->relname, kChannel) == 0 && n->be_pid != listening.pid &&
                listening.schema == (n->extra ? n->extra : ""))
                changed = true;
            Pq().PQfreemem(n);
        }
        if (replaced) {
            replaced = false;
            changed = true;
        }
        return changed;
    } catch (...) {
        return false;
    }
}

}  // namespace BankChanges
