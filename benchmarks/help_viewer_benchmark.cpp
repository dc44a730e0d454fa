// The help viewer's cost on the built ALSN.hlp: a topic shown after the program's
// request with nothing read yet (window made, file opened and read), the same with the
// file already read, reading the file alone, and a find over the text of every topic.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextBrowser>

#include "helpviewer/help_viewer.h"

namespace normodoc {
namespace {

const QDir kData(QStringLiteral(NORMODOC_BUILD_DATA_DIR));

void FirstTopicShownCold(benchmark::State& state) {
    for (auto _ : state) {
        QtHelpViewer viewer(kData);
        viewer.showTopic("Alsn.hlp", 10);
        benchmark::DoNotOptimize(viewer.window()->browser()->document());
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(FirstTopicShownCold)->Unit(benchmark::kMillisecond);

void NextTopicShown(benchmark::State& state) {
    QtHelpViewer viewer(kData);
    viewer.showTopic("Alsn.hlp", 10);
    int i = 0;
    for (auto _ : state) {
        viewer.showTopic("Alsn.hlp", (++i % 2) ? 70 : 140);
        benchmark::DoNotOptimize(viewer.window()->browser()->document());
    }
}
BENCHMARK(NextTopicShown)->Unit(benchmark::kMillisecond);

void HelpFileRead(benchmark::State& state) {
    const QString path = kData.filePath(QStringLiteral("ALSN.hlp"));
    for (auto _ : state) {
        QString error;
        auto file = HelpFile::open(path, error);
        benchmark::DoNotOptimize(file.get());
    }
}
BENCHMARK(HelpFileRead)->Unit(benchmark::kMillisecond);

// The topics' text is made from their HTML on the first find and kept.
void FindOverAllTopics(benchmark::State& state) {
    QString error;
    const auto file = HelpFile::open(kData.filePath(QStringLiteral("ALSN.hlp")), error);
    file->find(QStringLiteral("дозор"));
    for (auto _ : state) {
        auto hits = file->find(QStringLiteral("локомотивный светофор"));
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(FindOverAllTopics)->Unit(benchmark::kMicrosecond);

void FirstFindOverAllTopics(benchmark::State& state) {
    const QString path = kData.filePath(QStringLiteral("ALSN.hlp"));
    for (auto _ : state) {
        state.PauseTiming();
        QString error;
        auto file = HelpFile::open(path, error);
        state.ResumeTiming();
        auto hits = file->find(QStringLiteral("локомотивный светофор"));
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(FirstFindOverAllTopics)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace normodoc

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
