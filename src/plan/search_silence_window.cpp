#include "plan/search_silence_window.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plan {
namespace {

// The tables for 999 songs on the longest tape with twentieths of a second take about
// 36 MB; a silence that would need more goes to the table by count of songs instead.
constexpr std::size_t TableBudgetBytes = std::size_t{48} << 20;

std::int64_t floorDiv(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    if (numerator % denominator != 0 && ((numerator < 0) != (denominator < 0))) {
        quotient -= 1;
    }
    return quotient;
}

}  // namespace

// The silences of all songs may pass the 16-bit range: side A's silence then saturates,
// but only for sets that leave side A no room either way, and side B's free time keeps
// its sign when it saturates, so the range below still tells accepted from rejected.
SilenceWindow::SilenceWindow(const SilenceRule& rule, int capacityA, int capacityB, int total,
                             std::span<const int> lengths)
    : capacityA_(capacityA),
      capacityB_(capacityB),
      total_(total),
      songs_(static_cast<int>(lengths.size())) {
    const double silence = rule.seconds();
    const bool lengthsUsable =
        std::all_of(lengths.begin(), lengths.end(), [](int length) { return length >= 0; });
    if (!lengthsUsable || !std::isfinite(silence) || silence < 0.0 || !rule.isExact()) {
        return;
    }
    useFraction(rule.numerator(), rule.denominator());
    usable_ = SubsetSums::bytesNeeded(songs_, classes_, cap()) <= TableBudgetBytes;
    if (usable_) {
        keepWholeSideA(lengths);
        setBest(std::numeric_limits<std::int16_t>::max());
    }
}

std::int64_t SilenceWindow::cap() const {
    return std::max({std::int64_t{0}, highest_[0], highest_[1]});
}

// Songs weigh denominator x length + numerator. Side B's free time is its capacity minus
// its songs and silences; in weights that is (2 x TiempoCaraB - TiempoTotal - TiempoCaraA)
// + (weight - (n - 1) x numerator) / denominator, rounded.
void SilenceWindow::useFraction(std::int64_t numerator, std::int64_t denominator) {
    scale_ = denominator;
    offset_ = numerator;
    classes_ = scale_ % 2 == 0 ? 2 : 1;
    for (int parity = 0; parity < 2; ++parity) {
        std::int64_t weight = scale_ * (std::int64_t{capacityA_} + 1) + offset_;
        while (freeOnSideA(weight, parity) < 0) {
            --weight;
        }
        highest_[parity] = weight;
    }
    const std::int64_t sideBBase =
        2 * std::int64_t{capacityB_} - std::int64_t{total_} - std::int64_t{capacityA_};
    sideBLowest_ = (songs_ - 1) * offset_ - scale_ * sideBBase - scale_ / 2;
}

// With every song on side A, side B's free time is its whole capacity, not what the
// formula would give; the bound must not lose that candidate.
void SilenceWindow::keepWholeSideA(std::span<const int> lengths) {
    if (capacityB_ < 0 || lengths.empty()) {
        return;
    }
    std::int64_t total = 0;
    for (const int length : lengths) {
        total += weight(length);
    }
    sideBLowest_ = std::min(sideBLowest_, total);
}

// LibreA of every set with this scaled weight whose total length has this parity: the
// weight fixes the silence's fraction, and at a half second the parity decides which
// neighbour is even.
std::int64_t SilenceWindow::freeOnSideA(std::int64_t weight, int parity) const {
    const std::int64_t excess = weight - offset_;
    const std::int64_t quotient = floorDiv(excess, scale_);
    const std::int64_t twiceRemainder = 2 * (excess - quotient * scale_);
    const bool roundsUp =
        twiceRemainder > scale_ || (twiceRemainder == scale_ && ((quotient - parity) & 1) != 0);
    return std::int64_t{capacityA_} - quotient - (roundsUp ? 1 : 0);
}

void SilenceWindow::setBest(int bestFreeA) {
    const std::int64_t mostFreeA = std::int64_t{bestFreeA} - 1;
    for (int parity = 0; parity < 2; ++parity) {
        std::int64_t weight = scale_ * (std::int64_t{capacityA_} - mostFreeA - 2) + offset_;
        while (freeOnSideA(weight, parity) > mostFreeA) {
            ++weight;
        }
        lowest_[parity] = weight;
    }
}

bool SilenceWindow::mayReach(const SubsetSums& sums, int first, std::int64_t placedWeight,
                             int placedParity) const {
    for (int parityClass = 0; parityClass < classes_; ++parityClass) {
        const int parity = classes_ == 2 ? (placedParity ^ parityClass) : 0;
        const std::int64_t low = std::max(lowest_[parity], sideBLowest_) - placedWeight;
        const std::int64_t high = highest_[parity] - placedWeight;
        if (sums.reaches(first, parityClass, low, high)) {
            return true;
        }
    }
    return false;
}

}  // namespace plan
