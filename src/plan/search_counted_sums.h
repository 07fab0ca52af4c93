#pragma once
// Which sums the songs from a given position to the last one can make with exactly a
// given number of songs, for every such position at once. With silences between songs a
// side's time depends on how many songs it holds as well as on their total length, so
// the search needs both to know whether a branch can still hold an accepted candidate.
//
// A set of songs m..n is also a set of songs m'..n for every m' <= m, so each pair of
// sum and count needs only the last position from which it can be made: one 16-bit
// entry per pair, instead of a table per position.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace plan {

class CountedSums {
  public:
    // lengths[k] is the length of song k + 1 (never negative). Sets of more than
    // largestCount songs are not kept, nor sets of `count` songs that sum above
    // largestSum[count].
    CountedSums(std::span<const int> lengths, std::span<const int> largestSum);

    int largestCount() const { return static_cast<int>(rows_.size()) - 1; }
    // Whether some set of exactly `count` of the songs first..n sums to a value in
    // low..high. Count 0 is the empty set, which sums to 0.
    bool reaches(int first, int count, int low, int high) const;

    // What the table takes for these limits, so that a caller can keep within a budget.
    static std::size_t bytesNeeded(std::span<const int> largestSum);

  private:
    struct Row {
        std::size_t offset = 0;  // where the row starts in latest_
        int width = 0;           // sums 0..width - 1
        int lowest = 0;          // the smallest and largest sum made at all, for quick
        int highest = -1;        // answers outside them
    };

    std::vector<Row> rows_;
    // latest_[row offset + sum]: the last song position from which that sum can be made
    // with the row's count of songs; 0 when it cannot be made at all.
    std::vector<std::uint16_t> latest_;
};

}  // namespace plan
