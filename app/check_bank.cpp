// normodoc-check-bank FILE...: reads question bank files as the program reads its
// folder of banks, by the same code and in the same order, and prints every error
// and warning as "file:line: message", then one line per topic with the number of
// questions it would ask from. Exits with 1 on any error, with 2 on wrong use.
// With --publish CONNECTION first, and only when no file has an error (warnings do
// not stop it), it then gives the server's bank table the files as rows, all in one
// transaction, and says so; 1 also when the server does not take them. That table is
// the only thing it ever writes, besides its output.
#include <algorithm>
#include <clocale>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bank_file.h"
#include "platform/system.h"
#include "quiz/bank_set.h"
#include "quiz/topics.h"
#include "storage/bank_publishing.h"
#include "storage/server_banks.h"

namespace {

using namespace normodoc;

constexpr std::string_view kUsage =
    "Использование: normodoc-check-bank ФАЙЛ...\n"
    "       normodoc-check-bank --publish ПОДКЛЮЧЕНИЕ ФАЙЛ...\n"
    "Проверяет файлы банков вопросов в формате GIFT, как их читает Нормодок.\n"
    "С --publish, если ни в одном файле нет ошибок, публикует их на сервере\n"
    "PostgreSQL (ПОДКЛЮЧЕНИЕ — строка подключения libpq) одной транзакцией:\n"
    "строки таблицы normodoc_banks с именами этих файлов получают их содержимое,\n"
    "остальные банки на сервере остаются как были.\n";

std::string questions(std::size_t n) {
    const std::size_t tens = n % 100, ones = n % 10;
    const char* word = (tens >= 11 && tens <= 14) ? "вопросов"
                       : ones == 1                ? "вопрос"
                       : (ones >= 2 && ones <= 4) ? "вопроса"
                                                  : "вопросов";
    return std::to_string(n) + " " + word;
}

void print(const std::string& line) {
    writeConsole(ConsoleStream::Output, line + "\n");
}

// Errors and warnings together, in line order; whether there was an error.
bool report(const BankFileVerdict& file) {
    if (file.kind != BankNameKind::Bank) {
        print(file.name + ": программа не читает этот файл: " + notReadReason(file));
        return true;
    }
    const BankReading& r = file.reading;
    std::size_t e = 0, w = 0;
    while (e < r.errors.size() || w < r.warnings.size()) {
        const bool error = w >= r.warnings.size() ||
                           (e < r.errors.size() && r.errors[e].line <= r.warnings[w].line);
        const BankMessage& m = error ? r.errors[e++] : r.warnings[w++];
        // A file that could not be read says so in a sentence that names it.
        print(m.line == 0 ? file.name + ": " + m.text
                          : file.name + ":" + std::to_string(m.line) + ": " +
                                (error ? "" : "предупреждение: ") + m.text);
    }
    if (r.errors.empty()) return false;
    if (!(r.errors.size() == 1 && r.errors.front().line == 0)) {
        print(file.name + ": файл с ошибками (" + std::to_string(r.errors.size()) +
              ") программа пропустит целиком");
    }
    return true;
}

// Checks the files; whether any has an error.
bool check(std::vector<BankFileText> files) {
    const BankSet set = readBankSet(std::move(files), kBankTopics, kBuiltInTopic);
    bool failed = false;
    for (const BankFileVerdict& file : set.files) failed |= report(file);
    for (const TopicBank& topic : set.topics) {
        const std::size_t n = topic.questions.size();
        std::string note;
        if (n < 4) {
            note = ": мало для прогона (нужно 5 в режиме обучения, 4 в режиме тестирования)";
        } else if (n < 5) {
            note = ": хватит только для режима тестирования (в режиме обучения нужно 5)";
        }
        print("«" + topic.topic + "»: " + questions(n) + note);
    }
    return failed;
}

}  // namespace

int main(int argc, char* argv[]) {
    // In the user's locale, as the window runs: a bank must read the same whatever it is.
    std::setlocale(LC_ALL, "");
    std::vector<std::string> args = consoleArguments(argc, argv);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        writeConsole(ConsoleStream::Output, std::string(kUsage));
        return 0;
    }
    std::optional<std::string> connection;
    if (!args.empty() && args[0] == "--publish") {
        if (args.size() >= 2) connection = args[1];
        args.erase(args.begin(), args.begin() + std::min<std::size_t>(args.size(), 2));
    }
    if (args.empty()) {
        writeConsole(ConsoleStream::Error, std::string(kUsage));
        return 2;
    }
    std::vector<BankFileText> files;
    for (const std::string& path : args) {
        BankFileText& file = files.emplace_back();
        file.name = path;
        // A file that cannot be read says why before anything is said of its name.
        file.error = readBankFile(path, path, kMaxBankFileSize, file.bytes);
        if (file.error.empty()) file.kind = bankNameKind(bankFileName(path), fileNamesIgnoreCase());
    }
    if (!connection) return check(std::move(files)) ? 1 : 0;
    if (check(files)) {
        print("Не опубликовано: в файлах есть ошибки, на сервере ничего не изменилось.");
        return 1;
    }
    PostgresDatabase server(*connection);
    const BankPublication published = publishBanks(server, files, kBankTable);
    print(published.text);
    return published.published ? 0 : 1;
}
