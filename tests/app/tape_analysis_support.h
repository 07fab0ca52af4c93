#pragma once
// Reads a recorded tape back: finds each expected song in the recording, in order,
// checks it to the sample, and measures the silences between the songs.

#include <QString>
#include <cstdint>
#include <vector>

namespace tape {

struct HeardSong {
    // Where the song's range lies in the recording, in frames: [firstFrame, endFrame).
    std::int64_t firstFrame = 0;
    std::int64_t endFrame = 0;
};

struct TapeAnalysis {
    // The songs found, in order; all of them when failure is empty.
    std::vector<HeardSong> songs;
    // Why the recording is not exactly the songs with silence around them; empty if it is.
    QString failure;

    // Silence between song k - 1 and song k (k from 1), in milliseconds.
    double gapMs(std::size_t k) const;
};

// songs holds each song's expected samples (interleaved stereo), in the order they must
// sound. The recording must hold each of them whole and exactly, one after the other,
// and nothing but zeros anywhere else.
TapeAnalysis analyseRecording(const std::vector<std::int16_t>& recorded,
                              const std::vector<std::vector<std::int16_t>>& songs);

}  // namespace tape
