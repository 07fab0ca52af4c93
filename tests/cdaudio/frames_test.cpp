// Counts of frames at the device's boundary: they mix with no other number unless a
// named conversion says how.
#include "cdaudio/frames.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace cdaudio {
namespace {

// Milliseconds or microseconds handed over where frames are due would be a song 44 times
// too short, or a silence of an hour: they must not build.
static_assert(!std::is_convertible_v<std::int64_t, Frames>);
static_assert(!std::is_convertible_v<std::int32_t, Frames>);
static_assert(!std::is_convertible_v<Frames, std::int64_t>);
static_assert(!std::is_convertible_v<Frames, double>);

TEST(FrameConversion, FramesLastTheirMicrosecondsTruncated) {
    struct Case {
        std::int64_t frames;
        std::int64_t us;
    };
    const Case cases[] = {
        {0, 0},
        {1, 22},  // 22.68
        {44, 997},
        {45, 1020},  // 1020.4
        {441, 10000},
        {44100, 1000000},
        // The longest position the device takes, 2^31 - 1 ms: nothing overflows.
        {94704028833, 2147483647006},
    };
    for (const Case& c : cases) EXPECT_EQ(toMicroseconds(Frames(c.frames)), c.us) << c.frames;
}

}  // namespace
}  // namespace cdaudio
