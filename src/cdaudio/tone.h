#pragma once
// A steady sine on both channels of 16-bit stereo frames at 44 100 Hz, to set a deck's
// record level by. The frequency is exact (a whole number of hertz: the wave repeats
// every rate / gcd(rate, frequency) frames) and the phase runs on from one fill to the
// next, so the tone has no click wherever its buffers are cut.

#include <cstddef>
#include <cstdint>

namespace cdaudio {

inline constexpr int ToneFrequencyHz = 1000;

class ToneGenerator {
  public:
    // levelDbfs: the sine's peak against full scale (32767), at most 0.
    ToneGenerator(int frequencyHz, double levelDbfs, int sampleRate = 44100);

    void fill(std::int16_t* frames, std::size_t count);
    double levelDbfs() const { return levelDbfs_; }
    int frequencyHz() const { return frequencyHz_; }
    std::int64_t position() const { return position_; }

  private:
    int frequencyHz_;
    double levelDbfs_;
    int sampleRate_;
    double amplitude_;
    std::int64_t period_;        // frames after which the wave repeats exactly
    std::int64_t position_ = 0;  // frame within the period
};

}  // namespace cdaudio
