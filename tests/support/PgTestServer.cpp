/*
 * Gives each test a schema of its own on one running PostgreSQL server, through libpq. The
 * server's address comes from the first line of a state file. A bank's constructor runs the schema
 * file inside a newly named schema and keeps an address whose search_path names it, so later
 * connections land in that bank's tables. Each Exec or Scalar call connects anew, so session
 * settings do not carry over to the next call.
 */
#include "PgTestServer.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace {

std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Conn {
    PGconn* c;
    explicit Conn(const std::string& url) : c(PQconnectdb(url.c_str())) {
        if (PQstatus(c) != CONNECTION_OK) {
            // The text belongs to the connection, so it is copied before PQfinish frees it. The
            // destructor does not run when a constructor throws, hence the PQfinish here.
            const std::string message = PQerrorMessage(c);
            PQfinish(c);
            throw std::runtime_error("test server: " + message);
        }
    }
    ~Conn() { PQfinish(c); }
    std::string Run(const std::string& sql) const {
        // PQexec takes several statements in one string, stops at the first error and returns only
        // the last result, so the value comes from the last statement run.
        PGresult* r = PQexec(c, sql.c_str());
        const auto status = PQresultStatus(r);
        std::string value;
        if (status == PGRES_TUPLES_OK && PQntuples(r) > 0) value = PQgetisnull(r, 0, 0) ? "NULL" : PQgetvalue(r, 0, 0);
        const std::string message = PQresultErrorMessage(r);
        PQclear(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw std::runtime_error("test server: " + message);
        return value;
    }
};

// An address ending in "/db" gets "?options=...", one ending in "/db?user=x" gets "&options=...".
std::string WithOptions(const std::string& url, const std::string& extra) {
    return url + (url.find('?') == std::string::npos ? "?" : "&") + extra;
}

}  // namespace

std::string PgScalar(const std::string& url, const std::string& sql) {
    PGconn* c = PQconnectdb(url.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error(message);
    }
    PGresult* r = PQexec(c, sql.c_str());
    const auto status = PQresultStatus(r);
    std::string value;
    if (status == PGRES_TUPLES_OK && PQntuples(r) > 0) value = PQgetisnull(r, 0, 0) ? "NULL" : PQgetvalue(r, 0, 0);
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw std::runtime_error(message);
    return value;
}

std::string PgServerUrl() {
    std::ifstream in(QUIZLOOM_PG_STATE_FILE);
    std::string url;
    if (!std::getline(in, url) || url.empty())
        throw std::runtime_error("the tests' PostgreSQL server is not running (" QUIZLOOM_PG_STATE_FILE ")");
    return url;
}

PgTestBank::PgTestBank() {
    std::random_device rd;
    // Lower-case letters, digits and an underscore only, so the name needs no quoting in the SQL
    // or the address.
    schema_ = "bank_" + std::to_string(rd()) + std::to_string(rd() % 100000);
    const std::string server = PgServerUrl();
    Conn admin(server);
    // Banks are made one at a time: the roles and grants they share are catalogue rows that two
    // concurrent makers would update at once.
    admin.Run("begin; select pg_advisory_xact_lock(7001); create schema " + schema_ + "; set local search_path = " +
              schema_ + "; " + ReadAll(QUIZLOOM_PG_SCHEMA_FILE) + "; grant usage on schema " + schema_ +
              " to quizloom_reader; commit");
    // %3D is an encoded "=": the server receives -csearch_path=bank_..., which holds for the whole
    // session, unlike the "set local" above, which ends with its transaction.
    url_ = WithOptions(server, "options=-csearch_path%3D" + schema_);
}

PgTestBank::~PgTestBank() {
    // An exception leaving a destructor would end the test program, so a failed drop just leaves
    // the schema on the server.
    try {
        Conn admin(PgServerUrl());
        admin.Run("drop schema " + schema_ + " cascade");
    } catch (const std::exception&) {
    }
}

// Replaces the text from "user=" up to the next "&" or the end. The address must contain "user=":
// without it, replace throws std::out_of_range.
std::string PgTestBank::UrlAs(const std::string& role) const {
    std::string url = url_;
    const auto at = url.find("user=");
    const auto end = url.find('&', at);
    return url.replace(at, end == std::string::npos ? std::string::npos : end - at, "user=" + role);
}

void PgTestBank::Exec(const std::string& sql) const {
    Conn admin(url_);
    admin.Run(sql);
}

std::string PgTestBank::Scalar(const std::string& sql) const {
    Conn admin(url_);
    return admin.Run(sql);
}
