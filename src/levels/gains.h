#pragma once
// The gains that bring every song of a tape to one loudness. The target is the highest
// loudness at which no song's true peak passes the ceiling once its gain is applied: the
// song whose peak lies nearest its loudness sets it. Gains are whole hundredths of a dB,
// rounded down so that no peak passes the ceiling; a song already at the target gets
// exactly 0 dB and so passes untouched. A silent song gets no gain.

#include <map>

#include "levels/loudness.h"

namespace levels {

inline constexpr double PeakCeilingDbtp = -1.0;
// True-peak meters differ by their oversampling filters (the standard allows a reading up
// to 0.2 dB over the peak): the gains are planned that far under the ceiling, so that no
// meter on the deck's side reads a peak over it.
inline constexpr double MeterMarginDb = 0.2;
inline constexpr double PlannedCeilingDbtp = PeakCeilingDbtp - MeterMarginDb;

struct GainPlan {
    bool any = false;  // false: no song with sound, no target
    double targetLufs = 0.0;
    std::map<int, double> gainDb;  // by song index
    double largestCutDb = 0.0;     // the most negative gain (0 when none is cut)
    double largestBoostDb = 0.0;   // the largest positive gain (0 when none is raised)
};

GainPlan planGains(const std::map<int, SongLevel>& levels, double ceilingDbtp = PlannedCeilingDbtp);

// The highest true peak of the tape: of the songs as they are, or after their gains.
// -infinity for a tape of silence.
double highestPeakDbtp(const std::map<int, SongLevel>& levels, const GainPlan* gains);

}  // namespace levels
