// The instructors' publishing, the real checker run as they run it
// (normodoc-check-bank --publish CONNECTION FILE...) against a bank table of its own: a
// clean set replaces its rows in one transaction and keeps the others, a bad set or a
// refusing server changes nothing, a workstation reading meanwhile sees the old banks
// or the new ones and never a mixture (also through the pooler), and the shipped roles
// have the rights the README gives them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QDir>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "cluster.h"
#include "quiz/bank_set.h"
#include "quiz/topics.h"
#include "storage/bank_publishing.h"
#include "storage/server_banks.h"

namespace normodoc {
namespace {

using testing::Cluster;
using testing::fileBytes;
using testing::hex;
using Rows = std::vector<std::pair<std::string, std::string>>;  // name, bytes

constexpr const char* kPassword = "Pw9-тайна";

std::string bank(const std::string& topic, const std::string& question) {
    return "$CATEGORY: " + topic + "\n\n::" + question + "::" + question + "?{=да ~нет}\n";
}

// A bank table of its own, normodoc_banks in a schema of its own, and two roles that
// find it by their search_path (the checker's table is fixed): a publisher and a
// reader, members of the shipped roles, logging in over TCP with kPassword.
struct Depot {
    explicit Depot(const Rows& rows) {
        c.exec("CREATE TABLE " + table + " (name text PRIMARY KEY, body bytea NOT NULL); " +
               "GRANT SELECT ON " + table + " TO normodoc_reader; GRANT USAGE ON SCHEMA " + schema +
               " TO normodoc_publisher; GRANT SELECT, INSERT, UPDATE, DELETE ON " + table +
               " TO normodoc_publisher");
        for (const auto& [role, member] :
             {std::pair{publisher, "normodoc_publisher"}, std::pair{reader, "normodoc_reader"}}) {
            c.exec("CREATE ROLE " + role + " LOGIN PASSWORD '" + kPassword + "' IN ROLE " + member +
                   "; ALTER ROLE " + role + " SET search_path = " + schema);
        }
        for (const auto& [name, bytes] : rows) {
            c.exec("INSERT INTO " + table + " VALUES ('" + name + "', decode('" + hex(bytes) +
                   "', 'hex'))");
        }
    }
    std::string as(const std::string& role, const std::string& port = {}) const {
        return "host=127.0.0.1 port=" + (port.empty() ? c.port() : port) +
               " dbname=normodoc user=" + role + " password=" + kPassword + " sslmode=disable";
    }
    // The table row for row, as the server holds it.
    std::string rows() {
        return c.value(
            "SELECT coalesce(string_agg(name || '=' || encode(body, 'hex'), ';' "
            "ORDER BY name), '') FROM " +
            table);
    }
    static std::string rowsOf(const Rows& rows) {
        Rows sorted = rows;
        std::sort(sorted.begin(), sorted.end());
        std::string out;
        for (const auto& [name, bytes] : sorted)
            out += (out.empty() ? "" : ";") + name + "=" + hex(bytes);
        return out;
    }

    Cluster& c = Cluster::get();
    std::string schema = c.newSchema();
    std::string table = schema + "." + kBankTable;
    std::string publisher = "p_" + schema, reader = "r_" + schema;
};

// Bank files in a folder of their own, removed after.
struct Files {
    explicit Files(const Rows& files) {
        for (const auto& [name, bytes] : files) {
            const std::filesystem::path path = dir / std::filesystem::u8path(name);
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << bytes;
            paths.push_back(path.string());
        }
    }
    ~Files() { std::filesystem::remove_all(dir); }

    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("normodoc-publish-" + std::to_string(getpid()) + "-" + std::to_string(++count));
    std::vector<std::string> paths;
    static inline int count = 0;
};

std::string quoted(const std::string& arg) {
    std::string out = "'";
    for (char ch : arg) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

struct CheckerRun {
    int status = -1;
    std::string output;  // its standard output and error together
};

// The real checker with `args`, in the locale the test runs in.
CheckerRun checker(const std::vector<std::string>& args) {
    std::string command = quoted(NORMODOC_CHECKER);
    for (const std::string& arg : args) command += " " + quoted(arg);
    CheckerRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> publishing(const std::string& connection,
                                    const std::vector<std::string>& paths) {
    std::vector<std::string> args = {"--publish", connection};
    args.insert(args.end(), paths.begin(), paths.end());
    return args;
}

// What a workstation reads from the table: its rows as bank files.
Rows workstationReads(const std::string& connection, const std::string& table) {
    PostgresDatabase server(connection);
    BankFolder none{QDir(QStringLiteral("/nonexistent"))};
    ServerBanks banks(server, none, table);
    Rows out;
    for (BankFileText& file : banks.readAll()) out.emplace_back(file.name, file.bytes);
    EXPECT_EQ(banks.failure(), "");
    return out;
}

const std::string kTable = NORMODOC_BANK_TABLE "/banks/";
// Notepad's UTF-8: a byte order mark and CRLF, which the row keeps as the file has them.
const std::string kNotepad =
    "\xEF\xBB\xBF$CATEGORY: Должностные инструкции\r\n\r\n::Д1::Первый?{=да ~нет}\r\n";

TEST(Publish, ACleanSetReplacesItsRowsAndKeepsTheOthers) {
    ASSERT_TRUE(Cluster::get().up());
    const std::string kept = bank("Инструкция по сигнализации", "С1");
    Depot depot({{"01 колёса.gift", bank("Колесные пары", "Старый")}, {"старый.gift", kept}});
    // Warnings (08's weights) do not stop it.
    Files files({{"01 колёса.gift", fileBytes(kTable + "01 колёса.gift")},
                 {"папка/08 тормоза.gift", fileBytes(kTable + "08 тормоза.gift")},
                 {"блокнот.gift", kNotepad}});
    const CheckerRun checked = checker(files.paths);
    ASSERT_EQ(checked.status, 0) << checked.output;
    const CheckerRun run = checker(publishing(depot.as(depot.publisher), files.paths));
    ASSERT_EQ(run.status, 0) << run.output;
    // The check's output as without --publish, then what was published where.
    EXPECT_EQ(run.output, checked.output +
                              "Опубликовано в базе данных «normodoc» на сервере «127.0.0.1, порт " +
                              depot.c.port() +
                              "»: 3 файла, таблица «normodoc_banks».\nДругие банки на сервере "
                              "(1) остались как были.\n");
    // Each row named by the file's name, with its bytes as they are.
    EXPECT_EQ(depot.rows(),
              Depot::rowsOf({{"01 колёса.gift", fileBytes(kTable + "01 колёса.gift")},
                             {"08 тормоза.gift", fileBytes(kTable + "08 тормоза.gift")},
                             {"блокнот.gift", kNotepad},
                             {"старый.gift", kept}}));
    // The window's reader then takes the new banks with the kept one.
    PostgresDatabase server(depot.c.reader());
    BankFolder none{QDir(QStringLiteral("/nonexistent"))};
    ServerBanks banks(server, none, depot.table);
    const BankSet set = readBankSet(banks.readAll(), kBankTopics, kBuiltInTopic);
    const std::pair<const char*, std::size_t> topics[] = {{"Колесные пары", 5},
                                                          {"Автоматические тормоза", 4},
                                                          {"Должностные инструкции", 1},
                                                          {"Инструкция по сигнализации", 1}};
    ASSERT_EQ(set.topics.size(), std::size(topics));
    for (const auto& [topic, count] : topics) {
        ASSERT_NE(set.topic(topic), nullptr) << topic;
        EXPECT_EQ(set.topic(topic)->questions.size(), count) << topic;
    }
}

// Sets and servers that publish nothing: the table stays row for row as it was, and
// the checker says why.
TEST(Publish, ABadSetOrARefusingServerChangesNothing) {
    Cluster& c = Cluster::get();
    ASSERT_TRUE(c.up());
    const Rows before = {{"а.gift", bank("Колесные пары", "А")},
                         {"я.gift", bank("Колесные пары", "Я")}};
    const std::string clean = bank("Автоматические тормоза", "Т");
    struct Case {
        const char* what;
        Rows files;
        std::vector<std::string> extraPaths;  // besides the files'
        enum { Publisher, Reader, WrongPassword } role;
        std::string setUp;  // SQL run first, {schema} and {table} the depot's
        int status;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"a file with an error",
         {{"а.gift", clean},
          {"02 колёса с ошибкой.gift", fileBytes(kTable + "02 колёса с ошибкой.gift")}},
         {},
         Case::Publisher,
         "",
         1,
         {"02 колёса с ошибкой.gift:6: неверный вес",
          "Не опубликовано: в файлах есть ошибки, на сервере ничего не изменилось."}},
        {"a file that cannot be read",
         {{"а.gift", clean}},
         {"/nonexistent/б.gift"},
         Case::Publisher,
         "",
         1,
         {"Файл «/nonexistent/б.gift» не найден.", "Не опубликовано: в файлах есть ошибки"}},
        {"a file the program does not read by its name",
         {{"а.gift", clean}, {"б.gift.txt", clean}},
         {},
         Case::Publisher,
         "",
         1,
         {"б.gift.txt: программа не читает этот файл", "Не опубликовано: в файлах есть ошибки"}},
        {"two files of one name",
         {{"а.gift", clean}, {"ещё/а.gift", bank("Колесные пары", "К")}},
         {},
         Case::Publisher,
         "",
         1,
         {"одно имя «а.gift»", "Оставьте один из них."}},
        {"the reading role, which may not write",
         {{"а.gift", clean}},
         {},
         Case::Reader,
         "",
         1,
         {"Не опубликовано: на сервере ничего не изменилось.\nНе удаётся записать в базу данных "
          "«normodoc» на сервере «127.0.0.1, порт " +
              c.port() + "»: пользователю «",
          "не разрешено изменять таблицу «normodoc_banks»"}},
        {"a wrong password",
         {{"а.gift", clean}},
         {},
         Case::WrongPassword,
         "",
         1,
         {"Не опубликовано: на сервере ничего не изменилось.",
          "неверное имя пользователя или пароль"}},
        // The last row's check fails only at COMMIT, after every row was written.
        {"a server refusing at COMMIT",
         {{"а.gift", clean},
          {"б.gift", bank("Автоматические тормоза", "Т2")},
          {"я.gift", bank("Колесные пары", "Новый")}},
         {},
         Case::Publisher,
         "CREATE FUNCTION {schema}.refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
         "IF NEW.name = 'я.gift' THEN RAISE EXCEPTION 'я.gift refused'; END IF; RETURN NULL; "
         "END $$; CREATE CONSTRAINT TRIGGER refuse AFTER INSERT OR UPDATE ON {table} "
         "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION {schema}.refuse()",
         1,
         {"Не опубликовано: на сервере ничего не изменилось.", "я.gift refused"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Depot depot(before);
        std::string setUp = k.setUp;
        for (const auto& [mark, value] : {std::pair{std::string("{schema}"), depot.schema},
                                          std::pair{std::string("{table}"), depot.table}}) {
            for (std::size_t at; (at = setUp.find(mark)) != std::string::npos;) {
                setUp.replace(at, mark.size(), value);
            }
        }
        if (!setUp.empty()) depot.c.exec(setUp);
        Files files(k.files);
        std::vector<std::string> paths = files.paths;
        paths.insert(paths.end(), k.extraPaths.begin(), k.extraPaths.end());
        std::string connection = depot.as(k.role == Case::Reader ? depot.reader : depot.publisher);
        if (k.role == Case::WrongPassword) connection += " password=wrong";
        const CheckerRun run = checker(publishing(connection, paths));
        EXPECT_EQ(run.status, k.status) << run.output;
        for (const std::string& part : k.told) {
            EXPECT_NE(run.output.find(part), std::string::npos) << part << "\nin:\n" << run.output;
        }
        EXPECT_EQ(run.output.find("Опубликовано"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(kPassword), std::string::npos) << run.output;
        EXPECT_EQ(depot.rows(), Depot::rowsOf(before));
    }
}

TEST(Publish, WrongUseIsTold) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--publish"}, {"--publish", "dbname=normodoc"}}) {
        const CheckerRun run = checker(args);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find("normodoc-check-bank --publish ПОДКЛЮЧЕНИЕ ФАЙЛ..."),
                  std::string::npos)
            << run.output;
    }
}

// A workstation choosing a topic while the publishing's transaction is open, every row
// written, reads the old banks whole; once it is committed, the new ones whole. Directly
// and through the pooler, whose pool of one server connection is then the publisher's.
TEST(Publish, AWorkstationReadingMeanwhileSeesTheOldBanksOrTheNewNeverAMixture) {
    Cluster& c = Cluster::get();
    ASSERT_TRUE(c.up());
    const std::string pooler = testing::poolerPort();
    ASSERT_FALSE(pooler.empty()) << "no pooler (run the tests through ctest)";
    const Rows before = {{"а.gift", bank("Колесные пары", "Старый")},
                         {"б.gift", bank("Автоматические тормоза", "Старый")}};
    const Rows after = {{"а.gift", bank("Колесные пары", "Новый")},
                        {"б.gift", bank("Автоматические тормоза", "Новый")},
                        {"в.gift", bank("Инструкция по сигнализации", "Новый")}};
    for (const std::string& port : {std::string(), pooler}) {
        SCOPED_TRACE(port.empty() ? "directly" : "through the pooler");
        Depot depot(before);
        const std::string reading =
            port.empty()
                ? c.reader()
                : "host=127.0.0.1 port=" + port +
                      " dbname=normodoc user=normodoc_reader password=reader sslmode=disable";
        std::vector<BankFileText> files;
        for (const auto& [name, bytes] : after)
            files.push_back({name, bytes, {}, BankNameKind::Bank});
        PostgresDatabase server(depot.as(depot.publisher, port));
        int reads = 0;
        const BankPublication published = publishBanks(server, files, kBankTable, [&] {
            ++reads;
            EXPECT_EQ(Depot::rowsOf(workstationReads(reading, depot.table)), Depot::rowsOf(before));
        });
        EXPECT_TRUE(published.published) << published.text;
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(Depot::rowsOf(workstationReads(reading, depot.table)), Depot::rowsOf(after));
    }
}

// A link lost once COMMIT is sent: the server may have committed or not, and the
// checker must not say it published, nor that nothing changed. Here the server ends the
// session just before (and is waited for), so that the table shows the rollback.
TEST(Publish, ALinkLostAtCommitIsNoSuccess) {
    Cluster& c = Cluster::get();
    ASSERT_TRUE(c.up());
    const Rows before = {{"а.gift", bank("Колесные пары", "Старый")}};
    Depot depot(before);
    std::vector<BankFileText> files = {{"а.gift", bank("Колесные пары", "Новый"), {}, {}}};
    PostgresDatabase server(depot.as(depot.publisher));
    const BankPublication published = publishBanks(server, files, kBankTable, [&] {
        EXPECT_EQ(
            c.value("SELECT count(pg_terminate_backend(pid, 5000)) FROM pg_stat_activity WHERE "
                    "usename = '" +
                    depot.publisher + "'"),
            "1");
    });
    EXPECT_FALSE(published.published);
    EXPECT_TRUE(published.text.starts_with("Публикация не подтверждена:")) << published.text;
    EXPECT_EQ(depot.rows(), Depot::rowsOf(before));
}

// The shipped schema's roles (data/schema-postgresql.sql): the publisher may change the
// bank table and nothing else; the reader may only read it. And the shipped publisher,
// let in on the socket, publishes to the shipped table.
TEST(Publish, TheShippedRolesHaveTheirRightsAndNoOthers) {
    Cluster& c = Cluster::get();
    ASSERT_TRUE(c.up());
    struct Right {
        const char* role;
        const char* check;  // a has_*_privilege call on the role
        bool granted;
    };
    const Right rights[] = {
        {"normodoc_publisher", "table_privilege(R, 'public.normodoc_banks', 'SELECT')", true},
        {"normodoc_publisher", "table_privilege(R, 'public.normodoc_banks', 'INSERT')", true},
        {"normodoc_publisher", "table_privilege(R, 'public.normodoc_banks', 'UPDATE')", true},
        {"normodoc_publisher", "table_privilege(R, 'public.normodoc_banks', 'DELETE')", true},
        {"normodoc_publisher", "table_privilege(R, 'public.normodoc_banks', 'TRUNCATE')", false},
        {"normodoc_publisher", "table_privilege(R, 'public.alldocument', 'SELECT')", false},
        {"normodoc_publisher", "table_privilege(R, 'public.alldocument', 'INSERT')", false},
        {"normodoc_publisher", "schema_privilege(R, 'public', 'CREATE')", false},
        {"normodoc_publisher", "database_privilege(R, 'normodoc', 'CREATE')", false},
        {"normodoc_reader", "table_privilege(R, 'public.normodoc_banks', 'SELECT')", true},
        {"normodoc_reader", "table_privilege(R, 'public.normodoc_banks', 'INSERT')", false},
        {"normodoc_reader", "table_privilege(R, 'public.normodoc_banks', 'UPDATE')", false},
    };
    for (const Right& r : rights) {
        std::string check = r.check;
        check.replace(check.find('R'), 1, std::string("'") + r.role + "'");
        EXPECT_EQ(c.value("SELECT has_" + check), r.granted ? "t" : "f") << r.role << " " << check;
    }
    // The shipped table is every run's: one at a time, and left as it was.
    c.exec("SELECT pg_advisory_lock(20260901)");
    const std::string was = c.value(
        "SELECT coalesce(string_agg(name || '=' || encode(body, 'hex'), ';' ORDER BY name), '') "
        "FROM public.normodoc_banks");
    Files files({{"публикация.gift", bank("Колесные пары", "П")}});
    const CheckerRun run =
        checker(publishing("host=" + c.dir() + " port=" + c.port() +
                               " dbname=normodoc user=normodoc_publisher password=publisher",
                           files.paths));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(c.value("SELECT encode(body, 'hex') FROM public.normodoc_banks WHERE name = "
                      "'публикация.gift'"),
              hex(bank("Колесные пары", "П")));
    c.exec("DELETE FROM public.normodoc_banks WHERE name = 'публикация.gift'");
    c.exec("SELECT pg_advisory_unlock(20260901)");
    EXPECT_EQ(was.find("публикация.gift"), std::string::npos);
}

}  // namespace
}  // namespace normodoc
