// The server link under the faults of a depot's network, through a fault proxy of
// the tests' own: the event loop keeps running while the program waits (a timer in
// the test measures it), the deadline ends every wait with one message that says
// what happened, the next move reads on once the fault is over, and nothing is
// written on the server.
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
using testing::Cluster;
using testing::FaultProxy;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// What the fault does to the link, once the table is open (or before, for log-in).
struct Fault {
    FaultProxy& proxy;
    Cluster& cluster;
    const std::string& session;  // application_name of the program's session
    // The server process of the session, for SIGSTOP.
    int backend() const {
        return std::stoi(cluster.value(
            "SELECT pid FROM pg_stat_activity WHERE application_name = '" + session + "'"));
    }
};

struct FaultCase {
    const char* name;
    bool atLogIn;                         // the fault is there before the table is opened
    std::function<void(Fault&)> begin;    // starts the fault
    std::function<void(Fault&)> end;      // ends it
    const char* said;                     // what the message says; empty: no failure
    std::chrono::milliseconds notBefore;  // the earliest time to the message
};

std::function<void(Fault&)> pass = [](Fault& f) { f.proxy.pass(); };
int stopped = 0;  // the server process stopped by the case, to go on again

const FaultCase kCases[] = {
    {"dead_link_while_browsing", false, [](Fault& f) { f.proxy.stall(); }, pass,
     "сервер не ответил за 5 с", 4900ms},
    {"dead_link_at_log_in", true, [](Fault& f) { f.proxy.stall(); }, pass,
     "сервер не ответил за 10 с", 9900ms},
    {"server_process_stopped", false,
     [](Fault& f) {
         stopped = f.backend();
         kill(stopped, SIGSTOP);
     },
     [](Fault&) { kill(stopped, SIGCONT); }, "сервер не ответил за 5 с", 4900ms},
    {"closed_mid_answer", false, [](Fault& f) { f.proxy.closeMidAnswer(); }, pass,
     "соединение с сервером потеряно", 0ms},
    {"connections_closed", false, [](Fault& f) { f.proxy.closeAll(); }, pass,
     "соединение с сервером потеряно", 0ms},
    // One second each way: a log-in of three round trips takes six seconds, a
    // record two, within the deadlines.
    {"slow_link", true, [](Fault& f) { f.proxy.delay(1000ms); }, pass, "", 0ms},
};

class ServerFault : public ::testing::TestWithParam<FaultCase> {};

std::string tableDigest(Cluster& cluster) {
    return cluster.value(
        "SELECT count(*) || ':' || md5(string_agg(t::text, ',' ORDER BY Position)) FROM "
        "public.AllDocument t");
}

TEST_P(ServerFault, TheWindowLivesTheDeadlineHoldsAndTheNextMoveRecovers) {
    const FaultCase& c = GetParam();
    Cluster& cluster = Cluster::get();
    ASSERT_TRUE(cluster.up());
    const std::string before = tableDigest(cluster);
    FaultProxy proxy("127.0.0.1", static_cast<std::uint16_t>(std::stoi(cluster.port())));
    const std::string session = std::string(c.name) + "_" + std::to_string(getpid());
    Fault fault{proxy, cluster, session};
    QtNetworkWait wait;
    PostgresDatabase database("host=127.0.0.1 port=" + std::to_string(proxy.port()) +
                                  " dbname=normodoc user=normodoc_reader password=reader "
                                  "application_name=" +
                                  session,
                              wait);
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
    const auto started = Clock::now();
    std::string message;
    if (c.atLogIn) {
        cursor = testing::openDocuments(database, error);
        message = error;
    } else {
        EXPECT_EQ(cursor->moveNext(), *c.said == '\0');
        message = cursor->moveError();
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    const auto blocked = watch.longestBlock();
    std::printf("[ figures  ] %s: longest block of the event loop %lld ms, %s after %lld ms\n",
                c.name, static_cast<long long>(blocked.count()), *c.said ? "message" : "answer",
                static_cast<long long>(took.count()));
    // A frozen loop would be blocked for the whole wait: seconds, not a fraction.
    EXPECT_LT(blocked, 1000ms);
    EXPECT_GE(took, c.notBefore);
    if (*c.said) {
        EXPECT_TRUE(contains(message, c.said)) << message;
        EXPECT_TRUE(contains(message, "«normodoc»") && contains(message, "«127.0.0.1, порт "))
            << message;
        EXPECT_LT(took, c.notBefore + 3s);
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

    // Once the fault is over, the next move (or open) reads on from the record shown.
    c.end(fault);
    watch.reset();
    if (cursor == nullptr) {
        cursor = testing::openDocuments(database, error);
        ASSERT_NE(cursor, nullptr) << error;
        EXPECT_EQ(cursor->values().at(0), "ЦРБ/162");
    } else if (*c.said) {
        EXPECT_TRUE(cursor->moveNext()) << cursor->moveError();
        EXPECT_EQ(cursor->values().at(0), "ЦД/206");
    }
    EXPECT_LT(watch.longestBlock(), 1000ms);
    EXPECT_EQ(tableDigest(cluster), before);
}

INSTANTIATE_TEST_SUITE_P(Faults, ServerFault, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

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
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    std::printf(
        "[ figures  ] silent_resolver: longest block of the event loop %lld ms, message "
        "after %lld ms\n",
        static_cast<long long>(watch.longestBlock().count()), static_cast<long long>(took.count()));
    close(silent);
    EXPECT_LT(watch.longestBlock(), 1000ms);
    EXPECT_GE(took, 9900ms);
    EXPECT_LT(took, 13s);
    EXPECT_TRUE(contains(error, "«db.depot.invalid, порт 5432»")) << error;
    EXPECT_TRUE(contains(error, "служба имён (DNS) не ответила за 10 с")) << error;
}

}  // namespace
}  // namespace normodoc
