#pragma once
// A sound output that plays by a test's clock: it takes frames into a buffer of the size
// asked for and plays them out at the disc's rate while its clock moves, so a player's
// timing is tested without a sound server and without waiting. A test makes it stand
// still (a suspended or stuck sound server), and makes its device vanish.

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "cdaudio/pcm_output.h"
#include "cdaudio/playback_clock.h"

namespace doubles {

class FakeOutputs;

class FakePcmOutput : public cdaudio::PcmOutput {
  public:
    FakePcmOutput(FakeOutputs& owner, const cdaudio::PlaybackClock& clock, QByteArray deviceId,
                  QString deviceName, std::int64_t bufferFrames);
    ~FakePcmOutput() override;
    FakePcmOutput(const FakePcmOutput&) = delete;
    FakePcmOutput& operator=(const FakePcmOutput&) = delete;

    std::int64_t framesFree() const override;
    std::int64_t write(const std::int16_t* samples, std::int64_t frames) override;
    std::int64_t processedFrames() const override;
    State state() const override;
    QString error() const override { return error_; }
    void suspend() override;
    void resume() override;
    void stop() override;
    QByteArray deviceId() const override { return deviceId_; }
    QString deviceName() const override { return deviceName_; }

    // The output stops playing (its clock stands) until stand(false), as a sound server
    // whose sink is suspended: it takes nothing more once its buffer is full.
    void stand(bool on);
    void fail(const QString& error);
    // Every sample written since the stream opened, interleaved stereo.
    const std::vector<std::int16_t>& samples() const { return samples_; }
    std::int64_t written() const { return written_; }
    // Microseconds of the clock at which a frame of the stream was (or will be, playing
    // on from now) heard.
    std::int64_t heardAtUs(std::int64_t frame) const;
    // Milliseconds of the clock the output spent suspended by the player.
    std::int64_t suspendedMs() const;

  private:
    // Plays out what the time since the last call allows.
    void settle() const;
    bool playing() const { return !suspended_ && !standing_ && !stopped_ && error_.isEmpty(); }

    FakeOutputs& owner_;
    const cdaudio::PlaybackClock& clock_;
    QByteArray deviceId_;
    QString deviceName_;
    std::int64_t bufferFrames_;
    std::vector<std::int16_t> samples_;
    std::int64_t written_ = 0;
    mutable std::int64_t processed_ = 0;
    mutable std::int64_t lastUs_ = 0;
    mutable std::int64_t residue_ = 0;
    // Where the output started to play on after a break: (stream frame, clock µs).
    mutable std::vector<std::pair<std::int64_t, std::int64_t>> anchors_;
    mutable bool wasPlaying_ = false;
    bool suspended_ = false;
    bool standing_ = false;
    bool stopped_ = false;
    std::int64_t suspendedSinceUs_ = 0;
    std::int64_t suspendedUs_ = 0;
    QString error_;
};

// The outputs of a machine: devices that come and go, and the streams opened on them.
class FakeOutputs : public cdaudio::PcmOutputOpener {
  public:
    explicit FakeOutputs(const cdaudio::PlaybackClock& clock) : clock_(clock) {}

    // The first device is the default.
    void addDevice(const QByteArray& id, const QString& name);
    // The device leaves: its streams fail, as a sink unloaded from a sound server.
    void removeDevice(const QByteArray& id);

    std::unique_ptr<cdaudio::PcmOutput> open(const QByteArray& deviceId, std::int64_t bufferFrames,
                                             QString* failure) override;

    // The stream open now (the last opened), or null.
    FakePcmOutput* current() const { return live_.empty() ? nullptr : live_.back(); }
    // The devices streams were opened on, in order.
    const std::vector<QByteArray>& opens() const { return opens_; }

  private:
    friend class FakePcmOutput;
    const cdaudio::PlaybackClock& clock_;
    std::vector<std::pair<QByteArray, QString>> devices_;
    std::vector<FakePcmOutput*> live_;
    std::vector<QByteArray> opens_;
};

}  // namespace doubles
