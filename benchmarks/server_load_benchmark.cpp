// N workstations browsing the catalogue on one server at once, directly and through a
// connection pooler: each is a thread with the engine itself (PostgresDatabase, waiting
// in poll as a program without a window does), used as the data control uses it, in
// driver processes of 250 workstations each. Each opens the table, then, after a think
// time drawn from its own seeded generator, moves (next, previous, first, last) or
// refreshes (re-opens), until the run ends.
//
// Starts a throwaway cluster (tools/pg-test-cluster.sh, with PG_TEST_SETTINGS) and, for
// the pooler's runs, a throwaway pgbouncer in transaction mode in front of it
// (tools/pg-test-pooler.sh) with the settings the README proposes for a railway; removes
// both. Reports per run the time to open and per move (median, 99th percentile), the
// server connections in use (peak of pg_stat_activity; the pooler's SHOW POOLS), the
// server's memory per workstation (PSS of the client backends, and of pgbouncer) and the
// errors, the overloads among them. It never fails on its figures: its exit status says
// only whether the cluster could be started.
#include <libpq-fe.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "storage/postgres_database.h"
#include "support/open_table.h"

namespace normodoc {
namespace {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

const std::string kScripts = NORMODOC_SOURCE_DIR "/tools/";

// The pooler's settings, as the README proposes them for a railway, and the look-up
// role allowed the admin console's SHOW commands.
const std::vector<std::string> kPoolerSettings = {"default_pool_size=20", "max_client_conn=11000",
                                                  "stats_users=normodoc_pooler"};

// The key=value lines of a state file the scripts write.
std::map<std::string, std::string> readState(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (const auto eq = line.find('='); eq != std::string::npos) {
            values[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return values;
}

struct Throwaway {
    QTemporaryDir dir;
    std::string cluster = dir.filePath(QStringLiteral("cluster")).toStdString();
    std::string pooler = dir.filePath(QStringLiteral("pooler")).toStdString();
    std::map<std::string, std::string> server, pool;
    std::vector<std::string> extraSettings;  // after the proposed ones, which they override

    bool startCluster() {
        if (std::system((kScripts + "pg-test-cluster.sh start " + cluster).c_str()) != 0) {
            return false;
        }
        server = readState(cluster);
        return true;
    }
    bool startPooler() {
        std::string command = kScripts + "pg-test-pooler.sh start " + pooler + " " + cluster;
        for (const std::string& setting : kPoolerSettings) command += " " + setting;
        for (const std::string& setting : extraSettings) command += " " + setting;
        if (std::system(command.c_str()) != 0) return false;
        pool = readState(pooler);
        return true;
    }
    void stopPooler() {
        [[maybe_unused]] int rc =
            std::system((kScripts + "pg-test-pooler.sh stop " + pooler).c_str());
        pool.clear();
    }
    ~Throwaway() {
        stopPooler();
        [[maybe_unused]] int rc =
            std::system((kScripts + "pg-test-cluster.sh stop " + cluster).c_str());
    }
};

// A process's proportional set size (Pss of /proc/PID/smaps_rollup), in KiB.
long pssKiB(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("Pss:")) return std::atol(line.c_str() + 4);
    }
    return 0;
}

// A process's CPU time (user and system), in seconds.
double cpuSeconds(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14) ticks += std::atof(field.c_str());
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// What the monitor saw over a run.
struct Watched {
    long peakBackends = 0;    // client backends of the database "normodoc"
    long peakBackendKiB = 0;  // their PSS together, at its largest
    long peakPoolerKiB = 0;   // pgbouncer's PSS, at its largest
    long peakServerSide = 0;  // SHOW POOLS: sv_active + sv_idle + sv_used, at its largest
    long peakWaiting = 0;     // SHOW POOLS: cl_waiting, at its largest
    long peakClients = 0;     // SHOW POOLS: cl_active + cl_waiting, at its largest
    long maxWaitMs = 0;       // SHOW POOLS: maxwait, at its largest
};

struct Connection {
    PGconn* c = nullptr;
    explicit Connection(const std::string& info) : c(PQconnectdb(info.c_str())) {}
    ~Connection() { PQfinish(c); }
    bool ok() const { return PQstatus(c) == CONNECTION_OK; }
    // The rows of `sql` (simple query protocol, which the pooler's console speaks).
    std::vector<std::vector<std::string>> rows(const char* sql) const {
        std::vector<std::vector<std::string>> out;
        PGresult* r = PQexec(c, sql);
        if (PQresultStatus(r) == PGRES_TUPLES_OK) {
            for (int i = 0; i < PQntuples(r); ++i) {
                auto& row = out.emplace_back();
                for (int j = 0; j < PQnfields(r); ++j) row.emplace_back(PQgetvalue(r, i, j));
            }
        }
        PQclear(r);
        return out;
    }
    // "name value, ..." of `names` in the row of `sql` whose first column is `key`.
    std::string fields(const char* sql, const std::string& key,
                       const std::vector<const char*>& names) const {
        PGresult* r = PQexec(c, sql);
        std::string text;
        for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i) {
            if (PQgetvalue(r, i, 0) != key) continue;
            for (const char* name : names) {
                const int j = PQfnumber(r, name);
                if (j < 0) continue;
                text += (text.empty() ? "" : ", ") + std::string(name) + " " + PQgetvalue(r, i, j);
            }
        }
        PQclear(r);
        return text;
    }
};

const char* const kBackends =
    "SELECT pid FROM pg_stat_activity WHERE datname = 'normodoc' "
    "AND backend_type = 'client backend'";

// Samples the server (and the pooler) every 200 ms, memory every second, until `stop`.
class Monitor {
  public:
    explicit Monitor(const Throwaway& t)
        : server_("host=" + t.server.at("dir") + " port=" + t.server.at("port") +
                  " user=postgres dbname=postgres") {
        if (!t.pool.empty()) {
            console_ = std::make_unique<Connection>("host=" + t.pool.at("dir") +
                                                    " port=" + t.pool.at("port") +
                                                    " user=normodoc_pooler password=pooler "
                                                    "dbname=pgbouncer");
            std::ifstream pid(t.pool.at("dir") + "/pgbouncer.pid");
            pid >> poolerPid_;
        }
        thread_ = std::thread([this] { run(); });
    }
    Watched stop() {
        stop_ = true;
        thread_.join();
        return seen_;
    }
    long backendsNow() const { return static_cast<long>(server_.rows(kBackends).size()); }
    long poolerPid() const { return poolerPid_; }
    const Connection* console() const { return console_.get(); }

  private:
    void sample(bool memory) {
        const auto pids = server_.rows(kBackends);
        seen_.peakBackends = std::max(seen_.peakBackends, static_cast<long>(pids.size()));
        if (memory) {
            long kib = 0;
            for (const auto& row : pids) kib += pssKiB(std::atol(row[0].c_str()));
            seen_.peakBackendKiB = std::max(seen_.peakBackendKiB, kib);
            if (poolerPid_ > 0)
                seen_.peakPoolerKiB = std::max(seen_.peakPoolerKiB, pssKiB(poolerPid_));
        }
        if (!console_ || !console_->ok()) return;
        PGresult* r = PQexec(console_->c, "SHOW POOLS");
        for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i) {
            auto field = [&](const char* name) {
                const int j = PQfnumber(r, name);
                return j < 0 ? 0L : std::atol(PQgetvalue(r, i, j));
            };
            if (std::string(PQgetvalue(r, i, PQfnumber(r, "database"))) != "normodoc") continue;
            seen_.peakServerSide = std::max(
                seen_.peakServerSide, field("sv_active") + field("sv_idle") + field("sv_used"));
            seen_.peakWaiting = std::max(seen_.peakWaiting, field("cl_waiting"));
            seen_.peakClients =
                std::max(seen_.peakClients, field("cl_active") + field("cl_waiting"));
            seen_.maxWaitMs =
                std::max(seen_.maxWaitMs, field("maxwait") * 1000 + field("maxwait_us") / 1000);
        }
        PQclear(r);
    }
    void run() {
        for (int tick = 0; !stop_; ++tick) {
            sample(tick % 5 == 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        sample(true);
    }

    Connection server_;
    std::unique_ptr<Connection> console_;
    long poolerPid_ = 0;
    std::atomic<bool> stop_{false};
    Watched seen_;
    std::thread thread_;
};

// One run's plan: where the workstations connect, how many, and for how long.
struct Plan {
    std::string connection;
    int workstations = 10;
    std::chrono::milliseconds ramp{2000};     // the opens spread evenly over it
    std::chrono::milliseconds steady{30000};  // the moves measured after the ramp
    std::chrono::milliseconds thinkMin{1000}, thinkMax{3000};
    unsigned seed = 1;
};

// What the workstations measured, merged as each ends.
struct Tally {
    std::mutex mutex;
    std::vector<double> opens, moves;  // ms
    long openErrors = 0, moveErrors = 0, overloads = 0;
    std::map<std::string, long> reasons;  // the first line of each error's text

    void add(std::vector<double>& o, std::vector<double>& m, long oe, long me, long ov,
             std::map<std::string, long>& why) {
        const std::lock_guard lock(mutex);
        opens.insert(opens.end(), o.begin(), o.end());
        moves.insert(moves.end(), m.begin(), m.end());
        openErrors += oe;
        moveErrors += me;
        overloads += ov;
        for (const auto& [text, count] : why) reasons[text] += count;
    }
};

// What a user does after thinking: mostly reads on, sometimes back, now and then jumps
// to an end or refreshes the list (a new connection, as the data control's refresh).
enum class Act { Next, Previous, First, Last, Refresh };
Act pick(std::mt19937& random) {
    const int roll = std::uniform_int_distribution<int>(0, 99)(random);
    if (roll < 60) return Act::Next;
    if (roll < 85) return Act::Previous;
    if (roll < 90) return Act::First;
    if (roll < 98) return Act::Last;
    return Act::Refresh;
}

void workstation(int index, const Plan& plan, Clock::time_point start, Tally& tally) {
    std::mt19937 random(plan.seed * 100003u + static_cast<unsigned>(index));
    const auto steadyFrom = start + plan.ramp;
    const auto end = steadyFrom + plan.steady;
    std::vector<double> opens, moves;
    long openErrors = 0, moveErrors = 0, overloads = 0;
    std::map<std::string, long> reasons;
    auto failed = [&](const std::string& text, long& count) {
        ++count;
        if (text.find("сервер перегружен") != std::string::npos) ++overloads;
        ++reasons[text.substr(0, text.find('\n'))];
    };
    // Each workstation's first open at its own point of the ramp.
    std::this_thread::sleep_until(start + plan.ramp * index / plan.workstations);
    PostgresDatabase database(plan.connection);
    std::unique_ptr<RecordCursor> cursor;
    auto refresh = [&] {
        cursor.reset();  // as the data control: the old connection goes first
        std::string error;
        const auto t0 = Clock::now();
        cursor = testing::openDocuments(database, error);
        opens.push_back(Millis(Clock::now() - t0).count());
        if (!cursor) failed(error, openErrors);
    };
    refresh();
    std::uniform_int_distribution<long> think(plan.thinkMin.count(), plan.thinkMax.count());
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(think(random)));
        if (Clock::now() >= end) break;
        const Act act = pick(random);
        // A move without a table re-opens it, as the data control does after a failure.
        if (act == Act::Refresh || !cursor) {
            refresh();
            continue;
        }
        const auto t0 = Clock::now();
        switch (act) {
            case Act::Next:
                cursor->moveNext();
                break;
            case Act::Previous:
                cursor->movePrevious();
                break;
            case Act::First:
                cursor->moveFirst();
                break;
            default:
                cursor->moveLast();
                break;
        }
        if (t0 >= steadyFrom) moves.push_back(Millis(Clock::now() - t0).count());
        if (const std::string error = cursor->moveError(); !error.empty())
            failed(error, moveErrors);
    }
    cursor.reset();
    tally.add(opens, moves, openErrors, moveErrors, overloads, reasons);
}

// The nearest-rank percentile `p` (0..100) of `values`, sorted here; 0 when empty.
double percentile(std::vector<double>& values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100 * values.size()));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

struct Run {
    std::string through;  // "direct" or "pooler"
    int workstations;
};

// The run's figures as one row of the README's table, and what explains them below it.
void report(const Run& run, Tally& t, const Watched& w, long leftOpen, double driverCores,
            double poolerCores, double seconds, std::size_t processes) {
    const double n = run.workstations;
    const std::size_t opens = t.opens.size(), moves = t.moves.size();
    std::printf(
        "| %d | %s | %.1f / %.1f ms | %.2f / %.2f ms | %ld | %s | %.0f KiB | %ld (%ld) |\n",
        run.workstations, run.through.c_str(), percentile(t.opens, 50), percentile(t.opens, 99),
        percentile(t.moves, 50), percentile(t.moves, 99), w.peakBackends,
        (run.through == "pooler" ? std::to_string(w.peakServerSide) : std::string("—")).c_str(),
        (w.peakBackendKiB + w.peakPoolerKiB) / n, t.openErrors + t.moveErrors, t.overloads);
    std::printf(
        "    %zu opens, %zu moves measured (%.0f a second); backends %.2f MiB, "
        "pgbouncer %.1f MiB in all; pooler's clients at most %ld, waiting at most %ld, for "
        "%ld ms; driver %.1f "
        "cores in %zu processes, pgbouncer %.2f; connections left open after: %ld\n",
        opens, moves, moves / seconds, w.peakBackendKiB / 1024.0, w.peakPoolerKiB / 1024.0,
        w.peakClients, w.peakWaiting, w.maxWaitMs, driverCores, processes, poolerCores, leftOpen);
    for (const auto& [text, count] : t.reasons) std::printf("    %ld× %s\n", count, text.c_str());
    std::fflush(stdout);
}

// The clients still connected once every workstation has closed: the server's client
// backends directly, the pooler's clients through it. Waits up to 3 s for them to go.
long leftOpen(const Monitor& monitor, bool pooled) {
    long left = 0;
    for (int i = 0; i < 30; ++i) {
        if (pooled) {
            const Connection* console = monitor.console();
            left = 0;
            // SHOW POOLS: database, user, cl_active, cl_waiting...
            for (const auto& row : console->rows("SHOW POOLS")) {
                if (!row.empty() && row[0] == "normodoc")
                    left += std::atol(row[2].c_str()) + std::atol(row[3].c_str());
            }
        } else {
            left = monitor.backendsNow();
        }
        if (left == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return left;
}

// The bytes of `fd` up to its end.
std::string readToEnd(int fd) {
    std::string bytes;
    char buffer[65536];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
        if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
        if (n < 0 && errno != EINTR) break;
    }
    return bytes;
}

// Workstations [first, first + count) of the plan as threads of a process of its own,
// which hands what they measured back through a pipe. Each driver process has a libcrypto
// of its own: its locks, taken for every digest of the SCRAM log-in, made one process of
// 10,000 threads spend 7 of its 8 cores waiting on them, and the driver the bottleneck.
pid_t startDriver(const Plan& plan, int first, int count, Clock::time_point start, int& out) {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid != 0) {
        close(ends[1]);
        out = ends[0];
        return pid;
    }
    close(ends[0]);
    Tally tally;
    std::vector<std::thread> threads;
    for (int i = first; i < first + count; ++i) {
        threads.emplace_back(workstation, i, std::cref(plan), start, std::ref(tally));
    }
    for (std::thread& thread : threads) thread.join();
    std::string bytes;
    auto put = [&](const void* data, std::size_t size) {
        bytes.append(static_cast<const char*>(data), size);
    };
    const long head[] = {static_cast<long>(tally.opens.size()),
                         static_cast<long>(tally.moves.size()), tally.openErrors, tally.moveErrors,
                         tally.overloads};
    put(head, sizeof head);
    put(tally.opens.data(), tally.opens.size() * sizeof(double));
    put(tally.moves.data(), tally.moves.size() * sizeof(double));
    for (const auto& [text, n] : tally.reasons) bytes += std::to_string(n) + " " + text + "\n";
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(ends[1], bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    _exit(0);
}

// Merges what one driver process measured (as startDriver writes it) into `tally`.
void merge(const std::string& bytes, Tally& tally) {
    long head[5] = {};
    if (bytes.size() < sizeof head) return;
    std::memcpy(head, bytes.data(), sizeof head);
    const std::size_t opens = static_cast<std::size_t>(head[0]);
    const std::size_t moves = static_cast<std::size_t>(head[1]);
    if (bytes.size() < sizeof head + (opens + moves) * sizeof(double)) return;
    std::vector<double> o(opens), m(moves);
    std::memcpy(o.data(), bytes.data() + sizeof head, opens * sizeof(double));
    std::memcpy(m.data(), bytes.data() + sizeof head + opens * sizeof(double),
                moves * sizeof(double));
    std::map<std::string, long> reasons;
    std::istringstream lines(bytes.substr(sizeof head + (opens + moves) * sizeof(double)));
    for (std::string line; std::getline(lines, line);) {
        const auto blank = line.find(' ');
        reasons[line.substr(blank + 1)] += std::atol(line.c_str());
    }
    tally.add(o, m, head[2], head[3], head[4], reasons);
}

double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void runOne(Throwaway& t, const Run& run, Plan plan, int perProcess) {
    const bool pooled = run.through == "pooler";
    if (pooled && !t.startPooler()) {
        std::printf("| %d | pooler | not started |\n", run.workstations);
        return;
    }
    const auto& at = pooled ? t.pool : t.server;
    plan.connection =
        "postgresql://normodoc_reader:reader@127.0.0.1:" + at.at("port") + "/normodoc";
    plan.workstations = run.workstations;
    const double cpu0 = childrenCpuSeconds();
    const auto start = Clock::now() + std::chrono::milliseconds(500);
    std::vector<std::pair<pid_t, int>> drivers;
    for (int first = 0; first < run.workstations; first += perProcess) {
        int out = -1;
        const pid_t pid =
            startDriver(plan, first, std::min(perProcess, run.workstations - first), start, out);
        if (pid > 0) drivers.emplace_back(pid, out);
    }
    Monitor monitor(t);
    const double pooler0 = pooled ? cpuSeconds(monitor.poolerPid()) : 0;
    Tally tally;
    for (const auto& [pid, out] : drivers) {
        merge(readToEnd(out), tally);
        close(out);
        waitpid(pid, nullptr, 0);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double driver = (childrenCpuSeconds() - cpu0) / wall;
    const double pooler = pooled ? (cpuSeconds(monitor.poolerPid()) - pooler0) / wall : 0;
    const long left = leftOpen(monitor, pooled);
    const std::string stats =
        pooled && monitor.console()
            ? monitor.console()->fields("SHOW STATS", "normodoc",
                                        {"total_xact_count", "avg_xact_time", "avg_wait_time"})
            : std::string();
    const Watched watched = monitor.stop();
    report(run, tally, watched, left, driver, pooler,
           std::chrono::duration<double>(plan.steady).count(), drivers.size());
    if (!stats.empty())
        std::printf("    pgbouncer's SHOW STATS (times in µs): %s\n", stats.c_str());
    if (pooled && tally.openErrors + tally.moveErrors > 0) {
        // What pgbouncer said of its trouble, before its directory goes.
        std::printf("    pgbouncer's log ends:\n");
        std::fflush(stdout);
        [[maybe_unused]] int rc = std::system(
            ("grep -v ' LOG ' " + t.pool.at("dir") + "/pgbouncer.log | tail -n 5").c_str());
    }
    if (pooled) t.stopPooler();
}

// "direct:10,pooler:100" as runs.
std::vector<Run> runsOf(const std::string& list) {
    std::vector<Run> runs;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
        const auto colon = item.find(':');
        if (colon == std::string::npos) continue;
        runs.push_back({item.substr(0, colon), std::atoi(item.c_str() + colon + 1)});
    }
    return runs;
}

// Open files for 10,000 clients here and in pgbouncer, which inherits the limit; and
// small thread stacks, so that 10,000 threads cost little.
void raiseLimits() {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    rlimit wanted{65536, 65536};
    if (files.rlim_max < wanted.rlim_max && setrlimit(RLIMIT_NOFILE, &wanted) == 0) {
        files = wanted;
    }
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    getrlimit(RLIMIT_NOFILE, &files);
    std::printf("open files: %llu\n", static_cast<unsigned long long>(files.rlim_cur));
    // pgbouncer starts in a session of its own (runuser), which sets its limit anew.
    setenv("PG_TEST_OPEN_FILES", std::to_string(files.rlim_cur).c_str(), 0);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 512 * 1024);
    pthread_setattr_default_np(&attributes);
    pthread_attr_destroy(&attributes);
}

}  // namespace
}  // namespace normodoc

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using namespace normodoc;
    std::string runs = "direct:10,pooler:10";
    Plan plan;
    double rampRate = 200;  // opens a second while the workstations start
    int perProcess = 250;   // workstations per driver process
    std::vector<std::string> poolerSettings;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--runs") runs = value;
        if (key == "--seconds")
            plan.steady = std::chrono::milliseconds(std::atol(value.c_str()) * 1000);
        if (key == "--ramp-rate") rampRate = std::atof(value.c_str());
        if (key == "--pooler") poolerSettings.push_back(value);
        if (key == "--per-process") perProcess = std::max(1, std::atoi(value.c_str()));
        if (key == "--seed") plan.seed = static_cast<unsigned>(std::atol(value.c_str()));
    }
    raiseLimits();
    // Room on the server for the largest direct run (initdb's default is 100), unless
    // the caller says otherwise, to see the refusals.
    int direct = 0;
    for (const Run& run : runsOf(runs)) {
        if (run.through == "direct") direct = std::max(direct, run.workstations);
    }
    if (direct > 90) {
        setenv("PG_TEST_SETTINGS", ("max_connections=" + std::to_string(direct + 100)).c_str(), 0);
    }
    if (const char* settings = std::getenv("PG_TEST_SETTINGS")) {
        std::printf("server settings: %s\n", settings);
    }
    Throwaway t;
    t.extraSettings = poolerSettings;
    if (!t.startCluster()) return 1;
    std::printf(
        "| N | through | open median / p99 | move median / p99 | server connections "
        "(peak) | pooler's server side (peak) | server memory per workstation | errors "
        "(overloads) |\n|---|---|---|---|---|---|---|---|\n");
    for (const Run& run : runsOf(runs)) {
        const double ramp = std::max(1.0, run.workstations / rampRate);
        plan.ramp = std::chrono::milliseconds(static_cast<long>(ramp * 1000));
        runOne(t, run, plan, perProcess);
    }
    return 0;
}
