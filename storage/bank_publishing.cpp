/*
 * Sends a set of bank files to a server table and words the outcome for the user. Names are
 * checked for clashes first, so a clash ends the work before the server is asked to write. The
 * rows then go in one call, and its result is sorted into unconfirmed, failed or done; only the
 * last sets published.
 */
#include "storage/bank_publishing.h"

#include <map>

#include "platform/bank_file.h"

namespace normodoc {
namespace {

// The Russian plural follows the last digit, except for 11 to 14: 1 and 21 take "файл", 22 takes
// "файла", but 111 leaves 11 and takes "файлов".
std::string files(std::size_t n) {
    const std::size_t tens = n % 100, ones = n % 10;
    const char* word = (tens >= 11 && tens <= 14) ? "файлов"
                       : ones == 1                ? "файл"
                       : (ones >= 2 && ones <= 4) ? "файла"
                                                  : "файлов";
    return std::to_string(n) + " " + word;
}

}  // namespace

BankPublication publishBanks(PostgresDatabase& server, const std::vector<BankFileText>& set,
                             const std::string& table, const std::function<void()>& beforeCommit) {
    BankPublication out;
    // A row per name: of two files of one name only one could be the bank.
    std::map<std::string, const std::string*> named;
    std::vector<PostgresDatabase::BankRow> rows;
    for (const BankFileText& file : set) {
        const std::string name(bankFileName(file.name));
        const auto [it, added] = named.emplace(name, &file.name);
        if (!added) {
            out.text = "Не опубликовано: у файлов «" + *it->second + "» и «" + file.name +
                       "» одно имя «" + name +
                       "», а на сервере банк — это строка таблицы с именем файла. Оставьте "
                       "один из них.";
            return out;
        }
        rows.push_back({name, file.bytes, false});
    }
    const PostgresDatabase::BankWrite written = server.writeBankRows(table, rows, beforeCommit);
    // Tested before the error, whose message says that nothing changed on the server; here that is
    // not known.
    if (written.unsure) {
        out.text =
            "Публикация не подтверждена: сервер не ответил на её завершение, и записаны ли "
            "банки, неизвестно. Опубликуйте их ещё раз.\n" +
            written.error;
        return out;
    }
    if (!written.error.empty()) {
        out.text = "Не опубликовано: на сервере ничего не изменилось.\n" + written.error;
        return out;
    }
    out.published = true;
    out.text = "Опубликовано в базе данных " + written.place + ": " + files(rows.size()) +
               ", таблица «" + table + "».";
    // The min keeps the unsigned difference from wrapping: 5 rows in the table and 3 sent give 2,
    // while 2 and 3 give 0.
    const std::size_t others = written.tableRows - std::min(written.tableRows, rows.size());
    out.text += others == 0 ? "\nДругих банков на сервере нет."
                            : "\nДругие банки на сервере (" + std::to_string(others) +
                                  ") остались как были.";
    return out;
}

}  // namespace normodoc
