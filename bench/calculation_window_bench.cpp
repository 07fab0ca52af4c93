// From the "&Calcular" click to the plan shown, through the real main window (offscreen,
// a fake drive, yields that run the pending events), for a full song table with and
// without silence. Beside it, the parts of that time: the search alone with hooks that
// do nothing, the search with the window's own hooks (the free-time line of each
// accepted candidate, the progress refresh and the yields), and the plan presentation
// that fills the grid.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdint>
#include <vector>

#include "plan/calculation_run.h"
#include "plan/calculation_run_support.h"
#include "plan/plan_presentation.h"
#include "plan/plan_search.h"
#include "support/main_window_harness.h"

namespace {

using plansupport::disc;

// The song table the window tests fill: 999 songs of 1-20 s.
std::vector<int> manyShortSongs() {
    std::vector<int> seconds;
    for (int i = 0; i < 999; ++i) seconds.push_back(1 + (i * 7) % 20);
    return seconds;
}

constexpr int SideSeconds = 7200;  // a 240-minute tape

// A window with the songs listed and the silence chosen, shown offscreen; its yields run
// the pending events as the program's own do, and are timed.
struct Window {
    explicit Window(const QString& silence) {
        plansupport::putSongs(h, disc(1, manyShortSongs()), SideSeconds);
        if (!silence.isEmpty()) plansupport::chooseSilence(h, silence);
        h.show();
        h.yielder.action = [this](int) {
            QElapsedTimer timer;
            timer.start();
            QCoreApplication::processEvents();
            yieldNanoseconds += timer.nsecsElapsed();
        };
    }
    support::MainWindowHarness h;
    std::int64_t yieldNanoseconds = 0;
};

class QuietHooks : public plan::SearchHooks {
  public:
    explicit QuietHooks(double silence) : silence_(silence) {}
    double silenceSeconds() override { return silence_; }
    bool untilLimit() override { return false; }
    double limitSeconds() override { return 0.0; }
    void showCandidate(std::int64_t, std::int64_t) override { ++candidates; }
    void progressRefresh() override {}
    void yieldEvents() override {}
    int candidates = 0;

  private:
    double silence_;
};

plan::SearchResult search(catalogue::ProgramState& state, plan::SearchHooks& hooks,
                          double silence) {
    plan::SearchMemory memory;
    state.Parar = false;
    const plan::SearchResult result = silence > 0.0 ? plan::BuscaConSilencio(state, hooks, memory)
                                                    : plan::BuscaSinSilencio(state, hooks, memory);
    state.Parar = false;
    return result;
}

void calcularToPlan(benchmark::State& run, const char* silenceText, double) {
    Window w(QString::fromUtf8(silenceText));
    int yields = 0;
    for (auto _ : run) {
        w.h.yielder.count = 0;
        plansupport::pressGo(w.h);
        yields = w.h.yielder.count;
    }
    run.counters["yields"] = yields;
    run.counters["yield_ms"] = benchmark::Counter(static_cast<double>(w.yieldNanoseconds) / 1.0e6 /
                                                  static_cast<double>(run.iterations()));
    run.counters["NumCaraA"] = w.h.state().NumCaraA;
    run.counters["messages"] = static_cast<double>(w.h.boxes.shown.size());
}

void searchAlone(benchmark::State& run, const char* silenceText, double silence) {
    Window w(QString::fromUtf8(silenceText));
    QuietHooks hooks(silence);
    for (auto _ : run) {
        hooks.candidates = 0;
        benchmark::DoNotOptimize(search(w.h.state(), hooks, silence).Mejor);
    }
    run.counters["candidates"] = hooks.candidates;
}

void searchWithWindowHooks(benchmark::State& run, const char* silenceText, double silence) {
    Window w(QString::fromUtf8(silenceText));
    plan::CalculationRun& hooks = plansupport::run(w.h);
    int yields = 0;
    for (auto _ : run) {
        w.h.yielder.count = 0;
        benchmark::DoNotOptimize(search(w.h.state(), hooks, silence).Mejor);
        yields = w.h.yielder.count;
    }
    run.counters["yields"] = yields;
    run.counters["yield_ms"] = benchmark::Counter(static_cast<double>(w.yieldNanoseconds) / 1.0e6 /
                                                  static_cast<double>(run.iterations()));
}

void planPresentation(benchmark::State& run, const char* silenceText, double) {
    Window w(QString::fromUtf8(silenceText));
    plansupport::pressGo(w.h);
    for (auto _ : run) {
        w.h.window->subsystems().presentation->MuestraPlan();
    }
    run.counters["NumCaraA"] = w.h.state().NumCaraA;
}

}  // namespace

BENCHMARK_CAPTURE(calcularToPlan, Songs999_NoSilence, "", 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchAlone, Songs999_NoSilence, "", 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchWithWindowHooks, Songs999_NoSilence, "", 0.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(planPresentation, Songs999_NoSilence, "", 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(calcularToPlan, Songs999_Silence2, "2", 2.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchAlone, Songs999_Silence2, "2", 2.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchWithWindowHooks, Songs999_Silence2, "2", 2.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(planPresentation, Songs999_Silence2, "2", 2.0)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
