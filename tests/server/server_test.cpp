// What only the server engine has: connection strings, the server's failures, a
// connection lost while browsing, a read-only session, and the loading scripts.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "server/cluster.h"
#include "storage/postgres_database.h"
#include "storage/sqlite_database.h"
#include "support/fakes.h"
#include "support/open_table.h"
#include "support/windows1251.h"

namespace normodoc {
namespace {

using testing::Cluster;

const std::vector<std::string> kFields = {"Number", "Name", "MiniText", "Boss", "Date"};

std::unique_ptr<RecordCursor> openServer(const std::string& connection, std::string& error) {
    PostgresDatabase database(connection);
    return normodoc::testing::openDocuments(database, error);
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(ServerConnection, KnowsConnectionStringsFromOtherValues) {
    for (const char* value : {"postgresql://db.depot/normodoc", "postgres://u@h/d",
                              "service=normodoc", "host=db dbname=normodoc sslmode=require"}) {
        EXPECT_TRUE(isPostgresConnection(value)) << value;
    }
    for (const char* value : {"", "DOCUMENT.MDB", "/srv/normodoc/DOCUMENT.MDB", "normodoc"}) {
        EXPECT_FALSE(isPostgresConnection(value)) << value;
    }
}

struct Failure {
    const char* name;
    // Makes what the case needs and returns the connection string.
    std::function<std::string(Cluster&, const std::string& schema)> setUp;
    std::vector<std::string> said;  // parts of the message; "DIR" and "PORT" as the cluster's
    const char* secret = nullptr;   // what the message must not give away
};

std::string inSchema(Cluster& cluster, const std::string& schema, const std::string& extra = {}) {
    return cluster.reader("options='-c search_path=" + schema + "' " + extra);
}

const Failure kFailures[] = {
    {"server_unreachable",
     [](Cluster&, const std::string&) {
         return std::string("host=127.0.0.1 port=1 dbname=normodoc user=normodoc_reader");
     },
     {"«normodoc»", "«127.0.0.1, порт 1»", "сервер недоступен.", "\n\n"}},
    {"password_refused",
     [](Cluster& c, const std::string&) {
         return "postgresql://normodoc_reader:wrong-secret@/normodoc?host=" + c.dir() +
                "&port=" + c.port();
     },
     {"«normodoc»", "«DIR, порт PORT»", "отказал во входе пользователю «normodoc_reader»", "\n\n"},
     "wrong-secret"},
    {"database_missing",
     [](Cluster& c, const std::string&) {
         return "host=" + c.dir() + " port=" + c.port() +
                " dbname=nosuchbase user=normodoc_reader password=reader";
     },
     {"«nosuchbase»", "«DIR, порт PORT»", "такой базы данных на сервере нет"}},
    {"ssl_required_by_the_string",
     [](Cluster& c, const std::string&) {
         return "postgresql://normodoc_reader:reader@127.0.0.1:" + c.port() +
                "/normodoc?sslmode=require";
     },
     {"«normodoc»", "«127.0.0.1, порт PORT»", "защищённое соединение (SSL)",
      "\n\nconnection to server"},
     ":reader@"},
    {"malformed_uri",
     [](Cluster&, const std::string&) {
         return std::string("postgresql://normodoc_reader:se%zzcret@db.depot/normodoc");
     },
     {"Строка подключения к серверу базы данных записана с ошибкой"},
     "zzcret"},
    {"malformed_uri_short_password",
     [](Cluster&, const std::string&) {
         return std::string("postgresql://normodoc_reader:%z@db.depot/normodoc");
     },
     {"Строка подключения к серверу базы данных записана с ошибкой"},
     "%z"},
    {"short_password_refused",
     [](Cluster& c, const std::string&) {
         return "postgresql://normodoc_reader:or@/normodoc?host=" + c.dir() + "&port=" + c.port();
     },
     {"«normodoc»", "«DIR, порт PORT»", "отказал во входе", "\"normodoc_reader\"", "server"}},
    {"host_name_unknown",
     [](Cluster&, const std::string&) {
         return std::string("host=no-such-host.invalid dbname=normodoc user=normodoc_reader");
     },
     {"«normodoc»", "«no-such-host.invalid, порт 5432»", "имя сервера не найдено",
      "\n\nno-such-host.invalid"}},
    {"socket_missing",
     [](Cluster&, const std::string&) {
         return std::string("host=/nonexistent port=5432 dbname=normodoc user=normodoc_reader");
     },
     {"«/nonexistent, порт 5432»", "подключиться к серверу не удалось",
      "\n\nconnection to server"}},
    {"option_not_taken",
     [](Cluster& c, const std::string&) { return c.reader("target_session_attrs=sometimes"); },
     {"«normodoc»", "подключиться к серверу не удалось", "\n\ninvalid target_session_attrs value"},
     "password=reader"},
    {"no_table",
     [](Cluster& c, const std::string& s) { return inSchema(c, s); },
     {"«normodoc»", "в базе нет таблицы «AllDocument»"}},
    {"no_order_field",
     [](Cluster& c, const std::string& s) {
         c.exec("CREATE TABLE " + s +
                ".AllDocument (Number text, Name text, MiniText text, Boss text, Date date); "
                "GRANT SELECT ON " +
                s + ".AllDocument TO normodoc_reader");
         return inSchema(c, s);
     },
     {"«normodoc»", "«DIR, порт PORT»", "в таблице «AllDocument» нет поля «Position»"}},
    {"table_not_granted",
     [](Cluster& c, const std::string& s) {
         c.exec("CREATE TABLE " + s +
                ".AllDocument (Position int PRIMARY KEY, Number text, Name text, MiniText text, "
                "Boss text, Date date); INSERT INTO " +
                s + ".AllDocument VALUES (1, 'А', 'н', 'т', NULL, NULL)");
         return inSchema(c, s);
     },
     {"«normodoc»", "не разрешено читать таблицу «AllDocument»", "\n\n", "permission denied"}},
};

TEST(ServerConnection, FailuresNameServerAndDatabaseAndNeverThePassword) {
    Cluster& cluster = Cluster::get();
    ASSERT_TRUE(cluster.up());
    for (const Failure& f : kFailures) {
        SCOPED_TRACE(f.name);
        const std::string connection = f.setUp(cluster, cluster.newSchema());
        std::string error;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(openServer(connection, error), nullptr);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        for (std::string part : f.said) {
            if (auto at = part.find("DIR"); at != std::string::npos) {
                part.replace(at, 3, cluster.dir());
            }
            if (auto at = part.find("PORT"); at != std::string::npos) {
                part.replace(at, 4, cluster.port());
            }
            EXPECT_TRUE(contains(error, part)) << part << "\n in: " << error;
        }
        if (f.secret) {
            EXPECT_FALSE(contains(error, f.secret)) << error;
        }
        EXPECT_TRUE(testing::fitsWindows1251(error)) << error;
    }
}

// Refused log-ins whose passwords are, or hold, the names and numbers a box shows: no
// box shows the password, a part of it, or a mask in its place, which would tell it
// as well by the words around it.
TEST(ServerConnection, NoBoxTellsThePasswordOrAPartOfIt) {
    Cluster& cluster = Cluster::get();
    ASSERT_TRUE(cluster.up());
    const std::string port = cluster.port();
    // Each name the box may show, in the forms it is shown in.
    const std::vector<std::pair<std::string, std::vector<std::string>>> shownNames = {
        {port, {"порт " + port, "PGSQL." + port}},
        {"normodoc_reader", {"«normodoc_reader»", "\"normodoc_reader\""}},
        {"normodoc", {"«normodoc»", "\"normodoc\""}},
        {cluster.dir(), {"«" + cluster.dir(), "\"" + cluster.dir()}},
    };
    const std::vector<std::string> passwords = {
        port, "normodoc_reader", "normodoc", "x" + port + "y", "normodoc_reader!", cluster.dir()};
    for (const std::string& password : passwords) {
        SCOPED_TRACE(password);
        std::string error;
        EXPECT_EQ(
            openServer("host=" + cluster.dir() + " port=" + port +
                           " dbname=normodoc user=normodoc_reader password='" + password + "'",
                       error),
            nullptr);
        EXPECT_TRUE(contains(error, "отказал во входе")) << error;
        EXPECT_FALSE(contains(error, password)) << error;
        EXPECT_FALSE(contains(error, "***")) << error;
        for (const auto& [name, forms] : shownNames) {
            if (!contains(password, name)) continue;
            for (const std::string& form : forms) {
                EXPECT_FALSE(contains(error, form)) << form << "\n" << error;
            }
        }
    }
}

// What a box says where the cause is not the network or the password it looks like:
// the server's access rules, a value libpq refuses only when connecting, a service
// the service file lacks, a server named by its address alone, a password file that
// libpq passes over for who may read it. In the user's words, whatever language
// libpq and the server speak (this runs in ru_RU.UTF-8 as well).
class Environment {
  public:
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    void set(const std::string& name, const std::string& value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        setenv(name.c_str(), value.c_str(), 1);
    }
    // A file of `text` in a folder of the test's own, with the permission bits `mode`.
    std::string file(const std::string& name, const std::string& text, int mode) {
        const std::string path =
            QDir(dir_.path()).filePath(QString::fromStdString(name)).toStdString();
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
        std::ofstream(path) << text;
        chmod(path.c_str(), static_cast<mode_t>(mode));
        return path;
    }
    std::string dir() const { return dir_.path().toStdString(); }

  private:
    QTemporaryDir dir_;
    std::map<std::string, std::optional<std::string>> saved_;
};

struct Cause {
    const char* name;
    // Returns the connection string; files and variables through the environment.
    std::function<std::string(Cluster&, Environment&)> setUp;
    // Parts of the box; <DIR>, <PORT> and <HOME> as the cluster's folder and port and the
    // test's folder.
    std::vector<std::string> said;
    std::vector<std::string> unsaid;
};

const std::string kLogIn =
    "Не удаётся открыть базу данных «normodoc» на сервере «<DIR>, порт <PORT>»: ";
const std::string kWrongPassword = "неверное имя пользователя или пароль";
const std::string kNetwork = "подключиться к серверу не удалось";
const std::string kPasswordFile = "файл паролей «<HOME>/pgpass» не использован";

std::string onSocket(Cluster& c, const std::string& rest) {
    return "host=" + c.dir() + " port=" + c.port() + " dbname=normodoc " + rest;
}

const Cause kCauses[] = {
    {"access_rules_reject_the_user",
     [](Cluster& c, Environment&) { return onSocket(c, "user=normodoc_refused password=x1"); },
     {kLogIn + "правила доступа сервера (pg_hba.conf) не допускают вход пользователя "
               "«normodoc_refused» в эту базу данных с этого компьютера; пароль при этом не "
               "проверялся. Обратитесь к администратору сервера: этот вход нужно разрешить в "
               "pg_hba.conf",
      "\n\n"},
     {kWrongPassword}},
    {"access_rules_have_no_line_for_the_user",
     [](Cluster& c, Environment&) { return onSocket(c, "user=normodoc_unlisted password=x1"); },
     {kLogIn + "правила доступа сервера (pg_hba.conf) не допускают вход пользователя "
               "«normodoc_unlisted»"},
     {kWrongPassword}},
    // The same SQLSTATE, raised after the access rules let the user in.
    {"role_not_permitted_to_log_in",
     [](Cluster& c, Environment&) {
         const std::string role = "normodoc_nologin_" + std::to_string(getpid());
         c.exec("CREATE ROLE " + role + " NOLOGIN PASSWORD 'x1'");
         return "host=127.0.0.1 port=" + c.port() + " dbname=normodoc user=" + role +
                " password=x1";
     },
     {"сервер отказал во входе пользователю «normodoc_nologin_"},
     {"pg_hba.conf"}},
    {"port_not_a_number",
     [](Cluster& c, Environment&) { return "host=" + c.dir() + " port=abc dbname=normodoc"; },
     {"Строка подключения к серверу базы данных записана с ошибкой: номер порта «abc» — не "
      "число от 1 до 65535. Исправьте переменную окружения NORMODOC_DATABASE."},
     {kNetwork, "\n\n"}},
    {"port_zero",
     [](Cluster&, Environment&) { return std::string("host=127.0.0.1 port=0"); },
     {"записана с ошибкой: номер порта «0» — не число от 1 до 65535."},
     {kNetwork}},
    {"port_past_the_last",
     [](Cluster&, Environment&) { return std::string("postgresql://127.0.0.1:99999/normodoc"); },
     {"записана с ошибкой: номер порта «99999» — не число от 1 до 65535."},
     {kNetwork}},
    {"second_port_of_a_list",
     [](Cluster& c, Environment&) {
         return "host=" + c.dir() + "," + c.dir() + " port=" + c.port() + ",7x dbname=normodoc";
     },
     {"записана с ошибкой: номер порта «7x»"},
     {kNetwork}},
    {"port_from_the_environment",
     [](Cluster& c, Environment& e) {
         e.set("PGPORT", "abc");
         return "host=" + c.dir() + " dbname=normodoc";
     },
     {"Параметры подключения к серверу базы данных заданы с ошибкой: номер порта «abc» — не "
      "число от 1 до 65535. Исправьте переменную окружения PGPORT."},
     {kNetwork, "NORMODOC_DATABASE"}},
    {"tls_mode_unknown",
     [](Cluster& c, Environment&) { return c.reader("sslmode=bogus"); },
     {"Строка подключения к серверу базы данных записана с ошибкой: у параметра sslmode "
      "значение «bogus», а допустимы disable, allow, prefer, require, verify-ca и verify-full."},
     {kNetwork, "reader"}},
    {"service_not_in_the_file",
     [](Cluster& c, Environment& e) {
         e.set("PGSERVICEFILE",
               e.file("pg_service.conf",
                      "[normodoc]\nhost=" + c.dir() + "\nport=" + c.port() + "\n", 0600));
         return std::string("service=depot_docs");
     },
     {"Не удаётся подключиться к серверу базы данных: служба «depot_docs» не описана в файле "
      "служб PostgreSQL (pg_service.conf)",
      "\n\n"},
     {"«»", kNetwork}},
    {"server_named_by_its_address_alone",
     [](Cluster&, Environment&) {
         return std::string("hostaddr=127.0.0.1 port=1 dbname=normodoc");
     },
     {"Не удаётся открыть базу данных «normodoc» на сервере «127.0.0.1, порт 1»: "},
     {"«, порт"}},
    {"server_named_by_an_address_that_is_none",
     [](Cluster&, Environment&) {
         return std::string("hostaddr=127.0.0.300 port=1 dbname=normodoc");
     },
     {"Не удаётся открыть базу данных «normodoc» на сервере «127.0.0.300, порт 1»: "},
     {"«, порт"}},
    {"password_file_others_may_read_named_by_PGPASSFILE",
     [](Cluster& c, Environment& e) {
         e.set("PGPASSFILE", e.file("pgpass", "*:*:*:normodoc_reader:reader\n", 0644));
         return onSocket(c, "user=normodoc_reader");
     },
     {kLogIn + "сервер требует пароль пользователя «normodoc_reader», а файл паролей "
               "«<HOME>/pgpass» не использован: к нему имеют доступ другие пользователи, и такой "
               "файл PostgreSQL не читает. Оставьте доступ к файлу только его владельцу (chmod "
               "0600 <HOME>/pgpass) и попробуйте снова."},
     {kWrongPassword}},
    // A pooler takes no start-up options of the user's own, from the string or from
    // PGOPTIONS; the box tells that, not a lost connection.
    {"pooler_refuses_the_strings_options",
     [](Cluster&, Environment&) {
         return "host=127.0.0.1 port=" + testing::poolerPort() +
                " dbname=normodoc user=normodoc_reader password=reader "
                "options='-c search_path=public'";
     },
     {"Не удаётся открыть базу данных «normodoc» на сервере «127.0.0.1, порт <POOLER>»: пул "
      "подключений (например, pgbouncer) не принимает параметр запуска «options». Уберите "
      "«options» из NORMODOC_DATABASE (схему и другие настройки пользователя задают на "
      "сервере: ALTER ROLE … SET) или попросите администратора добавить «options» в "
      "ignore_startup_parameters пула.",
      "\n\n", "unsupported startup parameter: options"},
     {"потеряно", kNetwork}},
    {"pooler_refuses_options_from_the_environment",
     [](Cluster&, Environment& e) {
         e.set("PGOPTIONS", "-c search_path=public");
         return "host=127.0.0.1 port=" + testing::poolerPort() +
                " dbname=normodoc user=normodoc_reader password=reader";
     },
     {"не принимает параметр запуска «options». Уберите переменную окружения PGOPTIONS (схему"},
     {"потеряно", "NORMODOC_DATABASE ("}},
    // A pooler checks the password itself and refuses in words of its own.
    {"pooler_refuses_a_wrong_password",
     [](Cluster&, Environment&) {
         return "host=127.0.0.1 port=" + testing::poolerPort() +
                " dbname=normodoc user=normodoc_reader password=wrong-secret";
     },
     {kWrongPassword},
     {"потеряно", kNetwork, "wrong-secret"}},
    {"password_file_others_may_read_named_in_the_string",
     [](Cluster& c, Environment& e) {
         return onSocket(c, "user=normodoc_reader passfile=" +
                                e.file("pgpass", "*:*:*:normodoc_reader:reader\n", 0640));
     },
     {kPasswordFile, "chmod 0600 <HOME>/pgpass"},
     {kWrongPassword}},
    {"password_file_others_may_read_in_the_home_folder",
     [](Cluster& c, Environment& e) {
         e.file(".pgpass", "*:*:*:normodoc_reader:reader\n", 0604);
         e.set("HOME", e.dir());
         return onSocket(c, "user=normodoc_reader");
     },
     {"файл паролей «<HOME>/.pgpass» не использован", "chmod 0600 <HOME>/.pgpass"},
     {kWrongPassword}},
    // The file is not read where the string gives a password, and is read where only
    // its owner has access: the box then tells the password, as it is the cause.
    {"password_given_beside_a_file_others_may_read",
     [](Cluster& c, Environment& e) {
         e.set("PGPASSFILE", e.file("pgpass", "*:*:*:normodoc_reader:reader\n", 0644));
         return onSocket(c, "user=normodoc_reader password=wrong-secret");
     },
     {kWrongPassword},
     {"файл паролей", "wrong-secret"}},
    {"password_file_of_its_owner_alone_with_a_wrong_password",
     [](Cluster& c, Environment& e) {
         e.set("PGPASSFILE", e.file("pgpass", "*:*:*:normodoc_reader:wrong-secret\n", 0600));
         return onSocket(c, "user=normodoc_reader");
     },
     {kWrongPassword},
     {"файл паролей «", "wrong-secret"}},
};

TEST(ServerCauses, EachBoxTellsTheTrueCause) {
    Cluster& cluster = Cluster::get();
    ASSERT_TRUE(cluster.up());
    for (const Cause& c : kCauses) {
        SCOPED_TRACE(c.name);
        Environment environment;
        const std::string connection = c.setUp(cluster, environment);
        std::string error;
        EXPECT_EQ(openServer(connection, error), nullptr);
        auto filled = [&](std::string part) {
            for (const auto& [mark, value] :
                 {std::pair<std::string, std::string>{"<DIR>", cluster.dir()},
                  {"<PORT>", cluster.port()},
                  {"<POOLER>", testing::poolerPort()},
                  {"<HOME>", environment.dir()}}) {
                for (auto at = part.find(mark); at != std::string::npos; at = part.find(mark)) {
                    part.replace(at, mark.size(), value);
                }
            }
            return part;
        };
        for (const std::string& part : c.said) {
            EXPECT_TRUE(contains(error, filled(part))) << filled(part) << "\n in: " << error;
        }
        for (const std::string& part : c.unsaid) {
            EXPECT_FALSE(contains(error, filled(part))) << filled(part) << "\n in: " << error;
        }
        EXPECT_TRUE(testing::fitsWindows1251(error.substr(0, error.find("\n\n")))) << error;
    }
}

// The session is read-only although the role could write and the string asks for
// a writable session: a table whose reading writes cannot be read.
TEST(ServerConnection, TheSessionIsReadOnlyWhateverTheStringAsks) {
    Cluster& cluster = Cluster::get();
    const std::string s = cluster.newSchema();
    cluster.exec("CREATE TABLE " + s + ".reads (n int); GRANT INSERT ON " + s +
                 ".reads TO normodoc_reader; "
                 "CREATE FUNCTION " +
                 s +
                 ".noted(t text) RETURNS text LANGUAGE plpgsql AS $$ BEGIN "
                 "INSERT INTO " +
                 s + ".reads VALUES (1); RETURN t; END $$; CREATE VIEW " + s +
                 ".AllDocument AS SELECT 1 AS Position, " + s +
                 ".noted('А') AS Number, 'н' AS Name, 'т' AS MiniText, NULL AS Boss, "
                 "NULL AS Date; GRANT SELECT ON " +
                 s + ".AllDocument TO normodoc_reader");
    std::string error;
    EXPECT_EQ(openServer(cluster.reader("options='-c search_path=" + s +
                                        " -c default_transaction_read_only=off'"),
                         error),
              nullptr);
    EXPECT_TRUE(contains(error, "read-only")) << error;
    EXPECT_EQ(cluster.value("SELECT count(*) FROM " + s + ".reads"), "0");
}

// The catalogue that tools/load-postgres.sh put on the test server, read through
// a service entry and a password file as every libpq client reads them.
TEST(ServerConnection, ServiceFileAndPasswordFileServeTheLoadedCatalogue) {
    Cluster& cluster = Cluster::get();
    QTemporaryDir dir;
    QFile service(dir.filePath(QStringLiteral("pg_service.conf")));
    ASSERT_TRUE(service.open(QIODevice::WriteOnly));
    service.write(("[normodoc]\nhost=" + cluster.dir() + "\nport=" + cluster.port() +
                   "\ndbname=normodoc\nuser=normodoc_reader\n")
                      .c_str());
    service.close();
    QFile passwords(dir.filePath(QStringLiteral("pgpass")));
    ASSERT_TRUE(passwords.open(QIODevice::WriteOnly));
    passwords.write("*:*:*:normodoc_reader:reader\n");
    passwords.close();
    passwords.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    setenv("PGSERVICEFILE", service.fileName().toLocal8Bit().constData(), 1);
    setenv("PGPASSFILE", passwords.fileName().toLocal8Bit().constData(), 1);
    std::string error;
    auto c = openServer("service=normodoc", error);
    unsetenv("PGSERVICEFILE");
    unsetenv("PGPASSFILE");
    ASSERT_NE(c, nullptr) << error;
    EXPECT_EQ(c->values()[0], "ЦРБ/162");
    EXPECT_EQ(c->values()[4], "26.04.1993");
    std::vector<std::string> numbers;
    do numbers.push_back(c->values()[0]);
    while (c->moveNext());
    EXPECT_EQ(numbers.size(), 56u);
    EXPECT_EQ(numbers[10], "Т-21");
    EXPECT_EQ(numbers.back(), "ТР-3");
}

// tools/copy-mdb-to-postgres.sh: the server then shows exactly what the file shows.
TEST(ServerConnection, ACopiedDocumentFileShowsTheSameRecordsOnTheServer) {
    Cluster& cluster = Cluster::get();
    const std::string base = cluster.newSchema() + "_copy";
    cluster.exec("CREATE DATABASE " + base);
    const std::string admin =
        "host=" + cluster.dir() + " port=" + cluster.port() + " dbname=" + base + " user=postgres";
    const std::string command = std::string(NORMODOC_SOURCE_DIR "/tools/copy-mdb-to-postgres.sh ") +
                                NORMODOC_BUILD_DATA_DIR "/DOCUMENT.MDB '" + admin + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::string error;
    auto server = openServer("host=" + cluster.dir() + " port=" + cluster.port() +
                                 " dbname=" + base + " user=normodoc_reader password=reader",
                             error);
    ASSERT_NE(server, nullptr) << error;
    SqliteDatabase files{QDir(QStringLiteral(NORMODOC_BUILD_DATA_DIR))};
    auto file = normodoc::testing::openDocuments(files, error);
    ASSERT_NE(file, nullptr) << error;
    int records = 0;
    bool more = true;
    while (more) {
        ++records;
        ASSERT_EQ(server->values(), file->values()) << "record " << records;
        more = file->moveNext();
        EXPECT_EQ(server->moveNext(), more) << "record " << records;
    }
    EXPECT_EQ(records, 56);
    EXPECT_TRUE(server->moveLast() == file->moveLast() && server->values() == file->values());
    cluster.exec("DROP DATABASE " + base + " WITH (FORCE)");
}

// Ends the sessions that the program opened under this application name.
void cutConnections(Cluster& cluster, const std::string& name) {
    EXPECT_EQ(cluster.value("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                            "WHERE application_name = '" +
                            name + "'"),
              "1");
}

// Reading that fails while browsing: the move fails at once with a message that
// says what happened, names the server and the database and never the password;
// the record on display stays. The next move connects anew: it reads on from that
// record once the server can serve it, and fails again, told anew, while it cannot.
// The same through the pooler, but for the lost connection, which there is the
// pooler's own to the server (tests/server/pooler_test.cpp).
struct Interruption {
    const char* name;
    // Breaks the reading of the open session `name`, which reads `schema`.
    std::function<void(Cluster&, const std::string& name, const std::string& schema)> interrupt;
    const char* said;    // what happened, in the message
    const char* reason;  // the server's, part of the message's second paragraph
    bool recovers;       // whether the next move reads on
    bool throughPooler;  // whether it runs through the pooler too
};

const Interruption kInterruptions[] = {
    {"connection_lost",
     [](Cluster& c, const std::string& name, const std::string&) { cutConnections(c, name); },
     "соединение с сервером потеряно", "terminating connection", true, false},
    {"table_dropped",
     [](Cluster& c, const std::string&, const std::string& schema) {
         c.exec("DROP TABLE " + schema + ".AllDocument");
     },
     "в базе нет таблицы «AllDocument»", "does not exist", false, true},
    {"right_revoked",
     [](Cluster& c, const std::string&, const std::string& schema) {
         c.exec("REVOKE SELECT ON " + schema + ".AllDocument FROM normodoc_reader");
     },
     "не разрешено читать таблицу «AllDocument»", "permission denied", false, true},
};

TEST(ServerConnection, ReadingThatFailsWhileBrowsingKeepsTheRecordAndTheNextMoveConnectsAnew) {
    Cluster& cluster = Cluster::get();
    for (const Interruption& i : kInterruptions) {
        for (const bool pooler : {false, true}) {
            if (pooler && !i.throughPooler) continue;
            SCOPED_TRACE(std::string(i.name) + (pooler ? " through the pooler" : ""));
            const std::string schema = cluster.newSchema();
            cluster.exec("CREATE TABLE " + schema +
                         ".AllDocument AS SELECT * FROM public.AllDocument; GRANT SELECT ON " +
                         schema + ".AllDocument TO normodoc_reader");
            const std::string name = std::string(i.name) + "_" + std::to_string(getpid());
            // A pooler takes no start-up options: there the schema is the role's setting.
            std::string connection =
                "postgresql://normodoc_reader:reader@/normodoc?host=" + cluster.dir() +
                "&port=" + cluster.port() + "&application_name=" + name +
                "&options=-c%20search_path%3D" + schema;
            std::string server = cluster.dir() + ", порт " + cluster.port();
            if (pooler) {
                cluster.exec("CREATE ROLE r_" + schema + " LOGIN PASSWORD 'reader' IN ROLE " +
                             "normodoc_reader; ALTER ROLE r_" + schema +
                             " SET search_path = " + schema);
                connection = "postgresql://r_" + schema +
                             ":reader@127.0.0.1:" + testing::poolerPort() +
                             "/normodoc?application_name=" + name;
                server = "127.0.0.1, порт " + testing::poolerPort();
            }
            std::string error;
            auto c = openServer(connection, error);
            ASSERT_NE(c, nullptr) << error;
            ASSERT_TRUE(c->moveNext());
            const std::vector<std::string> shown = c->values();
            EXPECT_EQ(shown.at(0), "ЦРБ/176");
            EXPECT_EQ(c->moveError(), "");
            i.interrupt(cluster, name, schema);

            const auto started = std::chrono::steady_clock::now();
            EXPECT_FALSE(c->moveNext());
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
            const std::string message = c->moveError();
            EXPECT_TRUE(contains(
                message, "Чтение базы данных «normodoc» на сервере «" + server + "» прервано: "))
                << message;
            EXPECT_TRUE(contains(message.substr(0, message.find("\n\n")), i.said)) << message;
            EXPECT_TRUE(contains(message, "\n\n")) << message;
            EXPECT_TRUE(contains(message.substr(message.find("\n\n")), i.reason)) << message;
            EXPECT_FALSE(contains(message, ":reader")) << message;
            EXPECT_TRUE(testing::fitsWindows1251(message.substr(0, message.find("\n\n"))))
                << message;
            EXPECT_EQ(c->values(), shown);
            if (i.recovers) {
                EXPECT_TRUE(c->moveNext()) << c->moveError();
                EXPECT_EQ(c->values().at(0), "ЦД/206") << "not on from the record on display";
                EXPECT_TRUE(c->movePrevious());
                EXPECT_EQ(c->values(), shown);
            } else {
                for (auto move : {&RecordCursor::moveFirst, &RecordCursor::movePrevious,
                                  &RecordCursor::moveLast, &RecordCursor::moveNext}) {
                    EXPECT_FALSE(((*c).*move)());
                    EXPECT_TRUE(contains(c->moveError(), i.said)) << c->moveError();
                    EXPECT_EQ(c->values(), shown);
                }
            }
        }
    }
}

// In the window: the server is not asked before browsing starts, and each attempt
// that fails is told once in the data control's box: an open, a move after a failed
// open (which tries again), and a move after the connection was lost. The record on
// display stays, browse mode looks it up, and the move after a loss reads on from it.
TEST(ServerConnection, TheWindowTellsEachFailedAttemptInTheDataControlsBox) {
    Cluster& cluster = Cluster::get();
    {
        testing::Doubles doubles;
        PostgresDatabase database("host=127.0.0.1 port=1 dbname=normodoc");
        MainForm f(doubles.services(nullptr, &database));
        f.Form_Load();
        EXPECT_TRUE(doubles.messages.shown.empty()) << "the server was asked at start-up";
        f.userSelect(f.Option10);
        ASSERT_EQ(doubles.messages.shown.size(), 1u);
        EXPECT_EQ(doubles.messages.shown[0].title, "Просмотреть документы");
        EXPECT_TRUE(contains(doubles.messages.shown[0].text, "«127.0.0.1, порт 1»"));
        EXPECT_TRUE(contains(doubles.messages.shown[0].text, "сервер недоступен"));
        EXPECT_EQ(f.NumLab.caption(), "");
        f.userDataMove(f.Data1, DataMove::Next);
        EXPECT_EQ(doubles.messages.shown.size(), 2u);
        f.userSelect(f.Option14);
        f.userSelect(f.Option13);
        EXPECT_EQ(doubles.messages.shown.size(), 3u);
        EXPECT_EQ(f.NumLab.caption(), "");
    }
    testing::Doubles doubles;
    const std::string name = "window_" + std::to_string(getpid());
    PostgresDatabase database(cluster.reader("application_name=" + name));
    MainForm f(doubles.services(nullptr, &database));
    f.Form_Load();
    f.userSelect(f.Option10);
    EXPECT_EQ(f.NumLab.caption(), "ЦРБ/162");
    f.userDataMove(f.Data1, DataMove::Next);
    EXPECT_EQ(f.NumLab.caption(), "ЦРБ/176");
    EXPECT_TRUE(doubles.messages.shown.empty());
    cutConnections(cluster, name);
    f.userDataMove(f.Data1, DataMove::Next);
    EXPECT_EQ(f.NumLab.caption(), "ЦРБ/176");
    EXPECT_FALSE(f.NameLab.caption().empty());
    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    EXPECT_EQ(doubles.messages.shown[0].title, "Просмотреть документы");
    EXPECT_EQ(doubles.messages.shown[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(contains(doubles.messages.shown[0].text, "«normodoc»"))
        << doubles.messages.shown[0].text;
    EXPECT_TRUE(contains(doubles.messages.shown[0].text, "соединение с сервером потеряно"));
    EXPECT_FALSE(contains(doubles.messages.shown[0].text, "reader"));
    f.userKeyPress(f.Option13, MainForm::EnterKey);
    ASSERT_FALSE(doubles.help.requests.empty());
    EXPECT_EQ(doubles.help.requests.back().context, 150);
    f.userSelect(f.Option14);
    f.userSelect(f.Option13);
    EXPECT_EQ(f.NumLab.caption(), "ЦРБ/162");
    f.userDataMove(f.Data1, DataMove::Next);
    EXPECT_EQ(f.NumLab.caption(), "ЦРБ/176");
    cutConnections(cluster, name);
    f.userDataMove(f.Data1, DataMove::Next);
    f.userDataMove(f.Data1, DataMove::Next);
    EXPECT_EQ(f.NumLab.caption(), "ЦД/206") << "the move after the loss did not read on";
    EXPECT_EQ(doubles.messages.shown.size(), 2u);
}

}  // namespace
}  // namespace normodoc
