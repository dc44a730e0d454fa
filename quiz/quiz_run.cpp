// The knowledge test: the question on display, the answer code, the judgement, and
// the course of a run in study and test mode.
#include <string>
#include <string_view>

#include "quiz/answer_key.h"
#include "quiz/question_bank.h"
#include "quiz/topics.h"
#include "window/main_window.h"

namespace normodoc {
namespace {

// The topic with the compiled-in questions.
constexpr std::string_view kTopicWithQuestions = kBuiltInTopic;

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
    // Shown as the compiled-in questions are: two blanks before the text, " k. "
    // before line k.
    if (runningFileBank() != nullptr) {
        if (const BankQuestion* q = fileQuestion()) {
            shownFromFile_ = true;
            Vopros.setText("  " + q->text);
            VarOtvet.clear();
            for (std::size_t k = 0; k < q->lines.size(); ++k) {
                VarOtvet.addItem(" " + std::to_string(k + 1) + ". " + q->lines[k]);
            }
            ClearTicks();
        }
    } else if (const Question* q = findQuestion(questionOnPosition(*this))) {
        shownFromFile_ = false;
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
    if (KeyAscii != EnterKey) return;
    // Judged only while the topic box names the bank the question came from.
    if (shownFromFile_ ? runningFileBank() == nullptr : Razdel.text() != kTopicWithQuestions)
        return;
    // A question is on display exactly while the list holds its lines; after the end
    // of a run (or a mode change) there is nothing to judge.
    if (VarOtvet.listCount() == 0) return;
    CheckAnswer();
}

// ---- judgement

void MainForm::CheckAnswer() {
    if (shownFromFile_) {
        // The explanation page stands beside the program's help file.
        setHelpFile("ALSN.hlp");
        ResumeOll.setCaption("");
        const BankQuestion* q = fileQuestion();
        if (q == nullptr) return;
        CorrectCode = q->correctCode;
        JudgeAnswer();
        return;
    }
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
        if (!shownFromFile_) {
            pressHelpKey();
        } else if (const BankQuestion* q = fileQuestion(); q && !q->feedback.empty()) {
            services_.help.showText(helpFile_, q->title.empty() ? q->text : q->title, q->feedback);
        }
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
    if (Razdel.text() != kTopicWithQuestions) {
        startFileBank(Razdel.text());
        return;
    }
    if (fileBank_) {
        // A file run may have left a list of four numbers, which the draw would extend.
        fileBank_.reset();
        DrawnQuestions.fill(0);
        HighQuestion = QuestionCount;
    }
    SumPrOtvet.setCaption("");
    CorrectCount = 0;
    DrawRunQuestions();
    NextQuestion();
}

void MainForm::startFileBank(const std::string& topic) {
    // The prompt line and a topic without any bank file do nothing.
    if (services_.banks == nullptr || topic == kTopics[0]) return;
    TopicLoad load = loadTopic(services_.banks->readAll(), topic, kTopics, kBuiltInTopic);
    if (!load.problems.empty()) {
        services_.messages.show(load.problems, std::string(kWindowCaption), MessageIcon::Warning);
        return;
    }
    if (!load.found) return;
    const std::int16_t needed = TestMode == 1 ? TestQuestionsPerRun : QuestionsPerRun;
    const std::size_t size = load.bank.questions.size();
    if (size < static_cast<std::size_t>(needed)) {
        services_.messages.show(
            "В банке вопросов раздела «" + topic + "» вопросов: " + std::to_string(size) +
                ". Для одного прогона " +
                (TestMode == 1 ? "в режиме тестирования" : "в режиме обучения") +
                " их нужно не меньше " + std::to_string(needed) + ".",
            std::string(kWindowCaption), MessageIcon::Information);
        return;
    }
    // The draw works on 16-bit numbers, as the compiled-in bank's.
    constexpr std::size_t kMaxQuestions = 32767;
    if (size > kMaxQuestions) {
        services_.messages.show("В банке вопросов раздела «" + topic +
                                    "» вопросов: " + std::to_string(size) +
                                    ", а в одном разделе их может быть не больше " +
                                    std::to_string(kMaxQuestions) + ".",
                                std::string(kWindowCaption), MessageIcon::Warning);
        return;
    }
    fileBank_ = std::move(load.bank);
    SumPrOtvet.setCaption("");
    CorrectCount = 0;
    // The same draw over the bank's own size: as many numbers as the mode asks.
    LowQuestion = 1;
    HighQuestion = static_cast<std::int16_t>(size);
    DrawnQuestions.fill(0);
    for (int i = 0; i < needed; ++i) DrawQuestion(DrawnQuestions);
    QuestionIndex = 0;
    NextQuestion();
}

const TopicBank* MainForm::runningFileBank() const {
    return fileBank_ && Razdel.text() == fileBank_->topic ? &*fileBank_ : nullptr;
}

const BankQuestion* MainForm::fileQuestion() const {
    const int n = questionOnPosition(*this);
    if (!fileBank_ || n < 1 || n > static_cast<int>(fileBank_->questions.size())) return nullptr;
    return &fileBank_->questions[static_cast<std::size_t>(n - 1)];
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
    if (Razdel.text() != kTopicWithQuestions && runningFileBank() == nullptr) return;
    ColVopros.setCaption(std::to_string(QuestionIndex));
    ShowQuestion();
    MiniHelp.setCaption(AnswerInstructions);
}

}  // namespace normodoc
