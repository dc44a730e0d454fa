// Small SQLite files for the database tests, and a program of its own that holds a
// lock on one.
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <memory>

namespace normodoc::testing {

inline const QString kDocumentTable = QStringLiteral(
    "CREATE TABLE AllDocument (Number TEXT, Name TEXT, MiniText TEXT, Boss TEXT, Date TEXT)");

// Runs SQL statements on a database file, made when missing.
inline void runSql(const QString& path, const QStringList& statements) {
    const QString connection = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        for (const QString& sql : statements) {
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql))
                << sql.toStdString() << ": " << q.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// A table of `records` documents numbered "Д-1"... in a new file, with summaries of
// `summaryBytes` bytes.
inline void makeDocuments(const QString& path, int records, int summaryBytes = 60,
                          const QStringList& before = {}) {
    QStringList sql = before;
    sql << kDocumentTable << QStringLiteral("BEGIN");
    for (int i = 1; i <= records; ++i) {
        sql << QStringLiteral(
                   "INSERT INTO AllDocument VALUES ('Д-%1', 'Документ %1', '%2', 'Иванов', "
                   "'1995-04-24')")
                   .arg(i)
                   .arg(QString(summaryBytes, QLatin1Char('x')));
    }
    sql << QStringLiteral("COMMIT");
    runSql(path, sql);
}

#ifdef _WIN32
// Another connection holding what `sql` takes on a file (a lock, an open transaction)
// until the locker goes or runs what lets go of it. On Windows a lock belongs to the
// file handle, so a connection of this process holds the file against the program's
// as another program's would.
class Locker {
  public:
    Locker(const QString& path, const QString& sql) : name_(QUuid::createUuid().toString()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        run(sql);
    }
    ~Locker() {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    Locker(const Locker&) = delete;
    Locker& operator=(const Locker&) = delete;

    // Runs `sql` (such as the COMMIT that lets go), one statement after another.
    void run(const QString& sql) {
        const QSqlDatabase db = QSqlDatabase::database(name_, false);
        for (const QString& statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (statement.trimmed().isEmpty()) continue;
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(statement))
                << statement.toStdString() << ": " << q.lastError().text().toStdString();
        }
    }

  private:
    QString name_;
};
#else
// The sqlite3 shell in a process of its own, holding what `sql` takes on a file (a lock,
// an open transaction) until the locker goes or runs what lets go of it. POSIX locks
// belong to the process, so the holder must be another one.
class Locker {
  public:
    Locker(const QString& path, const QString& sql) {
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        EXPECT_FALSE(shell.isEmpty()) << "sqlite3 shell not found";
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(shell, {QStringLiteral("-bail"), path});
        EXPECT_TRUE(process_.waitForStarted(5000));
        run(sql);
    }
    ~Locker() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(5000);
    }
    Locker(const Locker&) = delete;
    Locker& operator=(const Locker&) = delete;

    // Runs `sql` (such as the COMMIT that lets go) and returns once the shell has run it.
    void run(const QString& sql) {
        // The shell prints its lines as it runs them, so the mark means `sql` has run.
        const QByteArray mark = "ran " + QByteArray::number(++runs_);
        process_.write(
            (sql + QStringLiteral("\n.print ") + QString::fromLatin1(mark) + QStringLiteral("\n"))
                .toUtf8());
        QElapsedTimer waited;
        waited.start();
        while (!out_.contains(mark + '\n') && waited.elapsed() < 10000 &&
               process_.state() == QProcess::Running) {
            process_.waitForReadyRead(100);
            out_ += process_.readAllStandardOutput();
        }
        EXPECT_TRUE(out_.contains(mark + '\n')) << "the shell did not run " << sql.toStdString();
    }

  private:
    QProcess process_;
    QByteArray out_;
    int runs_ = 0;
};
#endif

}  // namespace normodoc::testing
