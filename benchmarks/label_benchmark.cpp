// What long label texts cost: wrapping them, and showing a record whose summary is
// megabytes of words, of words run together or of blanks, in the whole window, on Qt's
// offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPixmap>

#include "look/look.h"
#include "support/fakes.h"
#include "support/plain_wrap.h"
#include "view/main_view.h"
#include "view/widgets.h"

namespace normodoc {
namespace {

constexpr int kSummaryWidth = 337;  // TextLab: 5055 twips

// The shapes of a long summary: words, or as in a damaged record, the same words run
// together into one, or one run of blanks between two words.
enum Shape { RunTogether, Words, Blanks };

// About `bytes` bytes of UTF-8: numbered Cyrillic words, with a blank after each unless
// run together, or blanks between two words.
std::string wordsOfSize(std::size_t bytes, Shape shape = Words) {
    if (shape == Blanks) return "слово" + std::string(bytes, ' ') + "конец";
    std::string text;
    for (int i = 0; text.size() < bytes; ++i) {
        text += "слово" + std::to_string(i) + (shape == Words ? " " : "");
    }
    return text;
}

// The wrap as it was: each word tried against the whole line so far.
using testing::plainWrap;

// Arguments: text size in bytes, width in pixels.
void BM_WrapText(benchmark::State& state) {
    const QString text = QString::fromStdString(wordsOfSize(state.range(0)));
    const QFontMetrics fm(designFont(false));
    for (auto _ : state) benchmark::DoNotOptimize(wrapText(text, fm, state.range(1)));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WrapText)
    ->Args({10'000, kSummaryWidth})
    ->Args({100'000, kSummaryWidth})
    ->Args({1'000'000, kSummaryWidth})
    ->Args({1'000'000, 4000})
    ->Unit(benchmark::kMillisecond);

void BM_PlainWrap(benchmark::State& state) {
    const QString text = QString::fromStdString(wordsOfSize(state.range(0)));
    const QFontMetrics fm(designFont(false));
    for (auto _ : state) benchmark::DoNotOptimize(plainWrap(text, fm, state.range(1)));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainWrap)
    ->Args({10'000, kSummaryWidth})
    ->Args({100'000, kSummaryWidth})
    ->Args({1'000'000, kSummaryWidth})
    ->Args({1'000'000, 4000})
    ->Unit(benchmark::kMillisecond);

// The window in browse mode, on a table whose first record has a summary of
// `bytes` bytes and whose second is short.
struct BrowsingWindow {
    BrowsingWindow(std::size_t bytes, Shape shape) {
        h.database.rows[0]["MiniText"] = wordsOfSize(bytes, shape);
        h.form.refreshData(h.form.Data1);
        h.form.Form_Load();
        view.show();
        h.form.userSelect(h.form.Option10);
        summary = view.findChild<LabelWidget*>(QStringLiteral("TextLab"));
    }
    testing::Harness h;
    MainView view{h.form};
    LabelWidget* summary = nullptr;
};

// Moving onto the long record and painting its summary; the move away is not timed.
// Arguments: summary size in bytes, and its shape.
void BM_ShowLongRecord(benchmark::State& state) {
    BrowsingWindow w(state.range(0), static_cast<Shape>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        w.h.form.userDataMove(w.h.form.Data1, DataMove::Next);
        w.summary->grab();
        state.ResumeTiming();
        w.h.form.userDataMove(w.h.form.Data1, DataMove::First);
        benchmark::DoNotOptimize(w.summary->grab());
    }
}
BENCHMARK(BM_ShowLongRecord)
    ->Args({1000, Words})
    ->Args({1'000'000, Words})
    ->Args({10'000'000, Words})
    ->Args({10'000'000, RunTogether})
    ->Args({5'000'000, Blanks})
    ->Unit(benchmark::kMillisecond);

// Painting the summary again, its text unchanged.
void BM_RepaintLongSummary(benchmark::State& state) {
    BrowsingWindow w(state.range(0), static_cast<Shape>(state.range(1)));
    for (auto _ : state) benchmark::DoNotOptimize(w.summary->grab());
}
BENCHMARK(BM_RepaintLongSummary)
    ->Args({1000, Words})
    ->Args({1'000'000, Words})
    ->Args({10'000'000, RunTogether})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace normodoc

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    normodoc::applyApplicationLook(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
