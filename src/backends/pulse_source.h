#pragma once
// The sound input on libpulse: a cdaudio::SoundRecorder is one record stream of the
// program's connection to the sound server (backends/pulse_connection.h), 44.1 kHz stereo
// float, on a source the user chose (a line input, or the monitor of an output).
//
// Threads. The stream's callbacks run on libpulse's loop thread with the loop's lock held;
// they only append what arrived to a buffer under a lock of its own, which drain() empties
// from any thread. The stream is never moved to another input by the server
// (PA_STREAM_DONT_MOVE): when its input goes, the recording ends and failure() names it.
// The destructor disconnects the stream under the loop's lock; nothing arrives after it.

#include <memory>

#include "backends/sound_input.h"

namespace cdaudio {

std::unique_ptr<SoundRecorder> openPulseRecorder(const QByteArray& inputId, base::Failure* why);

}  // namespace cdaudio
