// The player that only keeps time, on a clock that moves only when the test moves it.
#include "cdaudio/clock_player.h"

#include <gtest/gtest.h>

#include "doubles/cdaudio_support.h"
#include "doubles/manual_playback_clock.h"

namespace {

using namespace cdaudio;

class TimeKeeping : public ::testing::Test {
  protected:
    TimeKeeping() {
        auto owned = std::make_unique<doubles::ManualPlaybackClock>();
        clock = owned.get();
        player = std::make_unique<ClockPlayer>(std::move(owned));
        QObject::connect(player.get(), &PcmPlayer::finished,
                         [this](bool ok, const QString&) { ends.push_back(ok); });
    }

    std::unique_ptr<SyntheticDisc> disc = cdaudio_test::sampleDisc();
    doubles::ManualPlaybackClock* clock;
    std::unique_ptr<ClockPlayer> player;
    std::vector<bool> ends;
};

TEST_F(TimeKeeping, EndsWhenTheRangesTimeHasPassed) {
    clock->advance(12345);
    player->start(*disc, Frames(1000),
                  Frames(1000 + 2 * SampleRate + 1));  // 2 s and one frame: 2001 ms
    clock->advance(2000);
    EXPECT_TRUE(ends.empty());
    EXPECT_TRUE(player->playing());
    EXPECT_EQ(player->playedFrames(), Frames(2 * SampleRate));
    clock->advance(1);
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_FALSE(player->playing());
    clock->advance(10000);
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(TimeKeeping, PausesHoldTheTime) {
    player->start(*disc, Frames::zero(), Frames(SampleRate));
    clock->advance(400);
    player->pause();
    clock->advance(60000);
    EXPECT_TRUE(ends.empty());
    EXPECT_TRUE(player->paused());
    EXPECT_EQ(player->playedFrames(), Frames(400 * SampleRate / 1000));
    player->resume();
    clock->advance(599);
    player->pause();
    player->resume();
    EXPECT_TRUE(ends.empty());
    clock->advance(1);
    EXPECT_EQ(ends, std::vector<bool>{true});
}

TEST_F(TimeKeeping, AStoppedPlayNeverEnds) {
    player->start(*disc, Frames::zero(), Frames(SampleRate));
    clock->advance(500);
    player->stop();
    clock->advance(5000);
    EXPECT_TRUE(ends.empty());
    EXPECT_FALSE(player->playing());

    player->start(*disc, Frames::zero(), Frames(SampleRate / 2));
    clock->advance(500);
    EXPECT_EQ(ends, std::vector<bool>{true}) << "a new play after a stop runs from its start";
}

}  // namespace
