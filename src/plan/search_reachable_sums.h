#pragma once
// Which totals the songs from a given position to the last one can make, for every such
// position at once. The search asks it whether some set of the songs still to come could
// bring a candidate into the range where it would be accepted; a "no" lets it skip the
// whole branch without changing what it finds.
//
// A set of songs m..n is also a set of songs m'..n for every m' <= m, so each total needs
// only the last position from which it can be made: one 16-bit entry per total, instead
// of a table per position. Totals count in the greatest common divisor of the weights
// (songs of whole seconds weigh multiples of 75 frames), and are found with a bitset in
// which only the words not yet full are worked on, so that the dense middle of the
// totals of many songs costs nothing once it has filled.

#include <cstdint>
#include <span>
#include <vector>

namespace plan {

class ReachableSums {
  public:
    // weights[k] is the weight of song k + 1 (never negative). Totals above cap are never
    // asked for and are not kept.
    ReachableSums(std::span<const std::int64_t> weights, std::int64_t cap);

    // False when the weights cannot be used (a negative one, a table past the budget);
    // reaches() then answers true.
    bool usable() const { return usable_; }

    // Whether some subset of the songs first..n (the empty one among them) has a total
    // weight in low..high.
    bool reaches(int first, std::int64_t low, std::int64_t high) const;

  private:
    void build(std::span<const std::int64_t> weights);
    void buildBlocks();
    std::uint16_t blockRangeMax(std::size_t firstBlock, std::size_t lastBlock) const;
    bool scan(std::int64_t low, std::int64_t high, std::uint16_t first) const;

    bool usable_ = false;
    int songs_ = 0;
    std::int64_t unit_ = 1;
    std::int64_t cap_ = 0;  // in units
    // latest_[total]: the last song position from which the total can be made; 0 when it
    // cannot be made at all (the empty total is made from past the last song).
    std::vector<std::uint16_t> latest_;
    // blocks_[level][b]: the largest entry of latest_ over 2^level blocks of 64 totals
    // from block b on.
    std::vector<std::vector<std::uint16_t>> blocks_;
};

}  // namespace plan
