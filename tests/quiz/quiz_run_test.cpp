// Questions on display, the answer code, the judgement and whole test runs.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "quiz/question_texts.h"
#include "support/answer_key_table.h"
#include "support/fakes.h"

namespace normodoc {
namespace {

using testing::Harness;
using testing::HelpRequest;
using testing::KeyRow;
using testing::keyRow;
using testing::kKey;
using testing::loadedWindow;

// Drives the main form through its user-level calls (choosing, pressing lines, keys) and checks
// the captions, flags and help requests that result. A started run comes from runStarted; showing
// then overwrites the draw so that one known question stands first, which frees the question and
// key tests from the random draw. The usual path is a shown question, ticks set by tick, then
// enter, which judges the answer and moves the run on. Mode has to be chosen before the topic,
// because a run started without one ends at once and a later mode change empties the panel. The
// tests build their own window, so counts and help requests start fresh.
constexpr int kTopicLine = 6;  // "АЛСН и УКБМ" in Razdel
// Compared whole with the caption, so the runs of blanks inside the text count too.
const std::string kEndText =
    "   Работа программы в данном разделе документов завершена.    Для продолжения "
    "необходимо повторить процедуру выбора нового раздела документов или повторить "
    "предыдущий.";

enum class Mode { Study, Test };

// The testing panel shown with the mode chosen, and a run started on the topic.
std::unique_ptr<Harness> runStarted(Mode mode) {
    auto h = loadedWindow();
    auto& f = h->form;
    // Option12 alone gives study mode; Option16 then switches to test mode. Both come before the
    // topic, since changing the mode afterwards would empty the panel and reset the topic box.
    f.userSelect(f.Option12);
    if (mode == Mode::Test) f.userSelect(f.Option16);
    f.userChoose(f.Razdel, kTopicLine);
    return h;
}

// Puts question `q` on display as the first of a run.
std::unique_ptr<Harness> showing(int q, Mode mode) {
    auto h = runStarted(mode);
    auto& f = h->form;
    // Slot 0 holds 5 and is no question; the questions asked start at slot 1. The zeros after `q`
    // are numbers outside the bank, so once `q` is judged the index moves to 2 but no further
    // question is put up.
    f.DrawnQuestions = {5, static_cast<std::int16_t>(q), 0, 0, 0, 0};
    // NextQuestion steps the index before showing, so 0 here makes slot 1 the question on display
    // and "1" the number in ColVopros.
    f.QuestionIndex = 0;
    f.NextQuestion();
    return h;
}

// `row` counts from 0, and -1 stands for a press on no line. Button 1 is the left one, 2 the right
// one.
void press(MainForm& f, int row, int button = 1) {
    f.userMouseDown(f.VarOtvet, row, button, 0, 0, 0);
}

// Ticks these lines (1 to 5), each with one press.
void tick(MainForm& f, const std::set<int>& lines) {
    // A press toggles, so this gives exactly `lines` only when no line was ticked before. The
    // lines count from 1 and the rows from 0, hence k - 1.
    for (int k : lines) press(f, k - 1);
}

void enter(MainForm& f) {
    f.userKeyPress(f.VarOtvet, MainForm::EnterKey);
}

// Every question of the bank, shown over the one the run started with.
class QuestionDisplayTest : public ::testing::TestWithParam<testing::QuestionText> {};

TEST_P(QuestionDisplayTest, ShowsTheQuestionOnPositionWithItsFiveLines) {
    const testing::QuestionText& expected = GetParam();
    auto h = showing(expected.number, Mode::Study);
    auto& f = h->form;
    EXPECT_EQ(f.Vopros.text(), expected.text);
    ASSERT_EQ(f.VarOtvet.listCount(), 5);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(f.VarOtvet.items()[k], expected.lines[k]) << k + 1;
    // runStarted has already shown a drawn question, so this also checks that nothing stays
    // highlighted when another is put over it.
    for (int k = 0; k < 5; ++k) EXPECT_FALSE(f.VarOtvet.selected(k)) << k + 1;
    EXPECT_EQ(f.AnswerCode, 0);
    EXPECT_EQ(f.focus(), &f.VarOtvet);
    EXPECT_EQ(f.ColVopros.caption(), "1");
    EXPECT_EQ(f.MiniHelp.caption(), f.AnswerInstructions);
}

INSTANTIATE_TEST_SUITE_P(Bank, QuestionDisplayTest, ::testing::ValuesIn(testing::kQuestionTexts),
                         [](const auto& info) {
                             // The number goes into the test's name, and GoogleTest needs these
                             // names to be unique within the suite.
                             return "Question" + std::to_string(info.param.number);
                         });

TEST(QuestionDisplay, NumberOutsideTheBankOnlyMovesTheFocus) {
    auto h = showing(3, Mode::Study);
    auto& f = h->form;
    press(f, 1);
    for (int q : {0, 40, -1}) {
        f.DrawnQuestions[1] = static_cast<std::int16_t>(q);
        // Takes the focus off the list without choosing the mode button, so the focus check below
        // proves that ShowQuestion brought it back.
        f.focusWithoutSelecting(f.Option15);
        f.ShowQuestion();
        // The texts are indexed from 0, so entry 2 is question 3, still the one on display.
        EXPECT_EQ(f.Vopros.text(), testing::kQuestionTexts[2].text);
        EXPECT_EQ(f.VarOtvet.listCount(), 5);
        // A tick flag holds its line's own number, here 2, and 0 when the line is not ticked.
        EXPECT_EQ(f.Tick2, 2);
        EXPECT_EQ(f.focus(), &f.VarOtvet);
    }
}

TEST(AnswerCode, EveryTickSetHasItsCode) {
    auto h = showing(1, Mode::Study);
    auto& f = h->form;
    std::set<int> codes;
    // Bit k - 1 of `set` stands for line k, so 0 to 31 runs through all the tick sets, the empty
    // one included.
    for (int set = 0; set < 32; ++set) {
        // Without this the presses would toggle off lines left ticked by the set before.
        f.ShowQuestion();  // fresh ticks
        int expected = 0;
        for (int k = 1; k <= 5; ++k) {
            if (set & (1 << (k - 1))) {
                press(f, k - 1);
                int weight = 1;
                for (int i = k; i < 5; ++i) weight *= 10;
                expected += k * weight;
            }
        }
        EXPECT_EQ(f.AnswerCode, expected) << set;
        codes.insert(f.AnswerCode);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(f.VarOtvet.selected(k), ((set >> k) & 1) != 0);
    }
    // A set drops duplicates, so 32 entries mean that no two tick sets share a code.
    EXPECT_EQ(codes.size(), 32u);
}

TEST(AnswerCode, TogglesBackAndIgnoresPressesOnNoLine) {
    auto h = showing(1, Mode::Study);
    auto& f = h->form;
    press(f, 2);
    press(f, 3);
    EXPECT_EQ(f.AnswerCode, 340);
    press(f, 2);
    EXPECT_EQ(f.Tick3, 0);
    EXPECT_EQ(f.AnswerCode, 40);
    // Below the last line: the line current from before (4) stays as it is.
    press(f, -1);
    EXPECT_EQ(f.AnswerCode, 40);
    EXPECT_EQ(f.Tick4, 4);
    // The right button toggles too; the highlight follows the flags.
    press(f, 4, 2);
    EXPECT_EQ(f.AnswerCode, 45);
    EXPECT_TRUE(f.VarOtvet.selected(4));
    EXPECT_FALSE(f.VarOtvet.selected(2));
}

TEST(AnswerEntry, OnlyEnterWithTheTopicJudges) {
    auto h = showing(2, Mode::Study);
    auto& f = h->form;
    // These are question 2's right lines, so the count staying 0 below can only mean that nothing
    // was judged, not that the answer was wrong.
    tick(f, {1, 3, 4});
    for (int key : {32, int('a'), 10, 27}) f.userKeyPress(f.VarOtvet, key);
    EXPECT_EQ(f.CorrectCount, 0);
    EXPECT_EQ(f.ColVopros.caption(), "1");
    // The trailing blank alone makes this a different text from the topic's.
    f.userEdit(f.Razdel, "АЛСН и УКБМ ");  // typed, not chosen
    enter(f);
    EXPECT_EQ(f.CorrectCount, 0);
    // Typed as well, yet accepted: what counts is that the text matches the topic exactly, not
    // that a line was chosen from the list.
    f.userEdit(f.Razdel, "АЛСН и УКБМ");
    enter(f);
    EXPECT_EQ(f.CorrectCount, 1);
    EXPECT_EQ(f.SumPrOtvet.caption(), "1");
}

// Every row of the key: exactly the right lines count in both modes; any one line
// added or taken away is wrong and opens the row's topic in study mode only; an empty
// answer is ignored in both.
class AnswerKeyRowTest : public ::testing::TestWithParam<KeyRow> {};

TEST_P(AnswerKeyRowTest, JudgesAgainstItsRightLines) {
    const KeyRow& row = GetParam();
    std::vector<std::set<int>> wrong;
    for (int k = 1; k <= 5; ++k) {
        std::set<int> lines = row.rightLines;
        // Flips line k: erase returns 0 when the line was not there, and then it is added. For
        // right lines {1, 3, 4}, k = 1 gives {3, 4} and k = 2 gives {1, 2, 3, 4}.
        if (!lines.erase(k)) lines.insert(k);
        // A row with a single right line yields an empty set here. It is left out because an empty
        // answer is ignored rather than judged wrong, and the last block below covers it.
        if (!lines.empty()) wrong.push_back(lines);
    }
    for (Mode mode : {Mode::Study, Mode::Test}) {
        SCOPED_TRACE(mode == Mode::Study ? "study" : "test");
        {
            auto h = showing(row.question, mode);
            tick(h->form, row.rightLines);
            enter(h->form);
            EXPECT_EQ(h->form.CorrectCount, 1);
            EXPECT_EQ(h->form.SumPrOtvet.caption(), "1");
            EXPECT_TRUE(h->help.requests.empty());
            // The help position is set after a right answer too, though no topic is opened, so the
            // help key would lead to the row's explanation.
            EXPECT_EQ(h->form.helpContextId(), row.helpContext);
            EXPECT_EQ(h->form.helpAnchor(), row.anchor);
            EXPECT_EQ(h->form.helpFile(), "ALSN.hlp");
        }
        for (const std::set<int>& lines : wrong) {
            SCOPED_TRACE(::testing::PrintToString(lines));
            // A new window for each wrong answer, since the count and the list of help requests
            // would otherwise carry over from the one before.
            auto h = showing(row.question, mode);
            tick(h->form, lines);
            enter(h->form);
            EXPECT_EQ(h->form.CorrectCount, 0);
            // With nothing right yet the label stays empty; it does not show "0".
            EXPECT_EQ(h->form.SumPrOtvet.caption(), "");
            if (mode == Mode::Study) {
                EXPECT_EQ(h->help.requests,
                          (std::vector<HelpRequest>{{"ALSN.hlp", row.helpContext, row.anchor}}));
            } else {
                EXPECT_TRUE(h->help.requests.empty());
            }
        }
        {
            auto h = showing(row.question, mode);
            enter(h->form);
            EXPECT_EQ(h->form.CorrectCount, 0);
            EXPECT_TRUE(h->help.requests.empty());
            EXPECT_EQ(h->form.ColVopros.caption(), "2");  // the run moved on
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Key, AnswerKeyRowTest, ::testing::ValuesIn(kKey), [](const auto& info) {
    return "Question" + std::to_string(info.param.question);
});

TEST(Judgement, LeavesAnEmptyListAndNoAnswerBeforeTheNextQuestion) {
    auto h = showing(2, Mode::Study);
    auto& f = h->form;
    tick(f, {1, 3});  // wrong
    enter(f);
    EXPECT_EQ(h->help.requests, (std::vector<HelpRequest>{{"ALSN.hlp", 30, "q2"}}));
    EXPECT_EQ(f.helpContextId(), 30);
    // The right answer's code is cleared after the judgement, so none is left over while no new
    // question has been put up.
    EXPECT_EQ(f.CorrectCode, 0);
    EXPECT_EQ(f.ColVopros.caption(), "2");
    EXPECT_EQ(f.ResumeOll.caption(), "");
    // F1 by the user afterwards opens the same explanation at the same place.
    f.userHelpKey();
    EXPECT_EQ(h->help.requests.back(), (HelpRequest{"ALSN.hlp", 30, "q2"}));
    // A topic opened from the section menu afterwards opens at its top.
    f.userSelect(f.Option7);
    // The empty anchor matters: "q2" from the judged answer must not cling to a topic opened by
    // hand, nor to the help key pressed after it.
    EXPECT_EQ(h->help.requests.back(), (HelpRequest{"Alsn.hlp", 10, ""}));
    f.userHelpKey();
    EXPECT_EQ(h->help.requests.back(), (HelpRequest{"Alsn.hlp", 10, ""}));
}

// A whole run answered right, wrong and empty in turn.
void answerRun(MainForm& f, int questions) {
    for (int i = 1; i <= questions; ++i) {
        // A fatal assertion leaves only this helper, so the calling test goes on to its own checks
        // after a failure here.
        ASSERT_EQ(f.ColVopros.caption(), std::to_string(i));
        ASSERT_EQ(f.VarOtvet.listCount(), 5);
        const int q = f.DrawnQuestions[static_cast<std::size_t>(i)];
        // Odd questions get their right lines and even ones a bare Enter, which moves the run on
        // without counting. Five questions therefore give 3 right (1, 3 and 5) and four give 2,
        // with no help opened in either mode.
        if (i % 2 == 1) tick(f, keyRow(q).rightLines);
        enter(f);
    }
}

TEST(Run, StudyModeAsksFiveQuestionsThenEnds) {
    auto h = runStarted(Mode::Study);
    auto& f = h->form;
    // Skips slot 0, which is no question; five entries in the set mean that no question was drawn
    // twice.
    std::set<int> drawn(f.DrawnQuestions.begin() + 1, f.DrawnQuestions.end());
    EXPECT_EQ(drawn.size(), 5u);
    answerRun(f, 5);
    EXPECT_EQ(f.Vopros.text(), "");
    EXPECT_EQ(f.VarOtvet.listCount(), 0);
    EXPECT_EQ(f.ColVopros.caption(), "5");
    EXPECT_EQ(f.SumPrOtvet.caption(), "3");
    EXPECT_EQ(f.ResumeOll.caption(), "Работа завершена");
    EXPECT_EQ(f.MiniHelp.caption(), kEndText);
    EXPECT_EQ(f.focus(), &f.Option15);
    EXPECT_TRUE(f.Option15.value());
    // The index ends one past the last question asked, 6 after five here and 5 after four in test
    // mode, while ColVopros keeps the last number shown.
    EXPECT_EQ(f.QuestionIndex, 6);
}

TEST(Run, TestModeAsksFourAndKeepsItsModeAtTheEnd) {
    auto h = runStarted(Mode::Test);
    auto& f = h->form;
    answerRun(f, 4);
    EXPECT_EQ(f.ColVopros.caption(), "4");
    EXPECT_EQ(f.SumPrOtvet.caption(), "2");
    EXPECT_EQ(f.ResumeOll.caption(), "Работа завершена");
    // The focus on the selected mode button, where a blank switches nothing.
    EXPECT_EQ(f.focus(), &f.Option16);
    EXPECT_TRUE(f.Option16.value());
    EXPECT_FALSE(f.Option15.value());
    EXPECT_EQ(f.TestMode, 1);
    EXPECT_EQ(f.QuestionIndex, 5);
    EXPECT_TRUE(h->help.requests.empty());
}

TEST(Run, EnterAfterTheEndJudgesNothing) {
    for (Mode mode : {Mode::Study, Mode::Test}) {
        auto h = runStarted(mode);
        auto& f = h->form;
        answerRun(f, mode == Mode::Study ? 5 : 4);
        const auto count = f.CorrectCount;
        const auto index = f.QuestionIndex;
        press(f, -1);  // a click in the empty list: the old flags make a code again
        // In the study run the last question was answered with its right lines, so judging it
        // again would show as a higher count.
        for (int i = 0; i < 3; ++i) enter(f);
        EXPECT_EQ(f.CorrectCount, count);
        EXPECT_EQ(f.QuestionIndex, index);
        EXPECT_EQ(f.ResumeOll.caption(), "Работа завершена");
        EXPECT_TRUE(h->help.requests.empty());
    }
}

TEST(Run, ModeChangeMidRunEmptiesThePanel) {
    auto h = runStarted(Mode::Study);
    auto& f = h->form;
    tick(f, keyRow(f.DrawnQuestions[1]).rightLines);
    enter(f);
    const std::string instructions = f.MiniHelp.caption();
    f.userSelect(f.Option16);
    EXPECT_EQ(f.StudyMode, 0);
    EXPECT_EQ(f.TestMode, 1);
    EXPECT_EQ(f.Vopros.text(), "");
    EXPECT_EQ(f.VarOtvet.listCount(), 0);
    EXPECT_EQ(f.ColVopros.caption(), "");
    EXPECT_EQ(f.SumPrOtvet.caption(), "");
    EXPECT_EQ(f.ResumeOll.caption(), "");
    // The prompt is no topic's text, which is why the Enter below judges nothing and leaves the
    // index at 2.
    EXPECT_EQ(f.Razdel.text(), "Выбор темы ");
    EXPECT_EQ(f.CorrectCount, 0);
    EXPECT_EQ(f.QuestionIndex, 2);
    EXPECT_EQ(f.MiniHelp.caption(), instructions);
    enter(f);
    EXPECT_EQ(f.QuestionIndex, 2);
}

TEST(Run, ChoosingTheTopicAgainStartsANewDraw) {
    auto h = runStarted(Mode::Study);
    auto& f = h->form;
    tick(f, keyRow(f.DrawnQuestions[1]).rightLines);
    enter(f);
    ASSERT_EQ(f.SumPrOtvet.caption(), "1");
    const int draws = h->random.draws;
    f.userChoose(f.Razdel, kTopicLine);
    // At least five more, not exactly: getting five different questions may take extra draws when
    // a number repeats.
    EXPECT_GE(h->random.draws, draws + 5);
    EXPECT_EQ(f.DrawnQuestions[0], 5);
    EXPECT_EQ(f.SumPrOtvet.caption(), "");
    EXPECT_EQ(f.ColVopros.caption(), "1");
    EXPECT_EQ(f.CorrectCount, 0);
    EXPECT_EQ(f.Vopros.text(), testing::kQuestionTexts[f.DrawnQuestions[1] - 1].text);
}

TEST(Run, PromptMidRunOnlyEmptiesTheRemark) {
    auto h = runStarted(Mode::Study);
    auto& f = h->form;
    press(f, 0);
    // The remark is empty during a run, so a text is put there to make its clearing visible. The
    // same is done in the next test.
    f.ResumeOll.setCaption("x");
    const std::string question = f.Vopros.text();
    f.userChoose(f.Razdel, 0);
    EXPECT_EQ(f.ResumeOll.caption(), "");
    EXPECT_EQ(f.Vopros.text(), question);
    EXPECT_EQ(f.ColVopros.caption(), "1");
    EXPECT_EQ(f.QuestionIndex, 1);
    EXPECT_EQ(f.Tick1, 1);
    enter(f);
    EXPECT_EQ(f.QuestionIndex, 1);
    EXPECT_EQ(f.VarOtvet.listCount(), 5);
    f.userChoose(f.Razdel, kTopicLine);
    EXPECT_EQ(f.ColVopros.caption(), "1");
    EXPECT_EQ(f.AnswerCode, 0);
}

// A topic without questions says so on the panel instead of leaving the last topic's
// question up as if it could still be answered; the run's state and labels stay.
TEST(Run, TopicWithoutQuestionsMidRunSaysSoAndLeavesTheRunState) {
    // Two lines of the topic box whose topics have no questions here.
    for (int line : {4, 8}) {
        auto h = runStarted(Mode::Study);
        auto& f = h->form;
        press(f, 0);
        f.ResumeOll.setCaption("x");
        const std::string instructions = f.MiniHelp.caption();
        f.userChoose(f.Razdel, line);
        EXPECT_EQ(f.ResumeOll.caption(), "");
        EXPECT_EQ(f.Vopros.text(), "  В разделе «" + f.Razdel.text() + "» пока нет вопросов.");
        EXPECT_EQ(f.VarOtvet.listCount(), 0);
        EXPECT_EQ(f.ColVopros.caption(), "1");
        EXPECT_EQ(f.MiniHelp.caption(), instructions);
        EXPECT_EQ(f.QuestionIndex, 1);
        EXPECT_EQ(f.Tick1, 1);
        // The notice stands in the question's place on the panel; no message box comes up.
        EXPECT_TRUE(h->messages.shown.empty());
        enter(f);
        EXPECT_EQ(f.QuestionIndex, 1);
        f.userChoose(f.Razdel, kTopicLine);
        EXPECT_EQ(f.ColVopros.caption(), "1");
        EXPECT_EQ(f.VarOtvet.listCount(), 5);
        EXPECT_EQ(f.AnswerCode, 0);
    }
}

TEST(Run, MenuRoundTripKeepsAStudyRunAndAbandonsATestRun) {
    {
        auto h = runStarted(Mode::Study);
        auto& f = h->form;
        enter(f);
        const std::string question = f.Vopros.text();
        f.userSelect(f.Option10);
        // Coming back through Option12 brings study mode with it. A study run finds its own mode
        // and goes on at question 2; the test run below loses its mode, and the panel is emptied
        // as after any mode change.
        f.userSelect(f.Option12);
        EXPECT_EQ(f.Vopros.text(), question);
        EXPECT_EQ(f.ColVopros.caption(), "2");
        EXPECT_EQ(f.StudyMode, 1);
        enter(f);
        EXPECT_EQ(f.ColVopros.caption(), "3");
    }
    {
        auto h = runStarted(Mode::Test);
        auto& f = h->form;
        enter(f);
        f.userSelect(f.Option10);
        f.userSelect(f.Option12);
        EXPECT_TRUE(f.Option15.value());
        EXPECT_EQ(f.StudyMode, 1);
        EXPECT_EQ(f.TestMode, 0);
        EXPECT_EQ(f.Vopros.text(), "");
        EXPECT_EQ(f.ColVopros.caption(), "");
        EXPECT_EQ(f.Razdel.text(), "Выбор темы ");
    }
}

TEST(Run, WithoutAModeARunEndsAtOnce) {
    auto h = loadedWindow();
    auto& f = h->form;
    // Option12 was never selected, so neither mode is on and no question is allowed: the first
    // step already ends the run, leaving the index at 1. Option15 gets the focus but is not
    // selected by it.
    f.userChoose(f.Razdel, kTopicLine);
    EXPECT_EQ(f.ResumeOll.caption(), "Работа завершена");
    EXPECT_EQ(f.QuestionIndex, 1);
    EXPECT_EQ(f.focus(), &f.Option15);
    EXPECT_FALSE(f.Option15.value());
}

}  // namespace
}  // namespace normodoc
