#pragma once
// Where a candidate of the search with silences must lie to be accepted, as a range of a
// weight that adds up over its songs. With a whole number G of seconds of silence, k
// songs take their lengths plus (k - 1) x G on side A, so each song weighs its length
// plus G and side A holds a set exactly when the weights fit into the capacity plus G;
// side B's condition is a lower bound on the same weight. A silence that is a small
// fraction p/s is scaled by s, and the parity of the set's total length settles how a
// half second rounds, so the range stays exact. Any other silence is left to the table
// by count of songs (search_silence_band.h), which costs more to build.

#include <cstdint>
#include <span>

#include "plan/search_silence_rule.h"
#include "plan/search_subset_sums.h"

namespace plan {

class SilenceWindow {
  public:
    // lengths[k] is the length of song k + 1.
    SilenceWindow(const SilenceRule& rule, int capacityA, int capacityB, int total,
                  std::span<const int> lengths);

    // False when the silence is no small fraction or the tables would be too large.
    bool usable() const { return usable_; }
    int classes() const { return classes_; }
    // A song weighs scale x length + offset.
    std::int64_t scale() const { return scale_; }
    std::int64_t offset() const { return offset_; }
    std::int64_t weight(int length) const { return scale_ * length + offset_; }
    std::int64_t cap() const;

    // The best free time on side A so far (32767 before the first acceptance): only a
    // candidate below it can be accepted.
    void setBest(int bestFreeA);

    // Whether some subset of the songs first..n added to songs already placed (their
    // weight and the parity of their total length) could give an accepted candidate.
    bool mayReach(const SubsetSums& sums, int first, std::int64_t placedWeight,
                  int placedParity) const;

  private:
    void useFraction(std::int64_t numerator, std::int64_t denominator);
    void keepWholeSideA(std::span<const int> lengths);
    std::int64_t freeOnSideA(std::int64_t weight, int parity) const;

    int capacityA_;
    int capacityB_;
    int total_;
    int songs_;
    bool usable_ = false;
    int classes_ = 1;
    std::int64_t scale_ = 1;
    std::int64_t offset_ = 0;
    std::int64_t sideBLowest_ = 0;
    std::int64_t highest_[2] = {0, 0};
    std::int64_t lowest_[2] = {0, 0};
};

}  // namespace plan
