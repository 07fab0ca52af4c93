#pragma once
// The gains that bring the songs of a tape to one loudness, the target. Each song gets the
// gain that brings it to the target, unless its true peak would then pass the ceiling:
// such a song gets the largest gain that keeps its peak there, and stays below the target
// ("limitada por su pico"). The default target is the loudest that the songs holding at
// least 90 % of the tape's playing time reach, so one peaky song does not quieten the
// rest; the user may type another. Gains are whole hundredths of a dB, rounded down so
// that no peak passes the ceiling; a song already at the target gets exactly 0 dB and so
// passes untouched. A silent song, and a song the user leaves out, gets no gain.

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "levels/loudness.h"

namespace levels {

inline constexpr double PeakCeilingDbtp = -1.0;
// True-peak meters differ by their oversampling filters (the standard allows a reading up
// to 0.2 dB over the peak): the gains are planned that far under the ceiling, so that no
// meter on the deck's side reads a peak over it.
inline constexpr double MeterMarginDb = 0.2;
inline constexpr double PlannedCeilingDbtp = PeakCeilingDbtp - MeterMarginDb;
// The share of the tape's playing time that must reach the default target.
inline constexpr double ReachingShare = 0.9;

// What the user chose, and what the default target weighs the songs by.
struct GainChoice {
    std::map<int, double> seconds;     // each song's length; a song not in it counts as 1 s
    std::set<int> leftOut;             // "No igualar esta canción": these keep 0 dB
    std::optional<double> targetLufs;  // typed by hand; empty: the default target
};

struct GainPlan {
    bool any = false;  // false: no song to match (all silent or left out), no target
    double targetLufs = 0.0;
    double defaultTargetLufs = 0.0;  // the target the tape gets when none is typed
    bool typed = false;              // the target was typed by hand
    std::map<int, double> gainDb;    // by song index, every song of the levels
    double largestCutDb = 0.0;       // the most negative gain (0 when none is cut)
    double largestBoostDb = 0.0;     // the largest positive gain (0 when none is raised)
    // The songs whose peak keeps them below the target, in song order, and by how much.
    std::vector<int> peakLimited;
    std::map<int, double> belowDb;
    // The target as it used to be, the highest at which every song reaches it, and the
    // song whose peak set it (0 without one).
    double peakBoundTargetLufs = 0.0;
    int peakBoundSong = 0;
    std::set<int> leftOut;  // the songs left out that are among the levels

    bool limited(int song) const { return belowDb.contains(song); }
};

GainPlan planGains(const std::map<int, SongLevel>& levels, const GainChoice& choice,
                   double ceilingDbtp = PlannedCeilingDbtp);
// Every song weighed alike, none left out, the default target.
GainPlan planGains(const std::map<int, SongLevel>& levels, double ceilingDbtp = PlannedCeilingDbtp);

// The loudest a song can be made without its true peak passing the ceiling.
double reachLufs(const SongLevel& level, double ceilingDbtp = PlannedCeilingDbtp);

// The highest true peak of the tape: of the songs as they are, or after their gains.
// -infinity for a tape of silence.
double highestPeakDbtp(const std::map<int, SongLevel>& levels, const GainPlan* gains);

}  // namespace levels
