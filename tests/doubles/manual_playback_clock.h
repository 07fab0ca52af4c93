#pragma once
// A playback clock that moves only when a test moves it, raising the alarm as soon as
// its time has come, so players that keep time are tested without waiting. Twins share
// its time, each with an alarm of its own (a player and the sink it plays to).

#include <memory>
#include <vector>

#include "cdaudio/playback_clock.h"

namespace doubles {

class ManualPlaybackClock : public cdaudio::PlaybackClock {
    Q_OBJECT
  public:
    ManualPlaybackClock();
    ~ManualPlaybackClock() override;
    std::int64_t nowMs() const override { return time_->now; }
    void setAlarm(std::int64_t atMs) override;
    void cancelAlarm() override { pending_ = false; }

    // A clock of the same time, with an alarm of its own.
    std::unique_ptr<ManualPlaybackClock> twin() const;
    // Moves the time forward (of every twin); raises every alarm that comes due on the way,
    // in the order of their times.
    void advance(std::int64_t ms);
    bool alarmPending() const { return pending_; }
    std::int64_t alarmAt() const { return alarmAt_; }

  private:
    struct Time {
        std::int64_t now = 0;
        std::vector<ManualPlaybackClock*> clocks;
    };
    explicit ManualPlaybackClock(std::shared_ptr<Time> time);

    std::shared_ptr<Time> time_;
    std::int64_t alarmAt_ = 0;
    bool pending_ = false;
};

}  // namespace doubles
