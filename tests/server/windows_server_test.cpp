// The server engine on Windows: libpq.dll, loaded from beside the executable, reads
// the throwaway clusters that tools/pg-test-cluster.sh started on 127.0.0.1, one with
// plain TCP and one that takes TLS only, with both waits (blocking, and the window's
// event loop) and with the host named by address and by name.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <fstream>
#include <map>
#include <string>

#include "storage/postgres_database.h"
#include "support/open_table.h"
#include "view/network_wait.h"

namespace normodoc {
namespace {

// The port of the cluster named in a state file, or empty.
std::string portIn(const char* stateFile) {
    std::ifstream state(stateFile);
    for (std::string line; std::getline(state, line);) {
        if (line.rfind("port=", 0) == 0) return line.substr(5);
    }
    return {};
}

struct Case {
    const char* what;
    const char* stateFile;
    std::string options;  // besides the port, database, user and password
    bool inEventLoop;
    std::string error;  // a part of the message; empty when the table opens
};

TEST(WindowsServer, LibpqReadsTheClusterInPlainTcpAndOverTls) {
    const Case cases[] = {
        {"plain, by address", NORMODOC_PG_STATE, "host=127.0.0.1 sslmode=disable", false, ""},
        {"plain, by name, in the event loop", NORMODOC_PG_STATE, "host=localhost sslmode=disable",
         true, ""},
        {"TLS required", NORMODOC_PG_TLS_STATE, "host=127.0.0.1 sslmode=require", false, ""},
        {"TLS required, by name, in the event loop", NORMODOC_PG_TLS_STATE,
         "host=localhost sslmode=require", true, ""},
        // The cluster takes TLS only: so the cases above did go over TLS. Its access rules
        // refuse the rest, and the box says so. (The server's words, "no encryption",
        // name the user, whose name holds the test cluster's password, and are left out
        // of the box.)
        {"TLS refused by the client", NORMODOC_PG_TLS_STATE, "host=127.0.0.1 sslmode=disable",
         false, "правила доступа сервера (pg_hba.conf) не допускают вход"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string port = portIn(c.stateFile);
        ASSERT_FALSE(port.empty()) << "no cluster in " << c.stateFile << ": run through ctest";
        const std::string connection =
            c.options + " port=" + port + " dbname=normodoc user=normodoc_reader password=reader";
        QtNetworkWait eventLoop;
        auto database = c.inEventLoop ? std::make_unique<PostgresDatabase>(connection, eventLoop)
                                      : std::make_unique<PostgresDatabase>(connection);
        std::string error;
        const auto cursor = testing::openDocuments(*database, error);
        if (!c.error.empty()) {
            EXPECT_EQ(cursor, nullptr);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        ASSERT_NE(cursor, nullptr) << error;
        // The first two records of the shipped catalogue (data/documents.sql).
        EXPECT_EQ(cursor->values(),
                  (std::vector<std::string>{
                      "ЦРБ/162", "Правила технической эксплуатации железных дорог РФ",
                      "Основной документ, устанавливающий порядок технической эксплуатации "
                      "железных дорог Российской Федерации. Определяет обязанности работников "
                      "железнодорожного транспорта, в том числе локомотивных бригад, по "
                      "обеспечению безопасности движения поездов.",
                      "Бердин Г.М.", "26.04.1993"}));
        ASSERT_TRUE(cursor->moveNext()) << cursor->moveError();
        EXPECT_EQ(cursor->values().at(0), "ЦРБ/176");
    }
}

}  // namespace
}  // namespace normodoc

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
