#pragma once
// A gain on 16-bit stereo frames: each sample is scaled in floating point, TPDF dither
// (the sum of two independent uniform values of one step each) is added, and the result
// is rounded back to 16 bits, clipping at full scale. Dither keeps the rounding error
// noise rather than distortion that follows the music. At exactly 0 dB the samples pass
// untouched, bit for bit, and no dither is added.

#include <cstddef>
#include <cstdint>

namespace engine {

class GainStage {
  public:
    // seed: where the dither's random sequence starts, so that a run can be repeated.
    explicit GainStage(double gainDb = 0.0, std::uint64_t seed = 0x9E3779B97F4A7C15ULL);

    void setGain(double gainDb);
    double gainDb() const { return gainDb_; }
    bool passesThrough() const { return gainDb_ == 0.0; }

    // Interleaved stereo: count frames, 2 * count samples, changed in place.
    void process(std::int16_t* frames, std::size_t count);

  private:
    double uniform();

    double gainDb_ = 0.0;
    double factor_ = 1.0;
    std::uint64_t random_;
};

}  // namespace engine
