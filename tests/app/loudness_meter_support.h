#pragma once
// A meter of the tests' own for what the program wrote or played: ffmpeg's ebur128 filter,
// not the program's libebur128, and the songs of a recording cut where it falls silent.

#include <QString>
#include <cstdint>
#include <vector>

namespace tape {

struct Meter {
    double integratedLufs = 0.0;
    double truePeakDbtp = 0.0;
    QString failure;
};

// ffmpeg's reading of a sound file: the summary's integrated loudness and true peak.
Meter ffmpegMeter(const QString& path);

// The stretches of sound of interleaved stereo frames, cut where they are silent for at
// least breakFrames.
std::vector<std::vector<std::int16_t>> songsHeard(const std::vector<std::int16_t>& recorded,
                                                  std::int64_t breakFrames);

}  // namespace tape
