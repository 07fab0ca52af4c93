#pragma once
// Whole sound files: one written from frames held in memory (through FileOutput, so it
// takes its name only once whole), one read into memory as stereo samples.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "sides/file_output.h"

namespace sides {

// Writes interleaved 16-bit stereo frames at 44.1 kHz to path, replacing what is there
// where it may be replaced. Empty on success, else why not (Spanish, a clause).
QString writeSoundFile(const QString& path, Format format, const std::vector<std::int16_t>& stereo,
                       const FileTags& tags);

struct SoundRecording {
    int rate = 0;
    std::vector<float> stereo;  // interleaved left, right; -1..1
};

// The longest file read: recordings beyond are refused rather than filling the memory.
inline constexpr double LongestRecordingSeconds = 30.0 * 60.0;

// Any file libsndfile reads (WAV, FLAC, AIFF, Ogg, ...): a mono file gives both channels
// alike, a file of more channels its first two. Nothing, with failure saying why (Spanish,
// a clause), when it cannot be read.
std::optional<SoundRecording> readSoundFile(const QString& path, QString* failure);

}  // namespace sides
