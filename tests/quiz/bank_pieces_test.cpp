// The pieces of reading a bank that users met as faults: numbers read by the locale,
// Moodle's ways of writing a question, nearly misses of a topic's name, banks saved in
// another encoding, and the limits and order of a whole folder.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quiz/bank_set.h"
#include "quiz/gift_bank.h"
#include "quiz/gift_text.h"
#include "quiz/topic_match.h"
#include "quiz/topics.h"

namespace normodoc {
namespace {

BankReading read(std::string_view text) {
    return readGiftBank(text, kBankTopics, kBuiltInTopic);
}

TEST(Weights, AreNumbersWithADotOnly) {
    const std::vector<std::pair<std::string, std::optional<double>>> cases = {
        {"50", 50},
        {"100", 100},
        {"0", 0},
        {"-50", -50},
        {"12.5", 12.5},
        {"33.33333", 33.33333},
        {"-33.33333", -33.33333},
        {"050", 50},
        {"33,33333", {}},
        {"nan", {}},
        {"NAN", {}},
        {"inf", {}},
        {"0x32", {}},
        {"5e1", {}},
        {"5E1", {}},
        {"+50", {}},
        {" 50", {}},
        {"50 ", {}},
        {"50.", {}},
        {".5", {}},
        {"", {}},
        {"-", {}},
        {"1000", {}},
        {"5-0", {}},
        {"--50", {}},
        {"٥٠", {}},
    };
    for (const auto& [text, value] : cases) {
        const std::optional<double> got = parseWeight(text);
        ASSERT_EQ(got.has_value(), value.has_value()) << "«" << text << "»";
        if (value) {
            EXPECT_DOUBLE_EQ(*got, *value) << text;
        }
    }
}

TEST(Weights, OfMoodlesGradesAreTakenAndOthersNamedWithTheNearest) {
    const std::vector<std::tuple<double, double, bool>> cases = {
        {33.33333, 33.33333, true}, {-33.33333, -33.33333, true},
        {100, 100, true},           {12.5, 12.5, true},
        {33.3, 33.33333, false},    {33.33, 33.33333, false},
        {33.333, 33.33333, true},   {14.2857, 14.28571, true},
        {87.5, 90, false},          {66.7, 66.66667, false},
        {-45, -50, false},          {1, 0, false},
    };
    for (const auto& [weight, grade, exact] : cases) {
        const MoodleGrade g = nearestMoodleGrade(weight);
        EXPECT_DOUBLE_EQ(g.percent, grade) << weight;
        EXPECT_EQ(g.exact, exact) << weight;
    }
    EXPECT_EQ(weightText(33.33333), "33.33333");
    EXPECT_EQ(weightText(-12.5), "-12.5");
    EXPECT_EQ(weightText(100), "100");
}

// Moodle's own ways of writing, each with what Moodle makes of it.
TEST(MoodleForms, ReadAsMoodleReadsThem) {
    const BankReading r = read(
        "// question: 0  name: Switch category to $course$/top/По умолчанию для Депо/Колесные "
        "пары\n"
        "$CATEGORY: $course$/top/По умолчанию для Депо/Колесные пары\n"
        "\n"
        "::Ось::[html]<p>Что <b>осматривают</b> на&nbsp;оси?</p><p>Вторая строка</p>{\n"
        "\t~ %50% <p>Трещины</p>#<p>Да: &laquo;трещины&raquo;.</p>\n"
        "\t~%50%[plain]<p>как написано</p>\n"
        "\t~<p>Краску &amp; лак</p>#Нет\n"
        "\t####<p>Общее</p>\n"
        "}\n"
        "\n"
        "Один #### и второй####пояснение {=а ~б ####первое ####второе}\n");
    ASSERT_TRUE(r.errors.empty()) << r.errors.front().line << ": " << r.errors.front().text;
    ASSERT_EQ(r.topics.size(), 1u);
    EXPECT_EQ(r.topics[0].topic, "Колесные пары");
    const BankQuestion& q = r.topics[0].questions.at(0);
    EXPECT_EQ(q.title, "Ось");
    EXPECT_EQ(q.text, "Что осматривают на оси?\nВторая строка");
    EXPECT_EQ(q.lines,
              (std::vector<std::string>{"Трещины", "<p>как написано</p>", "Краску & лак"}));
    EXPECT_EQ(q.lineFeedback, (std::vector<std::string>{"Да: «трещины».", "", "Нет"}));
    EXPECT_EQ(q.correctCode, 12000);
    EXPECT_EQ(q.feedback, "Общее");
    // The question's feedback follows the last "####" of the answers, as in Moodle.
    const BankQuestion& second = r.topics[0].questions.at(1);
    EXPECT_EQ(second.text, "Один #### и второй####пояснение");
    EXPECT_EQ(second.feedback, "второе");
}

// Moodle's auto-format, the default, shows markup as markup; here it is shown as
// written. The checker says so; [plain] and [html] say which is meant.
TEST(MoodleForms, MarkupInTextsWithoutAFormatIsWarnedOf) {
    const BankReading r = read(
        "$CATEGORY: Колесные пары\n\n"
        "Ось <b>не</b> точится? {=Да ~Нет ####a < b, 2<3}\n\n"
        "[plain]Ось <b>не</b> точится? {=Да ~Нет}\n\n"
        "[html]Ось <b>не</b> точится? {=Да ~Нет}\n");
    ASSERT_TRUE(r.errors.empty());
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0].line, 3);
    EXPECT_NE(r.warnings[0].text.find("«<b>»"), std::string::npos) << r.warnings[0].text;
    EXPECT_EQ(r.topics.at(0).questions.at(0).text, "Ось <b>не</b> точится?");
    EXPECT_EQ(r.topics.at(0).questions.at(2).text, "Ось не точится?");
}

TEST(MoodleForms, CategoryPathKeepsASlashOfAName) {
    const BankReading r = read("$CATEGORY: $course$/top/Депо//цех/ЭПК и автостоп\n\nА {=1 ~2}\n");
    ASSERT_TRUE(r.errors.empty());
    EXPECT_EQ(r.topics.at(0).topic, "ЭПК и автостоп");
    const BankReading slash = read("$CATEGORY: $course$/top/ЭПК и автостоп//2\n");
    ASSERT_FALSE(slash.errors.empty());
    EXPECT_NE(slash.errors[0].text.find("«ЭПК и автостоп/2»"), std::string::npos);
}

TEST(NearTopics, NameWhatDiffers) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Колёсные пары", "буква «ё» вместо «е»"},
        {"колесные пары", "другие заглавные и строчные буквы"},
        {"КОЛЁСНЫЕ ПАРЫ", "буква «ё» вместо «е», другие заглавные и строчные буквы"},
        {"Колесные\u00A0пары", "неразрывный пробел вместо обычного"},
        {"Колесные\u200Bпары", "невидимый знак U+200B"},
        {"Колесные \u200Bпары", "невидимый знак U+200B"},
        {"Колесные пары\uFEFF", "невидимый знак U+FEFF"},
        // The window shows no bidirectional control: the name reads as the topic's own.
        {"Колесные пары\u200E", "невидимый знак U+200E"},
        {"\u202BКолесные пары\u202C", "невидимый знак U+202B, невидимый знак U+202C"},
        {" Колесные  пары ", "лишние пробелы"},
    };
    for (const auto& [written, difference] : cases) {
        const NearTopic nearly = nearTopic(written, kBankTopics);
        EXPECT_EQ(nearly.topic, "Колесные пары") << written;
        EXPECT_EQ(nearly.difference, difference) << written;
    }
    for (const char* far :
         {"Колесные пары", "Колесные", "Колесные парыы", "Тормоза", "", "\u202EыраП еынселоК"}) {
        EXPECT_EQ(nearTopic(far, kBankTopics).topic, "") << far;
    }
}

TEST(NearTopics, OfTheBuiltInTopicIsRefusedAsItIs) {
    const BankReading r = read("$CATEGORY: алсн и укбм\n\nА {=1 ~2}\n");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].text.find("встроен"), std::string::npos);
}

TEST(UnknownTopic, ListsTheTopicsABankMayNameAndNotThePrompt) {
    const BankReading r = read("$CATEGORY: Тормоза\n");
    ASSERT_EQ(r.errors.size(), 1u);
    const std::string& text = r.errors[0].text;
    for (std::string_view topic : kBankTopics) {
        EXPECT_NE(text.find("«" + std::string(topic) + "»"), std::string::npos) << topic;
    }
    EXPECT_EQ(text.find("Выбор темы"), std::string::npos) << text;
    EXPECT_EQ(text.find(kBuiltInTopic), std::string::npos) << text;
}

// A bank that Notepad saved as "ANSI" or "Unicode" is refused, and still tells its topic.
TEST(Encodings, OtherThanUtf8AreRefusedWithTheirTopicTold) {
    const std::string ansi = "$CATEGORY: \xca\xee\xeb\xe5\xf1\xed\xfb\xe5 \xef\xe0\xf0\xfb\r\n";
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("$CATEGORY: ")) utf16 += std::string{c, '\0'};
    utf16 += std::string("\x1a\x04\x3e\x04\x3b\x04\x35\x04\x41\x04\x3d\x04\x4b\x04\x35\x04", 16);
    utf16 += std::string(" \0\x3f\x04\x30\x04\x40\x04\x4b\x04\r\0\n\0", 14);
    for (const auto& [bytes, says] :
         {std::pair{ansi, "Windows-1251"}, std::pair{utf16, "UTF-16"}}) {
        const BankReading r = read(bytes);
        ASSERT_EQ(r.errors.size(), 1u) << says;
        EXPECT_EQ(r.errors[0].line, 1);
        EXPECT_NE(r.errors[0].text.find(says), std::string::npos) << r.errors[0].text;
        ASSERT_EQ(r.named.size(), 1u) << says;
        EXPECT_EQ(r.named[0].name, "Колесные пары");
        EXPECT_TRUE(r.named[0].known);
        EXPECT_TRUE(r.topics.empty());
    }
}

TEST(BankSets, TakeFilesByNameWhateverTheirOrderAndTheLaterFileIsAtFault) {
    const std::string a = "$CATEGORY: Колесные пары\n\n::Т::А {=1 ~2}\n";
    const std::string b = "$CATEGORY: Колесные пары\n\n::Т::Б {=1 ~2}\n";
    for (bool reversed : {false, true}) {
        std::vector<BankFileText> files = {{"/b/Б.gift", b, ""}, {"/a/Я.gift", a, ""}};
        if (reversed) std::swap(files[0], files[1]);
        const BankSet set = readBankSet(files, kBankTopics, kBuiltInTopic);
        ASSERT_EQ(set.files.size(), 2u);
        EXPECT_EQ(set.files[0].name, "/b/Б.gift");
        EXPECT_TRUE(set.files[0].taken());
        ASSERT_EQ(set.files[1].reading.errors.size(), 1u);
        EXPECT_NE(set.files[1].reading.errors[0].text.find("«/b/Б.gift», строка 3"),
                  std::string::npos);
        EXPECT_EQ(set.topic("Колесные пары")->questions.at(0).text, "Б");
    }
}

TEST(BankSets, LeaveOutTheFileThatTakesATopicPastTheDrawsLimit) {
    std::string big = "$CATEGORY: Колесные пары\n";
    for (std::size_t i = 0; i < kMaxTopicQuestions - 1; ++i) big += "\nА {=1 ~2}\n";
    const std::string two = "$CATEGORY: Колесные пары\n\nБ {=1 ~2}\n\nВ {=1 ~2}\n";
    const std::string one = "$CATEGORY: Колесные пары\n\nГ {=1 ~2}\n";
    const BankSet set = readBankSet({{"a.gift", big, ""}, {"b.gift", two, ""}, {"c.gift", one, ""}},
                                    kBankTopics, kBuiltInTopic);
    EXPECT_TRUE(set.files[0].taken());
    ASSERT_EQ(set.files[1].reading.errors.size(), 1u);
    EXPECT_EQ(set.files[1].reading.errors[0].line, 5);  // the question past the limit
    EXPECT_NE(set.files[1].reading.errors[0].text.find("32767"), std::string::npos);
    EXPECT_TRUE(set.files[2].taken());
    EXPECT_EQ(set.topic("Колесные пары")->questions.size(), kMaxTopicQuestions);
}

}  // namespace
}  // namespace normodoc
