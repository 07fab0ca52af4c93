#pragma once
// What a player needs of a sound output, and nothing more: room to write into, the
// frames it has played out so far, whether it runs, and why it failed. The sound server
// sits behind it in the program; tests put an output there that plays by their own
// clock, so that the player's timing is tested without a sound server or real time.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

namespace cdaudio {

// A stretch in which the sound output stood still while a play, or the silence before
// one, was going to it: what is recorded from the output has a hole that long.
struct OutputGap {
    std::int32_t ms = 0;
    bool inSilence = false;  // in the silence before the play, not in the play itself
    bool operator==(const OutputGap&) const = default;
};

// One stream of stereo 16-bit frames at the disc's rate, to one device.
class PcmOutput {
  public:
    enum class State {
        Running,    // takes and plays frames (or waits for them: an empty buffer)
        Suspended,  // held by suspend(); plays nothing until resume()
        Failed,     // gone for good; error() says why
    };

    virtual ~PcmOutput() = default;
    // Frames write() takes now without blocking.
    virtual std::int64_t framesFree() const = 0;
    // Hands over up to frames frames (interleaved samples); returns how many it took.
    virtual std::int64_t write(const std::int16_t* samples, std::int64_t frames) = 0;
    // Frames played out (heard) since the stream opened, as the output counts them.
    virtual std::int64_t processedFrames() const = 0;
    virtual State state() const = 0;
    // Why the output failed, in Spanish for the user; empty while it has not.
    virtual QString error() const = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // Ends the stream; whatever it still held is not heard. Nothing works after it.
    virtual void stop() = 0;
    // The device the stream plays on: an id to open it again by, and its name for the user.
    virtual QByteArray deviceId() const = 0;
    virtual QString deviceName() const = 0;
};

// Opens streams.
class PcmOutputOpener {
  public:
    virtual ~PcmOutputOpener() = default;
    // A stream on the device with this id, or the system's default output for an empty
    // id, holding bufferFrames ahead of what is heard. Null when none opens; failure
    // then says why (Spanish, for the user).
    virtual std::unique_ptr<PcmOutput> open(const QByteArray& deviceId, std::int64_t bufferFrames,
                                            QString* failure) = 0;
};

}  // namespace cdaudio
