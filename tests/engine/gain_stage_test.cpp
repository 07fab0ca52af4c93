// The gain stage and the tone: what reaches the tape, sample by sample.
#include "engine/gain_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <random>

#include "cdaudio/tone.h"

namespace {

std::vector<std::int16_t> noise(std::size_t frames) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    std::vector<std::int16_t> out(frames * 2);
    for (auto& s : out) s = static_cast<std::int16_t>(sample(random));
    return out;
}

TEST(GainStage, ZeroDecibelsPassesEverySampleUntouched) {
    const std::vector<std::int16_t> original = noise(44100);
    std::vector<std::int16_t> samples = original;
    engine::GainStage stage(0.0);
    stage.process(samples.data(), samples.size() / 2);
    EXPECT_EQ(samples, original);
}

struct GainCase {
    double db;
    std::int16_t in;
};

class GainOnSamples : public testing::TestWithParam<GainCase> {};

// Each sample lands within the dither's reach of its exact value (TPDF spreads over two
// steps either side, and rounding adds half a step), and on average on it.
TEST_P(GainOnSamples, LandsOnTheExactValueOnAverage) {
    const auto [db, in] = GetParam();
    constexpr std::size_t Frames = 20000;
    std::vector<std::int16_t> samples(Frames * 2, in);
    engine::GainStage stage(db);
    stage.process(samples.data(), Frames);
    const double exact = std::clamp(in * std::pow(10.0, db / 20.0), -32768.0, 32767.0);
    double sum = 0;
    for (const std::int16_t s : samples) {
        EXPECT_LE(std::abs(s - exact), 1.5 + 1e-9);
        sum += s;
    }
    EXPECT_NEAR(sum / static_cast<double>(samples.size()), exact, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Gains, GainOnSamples,
                         testing::Values(GainCase{-6.0, 10000}, GainCase{3.5, -12345},
                                         GainCase{-0.01, 1}, GainCase{-20.0, 0}));

TEST(GainStage, ClipsAtFullScaleInsteadOfWrapping) {
    std::vector<std::int16_t> samples = {32000, -32000, 30000, -30000};
    engine::GainStage stage(6.0);
    stage.process(samples.data(), 2);
    EXPECT_EQ(samples[0], 32767);
    EXPECT_EQ(samples[1], -32768);
    EXPECT_EQ(samples[2], 32767);
    EXPECT_EQ(samples[3], -32768);
}

// The dither is noise: a quiet constant does not round to one value (which would be
// distortion that follows the music) but spreads over the steps around it.
TEST(GainStage, DitherSpreadsTheRoundingError) {
    constexpr std::size_t Frames = 40000;
    std::vector<std::int16_t> samples(Frames * 2, 3);
    engine::GainStage stage(-8.0);
    stage.process(samples.data(), Frames);
    std::vector<int> seen(samples.begin(), samples.end());
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_GE(seen.size(), 3U);
}

// Frequency and level exact, and the same wave however its buffers are cut.
TEST(ToneGenerator, ExactFrequencyLevelAndPhaseAcrossFills) {
    cdaudio::ToneGenerator whole(cdaudio::ToneFrequencyHz, -6.0);
    std::vector<std::int16_t> once(44100 * 2);
    whole.fill(once.data(), 44100);

    cdaudio::ToneGenerator pieces(cdaudio::ToneFrequencyHz, -6.0);
    std::vector<std::int16_t> cut(44100 * 2);
    for (std::size_t at = 0; at < 44100;) {
        const std::size_t n = std::min<std::size_t>(37, 44100 - at);
        pieces.fill(cut.data() + 2 * at, n);
        at += n;
    }
    EXPECT_EQ(cut, once);

    // A second of 1 kHz is exactly 1000 cycles: the wave starts on a rising crossing and
    // crosses upwards 999 times more.
    int rising = 0;
    for (std::size_t f = 1; f < 44100; ++f) {
        if (once[2 * (f - 1)] < 0 && once[2 * f] >= 0) ++rising;
        EXPECT_EQ(once[2 * f], once[2 * f + 1]);
    }
    EXPECT_EQ(once[0], 0);
    EXPECT_EQ(rising, 999);
    const auto peak = *std::max_element(once.begin(), once.end());
    EXPECT_NEAR(20 * std::log10(peak / 32767.0), -6.0, 0.01);
    // The wave repeats every 441 frames, so its period lands exactly on the next second.
    EXPECT_EQ(whole.position(), 0);
}

TEST(ToneGenerator, NeverAboveFullScale) {
    cdaudio::ToneGenerator tone(cdaudio::ToneFrequencyHz, 3.0);
    EXPECT_EQ(tone.levelDbfs(), 0.0);
    std::vector<std::int16_t> samples(441 * 2);
    tone.fill(samples.data(), 441);
    EXPECT_EQ(*std::max_element(samples.begin(), samples.end()), 32767);
}

}  // namespace
