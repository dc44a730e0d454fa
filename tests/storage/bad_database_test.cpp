// The SQLite engine on bad database files: each is refused at once with its own reason,
// or read, and none of them has a file created or changed beside it; a file that another
// program holds for a commit is waited out.
#include <gtest/gtest.h>
#include <sqlite3.h>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include "storage/sqlite_database.h"
#include "support/directory_state.h"
#include "support/fakes.h"
#include "support/sqlite_files.h"
#include "support/windows1251.h"
#include "support/windows_files.h"

namespace normodoc {
namespace {

using testing::Locker;
using testing::makeDocuments;
using testing::runSql;

const std::vector<std::string> kFields = {"Number", "Name", "MiniText", "Boss", "Date"};
const std::string kCannotOpen = "Не удаётся открыть базу данных «DOCUMENT.MDB»: ";
const std::string kCannotRead = "Не удаётся прочитать запись базы данных «DOCUMENT.MDB»: ";

// A data directory with whatever a case puts there, and anything the case keeps alive
// while the file is opened (a program holding a lock, or holding the file unshared).
struct Scene {
    QTemporaryDir root;
    QString dataDir = root.filePath(QStringLiteral("data"));
    QString file = dataDir + QStringLiteral("/DOCUMENT.MDB");
    std::unique_ptr<Locker> locker;
    std::shared_ptr<void> held;

    Scene() { QDir().mkpath(dataDir); }
    QString elsewhere(const QString& name) const { return root.filePath(name); }
    void write(const QByteArray& bytes, const QString& path = {}) const {
        QFile f(path.isEmpty() ? file : path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& path = {}) const {
        QFile f(path.isEmpty() ? file : path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

struct Opened {
    std::unique_ptr<RecordCursor> cursor;
    std::string error;
    double ms = 0;
};

Opened openIn(const QString& dataDir) {
    SqliteDatabase database{QDir(dataDir)};
    const auto start = std::chrono::steady_clock::now();
    OpenResult result = database.open("DOCUMENT.MDB", "AllDocument", kFields);
    Opened out;
    out.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    out.error = result.error();
    out.cursor = result.takeCursor();
    return out;
}

QByteArray pngBytes() {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The file as a program leaves it that was killed in the middle of a transaction: a
// copy of the database and its journal taken while the transaction had written both.
void makeHotJournal(Scene& s) {
    const QString live = s.elsewhere(QStringLiteral("live.db"));
    makeDocuments(live, 3000);
    const QString connection = QStringLiteral("hot-journal");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(live);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA cache_size = 2")));
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE AllDocument SET MiniText = Name || MiniText")));
        ASSERT_GT(QFileInfo(live + QStringLiteral("-journal")).size(), 0);
        ASSERT_TRUE(QFile::copy(live, s.file));
        ASSERT_TRUE(
            QFile::copy(live + QStringLiteral("-journal"), s.file + QStringLiteral("-journal")));
        ASSERT_TRUE(q.exec(QStringLiteral("ROLLBACK")));
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// A file in write-ahead-log mode, with `uncheckpointed` records in its -wal file, as a
// program leaves it that has it open or was killed (a copy taken while it was open).
void makeWal(Scene& s, int uncheckpointed) {
    const QString live = s.elsewhere(QStringLiteral("live.db"));
    makeDocuments(live, 5, 60, {QStringLiteral("PRAGMA journal_mode = WAL")});
    const QString connection = QStringLiteral("wal");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(live);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
        for (int i = 0; i < uncheckpointed; ++i) {
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO AllDocument (Number) VALUES ('Н')")));
        }
        ASSERT_TRUE(QFile::copy(live, s.file));
        if (uncheckpointed > 0) {
            ASSERT_TRUE(
                QFile::copy(live + QStringLiteral("-wal"), s.file + QStringLiteral("-wal")));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

struct BadFile {
    const char* what;
    std::function<void(Scene&)> make;
    std::string error;        // the whole message; empty when the file opens
    std::string number = {};  // then the first record's number
};

// Each case: the expected message or first record, at once, with the data directory
// exactly as it was before.
// FIFOs, sockets, links and permissions are Linux's; Windows has its own rows: a file
// another program holds unshared, and the read-only attribute.
TEST(SqliteBadFiles, EachIsRefusedAtOnceWithItsReasonOrReadAndNothingIsWritten) {
#ifndef _WIN32
    const bool root = ::geteuid() == 0;
#endif
    const std::vector<BadFile> cases = {
        {"missing", [](Scene&) {}, kCannotOpen + "файл не найден в папке программы «DIR»."},
#ifndef _WIN32
        {"broken link",
         [](Scene& s) { ASSERT_EQ(::symlink("nowhere", s.file.toUtf8().constData()), 0); },
         kCannotOpen + "файл не найден в папке программы «DIR»."},
#endif
        {"empty", [](Scene& s) { s.write({}); }, kCannotOpen + "файл пуст."},
        {"random bytes",
         [](Scene& s) {
             std::mt19937 random(8);
             QByteArray bytes(8192, '\0');
             for (char& b : bytes) b = static_cast<char>(random());
             s.write(bytes);
         },
         kCannotOpen + "файл не является базой данных."},
        {"a picture", [](Scene& s) { s.write(pngBytes()); },
         kCannotOpen + "файл не является базой данных."},
        {"a text file", [](Scene& s) { s.write(QByteArray("Перечень документов\nЦРБ/162\n")); },
         kCannotOpen + "файл не является базой данных."},
        {"header cut short",
         [](Scene& s) {
             makeDocuments(s.file, 10);
             s.write(s.read().left(60));
         },
         kCannotOpen + "файл повреждён."},
        {"end cut off",
         [](Scene& s) {
             makeDocuments(s.file, 3000);
             const QByteArray whole = s.read();
             s.write(whole.left(whole.size() / 2));
         },
         kCannotOpen + "файл повреждён."},
        {"schema page overwritten",
         [](Scene& s) {
             makeDocuments(s.file, 10);
             QByteArray bytes = s.read();
             bytes.replace(100, 3996, QByteArray(3996, '\x5a'));
             s.write(bytes);
         },
         kCannotOpen + "файл повреждён."},
        {"a later format version",
         [](Scene& s) {
             makeDocuments(s.file, 3);
             QByteArray bytes = s.read();
             bytes[19] = 3;  // the version a reader needs
             s.write(bytes);
         },
         kCannotOpen + "версия формата файла программе неизвестна."},
        {"no table",
         [](Scene& s) { runSql(s.file, {QStringLiteral("CREATE TABLE Other (Number TEXT)")}); },
         kCannotOpen + "в базе нет таблицы «AllDocument»."},
        {"missing field",
         [](Scene& s) {
             runSql(s.file, {QStringLiteral("CREATE TABLE AllDocument (Number TEXT, Name TEXT, "
                                            "MiniText TEXT, Date TEXT)")});
         },
         kCannotOpen + "в таблице «AllDocument» нет поля «Boss»."},
        {"no record order",
         [](Scene& s) {
             runSql(s.file, {QStringLiteral("CREATE TABLE AllDocument (Number TEXT PRIMARY KEY, "
                                            "Name TEXT, MiniText TEXT, Boss TEXT, Date TEXT) "
                                            "WITHOUT ROWID")});
         },
         kCannotOpen + "таблицу «AllDocument» нельзя прочитать по порядку записей."},
#ifndef _WIN32
        {"a FIFO", [](Scene& s) { ASSERT_EQ(::mkfifo(s.file.toUtf8().constData(), 0600), 0); },
         kCannotOpen + "это не файл, а именованный канал."},
        {"a link to a FIFO",
         [](Scene& s) {
             const QByteArray fifo = s.elsewhere(QStringLiteral("pipe")).toUtf8();
             ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
             ASSERT_EQ(::symlink(fifo.constData(), s.file.toUtf8().constData()), 0);
         },
         kCannotOpen + "это не файл, а именованный канал."},
        {"a link to a database elsewhere",  // links are followed to what they name
         [](Scene& s) {
             const QString target = s.elsewhere(QStringLiteral("documents.db"));
             makeDocuments(target, 3);
             ASSERT_EQ(::symlink(target.toUtf8().constData(), s.file.toUtf8().constData()), 0);
         },
         "", "Д-1"},
#endif
        {"a folder", [](Scene& s) { ASSERT_TRUE(QDir().mkdir(s.file)); },
         kCannotOpen + "это не файл, а папка."},
#ifndef _WIN32
        {"a link to a device",
         [](Scene& s) { ASSERT_EQ(::symlink("/dev/zero", s.file.toUtf8().constData()), 0); },
         kCannotOpen + "это не файл, а устройство."},
        {"a socket",
         [](Scene& s) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const QByteArray path = s.file.toUtf8();
             ASSERT_LT(path.size(), static_cast<int>(sizeof address.sun_path));
             std::memcpy(address.sun_path, path.constData(), path.size());
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         },
         kCannotOpen + "это не файл, а сокет."},
        {"unreadable",
         [](Scene& s) {
             makeDocuments(s.file, 3);
             ASSERT_TRUE(QFile::setPermissions(s.file, QFileDevice::WriteOwner));
         },
         root ? std::string() : kCannotOpen + "нет права на чтение файла.", "Д-1"},
#else
        {"held open by another program that shares it with no one",
         [](Scene& s) {
             makeDocuments(s.file, 3);
             auto hold = std::make_shared<testing::UnsharedHold>(s.file);
             ASSERT_TRUE(hold->held());
             s.held = hold;
         },
         kCannotOpen + "файл занят другой программой."},
        {"the read-only attribute",  // read-only is all the program asks for
         [](Scene& s) {
             makeDocuments(s.file, 3);
             ASSERT_TRUE(testing::setReadOnlyAttribute(s.file, true));
         },
         "", "Д-1"},
#endif
        {"held exclusively by another program",
         [](Scene& s) {
             makeDocuments(s.file, 3);
             s.locker = std::make_unique<Locker>(s.file, QStringLiteral("BEGIN EXCLUSIVE;"));
         },
         kCannotOpen + "файл занят другой программой."},
        {"a writer's transaction not yet committed",  // readers still read the old records
         [](Scene& s) {
             makeDocuments(s.file, 3);
             s.locker = std::make_unique<Locker>(
                 s.file, QStringLiteral("BEGIN IMMEDIATE; DELETE FROM AllDocument;"));
         },
         "", "Д-1"},
        {"hot journal", makeHotJournal,
         kCannotOpen + "запись в файл не была завершена, рядом лежит её журнал "
                       "«DOCUMENT.MDB-journal»."},
        {"write-ahead log, closed", [](Scene& s) { makeWal(s, 0); }, "", "Д-1"},
        {"write-ahead log with records in it", [](Scene& s) { makeWal(s, 3); },
         kCannotOpen + "файл занят другой программой или запись в него не была завершена: "
                       "рядом лежит «DOCUMENT.MDB-wal»."},
        {"write-ahead log, open in another program",
         [](Scene& s) {
             makeDocuments(s.file, 3, 60, {QStringLiteral("PRAGMA journal_mode = WAL")});
             s.locker = std::make_unique<Locker>(
                 s.file, QStringLiteral("INSERT INTO AllDocument (Number) VALUES ('Н');"));
         },
         kCannotOpen + "файл занят другой программой или запись в него не была завершена: "
                       "рядом лежит «DOCUMENT.MDB-wal»."},
        {"a middle page damaged",  // shows on the move that reaches it
         [](Scene& s) {
             makeDocuments(s.file, 3000);
             QByteArray bytes = s.read();
             const int middle = static_cast<int>(bytes.size() / 4096 / 2) * 4096;
             bytes.replace(middle, 4096, QByteArray(4096, '\xa5'));
             s.write(bytes);
         },
         "", "Д-1"},
        {"huge fields", [](Scene& s) { makeDocuments(s.file, 3, 1 << 20); }, "", "Д-1"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        c.make(s);
        if (::testing::Test::HasFatalFailure()) return;
        const auto before = testing::directoryState(s.root.path());
        Opened opened = openIn(s.dataDir);
        std::printf("[   time   ] %-42s %7.1f ms\n", c.what, opened.ms);
        EXPECT_LT(opened.ms, 2000);
        std::string error = c.error;  // DIR: the data directory looked in
        if (const auto at = error.find("«DIR»"); at != std::string::npos) {
            error.replace(at + 2, 3, QDir::toNativeSeparators(s.dataDir).toStdString());
        }
        EXPECT_EQ(opened.error, error) << opened.error;
        EXPECT_TRUE(testing::fitsWindows1251(opened.error)) << opened.error;
        EXPECT_EQ(opened.cursor != nullptr, c.error.empty());
        if (opened.cursor) {
            EXPECT_EQ(opened.cursor->values().at(0), c.number);
            EXPECT_EQ(opened.cursor->moveError(), "");
        }
        opened.cursor.reset();
        EXPECT_EQ(testing::directoryState(s.root.path()), before);
        s.locker.reset();
        s.held.reset();
#ifdef _WIN32
        testing::setReadOnlyAttribute(s.file, false);  // so that the folder can go
#endif
    }
}

// A damaged page in the middle: the moves read up to it, then fail with the reason
// instead of passing for the end of the table, and stay on the last good record.
TEST(SqliteBadFiles, ADamagedPageStopsTheMovesWithItsReason) {
    Scene s;
    makeDocuments(s.file, 3000);
    QByteArray bytes = s.read();
    const int middle = static_cast<int>(bytes.size() / 4096 / 2) * 4096;
    bytes.replace(middle, 4096, QByteArray(4096, '\xa5'));
    s.write(bytes);
    const auto before = testing::directoryState(s.root.path());

    Opened opened = openIn(s.dataDir);
    ASSERT_NE(opened.cursor, nullptr) << opened.error;
    RecordCursor& c = *opened.cursor;
    int records = 1;
    while (c.moveNext()) ++records;
    EXPECT_GT(records, 100);
    EXPECT_LT(records, 2900);
    EXPECT_EQ(c.moveError(), kCannotRead + "файл повреждён.");
    const std::string lastGood = c.values().at(0);
    EXPECT_EQ(lastGood, "Д-" + std::to_string(records));
    EXPECT_FALSE(c.moveNext());
    EXPECT_EQ(c.values().at(0), lastGood);
    // The records behind the damage are reached from the other end.
    ASSERT_TRUE(c.moveLast());
    EXPECT_EQ(c.values().at(0), "Д-3000");
    EXPECT_EQ(c.moveError(), "");
    EXPECT_TRUE(c.movePrevious());
    opened.cursor.reset();
    EXPECT_EQ(testing::directoryState(s.root.path()), before);
}

// A file that another program takes while it is open: the move fails at once with the
// reason and stays where it was; once the program lets go, the moves go on.
TEST(SqliteBadFiles, AFileTakenWhileOpenFailsTheMoveAtOnce) {
    Scene s;
    makeDocuments(s.file, 3);
    Opened opened = openIn(s.dataDir);
    ASSERT_NE(opened.cursor, nullptr) << opened.error;
    RecordCursor& c = *opened.cursor;
    {
        Locker locker(s.file, QStringLiteral("BEGIN EXCLUSIVE;"));
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(c.moveNext());
        std::printf("[   time   ] a move while the file is held        %7lld ms\n",
                    static_cast<long long>(timer.elapsed()));
        EXPECT_EQ(c.moveError(), kCannotRead + "файл занят другой программой.");
        EXPECT_EQ(c.values().at(0), "Д-1");
    }
    EXPECT_TRUE(c.moveNext());
    EXPECT_EQ(c.values().at(0), "Д-2");
    EXPECT_EQ(c.moveError(), "");
}

// SQLite's default file system with its sleep counted instead of slept. The reader's
// busy handler sleeps only while another connection holds the file, so the count is how
// long the reader has waited for it, in microseconds; `onWait` sees it after each sleep.
// Connections opened while it is in place must close before it goes.
class CountedSleep {
  public:
    CountedSleep() : base_(sqlite3_vfs_find(nullptr)), vfs_(*base_) {
        vfs_.zName = "normodoc-counted-sleep";
        vfs_.xSleep = &sleep;
        current_ = this;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~CountedSleep() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(base_, 1);
        current_ = nullptr;
    }
    CountedSleep(const CountedSleep&) = delete;
    CountedSleep& operator=(const CountedSleep&) = delete;

    std::function<void(int waited)> onWait;
    int waited = 0;

  private:
    static int sleep(sqlite3_vfs*, int microseconds) {
        current_->waited += microseconds;
        if (current_->onWait) current_->onWait(current_->waited);
        return microseconds;
    }
    static inline CountedSleep* current_ = nullptr;
    sqlite3_vfs* base_;
    sqlite3_vfs vfs_;
};

// Another program's write transaction holds the file while it is opened or a move reads
// it: a short commit is waited out and what it wrote is read; a lock held past the wait
// is refused with its reason, without freezing the window. The holder commits once the
// reader has waited 20 ms, as counted in the reader's own sleeps, so that nothing depends
// on the machine's speed.
TEST(SqliteLocks, AShortCommitIsWaitedOutAndALongerLockRefused) {
    constexpr int kCommit = 20'000;  // microseconds
    constexpr int kStall = 100'000;  // the longest a window may stall on a lock
    for (bool opening : {true, false}) {
        for (bool commits : {true, false}) {
            SCOPED_TRACE(std::string(opening ? "opening" : "moving") +
                         (commits ? ", a short commit" : ", a lock held on"));
            Scene s;
            makeDocuments(s.file, 3);
            CountedSleep sleep;
            Opened opened;
            if (!opening) {
                opened = openIn(s.dataDir);
                ASSERT_NE(opened.cursor, nullptr) << opened.error;
            }
            // The record that the open or the move comes to, changed by the transaction.
            const int row = opening ? 1 : 2;
            Locker holder(s.file, QStringLiteral("BEGIN EXCLUSIVE; UPDATE AllDocument SET Number = "
                                                 "'Н-%1' WHERE rowid = %1;")
                                      .arg(row));
            bool held = true;
            sleep.onWait = [&](int waited) {
                if (commits && held && waited >= kCommit) {
                    holder.run(QStringLiteral("COMMIT;"));
                    held = false;
                }
            };
            std::string error, number;
            if (opening) {
                opened = openIn(s.dataDir);
                error = opened.error;
                if (opened.cursor) number = opened.cursor->values().at(0);
            } else {
                opened.cursor->moveNext();
                error = opened.cursor->moveError();
                number = opened.cursor->values().at(0);
            }
            EXPECT_GE(sleep.waited, kCommit);
            EXPECT_LE(sleep.waited, kStall);
            if (commits) {
                EXPECT_FALSE(held);
                EXPECT_EQ(error, "");
                EXPECT_EQ(number, "Н-" + std::to_string(row));
            } else {
                EXPECT_EQ(error,
                          (opening ? kCannotOpen : kCannotRead) + "файл занят другой программой.");
                EXPECT_EQ(number, opening ? "" : "Д-1");
            }
            opened.cursor.reset();
        }
    }
}

// A data directory whose path needs escaping in an SQLite URI.
TEST(SqliteBadFiles, AFolderWithSignsInItsNameIsFound) {
    Scene s;
#ifdef _WIN32
    const QString dir = s.elsewhere(QStringLiteral("папка с #%25 и %"));  // no "?" in a name
#else
    const QString dir = s.elsewhere(QStringLiteral("папка с ?#%25 и %"));
#endif
    ASSERT_TRUE(QDir().mkpath(dir));
    makeDocuments(dir + QStringLiteral("/DOCUMENT.MDB"), 2);
    const auto before = testing::directoryState(s.root.path());
    Opened opened = openIn(dir);
    ASSERT_NE(opened.cursor, nullptr) << opened.error;
    EXPECT_EQ(opened.cursor->values().at(0), "Д-1");
    opened.cursor.reset();
    EXPECT_EQ(testing::directoryState(s.root.path()), before);
}

// In the window: a failing move is reported once, in the data control's box, and the
// record on display stays.
TEST(SqliteBadFiles, TheWindowReportsAFailingMoveOnce) {
    Scene s;
    makeDocuments(s.file, 3000);
    QByteArray bytes = s.read();
    const int middle = static_cast<int>(bytes.size() / 4096 / 2) * 4096;
    bytes.replace(middle, 4096, QByteArray(4096, '\xa5'));
    s.write(bytes);

    testing::Doubles doubles;
    SqliteDatabase database{QDir(s.dataDir)};
    MainForm f(doubles.services(nullptr, &database));
    f.Form_Load();
    f.userSelect(f.Option10);
    EXPECT_EQ(f.NumLab.caption(), "Д-1");
    for (int i = 0; i < 3000; ++i) f.userDataMove(f.Data1, DataMove::Next);
    const std::string lastGood = f.NumLab.caption();
    EXPECT_NE(lastGood, "Д-3000");
    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    EXPECT_EQ(doubles.messages.shown[0].text, kCannotRead + "файл повреждён.");
    EXPECT_EQ(doubles.messages.shown[0].title, "Просмотреть документы");
    EXPECT_EQ(doubles.messages.shown[0].icon, MessageIcon::Warning);
    f.userDataMove(f.Data1, DataMove::Last);
    EXPECT_EQ(f.NumLab.caption(), "Д-3000");
    EXPECT_EQ(doubles.messages.shown.size(), 1u);
}

}  // namespace
}  // namespace normodoc
