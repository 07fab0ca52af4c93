/*
 * Answers whether some songs from a position onward can total a weight within a range. The
 * constructor reduces weights and cap to a common unit, then build() fills latest_ with a bitset
 * subset-sum pass, and buildBlocks() lays maxima over it, so it has to run second. reaches() turns
 * its range into the same units and compares those maxima with the asked position, reading single
 * totals only in the blocks at the two ends.
 */
#include "plan/search_reachable_sums.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace plan {
namespace {

constexpr std::uint64_t AllBits = ~std::uint64_t{0};
constexpr std::int64_t BlockTotals = 64;
// 2^26 totals (a side of over 10 days in frames) take 128 MB; no tape comes near.
constexpr std::int64_t LargestCap = std::int64_t{1} << 26;

// Division in C++ truncates towards zero, so a negative inexact quotient needs one less: -7 / 2
// gives -3, corrected to -4. The denominator must be positive, which unit_ is.
std::int64_t floorDiv(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0) quotient -= 1;
    return quotient;
}

std::int64_t ceilDiv(std::int64_t numerator, std::int64_t denominator) {
    return -floorDiv(-numerator, denominator);
}

}  // namespace

ReachableSums::ReachableSums(std::span<const std::int64_t> weights, std::int64_t cap)
    : songs_(static_cast<int>(weights.size())) {
    // Positions up to songs_ + 1 are stored in 16 bits, so 65534 songs are the most that fit.
    if (std::any_of(weights.begin(), weights.end(), [](std::int64_t w) { return w < 0; }) ||
        songs_ >= 0xFFFF) {
        return;
    }
    // gcd(0, w) is w, so 0 is a neutral start; it stays 0 when there are no songs or all weigh
    // nothing, and 1 then avoids dividing by zero.
    std::int64_t unit = 0;
    for (const std::int64_t weight : weights) unit = std::gcd(unit, weight);
    unit_ = unit > 0 ? unit : 1;
    // Every total is a multiple of the unit, so rounding down loses none: weights 150 and 225 give
    // unit 75, and a cap of 1000 becomes 13.
    cap_ = std::max<std::int64_t>(floorDiv(cap, unit_), 0);
    if (cap_ >= LargestCap) return;
    usable_ = true;
    build(weights);
    buildBlocks();
}

// Songs are added from the last to the first, so a total takes the position of the first
// song (counting from the end) with which it can be made. Words already full gain
// nothing and are left out of every later pass.
void ReachableSums::build(std::span<const std::int64_t> weights) {
    latest_.assign(static_cast<std::size_t>(cap_) + 1, 0);
    latest_[0] = static_cast<std::uint16_t>(songs_ + 1);
    const std::size_t words = static_cast<std::size_t>(cap_ / 64) + 1;
    // Keeps only the totals up to cap_ in the last word: for a cap of 70, bits 0 to 6 stand for 64
    // to 70.
    const std::uint64_t lastMask = AllBits >> (63 - static_cast<unsigned>(cap_ & 63));
    std::vector<std::uint64_t> reach(words, 0);
    reach[0] = 1;
    std::vector<std::size_t> open{0};  // words not yet full, ascending
    std::size_t topWord = 0;
    std::int64_t largest = 0;
    const auto full = [&](std::size_t word) {
        return reach[word] == (word + 1 == words ? lastMask : AllBits);
    };
    for (int position = songs_; position >= 1; --position) {
        const std::int64_t weight = weights[static_cast<std::size_t>(position - 1)] / unit_;
        // A weightless song makes no new total, and one above the cap is in no total that is kept.
        if (weight == 0 || weight > cap_) continue;
        largest = std::min(cap_, largest + weight);
        for (std::size_t word = topWord + 1; word <= static_cast<std::size_t>(largest / 64);
             ++word) {
            open.push_back(word);
        }
        topWord = std::max(topWord, static_cast<std::size_t>(largest / 64));
        const auto wordShift = static_cast<std::size_t>(weight / 64);
        const auto bitShift = static_cast<unsigned>(weight % 64);
        // Downwards, so that every word read still holds the totals without this song.
        for (std::size_t index = open.size(); index-- > 0;) {
            const std::size_t word = open[index];
            // The list is ascending and walked backwards, so all remaining words lie below the
            // shift too.
            if (word < wordShift) break;
            const std::size_t source = word - wordShift;
            std::uint64_t shifted = reach[source] << bitShift;
            // A shifted word draws on two source words: weight 70 moves by one word and 6 bits, so
            // word 2 also takes the top 6 bits of word 0. Without the bitShift test a shift by 64
            // would be undefined.
            if (bitShift != 0 && source > 0) shifted |= reach[source - 1] >> (64 - bitShift);
            // Positions only fall, so the first one written for a total is the latest; totals
            // already made must not be overwritten.
            std::uint64_t added = shifted & ~reach[word];
            // Bits past the cap would index beyond the end of latest_.
            if (word + 1 == words) added &= lastMask;
            if (added == 0) continue;
            reach[word] |= added;
            const std::int64_t base = static_cast<std::int64_t>(word) * 64;
            while (added != 0) {
                const int bit = std::countr_zero(added);
                latest_[static_cast<std::size_t>(base + bit)] =
                    static_cast<std::uint16_t>(position);
                added &= added - 1;
            }
        }
        open.erase(std::remove_if(open.begin(), open.end(), full), open.end());
    }
}

void ReachableSums::buildBlocks() {
    const auto count = static_cast<std::size_t>(cap_ / BlockTotals) + 1;
    std::vector<std::uint16_t> first(count, 0);
    for (std::size_t total = 0; total < latest_.size(); ++total) {
        std::uint16_t& block = first[total / BlockTotals];
        block = std::max(block, latest_[total]);
    }
    blocks_.push_back(std::move(first));
    // Only windows that fit entirely are kept: 5 blocks give levels of 5, 4 and 2 entries.
    for (std::size_t span = 2; span <= count; span *= 2) {
        const std::vector<std::uint16_t>& below = blocks_.back();
        std::vector<std::uint16_t> level(count - span + 1);
        for (std::size_t block = 0; block < level.size(); ++block) {
            level[block] = std::max(below[block], below[block + span / 2]);
        }
        blocks_.push_back(std::move(level));
    }
}

// Two windows of the largest fitting power of two cover the range, and their overlap does not
// affect a maximum. Blocks 3 to 8 use level 2, from blocks 3 and 5. firstBlock must not exceed
// lastBlock.
std::uint16_t ReachableSums::blockRangeMax(std::size_t firstBlock, std::size_t lastBlock) const {
    const auto level = static_cast<std::size_t>(std::bit_width(lastBlock - firstBlock + 1) - 1);
    const std::vector<std::uint16_t>& row = blocks_[level];
    return std::max(row[firstBlock], row[lastBlock + 1 - (std::size_t{1} << level)]);
}

bool ReachableSums::scan(std::int64_t low, std::int64_t high, std::uint16_t first) const {
    for (auto total = static_cast<std::size_t>(low); total <= static_cast<std::size_t>(high);
         ++total) {
        if (latest_[total] >= first) return true;
    }
    return false;
}

bool ReachableSums::reaches(int first, std::int64_t low, std::int64_t high) const {
    if (!usable_) return true;
    // Both ends round inwards: with unit 75, 100..140 becomes 2..1, which is empty.
    const std::int64_t lowUnits = std::max<std::int64_t>(ceilDiv(low, unit_), 0);
    const std::int64_t highUnits = std::min(floorDiv(high, unit_), cap_);
    if (lowUnits > highUnits) return false;
    // At least 1, so that the 0 of an unreachable total never passes; at most songs_ + 1, where
    // only the empty total remains.
    const auto need = static_cast<std::uint16_t>(std::clamp(first, 1, songs_ + 1));
    const auto lowBlock = static_cast<std::size_t>(lowUnits / BlockTotals);
    const auto highBlock = static_cast<std::size_t>(highUnits / BlockTotals);
    if (lowBlock == highBlock) {
        return blocks_[0][lowBlock] >= need && scan(lowUnits, highUnits, need);
    }
    // Blocks strictly between the ends lie wholly in the range, so their maximum settles it
    // without a scan. For 50..200 these are blocks 1 and 2, leaving 50..63 and 192..200 to scan.
    if (highBlock > lowBlock + 1 && blockRangeMax(lowBlock + 1, highBlock - 1) >= need) {
        return true;
    }
    const std::int64_t lowEnd = static_cast<std::int64_t>(lowBlock + 1) * BlockTotals - 1;
    const std::int64_t highStart = static_cast<std::int64_t>(highBlock) * BlockTotals;
    return (blocks_[0][lowBlock] >= need && scan(lowUnits, lowEnd, need)) ||
           (blocks_[0][highBlock] >= need && scan(highStart, highUnits, need));
}

}  // namespace plan
