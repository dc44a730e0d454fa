// The server engine's cost over loopback TCP on generated tables of 10, 100,000 and
// 1,000,000 records: opening with the first record current (connection and log-in
// included), one move, and the last record and back. None should grow with the size.
// Starts a throwaway cluster of its own (tools/pg-test-cluster.sh) and removes it.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <map>

#include "storage/postgres_database.h"
#include "support/open_table.h"

namespace normodoc {
namespace {

const std::vector<std::string> kFields = {"Number", "Name", "MiniText", "Boss", "Date"};

struct Cluster {
    QTemporaryDir dir;
    std::string state = dir.filePath(QStringLiteral("state")).toStdString();
    std::string socket, port;
    Cluster() {
        const std::string script = NORMODOC_SOURCE_DIR "/tools/pg-test-cluster.sh ";
        if (std::system((script + "start " + state).c_str()) != 0) std::exit(1);
        std::ifstream in(state);
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("dir=")) socket = line.substr(4);
            if (line.starts_with("port=")) port = line.substr(5);
        }
    }
    ~Cluster() { stop(); }
    void stop() {
        const std::string script = NORMODOC_SOURCE_DIR "/tools/pg-test-cluster.sh ";
        [[maybe_unused]] int rc = std::system((script + "stop " + state).c_str());
    }
    // One psql command per statement, so that VACUUM runs outside a transaction.
    void admin(const std::string& sql) {
        const std::string command = "psql -X -q -v ON_ERROR_STOP=1 -h " + socket + " -p " + port +
                                    " -U postgres -d normodoc -c \"" + sql + "\"";
        if (std::system(command.c_str()) != 0) {
            stop();
            std::exit(1);
        }
    }
};

Cluster* cluster = nullptr;

// The connection string for a table of `records` rows, made once.
std::string tableOf(int records) {
    static std::map<int, std::string> made;
    auto& connection = made[records];
    if (connection.empty()) {
        const std::string schema = "bench_" + std::to_string(records);
        cluster->admin("CREATE SCHEMA " + schema + "; GRANT USAGE ON SCHEMA " + schema +
                       " TO normodoc_reader; CREATE TABLE " + schema +
                       ".AllDocument (Position integer PRIMARY KEY, Number text, Name text, "
                       "MiniText text, Boss text, Date date); INSERT INTO " +
                       schema +
                       ".AllDocument SELECT i, 'Д-' || i, 'Документ номер ' || i, "
                       "repeat('Краткое содержание документа ' || i || '. ', 4), "
                       "'Иванов И.И.', date '1995-04-24' FROM generate_series(1, " +
                       std::to_string(records) + ") AS i; GRANT SELECT ON " + schema +
                       ".AllDocument TO normodoc_reader");
        cluster->admin("VACUUM ANALYZE " + schema + ".AllDocument");
        connection = "postgresql://normodoc_reader:reader@127.0.0.1:" + cluster->port +
                     "/normodoc?options=-c%20search_path%3D" + schema;
    }
    return connection;
}

std::unique_ptr<RecordCursor> open(PostgresDatabase& database) {
    std::string error;
    auto cursor = normodoc::testing::openDocuments(database, error);
    if (!cursor) {
        std::fprintf(stderr, "%s\n", error.c_str());
        cluster->stop();
        std::exit(1);
    }
    return cursor;
}

// A move that failed to read times the failure, not a move: the figure is dropped.
void checkMoves(benchmark::State& state, const RecordCursor& cursor) {
    if (const std::string failure = cursor.moveError(); !failure.empty()) {
        state.SkipWithError(failure.c_str());
    }
}

void BM_ServerOpenFirstRecord(benchmark::State& state) {
    PostgresDatabase database(tableOf(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto cursor = open(database);
        benchmark::DoNotOptimize(cursor->values());
    }
}
BENCHMARK(BM_ServerOpenFirstRecord)
    ->Arg(10)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// Next and previous alternately, in the middle of the table.
void BM_ServerMove(benchmark::State& state) {
    PostgresDatabase database(tableOf(static_cast<int>(state.range(0))));
    auto cursor = open(database);
    for (int i = 0; i < 5; ++i) cursor->moveNext();
    bool forward = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(forward ? cursor->moveNext() : cursor->movePrevious());
        forward = !forward;
    }
    checkMoves(state, *cursor);
}
BENCHMARK(BM_ServerMove)->Arg(10)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// To the last record and back to the first, alternately; one iteration is one move.
void BM_ServerMoveLast(benchmark::State& state) {
    PostgresDatabase database(tableOf(static_cast<int>(state.range(0))));
    auto cursor = open(database);
    bool last = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(last ? cursor->moveLast() : cursor->moveFirst());
        last = !last;
    }
    checkMoves(state, *cursor);
}
BENCHMARK(BM_ServerMoveLast)->Arg(10)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace normodoc

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    normodoc::Cluster cluster;
    normodoc::cluster = &cluster;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
