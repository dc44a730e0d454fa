// The knowledge test: the question on display, the answer code, the judgement, and
// the course of a run in study and test mode.
#include <string>
#include <string_view>

#include "testing/answer_key.h"
#include "testing/question_bank.h"
#include "window/main_window.h"

namespace normodoc {
namespace {

// The one topic with questions.
constexpr std::string_view kTopicWithQuestions = "АЛСН и УКБМ";

constexpr std::string_view kRunEnded = "Работа завершена";

constexpr std::string_view kEndText =
    "   Работа программы в данном разделе документов завершена.    Для продолжения "
    "необходимо повторить процедуру выбора нового раздела документов или повторить "
    "предыдущий.";

// The question number at the current position of the run; 0 where the position lies
// outside the list (after the end of a run).
std::int16_t questionOnPosition(const MainForm& form) {
    const int i = form.QuestionIndex;
    if (i < 0 || i >= static_cast<int>(form.DrawnQuestions.size())) return 0;
    return form.DrawnQuestions[static_cast<std::size_t>(i)];
}

// What both mode buttons do after setting the mode: a fresh panel, no run.
void enterMode(MainForm& form) {
    form.Vopros.setText("");
    form.VarOtvet.clear();
    form.ResumeOll.setCaption("");
    form.ColVopros.setCaption("");
    form.SumPrOtvet.setCaption("");
    form.Razdel.setListIndex(0);
    form.CorrectCount = 0;
}

}  // namespace

// ---- the question on display

void MainForm::ShowQuestion() {
    if (const Question* q = findQuestion(questionOnPosition(*this))) {
        Vopros.setText(q->text);
        VarOtvet.clear();
        for (std::string_view line : q->lines) VarOtvet.addItem(line);
        ClearTicks();
    }
    setFocus(VarOtvet);
}

void MainForm::ClearTicks() {
    Tick1 = Tick2 = Tick3 = Tick4 = Tick5 = 0;
    AnswerCode = 0;
}

// ---- answer entry

void MainForm::VarOtvet_MouseDown(int /*Button*/, int /*Shift*/, float /*X*/, float /*Y*/) {
    std::int16_t* ticks[] = {&Tick1, &Tick2, &Tick3, &Tick4, &Tick5};
    // Only a press that landed on a line toggles its flag: a press below the last
    // line leaves the current line from an earlier click where it was.
    const int position = VarOtvet.pressedIndex();
    if (position >= 0 && position <= 4) {
        std::int16_t& tick = *ticks[position];
        tick = tick == 0 ? static_cast<std::int16_t>(position + 1) : 0;
    }
    // The digits of the five flags, leading zeros dropped.
    AnswerCode =
        static_cast<std::int16_t>(Tick1 * 10000 + Tick2 * 1000 + Tick3 * 100 + Tick4 * 10 + Tick5);
    // What the user sees ticked is what is judged.
    for (int k = 0; k < 5 && k < VarOtvet.listCount(); ++k) {
        VarOtvet.setSelected(k, *ticks[k] != 0);
    }
}

void MainForm::VarOtvet_KeyPress(int KeyAscii) {
    if (KeyAscii != EnterKey || Razdel.text() != kTopicWithQuestions) return;
    // A question is on display exactly while the list holds its lines; after the end
    // of a run (or a mode change) there is nothing to judge.
    if (VarOtvet.listCount() == 0) return;
    CheckAnswer();
}

// ---- judgement

void MainForm::CheckAnswer() {
    setHelpFile("ALSN.hlp");
    ResumeOll.setCaption("");
    const int question = questionOnPosition(*this);
    const AnswerKeyRow* row = findAnswerKeyRow(question);
    if (row == nullptr) return;
    CorrectCode = row->correctCode;
    setHelpContextId(row->helpContext, explanationAnchor(question));
    JudgeAnswer();
}

void MainForm::JudgeAnswer() {
    if (AnswerCode == CorrectCode) {
        ++CorrectCount;
        SumPrOtvet.setCaption(std::to_string(CorrectCount));
    } else if (StudyMode == 1 && AnswerCode != 0) {
        // The explanation opens; the run goes on without waiting for the viewer.
        pressHelpKey();
    }
    CorrectCode = 0;
    AnswerCode = 0;
    VarOtvet.clear();
    NextQuestion();
}

// ---- the run

void MainForm::Option15_Click() {
    StudyMode = 1;
    TestMode = 0;
    enterMode(*this);
}

void MainForm::Option16_Click() {
    StudyMode = 0;
    TestMode = 1;
    enterMode(*this);
}

void MainForm::Razdel_Click() {
    ResumeOll.setCaption("");
    if (Razdel.text() != kTopicWithQuestions) return;
    SumPrOtvet.setCaption("");
    CorrectCount = 0;
    DrawRunQuestions();
    NextQuestion();
}

void MainForm::DrawRunQuestions() {
    for (int i = 0; i < QuestionsPerRun; ++i) {
        if (DrawnQuestions[0] == QuestionsPerRun) DrawnQuestions.fill(0);
        DrawQuestion(DrawnQuestions);
    }
    QuestionIndex = 0;
}

void MainForm::SeedGenerator() {
    generator_.seed();
}

void MainForm::MixIntoGenerator(double x) {
    generator_.mix(x);
}

void MainForm::DrawQuestion(std::array<std::int16_t, 6>& list) {
    generator_.draw(list, LowQuestion, HighQuestion);
}

void MainForm::NextQuestion() {
    ++QuestionIndex;
    const bool goesOn = (StudyMode == 1 && QuestionIndex <= QuestionsPerRun) ||
                        (TestMode == 1 && QuestionIndex <= TestQuestionsPerRun);
    if (!goesOn) {
        Vopros.setText("");
        VarOtvet.clear();
        ResumeOll.setCaption(kRunEnded);
        MiniHelp.setCaption(kEndText);
        focusWithoutSelecting(Option15);
        return;
    }
    if (Razdel.text() != kTopicWithQuestions) return;
    ColVopros.setCaption(std::to_string(QuestionIndex));
    ShowQuestion();
    MiniHelp.setCaption(AnswerInstructions);
}

}  // namespace normodoc
