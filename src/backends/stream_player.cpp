#include "backends/stream_player.h"

#include <QMetaObject>
#include <QThread>
#include <algorithm>

#include "cdaudio/frames.h"

namespace cdaudio {

namespace {

// How far the reader may run ahead of the output: seconds, to ride out a sector that
// cdio-paranoia has to read again and again.
constexpr std::size_t RingFrames = std::size_t{SampleRate} * 3;
// Frames moved per write at most.
constexpr std::int64_t PushFrames = SampleRate / 10;
// The output holds a quarter of a second: handing it what it has room for every 60 ms
// keeps more than half of it ahead, with few wake-ups and calls into the sound server.
constexpr std::int64_t FeedIntervalMs = 60;
// Until the first frames are in: the reader has them within milliseconds.
constexpr std::int64_t FirstFeedIntervalMs = 1;
// A cued range's silence is fixed once its first frame is due within the output's room
// and this much more, and runs on in steps of this many frames until then.
constexpr std::int64_t FixAheadFrames = SampleRate / 20;
constexpr std::int64_t FixStepFrames = SampleRate / 100;
// How far past the last range a steady stream goes on with silence: enough to reach the
// tick that hears the range out.
constexpr std::int64_t TailFrames = SampleRate * 6 / 100;
// How long an idle stream goes on with silence before it is suspended.
constexpr std::int64_t IdleKeepMs = 3000;
// While a silence is placed on the clock, the count is read this often.
constexpr std::int64_t PlacingFeedIntervalMs = 10;
// Readings of the count before its average is trusted.
constexpr std::size_t EnoughReadings = 16;
// Rings kept for the ranges to come: a play reads while the one before it still plays
// out of its ring.
constexpr std::size_t MaxSpareRings = 2;

std::int64_t framesToUs(std::int64_t frames) {
    return toMicroseconds(Frames{frames});
}

std::int64_t usToFrames(std::int64_t us) {
    return us * SampleRate / 1000000;
}

QString noOutputLeft(const QString& name) {
    return QStringLiteral("La salida de sonido «%1» ya no está disponible.").arg(name);
}

QString standingStill(std::int64_t ms) {
    return QStringLiteral("La salida de sonido se detuvo %1 s.")
        .arg(QString::number(double(ms) / 1000.0, 'f', 1)
                 .replace(QLatin1Char('.'), QLatin1Char(',')));
}

}  // namespace

QString SoundStream::open(const QByteArray& deviceId, bool* deviceGone) {
    close();
    QString failure;
    output_ = opener_.open(deviceId, BufferFrames, &failure);
    *deviceGone = output_ == nullptr && failure.isEmpty();
    if (output_ == nullptr) return failure;
    if (output_->state() == PcmOutput::State::Failed) {
        failure = output_->error();
        close();
        return failure;
    }
    phase_ = Phase::Running;
    written_ = 0;
    forgetCount();
    resumedAtUs_ = -1;
    return {};
}

void SoundStream::close() {
    phase_ = Phase::Closed;
    countHeld_ = false;
    // Taking down an output may run pending events, which may come back here: let them
    // find the stream already gone.
    std::unique_ptr<PcmOutput> output = std::move(output_);
    if (output != nullptr) output->stop();
    output.reset();
}

void SoundStream::suspend() {
    if (phase_ != Phase::Running) return;
    output_->suspend();
    phase_ = Phase::Suspended;
}

void SoundStream::resume(std::int64_t nowUs) {
    if (phase_ != Phase::Suspended) return;
    output_->resume();
    phase_ = Phase::Running;
    // The count stood still meanwhile: its offset from the clock has moved, and it takes
    // the output a moment to play on at its steady pace.
    forgetCount();
    resumedAtUs_ = nowUs;
}

std::int64_t SoundStream::framesFree() const {
    return phase_ == Phase::Closed ? 0 : output_->framesFree();
}

std::int64_t SoundStream::write(const std::int16_t* samples, std::int64_t frames) {
    if (frames <= 0) return 0;
    const std::int64_t taken = output_->write(samples, frames);
    written_ += std::max<std::int64_t>(taken, 0);
    return std::max<std::int64_t>(taken, 0);
}

std::int64_t SoundStream::heard() const {
    if (countHeld_) return heldCount_;
    return phase_ == Phase::Closed ? 0 : output_->processedFrames();
}

void SoundStream::holdCount() {
    countHeld_ = false;
    heldCount_ = heard();
    countHeld_ = true;
}

bool SoundStream::countSteady() const {
    return phase_ != Phase::Closed && heard() >= 2 * BufferFrames;
}

void SoundStream::noteCount(std::int64_t nowUs) {
    if (phase_ != Phase::Running || !countSteady()) return;
    if (resumedAtUs_ >= 0 && nowUs - resumedAtUs_ < ResumeSettleUs) return;
    const std::int64_t offset = framesToUs(heard()) - nowUs;
    while (!countOffsets_.empty() && nowUs - countOffsets_.front().first > CountWindowUs) {
        countOffsetSum_ -= countOffsets_.front().second;
        countOffsets_.pop_front();
    }
    countOffsets_.emplace_back(nowUs, offset);
    countOffsetSum_ += offset;
}

void SoundStream::forgetCount() {
    countOffsets_.clear();
    countOffsetSum_ = 0;
}

std::int64_t SoundStream::settledHeard(std::int64_t nowUs) const {
    if (countOffsets_.size() < EnoughReadings) return heard();
    return usToFrames(nowUs + countOffsetSum_ / std::int64_t(countOffsets_.size()));
}

StreamPlayer::StreamPlayer(std::unique_ptr<PcmOutputOpener> opener,
                           std::unique_ptr<PlaybackClock> clock, QObject* parent)
    : PcmPlayer(parent),
      opener_(std::move(opener)),
      clock_(std::move(clock)),
      stream_(*opener_),
      silence_(std::size_t(PushFrames) * 2, 0) {
    connect(clock_.get(), &PlaybackClock::alarm, this, [this] {
        alarmAtMs_ = -1;
        tick();
    });
}

StreamPlayer::~StreamPlayer() {
    checkThread();
    ++play_;
    state_ = PlayerState::Idle;
    clearQueue();
    closeStream();
    dropPrepared();
    // The readers left behind use their discs, which their owners take down next.
    abandoned_.clear();
    spareRings_.clear();
}

void StreamPlayer::checkThread() const {
    if (QThread::currentThread() != thread()) {
        qFatal("StreamPlayer used from a thread other than its own");
    }
}

void StreamPlayer::setState(PlayerState state) {
    if (state_ == state) return;
    state_ = state;
    emit stateChanged(state);
}

StreamPlayer::Segment* StreamPlayer::play() const {
    for (const auto& s : queue_) {
        if (s->kind == Segment::Kind::Range) return s.get();
    }
    return nullptr;
}

void StreamPlayer::start(DiscSource& source, Frames first, Frames end, double gainDb) {
    const std::int64_t firstFrame = first.count();
    const std::int64_t endFrame = end.count();
    checkThread();
    stopTone();
    const bool claim = state_ == PlayerState::Unclaimed && play() != nullptr &&
                       play()->matches(source, firstFrame, endFrame, gainDb);
    // A new play first, so that nothing of the old one reports while it is taken down.
    ++play_;
    lastGap_.reset();
    if (claim) {
        setState(PlayerState::Playing);
        Segment& range = *play();
        if (range.phase == Segment::Phase::Heard) {
            followHearing();
        } else if (!stream_.isOpen()) {
            // Cued without a stream to sound in: it starts now.
            while (queue_.front()->kind != Segment::Kind::Range) queue_.pop_front();
            if (const QString failure = bringUpStream(); !failure.isEmpty()) {
                fail(failure);
                return;
            }
            watchArmed_ = false;
            tick();
        }
        return;
    }
    // Anything else the stream holds is not to be heard.
    dropQueue(false);
    setState(PlayerState::Playing);
    if (endFrame <= firstFrame) {
        setState(PlayerState::Idle);
        postFinished(true, QString());
        return;
    }
    // The reader starts first: it has the disc read ahead by the time the output opens.
    queue_.push_back(takeRange(source, firstFrame, endFrame, gainDb));
    if (const QString failure = bringUpStream(); !failure.isEmpty()) {
        fail(failure);
        return;
    }
    tick();
}

QString StreamPlayer::bringUpStream() {
    draining_ = false;
    firstWriteUs_ = -1;
    watchArmed_ = false;
    standing_ = false;
    if (stream_.phase() == SoundStream::Phase::Suspended) {
        stream_.resume(clock_->nowUs());
        return {};
    }
    if (stream_.isOpen()) return {};
    bool deviceGone = false;
    QString failure = stream_.open(nextDevice_, &deviceGone);
    if (deviceGone) {
        return noOutputLeft(nextDeviceName_.isEmpty() ? QString::fromUtf8(nextDevice_)
                                                      : nextDeviceName_);
    }
    if (!failure.isEmpty()) return failure;
    soundEndsAt_ = 0;
    nextDevice_ = stream_.output().deviceId();
    nextDeviceName_ = stream_.output().deviceName();
    return {};
}

std::unique_ptr<StreamPlayer::Segment> StreamPlayer::takeRange(DiscSource& source,
                                                               std::int64_t first, std::int64_t end,
                                                               double gainDb) {
    // A read that failed ahead of time is tried again: the disc may have been fixed since.
    if (prepared_ != nullptr && prepared_->sameRange(source, first, end) &&
        !prepared_->ring->failed()) {
        prepared_->gain.setGain(gainDb);
        return std::move(prepared_);
    }
    dropPrepared();
    std::unique_ptr<Segment> range = newRange(source, first, end, gainDb);
    startReader(*range);
    return range;
}

void StreamPlayer::pause() {
    checkThread();
    if (state_ != PlayerState::Playing) return;
    setState(PlayerState::Paused);
    clock_->cancelAlarm();
    alarmAtMs_ = -1;
    stream_.suspend();
}

void StreamPlayer::resume() {
    checkThread();
    if (state_ != PlayerState::Paused) return;
    setState(PlayerState::Playing);
    if (!stream_.isOpen()) return;
    stream_.resume(clock_->nowUs());
    watchArmed_ = false;
    standing_ = false;
    firstWriteUs_ = -1;
    tick();
}

void StreamPlayer::stop() {
    checkThread();
    stopTone();
    ++play_;
    setState(PlayerState::Idle);
    dropQueue(true);
    dropPrepared();
}

void StreamPlayer::prepare(DiscSource& source, Frames first, Frames end) {
    const std::int64_t firstFrame = first.count();
    const std::int64_t endFrame = end.count();
    checkThread();
    // A play that follows on is read already.
    if (state_ != PlayerState::Idle) return;
    if (prepared_ != nullptr && prepared_->sameRange(source, firstFrame, endFrame)) return;
    dropPrepared();
    if (endFrame <= firstFrame) return;
    prepared_ = newRange(source, firstFrame, endFrame, 0.0);
    startReader(*prepared_);
}

void StreamPlayer::dropPrepared() {
    dropSegment(std::move(prepared_));
}

void StreamPlayer::follow(DiscSource& source, Frames first, Frames end, Frames gapLength,
                          double gainDb) {
    const std::int64_t firstFrame = first.count();
    const std::int64_t endFrame = end.count();
    const std::int64_t gapFrames = gapLength.count();
    checkThread();
    if (!playing() || endFrame <= firstFrame) return;
    // What follows the play: the segments after it.
    auto after = std::find_if(queue_.begin(), queue_.end(),
                              [](const auto& s) { return s->kind == Segment::Kind::Range; });
    if (after == queue_.end()) return;
    const Segment& current = **after;
    ++after;
    if (after != queue_.end()) {
        const bool begun = std::any_of(
            after, queue_.end(), [](const auto& s) { return s->phase != Segment::Phase::Waiting; });
        const Segment& next = *queue_.back();
        if (begun || next.matches(source, firstFrame, endFrame, gainDb)) return;
        while (queue_.size() > std::size_t(after - queue_.begin())) {
            dropSegment(std::move(queue_.back()));
            queue_.pop_back();
        }
    }
    // Silence the stream has carried past the end of the running play counts.
    std::int64_t silence = std::max<std::int64_t>(gapFrames, 0);
    if (current.endAt >= 0)
        silence = std::max<std::int64_t>(0, silence - (stream_.written() - current.endAt));
    auto gap = std::make_unique<Segment>();
    gap->kind = Segment::Kind::Silence;
    gap->silence = silence;
    queue_.push_back(std::move(gap));
    std::unique_ptr<Segment> next = newRange(source, firstFrame, endFrame, gainDb);
    next->continuous = true;
    queue_.push_back(std::move(next));
}

void StreamPlayer::clearFollowing() {
    checkThread();
    if (!playing()) return;
    auto after = std::find_if(queue_.begin(), queue_.end(),
                              [](const auto& s) { return s->kind == Segment::Kind::Range; });
    if (after == queue_.end()) return;
    ++after;
    const bool begun = std::any_of(
        after, queue_.end(), [](const auto& s) { return s->phase != Segment::Phase::Waiting; });
    if (begun) return;
    while (queue_.size() > std::size_t(after - queue_.begin())) {
        dropSegment(std::move(queue_.back()));
        queue_.pop_back();
    }
}

void StreamPlayer::cue(DiscSource& source, Frames first, Frames end, Frames delayLength,
                       double gainDb) {
    const std::int64_t firstFrame = first.count();
    const std::int64_t endFrame = end.count();
    const std::int64_t delayFrames = delayLength.count();
    checkThread();
    stopTone();
    if (state_ != PlayerState::Idle || endFrame <= firstFrame) return;
    const std::int64_t delay = std::max<std::int64_t>(delayFrames, 0);
    auto due = std::make_unique<Segment>();
    if (stream_.phase() == SoundStream::Phase::Suspended) {
        // A waiting stream plays on from the moment it resumes, first what it still
        // holds: the silence is counted in frames from there, which is surer than the
        // count of a stream that has just resumed.
        due->kind = Segment::Kind::Silence;
        due->silence = std::max<std::int64_t>(0, delay - (stream_.written() - stream_.heard()));
    } else {
        due->kind = Segment::Kind::SilenceUntil;
        due->dueAtUs = clock_->nowUs() + framesToUs(delay);
    }
    dropQueue(false);
    queue_.push_back(std::move(due));
    std::unique_ptr<Segment> range = takeRange(source, firstFrame, endFrame, gainDb);
    range->continuous = true;
    queue_.push_back(std::move(range));
    setState(PlayerState::Unclaimed);
    // The stream sounds from now on, so that its count is steady by the time the range is
    // due; where it cannot, the start() opens it and reports the failure.
    if (!bringUpStream().isEmpty()) return;
    tick();
}

QString StreamPlayer::startTone(double levelDbfs) {
    checkThread();
    if (state_ != PlayerState::Idle)
        return QStringLiteral("El disco está sonando: el tono no puede ir a la grabación.");
    stopTone();
    tone_ = std::make_unique<ToneGenerator>(ToneFrequencyHz, levelDbfs);
    toneBuffer_.assign(std::size_t(PushFrames) * 2, 0);
    tonePending_ = 0;
    toneOffset_ = 0;
    clearQueue();
    if (QString failure = bringUpStream(); !failure.isEmpty()) {
        tone_.reset();
        return failure;
    }
    tick();
    return {};
}

void StreamPlayer::stopTone() {
    if (tone_ == nullptr) return;
    tone_.reset();
    closeStream();
}

void StreamPlayer::writeTone() {
    std::int64_t room = stream_.framesFree();
    while (room > 0) {
        if (tonePending_ == 0) {
            tone_->fill(toneBuffer_.data(), std::size_t(PushFrames));
            tonePending_ = std::size_t(PushFrames);
            toneOffset_ = 0;
        }
        const std::int64_t taken =
            stream_.write(toneBuffer_.data() + toneOffset_ * 2,
                          std::min<std::int64_t>(std::int64_t(tonePending_), room));
        if (taken == 0) return;
        tonePending_ -= std::size_t(taken);
        toneOffset_ += std::size_t(taken);
        room -= taken;
    }
}

void StreamPlayer::setOutputDeviceId(const QByteArray& id) {
    checkThread();
    chosenDevice_ = id;
    nextDevice_ = id;
    nextDeviceName_.clear();
    if (stream_.isOpen() && state_ == PlayerState::Idle && stream_.output().deviceId() != id) {
        closeStream();
        // A sounding tone goes on where it was sent.
        if (tone_ != nullptr) {
            if (bringUpStream().isEmpty()) {
                tonePending_ = 0;
                tick();
            } else {
                tone_.reset();
            }
        }
    }
}

QByteArray StreamPlayer::streamDeviceId() const {
    return stream_.isOpen() ? stream_.output().deviceId() : nextDevice_;
}

std::int64_t StreamPlayer::framesQueued() const {
    const Segment* range = play();
    return playing() && range != nullptr ? range->queued : 0;
}

std::size_t StreamPlayer::framesPrepared() const {
    return prepared_ != nullptr ? prepared_->ring->available() : 0;
}

bool StreamPlayer::readsSettled() const {
    auto settled = [](const Segment& s) {
        return s.reader == nullptr || s.reader->ended() || s.ring->waitingForRoom() ||
               s.ring->failed();
    };
    if (prepared_ != nullptr && !settled(*prepared_)) return false;
    return std::all_of(queue_.begin(), queue_.end(), [&](const auto& s) { return settled(*s); });
}

std::unique_ptr<StreamPlayer::Segment> StreamPlayer::newRange(DiscSource& source,
                                                              std::int64_t first, std::int64_t end,
                                                              double gainDb) {
    auto range = std::make_unique<Segment>();
    range->kind = Segment::Kind::Range;
    range->gain.setGain(gainDb);
    range->source = &source;
    range->first = first;
    range->end = end;
    if (!spareRings_.empty()) {
        range->ring = std::move(spareRings_.back());
        spareRings_.pop_back();
        range->ring->reset();
    } else {
        range->ring = std::make_unique<FrameRing>(RingFrames);
    }
    if (!sparePending_.empty()) {
        range->pending = std::move(sparePending_.back());
        sparePending_.pop_back();
    } else {
        range->pending.resize(std::size_t(PushFrames) * 2);
    }
    return range;
}

void StreamPlayer::startReader(Segment& range) {
    range.reader = std::make_unique<ParanoiaReader>(*range.source, range.source->tableOfContents(),
                                                    *range.ring, range.first, range.end);
}

void StreamPlayer::dropSegment(std::unique_ptr<Segment> segment) {
    if (segment == nullptr || segment->kind != Segment::Kind::Range) return;
    if (sparePending_.size() < MaxSpareRings) sparePending_.push_back(std::move(segment->pending));
    if (segment->reader == nullptr) {
        keepRing(std::move(segment->ring));
        return;
    }
    segment->reader->cancel();
    abandon(std::move(segment->ring), std::move(segment->reader));
}

void StreamPlayer::abandon(std::unique_ptr<FrameRing> ring,
                           std::unique_ptr<ParanoiaReader> reader) {
    for (auto a = abandoned_.begin(); a != abandoned_.end();) {
        if (a->reader->ended()) {
            a->reader.reset();
            keepRing(std::move(a->ring));
            a = abandoned_.erase(a);
        } else {
            ++a;
        }
    }
    if (reader->ended()) {
        reader.reset();
        keepRing(std::move(ring));
    } else {
        abandoned_.push_back({std::move(ring), std::move(reader)});
    }
}

void StreamPlayer::keepRing(std::unique_ptr<FrameRing> ring) {
    if (ring != nullptr && spareRings_.size() < MaxSpareRings)
        spareRings_.push_back(std::move(ring));
}

void StreamPlayer::clearQueue() {
    while (!queue_.empty()) {
        dropSegment(std::move(queue_.front()));
        queue_.pop_front();
    }
}

bool StreamPlayer::holdsUnheardSound() const {
    if (!stream_.isOpen()) return false;
    for (const auto& s : queue_) {
        if (s->kind == Segment::Kind::Range && s->queued > 0 && s->phase != Segment::Phase::Heard) {
            return true;
        }
    }
    return soundEndsAt_ > stream_.heard();
}

void StreamPlayer::dropQueue(bool thenWait) {
    // What the output holds of a dropped range would still be heard: such a stream goes,
    // and the next opens on the same device. Silence it may keep: a stream that goes on
    // at once is left running, as a suspended one's count takes a while to settle again.
    const bool cut = holdsUnheardSound();
    draining_ = false;
    clearQueue();
    if (cut) {
        closeStream();
    } else if (thenWait) {
        clock_->cancelAlarm();
        alarmAtMs_ = -1;
        stream_.suspend();
    }
}

void StreamPlayer::closeStream() {
    clock_->cancelAlarm();
    alarmAtMs_ = -1;
    stream_.close();
}

void StreamPlayer::scheduleTick(std::int64_t intervalMs) {
    const std::int64_t at = clock_->nowMs() + intervalMs;
    if (alarmAtMs_ >= 0 && alarmAtMs_ <= at) return;
    alarmAtMs_ = at;
    clock_->setAlarm(at);
}

void StreamPlayer::tick() {
    checkThread();
    if (!stream_.isOpen() || stream_.phase() == SoundStream::Phase::Suspended) return;
    struct HeldCount {
        SoundStream& stream;
        explicit HeldCount(SoundStream& s) : stream(s) { stream.holdCount(); }
        ~HeldCount() { stream.releaseCount(); }
        HeldCount(const HeldCount&) = delete;
        HeldCount& operator=(const HeldCount&) = delete;
    } held(stream_);
    if (stream_.output().state() == PcmOutput::State::Failed) {
        const QString error = stream_.output().error();
        tone_.reset();
        if (state_ == PlayerState::Idle) {
            closeStream();  // nothing was going to it; the next play reports it
        } else {
            fail(error);
        }
        return;
    }
    Segment* range = play();
    if (range != nullptr && range->phase != Segment::Phase::Written &&
        range->phase != Segment::Phase::Heard && range->ring->failed() &&
        range->pendingFrames == 0 && range->ring->available() == 0) {
        fail(range->ring->error());
        return;
    }
    if (tone_ != nullptr) {
        stream_.noteCount(clock_->nowUs());
        writeTone();
        scheduleTick(FeedIntervalMs);
        return;
    }
    if (state_ == PlayerState::Idle) {
        if (draining_) idle();
        return;
    }
    stream_.noteCount(clock_->nowUs());
    writeQueue();
    if (checkStall()) return;
    followHearing();
    if (!stream_.isOpen() || stream_.phase() != SoundStream::Phase::Running) return;
    range = play();
    const bool waitingForFirst = playing() && range != nullptr && range->queued == 0 &&
                                 range->phase == Segment::Phase::Waiting && !range->continuous;
    // A silence placed on the clock is fixed from the count's average: more readings.
    const bool placing = std::any_of(queue_.begin(), queue_.end(), [](const auto& s) {
        return s->kind == Segment::Kind::SilenceUntil;
    });
    scheduleTick(waitingForFirst ? FirstFeedIntervalMs
                 : placing       ? PlacingFeedIntervalMs
                                 : FeedIntervalMs);
}

void StreamPlayer::idle() {
    const std::int64_t nowUs = clock_->nowUs();
    if (nowUs - idleSinceUs_ < IdleKeepMs * 1000) {
        // The next song of a plan, or a prompt answered at once: the stream goes on a
        // moment with silence, its count steady for a cue, and the last frames of the
        // play surely out.
        stream_.noteCount(nowUs);
        std::int64_t room = stream_.framesFree();
        while (room > 0 && writeSilence(PushFrames, room)) {
        }
        scheduleTick(PlacingFeedIntervalMs);
        return;
    }
    draining_ = false;
    clock_->cancelAlarm();
    alarmAtMs_ = -1;
    stream_.suspend();
}

void StreamPlayer::writeQueue() {
    std::int64_t room = stream_.framesFree();
    // The reader of a following range starts once the range before it has been read.
    const ParanoiaReader* before = nullptr;
    for (const auto& s : queue_) {
        if (s->kind != Segment::Kind::Range) continue;
        if (s->reader == nullptr && s->phase == Segment::Phase::Waiting &&
            (before == nullptr || before->ended())) {
            startReader(*s);
        }
        before = s->reader.get();
        if (before == nullptr) break;
    }
    while (room > 0) {
        Segment* next = nullptr;
        for (const auto& s : queue_) {
            if (s->phase == Segment::Phase::Waiting || s->phase == Segment::Phase::Writing) {
                next = s.get();
                break;
            }
        }
        if (next != nullptr) {
            if (!writeSegment(*next, room)) return;
            continue;
        }
        // Nothing left to hand over: the stream goes on with silence, which brings out the
        // tail of a range the output would otherwise hold back until its buffer filled,
        // and makes a new stream's count steady. Once it is, only a moment past the last
        // range: the stream waits for the next play suspended, and what it holds then is
        // heard before that play.
        std::int64_t filler = PushFrames;
        if (stream_.countSteady())
            filler = std::min(filler, soundEndsAt_ + TailFrames - stream_.written());
        if (filler <= 0 || !writeSilence(filler, room)) return;
    }
}

bool StreamPlayer::writeSegment(Segment& segment, std::int64_t& room) {
    switch (segment.kind) {
        case Segment::Kind::Silence: {
            segment.phase = Segment::Phase::Writing;
            if (segment.silence > 0) {
                const std::int64_t before = stream_.written();
                if (!writeSilence(segment.silence, room)) return false;
                segment.silence -= stream_.written() - before;
            }
            if (segment.silence <= 0) segment.phase = Segment::Phase::Written;
            return true;
        }
        case Segment::Kind::SilenceUntil: {
            // Its silence runs to the instant the range after it is due, as the stream
            // will play it. The count of what is heard settles as the stream goes on: the
            // silence is fixed as late as the output's room allows, until then it runs on
            // in small steps.
            segment.phase = Segment::Phase::Writing;
            const std::int64_t nowUs = clock_->nowUs();
            const std::int64_t dueIn = usToFrames(segment.dueAtUs - nowUs);
            const std::int64_t ahead = stream_.settledHeard(nowUs) + dueIn - stream_.written();
            if (!stream_.countSteady() || ahead > room + FixAheadFrames) {
                return writeSilence(FixStepFrames, room);
            }
            segment.kind = Segment::Kind::Silence;
            segment.silence = std::max<std::int64_t>(0, ahead);
            return true;
        }
        case Segment::Kind::Range:
            return writeRange(segment, room);
    }
    return false;
}

bool StreamPlayer::writeRange(Segment& range, std::int64_t& room) {
    if (range.reader == nullptr) {
        // Its reader waits for the range before it: the stream goes on with silence.
        return range.continuous && writeSilence(FixStepFrames, room);
    }
    if (range.pendingFrames == 0) {
        const std::size_t want =
            std::size_t(std::min<std::int64_t>({PushFrames, room, range.total() - range.queued}));
        range.pendingFrames = range.ring->read(range.pending.data(), want);
        range.pendingOffset = 0;
        range.gain.process(range.pending.data(), range.pendingFrames);
        if (range.pendingFrames == 0) {
            if (range.ring->failed()) {
                range.phase = Segment::Phase::Failed;
                return false;
            }
            // The reader has not caught up yet (a seek of a real drive can take a second).
            if (!range.continuous || range.queued > 0) return false;
            return writeSilence(FixStepFrames, room);
        }
    }
    const std::int64_t frames =
        stream_.write(range.pending.data() + range.pendingOffset * 2,
                      std::min<std::int64_t>(std::int64_t(range.pendingFrames), room));
    if (frames == 0) return false;
    if (range.queued == 0) {
        range.startAt = stream_.written() - frames;
        noteFirstWrite();
    }
    range.phase = Segment::Phase::Writing;
    range.pendingFrames -= std::size_t(frames);
    range.pendingOffset += std::size_t(frames);
    range.queued += frames;
    room -= frames;
    if (range.queued == range.total()) {
        range.endAt = stream_.written();
        range.phase = Segment::Phase::Written;
        soundEndsAt_ = range.endAt;
    }
    return true;
}

bool StreamPlayer::writeSilence(std::int64_t frames, std::int64_t& room) {
    const std::int64_t taken = stream_.write(silence_.data(), std::min({frames, PushFrames, room}));
    room -= taken;
    if (taken > 0 && state_ != PlayerState::Idle) noteFirstWrite();
    return taken > 0;
}

void StreamPlayer::noteFirstWrite() {
    if (firstWriteUs_ >= 0) return;
    // From here on the run's frames follow whatever the output still held, without a
    // break: the watch starts once the output is seen to move.
    firstWriteUs_ = clock_->nowUs();
    watchFrom_ = stream_.heard();
    watchArmed_ = false;
    standing_ = false;
}

void StreamPlayer::followHearing() {
    Segment* range = play();
    if (range == nullptr) return;
    if (range->phase == Segment::Phase::Written) {
        const std::int64_t heard = stream_.heard();
        // At the start of a stream the output counts what it has taken in, not yet what it
        // has played out: only a count past twice its buffer is sure to be what was heard.
        const std::int64_t due = std::max(range->endAt, 2 * SoundStream::BufferFrames);
        if (heard < due) {
            if (state_ == PlayerState::Playing) {
                const std::int64_t inMs = (framesToUs(due - heard) + 999) / 1000;
                if (inMs < FeedIntervalMs) scheduleTick(std::max<std::int64_t>(inMs, 1));
            }
            return;
        }
        range->phase = Segment::Phase::Heard;
    }
    if (range->phase != Segment::Phase::Heard || state_ != PlayerState::Playing) return;
    // The play is over: what follows it sounds on its own from here, until its start()
    // takes it up.
    while (!queue_.empty()) {
        const bool last = queue_.front().get() == range;
        dropSegment(std::move(queue_.front()));
        queue_.pop_front();
        if (last) break;
    }
    postFinished(true, QString());
    if (play() != nullptr) {
        setState(PlayerState::Unclaimed);
    } else {
        queue_.clear();
        setState(PlayerState::Idle);
        // Nothing more to sound: after a moment the stream waits, suspended, fed nothing.
        draining_ = true;
        idleSinceUs_ = clock_->nowUs();
    }
}

bool StreamPlayer::checkStall() {
    if (state_ != PlayerState::Playing && state_ != PlayerState::Unclaimed) return false;
    if (firstWriteUs_ < 0) return false;
    // Heard to its end, the play leaves the output to run dry until the next is claimed.
    const Segment* range = play();
    if (range == nullptr || range->phase == Segment::Phase::Heard) return false;
    const std::int64_t nowUs = clock_->nowUs();
    const std::int64_t heard = stream_.heard();
    if (!watchArmed_) {
        // The run has not started to sound yet: the output may wait for its buffer to
        // fill. Only one that never starts is stuck.
        if (heard > watchFrom_) {
            watchArmed_ = true;
            armedUs_ = nowUs;
            lags_.clear();
            lastHeard_ = heard;
            lastMoveUs_ = nowUs;
            return false;
        }
        if (nowUs - firstWriteUs_ < StallLimitMs * 1000) return false;
        fail(QStringLiteral("La salida de sonido no avanza: lleva %1 segundos sin reproducir nada.")
                 .arg(StallLimitMs / 1000));
        return true;
    }
    const bool moved = heard != lastHeard_;
    if (moved) {
        lastHeard_ = heard;
        lastMoveUs_ = nowUs;
    }
    // How far the clock has run ahead of what was heard: steady while the output plays,
    // growing by the length of every hole. A stall is its growth over the last moments;
    // a slow drift of the output's clock against this one never adds up to one.
    const std::int64_t lagUs = nowUs - framesToUs(heard);
    const bool settled = stream_.countSteady() && nowUs - armedUs_ >= LagSettleMs * 1000;
    if (!standing_) {
        if (!settled) {
            // Early on the count runs ahead of what is heard, and a sound server that
            // has run dry takes its time to start again: only an output that stops
            // moving for good is caught meanwhile.
            if (nowUs - lastMoveUs_ < StallLimitMs * 1000) return false;
            fail(standingStill((nowUs - lastMoveUs_) / 1000),
                 OutputGap{std::int32_t((nowUs - lastMoveUs_) / 1000), false});
            noteStallPlace(heard);
            return true;
        }
        while (!lags_.empty() && nowUs - lags_.front().first > LagWindowMs * 1000)
            lags_.pop_front();
        lags_.emplace_back(nowUs, lagUs);
        std::int64_t reference = lagUs;
        for (const auto& [at, lag] : lags_) reference = std::min(reference, lag);
        if (lagUs - reference <= StallBoundMs * 1000) return false;
        standing_ = true;
        lagRefUs_ = reference;
        standingLagUs_ = lagUs;
        noteStallPlace(heard);
        if (!moved) return false;
    }
    if (!moved) standingLagUs_ = std::max(standingLagUs_, lagUs);
    const std::int64_t holeMs = (std::max(lagUs, standingLagUs_) - lagRefUs_) / 1000;
    // The output moves again, or has stood long enough: the hole is as long as it is.
    if (moved || nowUs - lastMoveUs_ >= StallLimitMs * 1000) {
        standing_ = false;
        lags_.clear();
        if (holeMs <= StallBoundMs) return false;
        fail(standingStill(holeMs), OutputGap{std::int32_t(holeMs), standingInSilence_});
        return true;
    }
    return false;
}

void StreamPlayer::noteStallPlace(std::int64_t heard) {
    // Where the output stopped: inside the play's frames, or in the silence before.
    const Segment* range = play();
    standingInSilence_ = range == nullptr || range->startAt < 0 || heard < range->startAt ||
                         (range->endAt >= 0 && heard >= range->endAt);
}

void StreamPlayer::fail(const QString& error, std::optional<OutputGap> gap) {
    const bool unclaimed = state_ == PlayerState::Unclaimed;
    lastGap_ = gap;
    // The recording this stream carried ends here: the next one opens where chosen.
    const bool outputFailed =
        stream_.isOpen() && stream_.output().state() == PcmOutput::State::Failed;
    clearQueue();
    closeStream();
    if (!outputFailed) nextDevice_ = chosenDevice_;
    setState(PlayerState::Idle);
    if (unclaimed) {
        const std::uint64_t play = play_;
        QMetaObject::invokeMethod(
            this,
            [this, play, error] {
                if (play == play_) emit unclaimedFailed(error);
            },
            Qt::QueuedConnection);
        return;
    }
    postFinished(false, error);
}

void StreamPlayer::postFinished(bool ok, const QString& error) {
    const std::uint64_t play = play_;
    QMetaObject::invokeMethod(
        this,
        [this, play, ok, error] {
            if (play == play_) emit finished(ok, error);
        },
        Qt::QueuedConnection);
}

}  // namespace cdaudio
