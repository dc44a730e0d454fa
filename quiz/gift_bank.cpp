/*
 * Turns the bytes of one GIFT file into questions by topic, with errors and warnings tied to
 * lines. Reader checks the encoding, splits the text into blocks at blank lines, turns a block
 * into tokens that remember escapes and line numbers, and parses title, text and answers from
 * them. A question reaches its topic only after its whole block has passed; an error in it drops
 * that question while reading goes on, so one pass can tell several errors. The current topic is
 * set by the last category line, so blocks must be handled in file order. checkTitlesAgainst then
 * compares titles between files.
 */
#include "quiz/gift_bank.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "quiz/gift_text.h"
#include "quiz/html_text.h"
#include "quiz/topic_match.h"

namespace normodoc {
namespace {

constexpr std::string_view kCategory = "$CATEGORY:";
constexpr int kMaxLines = 5;

// One character of a question after escapes: `literal` when it came from an escape,
// so that it never acts as a mark. Line ends of the file are non-literal '\n'.
struct Token {
    char c;
    bool literal;
    // The '\n' between two lines has the number of the line after it.
    int line;
};

using Tokens = std::vector<Token>;
using Lines = std::vector<std::pair<std::string_view, int>>;

bool isSpace(const Token& t) {
    return !t.literal && (t.c == ' ' || t.c == '\t' || t.c == '\n');
}

// An index past the end is no mark, so callers may look one or more tokens ahead without checking
// the size first.
bool isMark(const Tokens& t, std::size_t i, char c) {
    return i < t.size() && !t[i].literal && t[i].c == c;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Calls `each(text, number)` for every line of `bytes`, its CR of a CRLF dropped.
template <class Each>
void forEachLine(std::string_view bytes, Each each) {
    int line = 0;
    for (std::size_t start = 0; start <= bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view text = bytes.substr(start, end - start);
        if (text.ends_with('\r')) text.remove_suffix(1);
        each(text, ++line);
        start = end + 1;
    }
}

// Text of tokens [from, to): line ends of the file become blanks, escaped line breaks
// stay; blanks at both ends dropped.
std::string textOf(const Tokens& t, std::size_t from, std::size_t to) {
    while (from < to && isSpace(t[from])) ++from;
    while (to > from && isSpace(t[to - 1])) --to;
    // Example: "Ось ", a line end and "  пары" give "Ось пары"; an escaped line break between them
    // would stay, with the blanks around it.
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
    // Counts the bytes that do not continue a UTF-8 sequence (10xxxxxx): "Ось" is six bytes and
    // three code points. This holds for valid UTF-8, which the encoding check ensures before
    // questions are read.
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The topic a $CATEGORY value names: the last part of a category path, as Moodle
// writes it ("$course$/top/По умолчанию для Депо/Колесные пары"), where "//" is a "/"
// of a name.
std::string lastPathPart(std::string_view value) {
    // "top/A//B" gives "A/B": the single "/" clears the part, the pair adds one. A value that ends
    // in a single "/" gives an empty name.
    std::string part;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '/') {
            part += value[i];
        } else if (i + 1 < value.size() && value[i + 1] == '/') {
            part += '/';
            ++i;
        } else {
            part.clear();
        }
    }
    return std::string(trim(part));
}

// The first thing in a text of Moodle's auto-format that a browser would take for a
// tag, such as "<b>" or "</p>"; empty when there is none.
std::string firstTag(std::string_view text) {
    for (std::size_t at = text.find('<'); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
        std::size_t i = at + 1;
        if (i < text.size() && text[i] == '/') ++i;
        // A "<" before a blank or a digit, as in "a < 5", is plain text. The cast is needed
        // because std::isalpha is undefined for negative values, which the bytes of Cyrillic
        // letters have where char is signed.
        if (i >= text.size() || !std::isalpha(static_cast<unsigned char>(text[i]))) continue;
        const std::size_t end = text.find('>', i);
        // A second "<" before the ">" means that this one opens no tag: in "x<y <b>" the search
        // goes on and returns "<b>".
        if (end != std::string_view::npos && end - at <= 40 &&
            text.substr(at, end - at).find('<', 1) == std::string_view::npos) {
            return std::string(text.substr(at, end - at + 1));
        }
    }
    return {};
}

// An answer line as written, before it is judged.
struct Answer {
    char mark;
    double weight = 0;
    // Tells "~%0%" from a plain "~": only a written weight is compared with Moodle's grades.
    bool weighted = false;
    std::string text, feedback;
    int line;
};

// Reads a single file: read() moves the result out, and the topic, title and flag state is not
// reset, so each file needs a new Reader. The bool methods record an error before they return
// false, and the caller then gives up the question or the file.
class Reader {
  public:
    Reader(std::span<const std::string_view> topics, std::string_view builtIn)
        : topics_(topics), builtIn_(builtIn) {}

    BankReading read(std::string_view bytes);

  private:
    void error(int line, std::string text) { out_.errors.push_back({line, std::move(text)}); }
    void warning(int line, std::string text) { out_.warnings.push_back({line, std::move(text)}); }
    bool encodingIsUtf8(std::string_view bytes);
    void tellTopics(std::string_view text, bool lineByLine1251);
    void readLines(std::string_view bytes);
    void category(std::string_view value, int line);
    std::string unknownTopic(const NamedTopic& named) const;
    void question(const Lines& lines);
    bool tokenize(const Lines& lines, Tokens& t);
    bool titleAndText(const Tokens& t, std::size_t& i, BankQuestion& q, TextFormat& format);
    bool kindOfAnswers(const Tokens& t, std::size_t from, std::size_t to, int braceLine);
    bool answers(const Tokens& t, std::size_t from, std::size_t to, int braceLine,
                 TextFormat format, BankQuestion& q);
    bool answer(const Tokens& t, std::size_t& i, std::size_t to, TextFormat format, Answer& a);
    bool judge(std::vector<Answer>& list, int braceLine, BankQuestion& q);
    bool shown(std::string& text, TextFormat format, int line, std::string_view what);
    void take(BankQuestion q);

    std::span<const std::string_view> topics_;
    std::string_view builtIn_;
    BankReading out_;
    // An index and not a pointer, as adding a topic may move the vector's elements.
    std::optional<std::size_t> current_;  // index into out_.topics
    bool categoryFailed_ = false;         // the last $CATEGORY line was an error
    bool toldNoCategory_ = false;
    // Titles per topic, with the line of the question that has it.
    std::map<std::string, std::map<std::string, int>> titles_;
};

BankReading Reader::read(std::string_view bytes) {
    if (!encodingIsUtf8(bytes)) return std::move(out_);
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    readLines(bytes);
    // Errors are not found in line order: a lone "0" is told while its block is still being
    // gathered, before the errors in the question's earlier lines. The stable sort keeps the order
    // of finding within a line.
    std::stable_sort(out_.errors.begin(), out_.errors.end(),
                     [](const BankMessage& a, const BankMessage& b) { return a.line < b.line; });
    std::stable_sort(out_.warnings.begin(), out_.warnings.end(),
                     [](const BankMessage& a, const BankMessage& b) { return a.line < b.line; });
    return std::move(out_);
}

// The encoding first: a file that is not UTF-8 is not read further, but its topics
// are told where they can be, so that the user hears of it when choosing them.
bool Reader::encodingIsUtf8(std::string_view bytes) {
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                              (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
        error(1,
              "файл в кодировке UTF-16 (в Блокноте «Юникод»); банк вопросов должен быть в "
              "кодировке UTF-8");
        tellTopics(utf8FromUtf16(bytes.substr(2), bytes[0] == '\xFE'), false);
        return false;
    }
    int line = 1;
    // Stops at the first bad place; `line` counts the '\n' passed so far. Later steps, such as
    // showing the whole character after a stray backslash, count on the text having passed here.
    for (std::size_t i = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0; i < bytes.size();) {
        const std::size_t n = utf8SequenceLength(bytes, i);
        if (n == 0) {
            error(line, looksLikeWindows1251(bytes)
                            ? "файл не в кодировке UTF-8, а, похоже, в Windows-1251 (в Блокноте "
                              "«ANSI»); сохраните его в кодировке UTF-8"
                            : "недопустимая последовательность байтов: файл должен быть в "
                              "кодировке UTF-8");
            tellTopics(bytes, true);
            return false;
        }
        const char c = bytes[i];
        // Of the codes below 0x20, a tab, a line feed and a CR right before a line feed are let
        // through. A lone CR is refused: forEachLine would not treat it as a line end.
        if (c == '\n') {
            ++line;
        } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t' &&
                   !(c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
            error(line, "управляющий символ с кодом " + std::to_string(static_cast<int>(c)) +
                            " в тексте");
            tellTopics(bytes, false);
            return false;
        }
        i += n;
    }
    return true;
}

// The $CATEGORY lines of a file that is not read, with no errors of their own; a line
// that is not UTF-8 is taken as Windows-1251 when `lineByLine1251`.
void Reader::tellTopics(std::string_view text, bool lineByLine1251) {
    // category() records errors of its own, but the error that stopped the reading already
    // explains the file. What stays of its work is the names in out_.named.
    const std::vector<BankMessage> errors = out_.errors;
    forEachLine(text, [&](std::string_view line, int number) {
        const std::string_view bare = trim(line);
        if (!bare.starts_with(kCategory)) return;
        const std::string value(trim(bare.substr(kCategory.size())));
        const bool utf8 = isUtf8(value);
        // The keyword is ASCII and has the same bytes in both encodings, so only the value needs
        // converting. Judged line by line, a file of mixed encodings still yields its names.
        if (utf8 || lineByLine1251) category(utf8 ? value : utf8FromWindows1251(value), number);
    });
    out_.errors = errors;
    out_.topics.clear();
}

void Reader::readLines(std::string_view bytes) {
    // Questions are separated by blank lines; comment lines are left out wherever
    // they stand; a $CATEGORY line stands on its own between blank lines, as Moodle
    // takes a block that begins with it whole for the category.
    Lines block;
    auto flush = [&] {
        if (!block.empty()) question(block);
        block.clear();
    };
    int categoryAt = 0;  // a $CATEGORY line not yet followed by a blank one
    forEachLine(bytes, [&](std::string_view text, int line) {
        const std::string_view bare = trim(text);
        // Returns without touching the block or categoryAt, so a question with a comment in the
        // middle stays whole and a comment does not count as a blank line.
        if (bare.starts_with("//")) return;
        if (bare.empty()) {
            flush();
            categoryAt = 0;
        } else if (bare.starts_with(kCategory)) {
            if (!block.empty()) {
                error(line,
                      "строка «$CATEGORY» сразу после вопроса: перед ней нужна пустая "
                      "строка, иначе Moodle прочтёт её как часть вопроса");
            }
            // The pending question must be handled before category() changes the current topic, or
            // it would land in the new one.
            flush();
            category(trim(bare.substr(kCategory.size())), line);
            categoryAt = line;
            return;
        } else if (categoryAt != 0) {
            error(line,
                  "вопрос сразу после строки «$CATEGORY»: между ними нужна пустая строка, "
                  "иначе Moodle примет вопрос за часть названия раздела и потеряет его");
            // Cleared so that the error is told once and not for each line of the question, which
            // is still read for errors of its own.
            categoryAt = 0;
        } else if (bare == "0") {
            error(line,
                  "строка из одного «0»: Moodle считает её пустой и разрывает на ней "
                  "вопрос; допишите к ней текст");
        }
        if (!bare.empty()) block.emplace_back(text, line);
    });
    flush();
}

std::string Reader::unknownTopic(const NamedTopic& named) const {
    if (!named.nearly.empty()) {
        return "неизвестный раздел «" + named.name + "»: похоже на раздел «" + named.nearly +
               "», но в файле " + named.difference;
    }
    std::string known;
    for (std::string_view t : topics_) {
        known += known.empty() ? "«" : ", «";
        known += t;
        known += "»";
    }
    return "неизвестный раздел «" + named.name +
           "»; раздел пишется точно как в списке разделов: " + known;
}

// Records the name in out_.named even when it is refused, since the topics a file names decide
// which topics its errors concern. Then it either points current_ at the topic or leaves
// categoryFailed_ set, in which case take() drops the following questions without a message: a bad
// category line is not told again for every question under it.
void Reader::category(std::string_view value, int line) {
    NamedTopic named;
    named.name = lastPathPart(value);
    named.line = line;
    if (value.find('\\') != std::string_view::npos) {
        // Moodle keeps escapes in a category as its own placeholders.
        error(line, "обратная косая черта в строке «$CATEGORY»: название раздела пишется без неё");
    }
    current_.reset();
    categoryFailed_ = true;
    named.known = std::find(topics_.begin(), topics_.end(), named.name) != topics_.end() &&
                  named.name != builtIn_;
    if (!named.known) {
        std::vector<std::string_view> all(topics_.begin(), topics_.end());
        // The built-in topic joins the candidates so that a near miss of its name is told as such
        // and not as an unknown topic.
        all.push_back(builtIn_);
        const NearTopic nearly = nearTopic(named.name, all);
        named.nearly = nearly.topic;
        named.difference = nearly.difference;
    }
    out_.named.push_back(named);
    if (named.name == builtIn_ || named.nearly == builtIn_) {
        error(line, "раздел «" + std::string(builtIn_) +
                        "» встроен в программу; файл не может его заменить или дополнить");
        return;
    }
    if (!named.known) {
        error(line, unknownTopic(named));
        return;
    }
    categoryFailed_ = false;
    for (std::size_t i = 0; i < out_.topics.size(); ++i) {
        // A topic named again later in the file goes on with its earlier entry, so a topic has one
        // entry per file. withinLimit in quiz/bank_set.cpp counts on that, as it compares each
        // entry with the limit on its own.
        if (out_.topics[i].topic == named.name) current_ = i;
    }
    if (!current_) {
        out_.topics.push_back({named.name, {}});
        current_ = out_.topics.size() - 1;
    }
}

// A backslash and the character after it become one literal token: "\{" is a brace that opens
// nothing, "\n" a line break that textOf keeps. After a bad escape the loop goes on to tell the
// others in the block, then false is returned so that the tokens are not used.
bool Reader::tokenize(const Lines& lines, Tokens& t) {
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
                if (next != '\0') shown += text.substr(i + 1, utf8SequenceLength(text, i + 1));
                error(line, "неизвестная экранирующая последовательность «" + shown +
                                "»; обратная косая черта ставится только перед ~ = # { } : \\ и n");
                ok = false;
            }
            ++i;
        }
    }
    return ok;
}

// A text in its format as the program shows it: an [html] text as the text a browser
// shows; [markdown] is refused.
bool Reader::shown(std::string& text, TextFormat format, int line, std::string_view what) {
    // Only [html] changes the text and only [markdown] fails; a tag in a text of the Moodle format
    // is a warning, so the question can still be taken.
    if (format == TextFormat::Markdown) {
        error(line, "формат текста [markdown] (" + std::string(what) +
                        ") не поддерживается: текст пишется простым или как [html]");
        return false;
    }
    if (format == TextFormat::Html) text = htmlToPlainText(text);
    if (format == TextFormat::Moodle) {
        if (const std::string tag = firstTag(text); !tag.empty()) {
            warning(line, std::string(what) + ": разметку «" + tag +
                              "» Moodle покажет как HTML, а программа — знаками, как написана; "
                              "чтобы и Moodle показал знаки, пометьте текст [plain], чтобы и "
                              "программа показала текст без разметки — [html]");
        }
    }
    return true;
}

// The title and the question's text up to "{", leaving `i` on the brace.
bool Reader::titleAndText(const Tokens& t, std::size_t& i, BankQuestion& q, TextFormat& format) {
    while (i < t.size() && isSpace(t[i])) ++i;
    if (isMark(t, i, ':') && isMark(t, i + 1, ':')) {
        // In "::Axle::Text{" `from` is 2 and `j` stops at 6 on the closing pair, so the text
        // starts at 8. An empty title, "::::", counts as none in take().
        const std::size_t from = i + 2;
        std::size_t j = from;
        while (j < t.size() && !(isMark(t, j, ':') && isMark(t, j + 1, ':'))) ++j;
        if (j >= t.size()) {
            error(t[i].line, "название вопроса не закрыто «::»");
            return false;
        }
        q.title = textOf(t, from, j);
        i = j + 2;
    }
    const std::size_t textFrom = i;
    while (i < t.size() && !isMark(t, i, '{')) {
        if (isMark(t, i, '}')) {
            error(t[i].line, "«}» без открывающей «{»");
            return false;
        }
        ++i;
    }
    if (i >= t.size()) {
        error(q.line,
              "нет списка ответов в фигурных скобках { }: такой вопрос программа задать не может");
        return false;
    }
    q.text = textOf(t, textFrom, i);
    // The format found here is also handed to takeFormat for the answers and the feedback, so the
    // question's format carries over to them.
    format = takeFormat(q.text, TextFormat::Moodle);
    const int braceLine = t[i].line;
    if (!shown(q.text, format, t[textFrom < i ? textFrom : i].line, "текст вопроса")) return false;
    q.text = std::string(trim(q.text));
    if (q.text.empty()) {
        error(braceLine, "нет текста вопроса перед «{»");
        return false;
    }
    return true;
}

// Runs the steps on one block and gives it up at the first that fails, so no half-read question
// reaches take(). `i` is handed on: titleAndText leaves it on "{", and the answers are the tokens
// between it and the first unescaped "}".
void Reader::question(const Lines& lines) {
    Tokens t;
    if (!tokenize(lines, t)) return;
    BankQuestion q;
    q.line = lines.front().second;
    std::size_t i = 0;
    TextFormat format;
    if (!titleAndText(t, i, q, format)) return;
    const int braceLine = t[i].line;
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
    while (i < t.size() && isSpace(t[i])) ++i;
    if (i < t.size()) {
        error(t[i].line,
              "текст после «}»: вопросы с пропущенным словом не поддерживаются, текст вопроса "
              "весь пишется перед «{»");
        return;
    }
    if (!answers(t, bodyFrom, bodyTo, braceLine, format, q)) return;
    take(std::move(q));
}

void Reader::take(BankQuestion q) {
    // Tested first, because a refused category also leaves current_ empty; the error below is only
    // for questions before the first category line.
    if (categoryFailed_) return;
    if (!current_) {
        if (!toldNoCategory_) {
            error(q.line,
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
            error(q.line, "название «" + q.title + "» уже есть у вопроса в строке " +
                              std::to_string(it->second) + " того же раздела");
            return;
        }
        seen.emplace(q.title, q.line);
    }
    for (std::size_t k = 0; k < q.lines.size(); ++k) {
        // The number before the text takes four more characters, so an answer of 70 code points
        // counts as 74. Too long a line is only a warning and the question is kept.
        const std::size_t shown = codePoints(q.lines[k]) + 4;  // " k. "
        if (shown > kAnswerLineShown) {
            warning(q.line, "строка ответа " + std::to_string(k + 1) +
                                " длиннее строки списка (знаков: " + std::to_string(shown) +
                                ", в строку помещается около " + std::to_string(kAnswerLineShown) +
                                "): список перенесёт её, и ответы придётся прокручивать");
        }
    }
    bank.questions.push_back(std::move(q));
}

// Moodle's kinds of question by their answers, as Moodle tells them apart: all but
// multiple choice (a "~" among the answers) are refused by name.
bool Reader::kindOfAnswers(const Tokens& t, std::size_t from, std::size_t to, int braceLine) {
    std::size_t i = from;
    while (i < to && isSpace(t[i])) ++i;
    if (i >= to) {
        error(braceLine, "нет ни одного варианта ответа: вопрос-эссе не поддерживается");
        return false;
    }
    if (isMark(t, i, '#')) {
        error(t[i].line, "числовой вопрос «{#...}» не поддерживается");
        return false;
    }
    // One unescaped "~" is enough for multiple choice, whatever else the list holds; the tests
    // after it only choose the message that refuses the question. "{=A -> 1 =B -> 2}" is told as
    // matching, "{=A}" as a short answer and "{T}" as true or false.
    bool tilde = false, equals = false, arrow = false;
    for (std::size_t j = i; j < to; ++j) {
        tilde |= isMark(t, j, '~');
        equals |= isMark(t, j, '=');
        arrow |= isMark(t, j, '-') && isMark(t, j + 1, '>');
    }
    if (tilde) return true;
    if (equals && arrow) {
        error(t[i].line, "вопрос на соответствие («->») не поддерживается");
        return false;
    }
    std::size_t hash = i;
    while (hash < to && !isMark(t, hash, '#')) ++hash;
    const std::string lead = textOf(t, i, hash);
    if (lead == "T" || lead == "F" || lead == "TRUE" || lead == "FALSE") {
        error(t[i].line, "вопрос «верно или неверно» не поддерживается");
    } else {
        error(braceLine,
              "нет ни одной строки «~»: вопрос с кратким ответом не поддерживается; неверные "
              "варианты пишутся после «~»");
    }
    return false;
}

bool Reader::answers(const Tokens& t, std::size_t from, std::size_t to, int braceLine,
                     TextFormat format, BankQuestion& q) {
    // The question's feedback follows the last "####", as Moodle takes it.
    std::size_t feedbackAt = to;
    // Later matches overwrite earlier ones. In "#####" positions 0 and 1 both match and 1 wins, so
    // the first "#" stays with the answer before it.
    for (std::size_t j = from; j + 3 < to; ++j) {
        if (isMark(t, j, '#') && isMark(t, j + 1, '#') && isMark(t, j + 2, '#') &&
            isMark(t, j + 3, '#')) {
            feedbackAt = j;
        }
    }
    if (feedbackAt < to) {
        q.feedback = textOf(t, feedbackAt + 4, to);
        const int line = t[feedbackAt].line;
        // shown() takes its first argument by reference, so it sees the text as takeFormat leaves
        // it.
        if (!shown(q.feedback, takeFormat(q.feedback, format), line, "пояснение")) return false;
        q.feedback = std::string(trim(q.feedback));
    }
    if (!kindOfAnswers(t, from, feedbackAt, braceLine)) return false;
    std::size_t i = from;
    while (i < feedbackAt && isSpace(t[i])) ++i;
    if (!isMark(t, i, '=') && !isMark(t, i, '~')) {
        std::size_t j = i;
        while (j < feedbackAt && !isMark(t, j, '=') && !isMark(t, j, '~')) ++j;
        error(t[i].line, "текст «" + textOf(t, i, j) +
                             "» перед первым ответом: ответ начинается с «=» или «~»");
        return false;
    }
    std::vector<Answer> list;
    while (i < feedbackAt) {
        // t[i] is a mark on each pass: the test above ensures the first, and answer() stops either
        // on the next mark or at feedbackAt.
        Answer a{t[i].c, 0, false, {}, {}, t[i].line};
        ++i;
        if (!answer(t, i, feedbackAt, format, a)) return false;
        list.push_back(std::move(a));
        // Stops at the sixth answer, whose line the error names; the code built in judge() has
        // digits for five.
        if (static_cast<int>(list.size()) > kMaxLines) {
            error(list.back().line,
                  "больше пяти вариантов ответа: список показывает не больше пяти");
            return false;
        }
    }
    return judge(list, braceLine, q);
}

// One answer line from just after its mark to the next mark, leaving `i` there.
bool Reader::answer(const Tokens& t, std::size_t& i, std::size_t to, TextFormat format, Answer& a) {
    // Moodle trims each answer before it looks for a weight: "~ %50% Ось" is weighted.
    std::size_t k = i;
    while (k < to && isSpace(t[k])) ++k;
    // Without a weight `i` stays before the blanks, which textOf drops; with one, `i` moves past
    // the closing "%". "~%50% Ось#Да" gives weight 50, text "Ось" and feedback "Да".
    if (isMark(t, k, '%')) {
        std::size_t end = k + 1;
        while (end < to && !isMark(t, end, '%') && !isSpace(t[end])) ++end;
        const std::string number = textOf(t, k + 1, end);
        const std::optional<double> w = parseWeight(number);
        if (!isMark(t, end, '%') || !w || *w < -100 || *w > 100) {
            error(a.line, "неверный вес «%" + number +
                              "...»: вес пишется как «~%50%» или «~%33.33333%», число от -100 "
                              "до 100 с точкой");
            return false;
        }
        if (a.mark == '=') {
            error(a.line, "вес у строки «=»: веса пишутся после «~», например «~%50%»");
            return false;
        }
        a.weight = *w;
        a.weighted = true;
        i = end + 1;
    }
    const std::size_t textFrom = i;
    std::optional<std::size_t> hash;
    while (i < to && !isMark(t, i, '=') && !isMark(t, i, '~')) {
        if (!hash && isMark(t, i, '#')) hash = i;
        ++i;
    }
    a.text = textOf(t, textFrom, hash.value_or(i));
    if (!shown(a.text, takeFormat(a.text, format), a.line, "вариант ответа")) return false;
    a.text = std::string(trim(a.text));
    if (a.text.empty()) {
        error(a.line, "пустой вариант ответа");
        return false;
    }
    if (hash) {
        a.feedback = textOf(t, *hash + 1, i);
        if (!shown(a.feedback, takeFormat(a.feedback, format), t[*hash].line, "отзыв к ответу")) {
            return false;
        }
        a.feedback = std::string(trim(a.feedback));
    }
    return true;
}

bool Reader::judge(std::vector<Answer>& list, int braceLine, BankQuestion& q) {
    if (list.size() < 2) {
        error(braceLine, "один вариант ответа: в вопросе с выбором их нужно от двух до пяти");
        return false;
    }
    const auto equals =
        std::count_if(list.begin(), list.end(), [](const Answer& a) { return a.mark == '='; });
    double positive = 0;
    // Only weights above zero mark right answers: "~%50%", "~%50%" and "~%-100%" sum to 100 here,
    // and the third is a wrong answer. With no such weight the sum is exactly 0, so the
    // comparisons with 0 below need no margin.
    for (const Answer& a : list) positive += a.weighted && a.weight > 0 ? a.weight : 0;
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
    // From here on the question is accepted. The weights can only bring warnings, since the code
    // built below uses their sign and not their size.
    for (const Answer& a : list) {
        if (!a.weighted) continue;
        const MoodleGrade g = nearestMoodleGrade(a.weight);
        if (!g.exact) {
            warning(a.line, "вес " + weightText(a.weight) +
                                " % Moodle не примет при импорте: ближайший из его весов — " +
                                weightText(g.percent) + " %");
        }
    }
    // The margin lets rounded thirds pass: 3 x 33.33333 is 99.99999, off by 0.00001, while 3 x
    // 33.3 is 99.9 and warns.
    if (equals == 0 && std::fabs(positive - 100) >= 0.005) {
        warning(braceLine, "положительные веса дают в сумме " + weightText(positive) +
                               " %, а не 100 %: Moodle импортирует вопрос молча, но за все "
                               "правильные ответы даст " +
                               weightText(positive) + " % балла");
    }
    // As the answer list's ticks make it: line k's number in the k-th of five digits.
    int code = 0;
    int place = 10000;
    for (std::size_t k = 0; k < list.size(); ++k, place /= 10) {
        const bool right = list[k].mark == '=' || (list[k].weighted && list[k].weight > 0);
        if (right) code += static_cast<int>(k + 1) * place;
        q.lines.push_back(std::move(list[k].text));
        q.lineFeedback.push_back(std::move(list[k].feedback));
    }
    q.correctCode = static_cast<std::int16_t>(code);
    return true;
}

}  // namespace

BankReading readGiftBank(std::string_view bytes, std::span<const std::string_view> topics,
                         std::string_view builtIn) {
    return Reader(topics, builtIn).read(bytes);
}

// Works in two passes: first the titles are compared while `taken` is left alone, then, when none
// clashed, they are entered. A file refused here thus reserves no title that a later file could
// want. Files must come in bank order, as the one that comes first keeps the title.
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
    // Topics come in the order first named and a file may return to one, so lines can run out of
    // order between topics. Questions of one file begin on different lines, so equal keys do not
    // occur and the sort need not be stable.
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

}  // namespace normodoc
