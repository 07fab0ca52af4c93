/*
 * Checks the conversions between numbers, tape lengths, disc times and the texts shown for them,
 * mostly through tables of inputs and expected results. The functions are called with plain values
 * and share no state between tests. They do build on one another: a start instant goes into the
 * elapsed time, which is split into parts and written as text, and some tests follow that chain to
 * the end. The rows sit mainly at the edges: halves, negative values, NaN, infinities and the ends
 * of the integer types.
 */
#include "catalogue/time_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace catalogue {
namespace {

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    // 0.5 and 2.5 go down while 1.5 and 3.5 go up, since a half takes the even neighbour. 2.4999
    // and 2.5001 are not halves and go to the nearest integer.
    const struct {
        double value;
        int expected;
    } cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {3.5, 4},      {-0.5, 0}, {-1.5, -2},
                 {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.5001, -3}, {7.0, 7},  {0.0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(roundHalfEven16(c.value), c.expected) << c.value;
        EXPECT_EQ(roundHalfEven32(c.value), c.expected) << c.value;
    }
}

TEST(RoundHalfEven, SaturatesAtTheBoundsOfItsWidth) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Values past either end stop there instead of wrapping, and NaN gives 0. 32767.5 would round
    // to 32768, which does not fit; 32766.5 is in range and goes down to the even 32766.
    const struct {
        double value;
        std::int16_t expected;
    } cases16[] = {{32767.4, 32767}, {32767.5, 32767},   {40000.0, 32767},   {1e300, 32767},
                   {inf, 32767},     {-32768.5, -32768}, {-32769.0, -32768}, {-1e300, -32768},
                   {-inf, -32768},   {32766.5, 32766},   {std::nan(""), 0}};
    for (const auto& c : cases16) {
        EXPECT_EQ(roundHalfEven16(c.value), c.expected) << c.value;
    }
    constexpr std::int32_t max32 = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t min32 = std::numeric_limits<std::int32_t>::min();
    // A double holds these halves exactly, so 2147483646.5 is a true tie and goes to the even
    // 2147483646, while 2147483647.5 would leave the range and stops at the maximum.
    const struct {
        double value;
        std::int32_t expected;
    } cases32[] = {
        {2147483646.5, 2147483646}, {2147483647.5, max32}, {3e9, max32},  {inf, max32},
        {-2147483648.5, min32},     {-3e9, min32},         {-inf, min32}, {std::nan(""), 0}};
    for (const auto& c : cases32) {
        EXPECT_EQ(roundHalfEven32(c.value), c.expected) << c.value;
    }
}

TEST(ReadNumber, TakesTheNumberAtTheStartOfTheText) {
    // Blanks are skipped even inside the number, so "1 2" is 12 and "- 5" is -5. Reading stops at
    // the first character that cannot continue it: "1.5.3" gives 1.5 and "1,5" gives 1. Text that
    // does not start with a number gives 0, as do a lone sign or point.
    const struct {
        const char* text;
        double expected;
    } cases[] = {{"", 0.0},     {"abc", 0.0},     {" 12a", 12.0},   {"-5", -5.0},   {".5", 0.5},
                 {"1.5", 1.5},  {"+3", 3.0},      {"  46  ", 46.0}, {"1.5.3", 1.5}, {"1 2", 12.0},
                 {"- 5", -5.0}, {"\t90\n", 90.0}, {"-.25", -0.25},  {"7.", 7.0},    {".", 0.0},
                 {"-", 0.0},    {"+-3", 0.0},     {"3-4", 3.0},     {"1,5", 1.0},   {"x12", 0.0},
                 {"0060", 60.0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(readNumber(QString::fromLatin1(c.text)), c.expected)
            << '"' << c.text << '"';
    }
}

// Callers round the result, and the rounding saturates (SaturatesAtTheBoundsOfItsWidth).
TEST(ReadNumber, DigitsBeyondTheRangeOfADoubleReadAsInfinityOrZero) {
    // 400 nines are far above the largest double, about 1.8e308. The last check has its first
    // nonzero digit in decimal place 401, below the smallest double, about 4.9e-324.
    const QString huge = QString(400, u'9');
    EXPECT_EQ(readNumber(huge), std::numeric_limits<double>::infinity());
    EXPECT_EQ(readNumber(u'-' + huge), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(readNumber(QStringLiteral("0.") + QString(400, u'0') + u'1'), 0.0);
}

TEST(Msf, LowestByteIsMinutesAndFramesAreDropped) {
    // Minutes take bits 0 to 7, seconds 8 to 15 and frames 16 to 23, so the hexadecimal digits
    // read in reverse order.
    EXPECT_EQ(packMsf(1, 2, 3), 0x030201);
    // 255 in every field gives 255 * 60 + 255 = 15555, still within 16 bits. In the last row the
    // bytes from the lowest are 03, 19 and 4A: 3 minutes, 25 seconds and 74 frames, so 205.
    const struct {
        std::int32_t msf;
        std::int16_t seconds;
    } cases[] = {{packMsf(3, 0, 0), 180},
                 {packMsf(3, 25, 74), 205},
                 {packMsf(0, 59, 74), 59},
                 {packMsf(255, 255, 255), 15555},
                 // Whatever the device leaves in the top byte is not part of the time.
                 {static_cast<std::int32_t>(0xFF4A1903u), 205}};
    for (const auto& c : cases) {
        EXPECT_EQ(msfToSeconds(c.msf), c.seconds) << std::hex << c.msf;
    }
}

TEST(TimeText, MinutesAndSecondsInTwoDigitFields) {
    // Two digits are a minimum width, so 6000 seconds read 100 : 00. Division goes toward zero and
    // each part keeps its own sign: -700 is -11 minutes and -40 seconds, while -5 has 0 minutes
    // and only its seconds are negative.
    const struct {
        std::int32_t seconds;
        const char* text;
    } cases[] = {{0, "00 : 00"},    {59, "00 : 59"},    {60, "01 : 00"},     {205, "03 : 25"},
                 {5999, "99 : 59"}, {6000, "100 : 00"}, {32767, "546 : 07"}, {-5, "00 : -05"},
                 {-60, "-01 : 00"}, {-700, "-11 : -40"}};
    for (const auto& c : cases) {
        EXPECT_EQ(timeText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    }
    const MinutesSeconds negative = splitSeconds(-700);
    EXPECT_EQ(negative.minutes, -11);
    EXPECT_EQ(negative.seconds, -40);
}

TEST(TextForms, FieldsArePaddedAndNegativesSignedAheadOfTheDigits) {
    // The width counts digits and leaves out the sign: -5 becomes -05 and -005. The lowest 64-bit
    // value is here because its positive counterpart does not fit the type, so simply negating it
    // would overflow.
    const struct {
        std::int64_t value;
        const char* two;
        const char* three;
        const char* plain;
    } cases[] = {{0, "00", "000", "0"},
                 {5, "05", "005", "5"},
                 {42, "42", "042", "42"},
                 {100, "100", "100", "100"},
                 {1234, "1234", "1234", "1234"},
                 {-5, "-05", "-005", "-5"},
                 {-123, "-123", "-123", "-123"},
                 {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808",
                  "-9223372036854775808", "-9223372036854775808"}};
    for (const auto& c : cases) {
        EXPECT_EQ(twoDigits(c.value), QString::fromLatin1(c.two)) << c.value;
        EXPECT_EQ(threeDigits(c.value), QString::fromLatin1(c.three)) << c.value;
        EXPECT_EQ(plainNumber(c.value), QString::fromLatin1(c.plain)) << c.value;
    }
}

TEST(ElapsedText, ThreeFieldsWithHundredths) {
    // Hundredths are cut, not rounded: 59.999 stays at 59 : 99 and does not become a minute. The
    // clock form drops them and pads minutes to three digits. Negative times show their hundredths
    // as 00, so -65.5 reads -01 : -05 : 00.
    const struct {
        double elapsed;
        const char* text;
        const char* compact;
        const char* clock;
    } cases[] = {
        {0.0, "00 : 00 : 00", "00:00:00", "000 : 00"},
        {125.75, "02 : 05 : 75", "02:05:75", "002 : 05"},
        {59.5, "00 : 59 : 50", "00:59:50", "000 : 59"},
        {59.999, "00 : 59 : 99", "00:59:99", "000 : 59"},
        // Values that binary floating point holds a hair below what they stand for.
        {61.4, "01 : 01 : 40", "01:01:40", "001 : 01"},
        {0.29, "00 : 00 : 29", "00:00:29", "000 : 00"},
        {3670.4 - 3600.0, "01 : 10 : 40", "01:10:40", "001 : 10"},
        {static_cast<double>(125.71f), "02 : 05 : 71", "02:05:71", "002 : 05"},
        {727.0, "12 : 07 : 00", "12:07:00", "012 : 07"},
        {6000.0, "100 : 00 : 00", "100:00:00", "100 : 00"},
        {60000.0, "1000 : 00 : 00", "1000:00:00", "1000 : 00"},
        // Just below zero, as right after a start instant rounded up: integer parts toward
        // zero, so the clock reads zero.
        {-0.3, "00 : 00 : 00", "00:00:00", "000 : 00"},
        {-5.0, "00 : -05 : 00", "00:-05:00", "000 : -05"},
        {-65.5, "-01 : -05 : 00", "-01:-05:00", "-001 : -05"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(elapsedText(c.elapsed), QString::fromLatin1(c.text)) << c.elapsed;
        EXPECT_EQ(compactElapsedText(c.elapsed), QString::fromLatin1(c.compact)) << c.elapsed;
        EXPECT_EQ(clockCaptionText(c.elapsed), QString::fromLatin1(c.clock)) << c.elapsed;
    }
}

TEST(SplitElapsed, EveryHundredthOfADayKeepsItsDigits) {
    // Each i / 100 is the nearest double to a value with exactly i hundredths; none may lose
    // one to the binary representation.
    for (std::int64_t i = 0; i < std::int64_t{SecondsPerDay} * 100; ++i) {
        // 8.64 million values are tried, so a plain comparison is made here and the test framework
        // is called only at the first mismatch. A minute has 6000 hundredths, hence i / 6000.
        const ElapsedParts parts = splitElapsed(static_cast<double>(i) / 100.0);
        if (parts.hundredths != i % 100 || parts.seconds != (i / 100) % 60 ||
            parts.minutes != i / 6000) {
            FAIL() << i << " hundredths read as " << parts.minutes << ":" << parts.seconds << ":"
                   << parts.hundredths;
        }
    }
}

TEST(SplitElapsed, SinglePrecisionElapsedTimesKeepTheirHundredths) {
    // The elapsed time is kept in single precision; within the first minutes of a run that
    // still holds every hundredth closely enough to be shown as meant.
    for (int i = 0; i < 25600; ++i) {
        // The loop ends just below 256 seconds. Between 128 and 256, neighbouring floats are
        // 1/65536 of a second apart, far finer than a hundredth.
        const float elapsed = static_cast<float>(i) / 100.0f;
        ASSERT_EQ(splitElapsed(elapsed).hundredths, i % 100) << i;
    }
}

// NaN reads as zero. A huge time stops at the largest minute count while seconds and hundredths
// stay within their two digits. The negative end is minus that maximum, not the type's minimum, so
// both directions are symmetrical.
TEST(SplitElapsed, OutOfRangeValuesStayInTheirFields) {
    const ElapsedParts nan = splitElapsed(std::nan(""));
    EXPECT_EQ(nan.minutes, 0);
    EXPECT_EQ(nan.hundredths, 0);
    const ElapsedParts huge = splitElapsed(1e300);
    EXPECT_EQ(huge.minutes, std::numeric_limits<std::int32_t>::max());
    EXPECT_GE(huge.seconds, 0);
    EXPECT_LT(huge.seconds, 60);
    EXPECT_LE(huge.hundredths, 99);
    EXPECT_EQ(splitElapsed(-1e300).minutes, -std::numeric_limits<std::int32_t>::max());
}

TEST(SideSeconds, HalfTheTapeRoundedHalfToEven) {
    // Half of the minutes in seconds is minutes * 30: 46 gives 1380. 0.05 gives 1.5 and rounds to
    // 2, 0.15 gives 4.5 and rounds to 4, and 2000 would give 60000, which stops at 32767.
    const struct {
        double minutes;
        std::int16_t seconds;
    } cases[] = {{46.0, 1380}, {60.0, 1800}, {90.0, 2700}, {1.5, 45},       {240.0, 7200},
                 {0.0, 0},     {0.05, 2},    {0.15, 4},    {2000.0, 32767}, {-1.5, -45}};
    for (const auto& c : cases) {
        EXPECT_EQ(sideSeconds(c.minutes), c.seconds) << c.minutes;
    }
}

TEST(ElapsedSince, MidnightIsCorrectedButASmallStepBackIsNot) {
    // A day is added only when the clock is more than 10 seconds behind the start. From 100, 90.0
    // stays at -10, but 89.5 becomes -10.5 + 86400 = 86389.5. Across midnight, 20 - 86390 + 86400
    // = 30.
    const struct {
        std::int32_t start;
        double timeOfDay;
        double elapsed;
    } cases[] = {{86390, 20.0, 30.0},   {86390, 5.0, 15.0}, {3600, 3670.5, 70.5},
                 {100, 95.0, -5.0},     {100, 90.0, -10.0}, {100, 89.5, 86389.5},
                 {0, 86399.0, 86399.0}, {86399, 0.0, 1.0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(elapsedSince(c.start, c.timeOfDay), c.elapsed)
            << c.start << " " << c.timeOfDay;
    }
    EXPECT_EQ(clockCaptionText(elapsedSince(86390, 5.0)), QStringLiteral("000 : 15"));
    EXPECT_EQ(clockCaptionText(elapsedSince(3600, 3670.4)), QStringLiteral("001 : 10"));
}

TEST(StartInstant, RoundsTheTimeOfDayHalfToEven) {
    EXPECT_EQ(startInstant(3600.5), 3600);
    EXPECT_EQ(startInstant(3601.5), 3602);
    EXPECT_EQ(startInstant(3600.49), 3600);
    // Rounding up late in the day gives 86400, the full length of a day; it is not brought back to
    // 0.
    EXPECT_EQ(startInstant(86399.7), 86400);
    // Right after a start rounded up, the clock must read zero, not a negative second.
    EXPECT_EQ(clockCaptionText(elapsedSince(startInstant(99.6), 99.7)), QStringLiteral("000 : 00"));
}

}  // namespace
}  // namespace catalogue
