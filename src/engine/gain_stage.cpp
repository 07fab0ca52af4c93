#include "engine/gain_stage.h"

#include <algorithm>
#include <cmath>

namespace engine {

GainStage::GainStage(double gainDb, std::uint64_t seed) : random_(seed == 0 ? 1 : seed) {
    setGain(gainDb);
}

void GainStage::setGain(double gainDb) {
    gainDb_ = gainDb;
    factor_ = std::pow(10.0, gainDb / 20.0);
}

// xorshift64*: fast, and plenty for dither; a uniform value in [-0.5, 0.5).
double GainStage::uniform() {
    random_ ^= random_ >> 12;
    random_ ^= random_ << 25;
    random_ ^= random_ >> 27;
    const std::uint64_t r = random_ * 0x2545F4914F6CDD1DULL;
    return static_cast<double>(r >> 11) * (1.0 / 9007199254740992.0) - 0.5;
}

void GainStage::process(std::int16_t* frames, std::size_t count) {
    if (passesThrough()) return;
    const std::size_t samples = count * 2;
    for (std::size_t i = 0; i < samples; ++i) {
        const double value = frames[i] * factor_ + uniform() + uniform();
        const double rounded = std::nearbyint(std::clamp(value, -32768.0, 32767.0));
        frames[i] = static_cast<std::int16_t>(rounded);
    }
}

}  // namespace engine
