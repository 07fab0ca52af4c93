#pragma once
// A playback clock that moves only when a test moves it, raising the alarm as soon as
// its time has come, so players that keep time are tested without waiting.

#include "cdaudio/playback_clock.h"

namespace doubles {

class ManualPlaybackClock : public cdaudio::PlaybackClock {
    Q_OBJECT
  public:
    std::int64_t nowMs() const override { return now_; }
    void setAlarm(std::int64_t atMs) override;
    void cancelAlarm() override { pending_ = false; }

    // Moves the time forward; raises every alarm that comes due on the way.
    void advance(std::int64_t ms);
    bool alarmPending() const { return pending_; }
    std::int64_t alarmAt() const { return alarmAt_; }

  private:
    std::int64_t now_ = 0;
    std::int64_t alarmAt_ = 0;
    bool pending_ = false;
};

}  // namespace doubles
