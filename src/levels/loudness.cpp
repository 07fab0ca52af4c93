#include "levels/loudness.h"

#include <ebur128.h>

#include <cmath>
#include <limits>

namespace levels {

namespace {
constexpr unsigned Channels = 2;
constexpr unsigned long Rate = 44100;
}  // namespace

bool SongLevel::silent() const {
    return !std::isfinite(loudnessLufs);
}

double amplitudeToDb(double x) {
    if (x <= 0.0) return -std::numeric_limits<double>::infinity();
    return 20.0 * std::log10(x);
}

struct LoudnessMeter::State {
    ebur128_state* meter = nullptr;
    bool ok = true;
};

LoudnessMeter::LoudnessMeter() : state_(std::make_unique<State>()) {
    state_->meter = ebur128_init(
        Channels, Rate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_SAMPLE_PEAK);
    state_->ok = state_->meter != nullptr;
}

LoudnessMeter::~LoudnessMeter() {
    if (state_->meter != nullptr) ebur128_destroy(&state_->meter);
}

bool LoudnessMeter::add(const std::int16_t* frames, std::size_t count) {
    if (!state_->ok) return false;
    state_->ok = ebur128_add_frames_short(state_->meter, frames, count) == EBUR128_SUCCESS;
    return state_->ok;
}

SongLevel LoudnessMeter::result() const {
    constexpr double Silence = -std::numeric_limits<double>::infinity();
    SongLevel level{Silence, Silence, Silence};
    if (!state_->ok) return level;
    double loudness = 0.0;
    if (ebur128_loudness_global(state_->meter, &loudness) == EBUR128_SUCCESS &&
        std::isfinite(loudness))
        level.loudnessLufs = loudness;
    double truePeak = 0.0;
    double samplePeak = 0.0;
    for (unsigned c = 0; c < Channels; ++c) {
        double p = 0.0;
        if (ebur128_true_peak(state_->meter, c, &p) == EBUR128_SUCCESS)
            truePeak = std::max(truePeak, p);
        if (ebur128_sample_peak(state_->meter, c, &p) == EBUR128_SUCCESS)
            samplePeak = std::max(samplePeak, p);
    }
    level.truePeakDbtp = amplitudeToDb(truePeak);
    level.samplePeakDbfs = amplitudeToDb(samplePeak);
    return level;
}

}  // namespace levels
