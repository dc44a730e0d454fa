// The data control's database engine: SQLite files read through Qt SQL. A file is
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

    std::unique_ptr<RecordCursor> open(const std::string& fileName, const std::string& table,
                                       const std::vector<std::string>& fields,
                                       std::string& error) override;

  private:
    QDir dataDir_;
};

}  // namespace normodoc
