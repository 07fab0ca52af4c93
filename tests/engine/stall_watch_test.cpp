// The stall watch alone, on readings made up by hand: an output that plays, stands still,
// drifts, counts in steps or counts a block at once, read every few milliseconds.
#include "engine/stall_watch.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace engine {
namespace {

using cdaudio::SampleRate;
using Hole = StallWatch::Hole;

// A stretch of what the output does, a millisecond at a time.
struct Stretch {
    enum Kind { Play, Stand } kind;
    std::int64_t ms;
    // The output says it broke off as the stretch begins (SinkEvent::Underflow or
    // Suspended): the player notes the break and reads the count at once.
    bool told = false;
};

struct WatchCase {
    const char* name;
    std::vector<Stretch> stretches;
    std::int64_t everyMs = 10;       // a reading this often
    std::int64_t stepFrames = 0;     // the count is reported in steps of this many frames
    std::int64_t blockAtOnceMs = 0;  // after standing, the count jumps by this much
    double driftPpm = 0;             // the output's clock runs this much fast (negative: slow)
    std::optional<Hole::Kind> hole;  // none: no hole is ever reported
    std::int64_t holeMs = 0;
    std::int64_t toleranceMs = 0;
};

struct Outcome {
    std::optional<Hole> hole;
    std::int64_t atMs = -1;          // when the hole was reported
    std::int64_t standFrom = -1;     // the count as the last stand began
    std::int64_t readingsAfter = 0;  // readings made after the hole, all nullopt
    bool watchingAfterHole = true;
};

// Plays the stretches into a watch started at 0 with nothing heard, reading as a player
// would, and keeps going a little after a hole to see the watch has stopped.
Outcome runWatch(const WatchCase& c) {
    StallWatch watch;
    watch.start(0, Frames(0));
    Outcome outcome;
    double played = 0;  // frames the output has played
    bool standing = false;
    std::int64_t nowMs = 0;
    const auto reported = [&] {
        auto count = static_cast<std::int64_t>(played);
        if (c.stepFrames > 0) count -= count % c.stepFrames;
        return Frames(count);
    };
    const auto read = [&] {
        const auto hole = watch.note(nowMs * 1000, reported());
        if (outcome.hole) {
            EXPECT_FALSE(hole.has_value()) << "a second hole at " << nowMs << " ms";
            ++outcome.readingsAfter;
        } else if (hole) {
            outcome.hole = hole;
            outcome.atMs = nowMs;
            outcome.watchingAfterHole = watch.watching();
        }
    };
    for (const Stretch& s : c.stretches) {
        const bool stand = s.kind == Stretch::Stand;
        if (stand && !standing) outcome.standFrom = reported().count();
        if (!stand && standing) played += double(c.blockAtOnceMs) * SampleRate / 1000.0;
        standing = stand;
        if (s.told) {
            watch.noteBreak();
            read();
        }
        for (std::int64_t i = 0; i < s.ms; ++i) {
            ++nowMs;
            if (!stand) played += SampleRate / 1000.0 * (1.0 + c.driftPpm / 1e6);
            if (nowMs % c.everyMs == 0) read();
        }
    }
    return outcome;
}

void PrintTo(const WatchCase& c, std::ostream* out) {
    *out << c.name;
}

class StallWatchTest : public ::testing::TestWithParam<WatchCase> {};

TEST_P(StallWatchTest, ReportsTheHoleTheReadingsShow) {
    const WatchCase& c = GetParam();
    const Outcome outcome = runWatch(c);
    if (!c.hole) {
        EXPECT_FALSE(outcome.hole.has_value())
            << "a hole of " << outcome.hole->ms << " ms at " << outcome.atMs << " ms";
        return;
    }
    ASSERT_TRUE(outcome.hole.has_value()) << "no hole";
    EXPECT_EQ(outcome.hole->kind, *c.hole);
    EXPECT_NEAR(double(outcome.hole->ms), double(c.holeMs), double(c.toleranceMs));
    EXPECT_FALSE(outcome.watchingAfterHole) << "the watch goes on after its hole";
    if (*c.hole == Hole::Kind::NeverStarted) {
        EXPECT_EQ(outcome.hole->at, Frames(0));
    } else {
        // Where the output stopped, to within a reading (and a step of the count).
        const std::int64_t slack = c.everyMs * SampleRate / 1000 + c.stepFrames;
        EXPECT_LE(outcome.hole->at.count(), outcome.standFrom);
        EXPECT_GE(outcome.hole->at.count(), outcome.standFrom - slack);
    }
}

using S = Stretch;
constexpr auto Stood = Hole::Kind::Stood;
constexpr auto NeverStarted = Hole::Kind::NeverStarted;
constexpr std::int64_t Bound = StallWatch::BoundMs;
constexpr std::int64_t Limit = StallWatch::LimitMs;

// A run in which no hole may be reported.
WatchCase Quiet(const char* name, std::vector<Stretch> stretches, std::int64_t everyMs = 10,
                std::int64_t stepFrames = 0, std::int64_t blockAtOnceMs = 0, double driftPpm = 0) {
    return {name,     std::move(stretches), everyMs, stepFrames, blockAtOnceMs,
            driftPpm, std::nullopt,         0,       0};
}
// A run with one hole of about holeMs.
WatchCase Holed(const char* name, std::vector<Stretch> stretches, std::int64_t everyMs,
                std::int64_t stepFrames, std::int64_t blockAtOnceMs, double driftPpm,
                Hole::Kind kind, std::int64_t holeMs, std::int64_t toleranceMs) {
    return {name,   std::move(stretches), everyMs, stepFrames, blockAtOnceMs, driftPpm, kind,
            holeMs, toleranceMs};
}

INSTANTIATE_TEST_SUITE_P(
    Readings, StallWatchTest,
    ::testing::Values(
        Quiet("steadyPlay", {{S::Play, 20000}}),
        Quiet("steadyPlayReadRarely", {{S::Play, 20000}}, 100),
        Quiet("standUnderTheBound", {{S::Play, 1000}, {S::Stand, 50}, {S::Play, 2000}}),
        Quiet("standAtTheBound", {{S::Play, 1000}, {S::Stand, Bound}, {S::Play, 2000}}),
        Holed("standOverTheBound", {{S::Play, 1000}, {S::Stand, Bound + 10}, {S::Play, 2000}}, 10,
              0, 0, 0, Stood, Bound + 10, 1),
        Holed("standOfASecond", {{S::Play, 1000}, {S::Stand, 1000}, {S::Play, 2000}}, 10, 0, 0, 0,
              Stood, 1000, 1),
        Holed("standOfASecondReadRarely", {{S::Play, 1000}, {S::Stand, 1000}, {S::Play, 2000}}, 100,
              0, 0, 0, Stood, 1000, 1),
        // Short stands far apart are no hole; in one window, their lag adds up to one.
        Quiet("shortStandsApart", {{S::Play, 1000},
                                   {S::Stand, 60},
                                   {S::Play, 2500},
                                   {S::Stand, 60},
                                   {S::Play, 2500},
                                   {S::Stand, 60},
                                   {S::Play, 2500}}),
        Holed("shortStandsInOneWindow",
              {{S::Play, 1000}, {S::Stand, 60}, {S::Play, 300}, {S::Stand, 60}, {S::Play, 2000}},
              10, 0, 0, 0, Stood, 120, 1),
        Holed("neverMovesAgain", {{S::Play, 1000}, {S::Stand, Limit + 500}}, 10, 0, 0, 0, Stood,
              Limit, 10),
        // Before the count has settled only an output that stops for good is caught; the
        // lag it had grown by then is not counted in (up to SettleMs).
        Holed("neverMovesAgainEarly", {{S::Play, 100}, {S::Stand, Limit + 500}}, 10, 0, 0, 0, Stood,
              Limit, StallWatch::SettleMs),
        Holed("neverStarts", {{S::Stand, Limit + 500}}, 10, 0, 0, 0, NeverStarted, Limit, 0),
        // A server that takes its time to fill its buffer is no hole.
        Quiet("startsLate", {{S::Stand, Limit - 500}, {S::Play, 5000}}),
        // A break the output tells is measured from the last reading that moved, however
        // the count shows it.
        Holed("toldBreakHiddenByABlock", {{S::Play, 1000}, {S::Stand, 200, true}, {S::Play, 2000}},
              100, 0, 200, 0, Stood, 200, 100),
        // Told between two readings, as a player reading every 100 ms hears of it.
        Holed("toldBreakBetweenReadings", {{S::Play, 1050}, {S::Stand, 120, true}, {S::Play, 2000}},
              100, 0, 0, 0, Stood, 120, 1),
        // Told before the count has settled, when a stand is not inferred yet.
        Holed("toldBreakEarly", {{S::Play, 105}, {S::Stand, 200, true}, {S::Play, 2000}}, 10, 0, 0,
              0, Stood, 200, 10),
        Holed("toldBreakOverTheBound", {{S::Play, 1000}, {S::Stand, 150, true}, {S::Play, 2000}},
              10, 0, 0, 0, Stood, 150, 10),
        Quiet("toldBreakUnderTheBound", {{S::Play, 1000}, {S::Stand, 30, true}, {S::Play, 2000}}),
        // A clock 0.5 % apart from the output's gains or loses 10 ms in the window.
        Quiet("slowOutputClock", {{S::Play, 60000}}, 10, 0, 0, -5000),
        Quiet("fastOutputClock", {{S::Play, 60000}}, 10, 0, 0, 5000),
        // A block counted at once as the output moves again does not shorten the hole.
        Holed("blockAtOnceAfterAStand", {{S::Play, 1000}, {S::Stand, 300}, {S::Play, 2000}}, 10, 0,
              250, 0, Stood, 300, 1),
        Quiet("blockAtOnceAfterAShortStand", {{S::Play, 1000}, {S::Stand, 50}, {S::Play, 2000}}, 10,
              0, 40),
        // Counts in steps of 1024 frames (23 ms) are no hole; a stand among them is as
        // long as it is, to within a step.
        Quiet("countInSteps", {{S::Play, 20000}}, 5, 1024),
        Quiet("countInStepsStandUnderTheBound", {{S::Play, 1000}, {S::Stand, 40}, {S::Play, 2000}},
              5, 1024),
        Holed("countInStepsStandOverTheBound", {{S::Play, 1000}, {S::Stand, 400}, {S::Play, 2000}},
              5, 1024, 0, 0, Stood, 400, 24)),
    [](const auto& info) { return std::string(info.param.name); });

// A stopped watch reads nothing; a new start() forgets the run before it.
TEST(StallWatch, StopsAndStartsAfresh) {
    // The count of an output that plays from startMs on, at the clock's rate.
    const auto playing = [](std::int64_t startMs, std::int64_t ms, std::int64_t base) {
        return Frames(base + (ms - startMs) * SampleRate / 1000);
    };
    StallWatch watch;
    EXPECT_FALSE(watch.note(0, Frames(0)).has_value()) << "watching before a start";
    watch.start(0, Frames(0));
    for (std::int64_t ms = 1; ms <= 1000; ++ms)
        ASSERT_FALSE(watch.note(ms * 1000, playing(0, ms, 0)).has_value());
    watch.stop();
    EXPECT_FALSE(watch.watching());
    // A pause: the count stands for ten seconds, unwatched.
    const Frames paused = playing(0, 1000, 0);
    EXPECT_FALSE(watch.note(11'000'000, paused).has_value());
    watch.start(11'000'000, paused);
    for (std::int64_t ms = 11001; ms <= 14000; ++ms) {
        ASSERT_FALSE(watch.note(ms * 1000, playing(11000, ms, paused.count())).has_value())
            << "at " << ms << " ms";
    }
    // And a stand after it is measured against the new run alone.
    const Frames stood = playing(11000, 14000, paused.count());
    std::optional<Hole> hole;
    for (std::int64_t ms = 14001; ms <= 14500 && !hole; ++ms) {
        hole = watch.note(ms * 1000, ms <= 14200 ? stood : playing(14200, ms, stood.count()));
    }
    ASSERT_TRUE(hole.has_value());
    EXPECT_NEAR(double(hole->ms), 200.0, 1.0);
    EXPECT_EQ(hole->at, stood);
}

}  // namespace
}  // namespace engine
