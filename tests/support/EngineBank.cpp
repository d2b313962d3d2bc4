#include "EngineBank.h"

#include "PgTestServer.h"
#include "StoreConnection.h"

EngineBank::EngineBank(const std::string& engine, bool openStore) : folder_(true, false) {
    if (engine == "postgresql") pg_ = std::make_unique<PgTestBank>();
    if (openStore) OpenStoreAt(Address());
}

EngineBank::~EngineBank() { CloseStore(); }

std::string EngineBank::Address() const { return pg_ ? pg_->Url() : folder_.Store().string(); }

std::string EngineBank::AddressAs(const std::string& role) const { return pg_ ? pg_->UrlAs(role) : Address(); }

void EngineBank::Exec(const std::string& sql) const {
    if (pg_) pg_->Exec(sql);
    else ExecSql(folder_.Store(), sql);
}

std::string EngineBank::Scalar(const std::string& sql) const {
    if (!pg_) return QueryScalar(folder_.Store(), sql);
    std::string v = pg_->Scalar("select (" + sql + ")::text");
    if (v == "true") return "1";
    if (v == "false") return "0";
    return v;
}
