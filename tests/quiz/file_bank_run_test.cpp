// Runs of a topic whose bank an instructor wrote in a file: the same modes, draw,
// ticks, judging and end as the compiled-in bank, the explanation page after a wrong
// answer in study mode, and a box instead of a run for a bank that cannot be asked.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "quiz/question_texts.h"
#include "support/answer_key_table.h"
#include "support/fakes.h"

namespace normodoc {
namespace {

using testing::Harness;
using testing::loadedWindow;

constexpr int kWheels = 4;   // "Колесные пары" in Razdel
constexpr int kBrakes = 5;   // "Автоматические тормоза"
constexpr int kBuiltIn = 6;  // "АЛСН и УКБМ"
constexpr int kSignals = 3;  // "Инструкция по сигнализации": no bank

// Six questions on the wheels and four on the brakes, in one file.
const std::string kTwoTopics =
    "// Пример для проверки, не правила\n"
    "$CATEGORY: Колесные пары\n"
    "\n"
    "::Обод::Что меряют на ободе? {~Цвет =Толщину ~Запах ####Толщину обода меряют шаблоном.}\n"
    "\n"
    "::Гребень::Что проверяют у гребня? {~%50%Высоту ~%50%Толщину ~Блеск}\n"
    "\n"
    "Без названия и пояснения {=Да ~Нет}\n"
    "\n"
    "::Ось::Что осматривают на оси? {=Трещины ~Краску ####Трещины оси <b>не</b> допускаются.}\n"
    "\n"
    "::Бандаж::Что бывает с бандажом? {~Ничего ~%100%Сдвиг}\n"
    "\n"
    "::Прокат::Где меряют прокат? {=На кругу катания ~На оси ~На раме ~На крыше ~На будке}\n"
    "\n"
    "$CATEGORY: Автоматические тормоза\n\n"
    "Т1 {=а ~б}\n\nТ2 {~а =б}\n\nТ3 {~%50%а ~%50%б ~в}\n\nТ4 {~а ~б =в ####Пояснение Т4.}\n";

struct Written {
    std::string title;
    std::vector<std::string> lines;
    std::set<int> right;
    std::string feedback;
};

// The questions as written, by their shown text.
const std::map<std::string, Written> kShown = {
    {"  Что меряют на ободе?",
     {"Обод", {" 1. Цвет", " 2. Толщину", " 3. Запах"}, {2}, "Толщину обода меряют шаблоном."}},
    {"  Что проверяют у гребня?",
     {"Гребень", {" 1. Высоту", " 2. Толщину", " 3. Блеск"}, {1, 2}, ""}},
    {"  Без названия и пояснения", {"", {" 1. Да", " 2. Нет"}, {1}, ""}},
    {"  Что осматривают на оси?",
     {"Ось", {" 1. Трещины", " 2. Краску"}, {1}, "Трещины оси <b>не</b> допускаются."}},
    {"  Что бывает с бандажом?", {"Бандаж", {" 1. Ничего", " 2. Сдвиг"}, {2}, ""}},
    {"  Где меряют прокат?",
     {"Прокат",
      {" 1. На кругу катания", " 2. На оси", " 3. На раме", " 4. На крыше", " 5. На будке"},
      {1},
      ""}},
    {"  Т1", {"", {" 1. а", " 2. б"}, {1}, ""}},
    {"  Т2", {"", {" 1. а", " 2. б"}, {2}, ""}},
    {"  Т3", {"", {" 1. а", " 2. б", " 3. в"}, {1, 2}, ""}},
    {"  Т4", {"", {" 1. а", " 2. б", " 3. в"}, {3}, "Пояснение Т4."}},
};

std::unique_ptr<Harness> withBanks(std::vector<BankFileText> files) {
    auto h = loadedWindow();
    h->banks.files = std::move(files);
    h->form.userSelect(h->form.Option12);
    return h;
}

void enter(MainForm& f) {
    f.userKeyPress(f.VarOtvet, MainForm::EnterKey);
}

void tick(MainForm& f, const std::set<int>& lines) {
    for (int k : lines) f.userMouseDown(f.VarOtvet, k - 1, 1, 0, 0, 0);
}

// The question on display as written, after checking that it is shown as written.
const Written& onDisplay(MainForm& f) {
    const auto it = kShown.find(f.Vopros.text());
    EXPECT_NE(it, kShown.end()) << f.Vopros.text();
    if (it == kShown.end()) std::abort();
    EXPECT_EQ(f.VarOtvet.items(), it->second.lines);
    return it->second;
}

TEST(FileBankRun, StudyRunAsksFiveOfTheBankAndOpensTheExplanationOfAWrongAnswer) {
    auto h = withBanks({{"banks/kp.gift", kTwoTopics, ""}});
    auto& f = h->form;
    f.userSelect(f.Option15);
    f.userChoose(f.Razdel, kWheels);
    EXPECT_EQ(h->banks.reads, 1);
    std::set<std::string> asked;
    std::vector<std::pair<std::string, std::string>> pages;
    int right = 0;
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(f.ColVopros.caption(), std::to_string(i));
        const Written& q = onDisplay(f);
        asked.insert(f.Vopros.text());
        if (i % 2 == 1) {
            tick(f, q.right);
            ++right;
        } else {
            // A wrong answer: every line but the right ones.
            std::set<int> wrong;
            for (int k = 1; k <= static_cast<int>(q.lines.size()); ++k) {
                if (!q.right.contains(k)) wrong.insert(k);
            }
            tick(f, wrong);
            if (!q.feedback.empty()) pages.emplace_back(q.title, q.feedback);
        }
        enter(f);
    }
    EXPECT_EQ(asked.size(), 5u);
    EXPECT_EQ(f.SumPrOtvet.caption(), std::to_string(right));
    EXPECT_EQ(f.ResumeOll.caption(), "Работа завершена");
    EXPECT_EQ(f.Vopros.text(), "");
    EXPECT_EQ(f.VarOtvet.listCount(), 0);
    // Only the explanation pages of wrongly answered questions that have one, as
    // plain text under the question's title; never a topic of the help file.
    EXPECT_EQ(h->help.pages, pages);
    EXPECT_EQ(h->help.pageFiles, std::vector<std::string>(pages.size(), "ALSN.hlp"));
    EXPECT_TRUE(h->help.requests.empty());
    // The draw ranged over the bank's six numbers.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_GE(f.DrawnQuestions[i], 1);
        EXPECT_LE(f.DrawnQuestions[i], 6);
    }
}

TEST(FileBankRun, WrongAnswerPageIsTitledByTheTextWhenTheQuestionHasNoTitle) {
    const std::string bank = "$CATEGORY: Колесные пары\n\n" +
                             std::string("В1 {=а ~б ####П1}\n\nВ2 {=а ~б ####П2}\n\n") +
                             "В3 {=а ~б ####П3}\n\nВ4 {=а ~б ####П4}\n\nВ5 {=а ~б ####П5}\n";
    auto h = withBanks({{"b.gift", bank, ""}});
    auto& f = h->form;
    f.userSelect(f.Option15);
    f.userChoose(f.Razdel, kWheels);
    const std::string text = f.Vopros.text().substr(2);
    tick(f, {2});
    enter(f);
    ASSERT_EQ(h->help.pages.size(), 1u);
    EXPECT_EQ(h->help.pages[0].first, text);
    EXPECT_EQ(h->help.pages[0].second, "П" + text.substr(text.size() - 1));
}

TEST(FileBankRun, TestRunAsksAllFourOfAFourQuestionBankAndOpensNothing) {
    auto h = withBanks({{"banks/kp.gift", kTwoTopics, ""}});
    auto& f = h->form;
    f.userSelect(f.Option16);
    f.userChoose(f.Razdel, kBrakes);
    std::set<std::string> asked;
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const Written& q = onDisplay(f);
        asked.insert(f.Vopros.text());
        tick(f, i == 4 ? std::set<int>{1, 2, 3} : q.right);
        enter(f);
    }
    EXPECT_EQ(asked, (std::set<std::string>{"  Т1", "  Т2", "  Т3", "  Т4"}));
    EXPECT_EQ(f.SumPrOtvet.caption(), "3");
    EXPECT_EQ(f.ColVopros.caption(), "4");
    EXPECT_EQ(f.ResumeOll.caption(), "Работа завершена");
    EXPECT_TRUE(h->help.pages.empty());
    EXPECT_TRUE(h->messages.shown.empty());
}

TEST(FileBankRun, TooFewQuestionsForTheModeSayStartNoRun) {
    auto h = withBanks({{"banks/kp.gift", kTwoTopics, ""}});
    auto& f = h->form;
    f.userSelect(f.Option15);
    f.userChoose(f.Razdel, kBrakes);  // four questions, five asked in study mode
    ASSERT_EQ(h->messages.shown.size(), 1u);
    EXPECT_NE(h->messages.shown[0].text.find("вопросов: 4"), std::string::npos);
    EXPECT_NE(h->messages.shown[0].text.find("не меньше 5"), std::string::npos);
    EXPECT_NE(f.Vopros.text().find("вопросов: 4"), std::string::npos) << f.Vopros.text();
    EXPECT_EQ(f.VarOtvet.listCount(), 0);
    EXPECT_EQ(f.ColVopros.caption(), "");
    enter(f);
    EXPECT_EQ(f.ColVopros.caption(), "");
}

TEST(FileBankRun, FileWithAnErrorIsLeftOutAndNamedWhileTheTopicsOtherFilesRun) {
    const std::string broken = "$CATEGORY: Автоматические тормоза\n\nА1 {=а ~б}\n\nА2 {~а ~б}\n";
    auto h = withBanks({{"banks/a.gift", broken, ""}, {"banks/kp.gift", kTwoTopics, ""}});
    auto& f = h->form;
    f.userSelect(f.Option16);
    f.userChoose(f.Razdel, kBrakes);
    ASSERT_EQ(h->messages.shown.size(), 1u);
    const std::string& box = h->messages.shown[0].text;
    EXPECT_NE(box.find("Файл «banks/a.gift», строка 5: нет правильного ответа"), std::string::npos)
        << box;
    EXPECT_EQ(h->messages.shown[0].icon, MessageIcon::Warning);
    // The four brakes questions of kp.gift, none of a.gift.
    std::set<std::string> asked;
    for (int i = 1; i <= 4; ++i) {
        asked.insert(onDisplay(f).title + f.Vopros.text());
        enter(f);
    }
    EXPECT_EQ(asked, (std::set<std::string>{"  Т1", "  Т2", "  Т3", "  Т4"}));
    // Chosen again, the topic names the file again; another topic does not.
    f.userChoose(f.Razdel, kBrakes);
    EXPECT_EQ(h->messages.shown.size(), 2u);
    f.userChoose(f.Razdel, kWheels);
    EXPECT_EQ(h->messages.shown.size(), 2u);
    EXPECT_EQ(f.ColVopros.caption(), "1");
}

TEST(FileBankRun, TitleGivenInAnEarlierFileOfTheTopicLeavesTheLaterFileOut) {
    // kTwoTopics has "Обод" on line 4 and "Ось" on line 10 for the wheels.
    const std::string later =
        "$CATEGORY: Автоматические тормоза\n\n::Обод::Другой раздел {=а ~б}\n\n"
        "$CATEGORY: Колесные пары\n\n::Ось::Снова ось {=а ~б}\n";
    auto h = withBanks({{"banks/kp2.gift", later, ""}, {"banks/kp.gift", kTwoTopics, ""}});
    auto& f = h->form;
    f.userSelect(f.Option16);
    f.userChoose(f.Razdel, kWheels);
    ASSERT_EQ(h->messages.shown.size(), 1u);
    const std::string& box = h->messages.shown[0].text;
    // By name, kp.gift comes first whatever order the folder gave.
    EXPECT_NE(box.find("Файл «banks/kp2.gift», строка 7: название «Ось» уже есть у вопроса этого "
                       "раздела в файле «banks/kp.gift», строка 10."),
              std::string::npos)
        << box;
    EXPECT_EQ(box.find("Обод"), std::string::npos) << box;
    EXPECT_EQ(f.ColVopros.caption(), "1");
    onDisplay(f);  // a question of kp.gift
}

TEST(FileBankRun, FileWhoseTopicCannotBeToldIsNamedOnce) {
    auto h = withBanks({{"banks/x.gift", "", "«banks/x.gift» — папка, а не файл банка вопросов."},
                        {"banks/kp.gift", kTwoTopics, ""}});
    auto& f = h->form;
    f.userSelect(f.Option15);
    f.userChoose(f.Razdel, kWheels);
    ASSERT_EQ(h->messages.shown.size(), 1u);
    EXPECT_NE(h->messages.shown[0].text.find("«banks/x.gift» — папка"), std::string::npos);
    EXPECT_EQ(f.ColVopros.caption(), "1");
    for (int topic : {kWheels, kSignals}) {
        h->messages.shown.clear();
        f.userChoose(f.Razdel, topic);
        for (const testing::ShownMessage& m : h->messages.shown) {
            EXPECT_EQ(m.text.find("«banks/x.gift» — папка"), std::string::npos) << m.text;
        }
    }
}

TEST(FileBankRun, TopicWithoutABankSaysSoAndWhereItsBankGoes) {
    auto h = withBanks({});
    h->banks.shownFolder = "/opt/normodoc/banks";
    auto& f = h->form;
    f.userSelect(f.Option15);
    f.userChoose(f.Razdel, kSignals);
    EXPECT_EQ(f.Vopros.text(),
              "  В разделе «Инструкция по сигнализации» пока нет вопросов. Его банк вопросов — "
              "файл *.gift в папке «/opt/normodoc/banks» со строкой «$CATEGORY: Инструкция по "
              "сигнализации».");
    // An empty folder has nothing more to explain.
    EXPECT_TRUE(h->messages.shown.empty());
    f.userChoose(f.Razdel, 0);
    EXPECT_TRUE(h->messages.shown.empty());
    EXPECT_EQ(f.ColVopros.caption(), "");
}

// Why a topic has no questions: every file read with the topics it names, a near miss
// with what differs, and the files not read for their names.
TEST(FileBankRun, TopicWithoutQuestionsTellsWhichFilesWereReadAndWhichNot) {
    auto h = withBanks({
        {"banks/kp.gift", "$CATEGORY: Колёсные пары\n\nА {=1 ~2}\n", ""},
        {"banks/t.gift", "$CATEGORY: Автоматические тормоза\n\nА {=1 ~2}\n", ""},
        {"banks/.kp.gift", "", "", BankNameKind::Hidden},
        {"banks/kp.gift.txt", "", "", BankNameKind::NotGift},
    });
    auto& f = h->form;
    f.userSelect(f.Option15);
    f.userChoose(f.Razdel, kWheels);
    EXPECT_EQ(f.VarOtvet.listCount(), 0);
    // The panel explains; the box names the file left out for its error.
    EXPECT_EQ(f.Vopros.text(),
              "  В разделе «Колесные пары» пока нет вопросов.\n"
              "Ни один файл банков вопросов не называет раздел «Колесные пары» точно так, как он "
              "написан в списке.\n"
              "Прочитаны файлы:\n"
              "kp.gift — разделы: «Колёсные пары» — похоже на «Колесные пары», но в файле буква "
              "«ё» вместо «е» (файл с ошибками).\n"
              "t.gift — разделы: «Автоматические тормоза».\n"
              "Не прочитаны из-за имени:\n"
              ".kp.gift — имя начинается с точки: это скрытый файл (такие оставляет на флешке, "
              "например, Mac), банком вопросов он не считается.\n"
              "kp.gift.txt — после «.gift» стоит ещё «.txt» (так сохраняет Блокнот): переименуйте "
              "файл в «kp.gift».");
    ASSERT_EQ(h->messages.shown.size(), 1u);
    EXPECT_NE(h->messages.shown[0].text.find(
                  "Файл «banks/kp.gift», строка 1: неизвестный раздел «Колёсные пары»: похоже на "
                  "раздел «Колесные пары», но в файле буква «ё» вместо «е»."),
              std::string::npos)
        << h->messages.shown[0].text;
    // Another topic without questions only explains on the panel.
    f.userChoose(f.Razdel, kSignals);
    EXPECT_EQ(h->messages.shown.size(), 1u);
    EXPECT_NE(f.Vopros.text().find("t.gift — разделы: «Автоматические тормоза»."),
              std::string::npos);
}

TEST(FileBankRun, ExplanationPageAddsTheFeedbackOfEachTickedLine) {
    const std::string bank =
        "$CATEGORY: Колесные пары\n\n" +
        std::string("В1 {=а#Верно. ~б#Нет, «а». ~в ####Общее.}\n\nВ2 {=а ~б#Не б.}\n\n") +
        "В3 {=а ~б#Не б.}\n\nВ4 {=а ~б#Не б.}\n\nВ5 {=а ~б#Не б.}\n";
    auto h = withBanks({{"b.gift", bank, ""}});
    auto& f = h->form;
    f.userSelect(f.Option15);
    f.userChoose(f.Razdel, kWheels);
    for (int i = 0; i < 5 && f.Vopros.text() != "  В1"; ++i) {
        tick(f, {1});
        enter(f);
    }
    ASSERT_EQ(f.Vopros.text(), "  В1");
    h->help.pages.clear();
    tick(f, {2, 3});
    enter(f);
    ASSERT_EQ(h->help.pages.size(), 1u);
    EXPECT_EQ(h->help.pages[0].second, "Общее.\n\n 2. б\nНет, «а».");
}

TEST(FileBankRun, QuestionIsJudgedOnlyWhileTheTopicBoxNamesItsBank) {
    auto h = withBanks({{"banks/kp.gift", kTwoTopics, ""}});
    auto& f = h->form;
    f.userSelect(f.Option15);
    f.userChoose(f.Razdel, kWheels);
    const std::string first = f.Vopros.text();
    const Written& q = onDisplay(f);
    tick(f, q.right);
    // Typed over, the topic box names the built-in topic or none: Enter judges nothing,
    // and never by the built-in key.
    for (const std::string typed : {"АЛСН и УКБМ", "Колесные"}) {
        f.userEdit(f.Razdel, typed);
        enter(f);
        EXPECT_EQ(f.Vopros.text(), first) << typed;
        EXPECT_EQ(f.ColVopros.caption(), "1") << typed;
        EXPECT_EQ(f.SumPrOtvet.caption(), "") << typed;
        EXPECT_TRUE(h->help.requests.empty()) << typed;
    }
    // Its own topic again: the ticks stand and the answer counts.
    f.userEdit(f.Razdel, "Колесные пары");
    enter(f);
    EXPECT_EQ(f.ColVopros.caption(), "2");
    EXPECT_EQ(f.SumPrOtvet.caption(), "1");
    onDisplay(f);
}

// A run of the compiled-in topic answered by its key, as the texts it showed.
std::vector<std::string> builtInRun(Harness& h, bool fileRunFirst) {
    auto& f = h.form;
    f.userSelect(f.Option12);
    if (fileRunFirst) {
        f.userSelect(f.Option16);
        f.userChoose(f.Razdel, kBrakes);  // a test-mode run draws only four numbers
    }
    f.userSelect(f.Option15);
    f.userChoose(f.Razdel, kBuiltIn);
    std::vector<std::string> shown;
    for (int i = 1; i <= 5; ++i) {
        shown.push_back(f.Vopros.text());
        const int q = f.DrawnQuestions[static_cast<std::size_t>(i)];
        const auto& text = testing::kQuestionTexts[static_cast<std::size_t>(q - 1)];
        EXPECT_EQ(f.Vopros.text(), text.text);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(f.VarOtvet.items()[k], text.lines[k]);
        tick(f, testing::keyRow(q).rightLines);
        enter(f);
    }
    EXPECT_EQ(f.SumPrOtvet.caption(), "5");
    EXPECT_EQ(f.ResumeOll.caption(), "Работа завершена");
    return shown;
}

TEST(FileBankRun, BuiltInTopicIsTheSameWithOrWithoutBankFiles) {
    auto without = loadedWindow();
    const auto plain = builtInRun(*without, false);
    EXPECT_EQ(without->banks.reads, 0);

    // A file that tries to fill the built-in topic is an error, and changes nothing.
    auto with = loadedWindow();
    with->banks.files = {{"banks/kp.gift", kTwoTopics, ""},
                         {"banks/alsn.gift", "$CATEGORY: АЛСН и УКБМ\n\nА {=1 ~2}\n", ""}};
    EXPECT_EQ(builtInRun(*with, false), plain);
    EXPECT_TRUE(with->messages.shown.empty());
    EXPECT_EQ(with->banks.reads, 0);

    // After a file run, a run of the built-in topic is a whole one of its own.
    auto after = loadedWindow();
    after->banks.files = {{"banks/kp.gift", kTwoTopics, ""}};
    const auto shown = builtInRun(*after, true);
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), 5u);
}

}  // namespace
}  // namespace normodoc
