#pragma once
// How long songs and silences really sound on the tape, in CD frames of 1/75 s: the unit
// in which a side's fit is decided. The whole seconds of a song (Segundos) are its
// length as the list shows it, rounded down; a side filled by them can hold more sound
// than the tape.

#include <cstdint>

#include "catalogue/program_state.h"

namespace catalogue {

inline constexpr int CdFramesPerSecond = 75;

// A song's frames from its milliseconds. A track's milliseconds are its sectors rounded
// to the nearest millisecond, so this gives back the track's sectors exactly; any other
// range is never counted shorter than half a millisecond below its length. 0 for none.
std::int64_t songFrames(const Cancion& song);

// The silence the recording waits between songs (its milliseconds, as the recording
// rounds the seconds), rounded up to whole frames: it is never counted shorter than it
// plays. A negative or unreadable value is none.
std::int64_t silenceFrames(double seconds);

// The frames of songs 1..NumCanciones.
std::int64_t totalFrames(const ProgramState& state);

// Whole seconds a side's capacity holds, in frames.
inline std::int64_t secondsToFrames(std::int64_t seconds) {
    return seconds * CdFramesPerSecond;
}

// Frames as whole seconds, rounded down (towards minus infinity).
std::int64_t framesToSecondsDown(std::int64_t frames);

}  // namespace catalogue
