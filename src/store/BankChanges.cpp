#include "store/BankChanges.h"

#include <dlfcn.h>
#include <libpq-fe.h>

#include <cstring>
#include <string>

#include "store/StoreConnection.h"
#include "store/StoreEngine.h"

namespace BankChanges {

namespace {

// The channel the bank's triggers notify on; the payload names the bank's schema.
constexpr const char* kChannel = "quizloom_bank";

// The few libpq calls the listening needs, from the library the server engine loaded when it
// opened the bank (never loaded from here: without a server bank there is nothing to hear).
struct Calls {
    decltype(&::PQsocket) socket = nullptr;
    decltype(&::PQstatus) status = nullptr;
    decltype(&::PQtransactionStatus) transactionStatus = nullptr;
    decltype(&::PQbackendPID) backendPid = nullptr;
    decltype(&::PQconsumeInput) consumeInput = nullptr;
    decltype(&::PQnotifies) notifies = nullptr;
    decltype(&::PQfreemem) freemem = nullptr;
    decltype(&::PQexec) exec = nullptr;
    decltype(&::PQresultStatus) resultStatus = nullptr;
    decltype(&::PQntuples) ntuples = nullptr;
    decltype(&::PQgetvalue) getvalue = nullptr;
    decltype(&::PQclear) clear = nullptr;
    bool ok = false;
};

const Calls& Pq() {
    static const Calls calls = [] {
        Calls c;
        void* lib = ::dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        if (!lib) return c;
        const auto find = [lib](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(::dlsym(lib, name));
            return slot != nullptr;
        };
        c.ok = find(c.socket, "PQsocket") && find(c.status, "PQstatus") &&
               find(c.transactionStatus, "PQtransactionStatus") && find(c.backendPid, "PQbackendPID") &&
               find(c.consumeInput, "PQconsumeInput") && find(c.notifies, "PQnotifies") &&
               find(c.freemem, "PQfreemem") && find(c.exec, "PQexec") && find(c.resultStatus, "PQresultStatus") &&
               find(c.ntuples, "PQntuples") && find(c.getvalue, "PQgetvalue") && find(c.clear, "PQclear");
        return c;
    }();
    return calls;
}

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
    if (!StoreOnServer() || !Pq().ok) return nullptr;
    auto* conn = static_cast<PGconn*>(Store().Engine().Native());
    if (!conn || Pq().status(conn) != CONNECTION_OK) return nullptr;
    return conn;
}

bool IsListened(PGconn* conn) {
    return listening.store == &Store() && conn == listening.conn && Pq().backendPid(conn) == listening.pid;
}

// LISTEN on the connection; only between the program's own statements (never inside a
// transaction of its own, whose rollback would undo it, nor while a result is on its way).
bool Listen(PGconn* conn) {
    if (Pq().transactionStatus(conn) != PQTRANS_IDLE) return false;
    PGresult* r = Pq().exec(conn, "listen quizloom_bank; select current_schema()");
    const bool ok = r && Pq().resultStatus(r) == PGRES_TUPLES_OK && Pq().ntuples(r) == 1;
    const std::string schema = ok ? Pq().getvalue(r, 0, 0) : "";
    Pq().clear(r);
    if (!ok) return false;
    if (listening.conn && listening.store == &Store()) replaced = true;
    listening = {&Store(), conn, Pq().backendPid(conn), schema};
    return true;
}

}  // namespace

bool Told() { return StoreOnServer(); }

int Descriptor() {
    try {
        PGconn* conn = LiveConnection();
        if (!conn) return -1;
        if (!IsListened(conn) && !Listen(conn)) return -1;
        return Pq().socket(conn);
    } catch (...) {
        return -1;
    }
}

bool Take() {
    try {
        PGconn* conn = LiveConnection();
        if (!conn || !IsListened(conn)) return false;
        // Nothing to read is no failure; a connection that broke is found by the next statement.
        if (!Pq().consumeInput(conn)) return false;
        bool changed = false;
        while (PGnotify* n = Pq().notifies(conn)) {
            if (std::strcmp(n->relname, kChannel) == 0 && n->be_pid != listening.pid &&
                listening.schema == (n->extra ? n->extra : ""))
                changed = true;
            Pq().freemem(n);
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
