#pragma once
// Where a candidate of the search with silences must lie to be accepted. For a fixed
// number k of songs on side A, the free time on side A falls and side B's free time
// rises as the songs' total length grows, so the lengths that are accepted form one
// range per k. The ranges are found with the very rule the search evaluates candidates
// with, whatever the silence (a whole number, a fraction or any other value), so a branch
// is cut only where none of its candidates would pass that rule.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "plan/search_counted_sums.h"
#include "plan/search_silence_rule.h"

namespace plan {

class SilenceBand {
  public:
    // lengths[k] is the length of song k + 1.
    SilenceBand(const SilenceRule& rule, int capacityA, int capacityB, int total,
                std::span<const int> lengths);

    // False when the ranges cannot be relied on (a negative length or silence, a table
    // over the budget); the search then prunes nothing.
    bool usable() const { return sums_.has_value(); }

    // The best free time on side A so far (32767 before the first acceptance): only a
    // candidate below it can be accepted.
    void setBest(int bestFreeA);

    // Whether the songs placed (their total length and number) together with some set of
    // the songs first..n, the empty set among them, would be accepted.
    bool mayReach(int first, int placedSeconds, int placedSongs) const;

  private:
    int capacityA_;
    int songs_;
    // For k songs: the largest total length that leaves side A room (LibreA >= 0), the
    // smallest that leaves side B room (LibreB >= 0), and the smallest that leaves side A
    // less free time than the best so far.
    std::vector<int> highest_;
    std::vector<int> lowestForB_;
    std::vector<int> silenceOnA_;
    std::vector<int> lowest_;
    std::optional<CountedSums> sums_;
};

}  // namespace plan
