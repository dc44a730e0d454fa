/*
 * Turns the rows of the server's bank table into bank files, with the local folder as the
 * fallback. failure() and source() report on the latest readAll(), so call that first.
 */
#include "storage/server_banks.h"

#include "platform/bank_file.h"

namespace normodoc {

std::vector<BankFileText> ServerBanks::readAll() {
    failure_.clear();
    fromServer_ = false;
    PostgresDatabase::BankRows read = server_.readBankRows(table_, kMaxBankFileSize);
    // Tested before the fallback: an unreachable server yields no banks at all, not the folder's.
    if (!read.error.empty()) {
        failure_ = std::move(read.error);
        return {};
    }
    if (read.missing || read.rows.empty()) return local_.readAll();
    fromServer_ = true;
    std::vector<BankFileText> out;
    for (PostgresDatabase::BankRow& row : read.rows) {
        BankFileText& file = out.emplace_back();
        // Empties row.name, so the lines below use file.name.
        file.name = std::move(row.name);
        // A row was a bank file where it was published, whatever its system's case.
        file.kind = bankNameKind(bankFileName(file.name), true);
        // An oversized row stays in the list with an error and no bytes; even alone, it keeps the
        // folder unused.
        if (row.tooLarge) {
            file.error = bankTooLarge(file.name, kMaxBankFileSize);
        } else {
            file.bytes = std::move(row.body);
        }
    }
    sortBankFiles(out);
    return out;
}

std::string ServerBanks::source() const {
    if (!fromServer_) return {};
    return "Банки вопросов этого рабочего места берутся с сервера базы данных (таблица «" + table_ +
           "»; их публикует преподаватель программой normodoc-check-bank --publish), а "
           "файлы папки «" +
           local_.folder() + "» не используются, пока на сервере есть хотя бы один банк.";
}

}  // namespace normodoc
