// The player's peaks of what is heard: of the frames the output has played out (not of
// those rendered ahead of it), after the gain, silence while held or closed, and nothing
// from a player whose output is not heard.
#include <gtest/gtest.h>

#include <cmath>

#include "doubles/cdaudio_support.h"
#include "doubles/tone_disc.h"
#include "engine/clock_sink.h"
#include "engine/peak_ring.h"
#include "player_rig_support.h"

namespace engine {
namespace {

using namespace cdaudio;
using namespace std::chrono_literals;

double dbfs(double fraction) {
    return 20.0 * std::log10(fraction);
}

constexpr std::int64_t Second = SampleRate;

Frames frameOfSector(std::int32_t sector) {
    return Frames(std::int64_t{sector + PregapSectors} * FramesPerSector);
}

// A quarter of a second of silence, then a tone at -6 dBFS on both channels.
constexpr std::int32_t QuietSectors = 19;

struct QuietThenLoud : ::testing::Test {
    doubles::ToneDisc disc{{{QuietSectors, -INFINITY}, {1000, -6.0}}};
    const Frames first = frameOfSector(0);
    const Frames end = frameOfSector(QuietSectors + 1000);
};

TEST_F(QuietThenLoud, ThePeaksAreOfWhatIsHeardAfterTheGain) {
    engine_test::PlayerRig rig;
    rig.player->start(disc, first, end);
    // The tone is rendered already, not heard yet.
    ASSERT_TRUE(rig.runUntil([&] { return rig.player->streamOpen(); }, 2000));
    rig.run(150);
    ASSERT_GT(rig.output().pulled().count(), QuietSectors * FramesPerSector);
    ASSERT_LT(rig.output().heard().count() + Second / 10, QuietSectors * FramesPerSector);
    std::optional<OutputPeaks> peaks = rig.player->heardPeaks(50ms);
    ASSERT_TRUE(peaks.has_value());
    EXPECT_EQ(peaks->left, 0.0);
    EXPECT_EQ(peaks->right, 0.0);

    rig.run(750);
    peaks = rig.player->heardPeaks(50ms);
    ASSERT_TRUE(peaks.has_value());
    EXPECT_NEAR(dbfs(peaks->left), -6.0, 0.05);
    EXPECT_NEAR(dbfs(peaks->right), -6.0, 0.05);

    rig.player->pause();
    rig.run(20);
    peaks = rig.player->heardPeaks(50ms);
    ASSERT_TRUE(peaks.has_value());
    EXPECT_EQ(peaks->left, 0.0) << "a held stream plays nothing";

    rig.player->stop();
    rig.run(20);
    rig.player->start(disc, frameOfSector(100), end, -6.0);
    ASSERT_TRUE(rig.runUntil([&] { return rig.player->streamOpen(); }, 2000));
    rig.run(500);
    peaks = rig.player->heardPeaks(50ms);
    ASSERT_TRUE(peaks.has_value());
    EXPECT_NEAR(dbfs(peaks->left), -12.0, 0.05);
    EXPECT_NEAR(dbfs(peaks->right), -12.0, 0.05);

    rig.player->stop();
    peaks = rig.player->heardPeaks(50ms);
    ASSERT_TRUE(peaks.has_value());
    EXPECT_EQ(peaks->left, 0.0);
}

TEST(HeardPeaks, NothingFromAPlayerWhoseOutputIsNotHeard) {
    cdaudio_test::ensureCoreApplication();
    auto clock = [] { return std::make_unique<SteadyPlaybackClock>(); };
    EnginePlayer player(std::make_unique<ClockSinkOpener>(clock), clock(), false);
    EXPECT_FALSE(player.heardPeaks(50ms).has_value());
}

// The ring by itself: each channel apart, blocks it no longer holds count as silence, and
// a stream that starts again forgets the one before.
TEST(PeakRing, KeepsEachChannelByBlockAndForgetsAnEarlierStream) {
    PeakRing ring;
    std::vector<std::int16_t> frames(2 * 1000, 0);
    frames[2 * 10] = -16384;     // left, block 0
    frames[2 * 500 + 1] = 8192;  // right, block 1
    ring.note(0, frames.data(), 1000);
    EXPECT_NEAR(ring.over(0, 441).left, 16384 / 32767.0, 1e-9);
    EXPECT_EQ(ring.over(0, 441).right, 0.0);
    EXPECT_NEAR(ring.over(441, 1000).right, 8192 / 32767.0, 1e-9);
    EXPECT_EQ(ring.over(441, 1000).left, 0.0);
    // A block is one unit: any frame of it stands for all of it.
    EXPECT_NEAR(ring.over(440, 442).right, 8192 / 32767.0, 1e-9);

    // Far on: the first blocks are overwritten, and read as silence.
    std::vector<std::int16_t> quiet(2 * PeakRing::BlockFrames, 0);
    for (std::int64_t b = 3; b < std::int64_t(PeakRing::Blocks) + 3; ++b)
        ring.note(b * PeakRing::BlockFrames, quiet.data(), PeakRing::BlockFrames);
    EXPECT_EQ(ring.over(0, 1000).left, 0.0);

    ring.note(0, quiet.data(), PeakRing::BlockFrames);
    EXPECT_EQ(ring.over(0, 5 * PeakRing::BlockFrames).right, 0.0);
}

}  // namespace
}  // namespace engine
