#include "levels/loudness.h"

#include <ebur128.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace levels {

namespace {
constexpr unsigned Channels = 2;
constexpr unsigned long Rate = 44100;
// The largest sample magnitude below QuietBelowDbfs (against 32767).
const int QuietSample = int(std::ceil(32767.0 * std::pow(10.0, QuietBelowDbfs / 20.0))) - 1;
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
    for (std::size_t f = 0; f < count; ++f, ++frames_) {
        const bool quiet = std::abs(int(frames[2 * f])) <= QuietSample &&
                           std::abs(int(frames[2 * f + 1])) <= QuietSample;
        if (quiet) {
            if (quietSince_ < 0) quietSince_ = frames_;
        } else if (quietSince_ >= 0) {
            // A run from the first frame on is the song's lead-in.
            if (quietSince_ > 0 && frames_ - quietSince_ >= QuietRunFrames)
                quietRuns_.push_back({quietSince_, frames_ - quietSince_});
            quietSince_ = -1;
        }
    }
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
    // A run still going at the end is the song's tail.
    level.quietRuns = quietRuns_;
    return level;
}

}  // namespace levels
