#pragma once
// PostgreSQL servers of one test's own (pg_cluster.sh), for what the shared test server must not
// suffer: restarts, stops, a streaming standby and its promotion, password logins. Each holds a
// bank in its database quizloom_test (the schema file run as the administrator).
#include <memory>
#include <string>

class PgCluster {
public:
    // A new primary server with a bank. hbaLine goes first in its pg_hba.conf (the rest: trust).
    static std::unique_ptr<PgCluster> Primary(const std::string& hbaLine = "");
    // A streaming standby of primary, made with pg_basebackup -R, running.
    static std::unique_ptr<PgCluster> StandbyOf(const PgCluster& primary);
    ~PgCluster();  // stops the server at once and removes its folder
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // The folder of its Unix socket (a libpq host).
    const std::string& Socket() const { return dir_; }
    // The bank's address for a role (the administrator by default).
    std::string Url(const std::string& user = "quizloom_admin") const;

    void Restart();                            // pg_ctl restart -m fast
    void Stop(const std::string& mode = "fast");
    void Start();
    void Promote();                            // a standby becomes a primary

    // Statements as the administrator; the first value of the first row ("" for none).
    std::string Admin(const std::string& sql) const;

private:
    explicit PgCluster(std::string dir) : dir_(std::move(dir)) {}
    static std::string NewFolder();
    std::string dir_;
};

// The standard bank tables and roles on a server (the schema file, as its administrator).
void MakeBankOn(const PgCluster& server);
