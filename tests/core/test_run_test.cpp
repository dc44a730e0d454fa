// Questions on display, the answer code, the judgement and whole test runs.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/fakes.h"
#include "testing/answer_key.h"
#include "testing/question_bank.h"

namespace normodoc {
namespace {

using testing::Harness;
using testing::HelpRequest;
using testing::loadedWindow;

// The index of the line in Razdel's list that starts a run. Other lines, such as 0, 4 and 8
// further down, leave a run as it is.
constexpr int kTopicLine = 6;  // "АЛСН и УКБМ" in Razdel
const std::string kEndText =
    "   Работа программы в данном разделе документов завершена.    Для продолжения "
    "необходимо повторить процедуру выбора нового раздела документов или повторить "
    "предыдущий.";

enum class Mode { Study, Test };

// The testing panel shown with the mode chosen, and a run started on the topic.
std::unique_ptr<Harness> runStarted(Mode mode) {
    // The order matters. Option12 opens the panel in study mode, so only test mode needs a further
    // choice, and the topic comes last because choosing it starts the run in the mode set by then.
    // Changing the mode after the topic would empty the panel again.
    auto h = loadedWindow();
    auto& f = h->form;
    f.userSelect(f.Option12);
    if (mode == Mode::Test) f.userSelect(f.Option16);
    f.userChoose(f.Razdel, kTopicLine);
    return h;
}

// Puts question `q` on display as the first of a run.
std::unique_ptr<Harness> showing(int q, Mode mode) {
    auto h = runStarted(mode);
    auto& f = h->form;
    // Questions are read from slot 1 on, with slot 0 holding 5 as it does after a real draw.
    // NextQuestion moves the index from 0 to 1 and so shows `q`; the zeros behind it are no
    // question numbers.
    f.DrawnQuestions = {5, static_cast<std::int16_t>(q), 0, 0, 0, 0};
    f.QuestionIndex = 0;
    f.NextQuestion();
    return h;
}

// Rows count from 0, so line k of the question is row k - 1, and -1 stands for a press on no line.
// Button 1 is the left one and 2 the right one.
void press(MainForm& f, int row, int button = 1) {
    f.userMouseDown(f.VarOtvet, row, button, 0, 0, 0);
}

// Ticks the lines whose digits the answer code holds.
void tickCode(MainForm& f, int code) {
    for (int k = 1; k <= 5; ++k) {
        int digit = code;
        for (int i = k; i < 5; ++i) digit /= 10;
        if (digit % 10 == k) press(f, k - 1);
    }
}

void enter(MainForm& f) {
    f.userKeyPress(f.VarOtvet, MainForm::EnterKey);
}

TEST(QuestionDisplay, ShowsTheQuestionOnPositionWithItsFiveLines) {
    auto h = showing(14, Mode::Study);
    auto& f = h->form;
    const Question* q13 = findQuestion(13);
    EXPECT_EQ(f.Vopros.text(), findQuestion(14)->text);
    ASSERT_EQ(f.VarOtvet.listCount(), 5);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(f.VarOtvet.items()[k], q13->lines[k]);
    EXPECT_EQ(f.AnswerCode, 0);
    EXPECT_EQ(f.focus(), &f.VarOtvet);
    // The caption is the position in the run, not the question's number 14 in the bank.
    EXPECT_EQ(f.ColVopros.caption(), "1");
    EXPECT_EQ(f.MiniHelp.caption(), f.AnswerInstructions);
}

TEST(QuestionDisplay, NumberOutsideTheBankOnlyMovesTheFocus) {
    auto h = showing(3, Mode::Study);
    auto& f = h->form;
    press(f, 1);
    // The bank is numbered 1 to 39, so 0 and 40 are the nearest numbers outside it on either side.
    for (int q : {0, 40, -1}) {
        f.DrawnQuestions[1] = static_cast<std::int16_t>(q);
        // The focus is moved away first, so that its return to VarOtvet can be seen. Selecting
        // Option15 in the ordinary way could act on the mode and disturb the question on display.
        f.focusWithoutSelecting(f.Option15);
        f.ShowQuestion();
        EXPECT_EQ(f.Vopros.text(), findQuestion(3)->text);
        EXPECT_EQ(f.VarOtvet.listCount(), 5);
        // The tick set before the loop survives, which shows that a refused number resets nothing
        // of the earlier question.
        EXPECT_EQ(f.Tick2, 2);
        EXPECT_EQ(f.focus(), &f.VarOtvet);
    }
}

TEST(AnswerCode, EveryTickSetHasItsCode) {
    auto h = showing(1, Mode::Study);
    auto& f = h->form;
    std::set<int> codes;
    for (int set = 0; set < 32; ++set) {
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
    // No two tick sets may share a code, or the judgement could not tell a wrong answer from the
    // right one.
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
    tickCode(f, 10340);
    // A line feed, code 10, is among the keys that must not count as Enter.
    for (int key : {32, int('a'), 10, 27}) f.userKeyPress(f.VarOtvet, key);
    EXPECT_EQ(f.CorrectCount, 0);
    EXPECT_EQ(f.ColVopros.caption(), "1");
    // The trailing blank makes this a different text, since the topic is compared exactly. The
    // ticks outlive the refused Enter, so once the text is right the same answer is judged without
    // ticking again.
    f.userEdit(f.Razdel, "АЛСН и УКБМ ");  // typed, not chosen
    enter(f);
    EXPECT_EQ(f.CorrectCount, 0);
    f.userEdit(f.Razdel, "АЛСН и УКБМ");
    enter(f);
    EXPECT_EQ(f.CorrectCount, 1);
    EXPECT_EQ(f.SumPrOtvet.caption(), "1");
}

// Every row of the key: the right code counts in both modes; a wrong one opens the
// row's topic in study mode only; an empty answer is ignored in both.
class AnswerKeyRowTest : public ::testing::TestWithParam<int> {};

TEST_P(AnswerKeyRowTest, JudgesAgainstItsRow) {
    const int q = GetParam();
    const AnswerKeyRow* row = findAnswerKeyRow(q);
    ASSERT_NE(row, nullptr);
    // One line off the right set: line 5 toggled, or line 4 added where line 5
    // alone is right.
    const int wrongExtraRow = row->correctCode == 5 ? 3 : 4;
    for (Mode mode : {Mode::Study, Mode::Test}) {
        SCOPED_TRACE(mode == Mode::Study ? "study" : "test");
        {
            auto h = showing(q, mode);
            tickCode(h->form, row->correctCode);
            enter(h->form);
            EXPECT_EQ(h->form.CorrectCount, 1);
            EXPECT_EQ(h->form.SumPrOtvet.caption(), "1");
            EXPECT_TRUE(h->help.requests.empty());
            // The help topic is set even after a right answer, although no help is opened, so the
            // help key has the question's explanation ready.
            EXPECT_EQ(h->form.helpContextId(), row->helpContext);
            EXPECT_EQ(h->form.helpFile(), "ALSN.hlp");
        }
        {
            auto h = showing(q, mode);
            tickCode(h->form, row->correctCode);
            press(h->form, wrongExtraRow);
            // Makes sure that this case tests a wrong answer and has not slipped into the empty
            // one below.
            ASSERT_NE(h->form.AnswerCode, 0);
            enter(h->form);
            EXPECT_EQ(h->form.CorrectCount, 0);
            // While nothing is right the caption stays empty; it does not show a zero.
            EXPECT_EQ(h->form.SumPrOtvet.caption(), "");
            if (mode == Mode::Study) {
                EXPECT_EQ(h->help.requests,
                          (std::vector<HelpRequest>{{"ALSN.hlp", row->helpContext}}));
            } else {
                EXPECT_TRUE(h->help.requests.empty());
            }
        }
        {
            auto h = showing(q, mode);
            enter(h->form);
            EXPECT_EQ(h->form.CorrectCount, 0);
            EXPECT_TRUE(h->help.requests.empty());
            EXPECT_EQ(h->form.ColVopros.caption(), "2");  // the run moved on
        }
    }
}

// Range leaves out its upper end, so the questions run from 1 to 39.
INSTANTIATE_TEST_SUITE_P(AllQuestions, AnswerKeyRowTest, ::testing::Range(1, 40));

TEST(Judgement, LeavesAnEmptyListAndNoAnswerBeforeTheNextQuestion) {
    auto h = showing(2, Mode::Study);
    auto& f = h->form;
    tickCode(f, 10300);  // lines 1 and 3: wrong
    enter(f);
    EXPECT_EQ(h->help.requests, (std::vector<HelpRequest>{{"ALSN.hlp", 30}}));
    EXPECT_EQ(f.helpContextId(), 30);
    EXPECT_EQ(f.CorrectCode, 0);
    EXPECT_EQ(f.ColVopros.caption(), "2");
    EXPECT_EQ(f.ResumeOll.caption(), "");
    // F1 by the user afterwards opens the same explanation.
    f.userHelpKey();
    EXPECT_EQ(h->help.requests.back(), (HelpRequest{"ALSN.hlp", 30}));
}

// A whole run answered right, wrong and empty in turn.
void answerRun(MainForm& f, int questions) {
    // Odd positions are answered right and even ones are entered empty. Five questions therefore
    // give three right answers (1, 3 and 5), and four give two. A failed ASSERT leaves only this
    // helper, and the calling test goes on.
    for (int i = 1; i <= questions; ++i) {
        ASSERT_EQ(f.ColVopros.caption(), std::to_string(i));
        ASSERT_EQ(f.VarOtvet.listCount(), 5);
        const int q = f.DrawnQuestions[static_cast<std::size_t>(i)];
        if (i % 2 == 1) tickCode(f, findAnswerKeyRow(q)->correctCode);
        enter(f);
    }
}

TEST(Run, StudyModeAsksFiveQuestionsThenEnds) {
    auto h = runStarted(Mode::Study);
    auto& f = h->form;
    // Five different values in slots 1 to 5 mean that no question is drawn twice in a run.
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
    // The end is found by stepping past the last question, so the index stops at 6 after five
    // questions and at 5 after the four of test mode.
    EXPECT_EQ(f.QuestionIndex, 6);
}

TEST(Run, TestModeAsksFourAndKeepsItsModeAtTheEnd) {
    auto h = runStarted(Mode::Test);
    auto& f = h->form;
    answerRun(f, 4);
    EXPECT_EQ(f.ColVopros.caption(), "4");
    EXPECT_EQ(f.SumPrOtvet.caption(), "2");
    EXPECT_EQ(f.ResumeOll.caption(), "Работа завершена");
    EXPECT_EQ(f.focus(), &f.Option15);
    // The focus goes to Option15 without choosing it, so the test mode stays in force.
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
        // Enter is repeated because each press could otherwise move the index further or add to
        // the count.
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
    tickCode(f, findAnswerKeyRow(f.DrawnQuestions[1])->correctCode);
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
    // The prompt does not equal the topic's name, which is why the Enter at the end of this test
    // is ignored.
    EXPECT_EQ(f.Razdel.text(), "Выбор темы ");
    EXPECT_EQ(f.CorrectCount, 0);
    // The count goes back to 0, but the index keeps its place from the abandoned run. Only the
    // next choice of the topic sets it anew.
    EXPECT_EQ(f.QuestionIndex, 2);
    EXPECT_EQ(f.MiniHelp.caption(), instructions);
    enter(f);
    EXPECT_EQ(f.QuestionIndex, 2);
}

TEST(Run, ChoosingTheTopicAgainStartsANewDraw) {
    auto h = runStarted(Mode::Study);
    auto& f = h->form;
    tickCode(f, findAnswerKeyRow(f.DrawnQuestions[1])->correctCode);
    enter(f);
    ASSERT_EQ(f.SumPrOtvet.caption(), "1");
    const int draws = h->random.draws;
    f.userChoose(f.Razdel, kTopicLine);
    // Five distinct questions need at least five random numbers, and a repeated one may cost more,
    // so the check is a lower bound.
    EXPECT_GE(h->random.draws, draws + 5);
    EXPECT_EQ(f.DrawnQuestions[0], 5);
    EXPECT_EQ(f.SumPrOtvet.caption(), "");
    EXPECT_EQ(f.ColVopros.caption(), "1");
    EXPECT_EQ(f.CorrectCount, 0);
    EXPECT_EQ(f.Vopros.text(), findQuestion(f.DrawnQuestions[1])->text);
}

TEST(Run, PromptOrOtherTopicMidRunOnlyEmptiesTheRemark) {
    for (int line : {0, 4, 8}) {
        auto h = runStarted(Mode::Study);
        auto& f = h->form;
        press(f, 0);
        // The remark is empty during a run, so a marker is put there to make the clearing visible.
        f.ResumeOll.setCaption("x");
        const std::string question = f.Vopros.text();
        f.userChoose(f.Razdel, line);
        EXPECT_EQ(f.ResumeOll.caption(), "");
        EXPECT_EQ(f.Vopros.text(), question);
        EXPECT_EQ(f.ColVopros.caption(), "1");
        EXPECT_EQ(f.QuestionIndex, 1);
        EXPECT_EQ(f.Tick1, 1);
        // With another topic chosen Enter judges nothing, and the question and its lines stay on
        // display.
        enter(f);
        EXPECT_EQ(f.QuestionIndex, 1);
        EXPECT_EQ(f.VarOtvet.listCount(), 5);
        f.userChoose(f.Razdel, kTopicLine);
        EXPECT_EQ(f.ColVopros.caption(), "1");
        EXPECT_EQ(f.AnswerCode, 0);
    }
}

TEST(Run, MenuRoundTripKeepsAStudyRunAndAbandonsATestRun) {
    {
        auto h = runStarted(Mode::Study);
        auto& f = h->form;
        enter(f);
        const std::string question = f.Vopros.text();
        // Leaving by Option10 and returning by Option12 selects study mode again. For a study run
        // this changes nothing and the run goes on at question 2; for the test run below it is a
        // change of mode, which empties the panel.
        f.userSelect(f.Option10);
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
    // Option12 was not selected, so neither mode is on. The index still moves to 1, and the run
    // ends there without a question.
    f.userChoose(f.Razdel, kTopicLine);
    EXPECT_EQ(f.ResumeOll.caption(), "Работа завершена");
    EXPECT_EQ(f.QuestionIndex, 1);
    EXPECT_EQ(f.focus(), &f.Option15);
    EXPECT_FALSE(f.Option15.value());
}

}  // namespace
}  // namespace normodoc
