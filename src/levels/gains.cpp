#include "levels/gains.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace levels {

namespace {
double hundredthsDown(double db) {
    return std::floor(db * 100.0 + 1e-9) / 100.0;
}
}  // namespace

GainPlan planGains(const std::map<int, SongLevel>& levels, double ceilingDbtp) {
    GainPlan plan;
    double target = std::numeric_limits<double>::infinity();
    for (const auto& [song, level] : levels) {
        if (level.silent()) continue;
        target = std::min(target, level.loudnessLufs + ceilingDbtp - level.truePeakDbtp);
        plan.any = true;
    }
    if (!plan.any) {
        for (const auto& entry : levels) plan.gainDb[entry.first] = 0.0;
        return plan;
    }
    plan.targetLufs = target;
    for (const auto& [song, level] : levels) {
        const double gain = level.silent() ? 0.0 : hundredthsDown(target - level.loudnessLufs);
        plan.gainDb[song] = gain == 0.0 ? 0.0 : gain;  // no -0
        plan.largestCutDb = std::min(plan.largestCutDb, gain);
        plan.largestBoostDb = std::max(plan.largestBoostDb, gain);
    }
    return plan;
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
