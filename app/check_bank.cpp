// normodoc-check-bank FILE...: reads question bank files as the program does and
// prints every error and warning as "file:line: message", then one line per topic
// with the number of questions it would ask from. Exits with 1 on any error, with 2
// on wrong use. Reads only; writes nothing but its output.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bank_file.h"
#include "platform/system.h"
#include "quiz/gift_bank.h"
#include "quiz/topics.h"

namespace {

constexpr std::string_view kUsage =
    "Использование: normodoc-check-bank ФАЙЛ...\n"
    "Проверяет файлы банков вопросов в формате GIFT, как их читает Нормодок.\n";

std::string questions(std::size_t n) {
    const std::size_t tens = n % 100, ones = n % 10;
    const char* word = (tens >= 11 && tens <= 14) ? "вопросов"
                       : ones == 1                ? "вопрос"
                       : (ones >= 2 && ones <= 4) ? "вопроса"
                                                  : "вопросов";
    return std::to_string(n) + " " + word;
}

void print(const std::string& line) {
    normodoc::writeConsole(normodoc::ConsoleStream::Output, line + "\n");
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace normodoc;
    const std::vector<std::string> args = consoleArguments(argc, argv);
    if (args.empty()) {
        writeConsole(ConsoleStream::Error, std::string(kUsage));
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        writeConsole(ConsoleStream::Output, std::string(kUsage));
        return 0;
    }
    bool failed = false;
    std::map<std::string, std::size_t> counts;
    std::vector<std::string> order;  // topics in the order first named
    TakenTitles taken;
    for (const std::string& path : args) {
        std::string bytes;
        if (const std::string error = readBankFile(path, path, kMaxBankFileSize, bytes);
            !error.empty()) {
            print(path + ": " + error);
            failed = true;
            continue;
        }
        BankReading r = readGiftBank(bytes, kTopics, kBuiltInTopic);
        // The files given together are one bank, as the program's folder is.
        if (r.errors.empty()) r.errors = checkTitlesAgainst(r, path, taken);
        // Errors and warnings together, in line order.
        std::size_t e = 0, w = 0;
        while (e < r.errors.size() || w < r.warnings.size()) {
            const bool error = w >= r.warnings.size() ||
                               (e < r.errors.size() && r.errors[e].line <= r.warnings[w].line);
            const BankMessage& m = error ? r.errors[e++] : r.warnings[w++];
            print(path + ":" + std::to_string(m.line) + ": " + (error ? "" : "предупреждение: ") +
                  m.text);
        }
        if (!r.errors.empty()) {
            print(path + ": файл с ошибками (" + std::to_string(r.errors.size()) +
                  ") программа пропустит целиком");
            failed = true;
            continue;
        }
        for (const TopicBank& bank : r.topics) {
            if (!counts.contains(bank.topic)) order.push_back(bank.topic);
            counts[bank.topic] += bank.questions.size();
        }
    }
    for (const std::string& topic : order) {
        const std::size_t n = counts[topic];
        std::string note;
        if (n < 4) {
            note = ": мало для прогона (нужно 5 в режиме обучения, 4 в режиме тестирования)";
        } else if (n < 5) {
            note = ": хватит только для режима тестирования (в режиме обучения нужно 5)";
        }
        print("«" + topic + "»: " + questions(n) + note);
    }
    return failed ? 1 : 0;
}
