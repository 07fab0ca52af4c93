#pragma once
// The output of a silent run: it pulls the renderer's frames at the pace of a playback
// clock and lets them go, so that a run without sound follows the same path as a tape,
// with the same timing of songs and silences, and only what reaches a speaker differs.
// It lives on the thread of its clock's alarm.

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "cdaudio/playback_clock.h"
#include "engine/sound_sink.h"

namespace engine {

class ClockSink : public QObject, public SoundSink {
    Q_OBJECT
  public:
    ClockSink(std::unique_ptr<cdaudio::PlaybackClock> clock, FrameSource& source, Frames latency);
    ~ClockSink() override;

    Frames pulled() const override { return pulled_; }
    Frames heard() const override;
    void hold(bool held) override;
    bool held() const override { return held_; }
    base::Failure failure() const override { return {}; }
    QByteArray deviceId() const override { return {}; }
    QString deviceName() const override { return QStringLiteral("sin sonido"); }

  private:
    void pull();

    std::unique_ptr<cdaudio::PlaybackClock> clock_;
    FrameSource& source_;
    const Frames latency_;
    std::vector<std::int16_t> buffer_;
    Frames pulled_;
    // What was heard when the clock last started to count, and when.
    Frames heardBefore_;
    std::int64_t sinceUs_ = 0;
    bool held_ = false;
};

// Opens clock sinks, each with a clock of its own from makeClock.
class ClockSinkOpener : public SoundSinkOpener {
  public:
    explicit ClockSinkOpener(std::function<std::unique_ptr<cdaudio::PlaybackClock>()> makeClock)
        : makeClock_(std::move(makeClock)) {}
    std::unique_ptr<SoundSink> open(const QByteArray& deviceId, FrameSource& source,
                                    SinkListener& listener, Frames latency,
                                    base::Failure* failure) override;

  private:
    std::function<std::unique_ptr<cdaudio::PlaybackClock>()> makeClock_;
};

}  // namespace engine
