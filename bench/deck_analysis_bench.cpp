// The deck check's analysis: its time on a three-minute playback and on a recording that
// grows (the marker looked for every couple of seconds), and its accuracy over a grid of
// synthetic playbacks (the deck tests' own): speed -3..+3 %, wow and flutter at 2, 4 and
// 10 Hz of 0.05..0.5 % peak, azimuth 0..90°, an equaliser, noise and 10 s of junk before
// the signal. The accuracy run reports the worst error of each figure as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "deck/deck_analysis.h"
#include "deck/deck_signal.h"
#include "deck/playback_support.h"

namespace {

using deck::testing::SimulatedDeck;

const std::vector<std::int16_t>& signal() {
    static const std::vector<std::int16_t> made = deck::testSignal();
    return made;
}

SimulatedDeck typical() {
    SimulatedDeck d;
    d.speedPercent = 1.0;
    d.flutterHz = 4.0;
    d.flutterPeakPercent = 0.1;
    d.junkSeconds = 10.0;
    d.noiseRms = 0.0005;
    return d;
}

void BM_Analyse(benchmark::State& state) {
    const auto recording = deck::testing::playBack(signal(), typical());
    for (auto _ : state) benchmark::DoNotOptimize(deck::analyse(recording, 44100));
    state.counters["recording_s"] = static_cast<double>(recording.size() / 2) / 44100.0;
}
BENCHMARK(BM_Analyse)->Unit(benchmark::kMillisecond);

// The marker looked for in the first range(0) seconds of the recording.
void BM_Locate(benchmark::State& state) {
    const auto recording = deck::testing::playBack(signal(), typical());
    const auto part = std::span<const float>(recording).first(
        std::min(recording.size(), static_cast<std::size_t>(state.range(0)) * 44100 * 2));
    for (auto _ : state) benchmark::DoNotOptimize(deck::locate(part, 44100));
}
BENCHMARK(BM_Locate)->Arg(20)->Arg(190)->Unit(benchmark::kMillisecond);

void BM_Accuracy(benchmark::State& state) {
    double speed = 0, unweighted = 0, weighted = 0, level = 0, band = 0, azimuth = 0, noise = 0;
    int cases = 0;
    for (auto _ : state) {
        int k = 0;
        for (const double s : {-3.0, -1.5, 0.0, 1.0, 3.0})
            for (const double fm : {2.0, 4.0, 10.0})
                for (const double peak : {0.05, 0.2, 0.5}) {
                    SimulatedDeck d;
                    d.speedPercent = s;
                    d.flutterHz = fm;
                    d.flutterPeakPercent = peak;
                    const double angle = 45.0 * (k++ % 3);
                    const double factor = 1.0 + s / 100.0;
                    d.rightDelaySeconds = angle / 360.0 / (deck::AzimuthHz * factor);
                    d.junkSeconds = 10.0;
                    d.noiseRms = 0.0005;
                    d.shelfHz = 5000.0;
                    d.shelfDb = -3.0;
                    d.lowCutHz = 30.0;
                    d.gainDb = -2.0;
                    const auto result = deck::analyse(deck::testing::playBack(signal(), d), d.rate);
                    if (!std::holds_alternative<deck::Figures>(result)) {
                        state.SkipWithError("a playback was not analysed");
                        return;
                    }
                    const auto& f = std::get<deck::Figures>(result);
                    const double twoSigma = std::sqrt(2.0) * peak;
                    const double w = fm == 2.0    ? std::pow(10.0, -0.9 / 20.0)
                                     : fm == 10.0 ? std::pow(10.0, -2.1 / 20.0)
                                                  : 1.0;
                    const double expectedLevel =
                        d.gainDb +
                        20.0 * std::log10(deck::testing::equaliserGain(d, 400.0 * factor));
                    speed = std::max(speed, std::abs(f.speedPercent - s));
                    unweighted =
                        std::max(unweighted, std::abs(f.flutterUnweightedPercent / twoSigma - 1));
                    weighted =
                        std::max(weighted, std::abs(f.flutterWeightedPercent / (twoSigma * w) - 1));
                    level = std::max(level, std::abs(f.levelDb - expectedLevel));
                    for (const deck::Band& b : f.response) {
                        const double e =
                            d.gainDb +
                            20.0 * std::log10(deck::testing::equaliserGain(d, b.hz * factor)) -
                            expectedLevel;
                        band = std::max({band, std::abs(b.leftDb - e), std::abs(b.rightDb - e)});
                    }
                    azimuth = std::max(azimuth, std::abs(f.azimuthDegrees - angle));
                    const double sent = std::pow(10.0, deck::ReferenceDbfs / 10.0) / 2.0;
                    const double expectedNoise =
                        10.0 * std::log10(d.noiseRms * d.noiseRms *
                                          deck::testing::aWeightedWhiteNoise(d.rate) /
                                          (sent * std::pow(10.0, expectedLevel / 10.0)));
                    noise = std::max(noise, std::abs(f.noiseDb - expectedNoise));
                    ++cases;
                }
    }
    state.counters["cases"] = cases;
    state.counters["speed_pct"] = speed;
    state.counters["flutter_unweighted_rel_pct"] = 100.0 * unweighted;
    state.counters["flutter_weighted_rel_pct"] = 100.0 * weighted;
    state.counters["level_dB"] = level;
    state.counters["band_dB"] = band;
    state.counters["azimuth_deg"] = azimuth;
    state.counters["noise_dB"] = noise;
}
BENCHMARK(BM_Accuracy)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
