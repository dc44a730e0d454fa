#include "storage/sqlite_database.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <array>
#include <cstring>
#include <optional>

#include "platform/system.h"
#include "storage/data_files.h"
#include "storage/shown_field.h"
#include "storage/sqlite_reader.h"

namespace normodoc {
namespace {

// A step of opening or moving: nothing when it worked, else the reason for the user.
using Failure = std::optional<QString>;

// The database file as found, and the name it is shown by in messages.
struct DataFile {
    QString path;
    QString shownName;  // the bare name the program asked for
    QString sidecar(const char* suffix) const { return path + QLatin1String(suffix); }
    QString sidecarName(const char* suffix) const {
        return QFileInfo(path).fileName() + QLatin1String(suffix);
    }
};

// The reasons, one per cause; each ends a sentence that names the database file.
namespace reason {
QString notFound(const QDir& dir) {
    return QStringLiteral("файл не найден в папке программы «%1».")
        .arg(QDir::toNativeSeparators(dir.absolutePath()));
}
QString notAFile(const QString& kind) {
    return QStringLiteral("это не файл, а %1.").arg(kind);
}
QString unreadable() {
    return QStringLiteral("нет права на чтение файла.");
}
QString readError() {
    return QStringLiteral("ошибка чтения файла.");
}
QString empty() {
    return QStringLiteral("файл пуст.");
}
QString notADatabase() {
    return QStringLiteral("файл не является базой данных.");
}
QString damaged() {
    return QStringLiteral("файл повреждён.");
}
QString inUse() {
    return QStringLiteral("файл занят другой программой.");
}
QString hotJournal(const QString& journal) {
    return QStringLiteral("запись в файл не была завершена, рядом лежит её журнал «%1».")
        .arg(journal);
}
QString unfinishedWal(const QString& wal) {
    return QStringLiteral(
               "файл занят другой программой или запись в него не была завершена: рядом "
               "лежит «%1».")
        .arg(wal);
}
QString noTable(const QString& table) {
    return QStringLiteral("в базе нет таблицы «%1».").arg(table);
}
QString noField(const QString& table, const QString& field) {
    return QStringLiteral("в таблице «%1» нет поля «%2».").arg(table, field);
}
QString noRecordOrder(const QString& table) {
    return QStringLiteral("таблицу «%1» нельзя прочитать по порядку записей.").arg(table);
}
QString tooBig() {
    return QStringLiteral("значение в записи больше, чем программа может прочитать.");
}
QString unknownFormat() {
    return QStringLiteral("версия формата файла программе неизвестна.");
}
// Any other failure of the engine, by its result code.
QString other(int code) {
    return QStringLiteral("файл не читается (ошибка %1).").arg(code);
}
}  // namespace reason

// The reason behind an engine error, from SQLite's extended result code.
QString reasonOf(int code, const DataFile& file) {
    switch (code & 0xff) {
        case 5:  // SQLITE_BUSY: another connection holds a lock that keeps readers out
        case 6:  // SQLITE_LOCKED
            return reason::inUse();
        case 8:  // SQLITE_READONLY: a reader meets a hot journal it may not roll back
            if (QFileInfo(file.sidecar("-journal")).size() > 0) {
                return reason::hotJournal(file.sidecarName("-journal"));
            }
            break;
        case 10:  // SQLITE_IOERR
            return reason::readError();
        case 11:  // SQLITE_CORRUPT
            return reason::damaged();
        case 18:  // SQLITE_TOOBIG: a value longer than the engine's limit
            return reason::tooBig();
        case 26:  // SQLITE_NOTADB
            return reason::notADatabase();
        default:
            break;
    }
    return reason::other(code);
}

// Whether an engine error is another connection's lock (SQLITE_BUSY, SQLITE_LOCKED).
bool heldByAnother(int code) {
    return (code & 0xff) == 5 || (code & 0xff) == 6;
}

// What kind of entry other than a regular file `mode` is, in words.
QString kindName(FileKind kind) {
    switch (kind) {
        case FileKind::Directory:
            return QStringLiteral("папка");
        case FileKind::Pipe:
            return QStringLiteral("именованный канал");
        case FileKind::Device:
            return QStringLiteral("устройство");
        case FileKind::Socket:
            return QStringLiteral("сокет");
        case FileKind::Regular:
        case FileKind::Other:
            break;
    }
    return QStringLiteral("особый файл");
}

std::uint32_t bigEndian(const unsigned char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

// Looks at the file before SQLite does: it must be a regular file once links are
// followed (opening a FIFO would block for ever, a device could be anything), readable,
// and begin with an SQLite header that agrees with the file's size. Sets `wal` when the
// header marks the file as kept in write-ahead-log mode.
//
// The file is opened non-blocking and without becoming a terminal, and closed again at
// once. Closing drops every POSIX lock this process holds on the file, which is harmless
// here: the data control holds no other connection to it while it opens.
Failure inspect(const DataFile& file, bool& wal) {
    const std::string path = file.path.toStdString();
    FileStatus info;
    if (const FileError error = fileStatus(path, info); error != FileError::None) {
        return error == FileError::Denied ? reason::unreadable()
                                          : reason::notFound(QFileInfo(file.path).absoluteDir());
    }
    if (info.kind != FileKind::Regular) return reason::notAFile(kindName(info.kind));

    std::array<unsigned char, 100> header{};
    long long got = -1;
    {
        const ReadOnlyFile opened(path);
        switch (opened.error()) {
            case FileError::None:
                break;
            case FileError::Denied:
                return reason::unreadable();
            case FileError::Busy:
                return reason::inUse();
            case FileError::Failed:
                return reason::readError();
        }
        // Checked again on what was opened, in case the name was swapped in between.
        if (opened.status(info) && info.kind == FileKind::Regular) {
            got = opened.read(header.data(), header.size(), 0);
        }
    }
    if (info.kind != FileKind::Regular) return reason::notAFile(kindName(info.kind));
    if (got < 0) return reason::readError();
    if (got == 0) return reason::empty();

    static constexpr char kMagic[] = "SQLite format 3";  // with its terminating zero
    if (got < static_cast<long long>(sizeof kMagic) ||
        std::memcmp(header.data(), kMagic, sizeof kMagic) != 0) {
        return reason::notADatabase();
    }
    if (got < static_cast<long long>(header.size())) return reason::damaged();

    // Page size at 16 (1 stands for 65536): a power of two from 512 on.
    std::uint32_t pageSize = bigEndian(&header[16], 2);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return reason::damaged();
    // The size in pages at 28 counts only while the change counter at 24 equals the
    // one at 92; a file shorter than that has lost its end.
    const std::uint32_t pages = bigEndian(&header[28], 4);
    if (pages != 0 && bigEndian(&header[24], 4) == bigEndian(&header[92], 4) &&
        info.size < std::uint64_t{pages} * pageSize) {
        return reason::damaged();
    }
    // The write and read format versions at 18 and 19: 2 is write-ahead-log mode; a
    // file that needs a later reader says so at 19. The schema format at 44 is 1 to 4,
    // or 0 while the file holds no schema.
    if (header[19] > 2 || bigEndian(&header[44], 4) > 4) return reason::unknownFormat();
    wal = header[18] == 2 || header[19] == 2;
    return {};
}

// What the labels are given of `value` (a column or a parameter): a text to its first
// kFetchedCharacters characters, a blob to its first kFetchedBytes bytes, anything
// else as it is.
QString shownStart(const QString& value) {
    return QStringLiteral(
               "CASE typeof(%1) WHEN 'text' THEN substr(%1, 1, %2) WHEN 'blob' THEN "
               "substr(%1, 1, %3) ELSE %1 END")
        .arg(value, QString::number(kFetchedCharacters), QString::number(kFetchedBytes));
}

// The most of a UTF-8 text that is read for its shown start. Only a run of stray
// continuation bytes longer than that among its first characters (one character as
// SQLite counts them) makes it fall short; such a text is shown from this start.
constexpr int kLongestStart = 1 << 20;

// Whether `bytes`, the start of a longer UTF-8 text, hold its first `count` characters
// whole as SQLite's functions count them: a byte from 0xC0 on with the continuation
// bytes (10xxxxxx) after it, any other byte alone.
bool holdsCharacters(const QByteArray& bytes, int count) {
    qsizetype at = 0;
    for (int seen = 0; seen < count; ++seen) {
        if (at == bytes.size()) return false;
        if (static_cast<unsigned char>(bytes[at++]) < 0xC0) continue;
        while (at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80) ++at;
    }
    return at < bytes.size();  // the character after them has begun
}

QString quoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Field values as a Russian reader expects them; dates as 26.04.1993.
QString displayText(const QVariant& value) {
    if (value.isNull()) return {};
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
    enum Move { First, Last, Next, Previous };

  public:
    explicit SqliteCursor(DataFile file) : file_(std::move(file)) {}

    // Opens the file so that SQLite can neither create nor change any file.
    //
    // A file in rollback-journal mode is opened read-only (mode=ro) with locking as
    // usual: a writer that holds the file shows as SQLITE_BUSY, and a hot journal beside
    // it as SQLITE_READONLY, since a read-only connection may not roll it back; SQLite
    // writes no journal for a reader.
    //
    // A file in write-ahead-log mode would get -wal and -shm files beside it from any
    // reader that locks, so it is opened immutable=1, without locks or a log. That reads
    // the file alone, which is the whole database only while no -wal file with content
    // lies beside it; one that does means a program has the file open or did not finish
    // with it, and the file is refused. Reading goes on without locks, so a program that
    // starts writing the file later shows as damage on a move, never as a wait.
    //
    // The busy timeout is short: a lock held for a commit is waited out, one held for
    // longer is reported at once instead of freezing the window.
    Failure connect(bool wal) {
        if (wal && QFileInfo(file_.sidecar("-wal")).size() > 0) {
            return reason::unfinishedWal(file_.sidecarName("-wal"));
        }
        connection_.emplace(file_.path, wal ? "mode=ro&immutable=1" : "mode=ro", 50);
        if (connection_->openResult() != 0) return reasonOf(connection_->openResult(), file_);
        return {};
    }

    // Checks that the database has the table, with every field asked for.
    Failure checkTable(const QString& table, const QStringList& fields) {
        sqlite::Statement tables(*connection_,
                                 QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                "'table' AND name = ? COLLATE NOCASE"));
        tables.bind(1, table);
        if (!tables.next()) {
            if (tables.error() != 0) return reasonOf(tables.error(), file_);
            return reason::noTable(table);
        }

        sqlite::Statement info(*connection_,
                               QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
        QStringList columns;
        while (info.next()) columns << info.text(1).toLower();
        if (info.error() != 0) return reasonOf(info.error(), file_);
        for (const QString& field : fields) {
            if (!columns.contains(field.toLower())) return reason::noField(table, field);
        }
        return {};
    }

    // Whether the fields are read in place (SQLite's blob reads need a table of pages
    // of its own, and the record's true rowid), and the texts' encoding.
    Failure planReads(const QString& table, const QStringList& fields) {
        table_ = table;
        sqlite::Statement encoding(*connection_, QStringLiteral("PRAGMA encoding"));
        if (!encoding.next()) return reasonOf(encoding.error(), file_);
        const QString name = encoding.text(0);
        encoding_ = name == QLatin1String("UTF-16le")   ? sqlite::TextEncoding::Utf16le
                    : name == QLatin1String("UTF-16be") ? sqlite::TextEncoding::Utf16be
                                                        : sqlite::TextEncoding::Utf8;
        // A virtual table has no pages of its own.
        sqlite::Statement root(*connection_,
                               QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = "
                                              "'table' AND name = ? COLLATE NOCASE"));
        root.bind(1, table);
        if (!root.next()) return reasonOf(root.error(), file_);
        const bool stored = root.integer(0) != 0;
        // Every column, the computed ones too (a field is never one: table_info, which
        // the check of the fields reads, leaves them out).
        sqlite::Statement info(
            *connection_, QStringLiteral("PRAGMA table_xinfo(%1)").arg(quoteIdentifier(table)));
        QSet<QString> columns;
        while (info.next()) columns.insert(info.text(1).toLower());
        if (info.error() != 0) return reasonOf(info.error(), file_);
        // The first of the rowid's names that no column takes.
        rowidName_.clear();
        for (const char* name : {"rowid", "_rowid_", "oid"}) {
            if (!columns.contains(QLatin1String(name))) {
                rowidName_ = QLatin1String(name);
                break;
            }
        }
        fields_ = fields;
        inPlace_ = stored && !rowidName_.isEmpty();
        if (rowidName_.isEmpty()) rowidName_ = QStringLiteral("NULL");
        return {};
    }

    // Prepares the queries of the four moves, in rowid order, and the one that takes
    // the shown start of their fields.
    Failure prepare(const QString& table, const QStringList& fields) {
        if (Failure f = planReads(table, fields)) return f;
        QStringList shown;
        for (int i = 0; i < fields.size(); ++i) {
            shown << shownStart(QStringLiteral("?%1").arg(i + 1));
        }
        shown_.emplace(*connection_, QStringLiteral("SELECT ") + shown.join(QLatin1String(", ")));
        if (shown_->prepareResult() != 0) return reasonOf(shown_->prepareResult(), file_);
        for (int move = First; move <= Previous; ++move) {
            auto& query = moves_[move].emplace(*connection_, moveSql(Move(move), true));
            if (query.prepareResult() == 0) continue;
            const int error = query.prepareResult();
            // A table without rowids fails as SQLITE_ERROR; an engine failure has its own.
            return (error & 0xff) == 1 ? reason::noRecordOrder(table) : reasonOf(error, file_);
        }
        return {};
    }

    // The query of `move`. Per field it takes its kind and value: a text or blob read
    // in place, as null; one that is not, already cut as the shown query would; numbers
    // and nulls as they are. typeof() looks at the record's header only. `inPlace`
    // false reads every field whole.
    QString moveSql(Move move, bool inPlace) const {
        QStringList columns;
        for (const QString& field : fields_) {
            const QString f = quoteIdentifier(field);
            columns << (inPlace && inPlace_
                            ? QStringLiteral("typeof(%1), CASE typeof(%1) WHEN 'text' THEN "
                                             "NULL WHEN 'blob' THEN NULL ELSE %1 END")
                                  .arg(f)
                            : QStringLiteral("NULL, ") + shownStart(f));
        }
        static constexpr const char* kOrder[] = {"ORDER BY rowid LIMIT 1",
                                                 "ORDER BY rowid DESC LIMIT 1",
                                                 "WHERE rowid > ? ORDER BY rowid LIMIT 1",
                                                 "WHERE rowid < ? ORDER BY rowid DESC LIMIT 1"};
        return QStringLiteral("SELECT rowid, %1, %2 FROM %3 %4")
            .arg(rowidName_, columns.join(QLatin1String(", ")), quoteIdentifier(table_),
                 QLatin1String(kOrder[move]));
    }

    // The query of `move` that reads every field whole, prepared when first needed.
    sqlite::Statement& wholeMove(Move move) {
        auto& query = wholeMoves_[move];
        if (!query) query.emplace(*connection_, moveSql(move, false));
        return *query;
    }

    // Makes the first record current; a damaged file shows here at the latest.
    Failure start() {
        fetch(First);
        if (moveError_.isEmpty()) return {};
        return reasonText_;
    }

    bool moveFirst() override { return fetch(First); }
    bool moveLast() override { return fetch(Last); }
    bool moveNext() override {
        if (!rowid_) return clear();
        return fetch(Next, *rowid_);
    }
    bool movePrevious() override {
        if (!rowid_) return clear();
        return fetch(Previous, *rowid_);
    }
    std::vector<std::string> values() const override { return values_; }
    std::string moveError() const override { return moveError_.toStdString(); }

  private:
    bool clear() {
        moveError_.clear();
        return false;
    }

    // What a move's query read.
    struct Read {
        int error = 0;  // SQLite's result code
        bool found = false;
        qint64 rowid = 0;
        std::vector<std::string> values;
    };

    // Runs a move's query for one record, and reads its fields.
    Read read(sqlite::Statement& query, std::optional<qint64> after) {
        Read r;
        query.restart();
        if (after) query.bind(1, *after);
        r.found = query.next();
        r.error = query.error();
        if (r.found) {
            r.rowid = query.integer(0);
            r.error = readShown(query, r.values);
        }
        // Ends the read, so that the connection holds no lock between moves.
        query.restart();
        return r;
    }

    // Makes the record of a move current. A failure leaves the current record as it
    // was and gives its reason.
    bool fetch(Move move, std::optional<qint64> after = {}) {
        moveError_.clear();
        Read r = read(*moves_[move], after);
        // A damaged file may fail otherwise where less of it is read: the move is read
        // again whole, so that the damage shows as it always did. A lock held by
        // another program is reported at once, not waited out twice.
        if (r.error != 0 && !heldByAnother(r.error)) r = read(wholeMove(move), after);
        if (r.error != 0) {
            reasonText_ = reasonOf(r.error, file_);
            moveError_ = QStringLiteral("Не удаётся прочитать запись базы данных «%1»: %2")
                             .arg(file_.shownName, reasonText_);
            return false;
        }
        if (!r.found) return false;
        const bool moved = !rowid_ || *rowid_ != r.rowid;
        rowid_ = r.rowid;
        values_ = std::move(r.values);
        return moved;
    }

    // The fields of the record `query` is on, as the labels show them: the shown query
    // takes each from the query's value, or from the start of a text or blob read in
    // place. SQLite's result code.
    int readShown(const sqlite::Statement& query, std::vector<std::string>& values) {
        shown_->restart();
        for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
            const int kind = 2 + 2 * i;  // the columns after rowid and the true rowid
            const QString type = query.text(kind);
            if (type == QLatin1String("text") || type == QLatin1String("blob")) {
                const bool text = type == QLatin1String("text");
                QByteArray start;
                if (const int error = readStart(fields_[i], query.integer(1), text, start)) {
                    return error;
                }
                text ? shown_->bindText(i + 1, start, encoding_) : shown_->bindBlob(i + 1, start);
            } else {
                shown_->bindValue(i + 1, query, kind + 1);
            }
        }
        if (!shown_->next()) return shown_->error() != 0 ? shown_->error() : 1;
        for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
            values.push_back(shownField(displayText(shown_->value(i)).toStdString()));
        }
        shown_->restart();
        return 0;
    }

    // The start of the text or blob in `field` of the record `rowid`, as far as the
    // shown query looks at it; SQLite's result code.
    int readStart(const QString& field, qint64 rowid, bool text, QByteArray& start) const {
        const sqlite::Blob blob(*connection_, table_, field, rowid);
        if (blob.openResult() != 0) return blob.openResult();
        if (!text) return blob.readInto(start, kFetchedBytes);
        // Each character is one or two UTF-16 units: a unit more than twice the
        // characters begins the one after them.
        if (encoding_ != sqlite::TextEncoding::Utf8) {
            return blob.readInto(start, 2 * (2 * kFetchedCharacters + 1));
        }
        if (const int error = blob.readInto(start, kFetchedBytes + 1)) return error;
        if (start.size() == blob.size() || holdsCharacters(start, kFetchedCharacters)) return 0;
        return blob.readInto(start, kLongestStart);
    }

    DataFile file_;
    // Before the queries, so that it goes only after the queries that use it.
    std::optional<sqlite::Connection> connection_;
    std::array<std::optional<sqlite::Statement>, 4> moves_, wholeMoves_;
    std::optional<sqlite::Statement> shown_;
    QString table_;
    QString rowidName_;  // a name of the true rowid, or NULL when every one is a column's
    QStringList fields_;
    bool inPlace_ = false;  // whether texts and blobs are read in place
    sqlite::TextEncoding encoding_ = sqlite::TextEncoding::Utf8;
    std::optional<qint64> rowid_;
    std::vector<std::string> values_;
    QString moveError_;   // the whole message of the last move's failure
    QString reasonText_;  // its reason alone
};

}  // namespace

OpenResult SqliteDatabase::open(const std::string& fileName, const std::string& table,
                                const std::vector<std::string>& fields) {
    const QString name = QString::fromStdString(fileName);
    const QString tableName = QString::fromStdString(table);
    QStringList fieldNames;
    for (const std::string& f : fields) fieldNames << QString::fromStdString(f);
    auto fail = [&](const QString& reason) {
        return OpenResult::failed(QStringLiteral("Не удаётся открыть базу данных «%1»: %2")
                                      .arg(name, reason)
                                      .toStdString());
    };

    DataFile file{findCaseInsensitive(dataDir_, name), name};
    if (file.path.isEmpty()) return fail(reason::notFound(dataDir_));
    bool wal = false;
    if (Failure f = inspect(file, wal)) return fail(*f);
    auto cursor = std::make_unique<SqliteCursor>(file);
    if (Failure f = cursor->connect(wal)) return fail(*f);
    if (Failure f = cursor->checkTable(tableName, fieldNames)) return fail(*f);
    if (Failure f = cursor->prepare(tableName, fieldNames)) return fail(*f);
    if (Failure f = cursor->start()) return fail(*f);
    return OpenResult::opened(std::move(cursor));
}

}  // namespace normodoc
