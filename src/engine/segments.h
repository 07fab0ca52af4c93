#pragma once
// What a stream of sound is made of, in the order it sounds: the program of a side as
// the tape, a file and a silent run all get it.

#include <cstdint>
#include <variant>
#include <vector>

#include "cdaudio/cd_audio_device.h"
#include "cdaudio/disc_source.h"

namespace engine {

using cdaudio::FrameRange;
using cdaudio::Frames;

// n frames of silence.
struct Silence {
    Frames length;
};

// Silence until an instant of the player's clock (in µs): the frames that go out before
// the range after it is due, fixed as late as the stream allows.
struct SilenceUntil {
    std::int64_t dueUs = 0;
};

// Frames of a disc at a gain (see GainStage: at 0 dB they go out as the disc holds them).
// The table of contents is the disc's, taken where the range was given, so that the range
// can be read on any thread.
struct RangeAtGain {
    cdaudio::DiscSource* source = nullptr;
    std::vector<cdaudio::TrackInfo> toc;
    FrameRange frames;
    double gainDb = 0.0;

    Frames length() const {
        return frames.end > frames.first ? frames.end - frames.first : Frames();
    }
};

using Segment = std::variant<Silence, SilenceUntil, RangeAtGain>;

}  // namespace engine
