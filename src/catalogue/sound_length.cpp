#include "catalogue/sound_length.h"

#include <algorithm>
#include <cmath>

#include "catalogue/time_values.h"

namespace catalogue {
namespace {

constexpr std::int64_t MsPerSecond = 1000;
// Far above any silence the window takes (60 s); keeps the products below in range.
constexpr double LongestSilenceSeconds = 1.0e6;

std::int64_t ceilDiv(std::int64_t numerator, std::int64_t denominator) {
    return numerator / denominator + (numerator % denominator > 0 ? 1 : 0);
}

}  // namespace

// The smallest f with f frames >= ms - 0.5 ms: f x 2000 >= (2 ms - 1) x 75.
std::int64_t songFrames(const Cancion& song) {
    if (song.LongitudMs <= 0) return 0;
    return ceilDiv((2 * std::int64_t{song.LongitudMs} - 1) * CdFramesPerSecond, 2 * MsPerSecond);
}

std::int64_t silenceFrames(double seconds) {
    if (!(seconds > 0.0)) return 0;
    const std::int64_t ms = roundHalfEven32(std::min(seconds, LongestSilenceSeconds) * 1000.0);
    if (ms <= 0) return 0;
    return ceilDiv(ms * CdFramesPerSecond, MsPerSecond);
}

std::int64_t totalFrames(const ProgramState& state) {
    std::int64_t total = 0;
    const int songs = std::clamp<int>(state.NumCanciones, 0, MaxCanciones);
    for (int i = 1; i <= songs; ++i) total += songFrames(state.Canciones(i));
    return total;
}

std::int64_t framesToSecondsDown(std::int64_t frames) {
    std::int64_t seconds = frames / CdFramesPerSecond;
    if (frames % CdFramesPerSecond < 0) seconds -= 1;
    return seconds;
}

}  // namespace catalogue
