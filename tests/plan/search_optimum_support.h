#pragma once
// The best free time on side A that any split allows, found with no search at all: the
// totals that sets of songs can make, as one bitset, and the free-time rules evaluated
// for each. A search over all sets that is not stopped early must end on this value; the
// benchmark also times it beside the search. Every time is in frames.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace plan {

struct SplitSides {
    std::vector<std::int64_t> lengths;
    std::int64_t capacityA = 0;
    std::int64_t capacityB = 0;
    std::int64_t total = 0;
};

constexpr std::int64_t NoSplit = std::int64_t{1} << 62;

// Totals of sets of the weights up to the capacity, one bit each.
inline std::vector<std::uint64_t> reachableTotals(const std::vector<std::int64_t>& weights,
                                                  std::int64_t capacity) {
    const std::size_t words =
        static_cast<std::size_t>(std::max<std::int64_t>(capacity, 0)) / 64 + 1;
    std::vector<std::uint64_t> sums(words, 0);
    sums[0] = 1;
    for (const std::int64_t weight : weights) {
        const auto wordShift = static_cast<std::size_t>(weight) / 64;
        const auto bitShift = static_cast<unsigned>(weight % 64);
        for (std::size_t word = words; word-- > wordShift;) {
            std::uint64_t shifted = sums[word - wordShift] << bitShift;
            if (bitShift != 0 && word > wordShift) {
                shifted |= sums[word - wordShift - 1] >> (64 - bitShift);
            }
            sums[word] |= shifted;
        }
    }
    return sums;
}

inline bool hasTotal(const std::vector<std::uint64_t>& sums, std::int64_t total) {
    return (sums[static_cast<std::size_t>(total) / 64] >> (total % 64) & 1) != 0;
}

// With a silence of G frames (G > 0): each song weighs its length plus G, so k songs of
// weight W take W - G on side A, and side B's songs the rest of all weights less its own
// G. NoSplit when no nonempty set qualifies.
inline std::int64_t bestFreeAWithSilence(const SplitSides& sides, std::int64_t silence) {
    if (sides.capacityA < 0) {
        return NoSplit;
    }
    std::vector<std::int64_t> weights;
    std::int64_t allWeights = 0;
    for (const std::int64_t length : sides.lengths) {
        weights.push_back(length + silence);
        allWeights += length + silence;
    }
    const std::int64_t capacity = sides.capacityA + silence;
    const auto sums = reachableTotals(weights, capacity);
    std::int64_t best = NoSplit;
    for (std::int64_t weight = 1; weight <= capacity; ++weight) {
        if (!hasTotal(sums, weight)) {
            continue;
        }
        const std::int64_t freeA = capacity - weight;
        // Only the set of every song weighs them all; side B is then empty.
        const std::int64_t freeB = weight == allWeights
                                       ? sides.capacityB
                                       : sides.capacityB + silence - (allWeights - weight);
        if (freeB >= 0) {
            best = std::min(best, freeA);
        }
    }
    return best;
}

// Without silence: the least Restante of a set that fits and leaves side B room; such a
// set is always one to which no further song fits.
inline std::int64_t bestFreeAWithoutSilence(const SplitSides& sides) {
    if (sides.capacityA < 0) {
        return NoSplit;
    }
    const auto sums = reachableTotals(sides.lengths, sides.capacityA);
    for (std::int64_t total = sides.capacityA; total >= 1; --total) {
        if (hasTotal(sums, total)) {
            const std::int64_t freeB = sides.capacityB - (sides.total - total);
            return freeB >= 0 ? sides.capacityA - total : NoSplit;
        }
    }
    return NoSplit;
}

}  // namespace plan
