/*
 * Opens a table of an SQLite file and walks it record by record. SqliteDatabase::open() runs its
 * steps in a fixed order: find the file, connect, check the table and fields, prepare the queries,
 * fetch the first record; the first Failure ends it and becomes the error text. On success the
 * SqliteCursor goes to the caller with its own connection, the current rowid and the display texts
 * of that record, which a successful fetch() replaces.
 */
#include "qt/sqlite_database.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <optional>

#include "qt/conversions.h"
#include "qt/qt_services.h"

namespace normodoc {
namespace {

// Doubles inner quotes, so that a"b becomes "a""b" and stays one SQL name.
QString quoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Field values as a Russian reader expects them; dates as 26.04.1993.
QString displayText(const QVariant& value) {
    if (value.isNull()) return {};
    if (value.metaType().id() == QMetaType::QDate) {
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    }
    if (value.metaType().id() == QMetaType::QDateTime) {
        return value.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
    }
    const QString text = value.toString();
    // Matches a whole date with at most a midnight time: 1993-04-26 00:00:00 is shown as
    // 26.04.1993, while 1993-04-26 10:30 stays as stored, so that a real time is not lost.
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T]00:00(?::00(?:\\.0+)?)?)?$"));
    const auto match = iso.match(text);
    if (match.hasMatch()) {
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                         match.captured(3).toInt());
        if (date.isValid()) return date.toString(QStringLiteral("dd.MM.yyyy"));
    }
    return text;
}

// A Qt SQL connection of its own, closed and removed again with this object.
class Connection {
  public:
    // The name must be unique, since addDatabase() replaces a connection that already has it.
    Connection() : name_(QStringLiteral("normodoc-") + QUuid::createUuid().toString()) {
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    }
    ~Connection() {
        // The temporary handle dies at the end of this statement; removeDatabase() wants no handle
        // or query left on the connection.
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The false keeps Qt from opening the connection as a side effect, which matters in connect(),
    // where path and options must be set before open().
    QSqlDatabase database() const { return QSqlDatabase::database(name_, false); }

  private:
    QString name_;
};

// A step of opening: nothing when it worked, else the reason for the user.
using Failure = std::optional<QString>;

// Finds the file by its bare name in the data directory.
Failure findFile(const QDir& dataDir, const QString& name, QString& path) {
    path = findCaseInsensitive(dataDir, name);
    if (path.isEmpty()) return QStringLiteral("файл не найден в папке программы.");
    if (!QFileInfo(path).isReadable()) return QStringLiteral("файл недоступен для чтения.");
    return {};
}

// Checks that the database has the table, with every field asked for.
Failure checkTable(const QSqlDatabase& db, const QString& table, const QStringList& fields) {
    // SQLite reads the file's content only when first needed, so a file that is no database can
    // pass open() and fail here, in prepare() or exec().
    QSqlQuery tables(db);
    const bool read =
        tables.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                      "AND name = ? COLLATE NOCASE")) &&
        (tables.addBindValue(table), tables.exec());
    if (!read) return QStringLiteral("файл повреждён или не является базой данных.");
    if (!tables.next()) return QStringLiteral("в базе нет таблицы «%1».").arg(table);

    QSqlQuery info(db);
    QStringList columns;
    if (info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)))) {
        while (info.next()) columns << info.value(1).toString().toLower();
    }
    // SQLite may take an unknown name in double quotes for a string literal, so a SELECT alone
    // would not reliably reveal a missing field.
    for (const QString& field : fields) {
        if (!columns.contains(field.toLower())) {
            return QStringLiteral("в таблице «%1» нет поля «%2».").arg(table, field);
        }
    }
    return {};
}

class SqliteCursor : public RecordCursor {
  public:
    // Opens the file read-only: it is never created, written or given a journal.
    Failure connect(const QString& path) {
        QSqlDatabase db = connection_.database();
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            return QStringLiteral("файл не открывается (%1).").arg(db.lastError().text());
        return {};
    }
    QSqlDatabase database() const { return connection_.database(); }

    // Prepares the queries of the four moves, in rowid order.
    Failure prepare(const QString& table, const QStringList& fields) {
        const QSqlDatabase db = connection_.database();
        QStringList columns;
        for (const QString& f : fields) columns << quoteIdentifier(f);
        // Column 0 is the rowid and field i is column i + 1. For the fields A and B of T, next_
        // becomes SELECT rowid, "A", "B" FROM "T" WHERE rowid > ? ORDER BY rowid LIMIT 1.
        const QString select = QStringLiteral("SELECT rowid, %1 FROM %2 ")
                                   .arg(columns.join(QLatin1String(", ")), quoteIdentifier(table));
        auto prepare = [&](std::optional<QSqlQuery>& query, const QString& rest) {
            query.emplace(db);
            query->setForwardOnly(true);
            return query->prepare(select + rest);
        };
        const bool ok =
            prepare(first_, QStringLiteral("ORDER BY rowid LIMIT 1")) &&
            prepare(last_, QStringLiteral("ORDER BY rowid DESC LIMIT 1")) &&
            prepare(next_, QStringLiteral("WHERE rowid > ? ORDER BY rowid LIMIT 1")) &&
            prepare(previous_, QStringLiteral("WHERE rowid < ? ORDER BY rowid DESC LIMIT 1"));
        fieldCount_ = static_cast<int>(fields.size());
        if (!ok) {
            return QStringLiteral("таблицу «%1» нельзя прочитать по порядку записей (%2).")
                .arg(table, first_->lastError().text());
        }
        return {};
    }

    // Makes the first record current; a damaged file shows here at the latest.
    Failure start() {
        // fetch() is also false for an empty table. That is no failure: the cursor then has no
        // current record and values() is empty.
        if (!fetch(*first_) && first_->lastError().isValid()) {
            return QStringLiteral("файл повреждён (%1).").arg(first_->lastError().text());
        }
        return {};
    }

    bool moveFirst() override { return fetch(*first_); }
    bool moveLast() override { return fetch(*last_); }
    // Seeks from the current rowid, so gaps do not matter: with rowids 1, 2 and 5 the move from 2
    // lands on 5. Past the end fetch() finds no row and the current record stays.
    bool moveNext() override {
        if (!rowid_) return false;
        next_->bindValue(0, *rowid_);
        return fetch(*next_);
    }
    bool movePrevious() override {
        if (!rowid_) return false;
        previous_->bindValue(0, *rowid_);
        return fetch(*previous_);
    }
    std::vector<std::string> values() const override { return values_; }

  private:
    // Runs a query for one record; on a record makes it current.
    bool fetch(QSqlQuery& query) {
        if (!query.exec() || !query.next()) {
            query.finish();
            return false;
        }
        const qint64 rowid = query.value(0).toLongLong();
        // False when the same record is fetched again, as by moveFirst() on the first one, though
        // its values are still read afresh.
        const bool moved = !rowid_ || *rowid_ != rowid;
        rowid_ = rowid;
        values_.clear();
        for (int i = 1; i <= fieldCount_; ++i) {
            values_.push_back(displayText(query.value(i)).toStdString());
        }
        // Resets the statement, so that it does not stay active on the file between moves; the
        // values have to be copied out before.
        query.finish();
        return moved;
    }

    // First, so that it goes only after the queries that use it.
    Connection connection_;
    std::optional<QSqlQuery> first_, last_, next_, previous_;
    int fieldCount_ = 0;
    std::optional<qint64> rowid_;
    std::vector<std::string> values_;
};

}  // namespace

OpenResult SqliteDatabase::open(const std::string& fileName, const std::string& table,
                                const std::vector<std::string>& fields) {
    const QString name = toQString(fileName);
    const QString tableName = toQString(table);
    QStringList fieldNames;
    for (const std::string& f : fields) fieldNames << toQString(f);
    auto fail = [&](const QString& reason) {
        return OpenResult::failed(QStringLiteral("Не удаётся открыть базу данных «%1»: %2")
                                      .arg(name, reason)
                                      .toStdString());
    };

    QString path;
    if (Failure f = findFile(dataDir_, name, path)) return fail(*f);
    auto cursor = std::make_unique<SqliteCursor>();
    if (Failure f = cursor->connect(path)) return fail(*f);
    if (Failure f = checkTable(cursor->database(), tableName, fieldNames)) return fail(*f);
    if (Failure f = cursor->prepare(tableName, fieldNames)) return fail(*f);
    if (Failure f = cursor->start()) return fail(*f);
    return OpenResult::opened(std::move(cursor));
}

}  // namespace normodoc
