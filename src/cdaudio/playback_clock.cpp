#include "cdaudio/playback_clock.h"

#include <algorithm>

namespace cdaudio {

SteadyPlaybackClock::SteadyPlaybackClock(QObject* parent) : PlaybackClock(parent) {
    elapsed_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SteadyPlaybackClock::onTimeout);
}

std::int64_t SteadyPlaybackClock::nowMs() const {
    return elapsed_.elapsed();
}

std::int64_t SteadyPlaybackClock::nowUs() const {
    return elapsed_.nsecsElapsed() / 1000;
}

void SteadyPlaybackClock::setAlarm(std::int64_t atMs) {
    alarmAt_ = atMs;
    timer_.start(static_cast<int>(std::clamp<std::int64_t>(atMs - nowMs(), 0, 1 << 30)));
}

void SteadyPlaybackClock::cancelAlarm() {
    alarmAt_ = -1;
    timer_.stop();
}

void SteadyPlaybackClock::onTimeout() {
    if (alarmAt_ < 0) return;
    // A timer may fire a little early; the alarm is only due once the time has come.
    if (nowMs() < alarmAt_) {
        setAlarm(alarmAt_);
        return;
    }
    alarmAt_ = -1;
    emit alarm();
}

}  // namespace cdaudio
