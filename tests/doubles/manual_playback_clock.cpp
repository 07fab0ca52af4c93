#include "doubles/manual_playback_clock.h"

namespace doubles {

void ManualPlaybackClock::setAlarm(std::int64_t atMs) {
    alarmAt_ = atMs;
    pending_ = true;
}

void ManualPlaybackClock::advance(std::int64_t ms) {
    const std::int64_t target = now_ + ms;
    // Walks from alarm to alarm, so whoever listens sees the time it asked for.
    while (pending_ && alarmAt_ <= target) {
        now_ = std::max(now_, alarmAt_);
        pending_ = false;
        emit alarm();
    }
    now_ = target;
}

}  // namespace doubles
