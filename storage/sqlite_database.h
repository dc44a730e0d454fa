// The data control's database engine: SQLite files read through SQLite's own library. A file is
// opened read-only, so it is never created or changed; a table is walked in rowid
// order one record at a time, so a move costs the same whatever the table's size.
#pragma once

#include <QDir>

#include "platform/services.h"

namespace normodoc {

class SqliteDatabase : public Database {
  public:
    // Bare file names are looked for in dataDir, ignoring letter case.
    explicit SqliteDatabase(QDir dataDir) : dataDir_(std::move(dataDir)) {}

    // Finds the file, opens it on a connection of its own, checks the table and its
    // fields and prepares the queries of the moves; the first step that fails names
    // the reason.
    OpenResult open(const std::string& fileName, const std::string& table,
                    const std::vector<std::string>& fields) override;

  private:
    QDir dataDir_;
};

}  // namespace normodoc
