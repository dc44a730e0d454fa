/*
 * Opens SQLite files and either steps through prepared statements or reads one value piece by
 * piece. The connection comes first: statements and blobs work through its handle, and after a
 * failed open they take over its result code without calling the engine. A statement is bound,
 * stepped with next() and read column by column, then restarted before it is bound again. Failures
 * are kept or returned as result codes.
 */
#include "storage/sqlite_reader.h"

#include <sqlite3.h>

#include <QUrl>
#include <algorithm>

#include "storage/storage_system.h"

namespace normodoc::sqlite {

Connection::Connection(const QString& path, const char* uriQuery, int busyTimeoutMs) {
    prepareSqliteFiles();
    QUrl uri = QUrl::fromLocalFile(path);
    uri.setQuery(QString::fromLatin1(uriQuery));
    // Full encoding keeps a '?' or '#' in the path from being taken for the start of the query or
    // fragment.
    const QByteArray name = uri.toString(QUrl::FullyEncoded).toUtf8();
    // NOMUTEX leaves out the engine's own locking, so a connection and its statements must not be
    // used by two threads at once.
    openResult_ =
        sqlite3_open_v2(name.constData(), &db_,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (openResult_ == SQLITE_OK) {
        // Later failures carry extended codes: 261 is a kind of SQLITE_BUSY, since 261 & 0xff is
        // 5.
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, busyTimeoutMs);
    }
}

Connection::~Connection() {
    // Even a failed open leaves a handle to free.
    sqlite3_close_v2(db_);
}

Statement::Statement(const Connection& connection, const QString& sql) {
    if (connection.openResult() != SQLITE_OK) {
        prepareResult_ = error_ = connection.openResult();
        return;
    }
    const QByteArray text = sql.toUtf8();
    prepareResult_ = sqlite3_prepare_v2(connection.handle(), text.constData(),
                                        static_cast<int>(text.size()), &statement_, nullptr);
    error_ = prepareResult_;
    // Blank SQL prepares without error but yields no statement; as a failure it can't pass for a
    // query without rows.
    if (prepareResult_ == SQLITE_OK && statement_ == nullptr) {
        prepareResult_ = error_ = SQLITE_MISUSE;  // only blanks or comments
    }
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

void Statement::restart() {
    if (statement_ == nullptr) return;
    // Reset comes first because a running statement refuses new bindings; it keeps the old ones,
    // hence the separate clearing, after which unset parameters are NULL.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    error_ = SQLITE_OK;
}

void Statement::bind(int index, qint64 value) {
    if (statement_ != nullptr) sqlite3_bind_int64(statement_, index, value);
}

void Statement::bind(int index, const QString& value) {
    if (statement_ == nullptr) return;
    const QByteArray text = value.toUtf8();
    // TRANSIENT makes the engine copy the text, which is gone on return. A null QString is bound
    // as empty text, not as NULL.
    sqlite3_bind_text(statement_, index, text.constData(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

void Statement::bindText(int index, const QByteArray& bytes, TextEncoding encoding) {
    if (statement_ == nullptr) return;
    sqlite3_bind_text64(statement_, index, bytes.constData(),
                        static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT,
                        static_cast<unsigned char>(encoding));
}

void Statement::bindBlob(int index, const QByteArray& bytes) {
    if (statement_ == nullptr) return;
    sqlite3_bind_blob64(statement_, index, bytes.constData(),
                        static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
}

void Statement::bindValue(int index, const Statement& other, int column) {
    if (statement_ == nullptr) return;
    sqlite3_bind_value(statement_, index, sqlite3_column_value(other.statement_, column));
}

bool Statement::next() {
    if (statement_ == nullptr) return false;
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    // Both the end and a failure return false, so callers must check error() after the last row.
    error_ = result == SQLITE_DONE ? SQLITE_OK : result;
    return false;
}

QVariant Statement::value(int column) const {
    switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_INTEGER:
            return QVariant::fromValue<qint64>(sqlite3_column_int64(statement_, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement_, column);
        case SQLITE_BLOB:
            return bytes(column);
        case SQLITE_NULL:
            return QVariant(QMetaType::fromType<QString>());
        default:
            return text(column);
    }
}

qint64 Statement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

QString Statement::text(int column) const {
    // Fetching the text first converts it to UTF-16, so the size then counts that form in bytes:
    // 10 bytes make 5 code units.
    const auto* data = static_cast<const char16_t*>(sqlite3_column_text16(statement_, column));
    const int size = sqlite3_column_bytes16(statement_, column);
    return QString::fromUtf16(data, size / 2);
}

QByteArray Statement::bytes(int column) const {
    const void* data = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return QByteArray(static_cast<const char*>(data), size);
}

Blob::Blob(const Connection& connection, const QString& table, const QString& column,
           qint64 rowid) {
    if (connection.openResult() != SQLITE_OK) {
        openResult_ = connection.openResult();
        return;
    }
    // Flags 0: read-only.
    openResult_ = sqlite3_blob_open(connection.handle(), "main", table.toUtf8().constData(),
                                    column.toUtf8().constData(), rowid, 0, &blob_);
    // A limit of -1 only queries the current setting.
    if (openResult_ == SQLITE_OK &&
        sqlite3_blob_bytes(blob_) > sqlite3_limit(connection.handle(), SQLITE_LIMIT_LENGTH, -1)) {
        openResult_ = SQLITE_TOOBIG;
    }
}

Blob::~Blob() {
    sqlite3_blob_close(blob_);
}

int Blob::size() const {
    return blob_ == nullptr ? 0 : sqlite3_blob_bytes(blob_);
}

// The size of `into` is also the read offset, so it must hold the start of this same value. With
// 100 bytes stored, 16 held and a count of 64, it reads 48 bytes from offset 16; a count of 200
// then reads the last 36.
int Blob::readInto(QByteArray& into, int count) const {
    const int from = static_cast<int>(into.size());
    const int to = std::min(count, size());
    if (to <= from) return SQLITE_OK;
    into.resize(to);
    const int result = sqlite3_blob_read(blob_, into.data() + from, to - from, from);
    // Drops the unfilled tail, so the next call resumes at the same offset.
    if (result != SQLITE_OK) into.resize(from);
    return result;
}

}  // namespace normodoc::sqlite
