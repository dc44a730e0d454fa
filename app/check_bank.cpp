// normodoc-check-bank FILE...: reads question bank files as the program reads its
// folder of banks, by the same code and in the same order, and prints every error
// and warning as "file:line: message", then one line per topic with the number of
// questions it would ask from. Exits with 1 on any error, with 2 on wrong use. Reads
// only; writes nothing but its output.
#include <clocale>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bank_file.h"
#include "platform/system.h"
#include "quiz/bank_set.h"
#include "quiz/topics.h"

namespace {

using namespace normodoc;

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

}  // namespace

int main(int argc, char* argv[]) {
    // In the user's locale, as the window runs: a bank must read the same whatever it is.
    std::setlocale(LC_ALL, "");
    const std::vector<std::string> args = consoleArguments(argc, argv);
    if (args.empty()) {
        writeConsole(ConsoleStream::Error, std::string(kUsage));
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        writeConsole(ConsoleStream::Output, std::string(kUsage));
        return 0;
    }
    std::vector<BankFileText> files;
    for (const std::string& path : args) {
        BankFileText& file = files.emplace_back();
        file.name = path;
        // A file that cannot be read says why before anything is said of its name.
        file.error = readBankFile(path, path, kMaxBankFileSize, file.bytes);
        if (file.error.empty()) file.kind = bankNameKind(bankFileName(path), fileNamesIgnoreCase());
    }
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
    return failed ? 1 : 0;
}
