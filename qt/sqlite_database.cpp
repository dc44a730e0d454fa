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

#include "qt/look.h"
#include "qt/qt_services.h"

namespace normodoc {
namespace {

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

class SqliteCursor : public RecordCursor {
  public:
    SqliteCursor(const QString& connection, const QString& table, const QStringList& fields)
        : connection_(connection) {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        QStringList columns;
        for (const QString& f : fields) columns << quoteIdentifier(f);
        const QString select = QStringLiteral("SELECT rowid, %1 FROM %2 ")
                                   .arg(columns.join(QLatin1String(", ")), quoteIdentifier(table));
        auto prepare = [&](std::optional<QSqlQuery>& query, const QString& rest) {
            query.emplace(db);
            query->setForwardOnly(true);
            return query->prepare(select + rest);
        };
        ok_ = prepare(first_, QStringLiteral("ORDER BY rowid LIMIT 1")) &&
              prepare(last_, QStringLiteral("ORDER BY rowid DESC LIMIT 1")) &&
              prepare(next_, QStringLiteral("WHERE rowid > ? ORDER BY rowid LIMIT 1")) &&
              prepare(previous_, QStringLiteral("WHERE rowid < ? ORDER BY rowid DESC LIMIT 1"));
        if (!ok_) error_ = first_->lastError().text();
        fieldCount_ = static_cast<int>(fields.size());
    }

    ~SqliteCursor() override {
        // Queries first: a connection may go only once nothing uses it.
        first_.reset();
        last_.reset();
        next_.reset();
        previous_.reset();
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }

    bool prepared() const { return ok_; }
    QString error() const { return error_; }
    // Whether the first fetch worked; a damaged file shows here at the latest.
    bool start(QString& error) {
        if (!fetch(*first_) && first_->lastError().isValid()) {
            error = first_->lastError().text();
            return false;
        }
        return true;
    }

    bool moveFirst() override { return fetch(*first_); }
    bool moveLast() override { return fetch(*last_); }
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
        const bool moved = !rowid_ || *rowid_ != rowid;
        rowid_ = rowid;
        values_.clear();
        for (int i = 1; i <= fieldCount_; ++i) {
            values_.push_back(displayText(query.value(i)).toStdString());
        }
        query.finish();
        return moved;
    }

    QString connection_;
    std::optional<QSqlQuery> first_, last_, next_, previous_;
    bool ok_ = false;
    QString error_;
    int fieldCount_ = 0;
    std::optional<qint64> rowid_;
    std::vector<std::string> values_;
};

}  // namespace

std::unique_ptr<RecordCursor> SqliteDatabase::open(const std::string& fileName,
                                                   const std::string& table,
                                                   const std::vector<std::string>& fields,
                                                   std::string& error) {
    const QString name = toQString(fileName);
    const QString tableName = toQString(table);
    auto fail = [&](const QString& reason) {
        error = QStringLiteral("Не удаётся открыть базу данных «%1»: %2")
                    .arg(name, reason)
                    .toStdString();
        return nullptr;
    };
    const QString path = findCaseInsensitive(dataDir_, name);
    if (path.isEmpty()) return fail(QStringLiteral("файл не найден в папке программы."));
    if (!QFileInfo(path).isReadable()) return fail(QStringLiteral("файл недоступен для чтения."));

    const QString connection = QStringLiteral("normodoc-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        // Read-only: the file is never created, written or given a journal.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QString reason;
        if (!db.open()) {
            reason = QStringLiteral("файл не открывается (%1).").arg(db.lastError().text());
        } else {
            QSqlQuery tables(db);
            const bool read =
                tables.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                              "AND name = ? COLLATE NOCASE")) &&
                (tables.addBindValue(tableName), tables.exec());
            if (!read) {
                reason = QStringLiteral("файл повреждён или не является базой данных.");
            } else if (!tables.next()) {
                reason = QStringLiteral("в базе нет таблицы «%1».").arg(tableName);
            }
            if (reason.isEmpty()) {
                QSqlQuery info(db);
                QStringList columns;
                if (info.exec(
                        QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(tableName)))) {
                    while (info.next()) columns << info.value(1).toString().toLower();
                }
                for (const std::string& field : fields) {
                    if (!columns.contains(toQString(field).toLower())) {
                        reason = QStringLiteral("в таблице «%1» нет поля «%2».")
                                     .arg(tableName, toQString(field));
                        break;
                    }
                }
            }
        }
        if (!reason.isEmpty()) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
            return fail(reason);
        }
    }
    QStringList fieldNames;
    for (const std::string& f : fields) fieldNames << toQString(f);
    auto cursor = std::make_unique<SqliteCursor>(connection, tableName, fieldNames);
    QString reason;
    if (!cursor->prepared()) {
        reason = QStringLiteral("таблицу «%1» нельзя прочитать по порядку записей (%2).")
                     .arg(tableName, cursor->error());
    } else if (QString fetchError; !cursor->start(fetchError)) {
        reason = QStringLiteral("файл повреждён (%1).").arg(fetchError);
    }
    if (!reason.isEmpty()) return fail(reason);
    return cursor;
}

}  // namespace normodoc
