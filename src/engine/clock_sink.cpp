#include "engine/clock_sink.h"

#include <algorithm>

namespace engine {

namespace {

// Frames go out in steps of this many milliseconds of the clock.
constexpr std::int64_t StepMs = 20;

std::int64_t usToFrames(std::int64_t us) {
    return us * cdaudio::SampleRate / 1000000;
}

}  // namespace

ClockSink::ClockSink(std::unique_ptr<cdaudio::PlaybackClock> clock, FrameSource& source,
                     Frames latency)
    : clock_(std::move(clock)), source_(source), latency_(latency) {
    sinceUs_ = clock_->nowUs();
    connect(clock_.get(), &cdaudio::PlaybackClock::alarm, this, &ClockSink::pull);
    pull();
}

ClockSink::~ClockSink() {
    clock_->cancelAlarm();
}

Frames ClockSink::heard() const {
    if (held_) return heardBefore_;
    // Nothing is played, so nothing stands still: a late alarm only pulls more at once.
    return heardBefore_ + Frames(usToFrames(clock_->nowUs() - sinceUs_));
}

void ClockSink::hold(bool held) {
    if (held == held_) return;
    if (held) {
        heardBefore_ = heard();
        held_ = true;
        clock_->cancelAlarm();
        return;
    }
    held_ = false;
    sinceUs_ = clock_->nowUs();
    pull();
}

void ClockSink::pull() {
    if (held_) return;
    // Always latency ahead of what is heard, as a sound server's buffer is.
    const Frames want = heard() + latency_ - pulled_;
    if (want > Frames()) {
        buffer_.resize(std::size_t(want.count()) * 2);
        source_.render(buffer_.data(), want);
        pulled_ += want;
    }
    clock_->setAlarm(clock_->nowMs() + StepMs);
}

std::unique_ptr<SoundSink> ClockSinkOpener::open(const QByteArray& /*deviceId*/,
                                                 FrameSource& source, SinkListener& /*listener*/,
                                                 Frames latency, base::Failure* /*failure*/) {
    return std::make_unique<ClockSink>(makeClock_(), source, latency);
}

}  // namespace engine
