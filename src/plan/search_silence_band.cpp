#include "plan/search_silence_band.h"

#include <algorithm>
#include <cmath>

#include "plan/plan_search.h"

namespace plan {
namespace {

// 999 songs on the longest tape the window accepts take about 15 MB; a table is never
// allowed to grow past this, whatever the side's capacity.
constexpr std::size_t TableBudgetBytes = std::size_t{80} << 20;

}  // namespace

SilenceBand::SilenceBand(const SilenceRule& rule, int capacityA, int capacityB, int total,
                         std::span<const int> lengths)
    : capacityA_(capacityA), songs_(static_cast<int>(lengths.size())) {
    const double silence = rule.seconds();
    const bool lengthsUsable =
        std::all_of(lengths.begin(), lengths.end(), [](int length) { return length >= 0; });
    // A negative silence would let side A take more as it takes more songs; the ranges
    // below assume the opposite.
    if (!lengthsUsable || !std::isfinite(silence) || silence < 0.0) {
        return;
    }
    const auto count = static_cast<std::size_t>(songs_) + 1;
    highest_.assign(count, -1);
    lowestForB_.assign(count, 0);
    silenceOnA_.assign(count, 0);
    lowest_.assign(count, 0);
    for (int songs = 1; songs <= songs_; ++songs) {
        const auto index = static_cast<std::size_t>(songs);
        silenceOnA_[index] = rule.silenceOnSideA(songs);
        const int highest = std::min(capacityA_, capacityA_ - silenceOnA_[index]);
        highest_[index] = highest;
        // Side B's free time only grows with the length placed on side A.
        int low = 0;
        int high = highest + 1;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (rule.freeOnSideB(songs_, songs, capacityB, total, capacityA_ - middle) >= 0) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        lowestForB_[index] = low;
    }
    // The songs still to come add to the songs placed, so with j of them their sum is at
    // most what j songs alone may take on side A; the silence only ever lowers that.
    std::vector<int> largestSum(count, -1);
    largestSum[0] = 0;
    for (std::size_t songs = 1; songs < count; ++songs) {
        largestSum[songs] = highest_[songs];
    }
    if (CountedSums::bytesNeeded(largestSum) > TableBudgetBytes) {
        return;
    }
    sums_.emplace(lengths, largestSum);
    setBest(NoPlan);
}

void SilenceBand::setBest(int bestFreeA) {
    for (std::size_t songs = 1; songs < lowest_.size(); ++songs) {
        // LibreA = capacity - length - silence must stay below the best.
        const int belowBest = capacityA_ - silenceOnA_[songs] - bestFreeA + 1;
        lowest_[songs] = std::max({lowestForB_[songs], belowBest, 0});
    }
}

bool SilenceBand::mayReach(int first, int placedSeconds, int placedSongs) const {
    if (!sums_) {
        return true;
    }
    const int largest = std::min(sums_->largestCount(), songs_ - first + 1);
    // The empty set alone is no candidate.
    for (int more = placedSongs == 0 ? 1 : 0; more <= largest; ++more) {
        const auto songs = static_cast<std::size_t>(placedSongs) + static_cast<std::size_t>(more);
        if (songs >= highest_.size()) {
            break;
        }
        const int high = highest_[songs] - placedSeconds;
        // More songs only take more silence.
        if (high < 0) {
            break;
        }
        const int low = std::max(lowest_[songs] - placedSeconds, 0);
        if (low <= high && sums_->reaches(first, more, low, high)) {
            return true;
        }
    }
    return false;
}

}  // namespace plan
