// The data control's database engine on a PostgreSQL server, through libpq, or
// through a connection pooler in front of it in any pool mode. Every transaction is
// read-only but the checker's publishing (writeBankRows), and the session keeps no state
// of the program's; a table is walked by ascending
// Position one record per query, so a move costs the same whatever the table's size. Every wait on
// the server has a deadline and goes through a NetworkWait, so that the window lives while it
// waits.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services.h"

namespace normodoc {

// Whether `value` is a libpq connection string: a postgresql:// or postgres:// URI,
// or keyword=value pairs such as "service=normodoc".
bool isPostgresConnection(const std::string& value);

class PostgresDatabase : public Database {
  public:
    // Looking up the server's name, connecting and logging in, together.
    static constexpr std::chrono::seconds kLogInDeadline{10};
    // One query: finding the table, or one record. Also each transaction's
    // statement_timeout, so that the server ends what nobody waits for any more.
    static constexpr std::chrono::seconds kQueryDeadline{5};
    // Each transaction's lock_timeout: a query that waits this long for a table another
    // session has locked is ended by the server, which says so, well before
    // kQueryDeadline even on a slow link, so that the box tells the cause.
    static constexpr std::chrono::seconds kLockDeadline{2};

    // `connection` is handed to libpq as given, so its every option (service,
    // sslmode, passfile...) counts. The program adds TCP keepalives and a TCP user
    // timeout unless the string sets them and forces UTF-8; it sends no start-up
    // options of its own. Each query runs in a transaction of its own, made read-only
    // with a statement timeout of kQueryDeadline and a lock timeout of kLockDeadline
    // by its first statement, in the same round trip. `wait` must outlive the database; without
    // one, waits block the thread (for programs without a window).
    PostgresDatabase(std::string connection, NetworkWait& wait);
    explicit PostgresDatabase(std::string connection);

    bool remote() const override { return true; }

    // Reads `table` (found whatever its letter case) of the server's database; the
    // bare file name is not used. The table needs a field Position that orders the
    // records (records with a NULL Position are not shown). A move that fails (the
    // connection lost, a deadline passed, the table taken away) fails with a
    // moveError() naming the server and the database, keeps the record on display
    // and drops the connection; the next move connects anew, once, and goes on from
    // the record on display. So does one refused because the server, the role or the
    // pooler takes no more connections, which the message says in its own words.
    OpenResult open(const std::string& fileName, const std::string& table,
                    const std::vector<std::string>& fields) override;

    // Every row of the bank table `table` ("name" or "schema.name"): its fields name
    // (text) and body (bytea, the file's bytes as published), read in one read-only
    // transaction through one connection that is closed after, within kLogInDeadline
    // and kQueryDeadline. A body larger than `maxBody` is not fetched: its row comes
    // with `tooLarge`. Without the table (or its schema) `missing` holds; any other
    // failure is `error`, the box's text.
    struct BankRow {
        std::string name;
        std::string body;
        bool tooLarge = false;
    };
    struct BankRows {
        std::vector<BankRow> rows;
        bool missing = false;
        std::string error;
    };
    BankRows readBankRows(const std::string& table, std::size_t maxBody);

    // The one write of the engine, for the checker's --publish alone: gives each row
    // of `rows` whose name is in `table` its body, and adds the others, in one
    // read-write transaction through one connection closed after; the table's other
    // rows are kept. Statements unnamed and parameterised, one round trip each, under
    // the same deadlines as reading. `beforeCommit`, where set, runs with every row
    // written and the transaction still open. Empty `error` when the server has
    // committed; otherwise nothing was written, but where `unsure`: the connection was
    // lost after COMMIT was sent, and whether the server committed is unknown.
    struct BankWrite {
        std::string error;
        bool unsure = false;
        std::size_t tableRows = 0;  // the table's rows after the write
        std::string place;  // «database» на сервере «server», as the messages name them
    };
    BankWrite writeBankRows(const std::string& table, const std::vector<BankRow>& rows,
                            const std::function<void()>& beforeCommit = {});

  private:
    std::string connection_;
    NetworkWait& wait_;
};

}  // namespace normodoc
