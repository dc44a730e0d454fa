// The knowledge test: the question on display, the answer code, the judgement, and
// the course of a run in study and test mode.
#include <algorithm>
#include <string>
#include <string_view>

#include "quiz/answer_key.h"
#include "quiz/bank_messages.h"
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

// A file question's explanation page: its own feedback, then, as Moodle shows them,
// the feedback of each ticked line that has one. Empty when there is neither.
std::string explanationPage(const BankQuestion& q, int answerCode) {
    std::string page = q.feedback;
    int place = 10000;
    for (std::size_t k = 0; k < q.lines.size(); ++k, place /= 10) {
        const bool ticked = (answerCode / place) % 10 != 0;
        if (!ticked || q.lineFeedback[k].empty()) continue;
        if (!page.empty()) page += "\n\n";
        page += " " + std::to_string(k + 1) + ". " + q.lines[k] + "\n" + q.lineFeedback[k];
    }
    return page;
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
            ++explanationsOpened_;
            pressHelpKey();
        } else if (const BankQuestion* q = fileQuestion()) {
            if (const std::string page = explanationPage(*q, AnswerCode); !page.empty()) {
                // A title is one line; an [html] text may hold several.
                std::string title = q->title.empty() ? q->text : q->title;
                std::replace(title.begin(), title.end(), '\n', ' ');
                ++explanationsOpened_;
                services_.help.showText(helpFile_, title, page);
            }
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
    // The prompt line names no topic.
    if (topic == kTopics[0]) return;
    const bool known =
        std::find(kBankTopics.begin(), kBankTopics.end(), topic) != kBankTopics.end();
    BankSet set;
    std::string folder, source;
    if (services_.banks != nullptr && known) {
        set = readBankSet(services_.banks->readAll(), kBankTopics, kBuiltInTopic);
        folder = services_.banks->folder();
        source = services_.banks->source();
        // The server's box, as for the table; choosing the topic again tries again.
        if (const std::string failure = services_.banks->failure(); !failure.empty()) {
            VarOtvet.clear();
            Vopros.setText("");
            services_.messages.show(failure, std::string(kWindowCaption), MessageIcon::Warning);
            return;
        }
    }
    std::string report = leftOutFiles(set, topic, toldUntold_);
    const MessageIcon icon = report.empty() ? MessageIcon::Information : MessageIcon::Warning;
    const TopicBank* bank = set.topic(topic);
    const std::size_t size = bank != nullptr ? bank->questions.size() : 0;
    const std::int16_t needed = TestMode == 1 ? TestQuestionsPerRun : QuestionsPerRun;
    if (size >= static_cast<std::size_t>(needed)) {
        if (!report.empty()) services_.messages.show(report, std::string(kWindowCaption), icon);
        startFileRun(*bank, needed);
        return;
    }
    // Nothing to answer: the question of an earlier topic does not stay as if it could
    // be. The panel says why; a box only names files left out for their errors, so
    // that stepping through the topics with the arrow keys meets no box at every one.
    VarOtvet.clear();
    if (size == 0) {
        const std::string why = whyNoQuestions(set, topic);
        Vopros.setText(known ? noQuestionsYet(topic, folder) + (why.empty() ? "" : "\n" + why) +
                                   (source.empty() ? "" : "\n  " + source)
                             : "");
    } else {
        const std::string tooFew = "В банке вопросов раздела «" + topic +
                                   "» вопросов: " + std::to_string(size) + ". Для одного прогона " +
                                   (TestMode == 1 ? "в режиме тестирования" : "в режиме обучения") +
                                   " их нужно не меньше " + std::to_string(needed) + ".";
        Vopros.setText("  " + tooFew);
        report += (report.empty() ? "" : "\n\n") + tooFew;
    }
    if (!report.empty()) services_.messages.show(report, std::string(kWindowCaption), icon);
}

void MainForm::startFileRun(const TopicBank& bank, std::int16_t needed) {
    fileBank_ = bank;
    SumPrOtvet.setCaption("");
    CorrectCount = 0;
    // The same draw over the bank's own size: as many numbers as the mode asks.
    LowQuestion = 1;
    HighQuestion = static_cast<std::int16_t>(bank.questions.size());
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
        // On the mode button that is selected: the user goes on by choosing the topic
        // again (the next Tab stop), and a blank there changes nothing. The other
        // button would switch the mode and wipe the counts.
        focusWithoutSelecting(TestMode == 1 ? Option16 : Option15);
        return;
    }
    if (Razdel.text() != kTopicWithQuestions && runningFileBank() == nullptr) return;
    ColVopros.setCaption(std::to_string(QuestionIndex));
    ShowQuestion();
    MiniHelp.setCaption(AnswerInstructions);
}

}  // namespace normodoc
