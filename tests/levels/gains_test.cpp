// The gains of a tape planned from measured songs: the default target serves the songs that
// hold most of the playing time, a song whose peak forbids the target is held at the ceiling
// and named, a song left out keeps 0 dB, a target typed by hand is followed, and with
// matching off every gain is exactly 0 dB.
#include "levels/gains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "levels/song_levels.h"

namespace {

struct Song {
    double lufs;
    double peakDbtp;
    int seconds;
};

struct PlanCase {
    const char* name;
    std::vector<Song> songs;
    std::set<int> leftOut;
    std::optional<double> typed;
    bool matching;
    double target;                 // the target the tape gets
    double defaultTarget;          // the one it gets when none is typed
    std::vector<double> gains;     // by song, in order
    std::vector<int> peakLimited;  // the songs named as held by their peak
    int peakBoundSong;             // the song that would have set the old target
};

// A list of songs of one disc, measured.
struct Tape {
    catalogue::ProgramState state;
    levels::SongLevels known;

    explicit Tape(const PlanCase& c) {
        state.NumCds = 1;
        state.DuracionCd(1) = 123456;
        std::map<int, levels::SongLevel> levels;
        std::int32_t at = 2000;
        for (const Song& s : c.songs) {
            state.NumCanciones = static_cast<std::int16_t>(state.NumCanciones + 1);
            catalogue::Cancion& song = state.Canciones(state.NumCanciones);
            song.NumCd = 1;
            song.Pista = state.NumCanciones;
            song.PosicionMs = at;
            song.LongitudMs = s.seconds * 1000;
            song.Segundos = static_cast<std::int16_t>(s.seconds);
            at += song.LongitudMs;
            levels[state.NumCanciones] = {s.lufs, s.peakDbtp, s.peakDbtp};
        }
        known.take(state, levels);
        for (const int song : c.leftOut) levels::setLeftOut(state, song, true);
        state.objetivoLufs = c.typed;
        state.igualarVolumen = c.matching;
    }
};

class TapeGains : public testing::TestWithParam<PlanCase> {};

TEST_P(TapeGains, EachSongReachesTheTargetOrIsHeldByItsPeak) {
    const PlanCase& c = GetParam();
    const Tape tape(c);
    const auto plan = tape.known.gains(tape.state);
    ASSERT_TRUE(plan.has_value());
    EXPECT_NEAR(plan->targetLufs, c.target, 1e-9);
    EXPECT_NEAR(plan->defaultTargetLufs, c.defaultTarget, 1e-9);
    EXPECT_EQ(plan->typed, c.typed.has_value());
    EXPECT_EQ(plan->peakLimited, c.peakLimited);
    EXPECT_EQ(plan->peakBoundSong, c.peakBoundSong);
    double highest = -INFINITY;
    for (std::size_t i = 0; i < c.songs.size(); ++i) {
        const int song = static_cast<int>(i) + 1;
        SCOPED_TRACE(song);
        const double gain = tape.known.playGainDb(tape.state, song);
        if (!c.matching) {
            EXPECT_EQ(gain, 0.0);  // exactly: the gain stage then passes the samples untouched
            EXPECT_FALSE(std::signbit(gain));
        } else {
            EXPECT_NEAR(gain, c.gains[i], 1e-9);
        }
        highest = std::max(highest, c.songs[i].peakDbtp + gain);
        if (!c.matching || c.leftOut.contains(song)) continue;
        // No peak over the planned ceiling, no song over the target.
        EXPECT_LE(c.songs[i].peakDbtp + gain, levels::PlannedCeilingDbtp + 1e-9);
        EXPECT_LE(c.songs[i].lufs + gain, c.target + 1e-9);
        if (!plan->limited(song)) {
            EXPECT_NEAR(c.songs[i].lufs + gain, c.target, 0.01);
        }
    }
    // The tone stands at the tape's highest peak as it is played.
    EXPECT_NEAR(tape.known.toneLevelDbfs(tape.state), std::min(highest, 0.0), 1e-9);
    const QString tip = tape.known.tip(tape.state, c.peakLimited.empty() ? 1 : c.peakLimited[0]);
    if (!c.peakLimited.empty()) {
        EXPECT_TRUE(tip.contains(QStringLiteral("limitada por su pico"))) << tip.toStdString();
    }
    for (const int song : c.leftOut)
        EXPECT_TRUE(tape.known.tip(tape.state, song).contains(QStringLiteral("no se iguala")));
}

// Three loud songs of a modern master, 200 s each, that can be made as loud as -9.2, -8.7 and
// -9.3 LUFS before their peaks reach the ceiling, and a quiet song of 30 s from an old disc
// with one clipped drum hit. The old target, where every song reaches it, would be the
// peaky song's -20.7 LUFS.
const std::vector<Song> LoudWithOnePeaky = {
    {-12.0, -4.0, 200}, {-11.0, -3.5, 200}, {-12.5, -4.4, 200}, {-20.0, -0.5, 30}};
// Five dynamic songs whose reaches (loudness plus the room under the ceiling) lie at
// -14, -15, -16, -17 and -25 LUFS; the first four hold 420 of the 460 s.
const std::vector<Song> AllDynamic = {{-20.0, -7.2, 100},
                                      {-20.0, -6.2, 100},
                                      {-20.0, -5.2, 100},
                                      {-18.0, -2.2, 120},
                                      {-26.0, -2.2, 40}};

INSTANTIATE_TEST_SUITE_P(
    Tapes, TapeGains,
    testing::Values(
        // The loud songs reach -9.3 (the quietest reach among them); the peaky one is held
        // at the ceiling, 11.4 dB below, and named.
        PlanCase{"OnePeakyAmongLoud",
                 LoudWithOnePeaky,
                 {},
                 {},
                 true,
                 -9.3,
                 -9.3,
                 {2.7, 1.7, 3.2, -0.7},
                 {4},
                 4},
        // Most of the time reaches -17: the default falls that far, and no further.
        PlanCase{"AllDynamic",
                 AllDynamic,
                 {},
                 {},
                 true,
                 -17.0,
                 -17.0,
                 {3.0, 3.0, 3.0, 1.0, 1.0},
                 {5},
                 5},
        // A loud song left out keeps 0 dB and its peak; the rest as before.
        PlanCase{"ALoudSongLeftOut",
                 LoudWithOnePeaky,
                 {2},
                 {},
                 true,
                 -9.3,
                 -9.3,
                 {2.7, 0.0, 3.2, -0.7},
                 {4},
                 4},
        // The peaky song left out keeps 0 dB; the quietest reach left sets the old target.
        PlanCase{"ThePeakySongLeftOut",
                 LoudWithOnePeaky,
                 {4},
                 {},
                 true,
                 -9.3,
                 -9.3,
                 {2.7, 1.7, 3.2, 0.0},
                 {},
                 3},
        // A target typed by hand: the loud songs are cut to it, the peaky one stays held.
        PlanCase{"ATypedTarget",
                 LoudWithOnePeaky,
                 {},
                 -14.0,
                 true,
                 -14.0,
                 -9.3,
                 {-2.0, -3.0, -1.5, -0.7},
                 {4},
                 4},
        // Typed above what the loud songs reach: they are held too, and named.
        PlanCase{"ATypedTargetTooLoud",
                 LoudWithOnePeaky,
                 {},
                 -8.0,
                 true,
                 -8.0,
                 -9.3,
                 {2.8, 2.3, 3.2, -0.7},
                 {1, 2, 3, 4},
                 4},
        // Matching off: every gain exactly 0 dB, the tone at the songs' own highest peak.
        PlanCase{"MatchingOff", LoudWithOnePeaky, {2}, -14.0, false, -14.0, -9.3, {}, {4}, 4}),
    [](const testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

// A tape of silence, or of songs all left out, has no target; each song keeps 0 dB.
TEST(TapeGainsNone, NothingToMatchGivesNoTarget) {
    const std::map<int, levels::SongLevel> silent = {{1, {-INFINITY, -INFINITY, -INFINITY}}};
    const levels::GainPlan none = levels::planGains(silent);
    EXPECT_FALSE(none.any);
    EXPECT_EQ(none.gainDb.at(1), 0.0);
    levels::GainChoice out;
    out.leftOut = {1, 2};
    const std::map<int, levels::SongLevel> two = {{1, {-12.0, -3.0, -3.0}},
                                                  {2, {-20.0, -9.0, -9.0}}};
    const levels::GainPlan left = levels::planGains(two, out);
    EXPECT_FALSE(left.any);
    EXPECT_EQ(left.gainDb, (std::map<int, double>{{1, 0.0}, {2, 0.0}}));
    EXPECT_EQ(left.leftOut, (std::set<int>{1, 2}));
}

}  // namespace
