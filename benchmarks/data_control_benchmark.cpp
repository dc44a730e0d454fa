// The data control's cost on generated tables of 10 and 100,000 records: opening with
// the first record current, and one move. Both should not depend on the size.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <map>

#include "storage/sqlite_database.h"

namespace normodoc {
namespace {

const std::vector<std::string> kFields = {"Number", "Name", "MiniText", "Boss", "Date"};

// One directory per table size, made once.
QDir tableOf(int records) {
    // Keyed by record count, so benchmarks of the same size share one table. The directories live
    // until the program exits, when QTemporaryDir deletes them.
    static std::map<int, std::unique_ptr<QTemporaryDir>> dirs;
    auto& dir = dirs[records];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        {
            // The inner block destroys db and q before removeDatabase(), which needs the
            // connection to be no longer in use.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make");
            db.setDatabaseName(dir->filePath("DOCUMENT.MDB"));
            db.open();
            QSqlQuery q(db);
            q.exec(
                "CREATE TABLE AllDocument (Number TEXT, Name TEXT, MiniText TEXT, Boss TEXT, "
                "Date TEXT)");
            // One transaction for all rows: otherwise SQLite would commit each insert by itself,
            // which is very slow for 100,000.
            db.transaction();
            q.prepare("INSERT INTO AllDocument VALUES (?, ?, ?, ?, ?)");
            for (int i = 0; i < records; ++i) {
                q.addBindValue(QString("Д-%1").arg(i));
                q.addBindValue(QString("Документ номер %1").arg(i));
                // arg() comes after repeated() and fills all four markers at once: for i = 7 the
                // sentence stands four times, each with 7.
                q.addBindValue(QString("Краткое содержание документа %1. ").repeated(4).arg(i));
                q.addBindValue(QString("Иванов И.И."));
                q.addBindValue(QString("1995-04-24"));
                q.exec();
            }
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase("make");
    }
    return QDir(dir->path());
}

void BM_OpenFirstRecord(benchmark::State& state) {
    // The table is made here, outside the timed loop, so filling it is not measured.
    SqliteDatabase database(tableOf(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        // The cursor goes out of scope in each pass, so releasing it is timed along with opening
        // and reading.
        auto cursor = database.open("DOCUMENT.MDB", "AllDocument", kFields).takeCursor();
        benchmark::DoNotOptimize(cursor->values());
    }
}
BENCHMARK(BM_OpenFirstRecord)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond);

// Next and previous alternately, a few records in.
void BM_Move(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    SqliteDatabase database(tableOf(records));
    auto cursor = database.open("DOCUMENT.MDB", "AllDocument", kFields).takeCursor();
    // From the first record, five moves reach the sixth; the timed moves then swing between the
    // sixth and seventh, clear of both ends even with 10 records.
    for (int i = 0; i < 5; ++i) cursor->moveNext();
    bool forward = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(forward ? cursor->moveNext() : cursor->movePrevious());
        forward = !forward;
    }
}
BENCHMARK(BM_Move)->Arg(10)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Jumps to the last and the first record in turn, so each jump crosses the whole table and the
// reported time is the mean of both directions.
void BM_MoveLast(benchmark::State& state) {
    SqliteDatabase database(tableOf(static_cast<int>(state.range(0))));
    auto cursor = database.open("DOCUMENT.MDB", "AllDocument", kFields).takeCursor();
    bool last = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(last ? cursor->moveLast() : cursor->moveFirst());
        last = !last;
    }
}
BENCHMARK(BM_MoveLast)->Arg(10)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace normodoc

int main(int argc, char** argv) {
    // Qt loads its SQL drivers as plugins, which needs the application object to exist before a
    // benchmark opens a database.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
