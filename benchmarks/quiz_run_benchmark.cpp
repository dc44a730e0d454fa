// What a test run costs in the handlers: the draw of a run, putting a question up,
// and judging answers through to the end of the run.
#include <benchmark/benchmark.h>

#include "platform/bank_file.h"
#include "quiz/answer_key.h"
#include "support/fakes.h"

namespace normodoc {
namespace {

using testing::Harness;

constexpr int kTopicLine = 6;

std::unique_ptr<Harness> studyPanel() {
    auto h = testing::loadedWindow();
    h->form.userSelect(h->form.Option12);
    return h;
}

// A whole study run: topic chosen, five questions answered right.
void BM_WholeStudyRun(benchmark::State& state) {
    auto h = studyPanel();
    auto& f = h->form;
    for (auto _ : state) {
        f.userChoose(f.Razdel, kTopicLine);
        for (int i = 1; i <= 5; ++i) {
            const int code = findAnswerKeyRow(f.DrawnQuestions[i])->correctCode;
            for (int k = 1, weight = 10000; k <= 5; ++k, weight /= 10) {
                if ((code / weight) % 10 == k) f.userMouseDown(f.VarOtvet, k - 1, 1, 0, 0, 0);
            }
            f.userKeyPress(f.VarOtvet, MainForm::EnterKey);
        }
        benchmark::DoNotOptimize(f.CorrectCount);
    }
}
BENCHMARK(BM_WholeStudyRun);

void BM_DrawRunQuestions(benchmark::State& state) {
    auto h = studyPanel();
    for (auto _ : state) {
        h->form.DrawRunQuestions();
        benchmark::DoNotOptimize(h->form.DrawnQuestions);
    }
}
BENCHMARK(BM_DrawRunQuestions);

void BM_ShowQuestion(benchmark::State& state) {
    auto h = studyPanel();
    h->form.userChoose(h->form.Razdel, kTopicLine);
    for (auto _ : state) {
        h->form.ShowQuestion();
        benchmark::DoNotOptimize(h->form.VarOtvet.listCount());
    }
}
BENCHMARK(BM_ShowQuestion);

// One answer judged, with the next question put up.
void BM_JudgeAnswer(benchmark::State& state) {
    auto h = studyPanel();
    auto& f = h->form;
    for (auto _ : state) {
        state.PauseTiming();
        f.userChoose(f.Razdel, kTopicLine);
        f.userMouseDown(f.VarOtvet, 0, 1, 0, 0, 0);
        state.ResumeTiming();
        f.userKeyPress(f.VarOtvet, MainForm::EnterKey);
    }
}
BENCHMARK(BM_JudgeAnswer);

// A bank file of about `bytes` bytes for "Колесные пары", of questions as instructors
// write them: a title, a sentence, four lines, an explanation.
std::string bankOf(std::size_t bytes) {
    std::string text = "// Для измерения\n$CATEGORY: Колесные пары\n";
    for (int n = 1; text.size() < bytes; ++n) {
        const std::string k = std::to_string(n);
        text += "\n::Вопрос " + k + "::Какой износ гребня колёсной пары " + k +
                " допускается при осмотре? {~1 мм ~%50%2 мм ~%50%3 мм ~не допускается "
                "####Смотри инструкцию по осмотру колёсных пар, пункт " +
                k + ".}\n";
    }
    return text;
}

// Choosing a file bank's topic: the file's bytes read and checked whole, the topic's
// questions gathered, the draw and the first question; at the size limit and below.
void BM_ChooseFileBankTopic(benchmark::State& state) {
    auto h = studyPanel();
    auto& f = h->form;
    const std::string bank = bankOf(static_cast<std::size_t>(state.range(0)));
    h->banks.files = {{"banks/kp.gift", bank, ""}};
    f.userSelect(f.Option15);
    for (auto _ : state) {
        f.userChoose(f.Razdel, 4);
        benchmark::DoNotOptimize(f.VarOtvet.listCount());
    }
    if (f.VarOtvet.listCount() == 0 || !h->messages.shown.empty()) state.SkipWithError("no run");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bank.size()));
}
BENCHMARK(BM_ChooseFileBankTopic)
    ->Arg(10 * 1024)
    ->Arg(static_cast<std::int64_t>(kMaxBankFileSize) - 1024)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace normodoc
