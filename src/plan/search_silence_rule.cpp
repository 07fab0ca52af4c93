/*
 * Works out the silence on side A and the free time on side B in whole seconds. A silence
 * recognised as a small fraction is computed in integers, so ties round to even without
 * floating-point error; other values go through doubles. Exact results are clamped to 16 bits.
 */
#include "plan/search_silence_rule.h"

#include <cmath>
#include <limits>

#include "catalogue/time_values.h"

namespace plan {
namespace {

// Up to this denominator a typed silence is recognised as a fraction; the text box holds
// two characters, so tenths are the finest a user can type.
constexpr std::int64_t LargestDenominator = 20;
constexpr double LargestExactSeconds = 1.0e6;
constexpr double FractionTolerance = 1.0e-9;

}  // namespace

// Needs a positive denominator. Division truncates towards zero, so a negative remainder is first
// shifted to make the quotient a floor: -7/2 gives -4 with remainder 1, a tie that stays at the
// even -4, while 5/2 gives 2.
std::int64_t roundRatioHalfEven(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    std::int64_t remainder = numerator % denominator;
    if (remainder < 0) {
        remainder += denominator;
        quotient -= 1;
    }
    const std::int64_t twice = 2 * remainder;
    if (twice > denominator || (twice == denominator && (quotient & 1) != 0)) {
        return quotient + 1;
    }
    return quotient;
}

std::int16_t saturate16(std::int64_t value) {
    if (value > std::numeric_limits<std::int16_t>::max()) {
        return std::numeric_limits<std::int16_t>::max();
    }
    if (value < std::numeric_limits<std::int16_t>::min()) {
        return std::numeric_limits<std::int16_t>::min();
    }
    return static_cast<std::int16_t>(value);
}

SilenceRule::SilenceRule(double seconds) : seconds_(seconds) {
    // Such values leave exact_ false, which selects the double formulas.
    if (!std::isfinite(seconds) || std::fabs(seconds) > LargestExactSeconds) {
        return;
    }
    // The smallest fitting denominator wins: 1.5 becomes 3/2 and 0.3 becomes 3/10.
    for (std::int64_t denominator = 1; denominator <= LargestDenominator; ++denominator) {
        const double scaled = seconds * static_cast<double>(denominator);
        const double whole = std::nearbyint(scaled);
        if (std::fabs(scaled - whole) <= FractionTolerance) {
            exact_ = true;
            numerator_ = static_cast<std::int64_t>(whole);
            denominator_ = denominator;
            return;
        }
    }
}

std::int16_t SilenceRule::silenceOnSideA(int nivel) const {
    if (exact_) {
        // Silences lie only between songs: 4 songs at 1.5 seconds give 9/2, rounded to 4.
        return saturate16(roundRatioHalfEven((nivel - 1) * numerator_, denominator_));
    }
    return catalogue::roundHalfEven16((nivel - 1) * seconds_);
}

std::int16_t SilenceRule::freeOnSideB(int numCanciones, int nivel, int tiempoCaraB, int tiempoTotal,
                                      int restante) const {
    // With no song left for side B, the count below would be -1 and add time.
    if (numCanciones == nivel) {
        return saturate16(tiempoCaraB);
    }
    const int silencesOnB = numCanciones - nivel - 1;
    if (exact_) {
        const std::int64_t withoutSilences =
            std::int64_t{tiempoCaraB} - (std::int64_t{tiempoTotal} - (tiempoCaraB - restante));
        // Both terms share the denominator, so rounding happens once, on the final result.
        return saturate16(roundRatioHalfEven(
            withoutSilences * denominator_ - silencesOnB * numerator_, denominator_));
    }
    return catalogue::roundHalfEven16(
        tiempoCaraB - (tiempoTotal - (tiempoCaraB - silencesOnB * seconds_ - restante)));
}

}  // namespace plan
