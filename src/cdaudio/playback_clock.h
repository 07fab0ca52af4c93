#pragma once
// The time a player that produces no sound follows. The real clock runs on the event
// loop; tests use a manual one that moves only when told, so nothing waits in real time.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>

namespace cdaudio {

class PlaybackClock : public QObject {
    Q_OBJECT
  public:
    explicit PlaybackClock(QObject* parent = nullptr) : QObject(parent) {}
    // Milliseconds since an arbitrary start; never goes back.
    virtual std::int64_t nowMs() const = 0;
    // The same time in microseconds, as finely as the clock can tell it.
    virtual std::int64_t nowUs() const { return nowMs() * 1000; }
    // Asks for one alarm() as soon as nowMs() has reached atMs. A later call replaces
    // the pending alarm.
    virtual void setAlarm(std::int64_t atMs) = 0;
    virtual void cancelAlarm() = 0;

  signals:
    void alarm();
};

// Wall-clock time of the machine, with a precise single-shot timer for the alarm.
class SteadyPlaybackClock : public PlaybackClock {
    Q_OBJECT
  public:
    explicit SteadyPlaybackClock(QObject* parent = nullptr);
    std::int64_t nowMs() const override;
    std::int64_t nowUs() const override;
    void setAlarm(std::int64_t atMs) override;
    void cancelAlarm() override;

  private:
    void onTimeout();

    QElapsedTimer elapsed_;
    QTimer timer_;
    std::int64_t alarmAt_ = -1;
};

}  // namespace cdaudio
