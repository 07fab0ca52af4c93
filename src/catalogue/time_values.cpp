#include "catalogue/time_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace catalogue {
namespace {

double roundHalfEvenDouble(double value) {
    const double below = std::floor(value);
    const double rest = value - below;
    if (rest > 0.5) {
        return below + 1.0;
    }
    if (rest < 0.5) {
        return below;
    }
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

template <typename Int>
Int roundSaturated(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double rounded = roundHalfEvenDouble(value);
    if (rounded >= static_cast<double>(std::numeric_limits<Int>::max())) {
        return std::numeric_limits<Int>::max();
    }
    if (rounded <= static_cast<double>(std::numeric_limits<Int>::min())) {
        return std::numeric_limits<Int>::min();
    }
    return static_cast<Int>(rounded);
}

bool isBlank(QChar character) {
    return character == u' ' || character == u'\t' || character == u'\r' || character == u'\n';
}

bool isAsciiDigit(QChar character) {
    return character >= u'0' && character <= u'9';
}

// The longest start of the text that reads as a number, blanks left out.
std::string numberPrefix(const QString& text) {
    std::string number;
    bool signAllowed = true;
    bool pointSeen = false;
    for (const QChar character : text) {
        if (isBlank(character)) {
            continue;
        }
        if (signAllowed && (character == u'+' || character == u'-')) {
            if (character == u'-') {
                number += '-';
            }
        } else if (isAsciiDigit(character)) {
            number += static_cast<char>(character.unicode());
        } else if (character == u'.' && !pointSeen) {
            pointSeen = true;
            number += '.';
        } else {
            break;
        }
        signAllowed = false;
    }
    return number;
}

QString paddedField(std::int64_t value, qsizetype width) {
    // The magnitude goes through an unsigned type so that the lowest value has one too.
    const std::uint64_t magnitude =
        value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const QString digits = QString::number(magnitude).rightJustified(width, u'0');
    return value < 0 ? u'-' + digits : digits;
}

// Elapsed values beyond this many seconds have minutes that no 32-bit field can hold.
constexpr double LargestElapsed =
    static_cast<double>(std::numeric_limits<std::int32_t>::max()) * SecondsPerMinute;

// A tolerance of a thousandth of a hundredth lets a value such as 61.4, which binary
// floating point holds as 61.39999..., show the hundredths it was meant to have.
constexpr double HundredthsTolerance = 1e-3;

}  // namespace

std::int16_t roundHalfEven16(double value) {
    return roundSaturated<std::int16_t>(value);
}

std::int32_t roundHalfEven32(double value) {
    return roundSaturated<std::int32_t>(value);
}

double readNumber(const QString& text) {
    const std::string number = numberPrefix(text);
    if (number.find_first_of("0123456789") == std::string::npos) {
        return 0.0;
    }
    double value = 0.0;
    const std::from_chars_result result =
        std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Without an exponent only a very long run of digits gets here: too large when a
        // digit ahead of the point is not zero, too small otherwise.
        const std::string whole = number.substr(0, number.find('.'));
        if (whole.find_first_of("123456789") == std::string::npos) {
            return 0.0;
        }
        const double infinity = std::numeric_limits<double>::infinity();
        return number.front() == '-' ? -infinity : infinity;
    }
    return value;
}

std::int16_t msfToSeconds(std::int32_t msf) {
    const auto packed = static_cast<std::uint32_t>(msf);
    const int minutes = static_cast<int>(packed & 0xFFu);
    const int seconds = static_cast<int>((packed >> 8) & 0xFFu);
    return static_cast<std::int16_t>(minutes * SecondsPerMinute + seconds);
}

std::int32_t packMsf(int minutes, int seconds, int frames) {
    const std::uint32_t packed = (static_cast<std::uint32_t>(minutes) & 0xFFu) |
                                 ((static_cast<std::uint32_t>(seconds) & 0xFFu) << 8) |
                                 ((static_cast<std::uint32_t>(frames) & 0xFFu) << 16);
    return static_cast<std::int32_t>(packed);
}

MinutesSeconds splitSeconds(std::int32_t seconds) {
    // Whole division truncates toward zero and the remainder keeps the dividend's sign; on
    // 16-bit lengths this is exactly what a single-precision division gives, and it stays
    // exact on the wider values where single precision would not.
    return {seconds / SecondsPerMinute, seconds % SecondsPerMinute};
}

ElapsedParts splitElapsed(double elapsed) {
    if (std::isnan(elapsed)) {
        return {0, 0, 0};
    }
    const bool negative = elapsed < 0.0;
    const double magnitude = std::fmin(std::fabs(elapsed), LargestElapsed);
    const auto hundredthsInAll =
        static_cast<std::int64_t>(std::floor(magnitude * 100.0 + HundredthsTolerance));
    const std::int64_t wholeSeconds = hundredthsInAll / 100;
    const auto minutes = static_cast<std::int32_t>(std::min<std::int64_t>(
        wholeSeconds / SecondsPerMinute, std::numeric_limits<std::int32_t>::max()));
    const auto seconds = static_cast<std::int32_t>(wholeSeconds - std::int64_t{minutes} * 60);
    if (negative) {
        // The integer parts go toward zero; the fraction of a negative value is below zero
        // and its hundredths are held at 0.
        return {-minutes, -seconds, 0};
    }
    return {minutes, seconds, static_cast<std::int32_t>(hundredthsInAll % 100)};
}

std::int16_t sideSeconds(double tapeMinutes) {
    return roundHalfEven16(tapeMinutes * SecondsPerMinute / 2.0);
}

std::int32_t startInstant(double timeOfDay) {
    return roundHalfEven32(timeOfDay);
}

double elapsedSince(std::int32_t start, double timeOfDay) {
    double elapsed = timeOfDay - start;
    // Only a clock that passed midnight goes this far back; a clock set back a few
    // seconds is left as it reads.
    if (elapsed < -10.0) {
        elapsed += SecondsPerDay;
    }
    return elapsed;
}

QString twoDigits(std::int64_t value) {
    return paddedField(value, 2);
}

QString threeDigits(std::int64_t value) {
    return paddedField(value, 3);
}

QString plainNumber(std::int64_t value) {
    return QString::number(value);
}

QString timeText(std::int32_t seconds) {
    const MinutesSeconds parts = splitSeconds(seconds);
    return twoDigits(parts.minutes) + QLatin1String(" : ") + twoDigits(parts.seconds);
}

QString elapsedText(double elapsed) {
    const ElapsedParts parts = splitElapsed(elapsed);
    return twoDigits(parts.minutes) + QLatin1String(" : ") + twoDigits(parts.seconds) +
           QLatin1String(" : ") + twoDigits(parts.hundredths);
}

QString compactElapsedText(double elapsed) {
    const ElapsedParts parts = splitElapsed(elapsed);
    return twoDigits(parts.minutes) + u':' + twoDigits(parts.seconds) + u':' +
           twoDigits(parts.hundredths);
}

QString clockCaptionText(double elapsed) {
    const ElapsedParts parts = splitElapsed(elapsed);
    return threeDigits(parts.minutes) + QLatin1String(" : ") + twoDigits(parts.seconds);
}

}  // namespace catalogue
