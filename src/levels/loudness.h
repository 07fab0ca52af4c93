#pragma once
// A song's loudness as BS.1770 defines it (the measure of EBU R128), measured by
// libebur128: integrated loudness over the whole song, its true peak (the peak of the
// wave the samples describe, found by oversampling) and its sample peak.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace levels {

struct SongLevel {
    // LUFS; -infinity for a song of digital silence (or one too short to gate).
    double loudnessLufs = 0.0;
    double truePeakDbtp = 0.0;  // dB above full scale; -infinity for silence
    double samplePeakDbfs = 0.0;

    bool silent() const;
    bool operator==(const SongLevel&) const = default;
};

// Feeds interleaved stereo 16-bit frames at 44 100 Hz into libebur128.
class LoudnessMeter {
  public:
    LoudnessMeter();
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    // false when the library could not take them (out of memory).
    bool add(const std::int16_t* frames, std::size_t count);
    SongLevel result() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// x as dB of full scale (20 log10 x); -infinity for 0.
double amplitudeToDb(double x);

}  // namespace levels
