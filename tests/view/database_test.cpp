// The SQLite data control engine on small databases made here, and on the shipped one.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <set>

#include "qt/sqlite_database.h"
#include "reference/catalogue.h"
#include "support/fakes.h"

namespace normodoc {
namespace {

// The order here fixes the indexes used below: values()[0] is the number, [2] the text and [4] the
// date.
const std::vector<std::string> kFields = {"Number", "Name", "MiniText", "Boss", "Date"};

// Runs SQL statements on a new database file.
void makeDatabase(const QString& path, const QStringList& statements) {
    // Qt keeps connections in one registry by name, and adding a name already there replaces the
    // old connection. A fresh UUID keeps each call apart from the others.
    const QString connection = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        for (const QString& sql : statements) {
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        }
        db.close();
    }
    // The inner block has ended by now, so the database handle and its queries are gone. Removing
    // the connection while they lived would make Qt warn that it is still in use.
    QSqlDatabase::removeDatabase(connection);
}

// Dates are plain text, so a test can store them in different forms, and there is no key or index
// to suggest another row order.
const QString kTable = QStringLiteral(
    "CREATE TABLE AllDocument (Number TEXT, Name TEXT, MiniText TEXT, Boss TEXT, Date TEXT)");

// Owns the temporary directory, which is deleted with it. The tests declare it before the cursor,
// so the cursor is destroyed first.
struct Dir {
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList entries() const {
        // Hidden entries are listed too, so that anything left beside the database is noticed.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    std::unique_ptr<RecordCursor> open(std::string& error) {
        // This object ends with the call, so the cursor handed back has to work without it.
        SqliteDatabase db{QDir(dir.path())};
        OpenResult result = db.open("DOCUMENT.MDB", "AllDocument", kFields);
        error = result.error();
        return result.takeCursor();
    }
};

// A cursor over an empty table has no values at all, hence the check before taking the first.
std::string numberOf(const RecordCursor& c) {
    const auto v = c.values();
    return v.empty() ? std::string() : v[0];
}

QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

TEST(SqliteData, MovesThroughTheTableInItsOrderAndStopsAtTheEnds) {
    Dir d;
    // The rows go in as Б, А, В, so a cursor sorted by number would start at А and fail. NULL must
    // read as an empty string, and both date forms must come out as day.month.year.
    makeDatabase(
        d.path("document.mdb"),  // any letter case
        {kTable, "INSERT INTO AllDocument VALUES ('Б', 'Второй', 'т', NULL, '1993-04-26')",
         "INSERT INTO AllDocument VALUES ('А', 'Первый', 'т', 'Бердин Г.М.', NULL)",
         "INSERT INTO AllDocument VALUES ('В', 'Третий', 'т', '', '1997-09-24 00:00:00')"});
    std::string error;
    auto c = d.open(error);
    ASSERT_NE(c, nullptr) << error;
    EXPECT_EQ(c->values(), (std::vector<std::string>{"Б", "Второй", "т", "", "26.04.1993"}));
    // A refused move must also keep the position: the moveNext below has to land on А, the second
    // row.
    EXPECT_FALSE(c->movePrevious());
    EXPECT_FALSE(c->moveFirst());  // already there
    EXPECT_TRUE(c->moveNext());
    EXPECT_EQ(c->values(), (std::vector<std::string>{"А", "Первый", "т", "Бердин Г.М.", ""}));
    EXPECT_TRUE(c->moveNext());
    EXPECT_EQ(c->values()[4], "24.09.1997");
    EXPECT_FALSE(c->moveNext());
    EXPECT_EQ(numberOf(*c), "В");
    EXPECT_TRUE(c->movePrevious());
    EXPECT_EQ(numberOf(*c), "А");
    EXPECT_TRUE(c->moveLast());
    EXPECT_EQ(numberOf(*c), "В");
    EXPECT_FALSE(c->moveLast());
    EXPECT_TRUE(c->moveFirst());
    EXPECT_EQ(numberOf(*c), "Б");
}

TEST(SqliteData, EmptyTableShowsNothingAndDoesNotMove) {
    Dir d;
    makeDatabase(d.path("DOCUMENT.MDB"), {kTable});
    std::string error;
    auto c = d.open(error);
    // An empty table still opens successfully. It gives a cursor whose values are an empty vector,
    // not five blank strings.
    ASSERT_NE(c, nullptr) << error;
    EXPECT_TRUE(c->values().empty());
    EXPECT_FALSE(c->moveNext());
    EXPECT_FALSE(c->moveLast());
    EXPECT_FALSE(c->movePrevious());
}

TEST(SqliteData, ShippedDatabaseHoldsEveryCatalogueDocumentOnce) {
    Dir d;
    ASSERT_TRUE(QFile::copy(QStringLiteral(NORMODOC_BUILD_DATA_DIR "/DOCUMENT.MDB"),
                            d.path("DOCUMENT.MDB")));
    std::string error;
    auto c = d.open(error);
    ASSERT_NE(c, nullptr) << error;
    // The text is compared with itself, which leaves it out of this check; the loop below requires
    // it to be non-empty in every record.
    EXPECT_EQ(c->values(), (std::vector<std::string>{
                               "ЦРБ/162", "Правила технической эксплуатации железных дорог РФ",
                               c->values()[2], "Бердин Г.М.", "26.04.1993"}));
    std::vector<std::string> numbers;
    // The cursor already stands on the first record after opening, so the body runs before the
    // first move.
    do {
        numbers.push_back(numberOf(*c));
        EXPECT_FALSE(c->values()[2].empty()) << numberOf(*c);
    } while (c->moveNext());
    const std::set<std::string> distinct(numbers.begin(), numbers.end());
    // A repeated number would make the set smaller than the list.
    EXPECT_EQ(distinct.size(), numbers.size());
    std::set<std::string> catalogued;
    for (const Listing& listing : catalogueListings()) {
        for (std::string_view line : listing.lines) catalogued.emplace(*recordNumberOfLine(line));
    }
    // Equality works both ways: a record absent from the catalogue fails, and so does a catalogue
    // line without a record.
    EXPECT_EQ(distinct, catalogued);
    // Instructions first, the telegrams of the rest last.
    EXPECT_EQ(numbers[10], "Т-21");
    EXPECT_EQ(numbers.back(), "ТР-3");
}

TEST(SqliteData, ABrowsingSessionLeavesTheFileAsItWas) {
    Dir d;
    ASSERT_TRUE(QFile::copy(QStringLiteral(NORMODOC_BUILD_DATA_DIR "/DOCUMENT.MDB"),
                            d.path("DOCUMENT.MDB")));
    const QByteArray bytes = digest(d.path("DOCUMENT.MDB"));
    {
        // The block ends the session before the file is examined, so a write made while the form
        // or the database closes is caught as well.
        testing::Doubles doubles;
        SqliteDatabase database{QDir(d.dir.path())};
        MainForm f(doubles.services(nullptr, &database));
        auto& help = doubles.help;
        auto& messages = doubles.messages;
        f.Form_Load();
        f.userSelect(f.Option10);
        EXPECT_EQ(f.NumLab.caption(), "ЦРБ/162");
        for (int i = 0; i < 20; ++i) f.userDataMove(f.Data1, DataMove::Next);
        f.userDataMove(f.Data1, DataMove::Last);
        EXPECT_EQ(f.NumLab.caption(), "ТР-3");
        f.userKeyPress(f.Option13, MainForm::EnterKey);
        EXPECT_EQ(help.requests.back().context, 620);
        f.userDataMove(f.Data1, DataMove::Previous);
        f.userSelect(f.Option14);
        f.NumLab.setCaption("ЦРБ/176");  // what a list selection does
        f.userSelect(f.Option13);
        // The first record is shown again, not the ЦРБ/176 put in the caption by hand or the
        // record reached by the moves.
        EXPECT_EQ(f.NumLab.caption(), "ЦРБ/162");
        EXPECT_TRUE(messages.shown.empty());
    }
    EXPECT_EQ(digest(d.path("DOCUMENT.MDB")), bytes);
    // Equal bytes alone would not reveal a journal or other side file, so the directory must also
    // hold just the database.
    EXPECT_EQ(d.entries(), QStringList{"DOCUMENT.MDB"});
}

}  // namespace
}  // namespace normodoc
