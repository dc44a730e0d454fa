// The question banks of a depot's server: the rows of its bank table, one a bank
// file, which the instructors publish with normodoc-check-bank --publish. The
// server's banks are the depot's: the data directory's folder is read only when the
// server has none (no row, or no table), never merged with them.
#pragma once

#include <string>

#include "storage/bank_folder.h"
#include "storage/postgres_database.h"

namespace normodoc {

// The table the program reads and the checker publishes to.
inline constexpr const char* kBankTable = "normodoc_banks";

class ServerBanks : public BankFiles {
  public:
    // `table` as readBankRows takes it; `server` and `local` must outlive this.
    ServerBanks(PostgresDatabase& server, BankFolder& local, std::string table = kBankTable)
        : server_(server), local_(local), table_(std::move(table)) {}

    // The rows as bank files named by their names, in bank order; or the folder's
    // files when the server has no bank; or nothing, with failure(), when the
    // server cannot be read.
    std::vector<BankFileText> readAll() override;
    std::string folder() const override { return local_.folder(); }
    std::string failure() const override { return failure_; }
    std::string source() const override;

  private:
    PostgresDatabase& server_;
    BankFolder& local_;
    std::string table_;
    std::string failure_;
    bool fromServer_ = false;
};

}  // namespace normodoc
