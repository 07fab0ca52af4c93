#include "cdaudio/tone.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace cdaudio {

ToneGenerator::ToneGenerator(int frequencyHz, double levelDbfs, int sampleRate)
    : frequencyHz_(frequencyHz),
      levelDbfs_(std::min(levelDbfs, 0.0)),
      sampleRate_(sampleRate),
      amplitude_(32767.0 * std::pow(10.0, levelDbfs_ / 20.0)),
      period_(sampleRate / std::gcd(sampleRate, frequencyHz)) {}

void ToneGenerator::fill(std::int16_t* frames, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // The phase from an exact count of frames, so no error builds up however long
        // the tone runs.
        const std::int64_t cycles = position_ * frequencyHz_ % sampleRate_;
        const double phase = 2.0 * std::numbers::pi * static_cast<double>(cycles) / sampleRate_;
        const auto sample = static_cast<std::int16_t>(std::lround(amplitude_ * std::sin(phase)));
        frames[2 * i] = sample;
        frames[2 * i + 1] = sample;
        if (++position_ == period_) position_ = 0;
    }
}

}  // namespace cdaudio
