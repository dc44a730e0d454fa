// The server link under the faults of a depot's network, through a fault proxy of
// the tests' own: the event loop keeps running while the program waits (a timer in
// the test measures it), the deadline ends every wait with one message that says
// what happened, the next move reads on once the fault is over, and nothing is
// written on the server. Each case runs straight to the server and again through
// pgbouncer in transaction mode, the proxy then between the program and the pooler,
// where a workstation's network is.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "server/cluster.h"
#include "storage/postgres_database.h"
#include "support/fault_proxy.h"
#include "support/loop_watch.h"
#include "support/open_table.h"
#include "view/network_wait.h"

namespace normodoc {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::Cluster;
using testing::FaultProxy;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// How the box names a deadline: "за 5 с".
std::string within(std::chrono::seconds deadline) {
    return "за " + std::to_string(deadline.count()) + " с";
}

// A deadline's timer may end its wait up to a millisecond or so early (rounding to
// milliseconds); the box comes after the deadline, less this.
constexpr milliseconds kRounding = 100ms;
// How late after its deadline a box may come on a loaded machine: generous, and
// still short of the next longer deadline, so that the test tells which one applied.
constexpr milliseconds kLate = 3s;
static_assert(PostgresDatabase::kQueryDeadline + kLate < PostgresDatabase::kLogInDeadline);

// The slowest links the README promises, each way, and the round trips of a log-in
// over them on a real link: the TCP connection, the SSLRequest (sslmode=prefer asks
// too), the startup packet and SCRAM's two messages (the session's parameters come
// with the last answer); with TLS its handshake as well, two round trips, as the
// server's default curve (prime256v1) is not the key the client offers first. The
// proxy delays all but the first. Each still logs in with a second to spare.
constexpr int kLogInRoundTrips = 5;
constexpr milliseconds kSlowLink = 800ms;
constexpr int kTlsLogInRoundTrips = kLogInRoundTrips + 2;
constexpr milliseconds kSlowTlsLink = 600ms;
static_assert(kLogInRoundTrips * 2 * kSlowLink + 1s < PostgresDatabase::kLogInDeadline);
static_assert(kTlsLogInRoundTrips * 2 * kSlowTlsLink + 1s < PostgresDatabase::kLogInDeadline);

// The wait as the window has it, recording its waiting line: the text, and whether
// it was up when a marker, started just after the line's own timer and due half a
// delay later, fired. Both timers run in the same event loop, so the marker sees
// the line unless it comes late, however loaded the machine.
class WatchedWait : public QtNetworkWait {
  public:
    WatchedWait() {
        showWaiting = [this](const QString& text) {
            if (text.isEmpty()) return;
            lines.push_back(text.toStdString());
            shownAfter.push_back(std::chrono::duration_cast<milliseconds>(Clock::now() - began_));
        };
        marker_.setSingleShot(true);
        marker_.setTimerType(Qt::PreciseTimer);
        marker_.setInterval(kShowAfterMs * 3 / 2);
        QObject::connect(&marker_, &QTimer::timeout, &marker_, [this] {
            ++markers;
            if (lines.size() > linesBefore_) ++markersAfterLine;
        });
    }
    void begin(const std::string& what) override {
        QtNetworkWait::begin(what);
        began_ = Clock::now();
        linesBefore_ = lines.size();
        marker_.start();
    }
    void end() override {
        marker_.stop();
        QtNetworkWait::end();
    }

    std::vector<std::string> lines;        // each waiting line shown
    std::vector<milliseconds> shownAfter;  // ... this long after its wait began
    int markers = 0;                       // waits that outlasted the marker
    int markersAfterLine = 0;              // ... with their line up by then

  private:
    QTimer marker_;
    Clock::time_point began_;
    std::size_t linesBefore_ = 0;
};

// What the fault does to the link, once the table is open (or before, for log-in).
struct Fault {
    FaultProxy& proxy;
    Cluster& cluster;
    const std::string& session;  // application_name of the program's session
    const std::string& user;     // its role
    const std::string& schema;   // where the session reads AllDocument
    // The server process of the session, for SIGSTOP: through the pooler, the server
    // connection of the case's own pool, which pgbouncer gives the client's
    // application_name (and its look-up connection too, under another role).
    int backend() const {
        return std::stoi(
            cluster.value("SELECT pid FROM pg_stat_activity WHERE application_name = '" + session +
                          "' AND usename = '" + user + "'"));
    }
};

struct FaultCase {
    const char* name;
    bool atLogIn;                       // the fault is there before the table is opened
    std::function<void(Fault&)> begin;  // starts the fault
    std::function<void(Fault&)> end;    // ends it
    std::string said;                   // what the message says; empty: no failure
    milliseconds deadline;              // when the message is due
    const char* line = "";              // how the waiting line begins, if the wait is long
    bool ownTable = false;              // reads a copy of the table in a schema of its own
    bool tls = false;                   // over TLS, verifying the server as the README's example
    const char* directOnly = nullptr;   // why the case does not run through the pooler
};

std::function<void(Fault&)> pass = [](Fault& f) { f.proxy.pass(); };
int stopped = 0;           // the server process stopped by the case, to go on again
PGconn* locker = nullptr;  // another session, holding a lock on the case's table

// Another session takes the case's table for itself until it ends.
void lockTable(Fault& f) {
    locker = PQconnectdb(
        ("host=" + f.cluster.dir() + " port=" + f.cluster.port() + " dbname=normodoc user=postgres")
            .c_str());
    PGresult* r =
        PQexec(locker,
               ("BEGIN; LOCK TABLE " + f.schema + ".AllDocument IN ACCESS EXCLUSIVE MODE").c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(locker);
    PQclear(r);
}
void unlockTable(Fault&) {
    PQfinish(locker);
    locker = nullptr;
}

using Db = PostgresDatabase;
const std::string kSilent = "сервер не ответил ";
const std::string kLocked =
    "сервер ответил, но таблица «AllDocument» занята другим сеансом (заблокирована) и не "
    "освободилась ";

const FaultCase kCases[] = {
    {"dead_link_while_browsing", false, [](Fault& f) { f.proxy.stall(); }, pass,
     kSilent + within(Db::kQueryDeadline), Db::kQueryDeadline, "Ожидание ответа сервера «"},
    {"dead_link_at_log_in", true, [](Fault& f) { f.proxy.stall(); }, pass,
     kSilent + within(Db::kLogInDeadline), Db::kLogInDeadline, "Подключение к серверу «", false,
     false, "the link is dead before the pooler is reached: the same bytes as straight"},
    // The server lets the program in and says nothing more: the log-in is over, and
    // finding the table is a query, under the query's deadline.
    {"silent_after_log_in", true, [](Fault& f) { f.proxy.stallAfterLogIn(); }, pass,
     kSilent + within(Db::kQueryDeadline), Db::kQueryDeadline, "Ожидание ответа сервера «"},
    {"server_process_stopped", false,
     [](Fault& f) {
         stopped = f.backend();
         kill(stopped, SIGSTOP);
     },
     [](Fault&) { kill(stopped, SIGCONT); }, kSilent + within(Db::kQueryDeadline),
     Db::kQueryDeadline, "Ожидание ответа сервера «"},
    // The server answers, but another session holds the table: its lock timeout
    // ends the wait and says why, before the query's deadline.
    {"table_locked_at_open", true, lockTable, unlockTable, kLocked + within(Db::kLockDeadline),
     Db::kLockDeadline, "Ожидание ответа сервера «", true},
    {"table_locked_while_browsing", false, lockTable, unlockTable,
     kLocked + within(Db::kLockDeadline), Db::kLockDeadline, "Ожидание ответа сервера «", true},
    {"closed_mid_answer", false, [](Fault& f) { f.proxy.closeMidAnswer(); }, pass,
     "соединение с сервером потеряно", 0ms},
    {"connections_closed", false, [](Fault& f) { f.proxy.closeAll(); }, pass,
     "соединение с сервером потеряно", 0ms},
    {"slow_link", true, [](Fault& f) { f.proxy.delay(kSlowLink); }, pass, "", 0ms},
    {"slow_link_over_tls", true, [](Fault& f) { f.proxy.delay(kSlowTlsLink); }, pass, "", 0ms, "",
     false, true, "the throwaway pooler takes no TLS (client_tls_sslmode = disable)"},
};

// A case on its route: straight to the cluster, or through the pooler of a pool of
// one server connection (server_pgbouncer_start).
struct Routed {
    FaultCase c;
    bool pooler;
    std::string name() const { return c.name + std::string(pooler ? "_through_pgbouncer" : ""); }
};

std::vector<Routed> routed() {
    std::vector<Routed> all;
    for (const FaultCase& c : kCases) all.push_back({c, false});
    for (const FaultCase& c : kCases) {
        if (c.directOnly == nullptr) all.push_back({c, true});
    }
    return all;
}

void PrintTo(const Routed& r, std::ostream* out) {
    *out << r.name();
}

class ServerFault : public ::testing::TestWithParam<Routed> {};

std::string tableDigest(Cluster& cluster) {
    return cluster.value(
        "SELECT count(*) || ':' || md5(string_agg(t::text, ',' ORDER BY Position)) FROM "
        "public.AllDocument t");
}

// The connection string of a case, through the proxy; `user` is the role. A pooler
// takes no start-up options: there the schema is the role's setting.
std::string connectionOf(const FaultCase& c, Cluster& cluster, const FaultProxy& proxy,
                         const std::string& session, const std::string& user,
                         const std::string& schema, bool pooler) {
    std::string s = "host=127.0.0.1 port=" + std::to_string(proxy.port()) +
                    " dbname=normodoc user=" + user +
                    " password=reader application_name=" + session;
    if (c.ownTable && !pooler) s += " options='-c search_path=" + schema + "'";
    if (c.tls) s += " sslmode=verify-full sslrootcert=" + cluster.certificate();
    return s;
}

TEST_P(ServerFault, TheWindowLivesTheDeadlineHoldsAndTheNextMoveRecovers) {
    const FaultCase& c = GetParam().c;
    const bool pooler = GetParam().pooler;
    Cluster& cluster = c.tls ? Cluster::tls() : Cluster::get();
    ASSERT_TRUE(cluster.up());
    const std::string before = tableDigest(cluster);
    std::string schema = "public";
    if (c.ownTable) {
        schema = cluster.newSchema();
        cluster.exec("CREATE TABLE " + schema +
                     ".AllDocument AS SELECT * FROM public.AllDocument; "
                     "GRANT SELECT ON " +
                     schema + ".AllDocument TO normodoc_reader");
    }
    const std::string session = GetParam().name() + "_" + std::to_string(getpid());
    // Through the pooler a role of the case's own, so that the pool's one server
    // connection is the case's alone while other cases run at the same time.
    std::string user = "normodoc_reader";
    std::string target = cluster.port();
    if (pooler) {
        target = testing::poolerPort();
        ASSERT_FALSE(target.empty()) << "no pooler (run the tests through ctest)";
        user = "r_" + session;
        cluster.exec("CREATE ROLE " + user + " LOGIN PASSWORD 'reader' IN ROLE normodoc_reader; " +
                     "ALTER ROLE " + user + " SET search_path = " + schema);
    }
    FaultProxy proxy("127.0.0.1", static_cast<std::uint16_t>(std::stoi(target)));
    Fault fault{proxy, cluster, session, user, schema};
    WatchedWait wait;
    PostgresDatabase database(connectionOf(c, cluster, proxy, session, user, schema, pooler), wait);
    testing::LoopWatch watch;
    std::string error;
    std::unique_ptr<RecordCursor> cursor;
    std::vector<std::string> shown;
    if (!c.atLogIn) {
        cursor = testing::openDocuments(database, error);
        ASSERT_NE(cursor, nullptr) << error;
        ASSERT_TRUE(cursor->moveNext()) << cursor->moveError();
        shown = cursor->values();
        ASSERT_EQ(shown.at(0), "ЦРБ/176");
    }

    c.begin(fault);
    watch.reset();
    wait.lines.clear();
    wait.shownAfter.clear();
    wait.markers = wait.markersAfterLine = 0;
    const auto started = Clock::now();
    std::string message;
    if (c.atLogIn) {
        cursor = testing::openDocuments(database, error);
        message = error;
    } else {
        EXPECT_EQ(cursor->moveNext(), c.said.empty());
        message = cursor->moveError();
    }
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
    const auto blocked = watch.longestBlock();
    std::printf("[ figures  ] %s: longest block of the event loop %lld ms, %s after %lld ms\n",
                GetParam().name().c_str(), static_cast<long long>(blocked.count()),
                c.said.empty() ? "answer" : "message", static_cast<long long>(took.count()));
    // A frozen loop would be blocked for the whole wait: seconds, not a fraction.
    EXPECT_LT(blocked, 1000ms);
    if (!c.said.empty()) {
        EXPECT_TRUE(contains(message, c.said)) << message;
        EXPECT_TRUE(contains(message, "«normodoc»") && contains(message, "«127.0.0.1, порт "))
            << message;
        EXPECT_GE(took, c.deadline - kRounding);
        EXPECT_LT(took, c.deadline + kLate);
        if (!c.atLogIn) {
            EXPECT_EQ(cursor->values(), shown);
        }
    } else {
        EXPECT_EQ(message, "");
        ASSERT_NE(cursor, nullptr) << error;
        EXPECT_EQ(cursor->values().at(0), "ЦРБ/162");
        watch.reset();
        EXPECT_TRUE(cursor->moveNext()) << cursor->moveError();
        EXPECT_LT(watch.longestBlock(), 1000ms);
    }
    // A long wait shows what it waits for, once its delay is over, never before.
    if (*c.line) {
        EXPECT_GT(wait.markers, 0);
        EXPECT_EQ(wait.markersAfterLine, wait.markers) << "the waiting line came late";
        ASSERT_FALSE(wait.lines.empty());
        EXPECT_TRUE(wait.lines.back().starts_with(c.line)) << wait.lines.back();
        EXPECT_TRUE(wait.lines.back().ends_with("… Esc — прервать.")) << wait.lines.back();
        // A coarse timer may fire up to 5 % early, and the clocks round.
        for (const milliseconds after : wait.shownAfter) {
            EXPECT_GE(after, milliseconds(QtNetworkWait::kShowAfterMs * 9 / 10));
        }
    }

    // Once the fault is over, the next move (or open) reads on from the record shown.
    c.end(fault);
    watch.reset();
    if (cursor == nullptr) {
        cursor = testing::openDocuments(database, error);
        ASSERT_NE(cursor, nullptr) << error;
        EXPECT_EQ(cursor->values().at(0), "ЦРБ/162");
    } else if (!c.said.empty()) {
        EXPECT_TRUE(cursor->moveNext()) << cursor->moveError();
        EXPECT_EQ(cursor->values().at(0), "ЦД/206");
    }
    EXPECT_LT(watch.longestBlock(), 1000ms);
    EXPECT_EQ(tableDigest(cluster), before);
}

INSTANTIATE_TEST_SUITE_P(Faults, ServerFault, ::testing::ValuesIn(routed()),
                         [](const auto& info) { return info.param.name(); });

// Escape abandons a wait at once, with the data control's message, and the window
// takes no other input meanwhile.
TEST(ServerFaultKeys, EscapeAbandonsTheWaitAtOnce) {
    Cluster& cluster = Cluster::get();
    FaultProxy proxy("127.0.0.1", static_cast<std::uint16_t>(std::stoi(cluster.port())));
    QtNetworkWait wait;
    PostgresDatabase database("host=127.0.0.1 port=" + std::to_string(proxy.port()) +
                                  " dbname=normodoc user=normodoc_reader password=reader",
                              wait);
    std::string error;
    auto cursor = testing::openDocuments(database, error);
    ASSERT_NE(cursor, nullptr) << error;
    proxy.stall();
    QObject target;
    int delivered = 0;
    struct Count : QObject {
        int& n;
        explicit Count(int& count) : n(count) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress) ++n;
            return false;
        }
    } count(delivered);
    target.installEventFilter(&count);
    auto press = [&target](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &event);
    };
    QTimer::singleShot(200, &target, [&] { press(Qt::Key_Return); });
    QTimer::singleShot(300, &target, [&] { press(Qt::Key_Escape); });
    const auto started = Clock::now();
    EXPECT_FALSE(cursor->moveNext());
    const auto took = Clock::now() - started;
    EXPECT_GE(took, 250ms);
    EXPECT_LT(took, 2s);
    EXPECT_TRUE(contains(cursor->moveError(), "прервано клавишей Esc")) << cursor->moveError();
    EXPECT_EQ(delivered, 0) << "input reached the window while it waited";
    proxy.pass();
    EXPECT_TRUE(cursor->moveNext()) << cursor->moveError();
}

// A resolver that takes the question and never answers (run by
// tests/server/silent_resolver.sh in a mount namespace of its own, whose
// /etc/resolv.conf names NORMODOC_SILENT_RESOLVER): the lookup is given up at the
// log-in deadline, the event loop running all the while.
TEST(ServerFaultResolver, AResolverThatDoesNotAnswerIsGivenUpAtTheDeadline) {
    const char* resolver = std::getenv("NORMODOC_SILENT_RESOLVER");
    if (resolver == nullptr) GTEST_SKIP() << "needs tests/server/silent_resolver.sh";
    const int silent = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    ASSERT_EQ(inet_pton(AF_INET, resolver, &address.sin_addr), 1);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    QtNetworkWait wait;
    PostgresDatabase database("host=db.depot.invalid dbname=normodoc user=normodoc_reader", wait);
    testing::LoopWatch watch;
    std::string error;
    const auto started = Clock::now();
    EXPECT_EQ(testing::openDocuments(database, error), nullptr);
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
    std::printf(
        "[ figures  ] silent_resolver: longest block of the event loop %lld ms, message "
        "after %lld ms\n",
        static_cast<long long>(watch.longestBlock().count()), static_cast<long long>(took.count()));
    close(silent);
    EXPECT_LT(watch.longestBlock(), 1000ms);
    EXPECT_GE(took, PostgresDatabase::kLogInDeadline - kRounding);
    EXPECT_LT(took, PostgresDatabase::kLogInDeadline + kLate);
    EXPECT_TRUE(contains(error, "«db.depot.invalid, порт 5432»")) << error;
    EXPECT_TRUE(contains(
        error, "служба имён (DNS) не ответила " + within(PostgresDatabase::kLogInDeadline)))
        << error;
}

}  // namespace
}  // namespace normodoc
