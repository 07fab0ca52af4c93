#pragma once
// Time units, conversions and text forms used everywhere in the program.

#include <QString>
#include <cstdint>

namespace catalogue {

inline constexpr int SecondsPerMinute = 60;
inline constexpr int SecondsPerDay = 86400;
inline constexpr int FramesPerSecond = 75;

// Rounds to the nearest whole number, a half to the even neighbour. The result is
// saturated to the target width instead of wrapping.
std::int16_t roundHalfEven16(double value);
std::int32_t roundHalfEven32(double value);

// Reads a typed number leniently: blanks ignored, an optional sign, digits and one "."
// taken from the start; reading stops at the first character that cannot continue the
// number; a text that does not begin with a number reads as 0.
double readNumber(const QString& text);

// A packed MSF value (lowest byte minutes, then seconds, then frames) to whole seconds;
// frames are dropped.
std::int16_t msfToSeconds(std::int32_t msf);
// Packs minutes, seconds and frames as the device returns them under the MSF format.
std::int32_t packMsf(int minutes, int seconds, int frames);

struct MinutesSeconds {
    std::int32_t minutes;
    std::int32_t seconds;  // takes the sign of the value
};
// Seconds to whole minutes (toward zero) and the remaining seconds.
MinutesSeconds splitSeconds(std::int32_t seconds);

struct ElapsedParts {
    std::int32_t minutes;
    std::int32_t seconds;
    std::int32_t hundredths;  // 0..99
};
// Whole minutes and seconds toward zero, so a value just below zero reads as zero; the
// hundredths of a negative value are 0. A value a hair below a hundredth, as binary floating
// point holds many of them, counts as that hundredth.
ElapsedParts splitElapsed(double elapsed);

// Tape length in minutes to the capacity of one side in seconds.
std::int16_t sideSeconds(double tapeMinutes);

// A start instant: the time of day rounded to a whole second.
std::int32_t startInstant(double timeOfDay);
// Elapsed seconds since a start instant; past midnight (below -10) 86400 is added.
double elapsedSince(std::int32_t start, double timeOfDay);

// Text forms.
QString twoDigits(std::int64_t value);
QString threeDigits(std::int64_t value);
QString plainNumber(std::int64_t value);
QString timeText(std::int32_t seconds);      // 03 : 25
QString elapsedText(double elapsed);         // 02 : 05 : 75
QString compactElapsedText(double elapsed);  // 02:05:75
QString clockCaptionText(double elapsed);    // 012 : 07

}  // namespace catalogue
