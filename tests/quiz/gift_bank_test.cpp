// The bank file reader: small bank texts, good and bad, with what an instructor who
// wrote them expects the program to ask, or the line and the fault it must name.
#include "quiz/gift_bank.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quiz/topics.h"

namespace normodoc {
namespace {

// Runs short bank texts through readGiftBank and compares the result with what is expected. Two
// tables feed one parameterised test each: a good text must give no errors and one topic with
// exactly the listed questions, a bad one must give a first error with the right line and message
// part. Separate tests take cases that need other checks, such as two topics, several errors or
// warnings. All of them go through read, and so share one topic list and one built-in topic.
BankReading read(std::string_view text) {
    return readGiftBank(text, kBankTopics, kBuiltInTopic);
}

constexpr const char* kTopicLine = "$CATEGORY: Колесные пары\n\n";

std::string bank(std::string questions) {
    return kTopicLine + questions;
}

struct Expected {
    std::string title, text;
    std::vector<std::string> lines;
    // Five decimal places, one for each possible answer: right answer k puts the digit k in place
    // k from the left, and other places stay 0. Answers 1 and 2 give 12000, answer 2 alone 2000,
    // answer 5 alone 5. The largest code, 12345, fits 16 bits.
    std::int16_t code;
    std::string feedback;
    int line;
};

struct GoodCase {
    // Also becomes the gtest test name, so it may hold only ASCII letters, digits and underscores
    // and must be unique within the table.
    const char* name;
    std::string bank;
    std::string topic;
    std::vector<Expected> questions;
};

// gtest finds this overload through the namespace of GoodCase; without it a failure would show the
// struct as raw bytes.
void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << c.name;
}

class GoodBank : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodBank, GivesTheQuestionsAsWritten) {
    const GoodCase& c = GetParam();
    const BankReading r = read(c.bank);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(r.errors.empty()) << r.errors.front().line << ": " << r.errors.front().text;
    ASSERT_EQ(r.topics.size(), 1u);
    EXPECT_EQ(r.topics[0].topic, c.topic);
    const auto& got = r.topics[0].questions;
    // Must end the test on a mismatch, because the loop indexes c.questions by the size of got.
    ASSERT_EQ(got.size(), c.questions.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].title, c.questions[i].title);
        EXPECT_EQ(got[i].text, c.questions[i].text);
        EXPECT_EQ(got[i].lines, c.questions[i].lines);
        EXPECT_EQ(got[i].correctCode, c.questions[i].code);
        EXPECT_EQ(got[i].feedback, c.questions[i].feedback);
        EXPECT_EQ(got[i].line, c.questions[i].line);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Subset, GoodBank,
    ::testing::Values(
        GoodCase{"single_right_line_title_feedback_comments",
                 "// Банк для примера\n"
                 "$CATEGORY: Колесные пары\n"
                 "\n"
                 "::Обод::Что проверяют на ободе? {\n"
                 "  ~Цвет\n"
                 "  =Толщину // не комментарий: он только в начале строки\n"
                 "  ~Запах\n"
                 "  ####Толщину обода меряют шаблоном.\n"
                 "}\n",
                 "Колесные пары",
                 {{"Обод",
                   "Что проверяют на ободе?",
                   {"Цвет", "Толщину // не комментарий: он только в начале строки", "Запах"},
                   2000,
                   "Толщину обода меряют шаблоном.",
                   4}}},
        GoodCase{"weights_mark_right_lines_whatever_their_size",
                 "$CATEGORY: Автоматические тормоза\n\n"
                 "Вопрос {~%50%а ~%10%б ~%-50%в ~г ~%0%д}\n",
                 "Автоматические тормоза",
                 {{"", "Вопрос", {"а", "б", "в", "г", "д"}, 12000, "", 3}}},
        GoodCase{"text_and_answers_over_several_lines_comments_between",
                 "$CATEGORY: Должностные инструкции\n"
                 "// комментарий, не пустая строка\n"
                 "\n"
                 "Первая строка\n"
                 "вторая строка\n"
                 "{\n"
                 "// комментарий внутри вопроса\n"
                 "~%50%один\n"
                 "   два\n"
                 "~%50%три\n"
                 "}\n"
                 "\n\n"
                 "[plain]Второй {~а =б}\n",
                 "Должностные инструкции",
                 {{"", "Первая строка вторая строка", {"один два", "три"}, 12000, "", 4},
                  {"", "Второй", {"а", "б"}, 2000, "", 14}}},
        GoodCase{"moodles_full_penalty_on_a_wrong_line_and_its_own_format_marker",
                 "$CATEGORY: Колесные пары\n\n"
                 "[moodle]Вопрос {~%50%а ~%50%б ~%-100%в}\n",
                 "Колесные пары",
                 {{"", "Вопрос", {"а", "б", "в"}, 12000, "", 3}}},
        GoodCase{"bom_and_crlf",
                 "\xEF\xBB\xBF$CATEGORY: Колесные пары\r\n\r\n::Т::Текст\r\n{=да\r\n~нет}\r\n",
                 "Колесные пары",
                 {{"Т", "Текст", {"да", "нет"}, 10000, "", 3}}},
        GoodCase{"two_lines_and_five_lines",
                 "$CATEGORY: Колесные пары\n"
                 "\n"
                 "Два {~%100%да ~нет}\n"
                 "\n"
                 "Пять {~1 ~2 ~3 ~4 =5}\n",
                 "Колесные пары",
                 {{"", "Два", {"да", "нет"}, 10000, "", 3},
                  {"", "Пять", {"1", "2", "3", "4", "5"}, 5, "", 5}}},
        GoodCase{"same_topic_twice_is_one_bank",
                 "$CATEGORY: Колесные пары\n\nА {=1 ~2}\n\n$CATEGORY: Колесные пары\n\nБ {=1 ~2}\n",
                 "Колесные пары",
                 {{"", "А", {"1", "2"}, 10000, "", 3}, {"", "Б", {"1", "2"}, 10000, "", 7}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The escapes case, spelled out: what each escape becomes.
TEST(GiftBank, EscapesBecomeTheirCharacters) {
    // C++ halves the backslashes first, so between c and d the reader gets a backslash and the
    // letter n, and must itself turn them into the line end expected in q.text. An escaped mark
    // loses its role: \= starts no second answer, and \~ stays as the last character of the second
    // one.
    const BankReading r = read(
        "$CATEGORY: ЭПК и автостоп\n\n"
        "::a\\:\\:b::1 \\= 2 \\~ 3 \\# \\{x\\} \\\\ c\\nd {=да \\= нет ~нет\\~ ####см. \\#5}\n");
    ASSERT_TRUE(r.errors.empty()) << r.errors.front().text;
    const BankQuestion& q = r.topics.at(0).questions.at(0);
    EXPECT_EQ(q.title, "a::b");
    EXPECT_EQ(q.text, "1 = 2 ~ 3 # {x} \\ c\nd");
    EXPECT_EQ(q.lines, (std::vector<std::string>{"да = нет", "нет~"}));
    EXPECT_EQ(q.correctCode, 10000);
    EXPECT_EQ(q.feedback, "см. #5");
}

TEST(GiftBank, ExplanationRunsToTheClosingBraceMarksIncluded) {
    // After #### the marks =, ~ and # are plain text up to the closing brace. If they still began
    // answers, the explanation would be cut short and there would be more than the two answers
    // checked below.
    const BankReading r = read(bank("А {=1 ~2 ####1 = 2, а не ~3; #4}\n"));
    ASSERT_TRUE(r.errors.empty()) << r.errors.front().text;
    EXPECT_EQ(r.topics.at(0).questions.at(0).lines, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(r.topics.at(0).questions.at(0).feedback, "1 = 2, а не ~3; #4");
}

TEST(GiftBank, TwoTopicsInOneFileKeepTheirQuestionsApart) {
    const BankReading r = read(
        "$CATEGORY: Колесные пары\n\nА {=1 ~2}\n\n"
        "$CATEGORY: Инструкция по сигнализации\n\nБ {~1 =2}\n\nВ {~1 =2}\n");
    ASSERT_TRUE(r.errors.empty());
    ASSERT_EQ(r.topics.size(), 2u);
    EXPECT_EQ(r.topics[0].topic, "Колесные пары");
    EXPECT_EQ(r.topics[0].questions.size(), 1u);
    EXPECT_EQ(r.topics[1].topic, "Инструкция по сигнализации");
    EXPECT_EQ(r.topics[1].questions.size(), 2u);
}

struct BadCase {
    const char* name;
    std::string bank;
    int line;
    std::string says;  // a part of the message
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadBank : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadBank, NamesTheLineAndTheFault) {
    const BadCase& c = GetParam();
    const BankReading r = read(c.bank);
    // Guards the front() calls below, which need at least one error; later errors are not
    // compared.
    ASSERT_FALSE(r.errors.empty());
    EXPECT_EQ(r.errors.front().line, c.line) << r.errors.front().text;
    EXPECT_NE(r.errors.front().text.find(c.says), std::string::npos) << r.errors.front().text;
}

// The unknown topic has ё where the known one has е, so names are not matched across the two
// letters. Of a Moodle category path, the part after the last slash is taken as the name. The
// weights nan, 0x32 and 5e1 are all numbers to the C function strtod, so a weight reader built on
// it alone would let them through. The utf16 text is given its length, 6, because it contains zero
// bytes, and a C string would end at the first.
INSTANTIATE_TEST_SUITE_P(
    OutsideTheSubset, BadBank,
    ::testing::Values(
        BadCase{"question_before_any_topic", "// c\n\nА {=1 ~2}\n", 3, "$CATEGORY"},
        BadCase{"unknown_topic", "$CATEGORY: Колёсные пары\n\nА {=1 ~2}\n", 1,
                "неизвестный раздел «Колёсные пары»"},
        BadCase{"moodle_category_path_of_an_unknown_topic",
                "$CATEGORY: $course$/top/Колесные пары/Тормоза\n", 1,
                "неизвестный раздел «Тормоза»"},
        BadCase{"one_line", bank("А {~%100%да}\n"), 3, "один вариант ответа"},
        BadCase{"built_in_topic", "$CATEGORY: АЛСН и УКБМ\n\nА {=1 ~2}\n", 1, "встроен"},
        BadCase{"question_right_after_category", "$CATEGORY: Колесные пары\nА {=1 ~2}\n", 2,
                "вопрос сразу после строки «$CATEGORY»"},
        BadCase{"category_right_after_question",
                bank("А {=1 ~2}\n$CATEGORY: Автоматические тормоза\n"), 4,
                "строка «$CATEGORY» сразу после вопроса"},
        BadCase{"backslash_in_category", "$CATEGORY: Колесные\\: пары\n", 1,
                "обратная косая черта"},
        BadCase{"a_line_of_zero", bank("А {\n=1\n0\n~2}\n"), 5, "«0»"},
        BadCase{"true_false", bank("\nА {T}\n"), 4, "верно или неверно"},
        BadCase{"true_false_word", bank("А {FALSE}\n"), 3, "верно или неверно"},
        BadCase{"numeric", bank("А {#3:1}\n"), 3, "числовой"},
        BadCase{"short_answer", bank("А {=да =так}\n"), 3, "кратким ответом"},
        BadCase{"single_equals_only_is_short_answer", bank("А {=да}\n"), 3, "кратким ответом"},
        BadCase{"matching", bank("А {\n=a -> b\n=c -> d\n}\n"), 4, "соответствие"},
        BadCase{"essay", bank("\n\nА {}\n"), 5, "эссе"},
        BadCase{"description_without_answers", bank("Просто текст\n"), 3, "нет списка ответов"},
        BadCase{"missing_word", bank("Колесо {=1 ~2} вращается\n"), 3, "пропущенным словом"},
        BadCase{"six_lines", bank("А {\n=1\n~2\n~3\n~4\n~5\n~6\n}\n"), 9, "больше пяти"},
        BadCase{"no_right_line", bank("А {~1 ~2 ~%0%3 ~%-10%4}\n"), 3, "нет правильного"},
        BadCase{"equals_and_positive_weight", bank("А {=1 ~%50%2}\n"), 3, "либо"},
        BadCase{"two_equals", bank("А {=1 =2 ~3}\n"), 3, "несколько строк «=»"},
        BadCase{"weight_on_equals", bank("А {=%50%1 ~2}\n"), 3, "вес у строки «=»"},
        BadCase{"weight_not_a_number", bank("А {~%пол%1 =2}\n"), 3, "неверный вес"},
        BadCase{"weight_over_100", bank("А {~%150%1 ~2}\n"), 3, "неверный вес"},
        BadCase{"weight_not_closed", bank("А {~%50 1 =2}\n"), 3, "неверный вес"},
        BadCase{"weight_with_a_comma", bank("А {~%33,3%1 ~%66,7%2}\n"), 3, "неверный вес"},
        BadCase{"weight_nan", bank("А {=1 ~%nan%2}\n"), 3, "неверный вес"},
        BadCase{"weight_hexadecimal", bank("А {~%0x32%1 ~%50%2}\n"), 3, "неверный вес"},
        BadCase{"weight_exponent", bank("А {~%5e1%1 ~%50%2}\n"), 3, "неверный вес"},
        BadCase{"markdown_answer", bank("А {\n=1\n~[markdown]**2**\n}\n"), 5, "[markdown]"},
        BadCase{"markdown_feedback", bank("А {=1 ~2\n####[markdown]*да*}\n"), 4, "[markdown]"},
        BadCase{"title_not_closed", bank("::Обод: Текст {=1 ~2}\n"), 3, "не закрыто"},
        BadCase{"blank_line_inside_answers", bank("А {=1\n\n~2}\n"), 3, "не закрыт «}»"},
        BadCase{"brace_inside_answers", bank("А {=1 {~2}\n"), 3, "внутри списка"},
        BadCase{"closing_brace_before_opening", bank("А } {=1 ~2}\n"), 3, "без открывающей"},
        BadCase{"empty_answer", bank("А {=1\n~\n~3}\n"), 4, "пустой вариант"},
        BadCase{"no_question_text", bank("::Т:: {=1 ~2}\n"), 3, "нет текста вопроса"},
        BadCase{"text_before_first_answer", bank("А {да =1 ~2}\n"), 3, "перед первым ответом"},
        BadCase{"unknown_escape", bank("А\n\\q {=1 ~2}\n"), 4, "«\\q»"},
        BadCase{"backslash_at_line_end", bank("А\\\n{=1 ~2}\n"), 3, "экранирующая"},
        BadCase{"markdown_text", bank("[markdown]**А** {=1 ~2}\n"), 3, "[markdown]"},
        BadCase{"duplicate_title_in_a_topic", bank("::Т::А {=1 ~2}\n\n::Т::Б {=1 ~2}\n"), 5,
                "строке 3"},
        BadCase{"not_utf8", bank("А {=1 ~2}\n\nБ {=\xEF\xF0\xE8 ~2}\n"), 5, "UTF-8"},
        BadCase{"utf16", std::string("\xFF\xFE$\0C\0", 6), 1, "UTF-16"},
        BadCase{"control_character", bank("А {=1 ~2\x01}\n"), 3, "управляющий"},
        BadCase{"lone_carriage_return", bank("А {=1\r~2}\n"), 3, "управляющий"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GiftBank, ReportsEveryErrorOfAFileInLineOrder) {
    const BankReading r = read(bank("А {~1 ~2}\n\nБ {=1 ~2}\n\nВ {T}\n\n$CATEGORY: Нет такого\n"));
    ASSERT_EQ(r.errors.size(), 3u);
    EXPECT_EQ(r.errors[0].line, 3);
    EXPECT_EQ(r.errors[1].line, 7);
    EXPECT_EQ(r.errors[2].line, 9);
    // Every topic the file names is known, so that choosing it can name the errors.
    ASSERT_EQ(r.named.size(), 2u);
    // A topic is listed here even when it is unknown or has faulty questions; the known flag
    // depends on its name, not on those questions.
    EXPECT_EQ(r.named[0].name, "Колесные пары");
    EXPECT_TRUE(r.named[0].known);
    EXPECT_EQ(r.named[1].name, "Нет такого");
    EXPECT_FALSE(r.named[1].known);
}

TEST(GiftBank, SameTitleInAnotherTopicIsNoError) {
    // Titles need to differ only within one topic; the same two titles under a single category are
    // the duplicate_title_in_a_topic error.
    const BankReading r =
        read(bank("::Т::А {=1 ~2}\n\n$CATEGORY: Автоматические тормоза\n\n::Т::Б {=1 ~2}\n"));
    EXPECT_TRUE(r.errors.empty());
}

TEST(GiftBank, WarnsAboutAnswerLinesLongerThanTheListShows) {
    // " 2. " and 55 letters: 59 shown characters fit; one more letter does not.
    std::string letters;
    // Each ж takes two bytes in UTF-8, so the 55 letters are 110 bytes; a limit counted in bytes
    // would warn too early.
    for (int i = 0; i < 55; ++i) letters += "ж";
    const BankReading ok = read(bank("А {=1 ~" + letters + "}\n"));
    EXPECT_TRUE(ok.warnings.empty());
    // Now 4 + 56 = 60 characters, one over the limit. The warning leaves the question in the bank,
    // as the last check shows.
    const BankReading longer = read(bank("А {=1 ~" + letters + "ж}\n"));
    EXPECT_TRUE(longer.errors.empty());
    ASSERT_EQ(longer.warnings.size(), 1u);
    EXPECT_EQ(longer.warnings[0].line, 3);
    EXPECT_NE(longer.warnings[0].text.find("строка ответа 2"), std::string::npos);
    EXPECT_EQ(longer.topics.at(0).questions.size(), 1u);
}

}  // namespace
}  // namespace normodoc
