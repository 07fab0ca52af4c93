#include "levels/gains.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace levels {

namespace {
double hundredthsDown(double db) {
    return std::floor(db * 100.0 + 1e-9) / 100.0;
}

// A song counts as reaching the target when its gain falls short by less than the gains'
// own step.
constexpr double ReachTolerance = 0.005;
}  // namespace

double reachLufs(const SongLevel& level, double ceilingDbtp) {
    return level.loudnessLufs + ceilingDbtp - level.truePeakDbtp;
}

GainPlan planGains(const std::map<int, SongLevel>& levels, const GainChoice& choice,
                   double ceilingDbtp) {
    GainPlan plan;
    // The songs that take part, by how loud each can be made.
    std::vector<std::pair<double, double>> reaches;  // reach, seconds
    double total = 0.0;
    plan.peakBoundTargetLufs = std::numeric_limits<double>::infinity();
    for (const auto& [song, level] : levels) {
        plan.gainDb[song] = 0.0;
        if (choice.leftOut.contains(song)) {
            plan.leftOut.insert(song);
            continue;
        }
        if (level.silent()) continue;
        const double reach = reachLufs(level, ceilingDbtp);
        const auto length = choice.seconds.find(song);
        const double seconds = length == choice.seconds.end() ? 1.0 : std::max(length->second, 0.0);
        reaches.emplace_back(reach, seconds);
        total += seconds;
        if (reach < plan.peakBoundTargetLufs) {
            plan.peakBoundTargetLufs = reach;
            plan.peakBoundSong = song;
        }
    }
    if (reaches.empty()) {
        plan.peakBoundTargetLufs = 0.0;
        return plan;
    }
    plan.any = true;
    // The loudest target that songs holding the share of the time reach: down the songs
    // from the one that can be made loudest, until their time makes up the share.
    std::sort(reaches.begin(), reaches.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    double held = 0.0;
    plan.defaultTargetLufs = reaches.back().first;
    for (const auto& [reach, seconds] : reaches) {
        held += seconds;
        if (held >= ReachingShare * total - 1e-9) {
            plan.defaultTargetLufs = reach;
            break;
        }
    }
    plan.typed = choice.targetLufs.has_value() && std::isfinite(*choice.targetLufs);
    plan.targetLufs = plan.typed ? *choice.targetLufs : plan.defaultTargetLufs;

    for (const auto& [song, level] : levels) {
        if (level.silent() || plan.leftOut.contains(song)) continue;
        const double reach = reachLufs(level, ceilingDbtp);
        const double wanted = plan.targetLufs - level.loudnessLufs;
        const double peakRoom = ceilingDbtp - level.truePeakDbtp;
        const double gain = hundredthsDown(std::min(wanted, peakRoom));
        plan.gainDb[song] = gain == 0.0 ? 0.0 : gain;  // no -0
        plan.largestCutDb = std::min(plan.largestCutDb, gain);
        plan.largestBoostDb = std::max(plan.largestBoostDb, gain);
        if (reach < plan.targetLufs - ReachTolerance) {
            plan.peakLimited.push_back(song);
            plan.belowDb[song] = plan.targetLufs - reach;
        }
    }
    return plan;
}

GainPlan planGains(const std::map<int, SongLevel>& levels, double ceilingDbtp) {
    return planGains(levels, GainChoice{}, ceilingDbtp);
}

double highestPeakDbtp(const std::map<int, SongLevel>& levels, const GainPlan* gains) {
    double peak = -std::numeric_limits<double>::infinity();
    for (const auto& [song, level] : levels) {
        double gain = 0.0;
        if (gains != nullptr) {
            const auto found = gains->gainDb.find(song);
            if (found != gains->gainDb.end()) gain = found->second;
        }
        peak = std::max(peak, level.truePeakDbtp + gain);
    }
    return peak;
}

}  // namespace levels
