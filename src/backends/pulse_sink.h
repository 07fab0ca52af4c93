#pragma once
// The sound output on libpulse: an engine::SoundSink is one playback stream of the
// program's connection to the sound server (backends/pulse_connection.h).
//
// Threads. The stream's callbacks run on libpulse's loop thread with the loop's lock held:
// the write callback calls FrameSource::render for exactly what the server asks for, and
// the server's events (underflow, suspension, a move, the end of the stream) reach the
// SinkListener there too, still under that lock. A listener that only posts to its
// owner's thread cannot deadlock: the sink's members, called from the owner's thread, take
// the loop's lock briefly and never wait for the listener. A listener that blocked on its
// owner would hold the loop (and any of those members) until the owner answered.
// The source's first render may come before open() returns.
//
// The stream is never moved to another output by the server (PA_STREAM_DONT_MOVE): when
// its output goes, the stream ends with SinkEvent::DeviceGone and failure() of kind
// DeviceGone naming it. The destructor disconnects the stream under the loop's lock; no
// render and no event comes after it returns. It must not run on the loop's thread (in
// a listener's call).

#include <functional>
#include <memory>

#include "engine/sound_sink.h"

namespace cdaudio {

// How much the server may ask for at once (its minimum request), for a stream latency
// frames ahead of what is heard: a quarter of it, so that the stream wakes about four
// times per latency (bench/pulse_sink_bench.cpp measures the choice).
engine::Frames pulseRequestSize(engine::Frames latency);

// Opens streams whose requests are requestSize(latency) frames (pulseRequestSize when
// none is given: the benchmark tries others).
std::unique_ptr<engine::SoundSinkOpener> pulseSinkOpener(
    std::function<engine::Frames(engine::Frames latency)> requestSize = {});

}  // namespace cdaudio
