#include "cdaudio/clock_player.h"

#include <algorithm>

namespace cdaudio {

namespace {

// The time a number of frames lasts, rounded up so that the end never comes early.
std::int64_t framesToMs(std::int64_t frames) {
    return (frames * 1000 + SampleRate - 1) / SampleRate;
}

}  // namespace

ClockPlayer::ClockPlayer(std::unique_ptr<PlaybackClock> clock, QObject* parent)
    : PcmPlayer(parent), clock_(std::move(clock)) {
    connect(clock_.get(), &PlaybackClock::alarm, this, &ClockPlayer::onAlarm);
}

void ClockPlayer::start(DiscSource& /*source*/, Frames firstFrame, Frames endFrame,
                        double /*gainDb*/) {
    frameCount_ = std::max<std::int64_t>(0, (endFrame - firstFrame).count());
    durationMs_ = framesToMs(frameCount_);
    heldMs_ = 0;
    runningSince_ = clock_->nowMs();
    playing_ = true;
    paused_ = false;
    scheduleEnd();
}

void ClockPlayer::pause() {
    if (!playing_ || paused_) return;
    heldMs_ = playedMs();
    paused_ = true;
    clock_->cancelAlarm();
}

void ClockPlayer::resume() {
    if (!playing_ || !paused_) return;
    paused_ = false;
    runningSince_ = clock_->nowMs();
    scheduleEnd();
}

void ClockPlayer::stop() {
    playing_ = false;
    paused_ = false;
    clock_->cancelAlarm();
}

Frames ClockPlayer::playedFrames() const {
    if (!playing_) return Frames::zero();
    return Frames(std::min(frameCount_, playedMs() * SampleRate / 1000));
}

std::int64_t ClockPlayer::playedMs() const {
    if (paused_) return heldMs_;
    return heldMs_ + (clock_->nowMs() - runningSince_);
}

void ClockPlayer::scheduleEnd() {
    clock_->setAlarm(runningSince_ + (durationMs_ - heldMs_));
}

void ClockPlayer::onAlarm() {
    if (!playing_ || paused_) return;
    if (playedMs() < durationMs_) {
        scheduleEnd();
        return;
    }
    playing_ = false;
    emit finished(true, QString());
}

}  // namespace cdaudio
