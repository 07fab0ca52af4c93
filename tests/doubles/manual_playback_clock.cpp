#include "doubles/manual_playback_clock.h"

#include <algorithm>

namespace doubles {

ManualPlaybackClock::ManualPlaybackClock() : ManualPlaybackClock(std::make_shared<Time>()) {}

ManualPlaybackClock::ManualPlaybackClock(std::shared_ptr<Time> time) : time_(std::move(time)) {
    time_->clocks.push_back(this);
}

ManualPlaybackClock::~ManualPlaybackClock() {
    std::erase(time_->clocks, this);
}

std::unique_ptr<ManualPlaybackClock> ManualPlaybackClock::twin() const {
    return std::unique_ptr<ManualPlaybackClock>(new ManualPlaybackClock(time_));
}

void ManualPlaybackClock::setAlarm(std::int64_t atMs) {
    alarmAt_ = atMs;
    pending_ = true;
}

void ManualPlaybackClock::advance(std::int64_t ms) {
    const std::int64_t target = time_->now + ms;
    // Walks from alarm to alarm, so whoever listens sees the time it asked for.
    for (;;) {
        ManualPlaybackClock* next = nullptr;
        for (ManualPlaybackClock* clock : time_->clocks) {
            if (clock->pending_ && clock->alarmAt_ <= target &&
                (next == nullptr || clock->alarmAt_ < next->alarmAt_))
                next = clock;
        }
        if (next == nullptr) break;
        time_->now = std::max(time_->now, next->alarmAt_);
        next->pending_ = false;
        emit next->alarm();
    }
    time_->now = target;
}

}  // namespace doubles
