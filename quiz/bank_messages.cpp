#include "quiz/bank_messages.h"

#include <algorithm>

#include "platform/bank_file.h"

namespace normodoc {
namespace {

std::string firstError(const BankFileVerdict& file) {
    const BankMessage& e = file.reading.errors.front();
    // A file that could not be read says so in a sentence that names it.
    if (e.line == 0) return e.text;
    std::string out =
        "Файл «" + file.name + "», строка " + std::to_string(e.line) + ": " + e.text + ".";
    if (file.reading.errors.size() > 1) {
        out += " Других ошибок в файле: " + std::to_string(file.reading.errors.size() - 1) +
               " (все их показывает normodoc-check-bank).";
    }
    return out;
}

std::string topicsNamed(const BankFileVerdict& file) {
    std::string out;
    for (const NamedTopic& n : file.reading.named) {
        out += out.empty() ? "«" : ", «";
        out += n.name + "»";
        if (!n.known && !n.nearly.empty()) {
            out += " — похоже на «" + n.nearly + "», но в файле " + n.difference;
        } else if (!n.known) {
            out += " — такого раздела нет";
        }
    }
    return out.empty() ? "раздела не называет" : "разделы: " + out;
}

}  // namespace

std::string leftOutFiles(const BankSet& set, std::string_view topic, std::set<std::string>& told) {
    std::string out;
    for (const BankFileVerdict& file : set.files) {
        if (file.kind != BankNameKind::Bank || file.reading.errors.empty()) continue;
        if (file.concerns(topic)) {
            out += "\n" + firstError(file);
        } else if (file.topicUntold() && told.insert(file.name + "\n" + firstError(file)).second) {
            out += "\n" + firstError(file) + " Раздел этого файла не определить.";
        }
    }
    if (out.empty()) return out;
    return "Файлы банков вопросов с ошибками пропущены целиком; вопросы остальных файлов "
           "раздела «" +
           std::string(topic) + "» задаются." + out;
}

std::string whyNoQuestions(const BankSet& set, std::string_view topic) {
    std::string read, skipped;
    for (const BankFileVerdict& file : set.files) {
        const std::string name(bankFileName(file.name));
        if (file.kind != BankNameKind::Bank) {
            skipped += "\n" + name + " — " + notReadReason(file) + ".";
        } else if (file.reading.errors.size() == 1 && file.reading.errors.front().line == 0) {
            read += "\n" + name + " — не прочитан.";
        } else {
            read += "\n" + name + " — " + topicsNamed(file) +
                    (file.taken() ? "." : " (файл с ошибками).");
        }
    }
    if (read.empty() && skipped.empty()) return {};
    const bool named = std::any_of(set.files.begin(), set.files.end(), [&](const auto& file) {
        return std::any_of(file.reading.named.begin(), file.reading.named.end(),
                           [&](const NamedTopic& n) { return n.known && n.name == topic; });
    });
    std::string out = named ? "У раздела «" + std::string(topic) +
                                  "» нет вопросов: все файлы, что его называют, с ошибками."
                            : "Ни один файл банков вопросов не называет раздел «" +
                                  std::string(topic) + "» точно так, как он написан в списке.";
    if (!read.empty()) out += "\nПрочитаны файлы:" + read;
    if (!skipped.empty()) out += "\nНе прочитаны из-за имени:" + skipped;
    return out;
}

std::string noQuestionsYet(std::string_view topic, const std::string& folder) {
    std::string out = "  В разделе «" + std::string(topic) + "» пока нет вопросов.";
    if (!folder.empty()) {
        out += " Его банк вопросов — файл *.gift в папке «" + folder +
               "» со строкой «$CATEGORY: " + std::string(topic) + "».";
    }
    return out;
}

}  // namespace normodoc
