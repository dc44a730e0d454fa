// The data control's two engines, SQLite files and a PostgreSQL server, on one
// table of cases: what each shows, in which order, and how each fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <functional>

#include "server/cluster.h"
#include "storage/postgres_database.h"
#include "storage/sqlite_database.h"
#include "support/open_table.h"
#include "support/windows1251.h"

namespace normodoc {
namespace {

using testing::Cluster;
using Record = std::vector<std::string>;

const std::vector<std::string> kFields = {"Number", "Name", "MiniText", "Boss", "Date"};

// One engine with a table made for a case. The rows are given in the order they
// must be shown and stored in the reverse order, so that only the engine's order
// (rowid in a file, Position on the server) can put them right.
class Engine {
  public:
    // Tests hold an engine through a pointer to this base, so the destructor has to be virtual for
    // the temporary directory of the file engine to be released.
    virtual ~Engine() = default;
    // `columns`: definitions of the table's fields, without the order column.
    virtual void make(const std::string& table, const std::string& columns,
                      const std::vector<std::string>& rows) = 0;
    // Gives a cursor on the first record, or null with the reason in error. The implementations
    // build the database object locally, so the cursor must go on working after that object is
    // gone.
    virtual std::unique_ptr<RecordCursor> open(std::string& error) = 0;
    // What a message about this engine's table must name.
    virtual std::vector<std::string> names() const = 0;
};

// Takes the first word of each comma-separated definition: "Number TEXT, Name TEXT" gives Number
// and Name. The blank after a comma has to be trimmed first, or the first section would be empty.
// A type with a comma inside its brackets would be split wrongly, so the cases must not use one.
std::vector<std::string> columnNames(const std::string& columns) {
    std::vector<std::string> names;
    for (const QString& column : QString::fromStdString(columns).split(QLatin1Char(','))) {
        names.push_back(column.trimmed().section(QLatin1Char(' '), 0, 0).toStdString());
    }
    return names;
}

class SqliteEngine : public Engine {
  public:
    void make(const std::string& table, const std::string& columns,
              const std::vector<std::string>& rows) override {
        // rowid is not among the declared columns, so the insert has to name it, and with it all
        // the others.
        std::string names = "rowid";
        for (const std::string& n : columnNames(columns)) names += ", " + n;
        std::vector<std::string> sql = {"CREATE TABLE " + table + " (" + columns + ")"};
        // Counts down from the last row; with no rows the condition fails at once and just the
        // table is made. Five rows are inserted with rowid 50, 40, 30, 20 and 10, so the first row
        // given has the lowest rowid and must be shown first.
        for (std::size_t i = rows.size(); i-- > 0;) {
            sql.push_back("INSERT INTO " + table + " (" + names + ") VALUES (" +
                          std::to_string((i + 1) * 10) + ", " + rows[i] + ")");
        }
        const QString connection = QUuid::createUuid().toString();
        {
            // Qt requires that no QSqlDatabase or QSqlQuery still uses a connection when it is
            // removed, so both live in this inner block and are gone before removeDatabase. The
            // random name keeps the connection apart from others in the process.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(dir_.filePath(QStringLiteral("DOCUMENT.MDB")));
            ASSERT_TRUE(db.open());
            for (const std::string& statement : sql) {
                QSqlQuery q(db);
                ASSERT_TRUE(q.exec(QString::fromStdString(statement)))
                    << q.lastError().text().toStdString();
            }
        }
        QSqlDatabase::removeDatabase(connection);
    }
    std::unique_ptr<RecordCursor> open(std::string& error) override {
        SqliteDatabase database{QDir(dir_.path())};
        return normodoc::testing::openDocuments(database, error);
    }
    std::vector<std::string> names() const override { return {"«DOCUMENT.MDB»"}; }

  private:
    QTemporaryDir dir_;
};

class PostgresEngine : public Engine {
  public:
    void make(const std::string& table, const std::string& columns,
              const std::vector<std::string>& rows) override {
        const std::string name = schema_ + "." + table;
        // The schema grant alone does not let the reading role read a table, so SELECT is granted
        // for each. The inserts name no columns, so Position comes first and each row follows the
        // order of the definitions.
        std::string sql = "CREATE TABLE " + name + " (Position integer PRIMARY KEY, " + columns +
                          "); GRANT SELECT ON " + name + " TO normodoc_reader;";
        for (std::size_t i = rows.size(); i-- > 0;) {
            sql += "INSERT INTO " + name + " VALUES (" + std::to_string((i + 1) * 10) + ", " +
                   rows[i] + ");";
        }
        cluster_.exec(sql);
    }
    std::unique_ptr<RecordCursor> open(std::string& error) override {
        PostgresDatabase database(connection());
        return normodoc::testing::openDocuments(database, error);
    }
    std::vector<std::string> names() const override {
        return {"«normodoc»", "«" + cluster_.dir() + ", порт " + cluster_.port() + "»"};
    }
    std::string connection(const std::string& extra = {}) const {
        // The search path makes the plain table name lead to the schema of this case; AllDocument
        // exists in many schemas at once.
        return cluster_.reader("options='-c search_path=" + schema_ + "' " + extra);
    }

    // cluster_ must stay declared before schema_, whose initializer calls it. The cluster is
    // shared by the whole run, while each engine object gets a new schema.
    Cluster& cluster_ = Cluster::get();
    const std::string schema_ = cluster_.newSchema();
};

// The same server through a pooler in transaction mode, which takes no start-up
// options: the schema is the setting of a role of the engine's own.
class PoolerEngine : public PostgresEngine {
  public:
    PoolerEngine() {
        cluster_.exec("CREATE ROLE r_" + schema_ + " LOGIN PASSWORD 'reader' IN ROLE " +
                      "normodoc_reader; ALTER ROLE r_" + schema_ + " SET search_path = " + schema_);
    }
    std::unique_ptr<RecordCursor> open(std::string& error) override {
        EXPECT_FALSE(port_.empty()) << "no pooler (run the tests through ctest)";
        PostgresDatabase database("host=127.0.0.1 port=" + port_ + " dbname=normodoc user=r_" +
                                  schema_ + " password=reader sslmode=disable");
        return normodoc::testing::openDocuments(database, error);
    }
    std::vector<std::string> names() const override {
        return {"«normodoc»", "«127.0.0.1, порт " + port_ + "»"};
    }

  private:
    const std::string port_ = testing::poolerPort();
};

std::unique_ptr<Engine> engineNamed(const std::string& name) {
    if (name == "postgresql") return std::make_unique<PostgresEngine>();
    if (name == "pgbouncer") return std::make_unique<PoolerEngine>();
    return std::make_unique<SqliteEngine>();
}

// Every move the navigator offers, from the first record to the last and back; at
// either end a move stays and says so, without an error.
void walk(RecordCursor& c, const std::vector<Record>& expected) {
    if (expected.empty()) {
        EXPECT_TRUE(c.values().empty());
        EXPECT_FALSE(c.moveNext());
        EXPECT_FALSE(c.movePrevious());
        EXPECT_FALSE(c.moveLast());
        EXPECT_FALSE(c.moveFirst());
        EXPECT_EQ(c.moveError(), "");
        EXPECT_TRUE(c.values().empty());
        return;
    }
    const std::size_t n = expected.size();
    EXPECT_EQ(c.values(), expected[0]);
    // A move returns true when the record changed, so moving to the first record while on it gives
    // false, just as a step past the end does.
    EXPECT_FALSE(c.movePrevious());
    EXPECT_FALSE(c.moveFirst());
    for (std::size_t i = 1; i < n; ++i) {
        EXPECT_TRUE(c.moveNext()) << i;
        EXPECT_EQ(c.values(), expected[i]);
    }
    EXPECT_FALSE(c.moveNext());
    EXPECT_FALSE(c.moveLast());
    EXPECT_EQ(c.moveError(), "");
    EXPECT_EQ(c.values(), expected.back());
    // Starts at the record before the last: with five records i runs 3, 2, 1, 0, and with one
    // record the loop is skipped.
    for (std::size_t i = n - 1; i-- > 0;) {
        EXPECT_TRUE(c.movePrevious()) << i;
        EXPECT_EQ(c.values(), expected[i]);
    }
    // With a single record the first is also the last, and both moves would rightly return false.
    if (n > 1) {
        EXPECT_TRUE(c.moveLast());
        EXPECT_EQ(c.values(), expected.back());
        EXPECT_TRUE(c.moveFirst());
        EXPECT_EQ(c.values(), expected.front());
    }
}

const char* const kText = "Number TEXT, Name TEXT, MiniText TEXT, Boss TEXT, Date TEXT";

std::string times(int count, const std::string& piece) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}
// «𝄞» is one character of four bytes in UTF-8.
const std::string kClef = "𝄞";

struct TableCase {
    const char* name;
    const char* columns;
    std::vector<std::string> rows;  // in the order shown
    // Values stand in the order Number, Name, MiniText, Boss, Date, whatever the order of the
    // columns in the table.
    std::vector<Record> shown;      // what the labels show, record by record
    const char* failure = nullptr;  // part of the message when the table cannot be read
    // The name under which the table is made. The control looks for AllDocument, so making "Other"
    // leaves it without its table.
    const char* table = "AllDocument";
};

const TableCase kCases[] = {
    {"records_in_order_with_empty_fields_and_dates",
     kText,
     {"'Б', 'Второй', 'т', NULL, '1993-04-26'", "'А', 'Первый', 'т', 'Бердин Г.М.', NULL",
      "'В', 'Третий', '', '', '1997-09-24 00:00:00'",
      "'Г', 'Четвёртый', NULL, 'Цапков', '1996-10-30 13:45'",
      "'Д', 'Пятый', 'т', 'x', '30.10.1996'"},
     {{"Б", "Второй", "т", "", "26.04.1993"},
      {"А", "Первый", "т", "Бердин Г.М.", ""},
      {"В", "Третий", "", "", "24.09.1997"},
      {"Г", "Четвёртый", "", "Цапков", "1996-10-30 13:45"},
      {"Д", "Пятый", "т", "x", "30.10.1996"}}},
    {"one_record",
     kText,
     {"'Т-21', 'И', 'т', 'Ц', '1996-10-30'"},
     {{"Т-21", "И", "т", "Ц", "30.10.1996"}}},
    {"empty_table", kText, {}, {}},
    // A label is given at most 4096 characters of a field, and a mark where the field
    // goes on; never a part of a character.
    {"fields_longer_than_a_label_shows",
     kText,
     {"'" + times(4096, "x") + "', '" + times(4097, "я") + "', '" + times(4095, "x") + kClef +
          "y', '" + times(4096, "x") + kClef + "', '" + times(5000, kClef) + "'",
      "'Б', 'н', 'т', NULL, '1993-04-26'"},
     {{times(4096, "x"), times(4096, "я") + "…", times(4095, "x") + kClef + "…",
       times(4096, "x") + "…", times(4096, kClef) + "…"},
      {"Б", "н", "т", "", "26.04.1993"}}},
    {"date_and_timestamp_fields",
     "Number TEXT, Name TEXT, MiniText TEXT, Boss DATE, Date TIMESTAMP",
     {"'1', 'н', 'т', '1993-04-26', '1997-09-24 00:00:00'",
      "'2', 'н', 'т', NULL, '1997-09-24 13:45:00'"},
     {{"1", "н", "т", "26.04.1993", "24.09.1997"}, {"2", "н", "т", "", "1997-09-24 13:45:00"}}},
    {"fields_in_another_order_and_letter_case",
     "date TEXT, BOSS TEXT, minitext TEXT, Name TEXT, NUMBER TEXT",
     {"'1995-04-24', 'Б', 'М', 'Н', 'Ч'"},
     {{"Ч", "Н", "М", "Б", "24.04.1995"}}},
    {"missing_field",
     "Number TEXT, Name TEXT, MiniText TEXT, Date TEXT",
     {"'А', 'н', 'т', NULL"},
     {},
     "нет поля «Boss»"},
    {"missing_table",
     kText,
     {"'А', 'н', 'т', NULL, NULL"},
     {},
     "нет таблицы «AllDocument»",
     "Other"},
};

// GoogleTest finds this by argument type, which is why it sits in the namespace of TableCase;
// failures then name the case instead of dumping its bytes.
void PrintTo(const TableCase& c, std::ostream* os) {
    *os << c.name;
}

class DataControl : public ::testing::TestWithParam<std::tuple<std::string, TableCase>> {};

TEST_P(DataControl, ShowsTheTableInItsOrderOrSaysWhyNot) {
    const auto& [engineName, c] = GetParam();
    auto engine = engineNamed(engineName);
    engine->make(c.table, c.columns, c.rows);
    std::string error;
    auto cursor = engine->open(error);
    if (c.failure) {
        EXPECT_EQ(cursor, nullptr);
        EXPECT_NE(error.find(c.failure), std::string::npos) << error;
        for (const std::string& name : engine->names()) {
            EXPECT_NE(error.find(name), std::string::npos) << error;
        }
        // The message must consist of characters that Windows-1251 can hold, also where it passes
        // on text from the engine.
        EXPECT_TRUE(testing::fitsWindows1251(error)) << error;
        return;
    }
    ASSERT_NE(cursor, nullptr) << error;
    walk(*cursor, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Engines, DataControl,
                         ::testing::Combine(::testing::Values("sqlite", "postgresql", "pgbouncer"),
                                            ::testing::ValuesIn(kCases)),
                         [](const auto& info) {
                             return std::get<0>(info.param) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace normodoc
