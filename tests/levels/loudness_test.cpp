// The meter against signals of the kind EBU Tech 3341 describes, made here.
#include "levels/loudness.h"

#include <gtest/gtest.h>

#include <cmath>

#include "doubles/tone_disc.h"

namespace {

levels::SongLevel measure(const doubles::ToneTrack& tone, std::int64_t frames) {
    const std::vector<std::int16_t> samples = doubles::sineFrames(tone, frames);
    levels::LoudnessMeter meter;
    EXPECT_TRUE(meter.add(samples.data(), static_cast<std::size_t>(frames)));
    return meter.result();
}

struct LoudnessCase {
    double levelDbfs;
    double lufs;
};

class SineLoudness : public testing::TestWithParam<LoudnessCase> {};

// A stereo 1 kHz sine reads its peak level in LUFS (the K-weighting gains what the
// sine's RMS and the channel sum lose), within 0.1 LU.
TEST_P(SineLoudness, ReadsItsLevel) {
    const auto [level, lufs] = GetParam();
    const levels::SongLevel result = measure({0, level, 1000.0, 0.0}, 20 * 44100);
    EXPECT_NEAR(result.loudnessLufs, lufs, 0.1);
    EXPECT_NEAR(result.samplePeakDbfs, level, 0.01);
    EXPECT_FALSE(result.silent());
}

INSTANTIATE_TEST_SUITE_P(Tech3341, SineLoudness,
                         testing::Values(LoudnessCase{-23.0, -23.0}, LoudnessCase{-33.0, -33.0}));

// A sine at a quarter of the rate, 45 degrees out of phase with the samples: every sample
// lies 3 dB under the wave's crest, which only the true peak finds. The standard allows
// -0.4 / +0.2 dB.
TEST(TruePeak, FindsTheCrestBetweenSamples) {
    const double crest = -6.0;
    const levels::SongLevel result = measure({0, crest, 44100.0 / 4, 45.0}, 5 * 44100);
    EXPECT_NEAR(result.samplePeakDbfs, crest - 3.01, 0.05);
    EXPECT_GE(result.truePeakDbtp, crest - 0.4);
    EXPECT_LE(result.truePeakDbtp, crest + 0.2);
}

TEST(Silence, HasNoLoudness) {
    const levels::SongLevel result = measure({0, -INFINITY, 1000.0, 0.0}, 5 * 44100);
    EXPECT_TRUE(result.silent());
    EXPECT_TRUE(std::isinf(result.truePeakDbtp));
}

// Quiet runs inside a song, where a deck's music search would stop: 3 s or more with no
// sample reaching -45 dBFS, and neither the lead-in nor the tail. Fed in pieces, as the
// analysis reads a song.
struct Stretch {
    double seconds;
    double levelDbfs;  // -infinity: digital silence
};

struct QuietCase {
    const char* name;
    std::vector<Stretch> song;
    std::vector<levels::QuietRun> runs;
};

void PrintTo(const QuietCase& c, std::ostream* os) {
    *os << c.name;
}

class QuietRuns : public testing::TestWithParam<QuietCase> {};

TEST_P(QuietRuns, AreFoundInsideTheSongOnly) {
    const QuietCase& c = GetParam();
    std::vector<std::int16_t> samples;
    for (const Stretch& s : c.song) {
        const auto frames = std::int64_t(s.seconds * 44100);
        const std::vector<std::int16_t> part = doubles::sineFrames({0, s.levelDbfs, 440.0}, frames);
        samples.insert(samples.end(), part.begin(), part.end());
    }
    levels::LoudnessMeter meter;
    constexpr std::size_t Piece = 1000;
    const std::size_t frames = samples.size() / 2;
    for (std::size_t at = 0; at < frames; at += Piece)
        ASSERT_TRUE(meter.add(samples.data() + 2 * at, std::min(Piece, frames - at)));
    const levels::SongLevel result = meter.result();
    ASSERT_TRUE(result.quietRuns.has_value());
    ASSERT_EQ(result.quietRuns->size(), c.runs.size());
    // The tone's samples next to a zero crossing are quiet too: a run's edges may lie a
    // few samples off the stretch's.
    constexpr std::int64_t Edge = 44100 / 1000;
    for (std::size_t r = 0; r < c.runs.size(); ++r) {
        EXPECT_NEAR(double((*result.quietRuns)[r].startFrame), double(c.runs[r].startFrame), Edge);
        EXPECT_NEAR(double((*result.quietRuns)[r].frames), double(c.runs[r].frames), 2 * Edge);
    }
}

constexpr double Silence = -INFINITY;

INSTANTIATE_TEST_SUITE_P(
    Songs, QuietRuns,
    testing::Values(QuietCase{"AHoleOf3And5TenthsInTheMiddle",
                              {{5, -20}, {3.5, Silence}, {5, -20}},
                              {{5 * 44100, std::int64_t(3.5 * 44100)}}},
                    QuietCase{"AHoleOf2And5Tenths", {{5, -20}, {2.5, Silence}, {5, -20}}, {}},
                    QuietCase{
                        "QuietOnlyAtTheStartAndTheEnd", {{4, Silence}, {5, -20}, {4, Silence}}, {}},
                    QuietCase{"AHoleAtMinus44IsNotQuiet", {{5, -20}, {3.5, -44}, {5, -20}}, {}},
                    QuietCase{"AHoleAtMinus46Is",
                              {{2, -20}, {4, -46}, {5, -20}, {3, Silence}, {1, -20}},
                              {{2 * 44100, 4 * 44100}, {11 * 44100, 3 * 44100}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
