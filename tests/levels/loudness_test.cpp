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

}  // namespace
