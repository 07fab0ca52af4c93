#pragma once
// The best free time on side A that any split allows, found with no search at all: the
// sums that sets of exactly k songs can make, as one bitset per k, and the free-time
// rules evaluated for each. A search over all sets that is not stopped early must end on
// this value; the benchmark also times it beside the search.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "catalogue/time_values.h"

namespace plan {

struct SplitSides {
    std::vector<int> lengths;
    int capacityA = 0;
    int capacityB = 0;
    int total = 0;
};

constexpr int NoSplit = 32767;

// Sums of exactly k of the songs, k = 0..n, up to the capacity; rows grow only over the
// span their sums can reach.
inline std::vector<std::vector<std::uint64_t>> sumsByCount(const std::vector<int>& lengths,
                                                           int capacity) {
    const std::size_t words = static_cast<std::size_t>(std::max(capacity, 0)) / 64 + 1;
    std::vector<std::vector<std::uint64_t>> rows(lengths.size() + 1,
                                                 std::vector<std::uint64_t>(words, 0));
    rows[0][0] = 1;
    std::size_t used = 0;
    for (const int length : lengths) {
        const auto wordShift = static_cast<std::size_t>(length) / 64;
        const auto bitShift = static_cast<unsigned>(length % 64);
        for (std::size_t count = used + 1; count >= 1; --count) {
            const std::vector<std::uint64_t>& from = rows[count - 1];
            std::vector<std::uint64_t>& to = rows[count];
            for (std::size_t word = words; word-- > wordShift;) {
                std::uint64_t shifted = from[word - wordShift] << bitShift;
                if (bitShift != 0 && word > wordShift) {
                    shifted |= from[word - wordShift - 1] >> (64 - bitShift);
                }
                to[word] |= shifted;
            }
        }
        ++used;
    }
    for (std::vector<std::uint64_t>& row : rows) {
        const int extra = static_cast<int>(words) * 64 - 1 - std::max(capacity, 0);
        row.back() &= ~std::uint64_t{0} >> extra;
    }
    return rows;
}

inline bool hasSum(const std::vector<std::uint64_t>& row, int sum) {
    return (row[static_cast<std::size_t>(sum) / 64] >> (sum % 64) & 1) != 0;
}

// With silence: the least LibreA of a nonempty set that fits, with LibreA >= 0 and
// LibreB >= 0, written as the rules read. NoSplit when no set qualifies.
inline int bestFreeAWithSilence(const SplitSides& sides, double silence) {
    if (sides.capacityA < 0) {
        return NoSplit;
    }
    const int n = static_cast<int>(sides.lengths.size());
    const auto rows = sumsByCount(sides.lengths, sides.capacityA);
    int best = NoSplit;
    for (int k = 1; k <= n; ++k) {
        const int silenceA = catalogue::roundHalfEven16((k - 1) * silence);
        for (int sum = 0; sum <= sides.capacityA; ++sum) {
            if (!hasSum(rows[static_cast<std::size_t>(k)], sum)) {
                continue;
            }
            const int restante = sides.capacityA - sum;
            const int freeA = restante - silenceA;
            int freeB = sides.capacityB;
            if (k != n) {
                freeB = catalogue::roundHalfEven16(
                    sides.capacityB -
                    (sides.total - (sides.capacityB - (n - k - 1) * silence - restante)));
            }
            if (freeA >= 0 && freeB >= 0) {
                best = std::min(best, freeA);
            }
        }
    }
    return best;
}

// Without silence: the least Restante of a set that fits and leaves side B room; such a
// set is always one to which no further song fits.
inline int bestFreeAWithoutSilence(const SplitSides& sides) {
    if (sides.capacityA < 0) {
        return NoSplit;
    }
    const std::size_t words = static_cast<std::size_t>(sides.capacityA) / 64 + 1;
    std::vector<std::uint64_t> sums(words, 0);
    sums[0] = 1;
    for (const int length : sides.lengths) {
        const auto wordShift = static_cast<std::size_t>(length) / 64;
        const auto bitShift = static_cast<unsigned>(length % 64);
        for (std::size_t word = words; word-- > wordShift;) {
            std::uint64_t shifted = sums[word - wordShift] << bitShift;
            if (bitShift != 0 && word > wordShift) {
                shifted |= sums[word - wordShift - 1] >> (64 - bitShift);
            }
            sums[word] |= shifted;
        }
    }
    for (int sum = sides.capacityA; sum >= 1; --sum) {
        if (hasSum(sums, sum)) {
            const int restante = sides.capacityA - sum;
            const int freeB = sides.capacityB - (sides.total - (sides.capacityB - restante));
            return freeB >= 0 ? restante : NoSplit;
        }
    }
    return NoSplit;
}

}  // namespace plan
