#pragma once
// Disc images for the tape test: one .bin with every track and a .cue naming it, as
// libcdio reads them. Each track holds a tone that is a pure function of (disc, track,
// frame, channel) and is never exactly zero, so that silence in a recording can only be
// silence the program left, and every frame of a played range can be checked.

#include <QString>
#include <cstdint>
#include <vector>

#include "cdaudio/disc_source.h"

namespace tape {

class TapeImage {
  public:
    // disc tells the tones of two images apart; sectors holds each track's length.
    TapeImage(int disc, std::vector<std::int32_t> sectors);

    // Writes NAME.bin and NAME.cue into dir; the path of the .cue, or empty on failure.
    QString write(const QString& dir, const QString& name) const;

    // Tracks one after the other from LBA 0.
    std::vector<cdaudio::TrackInfo> tableOfContents() const;

    // What absolute frames [firstFrame, endFrame) hold, the pregap counted as device
    // positions count it: the tones, and zeros outside the tracks.
    std::vector<std::int16_t> expectedFrames(std::int64_t firstFrame, std::int64_t endFrame) const;

    // Sample of a channel (0 left, 1 right) of a frame counted from the start of a
    // track (1-based).
    std::int16_t toneSample(int track, std::int64_t frame, int channel) const;

  private:
    int disc_;
    std::vector<std::int32_t> sectors_;
};

}  // namespace tape
