// The server engine through a connection pooler (pgbouncer) in transaction mode, in
// its default settings otherwise: two engines whose queries meet on one server
// connection, transactions read-only whatever the role may do, nothing of a session
// left on the server connection for the next client, and the box for a server, a
// role or a pooler that takes no more connections, with the next move reading again.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "server/cluster.h"
#include "storage/postgres_database.h"
#include "support/fault_proxy.h"
#include "support/open_table.h"

namespace normodoc {
namespace {

using testing::Cluster;
using testing::poolerPort;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::unique_ptr<RecordCursor> openServer(const std::string& connection, std::string& error) {
    PostgresDatabase database(connection);
    return normodoc::testing::openDocuments(database, error);
}

// A role of its own that reads a schema of its own, chosen by the role's settings
// (a pooler takes no start-up options): the documents numbered 1..records, at
// Position 10, 20...
struct Reader {
    explicit Reader(int records, const std::string& limit = {}) {
        role = "r_" + schema;
        cluster.exec("CREATE TABLE " + schema +
                     ".AllDocument (Position int PRIMARY KEY, Number text, Name text, "
                     "MiniText text, Boss text, Date date); INSERT INTO " +
                     schema +
                     ".AllDocument SELECT 10 * n, 'Н-' || n, 'док', 'т', NULL, "
                     "DATE '1993-04-26' FROM generate_series(1, " +
                     std::to_string(records) + ") n; GRANT SELECT ON " + schema +
                     ".AllDocument TO normodoc_reader; "
                     "CREATE ROLE " +
                     role + " LOGIN PASSWORD 'reader' " + limit +
                     " IN ROLE normodoc_reader; ALTER ROLE " + role +
                     " SET search_path = " + schema);
    }
    std::string through(const std::string& port) const {
        return "host=127.0.0.1 port=" + port + " dbname=normodoc user=" + role +
               " password=reader sslmode=disable";
    }
    // The server connections of the role, as the server counts them.
    std::string connections() {
        return cluster.value("SELECT count(*) FROM pg_stat_activity WHERE usename = '" + role +
                             "'");
    }

    Cluster& cluster = Cluster::get();
    std::string schema = cluster.newSchema();
    std::string role;
};

std::string kShown(int n) {
    return "Н-" + std::to_string(n);
}

TEST(Pooler, TwoEnginesOnOneServerConnectionBothReadRight) {
    const std::string port = poolerPort();
    ASSERT_FALSE(port.empty()) << "no pooler (run the tests through ctest)";
    Reader reader(5);
    std::string error;
    auto first = openServer(reader.through(port), error);
    ASSERT_NE(first, nullptr) << error;
    auto second = openServer(reader.through(port), error);
    ASSERT_NE(second, nullptr) << error;
    // The moves of both, interleaved; each keeps its own place. The dates show the
    // form set in each transaction, whatever the server connection's own.
    const struct {
        RecordCursor* cursor;
        bool (RecordCursor::*move)();
        bool moved;
        int shown;
    } moves[] = {
        {first.get(), &RecordCursor::moveNext, true, 2},
        {second.get(), &RecordCursor::moveLast, true, 5},
        {first.get(), &RecordCursor::moveNext, true, 3},
        {second.get(), &RecordCursor::movePrevious, true, 4},
        {first.get(), &RecordCursor::movePrevious, true, 2},
        {second.get(), &RecordCursor::moveFirst, true, 1},
        {first.get(), &RecordCursor::moveLast, true, 5},
        {second.get(), &RecordCursor::movePrevious, false, 1},
        {first.get(), &RecordCursor::moveNext, false, 5},
    };
    int step = 0;
    for (const auto& m : moves) {
        SCOPED_TRACE(++step);
        EXPECT_EQ((m.cursor->*m.move)(), m.moved) << m.cursor->moveError();
        EXPECT_EQ(m.cursor->moveError(), "");
        ASSERT_EQ(m.cursor->values().size(), 5u);
        EXPECT_EQ(m.cursor->values()[0], kShown(m.shown));
        EXPECT_EQ(m.cursor->values()[4], "26.04.1993");
    }
    // Both through the pool's one server connection.
    EXPECT_EQ(reader.connections(), "1");
}

// Read-only is the program's doing in every transaction, although the role may write,
// and nothing of it stays on the server connection for the pooler's next client.
TEST(Pooler, TransactionsAreReadOnlyAndLeaveNothingOnTheServerConnection) {
    const std::string port = poolerPort();
    ASSERT_FALSE(port.empty()) << "no pooler (run the tests through ctest)";
    Reader reader(0);
    Cluster& cluster = reader.cluster;
    const std::string& s = reader.schema;
    cluster.exec("DROP TABLE " + s + ".AllDocument; CREATE TABLE " + s +
                 ".reads (n int); GRANT INSERT ON " + s +
                 ".reads TO normodoc_reader; "
                 "CREATE FUNCTION " +
                 s +
                 ".noted(t text) RETURNS text LANGUAGE plpgsql AS "
                 "$$ BEGIN INSERT INTO " +
                 s +
                 ".reads VALUES (1); RETURN t; END $$; "
                 "CREATE VIEW " +
                 s + ".AllDocument AS SELECT 1 AS Position, " + s +
                 ".noted('А') AS Number, 'н' AS Name, 'т' AS MiniText, NULL AS Boss, "
                 "NULL AS Date; GRANT SELECT ON " +
                 s + ".AllDocument TO normodoc_reader");
    std::string error;
    EXPECT_EQ(openServer(reader.through(port), error), nullptr);
    EXPECT_TRUE(contains(error, "read-only")) << error;
    EXPECT_EQ(cluster.value("SELECT count(*) FROM " + s + ".reads"), "0");

    // Another client on the same server connection (a pool of one) finds the
    // server's defaults, not the program's settings.
    PGconn* other = PQconnectdb(reader.through(port).c_str());
    ASSERT_EQ(PQstatus(other), CONNECTION_OK) << PQerrorMessage(other);
    PGresult* r = PQexec(other,
                         "SELECT current_setting('transaction_read_only'), "
                         "current_setting('statement_timeout'), current_setting('lock_timeout')");
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    EXPECT_STREQ(PQgetvalue(r, 0, 0), "off");
    EXPECT_STREQ(PQgetvalue(r, 0, 1), "0");
    EXPECT_STREQ(PQgetvalue(r, 0, 2), "0");
    PQclear(r);
    PQfinish(other);
    EXPECT_EQ(reader.connections(), "1");
}

// Waits until the server counts `count` connections of the reader's role: a closed
// connection's process ends a moment after the client has gone.
void awaitConnections(Reader& reader, const std::string& count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (reader.connections() != count && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(reader.connections(), count);
}

// The pooler's own connection to the server ended while a workstation browses (the
// server restarted, its administrator ended the session): pgbouncer takes a new one
// for the next transaction, unless the move comes before it has seen the loss, and
// then ends the workstation's connection too. One box at most, saying the connection
// was lost, and the move after it reads on from the record on display.
TEST(Pooler, AServerConnectionLostBehindThePoolerCostsOneBoxAtMost) {
    const std::string port = poolerPort();
    ASSERT_FALSE(port.empty()) << "no pooler (run the tests through ctest)";
    Reader reader(6);
    std::string error;
    auto c = openServer(reader.through(port), error);
    ASSERT_NE(c, nullptr) << error;
    int shown = 1;
    // Once with the server process gone before the move, once with the move at once.
    for (const bool awaited : {true, false}) {
        SCOPED_TRACE(awaited ? "awaited" : "at once");
        reader.cluster.value(
            "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE usename = '" +
            reader.role + "'");
        if (awaited) awaitConnections(reader, "0");
        bool moved = c->moveNext();
        if (!moved) {
            EXPECT_TRUE(contains(c->moveError(), "соединение с сервером потеряно"))
                << c->moveError();
            EXPECT_EQ(c->values()[0], kShown(shown));
            moved = c->moveNext();
        }
        ASSERT_TRUE(moved) << c->moveError();
        EXPECT_EQ(c->moveError(), "");
        EXPECT_EQ(c->values()[0], kShown(++shown));
    }
}

// A pooler of the test's own, in front of a fault proxy in front of the cluster: the
// pooler's link to the server can go dead or be cut.
class PoolerBehindProxy {
  public:
    PoolerBehindProxy()
        : proxy("127.0.0.1", static_cast<std::uint16_t>(std::stoi(Cluster::get().port()))) {
        const std::string command = "NORMODOC_POOLER_SERVER_PORT=" + std::to_string(proxy.port()) +
                                    " " NORMODOC_SOURCE_DIR "/tools/pg-test-pooler.sh start " +
                                    state_ + " " NORMODOC_PG_STATE " default_pool_size=1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        port = poolerPort(state_.c_str());
    }
    ~PoolerBehindProxy() {
        std::system((NORMODOC_SOURCE_DIR "/tools/pg-test-pooler.sh stop " + state_).c_str());
    }

    testing::FaultProxy proxy;
    std::string port;

  private:
    std::string state_ = std::string(NORMODOC_PGB_STATE) + "-proxied-" + std::to_string(getpid());
};

// The pooler's link to the server dead while a workstation browses: the pooler holds
// the query, and the program's deadline ends the wait with the box of a silent
// server; the record stays, and the move after the link is back reads on. Cut, it
// costs one box at most, as a lost server connection does.
TEST(Pooler, ADeadOrCutLinkBetweenPoolerAndServerIsToldOnceAndTheNextMoveReads) {
    PoolerBehindProxy pooler;
    ASSERT_FALSE(pooler.port.empty());
    Reader reader(5);
    std::string error;
    auto c = openServer(reader.through(pooler.port), error);
    ASSERT_NE(c, nullptr) << error;
    pooler.proxy.stall();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(c->moveNext());
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(contains(
        c->moveError(),
        "сервер не ответил за " + std::to_string(PostgresDatabase::kQueryDeadline.count()) + " с"))
        << c->moveError();
    EXPECT_GE(took, PostgresDatabase::kQueryDeadline - std::chrono::milliseconds(100));
    EXPECT_EQ(c->values()[0], kShown(1));
    pooler.proxy.pass();
    ASSERT_TRUE(c->moveNext()) << c->moveError();
    EXPECT_EQ(c->values()[0], kShown(2));

    pooler.proxy.closeAll();
    bool moved = c->moveNext();
    if (!moved) {
        EXPECT_TRUE(contains(c->moveError(), "соединение с сервером потеряно")) << c->moveError();
        moved = c->moveNext();
    }
    ASSERT_TRUE(moved) << c->moveError();
    EXPECT_EQ(c->values()[0], kShown(3));
}

const char* const kOverloaded = "сервер перегружен: слишком много подключений";

// A pooler that takes one client: the second workstation's box says the server is
// full, and once the first has gone the second opens.
TEST(Overload, APoolerFullOfClientsIsToldAndTheNextTryReads) {
    const std::string port = poolerPort(NORMODOC_PGB_FULL_STATE);
    ASSERT_FALSE(port.empty()) << "no pooler (run the tests through ctest)";
    Reader reader(3);
    std::string error;
    auto first = openServer(reader.through(port), error);
    ASSERT_NE(first, nullptr) << error;
    EXPECT_EQ(openServer(reader.through(port), error), nullptr);
    EXPECT_TRUE(contains(error, kOverloaded)) << error;
    EXPECT_TRUE(contains(error, "Попробуйте ещё раз")) << error;
    EXPECT_TRUE(contains(error, "max_client_conn")) << error;
    first.reset();
    // The pooler lets the next client in once it has seen the first go.
    std::unique_ptr<RecordCursor> second;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!second && std::chrono::steady_clock::now() < until) {
        second = openServer(reader.through(port), error);
        if (!second) {
            ASSERT_TRUE(contains(error, kOverloaded)) << error;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ASSERT_NE(second, nullptr) << error;
    EXPECT_EQ(second->values()[0], kShown(1));
}

// A role the server lets in once (CONNECTION LIMIT 1, refused as the server refuses
// when max_connections is reached: 53300): a workstation that lost its connection
// while another took the only one is told the server is full, keeps its record, and
// its next move reads on once there is room.
TEST(Overload, AServerFullForTheRoleIsToldAndTheNextMoveReadsAgain) {
    Reader reader(3, "CONNECTION LIMIT 1");
    const std::string direct = reader.through(reader.cluster.port());
    std::string error;
    auto browsing = openServer(direct, error);
    ASSERT_NE(browsing, nullptr) << error;
    ASSERT_TRUE(browsing->moveNext()) << browsing->moveError();
    reader.cluster.value(
        "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE "
        "usename = '" +
        reader.role + "'");
    awaitConnections(reader, "0");
    EXPECT_FALSE(browsing->moveNext());
    EXPECT_TRUE(contains(browsing->moveError(), "соединение с сервером потеряно"))
        << browsing->moveError();

    auto other = openServer(direct, error);
    ASSERT_NE(other, nullptr) << error;
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_FALSE(browsing->moveNext());
        const std::string said = browsing->moveError();
        EXPECT_TRUE(contains(said, kOverloaded)) << said;
        EXPECT_TRUE(contains(said, "следующий переход к записи попробует подключиться снова"))
            << said;
        EXPECT_TRUE(contains(said, "53300")) << said;
        EXPECT_EQ(browsing->values()[0], kShown(2));
    }
    other.reset();
    awaitConnections(reader, "0");
    EXPECT_TRUE(browsing->moveNext()) << browsing->moveError();
    EXPECT_EQ(browsing->moveError(), "");
    EXPECT_EQ(browsing->values()[0], kShown(3));
}

}  // namespace
}  // namespace normodoc
