// Long random sequences of what a user can do in the window, with the invariants of
// the window's state checked after every event. NORMODOC_RANDOM_EVENTS sets the
// length (20000 by default), NORMODOC_RANDOM_SEED the seed; a failure prints both
// and the last events, so that it can be replayed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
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
    kTopic, "", "АЛСН и УКБМ ", "алсн и укбм", "Выбор темы ", "\x01\n", "Колесные пары"};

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
        const int line = chance(70) ? 6 : uniform(0, 8);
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
    int judged = 0;  // answers judged since the run or mode began
};

std::string toText(std::int16_t n) {
    return std::to_string(n);
}

// The first broken invariant, or empty.
std::string violation(const Harness& h, const RunModel& run, std::size_t messagesBefore,
                      std::size_t helpBefore) {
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
        if (i <= count && (q < 1 || q > MainForm::QuestionCount || !numbers.insert(q).second))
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
        if (f.VarOtvet.listCount() != 5)
            return "question with " + std::to_string(f.VarOtvet.listCount()) + " lines";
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

    // One request: at most one box or one topic, never both.
    const std::size_t boxes = h.messages.shown.size() - messagesBefore;
    const std::size_t topics = h.help.requests.size() - helpBefore;
    for (std::size_t i = helpBefore; i < h.help.requests.size(); ++i) {
        if (h.help.requests[i].context <= 0)
            return "help opened at context " + std::to_string(h.help.requests[i].context);
    }
    if (boxes + topics > 1)
        return std::to_string(boxes) + " message boxes and " + std::to_string(topics) +
               " topics for one event";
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

TEST(RandomEvents, InvariantsHoldAfterEveryEvent) {
    const std::uint32_t seed = seedToUse();
    const int events = eventsToRun();
    auto h = loadedWindow();
    MainForm& f = h->form;
    RandomUser user(f, seed);
    RunModel run;
    std::deque<std::string> trace;
    int judgedTotal = 0, correctRuns = 0, runsEnded = 0;

    for (int i = 0; i < events; ++i) {
        const std::size_t messagesBefore = h->messages.shown.size();
        const std::size_t helpBefore = h->help.requests.size();
        const bool couldJudge = f.VarOtvet.listCount() > 0 && f.Razdel.text() == kTopic;
        const bool hadEnded = f.ResumeOll.caption() == kRunEnded;
        const std::int16_t studyBefore = f.StudyMode, testBefore = f.TestMode;
        const std::int16_t correctBefore = f.CorrectCount;

        const Step step = user.next();
        trace.push_back(std::to_string(i) + ": " + step.what);
        if (trace.size() > 40) trace.pop_front();

        // A new run or a mode entered starts the count afresh; only a judged answer
        // raises it, by one.
        const bool judges = couldJudge && step.what == "key VarOtvet 13";
        const bool restarts = f.StudyMode != studyBefore || f.TestMode != testBefore ||
                              step.what == "choose Razdel 6";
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
        if (!hadEnded && f.ResumeOll.caption() == kRunEnded) ++runsEnded;
        if (f.CorrectCount > 0) ++correctRuns;

        if (broken.empty()) broken = violation(*h, run, messagesBefore, helpBefore);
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
    EXPECT_GT(runsEnded, 0);
    EXPECT_GT(correctRuns, 0);
    EXPECT_GT(h->help.requests.size(), 0u);
}

}  // namespace
}  // namespace normodoc
