#pragma once
// A sound sink that plays by a test's clock: each pump() plays out the frames the time
// since the last one allows and pulls from the renderer what keeps it a latency ahead, in
// requests of a quarter of it, as a sound server does. A test makes it stand still (a
// suspended or stuck server), ends it as the server would, and gives it the quirks real
// servers have in how they count what is heard. It keeps every frame it pulled.

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "cdaudio/playback_clock.h"
#include "engine/sound_sink.h"

namespace doubles {

class FakeSinks;

// How a server's count of frames heard differs from what it plays.
struct CountQuirks {
    // Reported in steps of this many frames (0: every frame).
    std::int64_t step = 0;
    // For this long after the stream opens it counts what it has taken in, not yet what
    // it has played out.
    std::int64_t overCountMs = 0;
    // After standing still it counts this many frames at once as it moves again.
    std::int64_t blockAtOnce = 0;
};

class FakeSink : public engine::SoundSink {
  public:
    FakeSink(FakeSinks& owner, const cdaudio::PlaybackClock& clock, engine::FrameSource& source,
             engine::SinkListener& listener, QByteArray deviceId, QString deviceName,
             engine::Frames latency, CountQuirks quirks);
    ~FakeSink() override;
    FakeSink(const FakeSink&) = delete;
    FakeSink& operator=(const FakeSink&) = delete;

    engine::Frames pulled() const override { return engine::Frames(pulled_); }
    engine::Frames heard() const override;
    // What it has really played out, whatever its count says.
    engine::Frames played() const {
        settle();
        return engine::Frames(processed_);
    }
    void hold(bool held) override;
    bool held() const override { return held_; }
    base::Failure failure() const override { return failure_; }
    QByteArray deviceId() const override { return deviceId_; }
    QString deviceName() const override { return deviceName_; }

    // Plays out what the time since the last pump allows, then pulls.
    void pump();
    // Plays nothing until stand(false), as a server whose output is suspended or stuck;
    // tell: it says so (SinkEvent::Suspended), as a server that knows.
    void stand(bool on, bool tell = false);
    // The server ends the stream: the listener hears of it, named by its output as the
    // sound server's sink tells it, and failure() says why (text).
    void end(engine::SinkEvent::Kind kind, const QString& text);
    // The server tells of the stream, which goes on (a move by hand, a volume set on it).
    void tell(engine::SinkEvent event);
    engine::Frames latency() const { return engine::Frames(latency_); }
    // Every frame pulled since the stream opened, interleaved stereo.
    const std::vector<std::int16_t>& samples() const { return samples_; }
    // Microseconds of the clock at which a frame of the stream was (or will be, playing on
    // from now) heard.
    std::int64_t heardAtUs(std::int64_t frame) const;
    // Milliseconds of the clock the sink spent held by the player.
    std::int64_t heldMs() const;
    std::int64_t pulls() const { return pulls_; }

  private:
    bool playing() const { return !held_ && !standing_ && !failure_.failed(); }
    void settle() const;

    FakeSinks& owner_;
    const cdaudio::PlaybackClock& clock_;
    engine::FrameSource& source_;
    engine::SinkListener& listener_;
    QByteArray deviceId_;
    QString deviceName_;
    const std::int64_t latency_;
    const CountQuirks quirks_;
    const std::int64_t openedUs_;
    std::vector<std::int16_t> samples_;
    std::int64_t pulled_ = 0;
    mutable std::int64_t processed_ = 0;
    mutable std::int64_t lastUs_ = 0;
    mutable std::int64_t residue_ = 0;
    std::int64_t pulls_ = 0;
    // Where the sink started to play on after a break: (stream frame, clock µs).
    std::vector<std::pair<std::int64_t, std::int64_t>> anchors_;
    bool held_ = false;
    bool standing_ = false;
    std::int64_t heldSinceUs_ = 0;
    std::int64_t heldUs_ = 0;
    base::Failure failure_;
};

// The outputs of a machine: outputs that come and go, and the streams opened on them.
class FakeSinks : public engine::SoundSinkOpener {
  public:
    explicit FakeSinks(const cdaudio::PlaybackClock& clock, CountQuirks quirks = {})
        : clock_(clock), quirks_(quirks) {}

    // The first output is the default.
    void addDevice(const QByteArray& id, const QString& name);
    // The output leaves: its streams end (DeviceGone), as a sink unloaded from a server.
    void removeDevice(const QByteArray& id);

    std::unique_ptr<engine::SoundSink> open(const QByteArray& deviceId, engine::FrameSource& source,
                                            engine::SinkListener& listener, engine::Frames latency,
                                            base::Failure* failure) override;
    // Pumps every open stream.
    void pump();

    // The stream open now (the last opened), or null.
    FakeSink* current() const { return live_.empty() ? nullptr : live_.back(); }
    // The last stream opened, open or not: its frames stay for the test to look at.
    const std::vector<std::int16_t>& lastSamples() const { return lastSamples_; }
    // The outputs streams were opened on, in order.
    const std::vector<QByteArray>& opens() const { return opens_; }
    // A stream that has closed: every frame it pulled, and how many of them it played out.
    struct Closed {
        std::vector<std::int16_t> samples;
        engine::Frames heard;
    };
    // From here on, every stream that closes is kept, in order.
    void keepClosedStreams() { keepClosed_ = true; }
    const std::vector<Closed>& closedStreams() const { return closed_; }

  private:
    friend class FakeSink;
    const cdaudio::PlaybackClock& clock_;
    CountQuirks quirks_;
    std::vector<std::pair<QByteArray, QString>> devices_;
    std::vector<FakeSink*> live_;
    std::vector<QByteArray> opens_;
    std::vector<std::int16_t> lastSamples_;
    bool keepClosed_ = false;
    std::vector<Closed> closed_;
};

}  // namespace doubles
