#include "plan/search_counted_sums.h"

#include <algorithm>
#include <bit>

namespace plan {
namespace {

std::size_t wordsFor(int bits) {
    return static_cast<std::size_t>(bits) / 64 + 1;
}

// The 64 bits of a row starting at bit `start`, which may lie before the row's first bit
// or run past its end; bits outside the row read as 0.
std::uint64_t bitsFrom(const std::uint64_t* row, std::int64_t wordCount, std::int64_t start) {
    const std::int64_t word = start >= 0 ? start / 64 : -((-start + 63) / 64);
    const auto shift = static_cast<unsigned>(start - word * 64);
    const std::uint64_t low =
        word >= 0 && word < wordCount ? row[static_cast<std::size_t>(word)] : 0;
    if (shift == 0) {
        return low;
    }
    const std::uint64_t high =
        word + 1 >= 0 && word + 1 < wordCount ? row[static_cast<std::size_t>(word + 1)] : 0;
    return (low >> shift) | (high << (64 - shift));
}

constexpr std::uint64_t AllBits = ~std::uint64_t{0};

}  // namespace

std::size_t CountedSums::bytesNeeded(std::span<const int> largestSum) {
    std::size_t bytes = 0;
    for (const int sum : largestSum) {
        if (sum < 0) {
            break;
        }
        const std::size_t width = static_cast<std::size_t>(sum) + 1;
        bytes += width * sizeof(std::uint16_t) + wordsFor(sum) * sizeof(std::uint64_t);
    }
    return bytes;
}

// The sets of songs f..n are those of f+1..n with and without song f. Going from the last
// song to the first, a pair of sum and count first made with song f can be made from f
// on and from no later position. A row's bits are the pairs made so far; only the span
// between its smallest and largest sum can change, which keeps rows of equal or similar
// lengths cheap.
CountedSums::CountedSums(std::span<const int> lengths, std::span<const int> largestSum) {
    const int songs = static_cast<int>(lengths.size());
    int counts = std::min(songs, static_cast<int>(largestSum.size()) - 1);
    for (int count = 0; count <= counts; ++count) {
        if (largestSum[static_cast<std::size_t>(count)] < 0) {
            counts = count - 1;
            break;
        }
    }
    if (counts < 0) {
        return;
    }
    rows_.resize(static_cast<std::size_t>(counts) + 1);
    std::size_t total = 0;
    for (int count = 0; count <= counts; ++count) {
        Row& row = rows_[static_cast<std::size_t>(count)];
        row.offset = total;
        row.width = largestSum[static_cast<std::size_t>(count)] + 1;
        total += static_cast<std::size_t>(row.width);
    }
    latest_.assign(total, 0);
    std::vector<std::vector<std::uint64_t>> bits(rows_.size());
    // Words of a row with every bit set never change again; each row keeps one run of
    // them (where its sums are dense) that updates step over.
    std::vector<int> fullFrom(rows_.size(), 0);
    std::vector<int> fullTo(rows_.size(), -1);
    for (std::size_t count = 0; count < rows_.size(); ++count) {
        bits[count].assign(wordsFor(rows_[count].width - 1), 0);
    }
    bits[0][0] = 1;
    latest_[0] = static_cast<std::uint16_t>(songs + 1);
    rows_[0].lowest = 0;
    rows_[0].highest = 0;

    for (int first = songs; first >= 1; --first) {
        const int length = lengths[static_cast<std::size_t>(first - 1)];
        for (int count = std::min(counts, songs - first + 1); count >= 1; --count) {
            const auto index = static_cast<std::size_t>(count);
            const Row& source = rows_[index - 1];
            Row& target = rows_[index];
            if (source.highest < source.lowest) {
                continue;
            }
            const int low = source.lowest + length;
            const int high = std::min(source.highest + length, target.width - 1);
            if (low > high) {
                continue;
            }
            std::uint64_t* targetBits = bits[index].data();
            const std::uint64_t* sourceBits = bits[index - 1].data();
            const auto sourceWords = static_cast<std::int64_t>(bits[index - 1].size());
            const int lastWord = high / 64;
            for (int word = low / 64; word <= lastWord; ++word) {
                if (word == fullFrom[index] && fullFrom[index] <= fullTo[index]) {
                    word = fullTo[index];
                    continue;
                }
                std::uint64_t fresh =
                    bitsFrom(sourceBits, sourceWords, std::int64_t{word} * 64 - length) &
                    ~targetBits[static_cast<std::size_t>(word)];
                if (word == lastWord && (high & 63) != 63) {
                    fresh &= (std::uint64_t{1} << ((high & 63) + 1)) - 1;
                }
                if (fresh == 0) {
                    continue;
                }
                targetBits[static_cast<std::size_t>(word)] |= fresh;
                const int lowestFresh = word * 64 + std::countr_zero(fresh);
                const int highestFresh = word * 64 + 63 - std::countl_zero(fresh);
                if (target.highest < target.lowest) {
                    target.lowest = lowestFresh;
                    target.highest = highestFresh;
                } else {
                    target.lowest = std::min(target.lowest, lowestFresh);
                    target.highest = std::max(target.highest, highestFresh);
                }
                while (fresh != 0) {
                    const int sum = word * 64 + std::countr_zero(fresh);
                    latest_[target.offset + static_cast<std::size_t>(sum)] =
                        static_cast<std::uint16_t>(first);
                    fresh &= fresh - 1;
                }
                if (targetBits[static_cast<std::size_t>(word)] == AllBits &&
                    fullFrom[index] > fullTo[index]) {
                    fullFrom[index] = word;
                    fullTo[index] = word;
                }
            }
            if (fullFrom[index] <= fullTo[index]) {
                const int wordCount = static_cast<int>(bits[index].size());
                while (fullFrom[index] > 0 &&
                       targetBits[static_cast<std::size_t>(fullFrom[index] - 1)] == AllBits) {
                    --fullFrom[index];
                }
                while (fullTo[index] + 1 < wordCount &&
                       targetBits[static_cast<std::size_t>(fullTo[index] + 1)] == AllBits) {
                    ++fullTo[index];
                }
            }
        }
    }
}

bool CountedSums::reaches(int first, int count, int low, int high) const {
    if (count < 0 || count > largestCount()) {
        return false;
    }
    const Row& row = rows_[static_cast<std::size_t>(count)];
    low = std::max(low, row.lowest);
    high = std::min(high, row.highest);
    if (low > high) {
        return false;
    }
    const std::uint16_t* latest = latest_.data() + row.offset;
    const auto wanted = static_cast<std::uint16_t>(first);
    for (int sum = low; sum <= high; ++sum) {
        if (latest[sum] >= wanted) {
            return true;
        }
    }
    return false;
}

}  // namespace plan
