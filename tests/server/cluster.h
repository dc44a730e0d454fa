// The throwaway PostgreSQL clusters that tools/pg-test-cluster.sh started for this
// test run, and a superuser connection to each for making tables.
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace normodoc::testing {

class Cluster {
  public:
    // The cluster named in the state file, or a failed test.
    static Cluster& get() {
        static Cluster cluster(NORMODOC_PG_STATE);
        return cluster;
    }
    // The one that takes TCP connections over TLS only, with the certificate
    // certificate() (its own, for sslrootcert), named 127.0.0.1.
    static Cluster& tls() {
        static Cluster cluster(NORMODOC_PG_TLS_STATE);
        return cluster;
    }
    bool up() const { return admin_ != nullptr && PQstatus(admin_) == CONNECTION_OK; }
    const std::string& dir() const { return dir_; }
    const std::string& port() const { return port_; }
    std::string certificate() const { return dir_ + "/data/server.crt"; }

    // A keyword string for the reading role on the socket, plus `extra` keywords.
    std::string reader(const std::string& extra = {}) const {
        return "host=" + dir_ + " port=" + port_ +
               " dbname=normodoc user=normodoc_reader password=reader " + extra;
    }

    // Runs SQL as the superuser in the database normodoc.
    void exec(const std::string& sql) {
        ASSERT_TRUE(up()) << "no test cluster: " << why_;
        PGresult* r = PQexec(admin_, sql.c_str());
        const ExecStatusType status = PQresultStatus(r);
        const std::string message = PQresultErrorMessage(r);
        PQclear(r);
        ASSERT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            << message << "\nin: " << sql;
    }
    // The first field of the first row of a query, as text.
    std::string value(const std::string& sql) {
        PGresult* r = PQexec(admin_, sql.c_str());
        std::string out = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
        PQclear(r);
        return out;
    }

    // A schema of its own for one test, readable by the reading role.
    std::string newSchema() {
        static int n = 0;
        const std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(++n);
        exec("CREATE SCHEMA " + name + "; GRANT USAGE ON SCHEMA " + name + " TO normodoc_reader");
        return name;
    }

  private:
    explicit Cluster(const char* stateFile) {
        std::ifstream state(stateFile);
        std::map<std::string, std::string> values;
        for (std::string line; std::getline(state, line);) {
            const auto eq = line.find('=');
            if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
        }
        dir_ = values["dir"];
        port_ = values["port"];
        if (dir_.empty()) {
            why_ = std::string("no state file ") + stateFile + " (run the tests through ctest)";
            return;
        }
        admin_ = PQconnectdb(
            ("host=" + dir_ + " port=" + port_ + " dbname=normodoc user=postgres").c_str());
        if (PQstatus(admin_) != CONNECTION_OK) why_ = PQerrorMessage(admin_);
    }
    ~Cluster() { PQfinish(admin_); }

    std::string dir_, port_, why_;
    PGconn* admin_ = nullptr;
};

#ifdef NORMODOC_PGB_STATE
// The TCP port of a pooler that tools/pg-test-pooler.sh started for this run in front
// of the plain cluster, named by its state file; empty without one.
inline std::string poolerPort(const char* stateFile = NORMODOC_PGB_STATE) {
    std::ifstream state(stateFile);
    for (std::string line; std::getline(state, line);) {
        if (line.starts_with("port=")) return line.substr(5);
    }
    return {};
}
#endif

// `bytes` in hexadecimal, as a bytea literal takes it after \x.
inline std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The bytes of the file at `path`, or none.
inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace normodoc::testing
