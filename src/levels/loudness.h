#pragma once
// A song's loudness as BS.1770 defines it (the measure of EBU R128), measured by
// libebur128: integrated loudness over the whole song, its true peak (the peak of the
// wave the samples describe, found by oversampling) and its sample peak. In the same
// read, the quiet runs inside it where a deck's music search would stop.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace levels {

// A deck's music search (AMS, APSS, MSS) takes a few seconds of near silence for the
// break between two songs: a run of at least QuietRunFrames in which no sample of either
// channel reaches QuietBelowDbfs. Inside a song (not its lead-in nor its tail) such a run
// is where the search would stop in the middle of the song.
inline constexpr double QuietBelowDbfs = -45.0;
inline constexpr std::int64_t QuietRunFrames = std::int64_t{44100} * 3;

struct QuietRun {
    std::int64_t startFrame = 0;  // from the song's first frame
    std::int64_t frames = 0;
    bool operator==(const QuietRun&) const = default;
};

struct SongLevel {
    // LUFS; -infinity for a song of digital silence (or one too short to gate).
    double loudnessLufs = 0.0;
    double truePeakDbtp = 0.0;  // dB above full scale; -infinity for silence
    double samplePeakDbfs = 0.0;
    // The quiet runs inside the song, in order; nothing where they were not measured (a
    // song kept from before they were).
    std::optional<std::vector<QuietRun>> quietRuns = std::vector<QuietRun>{};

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
    // The quiet run under way: where it began, or -1.
    std::int64_t frames_ = 0;
    std::int64_t quietSince_ = -1;
    std::vector<QuietRun> quietRuns_;
};

// x as dB of full scale (20 log10 x); -infinity for 0.
double amplitudeToDb(double x);

}  // namespace levels
