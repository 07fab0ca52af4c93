#include "plan/search_silence_window.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plan {
namespace {

// The tables for 999 songs on the longest tape with tenths of a second take about 18 MB;
// a larger need gets the cheaper, wider range of whole seconds instead.
constexpr std::size_t tableBudgetBytes = std::size_t{48} << 20;
// Beyond this the silence on side A would saturate its 16-bit field and the ranges below
// would no longer describe it.
constexpr double largestTotalSilence = 32000.0;
// The largest denominator of the fraction that stands in for a silence.
constexpr std::int64_t largestDenominator = 20;

std::int64_t floorDiv(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    if (numerator % denominator != 0 && ((numerator < 0) != (denominator < 0))) {
        quotient -= 1;
    }
    return quotient;
}

}  // namespace

SilenceWindow::SilenceWindow(const SilenceRule& rule, int capacityA, int capacityB, int total,
                             std::span<const int> lengths)
    : capacityA_(capacityA),
      capacityB_(capacityB),
      total_(total),
      songs_(static_cast<int>(lengths.size())) {
    const double silence = rule.seconds();
    const bool lengthsUsable =
        std::all_of(lengths.begin(), lengths.end(), [](int length) { return length >= 0; });
    if (!lengthsUsable || !std::isfinite(silence) || silence < 0.0 ||
        (songs_ - 1) * silence > largestTotalSilence) {
        return;
    }
    if (rule.isExact()) {
        useFraction(rule.numerator(), rule.denominator(), 0);
    } else {
        std::int64_t bestDenominator = 1;
        double bestError = std::numeric_limits<double>::max();
        for (std::int64_t denominator = 1; denominator <= largestDenominator; ++denominator) {
            const double scaled = silence * static_cast<double>(denominator);
            const double error =
                std::fabs(scaled - std::nearbyint(scaled)) / static_cast<double>(denominator);
            if (error < bestError) {
                bestError = error;
                bestDenominator = denominator;
            }
        }
        const auto numerator = static_cast<std::int64_t>(
            std::nearbyint(silence * static_cast<double>(bestDenominator)));
        useFraction(numerator, bestDenominator, slackFor(silence, numerator, bestDenominator));
    }
    if (SubsetSums::bytesNeeded(songs_, classes_, cap()) > tableBudgetBytes && scale_ > 1) {
        const auto whole = static_cast<std::int64_t>(std::nearbyint(silence));
        useFraction(whole, 1, slackFor(silence, whole, 1));
    }
    usable_ = SubsetSums::bytesNeeded(songs_, classes_, cap()) <= tableBudgetBytes;
    if (usable_) {
        keepWholeSideA(lengths);
        setBest(std::numeric_limits<std::int16_t>::max());
    }
}

// Two roundings of values that differ by at most e differ by at most floor(e) + 1.
std::int64_t SilenceWindow::slackFor(double silence, std::int64_t numerator,
                                     std::int64_t denominator) const {
    const double error =
        std::fabs(silence - static_cast<double>(numerator) / static_cast<double>(denominator));
    return static_cast<std::int64_t>(std::floor(std::max(songs_ - 1, 0) * error + 1.0e-6)) + 1;
}

std::int64_t SilenceWindow::cap() const {
    return std::max({std::int64_t{0}, highest_[0], highest_[1]});
}

// Songs weigh denominator x length + numerator. Side B's free time is its capacity minus
// its songs and silences; in weights that is (2 x TiempoCaraB - TiempoTotal - TiempoCaraA)
// + (weight - (n - 1) x numerator) / denominator, rounded.
void SilenceWindow::useFraction(std::int64_t numerator, std::int64_t denominator,
                                std::int64_t slack) {
    scale_ = denominator;
    offset_ = numerator;
    slack_ = slack;
    exact_ = slack == 0;
    classes_ = scale_ % 2 == 0 ? 2 : 1;
    for (int parity = 0; parity < 2; ++parity) {
        std::int64_t weight = scale_ * (std::int64_t{capacityA_} + slack_ + 1) + offset_;
        while (freeOnSideA(weight, parity) < -slack_) {
            --weight;
        }
        highest_[parity] = weight;
    }
    const std::int64_t sideBBase =
        2 * std::int64_t{capacityB_} - std::int64_t{total_} - std::int64_t{capacityA_};
    sideBLowest_ = (songs_ - 1) * offset_ - scale_ * sideBBase - scale_ * (2 * slack_ + 1) / 2;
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
    const std::int64_t mostFreeA = std::int64_t{bestFreeA} - 1 + slack_;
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
