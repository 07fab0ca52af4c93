// The disc check and the positioning on the first planned song.
#include <gtest/gtest.h>

#include <limits>

#include "recording/plan_position.h"
#include "recording/recording_support.h"

namespace {

using doubles::FakeDisc;
using recording_support::Planned;
using recording_support::RecordingHarness;

class PlanPositionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h.setUpPlan({FakeDisc::fromSeconds({100, 200, 150}), FakeDisc::fromSeconds({120, 90})},
                    {{2, 1}, {1, 2}, {1, 1}}, 2);
    }
    bool check() {
        bool correcto = false;
        h.position().CompruebaCd(correcto);
        return correcto;
    }
    RecordingHarness h;
};

TEST_F(PlanPositionTest, NoDiscFailsForEveryImportedDisc) {
    h.cd.takeOut();
    for (int position : {1, 2}) {
        h.state().CancionActual = static_cast<std::int16_t>(position);
        EXPECT_FALSE(check()) << "position " << position;
    }
}

TEST_F(PlanPositionTest, DiscOfTheCurrentSongPassesWhateverTrackWasLeftSelected) {
    h.state().CancionActual = 2;  // a song of CD 1
    h.insertDisc(1);
    for (int track : {1, 3, 0}) {
        h.cd.setTrack(track);
        h.cd.setTimeFormat(cdaudio::format::Msf);  // as an import leaves it
        EXPECT_TRUE(check()) << "track " << track;
        EXPECT_EQ(h.cd.timeFormat(), cdaudio::format::Milliseconds);
    }
    h.insertDisc(2);
    EXPECT_FALSE(check());
}

TEST_F(PlanPositionTest, NoCurrentSongChecksTheFirstPlannedSong) {
    h.state().CancionActual = 0;
    h.insertDisc(2);
    EXPECT_TRUE(check());
    h.insertDisc(1);
    EXPECT_FALSE(check());
}

TEST_F(PlanPositionTest, DiscsOfTheSameTotalLengthPassEachOthersCheck) {
    h.state().CancionActual = 3;  // CD 1: 450 seconds in all
    h.cd.insert(FakeDisc::fromSeconds({300, 150}));
    EXPECT_TRUE(check());
}

TEST(PlanPositionFirstSong, PositionsExactlyTheFirstPlannedRangeTrimsIncluded) {
    RecordingHarness h;
    h.setUpPlan({FakeDisc::fromSeconds({100, 200, 150})}, {{1, 2}, {1, 1}}, 1, 5000);
    h.state().CancionActual = 2;
    h.cd.setFrom(1);
    h.cd.setTo(2);
    h.position().PreparaPrimera();
    const auto [from, to] = h.rangeOf(1, 2);
    EXPECT_EQ(h.state().CancionActual, 1);
    EXPECT_EQ(h.cd.from(), from + 5000);
    EXPECT_EQ(h.cd.to(), to);
}

// Track lengths no CD has, as a broken image may report them: the sums stop at the
// largest millisecond count instead of overflowing, the disc is still recognised, and
// the play range ends there.
TEST(AbsurdDisc, SumsAndRangesSaturate) {
    constexpr std::int32_t Largest = std::numeric_limits<std::int32_t>::max();
    FakeDisc absurd;
    absurd.tracks = {{2000, 2'000'000'000, 0, 1, 0}, {2'000'002'000, 2'000'000'000, 0, 1, 0}};
    {
        support::MainWindowHarness imported;
        imported.importDisc(absurd);
        ASSERT_EQ(imported.state().NumCanciones, 2);
        EXPECT_EQ(imported.state().DuracionCd(1), Largest);
    }
    RecordingHarness h;
    h.setUpPlan({absurd}, {{1, 1}, {1, 2}}, 1);
    h.insertDisc(1);
    bool correcto = false;
    h.position().CompruebaCd(correcto);
    EXPECT_TRUE(correcto);
    h.cd.insert(FakeDisc::fromSeconds({100}));
    h.position().CompruebaCd(correcto);
    EXPECT_FALSE(correcto);
    h.state().CancionActual = 2;
    h.position().positionCurrent();
    EXPECT_EQ(h.cd.from(), 2'000'002'000);
    EXPECT_EQ(h.cd.to(), Largest);
}

}  // namespace
