// Read-only access to an SQLite file through SQLite's own library: a connection and its
// prepared statements, each closed with its owner. Both data files are read this way;
// the toolkit's SQL module would load its driver plugin, and SQLite behind it, before
// the first frame.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_blob;
struct sqlite3_stmt;

namespace normodoc::sqlite {

// How a database stores its texts (PRAGMA encoding), as SQLite numbers them.
enum class TextEncoding { Utf8 = 1, Utf16le = 2, Utf16be = 3 };

class Connection {
  public:
    // Opens the file behind `path` read-only, as a file: URI with `uriQuery` (such as
    // "mode=ro" or "mode=ro&immutable=1"); never creates one. A lock held by another
    // connection is waited out for `busyTimeoutMs`, then reported as SQLITE_BUSY.
    Connection(const QString& path, const char* uriQuery, int busyTimeoutMs);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // SQLITE_OK (0) when open, else the result code of the failure.
    int openResult() const { return openResult_; }
    sqlite3* handle() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
    int openResult_ = 0;
};

// One statement of a connection that outlives it.
class Statement {
  public:
    Statement(const Connection& connection, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLITE_OK (0) when prepared, else the result code of the failure.
    int prepareResult() const { return prepareResult_; }

    // Starts the statement again from the top with its parameters cleared.
    void restart();
    void bind(int index, qint64 value);
    void bind(int index, const QString& value);
    // A text as stored in `encoding`, not checked or converted.
    void bindText(int index, const QByteArray& bytes, TextEncoding encoding);
    void bindBlob(int index, const QByteArray& bytes);
    // The value in `column` of the current row of `other`, copied.
    void bindValue(int index, const Statement& other, int column);

    // Steps to the next row: true on a row; false at the end or on a failure, which
    // error() then gives.
    bool next();
    // SQLITE_OK (0) unless preparing or the last step failed.
    int error() const { return error_; }

    // The column of the current row. value() gives the engine's own type: qint64,
    // double, QString or QByteArray, and a null QString for NULL.
    QVariant value(int column) const;
    qint64 integer(int column) const;
    QString text(int column) const;
    QByteArray bytes(int column) const;

  private:
    sqlite3_stmt* statement_ = nullptr;
    int prepareResult_ = 0;
    int error_ = 0;
};

// A text or blob of one row, read in place as far as asked (SQLite's incremental blob
// I/O, read-only), so that its length costs nothing. Opened while a statement reads
// the database, it shares that statement's read; it holds one of its own otherwise.
class Blob {
  public:
    // The value in `column` of the row `rowid` of `table` (names unquoted, in any letter case).
    Blob(const Connection& connection, const QString& table, const QString& column, qint64 rowid);
    ~Blob();
    Blob(const Blob&) = delete;
    Blob& operator=(const Blob&) = delete;

    // SQLITE_OK (0) when open, else the result code of the failure. A value longer
    // than the engine's limit fails as SQLITE_TOOBIG, as loading it would.
    int openResult() const { return openResult_; }
    // Its length in bytes, as stored.
    int size() const;
    // Appends its bytes from into.size() on to `into` until it holds `count` bytes, or
    // all of the value; SQLite's result code.
    int readInto(QByteArray& into, int count) const;

  private:
    sqlite3_blob* blob_ = nullptr;
    int openResult_ = 0;
};

}  // namespace normodoc::sqlite
