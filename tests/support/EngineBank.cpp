/*
 * Gives a test one set of calls over two engines: with a PgTestBank present they go to the server,
 * otherwise to the SQLite file in the test's folder.
 */
#include "EngineBank.h"

#include <unistd.h>

#include <random>

#include "PgTestServer.h"
#include "store/StoreConnection.h"

EngineBank::EngineBank(const std::string& engine, bool openStore) : folder_(true, false) {
    if (engine == "postgresql") pg_ = std::make_unique<PgTestBank>();
    if (openStore) OpenStoreAt(Address());
}

// Closes the store before the members go, as the bank's schema is dropped with pg_.
EngineBank::~EngineBank() { CloseStore(); }

std::string EngineBank::Address() const { return pg_ ? pg_->Url() : folder_.Store().string(); }

std::string EngineBank::AddressAs(const std::string& role) const { return pg_ ? pg_->UrlAs(role) : Address(); }

void EngineBank::Exec(const std::string& sql) const {
    if (pg_) pg_->Exec(sql);
    else ExecSql(folder_.Store(), sql);
}

std::string EngineBank::Scalar(const std::string& sql) const {
    if (!pg_) return QueryScalar(folder_.Store(), sql);
    // The cast makes PostgreSQL spell booleans "true" and "false", mapped below to SQLite's 1 and
    // 0. A text value "true" also becomes "1".
    std::string v = pg_->Scalar("select (" + sql + ")::text");
    if (v == "true") return "1";
    if (v == "false") return "0";
    return v;
}

std::string EngineBank::AddressAsNewMemberOf(const std::string& group) const {
    std::random_device rd;
    const std::string role = "member_" + std::to_string(::getpid()) + "_" + std::to_string(rd() % 1000000);
    // Roles are the whole server's: made one at a time, as the banks are.
    Exec("begin; select pg_advisory_xact_lock(7001); create role " + role + " login in role " + group + "; commit");
    return AddressAs(role);
}
