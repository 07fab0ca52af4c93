// How long the plan search takes on tapes and song lists of the sizes people use, up to
// a full song table, and how it compares with the search as first written on the sizes
// that one can finish. Hooks do nothing, so only the search itself is measured. On
// shapes chosen to be hard for the bounds (equal lengths, lengths sharing a factor on an
// odd side, primes, a side one second too short, silences with long denominators) each
// search runs beside a plain bitset computation of the best split, which it must match.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <random>
#include <vector>

#include "catalogue/program_state.h"
#include "catalogue/sound_length.h"
#include "first_written_search.h"
#include "plan/plan_search.h"
#include "plan/search_optimum_support.h"

namespace {

struct SongList {
    std::vector<int> lengths;
    int sideCapacity = 0;
};

// Lengths from shortest to longest in steps of `step`, from a fixed seed.
SongList randomSongs(int count, int shortest, int longest, int step, int sideCapacity,
                     unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> units(shortest / step, longest / step);
    SongList list;
    for (int song = 0; song < count; ++song) {
        list.lengths.push_back(units(random) * step);
    }
    list.sideCapacity = sideCapacity;
    return list;
}

// Lengths that are multiples of 10, on a side of odd capacity a little over half of the
// songs and their silences: a split exists, but none fills side A exactly, so neither
// search can stop early and both go all the way.
SongList halfAndHalf(int count, int silence) {
    SongList list = randomSongs(count, 150, 330, 10, 0, 1000u + static_cast<unsigned>(count));
    int total = (count - 2) * silence;
    for (const int length : list.lengths) {
        total += length;
    }
    list.sideCapacity = total / 2 + 5;
    list.sideCapacity += 1 - list.sideCapacity % 2;
    return list;
}

catalogue::ProgramState stateFor(const SongList& list) {
    catalogue::ProgramState state;
    int total = 0;
    int song = 0;
    for (const int length : list.lengths) {
        state.Canciones(++song).Segundos = static_cast<std::int16_t>(length);
        state.Canciones(song).LongitudMs = length * 1000;
        total += length;
    }
    state.NumCanciones = static_cast<std::int16_t>(song);
    state.TiempoCaraA = static_cast<std::int16_t>(list.sideCapacity);
    state.TiempoCaraB = static_cast<std::int16_t>(list.sideCapacity);
    state.TiempoTotal = static_cast<std::int16_t>(total);
    return state;
}

class QuietHooks : public plan::SearchHooks {
  public:
    explicit QuietHooks(double silence) : silence_(silence) {}
    double silenceSeconds() override { return silence_; }
    bool untilLimit() override { return false; }
    double limitSeconds() override { return 0.0; }
    void showCandidate(std::int64_t freeA, std::int64_t) override { lastFreeA = freeA; }
    void progressRefresh() override {}
    void yieldEvents() override {}

    std::int64_t lastFreeA = plan::NoSplit;

  private:
    double silence_;
};

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Mejor and the free time in frames; -1 for none.
void report(benchmark::State& run, const catalogue::ProgramState& state, std::int64_t mejor) {
    run.counters["songs"] = state.NumCanciones;
    run.counters["side"] = state.TiempoCaraA;
    run.counters["Mejor"] = static_cast<double>(mejor >= plan::NoSplit ? -1 : mejor);
    run.counters["NumCaraA"] = state.NumCaraA;
    run.counters["peak_MB"] = peakMegabytes();
}

void fastSearch(benchmark::State& run, const SongList& list, double silence) {
    catalogue::ProgramState state = stateFor(list);
    QuietHooks hooks(silence);
    plan::SearchMemory memory;
    std::int64_t mejor = 0;
    for (auto _ : run) {
        state.Parar = false;
        hooks.lastFreeA = plan::NoSplit;
        mejor = silence > 0.0 ? plan::BuscaConSilencio(state, hooks, memory).Mejor
                              : plan::BuscaSinSilencio(state, hooks, memory).Mejor;
        benchmark::DoNotOptimize(mejor);
    }
    report(run, state, mejor);
    run.counters["freeA"] =
        static_cast<double>(hooks.lastFreeA >= plan::NoSplit ? -1 : hooks.lastFreeA);
}

// The best free time on side A by bitsets over sums (with silence: one per count of
// songs) and no search: what the search's last accepted candidate must show.
void bitsetOptimum(benchmark::State& run, const SongList& list, double silence) {
    const catalogue::ProgramState state = stateFor(list);
    plan::SplitSides sides{{},
                           catalogue::secondsToFrames(list.sideCapacity),
                           catalogue::secondsToFrames(list.sideCapacity),
                           0};
    for (int song = 1; song <= state.NumCanciones; ++song) {
        sides.lengths.push_back(catalogue::songFrames(state.Canciones(song)));
        sides.total += sides.lengths.back();
    }
    std::int64_t best = 0;
    for (auto _ : run) {
        best = silence > 0.0 ? plan::bestFreeAWithSilence(sides, catalogue::silenceFrames(silence))
                             : plan::bestFreeAWithoutSilence(sides);
        benchmark::DoNotOptimize(best);
    }
    report(run, state, 0);
    run.counters["freeA"] = static_cast<double>(best >= plan::NoSplit ? -1 : best);
}

std::vector<int> cycling(int count, const std::vector<int>& values) {
    std::vector<int> lengths;
    for (int song = 0; song < count; ++song) {
        lengths.push_back(values[static_cast<std::size_t>(song) % values.size()]);
    }
    return lengths;
}

void firstWrittenSearch(benchmark::State& run, const SongList& list, double silence) {
    catalogue::ProgramState state = stateFor(list);
    QuietHooks hooks(silence);
    plan::SearchMemory memory;
    std::int64_t mejor = 0;
    for (auto _ : run) {
        state.Parar = false;
        bench::FirstWrittenSearch search(state, hooks, memory);
        mejor = silence > 0.0 ? search.buscaConSilencio() : search.buscaSinSilencio();
        benchmark::DoNotOptimize(mejor);
    }
    report(run, state, mejor);
}

const SongList c60 = randomSongs(12, 150, 330, 1, 1800, 60u);
const SongList c90 = randomSongs(24, 120, 300, 1, 2700, 90u);
const SongList seventy = randomSongs(70, 60, 300, 1, 7200, 70u);
const SongList fullTable = randomSongs(999, 1, 20, 1, 7200, 999u);
const SongList equalSongs = randomSongs(60, 180, 180, 1, 5700, 190u);
// Some 7200 s of songs against 3600 s of tape.
const SongList noSplit = randomSongs(30, 150, 330, 1, 1800, 30u);

}  // namespace

BENCHMARK_CAPTURE(fastSearch, C60_12songs_NoSilence, c60, 0.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fastSearch, C60_12songs_Silence4, c60, 4.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fastSearch, C90_24songs_NoSilence, c90, 0.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fastSearch, C90_24songs_Silence4, c90, 4.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fastSearch, Tape240_70songs_NoSilence, seventy, 0.0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fastSearch, Tape240_70songs_Silence4, seventy, 4.0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fastSearch, Tape240_999songs_NoSilence, fullTable, 0.0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fastSearch, Tape240_999songs_Silence2, fullTable, 2.0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fastSearch, Tape240_999songs_SilenceHalf, fullTable, 0.5)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fastSearch, Tape190_60equalSongs_NoSilence, equalSongs, 0.0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fastSearch, Tape190_60equalSongs_Silence4, equalSongs, 4.0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fastSearch, NoSplit_30songs_NoSilence, noSplit, 0.0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fastSearch, NoSplit_30songs_Silence4, noSplit, 4.0)
    ->Unit(benchmark::kMicrosecond);

// Shapes that are hard for the bounds. The two searches that once had none: 999 songs of
// 1-20 s with 33 s or 60 s between them (too long for any split) and 999 songs of 14 s
// with 0.37 s.
const SongList shortSongs = randomSongs(999, 1, 20, 1, 7200, 999u);
const SongList shortSongs594 = randomSongs(594, 1, 20, 1, 7200, 594u);
const SongList shortSongs200 = randomSongs(200, 1, 20, 1, 7200, 200u);
const SongList fourteens{cycling(999, {14}), 7200};
const SongList fourteensNoSilence{cycling(999, {14}), 7007};
const SongList evenOnOdd{cycling(999, {10, 12, 16, 18}), 6999};
const SongList evenOnOdd600{cycling(600, {10, 12, 16, 18}), 4801};
const SongList primes{cycling(700, {7, 11, 13, 17, 19, 23}), 5401};
const SongList oneSecondShort{cycling(998, {14}), 6985};
const SongList oneSecondShort500{cycling(500, {14}), 3997};
// Both sides nearly full: side B's bound matters as much as side A's.
const SongList shortSongsTight = randomSongs(999, 1, 20, 1, 5260, 999u);
const SongList longSongs = randomSongs(60, 100, 300, 1, 7200, 60u);

#define GRABETA_SHAPE(name, list, silence)                                             \
    BENCHMARK_CAPTURE(fastSearch, name, list, silence)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(bitsetOptimum, name, list, silence)->Unit(benchmark::kMillisecond)

GRABETA_SHAPE(Short999_Silence33, shortSongs, 33.0);
GRABETA_SHAPE(Short999_Silence60, shortSongs, 60.0);
GRABETA_SHAPE(Short594_Silence60, shortSongs594, 60.0);
GRABETA_SHAPE(Short200_Silence60, shortSongs200, 60.0);
GRABETA_SHAPE(Short999_Silence0_37, shortSongs, 0.37);
GRABETA_SHAPE(Short999_SilenceSeventh, shortSongs, 1.0 / 7.0);
GRABETA_SHAPE(Short999_Silence0_123456789, shortSongs, 0.123456789);
GRABETA_SHAPE(Equal999x14_Silence0_37, fourteens, 0.37);
GRABETA_SHAPE(Equal999x14_Silence2, fourteens, 2.0);
GRABETA_SHAPE(Equal999x14_NoSilence, fourteensNoSilence, 0.0);
GRABETA_SHAPE(EvenOnOddSide999_NoSilence, evenOnOdd, 0.0);
GRABETA_SHAPE(EvenOnOddSide600_Silence2, evenOnOdd600, 2.0);
GRABETA_SHAPE(Primes700_NoSilence, primes, 0.0);
GRABETA_SHAPE(Primes700_SilenceSeventh, primes, 1.0 / 7.0);
GRABETA_SHAPE(Primes700_Silence0_37, primes, 0.37);
GRABETA_SHAPE(OneSecondShort998_NoSilence, oneSecondShort, 0.0);
GRABETA_SHAPE(OneSecondShort500_Silence2, oneSecondShort500, 2.0);
GRABETA_SHAPE(Short999Tight_Silence0_01, shortSongsTight, 0.01);
GRABETA_SHAPE(Short999Tight_NoSilence, shortSongsTight, 0.0);
GRABETA_SHAPE(Long60_Silence0_37, longSongs, 0.37);
GRABETA_SHAPE(Long60_Silence59_37, longSongs, 59.37);

// The same inputs for both searches, all the way through (no exact fill exists).
#define GRABETA_SEARCH_PAIR(count)                                                              \
    BENCHMARK_CAPTURE(firstWrittenSearch, Songs##count##_NoSilence, halfAndHalf(count, 0), 0.0) \
        ->Unit(benchmark::kMicrosecond);                                                        \
    BENCHMARK_CAPTURE(fastSearch, Songs##count##_NoSilence, halfAndHalf(count, 0), 0.0)         \
        ->Unit(benchmark::kMicrosecond);                                                        \
    BENCHMARK_CAPTURE(firstWrittenSearch, Songs##count##_Silence4, halfAndHalf(count, 4), 4.0)  \
        ->Unit(benchmark::kMicrosecond);                                                        \
    BENCHMARK_CAPTURE(fastSearch, Songs##count##_Silence4, halfAndHalf(count, 4), 4.0)          \
        ->Unit(benchmark::kMicrosecond)

GRABETA_SEARCH_PAIR(8);
GRABETA_SEARCH_PAIR(9);
GRABETA_SEARCH_PAIR(10);
GRABETA_SEARCH_PAIR(11);
GRABETA_SEARCH_PAIR(12);
