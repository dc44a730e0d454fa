// Several hosts in one connection string, as a railway's workstations have them: a
// primary with a streaming hot standby (tools/pg-test-cluster.sh ... standby), reads
// from the standby with prefer-standby and on from the primary when it stops, and a
// silent host that costs no more than its share of the log-in deadline.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "storage/postgres_database.h"
#include "support/fault_proxy.h"
#include "support/open_table.h"
#include "view/network_wait.h"

namespace normodoc {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::FaultProxy;
using Db = PostgresDatabase;

// A deadline's timer may end its wait a little early (rounding to milliseconds), and
// a loaded machine makes everything late: generous, and short of the next share.
constexpr milliseconds kRounding = 100ms;
constexpr milliseconds kLate = 2s;
static_assert(Db::kLogInDeadline / 2 + kLate < Db::kLogInDeadline - kRounding);

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::map<std::string, std::string> state() {
    std::ifstream in(NORMODOC_PG_STANDBY_STATE);
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

// The first field of the first row of `sql`, run as the superuser on the server at
// `port` of the pair.
std::string valueOn(const std::string& port, const std::string& sql) {
    PGconn* c = PQconnectdb(
        ("host=" + state()["dir"] + " port=" + port + " dbname=normodoc user=postgres").c_str());
    PGresult* r = PQexec(c, sql.c_str());
    std::string out = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    if (PQresultStatus(r) != PGRES_TUPLES_OK) out = "error: " + std::string(PQerrorMessage(c));
    PQclear(r);
    PQfinish(c);
    return out;
}

// The program's sessions on the server at `port`, by application_name.
int sessionsOn(const std::string& port, const std::string& session) {
    return std::stoi(valueOn(
        port, "SELECT count(*) FROM pg_stat_activity WHERE application_name = '" + session + "'"));
}

std::string reader(const std::string& ports, const std::string& extra) {
    return "host=127.0.0.1,127.0.0.1 port=" + ports +
           " dbname=normodoc user=normodoc_reader password=reader " + extra;
}

// A port on 127.0.0.1 that nothing listens on: bound, then let go.
std::string refusingPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    close(s);
    return std::to_string(ntohs(a.sin_port));
}

class StandbyPair : public ::testing::Test {
  protected:
    void SetUp() override {
        values_ = state();
        primary = values_["port"];
        standby = values_["standby_port"];
        if (primary.empty() || standby.empty()) {
            GTEST_FAIL() << "no primary and standby (run the tests through ctest)";
        }
        ASSERT_EQ(valueOn(standby, "SELECT pg_is_in_recovery()"), "t");
    }
    std::map<std::string, std::string> values_;
    std::string primary, standby;
};

// The reads go to the standby although the primary comes first; when the standby
// stops, one move fails with one box at most and the next reads on from the primary,
// from the record on display. Last of all, as it stops the standby.
TEST_F(StandbyPair, ReadsGoToTheStandbyAndOnFromThePrimaryWhenItStops) {
    // The records' numbers in the order of their Position, from the primary.
    const std::string all =
        valueOn(primary,
                "SELECT string_agg(Number, '|' ORDER BY Position) FROM AllDocument "
                "WHERE Position IS NOT NULL");
    std::vector<std::string> numbers;
    for (std::size_t from = 0, bar;; from = bar + 1) {
        bar = all.find('|', from);
        numbers.push_back(all.substr(from, bar - from));
        if (bar == std::string::npos) break;
    }
    ASSERT_GE(numbers.size(), 6u);

    const std::string session = "standby" + std::to_string(getpid());
    Db db(reader(primary + "," + standby,
                 "target_session_attrs=prefer-standby application_name=" + session));
    std::string error;
    auto cursor = testing::openDocuments(db, error);
    ASSERT_TRUE(cursor) << error;
    EXPECT_EQ(cursor->values()[0], numbers[0]);
    ASSERT_TRUE(cursor->moveNext()) << cursor->moveError();
    EXPECT_EQ(cursor->values()[0], numbers[1]);
    EXPECT_EQ(sessionsOn(standby, session), 1);
    EXPECT_EQ(sessionsOn(primary, session), 0);

    const std::string stop = std::string(NORMODOC_SOURCE_DIR) +
                             "/tools/pg-test-cluster.sh stop-standby " + NORMODOC_PG_STANDBY_STATE;
    ASSERT_EQ(std::system(stop.c_str()), 0);
    // Started again at the end, so that a repeated run finds the pair as this one did.
    struct Restart {
        ~Restart() {
            const std::string start = std::string(NORMODOC_SOURCE_DIR) +
                                      "/tools/pg-test-cluster.sh start-standby " +
                                      NORMODOC_PG_STANDBY_STATE;
            EXPECT_EQ(std::system(start.c_str()), 0);
        }
    } restart;
    int boxes = 0;
    std::size_t at = 1;
    const auto began = Clock::now();
    for (int move = 0; move < 4; ++move) {
        if (cursor->moveNext()) {
            ++at;
        } else {
            ++boxes;
            EXPECT_TRUE(contains(cursor->moveError(), "соединение с сервером потеряно"))
                << cursor->moveError();
        }
        EXPECT_EQ(cursor->values()[0], numbers[at]) << "move " << move;
    }
    EXPECT_LE(boxes, 1);
    EXPECT_EQ(at, 5u - boxes);
    EXPECT_LT(Clock::now() - began, Db::kLogInDeadline + Db::kQueryDeadline);
    EXPECT_EQ(sessionsOn(primary, session), 1);
}

// The first host silent (a proxy that takes the connection and says nothing): the
// second is reached once the first's share is over, and not before.
struct SilentCase {
    const char* name;
    const char* extra;
    milliseconds share;  // the first host's
};

const SilentCase kSilent[] = {
    {"equal_shares", "", Db::kLogInDeadline / 2},
    {"connect_timeout", "connect_timeout=2", 2s},
    // libpq's own rule: less than 2 s is 2 s.
    {"connect_timeout_under_two", "connect_timeout=1", 2s},
    // More than the deadline: the deadline still holds for both together.
    {"connect_timeout_over_deadline", "connect_timeout=30", Db::kLogInDeadline},
};

void PrintTo(const SilentCase& c, std::ostream* out) {
    *out << c.name;
}

class SilentFirstHost : public ::testing::TestWithParam<SilentCase> {};

TEST_P(SilentFirstHost, TheSecondIsReachedWithinTheFirstsShare) {
    const SilentCase& c = GetParam();
    const std::string primary = state()["port"];
    ASSERT_FALSE(primary.empty());
    FaultProxy silent("127.0.0.1", static_cast<std::uint16_t>(std::stoi(primary)));
    silent.stall();
    Db db(reader(std::to_string(silent.port()) + "," + primary, c.extra));
    std::string error;
    const auto began = Clock::now();
    auto cursor = testing::openDocuments(db, error);
    const auto took = Clock::now() - began;
    EXPECT_EQ(silent.accepted(), 1);
    if (c.share >= Db::kLogInDeadline) {
        // Nothing left for the second host, which is not tried.
        ASSERT_FALSE(cursor);
        EXPECT_TRUE(contains(error, "на сервере «127.0.0.1, порт " + std::to_string(silent.port()) +
                                        "»: сервер не ответил за 10 с"))
            << error;
        EXPECT_FALSE(contains(error, "порт " + primary)) << error;
    } else {
        ASSERT_TRUE(cursor) << error;
    }
    EXPECT_GE(took, c.share - kRounding);
    EXPECT_LT(took, c.share + kLate);
}

INSTANTIATE_TEST_SUITE_P(Shares, SilentFirstHost, ::testing::ValuesIn(kSilent),
                         [](const auto& info) { return std::string(info.param.name); });

// Every host failing: one box, naming each host as tried with why it failed there, in
// the order tried; a host that refuses at once leaves its share to the others.
TEST(AllHostsFail, TheBoxNamesEachHostAndWhy) {
    const std::string primary = state()["port"];
    ASSERT_FALSE(primary.empty());
    FaultProxy silent("127.0.0.1", static_cast<std::uint16_t>(std::stoi(primary)));
    silent.stall();
    const std::string quiet = std::to_string(silent.port()), refusing = refusingPort();
    struct Order {
        std::string ports;
        milliseconds box;  // when the box is due
        std::string first, second;
    };
    const Order orders[] = {
        {quiet + "," + refusing, Db::kLogInDeadline / 2, quiet, refusing},
        {refusing + "," + quiet, Db::kLogInDeadline, refusing, quiet},
    };
    for (const Order& o : orders) {
        SCOPED_TRACE(o.ports);
        Db db(reader(o.ports, ""));
        std::string error;
        const auto began = Clock::now();
        EXPECT_FALSE(testing::openDocuments(db, error));
        const auto took = Clock::now() - began;
        EXPECT_GE(took, o.box - kRounding);
        EXPECT_LT(took, o.box + kLate);
        EXPECT_TRUE(contains(error,
                             "Не удаётся открыть базу данных «normodoc»: не удалось подключиться "
                             "ни к одному из серверов: «127.0.0.1, порт " +
                                 o.first + "» — "))
            << error;
        const auto first = error.find("порт " + o.first + "»");
        const auto second = error.find("«127.0.0.1, порт " + o.second + "» — ");
        EXPECT_LT(first, second) << error;
        EXPECT_TRUE(contains(
            error,
            "порт " + quiet + "» — сервер не ответил за " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(o.box).count()) +
                " с"))
            << error;
        EXPECT_FALSE(contains(error, "reader")) << error;
    }
}

// A host that failed before the one that took the session has no part in what goes
// wrong later: the box of a lost connection names the host that served.
TEST(AllHostsFail, NotALaterLossOnTheHostThatServed) {
    const std::string primary = state()["port"];
    ASSERT_FALSE(primary.empty());
    FaultProxy serving("127.0.0.1", static_cast<std::uint16_t>(std::stoi(primary)));
    const std::string refusing = refusingPort(), port = std::to_string(serving.port());
    Db db(reader(refusing + "," + port, ""));
    std::string error;
    auto cursor = testing::openDocuments(db, error);
    ASSERT_TRUE(cursor) << error;
    serving.closeAll();
    EXPECT_FALSE(cursor->moveNext());
    const std::string box = cursor->moveError();
    EXPECT_TRUE(contains(box, "Чтение базы данных «normodoc» на сервере «127.0.0.1, порт " + port +
                                  "» прервано: соединение с сервером потеряно"))
        << box;
    EXPECT_FALSE(contains(box, refusing)) << box;
    EXPECT_TRUE(cursor->moveNext()) << cursor->moveError();
}

// Escape while a later host is waited on gives up the log-in: the host kept in reserve
// (the primary, with prefer-standby) is not taken instead.
TEST(AllHostsFail, EscapeGivesUpEvenWithAHostInReserve) {
    const std::string primary = state()["port"];
    ASSERT_FALSE(primary.empty());
    FaultProxy silent("127.0.0.1", static_cast<std::uint16_t>(std::stoi(primary)));
    silent.stall();
    QtNetworkWait wait;
    Db db(reader(primary + "," + std::to_string(silent.port()),
                 "target_session_attrs=prefer-standby"),
          wait);
    QObject target;
    QTimer::singleShot(300, &target, [&target] {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &event);
    });
    std::string error;
    const auto began = Clock::now();
    EXPECT_FALSE(testing::openDocuments(db, error));
    EXPECT_LT(Clock::now() - began, Db::kLogInDeadline / 2);
    EXPECT_TRUE(contains(error, "прервано клавишей Esc")) << error;
    EXPECT_FALSE(contains(error, "ни к одному")) << error;
}

}  // namespace
}  // namespace normodoc
