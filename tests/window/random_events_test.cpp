// Long random sequences of what a user can do in the window, with the invariants of
// the window's state checked after every event. Two topics have banks in files, one of
// them too small for a study run, and one more topic's file has an error. NORMODOC_RANDOM_EVENTS
// sets the length (20000 by default), NORMODOC_RANDOM_SEED the seed; a failure prints both and the
// last events, so that it can be replayed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/fakes.h"

namespace normodoc {
namespace {

using testing::Harness;
using testing::loadedWindow;

const std::string kTopic = "АЛСН и УКБМ";
const std::string kRunEnded = "Работа завершена";
const std::string kNotFoundTitle = "ОШИБКА";

// Attributes worth typing: forms of every kind the search knows, near misses, and
// text no form has.
const std::vector<std::string> kAttributes = {
    "ЦРБ/162",
    "162",
    "26 АПРЕЛЯ 1993",
    "26.04.93",
    "7ц",
    "ЦД/206",
    "Шадрин",
    "ЦАПКОВ",
    "Цапков",
    "ТР-3",
    "ТБ-2/8",
    "БЕРДИН",
    "БЕРДИН Г.М.",
    "Бердин",
    "26.11.94",
    "26.11.1994",
    "ТЕЛЕГРАММА",
    "ПРИКАЗ",
    "инструкция",
    "Указание",
    "ВАЛЬЧЕНКО",
    "МИРОШКО",
    "Тюрин",
    "02 ОКТЯБРЯ 1993",
    "24.09.97",
    "",
    " 162",
    "162 ",
    "Tюрин",    // Latin T
    "ЦPБ/162",  // Latin P
    "abc ЦРБ/162 αβγ 漢字",
    "\t\r\n\x01\x1b[0m\x7f",
    std::string("16\0"
                "2",
                4),
    "\xff\xfe\xc3",
};

const std::vector<std::string> kTopicEdits = {
    kTopic,        "",       "АЛСН и УКБМ ",  "алсн и укбм",
    "Выбор темы ", "\x01\n", "Колесные пары", "Автоматические тормоза"};

// Lines of Razdel.
constexpr int kBuiltInLine = 6;
constexpr int kWheelsLine = 4;  // six questions in a file
constexpr int kBrakesLine = 5;  // four: a test run, not a study run
constexpr int kBrokenLine = 7;  // its file has an error
const std::string kWheels = "Колесные пары";
const std::string kBrakes = "Автоматические тормоза";

const std::string kBankFile =
    "$CATEGORY: Колесные пары\n\n"
    "::Обод::Что меряют на ободе? {~Цвет =Толщину ~Запах ####Толщину обода меряют шаблоном.}\n"
    "\n"
    "::Гребень::Что проверяют у гребня? {~%50%Высоту ~%50%Толщину ~Блеск ~Цвет ~Запах}\n"
    "\n"
    "Один ответ {~%100%Да ~Нет ####Других нет.}\n"
    "\n"
    "::Ось::Что осматривают на оси? {=Трещины ~Краску ####Ничего <b>не</b> пропускать.}\n"
    "\n"
    "Что бывает с бандажом? {~Ничего ~%100%Сдвиг ~Блеск ~Шум}\n"
    "\n"
    "::Прокат::Где меряют прокат? {=На кругу катания ~На оси ~На раме}\n"
    "\n"
    "$CATEGORY: Автоматические тормоза\n\n"
    "Т1 {=а ~б}\n\nТ2 {~а =б ####Пояснение Т2.}\n\nТ3 {~%50%а ~%50%б ~в}\n\nТ4 {~а ~б =в}\n";

const std::string kBrokenFile =
    "$CATEGORY: ЭПК и автостоп\n\n"
    "Э1 {=а ~б}\n"
    "\n"
    "Э2 {~а ~б}\n";

// The questions of the files as the window shows them.
struct Written {
    std::string topic;
    std::vector<std::string> lines;
    std::string page;  // the explanation page's title; empty when there is no page
    std::string feedback;
    int rightCode;  // the ticks' code of exactly the right lines
};
const std::map<std::string, Written> kWritten = {
    {"  Что меряют на ободе?",
     {kWheels,
      {" 1. Цвет", " 2. Толщину", " 3. Запах"},
      "Обод",
      "Толщину обода меряют шаблоном.",
      2000}},
    {"  Что проверяют у гребня?",
     {kWheels, {" 1. Высоту", " 2. Толщину", " 3. Блеск", " 4. Цвет", " 5. Запах"}, "", "", 12000}},
    {"  Один ответ", {kWheels, {" 1. Да", " 2. Нет"}, "Один ответ", "Других нет.", 10000}},
    {"  Что осматривают на оси?",
     {kWheels, {" 1. Трещины", " 2. Краску"}, "Ось", "Ничего <b>не</b> пропускать.", 10000}},
    {"  Что бывает с бандажом?",
     {kWheels, {" 1. Ничего", " 2. Сдвиг", " 3. Блеск", " 4. Шум"}, "", "", 2000}},
    {"  Где меряют прокат?",
     {kWheels, {" 1. На кругу катания", " 2. На оси", " 3. На раме"}, "", "", 10000}},
    {"  Т1", {kBrakes, {" 1. а", " 2. б"}, "", "", 10000}},
    {"  Т2", {kBrakes, {" 1. а", " 2. б"}, "Т2", "Пояснение Т2.", 2000}},
    {"  Т3", {kBrakes, {" 1. а", " 2. б", " 3. в"}, "", "", 12000}},
    {"  Т4", {kBrakes, {" 1. а", " 2. б", " 3. в"}, "", "", 300}},
};

// How many questions each topic's bank holds.
int bankSize(const std::string& topic) {
    if (topic == kWheels) return 6;
    if (topic == kBrakes) return 4;
    return MainForm::QuestionCount;
}

// One event as delivered, for the trace.
struct Step {
    std::string what;
};

class RandomUser {
  public:
    RandomUser(MainForm& form, std::uint32_t seed) : f_(form), rng_(seed) {}

    // Delivers one event that the window could deliver in its present state.
    Step next() {
        struct Candidate {
            int weight;
            std::function<Step()> run;
        };
        std::vector<Candidate> c;
        c.push_back({6, [&] { return selectMenu(); }});
        c.push_back({1, [&] {
                         f_.userHelpKey();
                         return Step{"F1"};
                     }});
        if (shown(f_.CheckDoc)) {
            c.push_back({3, [&] { return selectMode(); }});
            c.push_back({4, [&] { return chooseTopic(); }});
            c.push_back({1, [&] { return editTopic(); }});
            c.push_back({12, [&] { return pressAnswerLine(); }});
            c.push_back({8, [&] { return keyInAnswers(); }});
        }
        if (shown(f_.FindDoc)) {
            c.push_back({3, [&] { return selectSearchMode(); }});
            if (shown(f_.InputText)) {
                c.push_back({6, [&] { return typeAttribute(); }});
                c.push_back({5, [&] { return keyInAttribute(); }});
            }
            if (shown(f_.Command1)) c.push_back({3, [&] { return clickCommand(); }});
            if (shown(f_.Option13)) c.push_back({2, [&] { return keyOnBrowseOption(); }});
            if (shown(f_.ListDoc)) c.push_back({5, [&] { return selectDocumentLine(); }});
            if (shown(f_.Data1)) c.push_back({4, [&] { return moveData(); }});
        }
        int total = 0;
        for (const Candidate& k : c) total += k.weight;
        int pick = uniform(0, total - 1);
        for (const Candidate& k : c) {
            if (pick < k.weight) return k.run();
            pick -= k.weight;
        }
        return {};
    }

    // Whether the control and all its containers are shown.
    static bool shown(const Control& control) {
        for (const Control* c = &control; c != nullptr; c = c->parent()) {
            if (!c->visible()) return false;
        }
        return true;
    }

  private:
    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool chance(int percent) { return uniform(0, 99) < percent; }

    Step selectMenu() {
        OptionButton* menu[] = {&f_.Option1, &f_.Option2,  &f_.Option3,  &f_.Option4,
                                &f_.Option5, &f_.Option6,  &f_.Option7,  &f_.Option8,
                                &f_.Option9, &f_.Option10, &f_.Option11, &f_.Option12};
        // The two panels far more often than the rest.
        OptionButton& b =
            chance(70) ? (chance(50) ? f_.Option10 : f_.Option12) : *menu[uniform(0, 11)];
        f_.userSelect(b);
        return {"select " + b.name()};
    }
    Step selectMode() {
        OptionButton& b = chance(50) ? f_.Option15 : f_.Option16;
        f_.userSelect(b);
        return {"select " + b.name()};
    }
    Step chooseTopic() {
        const int line = chance(45)   ? kBuiltInLine
                         : chance(45) ? (chance(60) ? kWheelsLine : kBrakesLine)
                                      : uniform(0, 8);
        f_.userChoose(f_.Razdel, line);
        return {"choose Razdel " + std::to_string(line)};
    }
    Step editTopic() {
        const std::string& text = kTopicEdits[uniform(0, static_cast<int>(kTopicEdits.size()) - 1)];
        f_.userEdit(f_.Razdel, text);
        return {"edit Razdel \"" + text + "\""};
    }
    Step pressAnswerLine() {
        const int row = uniform(-1, f_.VarOtvet.listCount() - 1);
        const int button = chance(80) ? 1 : 2;
        const int shift = uniform(0, 7);
        f_.userMouseDown(f_.VarOtvet, row, button, shift, static_cast<float>(uniform(0, 5000)),
                         static_cast<float>(uniform(0, 2000)));
        return {"press VarOtvet row " + std::to_string(row) + " button " + std::to_string(button)};
    }
    Step keyInAnswers() {
        const int code = chance(60) ? MainForm::EnterKey : uniform(1, 255);
        f_.userKeyPress(f_.VarOtvet, code);
        return {"key VarOtvet " + std::to_string(code)};
    }
    Step selectSearchMode() {
        OptionButton& b = chance(50) ? f_.Option13 : f_.Option14;
        f_.userSelect(b);
        return {"select " + b.name()};
    }
    Step typeAttribute() {
        std::string text;
        if (chance(3)) {
            // Very long: many words, some of them forms the search knows.
            const int words = uniform(100, 3000);
            for (int i = 0; i < words; ++i) {
                text += kAttributes[uniform(0, static_cast<int>(kAttributes.size()) - 1)];
                text += ' ';
            }
        } else {
            text = kAttributes[uniform(0, static_cast<int>(kAttributes.size()) - 1)];
        }
        f_.userEdit(f_.InputText, text);
        return {"edit InputText \"" + text.substr(0, 60) + "\" (" + std::to_string(text.size()) +
                " bytes)"};
    }
    Step keyInAttribute() {
        const int code = chance(70) ? MainForm::EnterKey : uniform(1, 255);
        f_.userKeyPress(f_.InputText, code);
        return {"key InputText " + std::to_string(code)};
    }
    Step clickCommand() {
        f_.userClick(f_.Command1);
        return {"click Command1"};
    }
    Step keyOnBrowseOption() {
        const int code = chance(70) ? MainForm::EnterKey : uniform(1, 255);
        f_.userKeyPress(f_.Option13, code);
        return {"key Option13 " + std::to_string(code)};
    }
    Step selectDocumentLine() {
        const int row = uniform(-1, f_.ListDoc.listCount());
        f_.userSelectLine(f_.ListDoc, row);
        return {"select ListDoc line " + std::to_string(row)};
    }
    Step moveData() {
        const DataMove moves[] = {DataMove::First, DataMove::Previous, DataMove::Next,
                                  DataMove::Last};
        const int m = uniform(0, 3);
        f_.userDataMove(f_.Data1, moves[m]);
        return {"move Data1 " + std::to_string(m)};
    }

    MainForm& f_;
    std::mt19937 rng_;
};

// What the test knows of the run from the events it delivered.
struct RunModel {
    int judged = 0;              // answers judged since the run or mode began
    std::string owner = kTopic;  // the topic whose run drew the list of questions
};

std::string toText(std::int16_t n) {
    return std::to_string(n);
}

// The first broken invariant, or empty.
std::string violation(const Harness& h, const RunModel& run, std::size_t messagesBefore,
                      std::size_t helpBefore, std::size_t pagesBefore) {
    const MainForm& f = h.form;
    if (f.CheckDoc.visible() && f.FindDoc.visible()) return "both panels visible";
    if ((f.StudyMode != 0 && f.StudyMode != 1) || (f.TestMode != 0 && f.TestMode != 1) ||
        (f.StudyMode == 1 && f.TestMode == 1))
        return "mode flags " + toText(f.StudyMode) + "/" + toText(f.TestMode);
    if (f.DirectLookup != 0 && f.DirectLookup != 1) return "DirectLookup " + toText(f.DirectLookup);
    if ((f.StudyMode == 1 && !f.Option15.value()) || (f.TestMode == 1 && !f.Option16.value()))
        return "the mode in force is not the selected mode button";
    // A topic number is used up by the opening it asked for.
    if (f.HelpContext != 0) return "HelpContext " + toText(f.HelpContext) + " left over";

    // The run's list: a count 0 to 5, then that many distinct question numbers.
    const int count = f.DrawnQuestions[0];
    if (count < 0 || count > MainForm::QuestionsPerRun) return "DrawnQuestions[0] " + toText(count);
    std::set<int> numbers;
    for (int i = 1; i <= MainForm::QuestionsPerRun; ++i) {
        const int q = f.DrawnQuestions[static_cast<std::size_t>(i)];
        if (i <= count && (q < 1 || q > bankSize(run.owner) || !numbers.insert(q).second))
            return "DrawnQuestions[" + std::to_string(i) + "] " + std::to_string(q);
        if (i > count && q != 0) return "DrawnQuestions beyond the count: " + std::to_string(q);
    }
    // Positions of the run: 0 before the first question, one past the last shown
    // once the run has ended.
    if (f.QuestionIndex < 0 || f.QuestionIndex > MainForm::QuestionsPerRun + 1)
        return "QuestionIndex " + toText(f.QuestionIndex);

    // A question on display stands at a position of the run, and its counter says so.
    if (f.VarOtvet.listCount() > 0) {
        const int last = f.StudyMode == 1 ? MainForm::QuestionsPerRun : 4;
        if (f.QuestionIndex < 1 || f.QuestionIndex > last || f.QuestionIndex > count)
            return "question on display at position " + toText(f.QuestionIndex);
        if (f.ColVopros.caption() != toText(f.QuestionIndex))
            return "ColVopros \"" + f.ColVopros.caption() + "\" at position " +
                   toText(f.QuestionIndex);
        if (f.Vopros.text().empty()) return "answer lines without a question";
        // A file's question as written, of the run's topic; otherwise a compiled-in one.
        if (const auto it = kWritten.find(f.Vopros.text()); it != kWritten.end()) {
            if (it->second.topic != run.owner)
                return "a question of " + it->second.topic + " in a run of " + run.owner;
            if (f.VarOtvet.items() != it->second.lines)
                return "the answer lines of \"" + f.Vopros.text() + "\" not as written";
        } else if (f.VarOtvet.listCount() != 5) {
            return "question with " + std::to_string(f.VarOtvet.listCount()) + " lines";
        }
    }
    if (f.CorrectCount < 0 || f.CorrectCount > run.judged)
        return "CorrectCount " + toText(f.CorrectCount) + " after " + std::to_string(run.judged) +
               " judged";
    const std::string counted = f.CorrectCount == 0 ? "" : toText(f.CorrectCount);
    if (f.SumPrOtvet.caption() != counted)
        return "SumPrOtvet \"" + f.SumPrOtvet.caption() + "\" with CorrectCount " +
               toText(f.CorrectCount);
    if (!f.ResumeOll.caption().empty() && f.ResumeOll.caption() != kRunEnded)
        return "ResumeOll \"" + f.ResumeOll.caption() + "\"";
    if (f.AnswerCode < 0 || f.AnswerCode > 12345) return "AnswerCode " + toText(f.AnswerCode);

    // One request: at most one box, one topic or one page.
    const std::size_t boxes = h.messages.shown.size() - messagesBefore;
    const std::size_t topics = h.help.requests.size() - helpBefore;
    const std::size_t pages = h.help.pages.size() - pagesBefore;
    for (std::size_t i = helpBefore; i < h.help.requests.size(); ++i) {
        if (h.help.requests[i].context <= 0)
            return "help opened at context " + std::to_string(h.help.requests[i].context);
    }
    if (boxes + topics + pages > 1)
        return std::to_string(boxes) + " message boxes, " + std::to_string(topics) +
               " topics and " + std::to_string(pages) + " pages for one event";
    return {};
}

int eventsToRun() {
    const char* text = std::getenv("NORMODOC_RANDOM_EVENTS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 20000;
}

std::uint32_t seedToUse() {
    const char* text = std::getenv("NORMODOC_RANDOM_SEED");
    return text != nullptr ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10))
                           : 20261222u;
}

// The state before an answer was judged.
struct Before {
    std::int16_t answer, study, correct;
};

// A file's question is judged by its own right lines, and a wrong answer in study
// mode opens its explanation, if it has one, as a page of its own; no other event
// opens a page. `written` is the file question judged, or kWritten.end().
std::string fileJudgementFault(const Harness& h, const std::string& what,
                               std::map<std::string, Written>::const_iterator written,
                               Before before, std::size_t pagesBefore) {
    const MainForm& f = h.form;
    const std::size_t pages = h.help.pages.size() - pagesBefore;
    if (written == kWritten.end()) return pages != 0 ? "a page opened by " + what : "";
    const Written& q = written->second;
    const bool right = before.answer == q.rightCode;
    const bool opens = !right && before.answer != 0 && before.study == 1 && !q.feedback.empty();
    if (f.CorrectCount != before.correct + (right ? 1 : 0))
        return "the answer " + std::to_string(before.answer) + " to \"" + written->first +
               "\" counted " + toText(f.CorrectCount - before.correct);
    if (pages != (opens ? 1u : 0u))
        return std::to_string(pages) + " pages after the answer " + std::to_string(before.answer) +
               " to \"" + written->first + "\"";
    if (opens && h.help.pages.back() != std::pair{q.page, q.feedback})
        return "the page \"" + h.help.pages.back().first + "\" for \"" + written->first + "\"";
    return {};
}

// Choosing a topic whose bank cannot be asked shows why, in one box.
std::string boxFault(const Harness& h, const std::string& what, std::int16_t testBefore,
                     std::size_t messagesBefore) {
    const std::size_t boxes = h.messages.shown.size() - messagesBefore;
    const auto boxSays = [&](const std::string& part) {
        return boxes == 1 && h.messages.shown.back().text.find(part) != std::string::npos;
    };
    const auto chose = [&](int line) { return what == "choose Razdel " + std::to_string(line); };
    if (chose(kBrokenLine) && !boxSays("Файл «banks/b.gift», строка 5: нет правильного ответа"))
        return "no box naming the broken file and its line";
    if (chose(kBrakesLine) && testBefore != 1 && !boxSays("«Автоматические тормоза» вопросов: 4"))
        return "no box on the brakes' four questions for a study run";
    return {};
}

TEST(RandomEvents, InvariantsHoldAfterEveryEvent) {
    const std::uint32_t seed = seedToUse();
    const int events = eventsToRun();
    auto h = loadedWindow();
    h->banks.files = {{"banks/a.gift", kBankFile, ""}, {"banks/b.gift", kBrokenFile, ""}};
    MainForm& f = h->form;
    RandomUser user(f, seed);
    RunModel run;
    std::deque<std::string> trace;
    int judgedTotal = 0, correctRuns = 0, runsEnded = 0, fileRunsEnded = 0, fileJudged = 0;

    for (int i = 0; i < events; ++i) {
        const std::size_t messagesBefore = h->messages.shown.size();
        const std::size_t helpBefore = h->help.requests.size();
        const std::size_t pagesBefore = h->help.pages.size();
        // A question is judged only while the topic box names the bank it came from.
        const bool fileRun = run.owner != kTopic && f.Razdel.text() == run.owner;
        const std::string questionBefore = f.Vopros.text();
        const auto shownFile = kWritten.find(questionBefore);
        const bool couldJudge = f.VarOtvet.listCount() > 0 &&
                                (shownFile != kWritten.end() ? fileRun : f.Razdel.text() == kTopic);
        const auto written = couldJudge ? shownFile : kWritten.end();
        const std::int16_t answerBefore = f.AnswerCode;
        const bool hadEnded = f.ResumeOll.caption() == kRunEnded;
        const std::int16_t studyBefore = f.StudyMode, testBefore = f.TestMode;
        const std::int16_t correctBefore = f.CorrectCount;

        const Step step = user.next();
        trace.push_back(std::to_string(i) + ": " + step.what);
        if (trace.size() > 40) trace.pop_front();

        // A new run or a mode entered starts the count afresh; only a judged answer
        // raises it, by one. The brakes' four questions start a test run only.
        const auto chose = [&](int line) {
            return step.what == "choose Razdel " + std::to_string(line);
        };
        const bool judges = couldJudge && step.what == "key VarOtvet 13";
        const bool startsFileRun = chose(kWheelsLine) || (chose(kBrakesLine) && testBefore == 1);
        const bool restarts = f.StudyMode != studyBefore || f.TestMode != testBefore ||
                              chose(kBuiltInLine) || startsFileRun;
        if (chose(kBuiltInLine)) run.owner = kTopic;
        if (startsFileRun) run.owner = chose(kWheelsLine) ? kWheels : kBrakes;
        if (restarts) run.judged = 0;
        if (judges) {
            ++run.judged;
            ++judgedTotal;
        }
        std::string broken;
        if (restarts && f.CorrectCount != 0 && !judges)
            broken = "CorrectCount " + toText(f.CorrectCount) + " after a restart";
        else if (!restarts && f.CorrectCount != correctBefore &&
                 !(judges && f.CorrectCount == correctBefore + 1))
            broken = "CorrectCount from " + toText(correctBefore) + " to " + toText(f.CorrectCount);

        if (broken.empty() && step.what == "key VarOtvet 13" && !couldJudge &&
            (f.Vopros.text() != questionBefore || f.CorrectCount != correctBefore))
            broken = "Enter judged \"" + questionBefore + "\" under the topic \"" +
                     f.Razdel.text() + "\"";
        if (judges && written != kWritten.end()) ++fileJudged;
        if (broken.empty()) {
            broken = fileJudgementFault(*h, step.what, judges ? written : kWritten.end(),
                                        {answerBefore, studyBefore, correctBefore}, pagesBefore);
        }
        if (broken.empty()) broken = boxFault(*h, step.what, testBefore, messagesBefore);

        if (!hadEnded && f.ResumeOll.caption() == kRunEnded) {
            ++runsEnded;
            if (run.owner != kTopic) ++fileRunsEnded;
        }
        if (f.CorrectCount > 0) ++correctRuns;

        if (broken.empty()) broken = violation(*h, run, messagesBefore, helpBefore, pagesBefore);
        if (!broken.empty()) {
            std::string tail;
            for (const std::string& line : trace) tail += "  " + line + "\n";
            FAIL() << broken << "\nafter event " << i << " of " << events << "; replay with "
                   << "NORMODOC_RANDOM_SEED=" << seed << " NORMODOC_RANDOM_EVENTS=" << i + 1
                   << "\nlast events:\n"
                   << tail;
        }
    }
    // The sequence reached the interesting states at all.
    EXPECT_GT(judgedTotal, events / 100);
    EXPECT_GT(fileJudged, events / 500);
    EXPECT_GT(runsEnded, 0);
    EXPECT_GT(fileRunsEnded, 0);
    EXPECT_GT(correctRuns, 0);
    EXPECT_GT(h->help.requests.size(), 0u);
    EXPECT_GT(h->help.pages.size(), 0u);
}

}  // namespace
}  // namespace normodoc
