#include "storage/postgres_database.h"

#include <libpq-fe.h>

#include <QDate>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <tuple>

#include "platform/system.h"
#include "platform/system_services.h"
#include "storage/host_lookup.h"
#include "storage/shown_field.h"
#include "storage/storage_system.h"

namespace normodoc {
namespace {

// libpq is loaded when a server is first opened, not with the program: with the TLS,
// Kerberos and LDAP libraries it pulls in it would cost every start on the file
// some 15 ms and 5 MiB. These pointers stand in for libpq's functions of the same
// names throughout this file; they are set, all or none, by loadLibpq().
// clang-format off
#define NORMODOC_LIBPQ_FUNCTIONS(X) \
    X(PQclear) \
    X(PQcmdStatus) \
    X(PQconnectPoll) \
    X(PQconnectStartParams) \
    X(PQconnectionNeedsPassword) \
    X(PQconninfo) \
    X(PQconninfoFree) \
    X(PQconninfoParse) \
    X(PQconsumeInput) \
    X(PQdb) \
    X(PQerrorMessage) \
    X(PQenterPipelineMode) \
    X(PQescapeIdentifier) \
    X(PQexitPipelineMode) \
    X(PQfinish) \
    X(PQflush) \
    X(PQfreemem) \
    X(PQftype) \
    X(PQgetResult) \
    X(PQgetlength) \
    X(PQgetisnull) \
    X(PQgetvalue) \
    X(PQhost) \
    X(PQisBusy) \
    X(PQntuples) \
    X(PQparameterStatus) \
    X(PQpipelineSync) \
    X(PQpass) \
    X(PQport) \
    X(PQresultErrorField) \
    X(PQresultErrorMessage) \
    X(PQresultStatus) \
    X(PQsendQueryParams) \
    X(PQsetErrorVerbosity) \
    X(PQsetnonblocking) \
    X(PQsocket) \
    X(PQstatus) \
    X(PQuser)
// clang-format on
#define NORMODOC_LIBPQ_POINTER(name) decltype(&::name) name = nullptr;
NORMODOC_LIBPQ_FUNCTIONS(NORMODOC_LIBPQ_POINTER)
#undef NORMODOC_LIBPQ_POINTER

// Loads libpq once; returns an empty string when its functions are ready, otherwise
// the reason it could not be loaded (the same on every later call).
const std::string& loadLibpq() {
    static const std::string reason = [] {
        std::string error;
        void* library = loadLibrary(libpqName(), error);
        if (library == nullptr) return error;
        std::string missing;
#define NORMODOC_LIBPQ_RESOLVE(name)                        \
    if (void* f = librarySymbol(library, #name)) {          \
        name = reinterpret_cast<decltype(name)>(f);         \
    } else if (missing.empty()) {                           \
        missing = std::string(libpqName()) + ": no " #name; \
    }
        NORMODOC_LIBPQ_FUNCTIONS(NORMODOC_LIBPQ_RESOLVE)
#undef NORMODOC_LIBPQ_RESOLVE
        if (!missing.empty()) {
#define NORMODOC_LIBPQ_RESET(name) name = nullptr;
            NORMODOC_LIBPQ_FUNCTIONS(NORMODOC_LIBPQ_RESET)
#undef NORMODOC_LIBPQ_RESET
            unloadLibrary(library);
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

using Outcome = NetworkWait::Outcome;
using Deadline = NetworkWait::Deadline;

Deadline after(std::chrono::seconds span) {
    return std::chrono::steady_clock::now() + span;
}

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
    return shownField(text);
}

// Whether showing `text` would let a password, or a part of it, be told. Nothing is
// masked in place: a mask among the words around it (`port ***` under «порт 56001»,
// `user "***"`) tells the password as well as the password itself. A password of three
// characters or more tells in any text that holds it, and a name shown whole tells a
// password that holds the name; a shorter one, which any text holds by chance, only
// where it stands alone, a quoted part or the whole name.
bool tells(const std::string& text, const std::vector<std::string>& secrets, bool wholeName) {
    return std::any_of(secrets.begin(), secrets.end(), [&](const std::string& secret) {
        if (secret.empty()) return false;
        if (secret.size() < 3) {
            return text == secret || text.find('"' + secret + '"') != std::string::npos;
        }
        return text.find(secret) != std::string::npos ||
               (wholeName && text.size() >= 3 && secret.find(text) != std::string::npos);
    });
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

// What went wrong, as the user is told it. Chosen by the SQLSTATE and libpq's
// connection status, never by the words of a message, which the server may give in
// any language.
enum class Problem {
    BadString,        // the connection string itself
    BadValue,         // an option's value that libpq would refuse only when connecting
    NoService,        // the service is not to be had from the service file
    NameUnknown,      // the server's name is not found
    NameTimedOut,     // the resolver did not answer in time
    Unreachable,      // no connection to the server
    NotConnected,     // refused before any wait: the network, or an option of the string
    Secure,           // no TLS connection as the string asks
    TimedOut,         // a deadline passed
    Locked,           // the table is locked by another session for longer than kLockDeadline
    Abandoned,        // the user gave up the wait
    LogInRefused,     // name or password
    NoPassword,       // the server asks for a password and none was given
    AccessRefused,    // the server's access rules (pg_hba.conf) let nobody in so
    PoolerParameter,  // a pooler refuses a start-up parameter of the string's (options)
    NoDatabase,
    NoTable,
    NoField,
    NotPermitted,  // no right to read
    Overloaded,    // the server, the role or a pooler in front of them takes no more clients
    Lost,          // the connection broke while in use
    Other,
};

struct Failure {
    Problem problem = Problem::Other;
    std::string detail;             // libpq's or the server's own words, or the resolver's
    std::string subject;            // the field of NoField, the option of BadValue, the service
    std::string value;              // the value of BadValue
    std::chrono::seconds waited{};  // the deadline that passed, for TimedOut and Locked
};

// A query's result, or why there is none.
using Answer = std::pair<Result, std::optional<Failure>>;

Failure failure(Problem problem, std::string detail = {}) {
    return Failure{problem, std::move(detail), {}, {}};
}

// A wait that did not end ready, under the deadline `span`.
Failure fromOutcome(Outcome outcome, std::chrono::seconds span) {
    Failure f = failure(outcome == Outcome::Abandoned ? Problem::Abandoned : Problem::TimedOut);
    f.waited = span;
    return f;
}

// The SQLSTATE in a message of verbose error verbosity ("...failed: FATAL:  28P01:
// password..."), which is all libpq keeps of an error that ends a connection
// attempt. The two blanks follow the severity in whatever language it is given.
std::string sqlstateIn(const std::string& message) {
    static const QRegularExpression code(QStringLiteral(":  ([0-9A-Z]{5}): "));
    const auto match = code.match(qs(message));
    return match.hasMatch() ? match.captured(1).toStdString() : std::string();
}

Problem problemOfState(const std::string& state) {
    if (state.starts_with("28")) return Problem::LogInRefused;
    if (state == "3D000") return Problem::NoDatabase;
    if (state == "42P01" || state == "3F000") return Problem::NoTable;
    if (state == "42703") return Problem::NoField;
    if (state == "42501") return Problem::NotPermitted;
    if (state == "53300") return Problem::Overloaded;  // too many connections
    if (state == "57014") return Problem::TimedOut;    // the server's own statement timeout
    if (state == "55P03") return Problem::Locked;      // its lock timeout
    if (state.starts_with("08") || state == "57P01" || state == "57P02") return Problem::Lost;
    if (state == "57P03") return Problem::Unreachable;  // starting up or shutting down
    return Problem::Other;
}

// Whether a refused log-in was refused by the server's access rules. Such a refusal
// has the SQLSTATE of a bad name (28000) but is raised in the routine that applies
// pg_hba.conf, which the message's last line names in any language
// ("LOCATION:  ClientAuthentication, auth.c:476").
bool refusedByAccessRules(const std::string& state, const std::string& message) {
    static const QRegularExpression location(
        QStringLiteral("^[^\\n]*:  ([A-Za-z_]\\w*), [^,\\n]+:\\d+$"),
        QRegularExpression::MultilineOption);
    const auto match = location.match(qs(message));
    return state == "28000" && match.hasMatch() &&
           match.captured(1) == QLatin1String("ClientAuthentication");
}

// Whether a pooler refused for want of room. pgbouncer gives every refusal of its own
// the SQLSTATE of a protocol violation (08P01), so the cause is in its words, which it
// never translates: its limit on clients, and a client that waited in the queue for
// a server connection longer than it allows.
bool poolerFull(const std::string& state, const std::string& message) {
    if (state != "08P01") return false;
    for (const char* words : {"no more connections allowed", "query_wait_timeout"}) {
        if (message.find(words) != std::string::npos) return true;
    }
    return false;
}

// Whether a pooler refused the name or the password itself. pgbouncer checks them
// (from its own list or the server's, through its auth_query) and refuses, as a
// protocol violation, with the words of its password or SCRAM exchange.
bool poolerRefusedLogIn(const std::string& state, const std::string& message) {
    if (state != "08P01") return false;
    for (const char* words : {"password authentication failed", "SASL authentication failed"}) {
        if (message.find(words) != std::string::npos) return true;
    }
    return false;
}

// The start-up parameter that a pooler refused, or none. pgbouncer takes only the
// parameters it knows (the user, the database, the encoding, application_name...)
// and refuses, as a protocol violation too, any other that is not in its
// ignore_startup_parameters: "unsupported startup parameter: options".
std::string poolerRefusedParameter(const std::string& state, const std::string& message) {
    static const QRegularExpression refused(
        QStringLiteral("unsupported startup parameter: ([^\\s]+)"));
    const auto match = refused.match(qs(message));
    return state == "08P01" && match.hasMatch() ? match.captured(1).toStdString() : std::string();
}

// What the server refused with the SQLSTATE `state`; its own timeouts are the
// transaction's, set from the deadlines.
Failure serverFailure(const std::string& state, std::string detail) {
    Failure f = failure(problemOfState(state), std::move(detail));
    if (poolerFull(state, f.detail)) f.problem = Problem::Overloaded;
    if (poolerRefusedLogIn(state, f.detail)) f.problem = Problem::LogInRefused;
    f.subject = poolerRefusedParameter(state, f.detail);
    if (!f.subject.empty()) f.problem = Problem::PoolerParameter;
    if (refusedByAccessRules(state, f.detail)) f.problem = Problem::AccessRefused;
    if (f.problem == Problem::TimedOut) f.waited = PostgresDatabase::kQueryDeadline;
    if (f.problem == Problem::Locked) f.waited = PostgresDatabase::kLockDeadline;
    return f;
}

std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// The parts of a connection string as libpq sees them after the service file and
// the PG* variables: a connection set up to fail its option check, before it
// resolves or connects anything, and asked for its options. None, with libpq's words
// in `error`, where the service file does not give the service the string names.
std::map<std::string, std::string> effectiveOptions(const std::vector<const char*>& keys,
                                                    const std::vector<const char*>& values,
                                                    std::string& error) {
    std::vector<const char*> k(keys.begin(), keys.end() - 1), v(values.begin(), values.end() - 1);
    k.push_back("target_session_attrs");
    v.push_back("-");
    k.push_back(nullptr);
    v.push_back(nullptr);
    std::map<std::string, std::string> options;
    Connection probe(PQconnectStartParams(k.data(), v.data(), 1));
    if (!probe) return options;
    if (PQconninfoOption* all = PQconninfo(probe.get())) {
        for (PQconninfoOption* o = all; o->keyword != nullptr; ++o) {
            if (o->val != nullptr) options[o->keyword] = o->val;
        }
        PQconninfoFree(all);
    }
    if (options.empty()) error = trimmed(PQerrorMessage(probe.get()));
    return options;
}

// The value the connection string itself gives `key`, if it gives one.
std::optional<std::string> optionOfString(const std::string& connection, const char* key) {
    std::optional<std::string> value;
    char* error = nullptr;
    if (PQconninfoOption* options = PQconninfoParse(connection.c_str(), &error)) {
        for (PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
            if (o->val != nullptr && std::string(o->keyword) == key) value = o->val;
        }
        PQconninfoFree(options);
    }
    PQfreemem(error);
    return value;
}

// Why libpq cannot parse `connection`, if it cannot.
std::optional<Failure> badString(const std::string& connection) {
    char* error = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(connection.c_str(), &error);
    const std::string why = trimmed(error);
    PQfreemem(error);
    if (parsed == nullptr) return failure(Problem::BadString, why);
    PQconninfoFree(parsed);
    return std::nullopt;
}

// What each transaction the program runs begins with: read-only whatever the string,
// the role or the server's defaults say, dates in ISO form, no query left running on
// the server longer than the program waits, and a wait for a locked table ended by
// the server in time to say so. All for the transaction only, never the session, so
// that a pooler that hands the server connection to another client after each
// transaction carries nothing of ours over, and nothing of another client's reaches us.
// The publishing's transaction, `readOnly` false, is made read-write by its START
// TRANSACTION instead.
std::string transactionSettings(bool readOnly = true) {
    auto ms = [](std::chrono::seconds s) {
        return std::to_string(std::chrono::milliseconds(s).count());
    };
    return std::string("SELECT ") +
           (readOnly ? "pg_catalog.set_config('transaction_read_only', 'on', true), " : "") +
           "pg_catalog.set_config('DateStyle', 'ISO', true), "
           "pg_catalog.set_config('statement_timeout', '" +
           ms(PostgresDatabase::kQueryDeadline) +
           "', true), pg_catalog.set_config('lock_timeout', '" +
           ms(PostgresDatabase::kLockDeadline) + "', true)";
}

QStringList listOf(const std::map<std::string, std::string>& options, const char* key) {
    const auto it = options.find(key);
    if (it == options.end() || it->second.empty()) return {};
    return qs(it->second).split(QLatin1Char(','));
}

// A value that libpq takes into its options but refuses only when it connects, which
// it then tells as a failure to connect: a port that is not a number from 1 to 65535
// (an empty one is the default), a TLS mode that is none of libpq's.
std::optional<Failure> badValue(const std::map<std::string, std::string>& options) {
    auto bad = [](const char* key, const std::string& value) {
        Failure f = failure(Problem::BadValue);
        f.subject = key;
        f.value = value;
        return f;
    };
    for (const QString& port : listOf(options, "port")) {
        bool number = false;
        const int n = port.trimmed().toInt(&number);
        if (!port.trimmed().isEmpty() && (!number || n < 1 || n > 65535)) {
            return bad("port", port.toStdString());
        }
    }
    static const char* const modes[] = {"disable", "allow",     "prefer",
                                        "require", "verify-ca", "verify-full"};
    const auto mode = options.find("sslmode");
    if (mode != options.end() && !mode->second.empty() &&
        std::find(std::begin(modes), std::end(modes), mode->second) == std::end(modes)) {
        return bad("sslmode", mode->second);
    }
    return std::nullopt;
}

// One host to try: its name, its address and its port, as the string gives them (the
// address looked up where the string gives none).
struct Host {
    QString name, address, port;
};

// The limit per host that the options set: libpq's connect_timeout, in whole seconds
// of at least 2, where it is a positive number; none otherwise.
std::optional<std::chrono::seconds> perHostLimit(
    const std::map<std::string, std::string>& options) {
    const auto it = options.find("connect_timeout");
    if (it == options.end()) return std::nullopt;
    bool number = false;
    const int n = qs(it->second).trimmed().toInt(&number);
    if (!number || n <= 0) return std::nullopt;
    return std::chrono::seconds(std::max(n, 2));
}

// Whether a failure to log in to one host leaves the next worth trying: not where the
// server refused the role or the database (another host of the same cluster would
// refuse it too, as libpq does not try one then either) or the user gave up.
bool tryNextHost(const Failure& f) {
    switch (f.problem) {
        case Problem::LogInRefused:
        case Problem::NoPassword:
        case Problem::AccessRefused:
        case Problem::NoDatabase:
        case Problem::Abandoned:
            return false;
        default:
            return true;
    }
}

// One connection to the server with the table found: what a cursor reads through,
// and how it tells the user what went wrong.
class Link {
  public:
    Link(std::string connection, NetworkWait& wait, std::string table,
         std::vector<std::string> fields)
        : connection_(std::move(connection)),
          wait_(wait),
          table_(std::move(table)),
          fields_(std::move(fields)),
          secrets_(passwordsIn(connection_)) {}

    bool connected() const { return conn_ != nullptr; }
    void drop() { conn_.reset(); }

    // Connects, logs in and finds the table and its fields.
    std::optional<Failure> connect();

    // The record that `statement` ("first", "last", "next", "previous") reads, from
    // `key` for the last two: its result (possibly without rows), or the failure, after
    // which the connection is dropped.
    Answer read(const std::string& statement, const std::string* key);

    // Connects without looking for the table: for readAll().
    void withoutTable() { findsTable_ = false; }
    // The rows of `select` (an unnamed statement with the text parameter `param`,
    // binary results) in a read-only transaction, in one round trip; or the failure.
    Answer readAll(const std::string& select, const std::string& param);

    // For publishing: the messages then speak of writing and of the checker's
    // connection string.
    void forWriting() { writes_ = true; }
    // Starts a read-write transaction with the settings of transactionSettings(), in
    // one round trip; the failure, if any, after which the connection is dropped.
    std::optional<Failure> startWriting();
    // One statement of that transaction, unnamed, with its `count` parameters (text,
    // or binary where `binary` says so), in one round trip: its result or the failure,
    // after which the connection is dropped (which rolls the transaction back).
    Answer send(const char* statement, int count = 0, const char* const* values = nullptr,
                const int* lengths = nullptr, const int* binary = nullptr);
    // «database» на сервере «server», as message() names them.
    QString place() const;

    // The message for the user: what happened and what to do, with libpq's or the
    // server's own words as a second paragraph; never the password.
    std::string message(const Failure& f, bool opening) const;

  private:
    // Checks the string and reads its options as libpq completes them (`keys` and
    // `values` as for PQconnectStartParams); names the database and the user.
    std::optional<Failure> readOptions(const std::vector<const char*>& keys,
                                       const std::vector<const char*>& values,
                                       std::map<std::string, std::string>& options);
    // The hosts of the string, one a looked-up address, each to be tried on its own;
    // none where libpq is to be given the string's hosts as they are.
    std::optional<Failure> hostsToTry(const std::map<std::string, std::string>& options,
                                      Deadline deadline, std::vector<Host>& hosts);
    // Logs in to the first host of `hosts` that takes the session, each within its
    // share of `deadline`; with prefer-standby, to a hot standby before any other.
    std::optional<Failure> logInToAny(std::vector<const char*> keys,
                                      std::vector<const char*> values,
                                      const std::vector<Host>& hosts,
                                      const std::map<std::string, std::string>& options,
                                      Deadline deadline);
    // Logs in to the connection just started, by `deadline`, which is `span` from now
    // as the box tells it.
    std::optional<Failure> logIn(Deadline deadline, std::chrono::seconds span);
    std::optional<Failure> findTable();
    // Runs `query` with its `count` parameters as one transaction of its own in one
    // round trip: transactionSettings() and the query as unnamed statements in one
    // pipeline, which the server runs as one transaction up to the sync, committed
    // there, or rolled back on a failure. Its rows, or the first failure.
    Answer transaction(const char* query, int count, const char* const* params);
    // Waits up to kQueryDeadline for the answer to what was just sent (a
    // pipeline's, up to its sync): its last result, or the first failure.
    Answer answer(bool pipeline);
    void nameServer(const QString& host, const QString& port);
    // A name as the box shows it: "(скрыто)" where it would tell the password.
    QString shown(const QString& name) const;
    QString shownServer() const;
    // Whether libpq's or the server's own words, the message's second paragraph,
    // would tell the password.
    bool detailTells(const std::string& detail) const;
    // What message() says of a wait that failed (TimedOut, Locked, Abandoned, Lost)
    // or of no room on the server (Overloaded), and what to do.
    void explainWait(const Failure& f, bool opening, QString& what, QString& todo) const;
    // The same of the string, its values and its service (BadString, BadValue,
    // NoService), which message() shows alone.
    void explainString(const Failure& f, QString& what, QString& todo) const;
    // The same of a refused log-in (LogInRefused, NoPassword, AccessRefused,
    // PoolerParameter).
    void explainLogIn(const Failure& f, QString& what, QString& todo) const;
    // What message() says of `f` and what to do.
    void explain(const Failure& f, bool opening, QString& what, QString& todo) const;
    // The same of hosts that all failed: each named, with what failed there.
    void explainHosts(bool opening, QString& what, QString& todo) const;
    // `text` after the words that name the database and, with `withServer`, the server.
    QString headed(const QString& text, bool opening, bool withServer = true) const;

    std::string connection_;
    NetworkWait& wait_;
    std::string table_;
    std::vector<std::string> fields_;
    std::vector<std::string> secrets_;
    std::optional<std::string> passwordFile_;  // libpq's passfile, where it reads one
    Connection conn_;
    QString server_, database_, user_;
    std::vector<std::string> serverParts_;  // its host and port, each as named
    std::vector<std::string> namedParts_;   // those of every host named so far
    // The hosts tried and failed by the last connect(), with the server's name as
    // named and its parts, when it tried more than one.
    struct Tried {
        QString server;
        std::vector<std::string> parts;
        Failure failure;
    };
    std::vector<Tried> tried_;
    std::map<std::string, std::string> statements_;
    bool findsTable_ = true;
    bool writes_ = false;
};

void Link::nameServer(const QString& host, const QString& port) {
    server_ = host;
    if (!port.isEmpty()) server_ += QStringLiteral(", порт %1").arg(port);
    serverParts_ = {host.toStdString(), port.toStdString()};
    for (const std::string& part : serverParts_) {
        if (std::find(namedParts_.begin(), namedParts_.end(), part) == namedParts_.end()) {
            namedParts_.push_back(part);
        }
    }
}

QString Link::shown(const QString& name) const {
    return tells(name.toStdString(), secrets_, true) ? QStringLiteral("(скрыто)") : name;
}

QString Link::shownServer() const {
    const bool hides =
        std::any_of(serverParts_.begin(), serverParts_.end(),
                    [&](const std::string& part) { return tells(part, secrets_, true); });
    return hides ? QStringLiteral("(скрыто)") : server_;
}

std::optional<Failure> Link::readOptions(const std::vector<const char*>& keys,
                                         const std::vector<const char*>& values,
                                         std::map<std::string, std::string>& options) {
    if (auto bad = badString(connection_)) return bad;
    std::string unserved;
    options = effectiveOptions(keys, values, unserved);
    if (options.empty()) {
        Failure f = failure(Problem::NoService, unserved);
        const char* named = std::getenv("PGSERVICE");
        f.subject = optionOfString(connection_, "service").value_or(named ? named : "");
        if (f.subject.empty()) f.problem = Problem::Other;
        return f;
    }
    if (auto bad = badValue(options)) return bad;
    database_ = qs(options["dbname"]);
    user_ = qs(options["user"]);
    // libpq reads the password file only where no password is given.
    if (options["password"].empty()) passwordFile_ = options["passfile"];
    return std::nullopt;
}

std::optional<Failure> Link::connect() {
    conn_.reset();
    tried_.clear();
    const Deadline deadline = after(PostgresDatabase::kLogInDeadline);
    // Settings before "dbname" give way to the string's own; those after it win.
    // A dead link is noticed between requests too: keepalives after 10 s of quiet,
    // and a connection whose data stays unacknowledged for 10 s is given up.
    std::vector<const char*> keys = {"keepalives",
                                     "keepalives_idle",
                                     "keepalives_interval",
                                     "keepalives_count",
                                     "tcp_user_timeout",
                                     "gssencmode",
                                     "fallback_application_name",
                                     "dbname",
                                     "client_encoding",
                                     nullptr};
    std::vector<const char*> values = {
        "1", "10", "5", "2", "10000", "disable", "normodoc", connection_.c_str(), "UTF8", nullptr};
    std::map<std::string, std::string> options;
    if (auto f = readOptions(keys, values, options)) return f;
    std::vector<Host> hosts;
    if (auto f = hostsToTry(options, deadline, hosts)) return f;
    keys.pop_back();  // the end mark: logInToAny adds each host's keys and its own
    values.pop_back();
    if (auto f = logInToAny(keys, values, hosts, options, deadline)) {
        conn_.reset();
        return f;
    }
    if (auto f = findsTable_ ? findTable() : std::nullopt) {
        conn_.reset();
        return f;
    }
    return std::nullopt;
}

std::optional<Failure> Link::hostsToTry(const std::map<std::string, std::string>& options,
                                        Deadline deadline, std::vector<Host>& hosts) {
    // The host names are looked up here, without blocking, and handed to libpq as
    // addresses (hostaddr), each name kept for TLS, the password file and messages;
    // libpq's own lookup would block inside its non-blocking connect.
    const QStringList names = listOf(options, "host");
    const QStringList addresses = listOf(options, "hostaddr");
    const QStringList ports = listOf(options, "port");
    const int count = std::max(names.size(), addresses.size());
    nameServer(names.value(0).isEmpty() ? addresses.value(0) : names.value(0), ports.value(0));
    // Ports that match no host: libpq, given the string as it is, says so.
    if (count == 0 || (ports.size() > 1 && ports.size() != count)) return std::nullopt;
    std::optional<Failure> lookupFailure;
    for (int i = 0; i < count; ++i) {
        const QString name = names.value(i);
        const QString port = ports.size() == count ? ports[i] : ports.value(0);
        const bool local = name.isEmpty() || name.startsWith(QLatin1Char('/')) ||
                           name.startsWith(QLatin1Char('@'));
        if (!addresses.value(i).isEmpty() || local) {
            hosts.push_back({name, addresses.value(i), port});
            continue;
        }
        wait_.begin(
            QStringLiteral("Подключение к серверу «%1»… Esc — прервать.").arg(name).toStdString());
        const HostAddresses found = lookUpHost(name.toStdString(), wait_, deadline);
        wait_.end();
        if (found.outcome != Outcome::Ready) {
            nameServer(name, port);
            return found.outcome == Outcome::TimedOut
                       ? failure(Problem::NameTimedOut)
                       : fromOutcome(found.outcome, PostgresDatabase::kLogInDeadline);
        }
        if (found.addresses.empty() && !lookupFailure) {
            nameServer(name, port);
            lookupFailure = failure(Problem::NameUnknown, name.toStdString() + ": " + found.error);
        }
        for (const std::string& address : found.addresses)
            hosts.push_back({name, qs(address), port});
    }
    if (hosts.empty()) return lookupFailure;
    return std::nullopt;
}

std::optional<Failure> Link::logInToAny(std::vector<const char*> keys,
                                        std::vector<const char*> values,
                                        const std::vector<Host>& hosts,
                                        const std::map<std::string, std::string>& options,
                                        Deadline deadline) {
    // Each host is connected to on its own: PQconnectPoll applies no connect_timeout,
    // and given them all libpq would spend the whole deadline on a silent first one.
    // connect_timeout, where set, limits each host within the deadline; otherwise each
    // gets an equal share of the time left, so that what a quick failure leaves over
    // goes to the hosts after it.
    const auto limit = perHostLimit(options);
    // prefer-standby is libpq's own two rounds (standbys, then any) in one: every host
    // is asked as "any", the first that is not a standby kept in reserve.
    // (The options' own value is the one that made their probe fail.)
    const char* variable = std::getenv("PGTARGETSESSIONATTRS");
    const bool preferStandby =
        optionOfString(connection_, "target_session_attrs").value_or(variable ? variable : "") ==
        "prefer-standby";
    if (preferStandby) {
        keys.push_back("target_session_attrs");
        values.push_back("any");
    }
    const std::size_t common = keys.size();
    Connection reserve;
    std::vector<std::string> reserveParts;
    QString reserveServer;
    const std::size_t count = std::max<std::size_t>(hosts.size(), 1);
    for (std::size_t i = 0; i < count; ++i) {
        keys.resize(common);
        values.resize(common);
        // libpq passes over an empty value: the string's own stays.
        std::string name, address, port;
        if (!hosts.empty()) {
            const Host& h = hosts[i];
            nameServer(h.name.isEmpty() ? h.address : h.name, h.port);
            name = h.name.toStdString();
            address = h.address.toStdString();
            port = h.port.toStdString();
        }
        for (const auto& [key, value] : {std::pair{"host", &name}, std::pair{"hostaddr", &address},
                                         std::pair{"port", &port}}) {
            if (value->empty()) continue;
            keys.push_back(key);
            values.push_back(value->c_str());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        const auto now = std::chrono::steady_clock::now();
        const bool last = i + 1 == count;
        Deadline share = limit ? std::min(deadline, now + *limit)
                               : now + (deadline - now) / static_cast<long>(count - i);
        if (last && !limit) share = deadline;
        const auto span = count == 1 && !limit
                              ? PostgresDatabase::kLogInDeadline
                              : std::chrono::round<std::chrono::seconds>(share - now);
        conn_.reset(PQconnectStartParams(keys.data(), values.data(), 1));
        if (!conn_) return failure(Problem::Other, "out of memory");
        if (const char* pass = PQpass(conn_.get()); pass && *pass) secrets_.emplace_back(pass);
        std::optional<Failure> f = logIn(share, std::max(span, std::chrono::seconds(1)));
        if (!f) {
            const char* standby = PQparameterStatus(conn_.get(), "in_hot_standby");
            if (!preferStandby || (standby && std::string(standby) == "on")) {
                tried_.clear();
                return std::nullopt;
            }
            if (!reserve) {
                reserve = std::move(conn_);
                reserveParts = serverParts_;
                reserveServer = server_;
            }
            continue;
        }
        conn_.reset();
        if (f->problem == Problem::Abandoned) {  // not even the reserve, then
            tried_.clear();
            return f;
        }
        tried_.push_back({server_, serverParts_, *f});
        if (!tryNextHost(*f) || std::chrono::steady_clock::now() >= deadline) break;
    }
    if (reserve) {
        conn_ = std::move(reserve);
        server_ = reserveServer;
        serverParts_ = reserveParts;
        tried_.clear();
        return std::nullopt;
    }
    Failure last = tried_.back().failure;
    if (tried_.size() == 1) tried_.clear();
    return last;
}

std::optional<Failure> Link::logIn(Deadline deadline, std::chrono::seconds span) {
    PGconn* c = conn_.get();
    // At once: an option libpq does not take, or a connection refused on the spot (a
    // missing socket, no route); libpq's words tell which.
    if (PQstatus(c) == CONNECTION_BAD) {
        return failure(Problem::NotConnected, trimmed(PQerrorMessage(c)));
    }
    // Verbose, so that a refusal keeps its SQLSTATE in the message.
    PQsetErrorVerbosity(c, PQERRORS_VERBOSE);
    wait_.begin(
        QStringLiteral("Подключение к серверу «%1»… Esc — прервать.").arg(server_).toStdString());
    struct End {
        NetworkWait& wait;
        ~End() { wait.end(); }
    } end{wait_};
    PostgresPollingStatusType polled = PGRES_POLLING_WRITING;
    bool answered = false;  // the server has said something
    bool secure = false;    // the last step was the TLS handshake
    for (;;) {
        const auto host = PQhost(c), port = PQport(c);
        if (host && *host) nameServer(qs(host), qs(port ? port : ""));
        if (polled == PGRES_POLLING_OK) break;
        if (polled == PGRES_POLLING_FAILED) {
            const std::string detail = trimmed(PQerrorMessage(c));
            const std::string state = sqlstateIn(detail);
            if (!state.empty()) return serverFailure(state, detail);
            if (PQconnectionNeedsPassword(c)) return failure(Problem::NoPassword, detail);
            if (secure) return failure(Problem::Secure, detail);
            return failure(answered ? Problem::Other : Problem::Unreachable, detail);
        }
        const Outcome outcome =
            wait_.socket(PQsocket(c),
                         polled == PGRES_POLLING_READING ? NetworkWait::Direction::Read
                                                         : NetworkWait::Direction::Write,
                         deadline);
        if (outcome != Outcome::Ready) return fromOutcome(outcome, span);
        const ConnStatusType before = PQstatus(c);
        secure = before == CONNECTION_SSL_STARTUP;
        answered =
            answered || before == CONNECTION_AWAITING_RESPONSE || before == CONNECTION_AUTH_OK;
        polled = PQconnectPoll(c);
    }
    if (PQsetnonblocking(c, 1) != 0) return failure(Problem::Other, trimmed(PQerrorMessage(c)));
    if (const char* name = PQuser(c)) user_ = qs(name);
    if (const char* name = PQdb(c)) database_ = qs(name);
    return std::nullopt;
}

Answer Link::answer(bool pipeline) {
    PGconn* c = conn_.get();
    const Deadline deadline = after(PostgresDatabase::kQueryDeadline);
    auto lost = [&] { return Answer(nullptr, failure(Problem::Lost, trimmed(PQerrorMessage(c)))); };
    auto gaveUp = [&](Outcome outcome) {
        return Answer(nullptr, fromOutcome(outcome, PostgresDatabase::kQueryDeadline));
    };
    for (int left = PQflush(c); left != 0; left = PQflush(c)) {
        if (left < 0) return lost();
        const Outcome o = wait_.socket(PQsocket(c), NetworkWait::Direction::Write, deadline);
        if (o != Outcome::Ready) return gaveUp(o);
    }
    Result last;
    auto failed = [&] {
        return last && PQresultStatus(last.get()) != PGRES_TUPLES_OK &&
               PQresultStatus(last.get()) != PGRES_COMMAND_OK;
    };
    for (bool closed = false; !closed;) {
        while (PQisBusy(c)) {
            const Outcome o = wait_.socket(PQsocket(c), NetworkWait::Direction::Read, deadline);
            if (o != Outcome::Ready) return gaveUp(o);
            // A server that ends the connection says why first: that is what to tell.
            if (!PQconsumeInput(c)) {
                if (!failed()) return lost();
                closed = true;
                break;
            }
        }
        if (closed) break;
        Result r(PQgetResult(c));
        // Without a pipeline the results end with a null; in one, each command's do.
        if (!r) {
            if (!pipeline || PQstatus(c) == CONNECTION_BAD) break;
            continue;
        }
        if (PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC) break;
        // The first failure is the one to tell; of successes, rows rather than a later
        // command's completion (a transaction's COMMIT after its SELECT).
        const bool rowsThenCompletion = last && PQresultStatus(last.get()) == PGRES_TUPLES_OK &&
                                        PQresultStatus(r.get()) == PGRES_COMMAND_OK;
        if (!failed() && !rowsThenCompletion) last = std::move(r);
    }
    if (pipeline && PQstatus(c) != CONNECTION_BAD) PQexitPipelineMode(c);
    if (!last) return lost();
    const ExecStatusType status = PQresultStatus(last.get());
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
        return Answer(std::move(last), std::nullopt);
    const std::string detail = trimmed(PQresultErrorMessage(last.get()));
    if (PQstatus(c) == CONNECTION_BAD) return Answer(nullptr, failure(Problem::Lost, detail));
    const char* state = PQresultErrorField(last.get(), PG_DIAG_SQLSTATE);
    return Answer(nullptr, serverFailure(state ? state : "", detail));
}

// A field of the table found (`found`: its fields' names and types) as the select list
// reads it: only as far as it is shown, as text; a timestamp with time zone, which is
// short, as itself, so that its zone can be told from its type.
std::string shownPart(const PGresult* found, const std::string& name, const std::string& quoted) {
    for (int i = 0; i < PQntuples(found); ++i) {
        if (!PQgetisnull(found, i, 2) && PQgetvalue(found, i, 2) == name &&
            std::stoul(PQgetvalue(found, i, 3)) == kTimestampTzType) {
            return quoted;
        }
    }
    return "left(" + quoted + "::text, " + std::to_string(kFetchedCharacters) + ")";
}

std::optional<Failure> Link::findTable() {
    PGconn* c = conn_.get();
    wait_.begin(
        QStringLiteral("Ожидание ответа сервера «%1»… Esc — прервать.").arg(server_).toStdString());
    // The table whose name matches exactly, else ignoring letter case, with its
    // fields in order, in one round trip.
    const char* param[] = {table_.c_str()};
    auto [found, problem] = transaction(
        "SELECT n.nspname, c.relname, a.attname, a.atttypid FROM pg_catalog.pg_class c "
        "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "LEFT JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 "
        "AND NOT a.attisdropped "
        "WHERE c.oid = (SELECT t.oid FROM pg_catalog.pg_class t "
        "WHERE t.relkind IN ('r', 'p', 'v', 'm', 'f') AND lower(t.relname) = lower($1) "
        "AND pg_catalog.pg_table_is_visible(t.oid) "
        "ORDER BY t.relname = $1 DESC, t.relname LIMIT 1) ORDER BY a.attnum",
        1, param);
    wait_.end();
    if (problem) return problem;
    const PGresult* r = found.get();
    if (PQntuples(r) == 0) return failure(Problem::NoTable);
    const std::string relation =
        quoted(c, PQgetvalue(r, 0, 0)) + "." + quoted(c, PQgetvalue(r, 0, 1));
    // A field's own name, matched exactly first, then ignoring letter case.
    auto column = [&](const std::string& field) -> std::optional<std::string> {
        std::optional<std::string> folded;
        for (int i = 0; i < PQntuples(r); ++i) {
            if (PQgetisnull(r, i, 2)) continue;
            const std::string name = PQgetvalue(r, i, 2);
            if (name == field) return name;
            if (!folded && qs(name).toLower() == qs(field).toLower()) folded = name;
        }
        return folded;
    };
    const auto position = column("Position");
    if (!position) return Failure{Problem::NoField, {}, "Position", {}};
    std::string select = "SELECT " + quoted(c, *position);
    for (const std::string& field : fields_) {
        const auto name = column(field);
        if (!name) return Failure{Problem::NoField, {}, field, {}};
        select += ", " + shownPart(r, *name, quoted(c, *name));
    }
    select += " FROM " + relation + " ";
    const std::string key = quoted(c, *position);
    statements_ = {
        {"first", select + "WHERE " + key + " IS NOT NULL ORDER BY " + key + " LIMIT 1"},
        {"last", select + "WHERE " + key + " IS NOT NULL ORDER BY " + key + " DESC LIMIT 1"},
        {"next", select + "WHERE " + key + " > $1 ORDER BY " + key + " LIMIT 1"},
        {"previous", select + "WHERE " + key + " < $1 ORDER BY " + key + " DESC LIMIT 1"},
    };
    return std::nullopt;
}

Answer Link::transaction(const char* query, int count, const char* const* params) {
    PGconn* c = conn_.get();
    const std::string settings = transactionSettings();
    bool sent = PQenterPipelineMode(c);
    for (const char* command : {settings.c_str(), query}) {
        const bool ours = command == query;
        sent = sent && PQsendQueryParams(c, command, ours ? count : 0, nullptr,
                                         ours ? params : nullptr, nullptr, nullptr, 0);
    }
    sent = sent && PQpipelineSync(c);
    return sent ? answer(true)
                : Answer(nullptr, failure(Problem::Lost, trimmed(PQerrorMessage(c))));
}

Answer Link::read(const std::string& statement, const std::string* key) {
    wait_.begin(
        QStringLiteral("Ожидание ответа сервера «%1»… Esc — прервать.").arg(server_).toStdString());
    // The key goes as a parameter, never into the text.
    const char* params[] = {key ? key->c_str() : nullptr};
    auto outcome = transaction(statements_.at(statement).c_str(), key ? 1 : 0, params);
    wait_.end();
    if (outcome.second) conn_.reset();
    return outcome;
}

Answer Link::readAll(const std::string& select, const std::string& param) {
    PGconn* c = conn_.get();
    wait_.begin(
        QStringLiteral("Ожидание ответа сервера «%1»… Esc — прервать.").arg(server_).toStdString());
    const char* params[] = {param.c_str()};
    bool sent = PQenterPipelineMode(c);
    sent = sent && PQsendQueryParams(c, "START TRANSACTION READ ONLY", 0, nullptr, nullptr, nullptr,
                                     nullptr, 0);
    sent = sent && PQsendQueryParams(c, select.c_str(), 1, nullptr, params, nullptr, nullptr, 1);
    sent = sent && PQsendQueryParams(c, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
    sent = sent && PQpipelineSync(c);
    auto outcome =
        sent ? answer(true) : Answer(nullptr, failure(Problem::Lost, trimmed(PQerrorMessage(c))));
    wait_.end();
    conn_.reset();
    return outcome;
}

std::optional<Failure> Link::startWriting() {
    PGconn* c = conn_.get();
    wait_.begin(
        QStringLiteral("Ожидание ответа сервера «%1»… Esc — прервать.").arg(server_).toStdString());
    const std::string settings = transactionSettings(false);
    bool sent = PQenterPipelineMode(c);
    for (const char* command : {"START TRANSACTION READ WRITE", settings.c_str()}) {
        sent = sent && PQsendQueryParams(c, command, 0, nullptr, nullptr, nullptr, nullptr, 0);
    }
    sent = sent && PQpipelineSync(c);
    auto outcome =
        sent ? answer(true) : Answer(nullptr, failure(Problem::Lost, trimmed(PQerrorMessage(c))));
    wait_.end();
    if (outcome.second) conn_.reset();
    return outcome.second;
}

Answer Link::send(const char* statement, int count, const char* const* values, const int* lengths,
                  const int* binary) {
    PGconn* c = conn_.get();
    wait_.begin(
        QStringLiteral("Ожидание ответа сервера «%1»… Esc — прервать.").arg(server_).toStdString());
    auto outcome = PQsendQueryParams(c, statement, count, nullptr, values, lengths, binary, 0)
                       ? answer(false)
                       : Answer(nullptr, failure(Problem::Lost, trimmed(PQerrorMessage(c))));
    wait_.end();
    if (outcome.second) conn_.reset();
    return outcome;
}

bool Link::detailTells(const std::string& detail) const {
    // Ours name the server, the database and the user as libpq parsed them, each
    // hidden where it would tell the password. A name hidden in ours stays hidden:
    // theirs repeat the names.
    std::vector<std::string> names = namedParts_;
    names.push_back(user_.toStdString());
    names.push_back(database_.toStdString());
    const bool repeats = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
        return !name.empty() && tells(name, secrets_, true) &&
               detail.find(name) != std::string::npos;
    });
    return repeats || tells(detail, secrets_, false);
}

void Link::explainWait(const Failure& f, bool opening, QString& what, QString& todo) const {
    switch (f.problem) {
        case Problem::TimedOut:
            what = QStringLiteral("сервер не ответил за %1 с, ожидание прекращено.")
                       .arg(f.waited.count());
            break;
        case Problem::Locked:
            what = QStringLiteral(
                       "сервер ответил, но таблица «%1» занята другим сеансом (заблокирована) "
                       "и не освободилась за %2 с.")
                       .arg(shown(qs(table_)), QString::number(f.waited.count()));
            break;
        case Problem::Abandoned:
            what = QStringLiteral("ожидание ответа сервера прервано клавишей Esc.");
            break;
        case Problem::Overloaded:
            what = QStringLiteral(
                "сервер перегружен: слишком много подключений, новых он сейчас не "
                "принимает.");
            todo = opening ? QStringLiteral(
                                 "Попробуйте ещё раз через минуту; если это повторяется, "
                                 "обратитесь к администратору: серверу или пулу подключений "
                                 "нужно разрешить больше подключений.")
                           : QStringLiteral(
                                 "Запись на экране осталась прежней; следующий переход к "
                                 "записи попробует подключиться снова. Если это повторяется, "
                                 "обратитесь к администратору.");
            return;
        default:
            what = QStringLiteral("соединение с сервером потеряно.");
            break;
    }
    todo = opening ? QStringLiteral(
                         "Попробуйте ещё раз позже; если это повторяется, обратитесь к "
                         "администратору.")
                   : QStringLiteral(
                         "Следующий переход к записи подключится к серверу заново; если "
                         "это повторяется, обратитесь к администратору.");
}

QString Link::place() const {
    const QString server = shownServer();
    return server.isEmpty() ? QStringLiteral("«%1»").arg(shown(database_))
                            : QStringLiteral("«%1» на сервере «%2»").arg(shown(database_), server);
}

QString Link::headed(const QString& text, bool opening, bool withServer) const {
    // The server is left out where nothing names it, and where not even the database
    // is known (libpq could not complete the options) the box says only what failed.
    if (database_.isEmpty()) {
        return QStringLiteral("Не удаётся подключиться к серверу базы данных: ") + text;
    }
    const QString where = withServer ? place() : QStringLiteral("«%1»").arg(shown(database_));
    if (writes_) return QStringLiteral("Не удаётся записать в базу данных %1: %2").arg(where, text);
    return (opening ? QStringLiteral("Не удаётся открыть базу данных %1: %2")
                    : QStringLiteral("Чтение базы данных %1 прервано: %2"))
        .arg(where, text);
}

void Link::explainString(const Failure& f, QString& what, QString& todo) const {
    if (f.problem == Problem::NoService) {
        what = QStringLiteral(
                   "Не удаётся подключиться к серверу базы данных: служба «%1» не описана в "
                   "файле служб PostgreSQL (pg_service.conf), или этот файл не читается.")
                   .arg(shown(qs(f.subject)));
        todo = QStringLiteral(
            "Проверьте имя службы в NORMODOC_DATABASE и файл служб (его путь может задавать "
            "переменная PGSERVICEFILE) или обратитесь к администратору.");
        return;
    }
    todo = QStringLiteral("Исправьте переменную окружения NORMODOC_DATABASE.");
    if (f.problem == Problem::BadString) {
        what = QStringLiteral("Строка подключения к серверу базы данных записана с ошибкой.");
        return;
    }
    // A bad value: the string's own, or one that libpq took from a PG* variable or the
    // service file.
    const bool port = f.subject == "port";
    const QString value = shown(qs(f.value));
    const QString wrong =
        port ? QStringLiteral("номер порта «%1» — не число от 1 до 65535.").arg(value)
             : QStringLiteral(
                   "у параметра sslmode значение «%1», а допустимы disable, allow, "
                   "prefer, require, verify-ca и verify-full.")
                   .arg(value);
    if (optionOfString(connection_, f.subject.c_str())) {
        what =
            QStringLiteral("Строка подключения к серверу базы данных записана с ошибкой: ") + wrong;
        return;
    }
    what = QStringLiteral("Параметры подключения к серверу базы данных заданы с ошибкой: ") + wrong;
    const char* variable = port ? "PGPORT" : "PGSSLMODE";
    const char* set = std::getenv(variable);
    todo = set && f.value == set
               ? QStringLiteral("Исправьте переменную окружения %1.").arg(qs(variable))
               : QStringLiteral(
                     "Исправьте описание службы в файле служб PostgreSQL "
                     "(pg_service.conf).");
}

void Link::explainLogIn(const Failure& f, QString& what, QString& todo) const {
    if (f.problem == Problem::PoolerParameter) {
        const QString name = shown(qs(f.subject));
        // The string's own, else libpq took it from PGOPTIONS or the service entry.
        const QString remove =
            optionOfString(connection_, f.subject.c_str())
                ? QStringLiteral("Уберите «%1» из NORMODOC_DATABASE").arg(name)
            : f.subject == "options" && std::getenv("PGOPTIONS")
                ? QStringLiteral("Уберите переменную окружения PGOPTIONS")
                : QStringLiteral("Уберите «%1» из описания службы (pg_service.conf)").arg(name);
        what = QStringLiteral(
                   "пул подключений (например, pgbouncer) не принимает параметр запуска «%1».")
                   .arg(name);
        todo = remove + QStringLiteral(
                            " (схему и другие настройки пользователя задают на сервере: ALTER "
                            "ROLE … SET) или попросите администратора добавить «%1» в "
                            "ignore_startup_parameters пула.")
                            .arg(name);
        return;
    }
    if (f.problem == Problem::AccessRefused) {
        what = QStringLiteral(
                   "правила доступа сервера (pg_hba.conf) не допускают вход пользователя «%1» "
                   "в эту базу данных с этого компьютера; пароль при этом не проверялся.")
                   .arg(shown(user_));
        todo = QStringLiteral(
            "Обратитесь к администратору сервера: этот вход нужно разрешить в pg_hba.conf (а "
            "если там разрешено только защищённое соединение, задайте sslmode=require в "
            "NORMODOC_DATABASE).");
        return;
    }
    const QString file = f.problem == Problem::NoPassword && passwordFile_
                             ? qs(passwordFilePassedOver(*passwordFile_))
                             : QString();
    if (!file.isEmpty()) {
        what = QStringLiteral(
                   "сервер требует пароль пользователя «%1», а файл паролей «%2» не "
                   "использован: к нему имеют доступ другие пользователи, и такой файл "
                   "PostgreSQL не читает.")
                   .arg(shown(user_), shown(file));
        todo = QStringLiteral(
                   "Оставьте доступ к файлу только его владельцу (chmod 0600 %1) и попробуйте "
                   "снова.")
                   .arg(shown(file));
        return;
    }
    what = QStringLiteral(
               "сервер отказал во входе пользователю «%1»: неверное имя пользователя или "
               "пароль.")
               .arg(shown(user_));
    todo = QStringLiteral(
        "Проверьте имя и пароль (в файле паролей PostgreSQL или в NORMODOC_DATABASE) или "
        "обратитесь к администратору.");
}

void Link::explain(const Failure& f, bool opening, QString& what, QString& todo) const {
    const QString table = qs(table_);
    const QString admin = QStringLiteral("Обратитесь к администратору.");
    switch (f.problem) {
        case Problem::BadString:
        case Problem::BadValue:
        case Problem::NoService:
            explainString(f, what, todo);
            break;
        case Problem::NameUnknown:
            what = QStringLiteral("имя сервера не найдено.");
            todo = QStringLiteral(
                "Проверьте имя сервера в NORMODOC_DATABASE и подключение к "
                "сети, или обратитесь к администратору.");
            break;
        case Problem::NameTimedOut:
            what = QStringLiteral("служба имён (DNS) не ответила за %1 с, имя сервера не найдено.")
                       .arg(PostgresDatabase::kLogInDeadline.count());
            todo = QStringLiteral("Проверьте подключение к сети или обратитесь к администратору.");
            break;
        case Problem::Unreachable:
            what = QStringLiteral("сервер недоступен.");
            todo = QStringLiteral(
                "Проверьте подключение к сети и что сервер работает, или "
                "обратитесь к администратору.");
            break;
        case Problem::NotConnected:
            what = QStringLiteral("подключиться к серверу не удалось.");
            todo = QStringLiteral(
                "Проверьте подключение к сети, что сервер работает и "
                "параметры в NORMODOC_DATABASE, или обратитесь к "
                "администратору.");
            break;
        case Problem::Secure:
            what = QStringLiteral("не удаётся установить защищённое соединение (SSL).");
            todo = QStringLiteral(
                "Проверьте параметры SSL в NORMODOC_DATABASE или обратитесь к "
                "администратору.");
            break;
        case Problem::TimedOut:
        case Problem::Locked:
        case Problem::Abandoned:
        case Problem::Lost:
        case Problem::Overloaded:
            explainWait(f, opening, what, todo);
            break;
        case Problem::LogInRefused:
        case Problem::NoPassword:
        case Problem::AccessRefused:
        case Problem::PoolerParameter:
            explainLogIn(f, what, todo);
            break;
        case Problem::NoDatabase:
            what = QStringLiteral("такой базы данных на сервере нет.");
            todo = QStringLiteral(
                "Проверьте имя базы данных в NORMODOC_DATABASE или обратитесь "
                "к администратору.");
            break;
        case Problem::NoTable:
            what = QStringLiteral("в базе нет таблицы «%1».").arg(shown(table));
            todo = admin;
            break;
        case Problem::NoField:
            what = f.subject == "Position"
                       ? QStringLiteral(
                             "в таблице «%1» нет поля «Position», задающего порядок "
                             "записей.")
                             .arg(shown(table))
                       : QStringLiteral("в таблице «%1» нет поля «%2».")
                             .arg(shown(table), shown(qs(f.subject)));
            todo = admin;
            break;
        case Problem::NotPermitted:
            what =
                (writes_ ? QStringLiteral("пользователю «%1» не разрешено изменять таблицу «%2».")
                         : QStringLiteral("пользователю «%1» не разрешено читать таблицу «%2»."))
                    .arg(shown(user_), shown(table));
            todo = writes_ ? QStringLiteral(
                                 "Обратитесь к администратору: нужны права SELECT, INSERT и "
                                 "UPDATE на эту таблицу.")
                           : QStringLiteral(
                                 "Обратитесь к администратору: нужно право SELECT на эту "
                                 "таблицу.");
            break;
        case Problem::Other:
            what = QStringLiteral("сервер сообщил об ошибке.");
            todo = admin;
            break;
    }
}

void Link::explainHosts(bool opening, QString& what, QString& todo) const {
    QStringList each;
    for (const Tried& t : tried_) {
        QString why;
        explain(t.failure, opening, why, todo);
        if (why.endsWith(QLatin1Char('.'))) why.chop(1);
        const bool hides = std::any_of(t.parts.begin(), t.parts.end(), [&](const std::string& p) {
            return tells(p, secrets_, true);
        });
        each << QStringLiteral("«%1» — %2").arg(hides ? QStringLiteral("(скрыто)") : t.server, why);
    }
    what = QStringLiteral("не удалось подключиться ни к одному из серверов: %1.")
               .arg(each.join(QStringLiteral("; ")));
}

std::string Link::message(const Failure& f, bool opening) const {
    QString what, todo;
    const bool hosts = !tried_.empty();
    if (hosts) {
        explainHosts(opening, what, todo);
    } else {
        explain(f, opening, what, todo);
    }
    QString text = what + QLatin1Char(' ') + todo;
    // The checker takes its string on the command line.
    if (writes_) {
        text.replace(QStringLiteral("переменную окружения NORMODOC_DATABASE"),
                     QStringLiteral("строку подключения после --publish"));
        text.replace(QStringLiteral("NORMODOC_DATABASE"),
                     QStringLiteral("строке подключения после --publish"));
    }
    // What is wrong with the string stands alone.
    if (f.problem != Problem::BadString && f.problem != Problem::BadValue &&
        f.problem != Problem::NoService) {
        text = headed(text, opening, !hosts);
    }
    std::string out = text.toStdString();
    std::vector<std::string> details;
    for (const Tried& t : tried_) details.push_back(t.failure.detail);
    if (!hosts) details.push_back(f.detail);
    for (const std::string& detail : details) {
        if (!detail.empty() && !detailTells(detail)) out += "\n\n" + detail;
    }
    return out;
}

class PostgresCursor : public RecordCursor {
  public:
    PostgresCursor(std::unique_ptr<Link> link, int fieldCount)
        : link_(std::move(link)), fieldCount_(fieldCount) {}

    // The first fetch; on failure the message.
    std::optional<std::string> start() {
        auto [r, problem] = link_->read("first", nullptr);
        if (problem) return link_->message(*problem, true);
        take(r.get());
        return std::nullopt;
    }

    bool moveFirst() override { return move("first", false); }
    bool moveLast() override { return move("last", false); }
    bool moveNext() override { return move("next", true); }
    bool movePrevious() override { return move("previous", true); }
    std::vector<std::string> values() const override { return values_; }
    std::string moveError() const override { return moveError_; }

  private:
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

    // A move; one from the current record (next, previous) goes nowhere without one.
    // After a failure the connection is gone: the next move connects anew, once, and
    // reads on from the record on display, which stays whatever happens.
    bool move(const char* statement, bool fromCurrent) {
        moveError_.clear();
        if (fromCurrent && !key_) return false;
        if (!link_->connected()) {
            if (auto problem = link_->connect()) {
                moveError_ = link_->message(*problem, false);
                return false;
            }
        }
        auto [r, problem] = link_->read(statement, fromCurrent ? &*key_ : nullptr);
        if (problem) {
            moveError_ = link_->message(*problem, false);
            return false;
        }
        return take(r.get());
    }

    std::unique_ptr<Link> link_;
    int fieldCount_;
    std::string moveError_;
    std::optional<std::string> key_;  // Position of the current record, as text
    std::vector<std::string> values_;
};

// A bank table's name ("name" or "schema.name") as SQL: its parts quoted alone, so
// that no name becomes SQL.
std::string relationOf(const std::string& table) {
    std::string relation;
    for (const QString& part : qs(table).split(QLatin1Char('.'))) {
        QString name = part;
        name.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        relation += (relation.empty() ? "\"" : ".\"") + name.toStdString() + "\"";
    }
    return relation;
}

BlockingWait& blockingWait() {
    static BlockingWait wait;
    return wait;
}

// The box when libpq cannot be loaded, `reason` being the loader's words.
std::string libpqMissing(const std::string& reason) {
    return QStringLiteral(
               "Не удаётся подключиться к серверу базы данных: не загружается "
               "библиотека PostgreSQL. %1\n\n%2")
        .arg(libpqAdvice(), qs(reason))
        .toStdString();
}

}  // namespace

bool isPostgresConnection(const std::string& value) {
    return value.starts_with("postgresql://") || value.starts_with("postgres://") ||
           value.find('=') != std::string::npos;
}

PostgresDatabase::PostgresDatabase(std::string connection, NetworkWait& wait)
    : connection_(std::move(connection)), wait_(wait) {}

PostgresDatabase::PostgresDatabase(std::string connection)
    : PostgresDatabase(std::move(connection), blockingWait()) {}

OpenResult PostgresDatabase::open(const std::string& /*fileName*/, const std::string& table,
                                  const std::vector<std::string>& fields) {
    if (const std::string& reason = loadLibpq(); !reason.empty()) {
        return OpenResult::failed(libpqMissing(reason));
    }
    auto link = std::make_unique<Link>(connection_, wait_, table, fields);
    if (auto problem = link->connect()) return OpenResult::failed(link->message(*problem, true));
    auto cursor =
        std::make_unique<PostgresCursor>(std::move(link), static_cast<int>(fields.size()));
    if (auto error = cursor->start()) return OpenResult::failed(*error);
    return OpenResult::opened(std::move(cursor));
}

PostgresDatabase::BankRows PostgresDatabase::readBankRows(const std::string& table,
                                                          std::size_t maxBody) {
    BankRows out;
    if (const std::string& reason = loadLibpq(); !reason.empty()) {
        out.error = libpqMissing(reason);
        return out;
    }
    Link link(connection_, wait_, table, {});
    link.withoutTable();
    if (auto problem = link.connect()) {
        out.error = link.message(*problem, true);
        return out;
    }
    // A NULL body is one too large to fetch: the table's body is NOT NULL.
    const std::string relation = relationOf(table);
    auto [r, problem] =
        link.readAll("SELECT name, CASE WHEN octet_length(body) <= $1::bigint THEN body END FROM " +
                         relation + " ORDER BY name",
                     std::to_string(maxBody));
    if (problem) {
        if (problem->problem == Problem::NoTable) {
            out.missing = true;
        } else {
            out.error = link.message(*problem, true);
        }
        return out;
    }
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        BankRow& row = out.rows.emplace_back();
        row.name.assign(PQgetvalue(r.get(), i, 0), PQgetlength(r.get(), i, 0));
        row.tooLarge = PQgetisnull(r.get(), i, 1) != 0;
        if (!row.tooLarge) row.body.assign(PQgetvalue(r.get(), i, 1), PQgetlength(r.get(), i, 1));
    }
    return out;
}

PostgresDatabase::BankWrite PostgresDatabase::writeBankRows(
    const std::string& table, const std::vector<BankRow>& rows,
    const std::function<void()>& beforeCommit) {
    BankWrite out;
    if (const std::string& reason = loadLibpq(); !reason.empty()) {
        out.error = libpqMissing(reason);
        return out;
    }
    Link link(connection_, wait_, table, {});
    link.withoutTable();
    link.forWriting();
    auto problem = link.connect();
    if (!problem) problem = link.startWriting();
    // Name and body as parameters, the body's bytes as they are (binary).
    const std::string relation = relationOf(table);
    const std::string upsert = "INSERT INTO " + relation +
                               " (name, body) VALUES ($1, $2) ON CONFLICT (name) DO UPDATE SET "
                               "body = EXCLUDED.body";
    for (std::size_t i = 0; !problem && i < rows.size(); ++i) {
        const char* values[] = {rows[i].name.c_str(), rows[i].body.data()};
        const int lengths[] = {0, static_cast<int>(rows[i].body.size())};
        const int binary[] = {0, 1};
        problem = link.send(upsert.c_str(), 2, values, lengths, binary).second;
    }
    Result counted;
    if (!problem) {
        std::tie(counted, problem) = link.send(("SELECT count(*) FROM " + relation).c_str());
    }
    if (!problem && beforeCommit) beforeCommit();
    if (!problem) {
        auto [done, failed] = link.send("COMMIT");
        // A COMMIT that the server answers with another tag (ROLLBACK) wrote nothing.
        if (!failed && std::string(PQcmdStatus(done.get())) != "COMMIT") {
            failed = failure(Problem::Other, PQcmdStatus(done.get()));
        }
        // No answer to the COMMIT: the server may have committed or not.
        out.unsure =
            failed && (failed->problem == Problem::Lost || failed->problem == Problem::TimedOut ||
                       failed->problem == Problem::Abandoned);
        problem = failed;
    }
    out.place = link.place().toStdString();
    if (problem) {
        out.error = link.message(*problem, true);
        return out;
    }
    out.tableRows = std::stoul(PQgetvalue(counted.get(), 0, 0));
    return out;
}

}  // namespace normodoc
