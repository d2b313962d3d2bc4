#include "PgCluster.h"

#include "PgTestServer.h"

#include <libpq-fe.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

void Script(const std::string& args) {
    const std::string command = Quote(QUIZLOOM_PG_CLUSTER_SCRIPT) + " " + args;
    const int rc = std::system(command.c_str());
    if (rc == -1 || !WIFEXITED(rc) || WEXITSTATUS(rc) != 0) throw std::runtime_error("pg_cluster.sh failed: " + args);
}

std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

std::string PgCluster::NewFolder() {
    std::string pattern = "/tmp/quizloom-pgc.XXXXXX";  // a socket path must stay short
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

std::unique_ptr<PgCluster> PgCluster::Primary(const std::string& hbaLine) {
    std::unique_ptr<PgCluster> server(new PgCluster(NewFolder()));
    Script("primary " + Quote(server->dir_) + (hbaLine.empty() ? "" : " " + Quote(hbaLine)));
    MakeBankOn(*server);
    return server;
}

std::unique_ptr<PgCluster> PgCluster::StandbyOf(const PgCluster& primary) {
    std::unique_ptr<PgCluster> server(new PgCluster(NewFolder()));
    Script("standby " + Quote(primary.dir_) + " " + Quote(server->dir_));
    return server;
}

PgCluster::~PgCluster() {
    try {
        Script("remove " + Quote(dir_));
    } catch (const std::exception&) {
    }
}

std::string PgCluster::Url(const std::string& user) const {
    return "postgresql:///quizloom_test?host=" + dir_ + "&user=" + user;
}

void PgCluster::Restart() { Script("restart " + Quote(dir_)); }
void PgCluster::Stop(const std::string& mode) { Script("stop " + Quote(dir_) + " " + Quote(mode)); }
void PgCluster::Start() { Script("start " + Quote(dir_)); }
void PgCluster::Promote() { Script("promote " + Quote(dir_)); }

std::string PgCluster::Admin(const std::string& sql) const {
    try {
        return PgScalar(Url(), sql);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string("own server: ") + e.what());
    }
}

void MakeBankOn(const PgCluster& server) { server.Admin(ReadAll(QUIZLOOM_PG_SCHEMA_FILE)); }
