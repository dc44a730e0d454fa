// The data control's database engine on a PostgreSQL server, through libpq. The
// session is read-only; a table is walked by ascending Position one record per
// query, so a move costs the same whatever the table's size.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/services.h"

namespace normodoc {

// Whether `value` is a libpq connection string: a postgresql:// or postgres:// URI,
// or keyword=value pairs such as "service=normodoc".
bool isPostgresConnection(const std::string& value);

class PostgresDatabase : public Database {
  public:
    // Called with a message for the user when a query fails after opening (the
    // connection lost, the table taken away); at most once in the engine's life.
    using FailureReport = std::function<void(const std::string& message)>;

    // `connection` is handed to libpq as given, so its every option (service,
    // sslmode, passfile...) counts. The program adds connect_timeout=2 and
    // tcp_user_timeout=2000 unless the string sets them, and forces UTF-8.
    PostgresDatabase(std::string connection, FailureReport reportFailure)
        : connection_(std::move(connection)),
          failures_(std::make_shared<Failures>(std::move(reportFailure))) {}

    // Reads `table` (found whatever its letter case) of the server's database; the
    // bare file name is not used. The table needs a field Position that orders the
    // records (records with a NULL Position are not shown).
    OpenResult open(const std::string& fileName, const std::string& table,
                    const std::vector<std::string>& fields) override;

  private:
    // The opening itself; on failure null, with the reason in `error`.
    std::unique_ptr<RecordCursor> openCursor(const std::string& table,
                                             const std::vector<std::string>& fields,
                                             std::string& error);
    // Shared with the cursors, which may outlive the engine.
    struct Failures {
        explicit Failures(FailureReport r) : report(std::move(r)) {}
        FailureReport report;
        bool reported = false;
    };
    std::string connection_;
    std::shared_ptr<Failures> failures_;
};

}  // namespace normodoc
