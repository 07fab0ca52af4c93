#pragma once
// The seam between the engine and whatever plays its frames. A sink is one stream of
// 44.1 kHz 16-bit stereo frames on one output; it pulls them from a FrameSource on a
// thread of its own (the sound server's, a clock's, a worker's), so nothing the
// window's thread does can hold the sound up. The engine never pushes.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "base/failure.h"
#include "cdaudio/frames.h"

namespace engine {

using cdaudio::Frames;

// What a sink pulls from: the renderer.
class FrameSource {
  public:
    virtual ~FrameSource() = default;
    // Writes exactly frames frames (interleaved stereo samples) into out, silence where
    // there is nothing to play. Called on the sink's thread only, never blocks.
    virtual void render(std::int16_t* out, Frames frames) = 0;
};

// What the server tells of a stream, as it happens.
struct SinkEvent {
    enum class Kind {
        Underflow,   // the output ran dry: what it played has a hole
        Suspended,   // the output (its device) was suspended while the stream ran
        Resumed,     // and runs again
        Moved,       // the stream was moved to another output (deviceId() tells which)
        Killed,      // the server ended the stream
        DeviceGone,  // the stream's output left the system
        // The stream's own volume was set away from 100 % (volumePercent): what the output
        // plays is no longer the frames as they were given.
        VolumeChanged,
    };
    Kind kind = Kind::Underflow;
    // The output's name, for the user. Why a stream ended, failure() says.
    QString text;
    int volumePercent = -1;
};

// Told of a sink's events. Called on the sink's thread: it must not block nor call back
// into the sink; post to the owner's thread instead.
class SinkListener {
  public:
    virtual ~SinkListener() = default;
    virtual void sinkEvent(const SinkEvent& event) = 0;
};

class SoundSink {
  public:
    // Stops pulling before it returns: the source is not called any more after it.
    virtual ~SoundSink() = default;
    // Frames taken from the source so far. Any thread.
    virtual Frames pulled() const = 0;
    // Frames played out so far, as the output's own timing tells it. Any thread.
    virtual Frames heard() const = 0;
    // Holds the stream (nothing is pulled nor played) or lets it run again. What it
    // held stays and is heard on release.
    virtual void hold(bool held) = 0;
    virtual bool held() const = 0;
    // Why the stream ended for good; Kind::None while it runs.
    virtual base::Failure failure() const = 0;
    // The output the stream plays on: an id to open it by again, and its name.
    virtual QByteArray deviceId() const = 0;
    virtual QString deviceName() const = 0;
};

class SoundSinkOpener {
  public:
    virtual ~SoundSinkOpener() = default;
    // Why no stream can open at all (no sound output); Kind::None where one may.
    virtual base::Failure unavailable() const { return {}; }
    // A stream on the output of that id (empty: the system's default), pulling from
    // source about latency ahead of what is heard, telling listener its events. Both
    // outlive the sink. Null when none opens; failure then says why.
    virtual std::unique_ptr<SoundSink> open(const QByteArray& deviceId, FrameSource& source,
                                            SinkListener& listener, Frames latency,
                                            base::Failure* failure) = 0;
};

}  // namespace engine
