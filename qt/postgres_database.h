// The data control's database engine on a PostgreSQL server, through libpq. The
// session is read-only; a table is walked by ascending Position one record per
// query, so a move costs the same whatever the table's size.
#pragma once

#include <memory>
#include <string>

#include "platform/services.h"

namespace normodoc {

// Whether `value` is a libpq connection string: a postgresql:// or postgres:// URI,
// or keyword=value pairs such as "service=normodoc".
bool isPostgresConnection(const std::string& value);

class PostgresDatabase : public Database {
  public:
    // `connection` is handed to libpq as given, so its every option (service,
    // sslmode, passfile...) counts. The program adds connect_timeout=2 and
    // tcp_user_timeout=2000 unless the string sets them, and forces UTF-8.
    explicit PostgresDatabase(std::string connection) : connection_(std::move(connection)) {}

    // Reads `table` (found whatever its letter case) of the server's database; the
    // bare file name is not used. The table needs a field Position that orders the
    // records (records with a NULL Position are not shown). A query that fails after
    // opening (the connection lost, the table taken away) fails that move and every
    // later one of the cursor with the same moveError(), naming the server and the
    // database; the record on display stays.
    OpenResult open(const std::string& fileName, const std::string& table,
                    const std::vector<std::string>& fields) override;

  private:
    // The opening itself; on failure null, with the reason in `error`.
    std::unique_ptr<RecordCursor> openCursor(const std::string& table,
                                             const std::vector<std::string>& fields,
                                             std::string& error);
    std::string connection_;
};

}  // namespace normodoc
