#pragma once
// The tests' own PostgreSQL server (started by the test command, see pg_test_server.sh) and a
// fresh bank on it for one test: a schema of its own holding the bank's tables.
#include <string>

// The server's address; fails the test run when the server was not started.
std::string PgServerUrl();

// Statements on a connection of their own to url: the first value of the first row ("" for none,
// "NULL" for a null); throws the server's message when the connection or a statement fails.
std::string PgScalar(const std::string& url, const std::string& sql);

class PgTestBank {
public:
    PgTestBank();  // a new schema with the bank's tables, made as the server's administrator
    ~PgTestBank();
    PgTestBank(const PgTestBank&) = delete;
    PgTestBank& operator=(const PgTestBank&) = delete;

    // The bank's address (the schema chosen through the connection's search_path).
    const std::string& Url() const { return url_; }
    // The same bank for another login role.
    std::string UrlAs(const std::string& role) const;
    const std::string& Schema() const { return schema_; }
    // Runs statements as the administrator inside the bank's schema.
    void Exec(const std::string& sql) const;
    std::string Scalar(const std::string& sql) const;

private:
    std::string schema_;
    std::string url_;
};
