// The checker's --publish: the bank files it has found clean become the rows of the
// server's bank table, all of them or none.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/services.h"
#include "storage/postgres_database.h"

namespace normodoc {

struct BankPublication {
    bool published = false;
    std::string text;  // what to print, in Russian, one line or more
};

// Gives the row of `table` named by each file's name (bankFileName: the name the
// program shows and orders the bank by) the file's bytes as they are, adding the rows
// not there, in one transaction (PostgresDatabase::writeBankRows, `beforeCommit`
// passed on); rows of other names are kept. Two files of one name publish nothing.
BankPublication publishBanks(PostgresDatabase& server, const std::vector<BankFileText>& files,
                             const std::string& table,
                             const std::function<void()>& beforeCommit = {});

}  // namespace normodoc
