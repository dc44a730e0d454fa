// The SQLite data control engine on small databases made here, and on the shipped one.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <set>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "app/qt_services.h"
#include "reference/catalogue.h"
#include "storage/sqlite_database.h"
#include "support/directory_state.h"
#include "support/fakes.h"
#include "support/open_table.h"
#include "support/sqlite_files.h"
#include "view/main_view.h"

namespace normodoc {
namespace {

using testing::kDocumentTable;
using testing::runSql;

struct Dir {
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    std::unique_ptr<RecordCursor> open(std::string& error) {
        SqliteDatabase db{QDir(dir.path())};
        return testing::openDocuments(db, error);
    }
};

std::string numberOf(const RecordCursor& c) {
    const auto v = c.values();
    return v.empty() ? std::string() : v[0];
}

TEST(SqliteData, MovesThroughTheTableInItsOrderAndStopsAtTheEnds) {
    Dir d;
    runSql(
        d.path("document.mdb"),  // any letter case
        {kDocumentTable, "INSERT INTO AllDocument VALUES ('Б', 'Второй', 'т', NULL, '1993-04-26')",
         "INSERT INTO AllDocument VALUES ('А', 'Первый', 'т', 'Бердин Г.М.', NULL)",
         "INSERT INTO AllDocument VALUES ('В', 'Третий', 'т', '', '1997-09-24 00:00:00')"});
    std::string error;
    auto c = d.open(error);
    ASSERT_NE(c, nullptr) << error;
    EXPECT_EQ(c->values(), (std::vector<std::string>{"Б", "Второй", "т", "", "26.04.1993"}));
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

// Whatever the engine stores in a field, the bound label shows it as the user reads it.
TEST(SqliteData, ShowsEachKindOfStoredValueAsText) {
    struct Row {
        std::string stored;
        std::string shown;
    };
    std::string longBlob = "x'", manyYa;
    for (int i = 0; i < 10'000; ++i) longBlob += "d18f";  // «я» in UTF-8
    for (int i = 0; i < 4096; ++i) manyYa += "я";
    const std::vector<Row> rows = {
        {"42", "42"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"1.5", "1.5"},
        {"100.0", "100"},
        {"1e20", "1e+20"},
        {"0.1", "0.1"},
        {"x'd0b0d0b1'", "аб"},  // a blob of UTF-8
        {"x''", ""},
        {"NULL", ""},
        {"''", ""},
        {"'  Т-21 '", "  Т-21 "},
        {"'2004-02-29'", "29.02.2004"},
        {"'2003-02-29'", "2003-02-29"},  // no such day: shown as stored
        {"'1997-09-24T00:00:00.000'", "24.09.1997"},
        {"'1997-09-24 12:30:00'", "1997-09-24 12:30:00"},
        // A blob longer than a label could show: its first 4096 characters and the mark.
        {longBlob + "'", manyYa + "…"},
    };
    Dir d;
    // Columns without a declared type keep each value in the kind it was written in.
    QStringList sql{"CREATE TABLE AllDocument (Number, Name, MiniText, Boss, Date)"};
    for (const Row& row : rows) {
        sql << QStringLiteral("INSERT INTO AllDocument VALUES ('', '', '', '', %1)")
                   .arg(QString::fromStdString(row.stored));
    }
    runSql(d.path("DOCUMENT.MDB"), sql);
    std::string error;
    auto c = d.open(error);
    ASSERT_NE(c, nullptr) << error;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            ASSERT_TRUE(c->moveNext()) << rows[i].stored.substr(0, 40);
        }
        EXPECT_EQ(c->values().at(4), rows[i].shown) << rows[i].stored.substr(0, 40);
    }
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// A field is shown from its first 4096 characters, with the mark where it goes on,
// whichever encoding the file keeps its texts in: each character whole, however many
// bytes or UTF-16 units it takes, and as far into the field as the cut lies.
TEST(SqliteData, ShowsTheStartOfALongFieldInEveryEncodingOfTheFile) {
    struct Case {
        std::string stored;  // an SQL literal
        std::string shown;
    };
    const std::string clef = "𝄞";  // four bytes of UTF-8, two UTF-16 units
    const std::vector<Case> cases = {
        {"'Кратко.'", "Кратко."},
        {"'1993-04-26'", "26.04.1993"},
        {"'" + repeated("я", 4096) + "'", repeated("я", 4096)},
        {"'" + repeated("я", 4097) + "'", repeated("я", 4096) + "…"},
        {"'" + repeated(clef, 20'000) + "'", repeated(clef, 4096) + "…"},
        {"'" + repeated("a", 4095) + clef + clef + repeated("b", 20'000) + "'",
         repeated("a", 4095) + clef + "…"},
        {"'" + repeated("щ", 4000) + repeated("w", 100'000) + "'",
         repeated("щ", 4000) + repeated("w", 96) + "…"},
        {"x'" + repeated("d18f", 10'000) + "'", repeated("я", 4096) + "…"},  // a blob
    };
    for (const char* encoding : {"UTF-8", "UTF-16le", "UTF-16be"}) {
        SCOPED_TRACE(encoding);
        Dir d;
        QStringList sql{QStringLiteral("PRAGMA encoding = '%1'").arg(QLatin1String(encoding)),
                        kDocumentTable};
        for (const Case& c : cases) {
            sql << QStringLiteral("INSERT INTO AllDocument VALUES ('Н', 'И', %1, NULL, 'к')")
                       .arg(QString::fromStdString(c.stored));
        }
        runSql(d.path("DOCUMENT.MDB"), sql);
        std::string error;
        auto c = d.open(error);
        ASSERT_NE(c, nullptr) << error;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            if (i > 0) ASSERT_TRUE(c->moveNext());
            const std::vector<std::string> values = c->values();
            ASSERT_EQ(values.size(), 5u);
            EXPECT_TRUE(values[2] == cases[i].shown)
                << cases[i].stored.substr(0, 20) << ": " << values[2].size() << " bytes";
            EXPECT_EQ(values[4], "к");
        }
    }
}

// Text that is not UTF-8 shows as SQLite decodes it, even where its characters, as
// SQLite counts them, run past what a short field takes: a byte from 0xC0 on with the
// continuation bytes after it is one character (here U+FFFD).
TEST(SqliteData, ShowsTextThatIsNotUtf8AsSqliteDecodesIt) {
    struct Case {
        std::string hex;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"cff0e8e2e5f2", repeated("\uFFFD", 6)},  // «Привет» in Windows-1251
        {"c0" + repeated("80", 20'000) + repeated("62", 5000),
         "\uFFFD" + repeated("b", 4095) + "…"},
        {repeated("62", 4000) + "c0" + repeated("80", 30'000) + repeated("62", 200),
         repeated("b", 4000) + "\uFFFD" + repeated("b", 95) + "…"},
    };
    Dir d;
    QStringList sql{kDocumentTable};
    for (const Case& c : cases) {
        sql << QStringLiteral(
                   "INSERT INTO AllDocument VALUES ('', '', CAST(x'%1' AS TEXT), '', '')")
                   .arg(QString::fromStdString(c.hex));
    }
    runSql(d.path("DOCUMENT.MDB"), sql);
    std::string error;
    auto c = d.open(error);
    ASSERT_NE(c, nullptr) << error;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (i > 0) ASSERT_TRUE(c->moveNext());
        EXPECT_TRUE(c->values().at(2) == cases[i].shown)
            << cases[i].hex.substr(0, 20) << ": " << c->values().at(2).size() << " bytes";
    }
}

// A table that SQLite cannot read in place (a virtual one), or only by names that need
// quoting, shows the start of a long field as any other.
TEST(SqliteData, ShowsTheStartOfALongFieldInEveryKindOfTable) {
    struct Case {
        const char* kind;
        QString create, insert;  // the long field's value is %1
        std::string table;
        std::vector<std::string> fields;
    };
    const std::vector<Case> cases = {
        {"names to quote",
         QStringLiteral("CREATE TABLE [Все \"Документы\"] (Number, [Мини Text], Boss)"),
         QStringLiteral("INSERT INTO [Все \"Документы\"] VALUES ('Н-1', '%1', 'Бердин')"),
         "Все \"Документы\"",
         {"number", "Мини TEXT", "Boss"}},
#ifndef _WIN32  // the Windows build's SQLite has no full-text tables
        {"a virtual table",
         QStringLiteral("CREATE VIRTUAL TABLE t USING fts4(Number, Long, Boss)"),
         QStringLiteral("INSERT INTO t VALUES ('Н-1', '%1', 'Бердин')"),
         "t",
         {"Number", "Long", "Boss"}},
#endif
    };
    const std::string many = repeated("ж", 5000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Dir d;
        runSql(d.path("DOCUMENT.MDB"), {c.create, c.insert.arg(QString::fromStdString(many))});
        SqliteDatabase db{QDir(d.dir.path())};
        OpenResult result = db.open("DOCUMENT.MDB", c.table, c.fields);
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result.takeCursor()->values(),
                  (std::vector<std::string>{"Н-1", repeated("ж", 4096) + "…", "Бердин"}));
    }
}

TEST(SqliteData, EmptyTableShowsNothingAndDoesNotMove) {
    Dir d;
    runSql(d.path("DOCUMENT.MDB"), {kDocumentTable});
    std::string error;
    auto c = d.open(error);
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
    EXPECT_EQ(c->values(), (std::vector<std::string>{
                               "ЦРБ/162", "Правила технической эксплуатации железных дорог РФ",
                               c->values()[2], "Бердин Г.М.", "26.04.1993"}));
    std::vector<std::string> numbers;
    do {
        numbers.push_back(numberOf(*c));
        EXPECT_FALSE(c->values()[2].empty()) << numberOf(*c);
    } while (c->moveNext());
    const std::set<std::string> distinct(numbers.begin(), numbers.end());
    EXPECT_EQ(distinct.size(), numbers.size());
    std::set<std::string> catalogued;
    for (const Listing& listing : catalogueListings()) {
        for (std::string_view line : listing.lines) catalogued.emplace(*recordNumberOfLine(line));
    }
    EXPECT_EQ(distinct, catalogued);
    // Instructions first, the telegrams of the rest last.
    EXPECT_EQ(numbers[10], "Т-21");
    EXPECT_EQ(numbers.back(), "ТР-3");
}

TEST(SqliteData, ABrowsingSessionLeavesTheFileAsItWas) {
    Dir d;
    ASSERT_TRUE(QFile::copy(QStringLiteral(NORMODOC_BUILD_DATA_DIR "/DOCUMENT.MDB"),
                            d.path("DOCUMENT.MDB")));
    const auto before = testing::directoryState(d.dir.path());
    {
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
        EXPECT_EQ(f.NumLab.caption(), "ЦРБ/162");
        EXPECT_TRUE(messages.shown.empty());
    }
    EXPECT_EQ(testing::directoryState(d.dir.path()), before);
}

}  // namespace
}  // namespace normodoc

namespace normodoc {
namespace {

// A database file missing at start: its box waits for the window and comes over it,
// naming the folder that was looked in.
TEST(SqliteMissing, TheBoxComesOverTheShownWindowAndNamesTheFolder) {
    QTemporaryDir empty;
    QtMessageBox messages;
    testing::Doubles d;
    SqliteDatabase database{QDir(empty.path())};
    // A box raised before the window would block here: closed and noted. One that comes
    // once the window is up, however slowly, is left to the look below.
    bool early = false;
    bool windowUp = false;
    QTimer::singleShot(100, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && !windowUp) {
                early = true;
                box->accept();
            }
        }
    });
    messages.holdUntilShown();
    Services services = d.services(nullptr, &database);
    MainForm form({services.help, messages, services.random, services.clock, services.screen,
                   services.app, services.database});
    MainView view(form);
    messages.setWindow(&view);
    form.Form_Load();
    EXPECT_FALSE(early) << "a box before the window";
    view.show();
    windowUp = true;
    QString text;
    bool windowShown = false;
    // The box is modal: looked for from a timer, which runs in its loop as well, until
    // it comes (once the window has been drawn, however long that takes).
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                text = box->text();
                windowShown = view.isVisible() && box->parentWidget() == &view;
                box->accept();
                look.stop();
            }
        }
    });
    look.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty(); }, 10000));
    EXPECT_TRUE(windowShown);
    EXPECT_EQ(text, QStringLiteral("Не удаётся открыть базу данных «DOCUMENT.MDB»: файл не найден "
                                   "в папке программы «%1».")
                        .arg(QDir::toNativeSeparators(empty.path())));
}

}  // namespace
}  // namespace normodoc
