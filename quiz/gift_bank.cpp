#include "quiz/gift_bank.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

namespace normodoc {
namespace {

constexpr std::string_view kCategory = "$CATEGORY:";
constexpr int kMaxLines = 5;

// One character of a question after escapes: `literal` when it came from an escape,
// so that it never acts as a mark. Line ends of the file are non-literal '\n'.
struct Token {
    char c;
    bool literal;
    int line;
};

bool isSpace(const Token& t) {
    return !t.literal && (t.c == ' ' || t.c == '\t' || t.c == '\n');
}

bool isMark(const std::vector<Token>& t, std::size_t i, char c) {
    return i < t.size() && !t[i].literal && t[i].c == c;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Text of tokens [from, to): line ends of the file become blanks, escaped line breaks
// stay; blanks at both ends dropped.
std::string textOf(const std::vector<Token>& t, std::size_t from, std::size_t to) {
    while (from < to && isSpace(t[from])) ++from;
    while (to > from && isSpace(t[to - 1])) --to;
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (t[i].literal || t[i].c != '\n') {
            out += t[i].c;
            continue;
        }
        // A line end with the indentation around it is one blank.
        while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
        while (i + 1 < to && !t[i + 1].literal && (t[i + 1].c == ' ' || t[i + 1].c == '\t')) ++i;
        out += ' ';
    }
    return out;
}

std::size_t codePoints(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The length of the UTF-8 sequence starting at s[i], or 0 where it is not valid.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n;
    unsigned min;
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    unsigned cp = b & (0xFF >> (n + 1));
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

class Reader {
  public:
    Reader(std::span<const std::string_view> topics, std::string_view builtIn)
        : topics_(topics), builtIn_(builtIn) {}

    BankReading read(std::string_view bytes);

  private:
    void error(int line, std::string text) { out_.errors.push_back({line, std::move(text)}); }
    void category(std::string_view value, int line);
    void question(const std::vector<std::pair<std::string_view, int>>& lines);
    bool tokenize(const std::vector<std::pair<std::string_view, int>>& lines,
                  std::vector<Token>& t);
    bool answers(const std::vector<Token>& t, std::size_t from, std::size_t to, int braceLine,
                 BankQuestion& q);

    std::span<const std::string_view> topics_;
    std::string_view builtIn_;
    BankReading out_;
    std::optional<std::size_t> current_;  // index into out_.topics
    bool categoryFailed_ = false;         // the last $CATEGORY line was an error
    bool toldNoCategory_ = false;
    // Titles per topic, with the line of the question that has it.
    std::map<std::string, std::map<std::string, int>> titles_;
};

BankReading Reader::read(std::string_view bytes) {
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                              (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
        error(1, "файл в кодировке UTF-16; банк вопросов должен быть в кодировке UTF-8");
        return std::move(out_);
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // The encoding first: a file that is not UTF-8 is not read further.
    int line = 1;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = sequenceLength(bytes, i);
        if (n == 0) {
            error(line,
                  "недопустимая последовательность байтов: файл должен быть в кодировке UTF-8");
            return std::move(out_);
        }
        const char c = bytes[i];
        if (c == '\n') {
            ++line;
        } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t' &&
                   !(c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
            error(line, "управляющий символ с кодом " + std::to_string(static_cast<int>(c)) +
                            " в тексте");
            return std::move(out_);
        }
        i += n;
    }

    // Questions are separated by blank lines; comment lines are left out wherever
    // they stand; a $CATEGORY line stands on its own.
    std::vector<std::pair<std::string_view, int>> block;
    auto flush = [&] {
        if (!block.empty()) question(block);
        block.clear();
    };
    line = 0;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view text = bytes.substr(start, end - start);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        ++line;
        start = end + 1;
        const std::string_view bare = trim(text);
        if (bare.starts_with("//")) continue;
        if (bare.empty()) {
            flush();
        } else if (bare.starts_with(kCategory)) {
            flush();
            category(trim(bare.substr(kCategory.size())), line);
        } else {
            block.emplace_back(text, line);
        }
    }
    flush();
    std::stable_sort(out_.errors.begin(), out_.errors.end(),
                     [](const BankMessage& a, const BankMessage& b) { return a.line < b.line; });
    return std::move(out_);
}

void Reader::category(std::string_view value, int line) {
    out_.namedTopics.emplace_back(value);
    current_.reset();
    categoryFailed_ = true;
    if (value == builtIn_) {
        error(line, "раздел «" + std::string(value) +
                        "» встроен в программу; файл не может его заменить или дополнить");
        return;
    }
    if (std::find(topics_.begin(), topics_.end(), value) == topics_.end()) {
        std::string known;
        for (std::string_view t : topics_) {
            if (t == builtIn_) continue;
            known += known.empty() ? "«" : ", «";
            known += t;
            known += "»";
        }
        error(line, "неизвестный раздел «" + std::string(value) +
                        "»; раздел пишется точно как в списке разделов: " + known);
        return;
    }
    categoryFailed_ = false;
    for (std::size_t i = 0; i < out_.topics.size(); ++i) {
        if (out_.topics[i].topic == value) current_ = i;
    }
    if (!current_) {
        out_.topics.push_back({std::string(value), {}});
        current_ = out_.topics.size() - 1;
    }
}

bool Reader::tokenize(const std::vector<std::pair<std::string_view, int>>& lines,
                      std::vector<Token>& t) {
    bool ok = true;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const auto [text, line] = lines[k];
        if (k > 0) t.push_back({'\n', false, line});
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c != '\\') {
                t.push_back({c, false, line});
                continue;
            }
            const char next = i + 1 < text.size() ? text[i + 1] : '\0';
            if (next == 'n') {
                t.push_back({'\n', true, line});
            } else if (next != '\0' &&
                       std::string_view("~=#{}:\\").find(next) != std::string_view::npos) {
                t.push_back({next, true, line});
            } else {
                std::string shown = "\\";
                if (next != '\0') {
                    shown += text.substr(i + 1, sequenceLength(text, i + 1));
                }
                error(line, "неизвестная экранирующая последовательность «" + shown +
                                "»; обратная косая черта ставится только перед ~ = # { } : \\ и n");
                ok = false;
            }
            ++i;
        }
    }
    return ok;
}

void Reader::question(const std::vector<std::pair<std::string_view, int>>& lines) {
    const int first = lines.front().second;
    std::vector<Token> t;
    if (!tokenize(lines, t)) return;
    BankQuestion q;
    q.line = first;
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < t.size() && isSpace(t[i])) ++i;
    };
    skipSpace();
    if (isMark(t, i, ':') && isMark(t, i + 1, ':')) {
        const std::size_t from = i + 2;
        std::size_t j = from;
        while (j < t.size() && !(isMark(t, j, ':') && isMark(t, j + 1, ':'))) ++j;
        if (j >= t.size()) {
            error(t[i].line, "название вопроса не закрыто «::»");
            return;
        }
        q.title = textOf(t, from, j);
        i = j + 2;
        skipSpace();
    }
    if (isMark(t, i, '[')) {
        std::size_t j = i + 1;
        while (j < t.size() && !isMark(t, j, ']') && !isSpace(t[j])) ++j;
        const std::string format = textOf(t, i + 1, std::min(j, t.size()));
        if (j < t.size() && isMark(t, j, ']') && (format == "plain" || format == "moodle")) {
            i = j + 1;
        } else if (j < t.size() && isMark(t, j, ']') &&
                   (format == "html" || format == "markdown")) {
            error(t[i].line, "формат текста [" + format +
                                 "] не поддерживается: вопросы пишутся простым текстом");
            return;
        }
    }
    const std::size_t textFrom = i;
    while (i < t.size() && !isMark(t, i, '{')) {
        if (isMark(t, i, '}')) {
            error(t[i].line, "«}» без открывающей «{»");
            return;
        }
        ++i;
    }
    if (i >= t.size()) {
        error(first,
              "нет списка ответов в фигурных скобках { }: такой вопрос программа задать не может");
        return;
    }
    q.text = textOf(t, textFrom, i);
    const int braceLine = t[i].line;
    if (q.text.empty()) {
        error(braceLine, "нет текста вопроса перед «{»");
        return;
    }
    const std::size_t bodyFrom = ++i;
    while (i < t.size() && !isMark(t, i, '}')) {
        if (isMark(t, i, '{')) {
            error(t[i].line, "«{» внутри списка ответов; знак в тексте пишется как «\\{»");
            return;
        }
        ++i;
    }
    if (i >= t.size()) {
        error(braceLine,
              "список ответов не закрыт «}» (вопрос кончается пустой строкой или концом файла)");
        return;
    }
    const std::size_t bodyTo = i++;
    skipSpace();
    if (i < t.size()) {
        error(t[i].line,
              "текст после «}»: вопросы с пропущенным словом не поддерживаются, текст вопроса "
              "весь пишется перед «{»");
        return;
    }
    if (!answers(t, bodyFrom, bodyTo, braceLine, q)) return;

    if (categoryFailed_) return;
    if (!current_) {
        if (!toldNoCategory_) {
            error(first,
                  "вопрос стоит до первой строки «$CATEGORY: раздел»: неизвестно, к какому "
                  "разделу он относится");
        }
        toldNoCategory_ = true;
        return;
    }
    TopicBank& bank = out_.topics[*current_];
    if (!q.title.empty()) {
        auto& seen = titles_[bank.topic];
        if (const auto it = seen.find(q.title); it != seen.end()) {
            error(first, "название «" + q.title + "» уже есть у вопроса в строке " +
                             std::to_string(it->second) + " того же раздела");
            return;
        }
        seen.emplace(q.title, first);
    }
    for (std::size_t k = 0; k < q.lines.size(); ++k) {
        const std::size_t shown = codePoints(q.lines[k]) + 4;  // " k. "
        if (shown > kAnswerLineShown) {
            out_.warnings.push_back(
                {first, "строка ответа " + std::to_string(k + 1) +
                            " длиннее строки списка (знаков: " + std::to_string(shown) +
                            ", в строку помещается около " + std::to_string(kAnswerLineShown) +
                            "): список перенесёт её, и ответы придётся прокручивать"});
        }
    }
    bank.questions.push_back(std::move(q));
}

bool Reader::answers(const std::vector<Token>& t, std::size_t from, std::size_t to, int braceLine,
                     BankQuestion& q) {
    std::size_t i = from;
    while (i < to && isSpace(t[i])) ++i;
    auto isFeedback = [&](std::size_t j) {
        return isMark(t, j, '#') && isMark(t, j + 1, '#') && isMark(t, j + 2, '#') &&
               isMark(t, j + 3, '#') && j + 3 < to;
    };
    if (i >= to) {
        error(braceLine, "пустой список ответов «{}»: вопрос-эссе не поддерживается");
        return false;
    }
    if (isMark(t, i, '#') && !isFeedback(i)) {
        error(t[i].line, "числовой вопрос «{#...}» не поддерживается");
        return false;
    }
    // Text before the first answer mark.
    std::size_t j = i;
    while (j < to && !isMark(t, j, '=') && !isMark(t, j, '~') && !isFeedback(j)) ++j;
    if (j > i) {
        const std::string lead = textOf(t, i, j);
        if (lead == "T" || lead == "F" || lead == "TRUE" || lead == "FALSE") {
            error(t[i].line, "вопрос «верно или неверно» не поддерживается");
        } else {
            error(t[i].line,
                  "текст «" + lead + "» перед первым ответом: ответ начинается с «=» или «~»");
        }
        return false;
    }
    struct Answer {
        char mark;
        double weight;
        bool weighted;
        std::string text;
        int line;
    };
    std::vector<Answer> list;
    while (i < to && !isFeedback(i)) {
        Answer a{t[i].c, 0, false, {}, t[i].line};
        ++i;
        if (isMark(t, i, '%')) {
            std::size_t k = i + 1;
            while (k < to && !isMark(t, k, '%') && !isSpace(t[k])) ++k;
            const std::string number = textOf(t, i + 1, k);
            char* end = nullptr;
            const double w = std::strtod(number.c_str(), &end);
            if (!isMark(t, k, '%') || number.empty() || end != number.c_str() + number.size() ||
                w < -100 || w > 100) {
                error(a.line, "неверный вес «%" + number +
                                  "...»: вес пишется как «~%50%», число от -100 до 100");
                return false;
            }
            if (a.mark == '=') {
                error(a.line, "вес у строки «=»: веса пишутся после «~», например «~%50%»");
                return false;
            }
            a.weight = w;
            a.weighted = true;
            i = k + 1;
        }
        const std::size_t textFrom = i;
        while (i < to && !isMark(t, i, '=') && !isMark(t, i, '~') && !isFeedback(i)) {
            if (isMark(t, i, '#')) {
                error(t[i].line,
                      "отзыв к отдельному ответу («#») не поддерживается; пояснение к вопросу "
                      "пишется после «####», знак в тексте — «\\#»");
                return false;
            }
            if (isMark(t, i, '-') && isMark(t, i + 1, '>')) {
                error(t[i].line, "вопрос на соответствие («->») не поддерживается");
                return false;
            }
            ++i;
        }
        a.text = textOf(t, textFrom, i);
        if (a.text.empty()) {
            error(a.line, "пустой вариант ответа");
            return false;
        }
        list.push_back(std::move(a));
        if (static_cast<int>(list.size()) > kMaxLines) {
            error(list.back().line,
                  "больше пяти вариантов ответа: список показывает не больше пяти");
            return false;
        }
    }
    if (i < to) {
        // Everything up to the closing brace is the explanation, marks included.
        const std::size_t feedbackFrom = i + 4;
        q.feedback = textOf(t, feedbackFrom, to);
    }
    if (list.empty()) {
        error(braceLine, "нет ни одного варианта ответа");
        return false;
    }
    const auto equals =
        std::count_if(list.begin(), list.end(), [](const Answer& a) { return a.mark == '='; });
    const auto positive = std::count_if(list.begin(), list.end(),
                                        [](const Answer& a) { return a.weighted && a.weight > 0; });
    if (equals > 0 && equals == static_cast<long>(list.size())) {
        error(braceLine,
              "только строки «=»: вопрос с кратким ответом не поддерживается; неверные "
              "варианты пишутся после «~»");
        return false;
    }
    if (equals > 1) {
        error(braceLine,
              "несколько строк «=»: несколько правильных ответов отмечаются весами, "
              "например «~%50%»");
        return false;
    }
    if (equals == 1 && positive > 0) {
        error(braceLine,
              "строка «=» и положительные веса в одном вопросе: правильные ответы "
              "отмечаются либо одной строкой «=», либо весами «~%50%»");
        return false;
    }
    if (equals == 0 && positive == 0) {
        error(braceLine, "нет правильного ответа: нужна строка «=» или вес больше нуля «~%50%»");
        return false;
    }
    // As the answer list's ticks make it: line k's number in the k-th of five digits.
    int code = 0;
    int place = 10000;
    for (std::size_t k = 0; k < list.size(); ++k, place /= 10) {
        const bool right = list[k].mark == '=' || (list[k].weighted && list[k].weight > 0);
        if (right) code += static_cast<int>(k + 1) * place;
        q.lines.push_back(std::move(list[k].text));
    }
    q.correctCode = static_cast<std::int16_t>(code);
    return true;
}

}  // namespace

BankReading readGiftBank(std::string_view bytes, std::span<const std::string_view> topics,
                         std::string_view builtIn) {
    return Reader(topics, builtIn).read(bytes);
}

std::vector<BankMessage> checkTitlesAgainst(const BankReading& reading, const std::string& file,
                                            TakenTitles& taken) {
    std::vector<BankMessage> errors;
    for (const TopicBank& bank : reading.topics) {
        const auto topic = taken.find(bank.topic);
        if (topic == taken.end()) continue;
        for (const BankQuestion& q : bank.questions) {
            if (q.title.empty()) continue;
            if (const auto it = topic->second.find(q.title); it != topic->second.end()) {
                errors.push_back({q.line, "название «" + q.title +
                                              "» уже есть у вопроса этого раздела в файле «" +
                                              it->second.file + "», строка " +
                                              std::to_string(it->second.line)});
            }
        }
    }
    std::sort(errors.begin(), errors.end(),
              [](const BankMessage& a, const BankMessage& b) { return a.line < b.line; });
    if (!errors.empty()) return errors;
    for (const TopicBank& bank : reading.topics) {
        auto& titles = taken[bank.topic];
        for (const BankQuestion& q : bank.questions) {
            if (!q.title.empty()) titles.emplace(q.title, TitleTaken{file, q.line});
        }
    }
    return errors;
}

TopicLoad loadTopic(const std::vector<BankFileText>& files, std::string_view topic,
                    std::span<const std::string_view> topics, std::string_view builtIn) {
    TopicLoad load;
    load.bank.topic = topic;
    std::string problems;
    TakenTitles taken;
    for (const BankFileText& file : files) {
        if (!file.error.empty()) {
            problems += "\n" + file.error;
            continue;
        }
        BankReading r = readGiftBank(file.bytes, topics, builtIn);
        if (r.errors.empty()) r.errors = checkTitlesAgainst(r, file.name, taken);
        const bool names =
            std::find(r.namedTopics.begin(), r.namedTopics.end(), topic) != r.namedTopics.end();
        if (!r.errors.empty()) {
            if (!names && !r.namedTopics.empty()) continue;
            const BankMessage& e = r.errors.front();
            problems += "\nФайл «" + file.name + "», строка " + std::to_string(e.line) + ": " +
                        e.text + ".";
            if (r.errors.size() > 1) {
                problems += " Других ошибок в файле: " + std::to_string(r.errors.size() - 1) +
                            " (все их показывает normodoc-check-bank).";
            }
            continue;
        }
        for (TopicBank& bank : r.topics) {
            if (bank.topic != topic) continue;
            load.found = true;
            for (BankQuestion& q : bank.questions) load.bank.questions.push_back(std::move(q));
        }
    }
    if (!problems.empty()) {
        load.problems = "Банк вопросов раздела «" + std::string(topic) +
                        "» не загружен: файлы с ошибками пропущены целиком." + problems;
    }
    return load;
}

}  // namespace normodoc
