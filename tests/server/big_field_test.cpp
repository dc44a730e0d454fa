// Records whose fields hold megabytes, in the whole window over both engines (the file
// and the throwaway cluster): moving onto one keeps the window going, as the tests'
// loop watch measures, and the labels show the start of the field with the mark that
// it goes on. The tables are made once per engine and test run; the file's has a record
// of 200 MB besides, whose field the server would take minutes to store.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "look/look.h"
#include "server/cluster.h"
#include "storage/postgres_database.h"
#include "storage/sqlite_database.h"
#include "support/fakes.h"
#include "support/loop_watch.h"
#include "view/main_view.h"
#include "view/network_wait.h"
#include "view/widgets.h"

namespace normodoc {
namespace {

using namespace std::chrono_literals;
using testing::Cluster;

// What a user sees of a field longer than the labels can show: its first 4096
// characters and an ellipsis.
constexpr int kShownCharacters = 4096;
const std::string kMark = "…";

// Numbered Cyrillic words, `bytes` bytes of UTF-8 in all (the last word may be cut).
std::string wordsOfSize(std::size_t bytes) {
    std::string text;
    text.reserve(bytes + 32);
    for (int i = 1; text.size() < bytes; ++i) text += "слово" + std::to_string(i) + " ";
    text.resize(bytes);
    return text;
}

// `bytes` of the numbered words, from 10 MB on the first 10 MB again and again: the
// same start, made in a fraction of the time.
std::string fieldOfSize(std::size_t bytes) {
    constexpr std::size_t kUnique = 10'000'000;
    if (bytes <= kUnique) return wordsOfSize(bytes);
    const std::string block = wordsOfSize(kUnique);
    std::string text;
    text.reserve(bytes);
    while (text.size() < bytes) text.append(block, 0, std::min(block.size(), bytes - text.size()));
    return text;
}

struct BigRecord {
    const char* name;  // for the figures
    std::size_t bytes;
};
using BigRecords = std::vector<BigRecord>;
const BigRecords kBig = {{"1 MB", 1'000'000}, {"10 MB", 10'000'000}, {"50 MB", 50'000'000}};
const BigRecords kBigInTheFile = {
    {"1 MB", 1'000'000}, {"10 MB", 10'000'000}, {"50 MB", 50'000'000}, {"200 MB", 200'000'000}};

// The table: a short record before each big one, whose summary (MiniText) holds the
// words; the 1 MB record's number begins as a catalogued document's («ЦРБ/162») and
// goes on.
struct Row {
    std::string number, name, summary;
};
std::vector<Row> tableRows(const BigRecords& bigs) {
    std::vector<Row> rows;
    for (const BigRecord& big : bigs) {
        rows.push_back({"К-" + std::to_string(rows.size()), "Короткая запись", "Кратко."});
        const std::string words = fieldOfSize(big.bytes);
        rows.push_back({big.bytes == 1'000'000 ? "ЦРБ/162 " + words.substr(0, 20'000) : "Б-1",
                        "Большая запись", words});
    }
    return rows;
}

// The window in browse mode over `database`, shown on the offscreen screen.
struct BrowsingWindow {
    explicit BrowsingWindow(Database& database)
        : form(doubles.services(nullptr, &database)), view(form) {
        form.Form_Load();
        view.show();
        form.userSelect(form.Option10);
        summary = view.findChild<LabelWidget*>(QStringLiteral("TextLab"));
    }
    testing::Doubles doubles;
    MainForm form;
    MainView view;
    LabelWidget* summary = nullptr;
};

using Micros = std::chrono::microseconds;

// Per big record and move onto it, the labels painted: the longest block of the event
// loop, and the time of the move itself, finer than the loop watch's tick.
struct Moves {
    std::vector<std::chrono::milliseconds> blocks;
    std::vector<Micros> times;
};

// Moves through the whole table `rounds` times.
std::vector<Moves> movesOnto(BrowsingWindow& w, std::size_t bigs, int rounds) {
    std::vector<Moves> moves(bigs);
    testing::LoopWatch watch;
    for (int round = 0; round < rounds; ++round) {
        w.form.userDataMove(w.form.Data1, DataMove::First);
        for (std::size_t i = 0; i < bigs; ++i) {
            if (i > 0) w.form.userDataMove(w.form.Data1, DataMove::Next);  // the short record
            QApplication::processEvents();
            watch.reset();
            const auto start = std::chrono::steady_clock::now();
            w.form.userDataMove(w.form.Data1, DataMove::Next);
            w.view.repaint();
            moves[i].times.push_back(
                std::chrono::duration_cast<Micros>(std::chrono::steady_clock::now() - start));
            moves[i].blocks.push_back(watch.longestBlock());
        }
    }
    return moves;
}

template <typename Duration>
Duration median(std::vector<Duration> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The figures, and what the user relies on: the window is never held anywhere near
// the half second a 50 MB field took (a bound that a loaded machine and the sanitizer
// build keep well within), and the labels show the start of each big field and the
// mark after it.
void checkBrowsing(const char* engine, Database& database, const BigRecords& bigs) {
    BrowsingWindow w(database);
    ASSERT_EQ(w.form.NumLab.caption(), "К-0")
        << (w.doubles.messages.shown.empty() ? "" : w.doubles.messages.shown[0].text);
    const auto moves = movesOnto(w, bigs.size(), 3);
    for (std::size_t i = 0; i < bigs.size(); ++i) {
        const auto& blocks = moves[i].blocks;
        const auto longest = *std::max_element(blocks.begin(), blocks.end());
        std::printf(
            "[ figures  ] %s: moving onto a record with a %s field, longest block of the "
            "event loop: median %lld ms, at most %lld ms of %zu moves; the move itself: "
            "median %.1f ms\n",
            engine, bigs[i].name, static_cast<long long>(median(blocks).count()),
            static_cast<long long>(longest.count()), blocks.size(),
            static_cast<double>(median(moves[i].times).count()) / 1000);
        EXPECT_LT(median(blocks), 100ms) << bigs[i].name;
        EXPECT_LT(longest, 250ms) << bigs[i].name;
    }
    EXPECT_TRUE(w.doubles.messages.shown.empty()) << w.doubles.messages.shown.front().text;

    // On the last big record now: every label shows its whole short field, the summary
    // its first characters (the same in every big field) and the mark.
    const std::string words = wordsOfSize(100'000);
    EXPECT_EQ(w.form.NumLab.caption(), "Б-1");
    EXPECT_EQ(w.form.NameLab.caption(), "Большая запись");
    // (Compared whole, told by their sizes: a failure would print megabytes.)
    const std::string& summary = w.form.TextLab.caption();
    const std::string start =
        QString::fromStdString(words).left(kShownCharacters).toStdString();  // all in the BMP
    EXPECT_TRUE(summary == start + kMark)
        << summary.size() << " bytes, ending «" << summary.substr(summary.size() - 30) << "»";
    ASSERT_NE(w.summary, nullptr);
    const QStringList lines = w.summary->lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("слово1 слово2 слово3")))
        << lines.front().toStdString();

    // The 1 MB record's number is cut too, and so names no document: «Вывод» finds
    // nothing, as it did with the whole number.
    w.form.userDataMove(w.form.Data1, DataMove::First);
    w.form.userDataMove(w.form.Data1, DataMove::Next);
    const std::string number = w.form.NumLab.caption();
    EXPECT_TRUE(number.starts_with("ЦРБ/162 слово1 слово2")) << number.substr(0, 40);
    EXPECT_TRUE(number.ends_with(kMark)) << number.size() << " bytes";
    w.doubles.messages.shown.clear();
    w.form.userKeyPress(w.form.Option13, MainForm::EnterKey);
    EXPECT_TRUE(w.doubles.help.requests.empty());
    ASSERT_EQ(w.doubles.messages.shown.size(), 1u);
    EXPECT_EQ(w.doubles.messages.shown[0].title, "ОШИБКА");
    // A short record shows whole, without a mark.
    w.form.userDataMove(w.form.Data1, DataMove::Previous);
    EXPECT_EQ(w.form.TextLab.caption(), "Кратко.");
}

TEST(BigFields, TheFileShowsTheirStartAndNeverHoldsTheWindow) {
    QTemporaryDir dir;
    const std::string path =
        QDir(dir.path()).filePath(QStringLiteral("DOCUMENT.MDB")).toStdString();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE AllDocument (Number TEXT, Name TEXT, MiniText TEXT, "
                           "Boss TEXT, Date TEXT)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "INSERT INTO AllDocument (Number, Name, MiniText) VALUES (?, ?, ?)",
                           -1, &insert, nullptr),
        SQLITE_OK);
    for (const Row& row : tableRows(kBigInTheFile)) {
        int column = 0;
        for (const std::string* text : {&row.number, &row.name, &row.summary}) {
            sqlite3_bind_text(insert, ++column, text->data(), static_cast<int>(text->size()),
                              SQLITE_STATIC);
        }
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    SqliteDatabase database{QDir(dir.path())};
    checkBrowsing("file", database, kBigInTheFile);
}

TEST(BigFields, TheServerShowsTheirStartAndNeverHoldsTheWindow) {
    Cluster& cluster = Cluster::get();
    ASSERT_TRUE(cluster.up());
    const std::string schema = cluster.newSchema();
    const std::string table = schema + ".AllDocument";
    cluster.exec("CREATE TABLE " + table +
                 " (Position integer PRIMARY KEY, Number text, Name text, MiniText text, "
                 "Boss text, Date date); GRANT SELECT ON " +
                 table + " TO normodoc_reader");
    int position = 0;
    for (const Row& row : tableRows(kBig)) {
        cluster.exec("INSERT INTO " + table + " (Position, Number, Name, MiniText) VALUES (" +
                     std::to_string(position += 10) + ", '" + row.number + "', '" + row.name +
                     "', '" + row.summary + "')");
    }
    QtNetworkWait wait;
    PostgresDatabase database(
        cluster.reader("host=127.0.0.1 options='-c search_path=" + schema + "'"), wait);
    checkBrowsing("server", database, kBig);
}

}  // namespace
}  // namespace normodoc

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    normodoc::applyApplicationLook(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
