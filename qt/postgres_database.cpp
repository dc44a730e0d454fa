#include "qt/postgres_database.h"

#include <dlfcn.h>
#include <libpq-fe.h>

#include <QDate>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

namespace normodoc {
namespace {

// libpq is loaded when a server is first opened, not with the program: with the TLS,
// Kerberos and LDAP libraries it pulls in it would cost every start on the file
// some 15 ms and 5 MiB. These pointers stand in for libpq's functions of the same
// names throughout this file; they are set, all or none, by loadLibpq().
// clang-format off
#define NORMODOC_LIBPQ_FUNCTIONS(X) \
    X(PQclear) \
    X(PQconnectdbParams) \
    X(PQconninfoFree) \
    X(PQconninfoParse) \
    X(PQdb) \
    X(PQerrorMessage) \
    X(PQescapeIdentifier) \
    X(PQexec) \
    X(PQexecParams) \
    X(PQexecPrepared) \
    X(PQfinish) \
    X(PQfreemem) \
    X(PQftype) \
    X(PQgetisnull) \
    X(PQgetvalue) \
    X(PQhost) \
    X(PQntuples) \
    X(PQpass) \
    X(PQport) \
    X(PQprepare) \
    X(PQresultErrorMessage) \
    X(PQresultStatus) \
    X(PQstatus)
// clang-format on
#define NORMODOC_LIBPQ_POINTER(name) decltype(&::name) name = nullptr;
NORMODOC_LIBPQ_FUNCTIONS(NORMODOC_LIBPQ_POINTER)
#undef NORMODOC_LIBPQ_POINTER

// The library's soname, as the dynamic linker finds it.
constexpr const char* kLibpq = "libpq.so.5";

// Loads libpq once; returns an empty string when its functions are ready, otherwise
// the reason it could not be loaded (the same on every later call).
const std::string& loadLibpq() {
    static const std::string reason = [] {
        void* library = dlopen(kLibpq, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = dlerror();
            return std::string(why ? why : kLibpq);
        }
        std::string missing;
#define NORMODOC_LIBPQ_RESOLVE(name)                   \
    if (void* f = dlsym(library, #name)) {             \
        name = reinterpret_cast<decltype(name)>(f);    \
    } else if (missing.empty()) {                      \
        missing = std::string(kLibpq) + ": no " #name; \
    }
        NORMODOC_LIBPQ_FUNCTIONS(NORMODOC_LIBPQ_RESOLVE)
#undef NORMODOC_LIBPQ_RESOLVE
        if (!missing.empty()) {
#define NORMODOC_LIBPQ_RESET(name) name = nullptr;
            NORMODOC_LIBPQ_FUNCTIONS(NORMODOC_LIBPQ_RESET)
#undef NORMODOC_LIBPQ_RESET
            dlclose(library);
        }
        return missing;
    }();
    return reason;
}

struct ConnectionClose {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Connection = std::unique_ptr<PGconn, ConnectionClose>;
struct ResultClear {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultClear>;

// Type number of the server's timestamp with time zone (pg_type.oid, fixed).
constexpr Oid kTimestampTzType = 1184;

QString qs(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The same display as the file engine's: a date, or a date and time at midnight,
// as 26.04.1993; anything else as it comes. The session's DateStyle is ISO, so the
// date types arrive in the same yyyy-mm-dd hh:mm:ss form as dates in a file, a
// timestamp with time zone with its zone after it.
std::string displayText(const PGresult* result, int column) {
    if (PQgetisnull(result, 0, column)) return {};
    const std::string text = PQgetvalue(result, 0, column);
    QString value = qs(text);
    if (PQftype(result, column) == kTimestampTzType) {
        static const QRegularExpression zone(QStringLiteral("[+-]\\d{2}(?::\\d{2}){0,2}$"));
        value.remove(zone);
    }
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T]00:00(?::00(?:\\.0+)?)?)?$"));
    const auto match = iso.match(value);
    if (match.hasMatch()) {
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                         match.captured(3).toInt());
        if (date.isValid()) return date.toString(QStringLiteral("dd.MM.yyyy")).toStdString();
    }
    return text;
}

// A reason from libpq or the server as part of a sentence: its lines joined into
// sentences, without the last full stop.
QString reasonText(const char* message) {
    QString text;
    for (const QString& line : QString::fromUtf8(message ? message : "").split(QLatin1Char('\n'))) {
        const QString part = line.simplified();
        if (part.isEmpty()) continue;
        if (!text.isEmpty()) {
            static const QRegularExpression closed(QStringLiteral("[.?!:;]$"));
            text += text.contains(closed) ? QStringLiteral(" ") : QStringLiteral(". ");
        }
        text += part;
    }
    while (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

// A reason as the end of a sentence: with a full stop unless it asks or exclaims.
QString sentenceEnd(const QString& reason) {
    return reason.endsWith(QLatin1Char('?')) || reason.endsWith(QLatin1Char('!'))
               ? reason
               : reason + QLatin1Char('.');
}

// A message without a password that the user's string or the password file gave
// (libpq repeats a bad part of a URI word for word, in double quotes). A password of
// three characters or more is masked wherever it appears; a shorter one only where
// it is a quoted part, so that it does not garble the words around it.
std::string scrubbed(const QString& message, const std::vector<std::string>& secrets) {
    std::string text = message.toStdString();
    for (const std::string& secret : secrets) {
        if (secret.empty()) continue;
        if (secret.size() >= 3) {
            for (auto at = text.find(secret); at != std::string::npos;
                 at = text.find(secret, at + 3)) {
                text.replace(at, secret.size(), "***");
            }
            continue;
        }
        for (auto open = text.find('"'); open != std::string::npos;) {
            const auto close = text.find('"', open + 1);
            if (close == std::string::npos) break;
            if (text.compare(open + 1, close - open - 1, secret) == 0) {
                text.replace(open + 1, close - open - 1, "***");
                open = text.find('"', open + 5);
            } else {
                open = text.find('"', close + 1);
            }
        }
    }
    return text;
}

// The password written in a connection string, as far as it can be made out even
// when the string is not valid.
std::vector<std::string> passwordsIn(const std::string& connection) {
    std::vector<std::string> found;
    char* error = nullptr;
    if (PQconninfoOption* options = PQconninfoParse(connection.c_str(), &error)) {
        for (PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
            if (o->val != nullptr && std::string(o->keyword) == "password") found.push_back(o->val);
        }
        PQconninfoFree(options);
    }
    PQfreemem(error);
    // scheme://user:password@host/...: the raw text, also where it does not parse.
    const auto scheme = connection.find("://");
    if (scheme != std::string::npos) {
        const auto end = std::min(connection.find_first_of("/?", scheme + 3), connection.size());
        const auto at = connection.rfind('@', end);
        const auto colon = connection.find(':', scheme + 3);
        if (at != std::string::npos && at > scheme && colon < at) {
            found.push_back(connection.substr(colon + 1, at - colon - 1));
        }
    }
    return found;
}

std::string quoted(PGconn* conn, const std::string& name) {
    char* q = PQescapeIdentifier(conn, name.c_str(), name.size());
    std::string out = q ? q : "\"\"";
    PQfreemem(q);
    return out;
}

class PostgresCursor : public RecordCursor {
  public:
    // Turns a reason from libpq or the server into the message for the user.
    using Describe = std::function<std::string(const std::string& reason)>;

    PostgresCursor(Connection conn, int fieldCount, Describe describe)
        : conn_(std::move(conn)), fieldCount_(fieldCount), describe_(std::move(describe)) {}

    // The first fetch; on failure returns the server's reason.
    std::optional<std::string> start() {
        Result r = run("first", nullptr);
        if (!ok(r.get())) return errorOf(r.get());
        take(r.get());
        return std::nullopt;
    }

    bool moveFirst() override { return move("first", false); }
    bool moveLast() override { return move("last", false); }
    bool moveNext() override { return move("next", true); }
    bool movePrevious() override { return move("previous", true); }
    std::vector<std::string> values() const override { return values_; }
    std::string moveError() const override { return moveError_; }

    std::string errorOf(const PGresult* r) const {
        return r ? PQresultErrorMessage(r) : PQerrorMessage(conn_.get());
    }

  private:
    Result run(const char* statement, const char* key) {
        const char* params[] = {key};
        return Result(PQexecPrepared(conn_.get(), statement, key ? 1 : 0, key ? params : nullptr,
                                     nullptr, nullptr, 0));
    }
    static bool ok(const PGresult* r) { return r && PQresultStatus(r) == PGRES_TUPLES_OK; }

    // Makes the result's record current; returns whether that changed the record.
    bool take(const PGresult* r) {
        if (PQntuples(r) == 0) return false;
        const std::string key = PQgetvalue(r, 0, 0);
        const bool moved = !key_ || *key_ != key;
        key_ = key;
        values_.clear();
        for (int i = 1; i <= fieldCount_; ++i) values_.push_back(displayText(r, i));
        return moved;
    }

    // A move; one from the current record (next, previous) goes nowhere without one. A
    // failed query ends the browsing, as the session may be gone: this move and every
    // later one fail with the first failure's message, so that the user hears of it
    // once, and the record on display stays.
    bool move(const char* statement, bool fromCurrent) {
        moveError_.clear();
        if (failure_) {
            moveError_ = *failure_;
            return false;
        }
        if (fromCurrent && !key_) return false;
        Result r = run(statement, fromCurrent ? key_->c_str() : nullptr);
        if (ok(r.get())) return take(r.get());
        failure_ = describe_(errorOf(r.get()));
        moveError_ = *failure_;
        return false;
    }

    Connection conn_;
    int fieldCount_;
    Describe describe_;
    std::optional<std::string> failure_;  // once a query has failed
    std::string moveError_;
    std::optional<std::string> key_;  // Position of the current record, as text
    std::vector<std::string> values_;
};

}  // namespace

bool isPostgresConnection(const std::string& value) {
    return value.starts_with("postgresql://") || value.starts_with("postgres://") ||
           value.find('=') != std::string::npos;
}

OpenResult PostgresDatabase::open(const std::string& /*fileName*/, const std::string& table,
                                  const std::vector<std::string>& fields) {
    if (const std::string& reason = loadLibpq(); !reason.empty()) {
        return OpenResult::failed(
            QStringLiteral("Не удаётся подключиться к серверу базы данных: не загружается "
                           "библиотека PostgreSQL (%1).")
                .arg(qs(reason))
                .toStdString());
    }
    std::string error;
    std::unique_ptr<RecordCursor> cursor = openCursor(table, fields, error);
    return cursor ? OpenResult::opened(std::move(cursor)) : OpenResult::failed(std::move(error));
}

std::unique_ptr<RecordCursor> PostgresDatabase::openCursor(const std::string& table,
                                                           const std::vector<std::string>& fields,
                                                           std::string& error) {
    // Settings before "dbname" give way to the string's own; those after it win.
    std::vector<const char*> keys, values;
    if (std::getenv("PGCONNECT_TIMEOUT") == nullptr) {
        keys.push_back("connect_timeout");
        values.push_back("2");
    }
    keys.insert(keys.end(), {"tcp_user_timeout", "fallback_application_name", "dbname",
                             "client_encoding", nullptr});
    values.insert(values.end(), {"2000", "normodoc", connection_.c_str(), "UTF8", nullptr});
    Connection conn(PQconnectdbParams(keys.data(), values.data(), 1));

    std::vector<std::string> secrets = passwordsIn(connection_);
    if (conn && PQpass(conn.get()) != nullptr) secrets.emplace_back(PQpass(conn.get()));
    const QString database = qs(conn && PQdb(conn.get()) ? PQdb(conn.get()) : "");
    QString server = qs(conn && PQhost(conn.get()) ? PQhost(conn.get()) : "");
    if (const char* port = conn ? PQport(conn.get()) : nullptr; port && *port) {
        server += QStringLiteral(", порт %1").arg(qs(port));
    }
    const auto where = [&] {
        return QStringLiteral("базу данных «%1» на сервере «%2»").arg(database, server);
    };
    const QString tableName = qs(table);
    auto fail = [&](const QString& reason) {
        error = scrubbed(
            QStringLiteral("Не удаётся открыть %1: %2").arg(where(), sentenceEnd(reason)), secrets);
        return nullptr;
    };

    if (!conn) return fail(QStringLiteral("не хватает памяти"));
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        if (server.isEmpty()) {
            error = scrubbed(QStringLiteral("Строка подключения к серверу базы данных записана с "
                                            "ошибкой: %1")
                                 .arg(sentenceEnd(reasonText(PQerrorMessage(conn.get())))),
                             secrets);
            return nullptr;
        }
        return fail(reasonText(PQerrorMessage(conn.get())));
    }
    PGconn* c = conn.get();
    auto failed = [](const PGresult* r, ExecStatusType expected) {
        return r == nullptr || PQresultStatus(r) != expected;
    };
    auto reasonOf = [&](const PGresult* r) {
        return reasonText(r ? PQresultErrorMessage(r) : PQerrorMessage(c));
    };

    // Read only, whatever the role may do; no query waits on the server for long.
    if (Result r(PQexec(c,
                        "SET default_transaction_read_only = on; SET DateStyle = ISO; "
                        "SET statement_timeout = 2000"));
        failed(r.get(), PGRES_COMMAND_OK)) {
        return fail(reasonOf(r.get()));
    }

    const char* tableParam[] = {table.c_str()};
    Result found(PQexecParams(
        c,
        "SELECT n.nspname, c.relname, c.oid::text FROM pg_catalog.pg_class c "
        "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND lower(c.relname) = lower($1) "
        "AND pg_catalog.pg_table_is_visible(c.oid) "
        "ORDER BY c.relname = $1 DESC, c.relname LIMIT 1",
        1, nullptr, tableParam, nullptr, nullptr, 0));
    if (failed(found.get(), PGRES_TUPLES_OK)) return fail(reasonOf(found.get()));
    if (PQntuples(found.get()) == 0) {
        return fail(QStringLiteral("в базе нет таблицы «%1»").arg(tableName));
    }
    const std::string relation =
        quoted(c, PQgetvalue(found.get(), 0, 0)) + "." + quoted(c, PQgetvalue(found.get(), 0, 1));

    const char* oidParam[] = {PQgetvalue(found.get(), 0, 2)};
    Result columns(PQexecParams(c,
                                "SELECT attname FROM pg_catalog.pg_attribute WHERE attrelid = "
                                "$1::oid AND attnum > 0 AND NOT attisdropped ORDER BY attnum",
                                1, nullptr, oidParam, nullptr, nullptr, 0));
    if (failed(columns.get(), PGRES_TUPLES_OK)) return fail(reasonOf(columns.get()));
    // A field's own name, matched exactly first, then ignoring letter case.
    auto column = [&](const std::string& field) -> std::optional<std::string> {
        std::optional<std::string> folded;
        for (int i = 0; i < PQntuples(columns.get()); ++i) {
            const std::string name = PQgetvalue(columns.get(), i, 0);
            if (name == field) return name;
            if (!folded && qs(name).toLower() == qs(field).toLower()) folded = name;
        }
        return folded;
    };
    std::string select = "SELECT ";
    const auto position = column("Position");
    if (!position) {
        return fail(QStringLiteral("в таблице «%1» нет поля «Position», задающего порядок записей")
                        .arg(tableName));
    }
    select += quoted(c, *position);
    for (const std::string& field : fields) {
        const auto name = column(field);
        if (!name) {
            return fail(QStringLiteral("в таблице «%1» нет поля «%2»").arg(tableName, qs(field)));
        }
        select += ", " + quoted(c, *name);
    }
    select += " FROM " + relation + " ";
    const std::string key = quoted(c, *position);
    const std::pair<const char*, std::string> statements[] = {
        {"first", "WHERE " + key + " IS NOT NULL ORDER BY " + key + " LIMIT 1"},
        {"last", "WHERE " + key + " IS NOT NULL ORDER BY " + key + " DESC LIMIT 1"},
        {"next", "WHERE " + key + " > $1 ORDER BY " + key + " LIMIT 1"},
        {"previous", "WHERE " + key + " < $1 ORDER BY " + key + " DESC LIMIT 1"},
    };
    for (const auto& [name, rest] : statements) {
        Result r(PQprepare(c, name, (select + rest).c_str(), 0, nullptr));
        if (failed(r.get(), PGRES_COMMAND_OK)) {
            return fail(QStringLiteral("таблицу «%1» нельзя прочитать (%2)")
                            .arg(tableName, reasonOf(r.get())));
        }
    }

    const QString lost = QStringLiteral("Чтение базы данных «%1» на сервере «%2» прервано: %3")
                             .arg(database, server);
    auto describe = [lost, secrets](const std::string& reason) {
        return scrubbed(lost.arg(sentenceEnd(reasonText(reason.c_str()))), secrets);
    };
    auto cursor = std::make_unique<PostgresCursor>(std::move(conn), static_cast<int>(fields.size()),
                                                   describe);
    if (auto reason = cursor->start()) {
        return fail(QStringLiteral("таблицу «%1» нельзя прочитать (%2)")
                        .arg(tableName, reasonText(reason->c_str())));
    }
    return cursor;
}

}  // namespace normodoc
