#include "engine/engine_player.h"

#include <QMetaObject>
#include <QThread>
#include <algorithm>

namespace engine {

namespace {

using cdaudio::PlayerState;

// How often what is heard is followed while a play goes out: the end of a range is met on
// an alarm of its own, so this only paces the stall watch and the readers.
constexpr std::int64_t TickMs = 250;
// ...and this often while the output stands still.
constexpr std::int64_t StandingTickMs = 20;
// How long an idle stream goes on with silence before it closes.
constexpr std::int64_t IdleKeepMs = 3000;
// How long a stream that holds nothing unheard goes on after a Stop: a server's count of
// what is heard may run some milliseconds ahead of its output (PipeWire's does), and the
// end of the last play must not be cut off.
constexpr std::int64_t StopTailMs = 200;
// How far ahead a stream that only keeps the output awake (silence between the plays of a
// recording) is filled: the longer, the fewer times it wakes (bench/playback_cost_bench).
constexpr Frames AwakeLatency{4 * cdaudio::SampleRate};
// A cue whose silence is shorter than what a running stream holds, and this much more,
// gets a stream of its own: the range then sounds after exactly its silence.
constexpr std::int64_t CueMarginFrames = cdaudio::SampleRate / 50;
// A stream opens once as much of the play is read as its first request takes (the sink
// asks for its whole latency at once) and a request more, or its read has ended...
constexpr std::size_t FirstFrames = cdaudio::SampleRate / 4 + cdaudio::SampleRate / 10;
// ...or once it has waited this long: a drive's first read after a seek can take a second,
// and the play then starts with silence rather than not at all.
constexpr std::int64_t OpenWaitMs = 1500;
// While it waits, the ring is looked at this often...
constexpr std::int64_t OpenPollMs = 1;
// ...after a first wait for it here: an image or a file reads its first frames within
// milliseconds, and the play then starts at once.
constexpr std::chrono::milliseconds FirstReadWait{50};

std::int64_t usToFrames(std::int64_t us) {
    return us * cdaudio::SampleRate / 1000000;
}

QString noOutputLeft(const QString& name) {
    return QStringLiteral("La salida de sonido «%1» ya no está disponible.").arg(name);
}

QString outputGone(const QString& name) {
    return QStringLiteral("La salida de sonido «%1» ha desaparecido.").arg(name);
}

QString volumeChanged(const QString& name, int percent) {
    return QStringLiteral(
               "El volumen de Grabeta en la salida de sonido «%1» ha pasado al %2 %: la cinta ya "
               "no tendría el sonido exacto del disco. Déjalo al 100 % y empieza de nuevo.")
        .arg(name, QString::number(percent));
}

QString standingStill(std::int64_t ms) {
    return QStringLiteral("La salida de sonido se detuvo %1 s.")
        .arg(QString::number(double(ms) / 1000.0, 'f', 1)
                 .replace(QLatin1Char('.'), QLatin1Char(',')));
}

}  // namespace

std::unique_ptr<SoundSink> NoSinkOpener::open(const QByteArray& /*deviceId*/,
                                              FrameSource& /*source*/, SinkListener& /*listener*/,
                                              Frames /*latency*/, base::Failure* failure) {
    *failure = base::Failure::of(base::Failure::Kind::Unsupported, cause_);
    return nullptr;
}

EnginePlayer::EnginePlayer(std::unique_ptr<SoundSinkOpener> opener,
                           std::unique_ptr<cdaudio::PlaybackClock> clock, bool sound,
                           QObject* parent)
    : PcmPlayer(parent),
      opener_(std::move(opener)),
      clock_(std::move(clock)),
      sound_(sound),
      renderer_(
          Renderer::Mode::Live, [this](std::int64_t nowUs) { return heardAt(nowUs); },
          [this] { return clock_->nowUs(); }) {
    connect(clock_.get(), &cdaudio::PlaybackClock::alarm, this, [this] {
        alarmAtMs_ = -1;
        tick();
    });
}

EnginePlayer::~EnginePlayer() {
    checkThread();
    ++play_;
    state_ = PlayerState::Idle;
    // The sink goes first: nothing pulls from the renderer after it.
    closeStream();
    dropPrepared();
    // The readers left behind use their discs, which their owners take down next.
    renderer_.dropAll();
}

void EnginePlayer::checkThread() const {
    if (QThread::currentThread() != thread()) {
        qFatal("EnginePlayer used from a thread other than its own");
    }
}

void EnginePlayer::setState(PlayerState state) {
    if (state_ == state) return;
    state_ = state;
    emit stateChanged(state);
}

EnginePlayer::Item* EnginePlayer::play(Renderer::Queue& queue) {
    for (const auto& item : queue) {
        if (item->isRange()) return item.get();
    }
    return nullptr;
}

Frames EnginePlayer::heardAt(std::int64_t nowUs) const {
    const Frames heard(heardFrames_.load());
    if (!heardRunning_.load()) return heard;
    return heard + Frames(std::max<std::int64_t>(0, usToFrames(nowUs - heardAtUs_.load())));
}

void EnginePlayer::noteHeard(Frames heard, std::int64_t nowUs) {
    heardAtUs_ = nowUs;
    heardFrames_ = heard.count();
    heardRunning_ = sink_ != nullptr && !sink_->held();
}

void EnginePlayer::start(cdaudio::DiscSource& source, Frames first, Frames end, double gainDb) {
    checkThread();
    stopTone();
    const FrameRange frames{first, end};
    bool claim = false;
    bool heard = false;
    {
        auto locked = renderer_.lock();
        Item* range = play(locked.queue());
        claim = state_ == PlayerState::Unclaimed && range != nullptr &&
                range->matches(source, frames, gainDb);
        heard = claim && range->phase == Item::Phase::Heard;
    }
    // A new play first, so that nothing of the old one reports while it is taken down.
    ++play_;
    lastGap_.reset();
    if (claim) {
        setState(PlayerState::Playing);
        if (heard) {
            followHearing(sink_ != nullptr ? sink_->heard() : Frames());
        } else if (sink_ == nullptr && !openPending_) {
            // Cued where no stream could open: it starts now.
            if (const base::Failure failure = bringUpStream(); failure.failed()) {
                fail(failure.text);
                return;
            }
            tick();
        }
        return;
    }
    // Anything else the stream holds is not to be heard.
    dropQueue();
    // Seconds of silence ahead in a stream that kept the output awake would come first.
    if (awake_) closeStream();
    setState(PlayerState::Playing);
    if (end <= first) {
        setState(PlayerState::Idle);
        goIdle(IdleKeepMs);
        postFinished(true, QString());
        return;
    }
    // The reader starts first: it has the disc read ahead by the time the output opens.
    std::unique_ptr<Item> range = takeRange(source, frames, gainDb, false);
    renderer_.lock().queue().push_back(std::move(range));
    if (const base::Failure failure = bringUpWhenRead(); failure.failed()) {
        fail(failure.text);
        return;
    }
    tick();
}

bool EnginePlayer::firstFramesRead(std::chrono::milliseconds wait) {
    FrameRing* ring = nullptr;
    std::size_t wanted = 0;
    {
        auto locked = renderer_.lock();
        const Item* range = play(locked.queue());
        if (range == nullptr || range->reader == nullptr) return true;
        ring = range->ring.get();
        wanted = std::min<std::size_t>(FirstFrames, std::size_t(range->total().count()));
    }
    // The ring stays the play's while this thread waits: only this thread drops it.
    if (wait.count() > 0) ring->waitFor(wanted, wait);
    return ring->available() >= wanted || ring->failed() || ring->drained();
}

base::Failure EnginePlayer::bringUpWhenRead() {
    if (base::Failure none = opener_->unavailable(); none.failed()) return none;
    if (sink_ != nullptr || firstFramesRead(FirstReadWait)) {
        openPending_ = false;
        return bringUpStream();
    }
    openPending_ = true;
    openPendingSinceUs_ = clock_->nowUs();
    scheduleTick(OpenPollMs);
    return {};
}

void EnginePlayer::keepAwake(bool awake) {
    checkThread();
    keepAwake_ = awake;
    if (state_ != PlayerState::Idle || toneOn_) return;
    if (awake && sink_ == nullptr) {
        openAwake();
    } else if (!awake && awake_) {
        // Between recordings the output may sleep.
        closeStream();
    }
}

void EnginePlayer::openAwake() {
    if (sink_ != nullptr || opener_->unavailable().failed()) return;
    // An output that does not open now is told by the next play.
    if (bringUpStream(AwakeLatency).failed()) return;
    awake_ = true;
}

base::Failure EnginePlayer::bringUpStream(Frames latency) {
    idling_ = false;
    watch_.stop();
    if (sink_ != nullptr) {
        if (sink_->held()) sink_->hold(false);
        noteHeard(sink_->heard(), clock_->nowUs());
        return {};
    }
    // The stream's count starts again: nothing of it has gone out yet.
    {
        auto locked = renderer_.lock();
        locked.setWritten(0);
        locked.setSoundEndsAt(0);
    }
    heardFrames_ = 0;
    heardAtUs_ = clock_->nowUs();
    heardRunning_ = false;
    base::Failure failure;
    ++stream_;
    sink_ = opener_->open(nextDevice_, renderer_, *this, latency, &failure);
    if (sink_ == nullptr) {
        if (failure.kind == base::Failure::Kind::NotFound ||
            failure.kind == base::Failure::Kind::DeviceGone) {
            return base::Failure::of(failure.kind, noOutputLeft(nextDeviceName_.isEmpty()
                                                                    ? QString::fromUtf8(nextDevice_)
                                                                    : nextDeviceName_));
        }
        if (!failure.failed())
            failure =
                base::Failure::of(base::Failure::Kind::Other,
                                  QStringLiteral("No se ha podido abrir la salida de sonido."));
        return failure;
    }
    noteHeard(Frames(), clock_->nowUs());
    nextDevice_ = sink_->deviceId();
    nextDeviceName_ = sink_->deviceName();
    return {};
}

void EnginePlayer::closeStream() {
    clock_->cancelAlarm();
    alarmAtMs_ = -1;
    watch_.stop();
    idling_ = false;
    awake_ = false;
    ++stream_;
    heardRunning_ = false;
    // Taking down a sink may run pending events, which may come back here: let them find
    // the stream already gone.
    std::unique_ptr<SoundSink> sink = std::move(sink_);
    sink.reset();
    auto locked = renderer_.lock();
    locked.setTone(nullptr);
}

std::unique_ptr<EnginePlayer::Item> EnginePlayer::newRange(cdaudio::DiscSource& source,
                                                           FrameRange frames, double gainDb,
                                                           bool continuous) {
    return renderer_.make(RangeAtGain{&source, source.tableOfContents(), frames, gainDb},
                          continuous);
}

std::unique_ptr<EnginePlayer::Item> EnginePlayer::takeRange(cdaudio::DiscSource& source,
                                                            FrameRange frames, double gainDb,
                                                            bool continuous) {
    // A read that failed ahead of time is tried again: the disc may have been fixed since.
    if (prepared_ != nullptr && prepared_->sameRange(source, frames) &&
        !prepared_->ring->failed()) {
        prepared_->gain.setGain(gainDb);
        std::get<RangeAtGain>(prepared_->segment).gainDb = gainDb;
        prepared_->continuous = continuous;
        return std::move(prepared_);
    }
    dropPrepared();
    std::unique_ptr<Item> range = newRange(source, frames, gainDb, continuous);
    Renderer::startReader(*range);
    return range;
}

void EnginePlayer::pause() {
    checkThread();
    if (state_ != PlayerState::Playing) return;
    setState(PlayerState::Paused);
    clock_->cancelAlarm();
    alarmAtMs_ = -1;
    watch_.stop();
    if (sink_ != nullptr) sink_->hold(true);
    heardRunning_ = false;
}

void EnginePlayer::resume() {
    checkThread();
    if (state_ != PlayerState::Paused) return;
    setState(PlayerState::Playing);
    if (sink_ == nullptr) return;
    sink_->hold(false);
    noteHeard(sink_->heard(), clock_->nowUs());
    tick();
}

void EnginePlayer::stop() {
    checkThread();
    stopTone();
    ++play_;
    setState(PlayerState::Idle);
    const bool cut = dropQueue();
    dropPrepared();
    // Nothing is to follow a stop soon: the stream goes at once where it held sound not to
    // be heard, else after a moment of silence (and, in a recording, one of silence keeps
    // the output awake).
    if (!cut && sink_ != nullptr && !sink_->held() && !awake_) {
        goIdle(StopTailMs);
        return;
    }
    closeStream();
    if (keepAwake_) openAwake();
}

void EnginePlayer::prepare(cdaudio::DiscSource& source, Frames first, Frames end) {
    checkThread();
    // A play that follows on is read already.
    if (state_ != PlayerState::Idle) return;
    const FrameRange frames{first, end};
    if (prepared_ != nullptr && prepared_->sameRange(source, frames)) return;
    dropPrepared();
    if (end <= first) return;
    prepared_ = newRange(source, frames, 0.0, false);
    Renderer::startReader(*prepared_);
}

void EnginePlayer::dropPrepared() {
    renderer_.drop(std::move(prepared_));
}

void EnginePlayer::follow(cdaudio::DiscSource& source, Frames first, Frames end, Frames gapLength,
                          double gainDb) {
    checkThread();
    if (!playing() || end <= first) return;
    const FrameRange frames{first, end};
    Renderer::Queue dropped;
    {
        auto locked = renderer_.lock();
        Renderer::Queue& queue = locked.queue();
        // What follows the play: the items after it.
        auto after = std::find_if(queue.begin(), queue.end(),
                                  [](const auto& item) { return item->isRange(); });
        if (after == queue.end()) return;
        const Item& current = **after;
        ++after;
        if (after != queue.end()) {
            const bool begun = std::any_of(after, queue.end(), [](const auto& item) {
                return item->phase != Item::Phase::Waiting;
            });
            if (begun || queue.back()->matches(source, frames, gainDb)) return;
            while (queue.size() > std::size_t(after - queue.begin())) {
                dropped.push_back(std::move(queue.back()));
                queue.pop_back();
            }
        }
        // Silence the stream has carried past the end of the running play counts.
        std::int64_t silence = std::max<std::int64_t>(gapLength.count(), 0);
        if (current.endAt >= 0)
            silence = std::max<std::int64_t>(0, silence - (locked.written() - current.endAt));
        queue.push_back(renderer_.make(Silence{Frames(silence)}));
        queue.push_back(newRange(source, frames, gainDb, true));
    }
    dropItems(std::move(dropped));
}

void EnginePlayer::clearFollowing() {
    checkThread();
    if (!playing()) return;
    Renderer::Queue dropped;
    {
        auto locked = renderer_.lock();
        Renderer::Queue& queue = locked.queue();
        auto after = std::find_if(queue.begin(), queue.end(),
                                  [](const auto& item) { return item->isRange(); });
        if (after == queue.end()) return;
        ++after;
        const bool begun = std::any_of(after, queue.end(), [](const auto& item) {
            return item->phase != Item::Phase::Waiting;
        });
        if (begun) return;
        while (queue.size() > std::size_t(after - queue.begin())) {
            dropped.push_back(std::move(queue.back()));
            queue.pop_back();
        }
    }
    dropItems(std::move(dropped));
}

void EnginePlayer::cue(cdaudio::DiscSource& source, Frames first, Frames end, Frames delayLength,
                       double gainDb) {
    checkThread();
    stopTone();
    if (state_ != PlayerState::Idle || end <= first) return;
    const std::int64_t delay = std::max<std::int64_t>(delayLength.count(), 0);
    dropQueue();
    // On a stream that runs, the silence runs to the instant; where the stream holds more
    // than the silence lasts, a stream of its own sounds the range after exactly its
    // silence.
    if (sink_ != nullptr) {
        const Frames heard = sink_->heard();
        noteHeard(heard, clock_->nowUs());
        const std::int64_t held = renderer_.lock().written() - heard.count();
        if (awake_ || sink_->held() || delay < held + CueMarginFrames) closeStream();
    }
    // Fixed at the first frame that goes out after it: on a stream of its own, the moment
    // the stream opens, however long its first frames took to read.
    std::unique_ptr<Item> due =
        renderer_.make(SilenceUntil{clock_->nowUs() + cdaudio::toMicroseconds(Frames(delay))});
    std::unique_ptr<Item> range = takeRange(source, FrameRange{first, end}, gainDb, true);
    {
        auto locked = renderer_.lock();
        locked.queue().push_back(std::move(due));
        locked.queue().push_back(std::move(range));
    }
    setState(PlayerState::Unclaimed);
    // The stream sounds from now on; where it cannot, the start() opens it and reports.
    if (bringUpWhenRead().failed()) return;
    tick();
}

QString EnginePlayer::startTone(double levelDbfs) {
    checkThread();
    if (state_ != PlayerState::Idle)
        return QStringLiteral("El disco está sonando: el tono no puede ir a la grabación.");
    stopTone();
    dropQueue();
    if (awake_) closeStream();
    renderer_.lock().setTone(
        std::make_unique<cdaudio::ToneGenerator>(cdaudio::ToneFrequencyHz, levelDbfs));
    if (const base::Failure failure = bringUpStream(); failure.failed()) {
        renderer_.lock().setTone(nullptr);
        return failure.text;
    }
    toneOn_ = true;
    tick();
    return {};
}

void EnginePlayer::stopTone() {
    if (!toneOn_) return;
    toneOn_ = false;
    closeStream();
}

void EnginePlayer::setOutputDeviceId(const QByteArray& id) {
    checkThread();
    chosenDevice_ = id;
    nextDevice_ = id;
    nextDeviceName_.clear();
    if (sink_ == nullptr || state_ != PlayerState::Idle || sink_->deviceId() == id) return;
    if (!toneOn_) {
        closeStream();
        return;
    }
    // A sounding tone goes on where it was sent: the renderer keeps its generator, and
    // only the stream is new.
    sink_.reset();
    ++stream_;
    if (bringUpStream().failed()) {
        toneOn_ = false;
        renderer_.lock().setTone(nullptr);
        return;
    }
    tick();
}

QByteArray EnginePlayer::streamDeviceId() const {
    return sink_ != nullptr ? sink_->deviceId() : nextDevice_;
}

Frames EnginePlayer::framesQueued() {
    auto locked = renderer_.lock();
    const Item* range = play(locked.queue());
    return range != nullptr ? range->queued : Frames();
}

std::size_t EnginePlayer::framesPrepared() const {
    return prepared_ != nullptr ? prepared_->ring->available() : 0;
}

bool EnginePlayer::readsSettled() {
    if (prepared_ != nullptr && prepared_->reader != nullptr && !prepared_->reader->ended() &&
        !prepared_->ring->waitingForRoom() && !prepared_->ring->failed())
        return false;
    return renderer_.readsSettled();
}

void EnginePlayer::dropItems(Renderer::Queue items) {
    for (auto& item : items) renderer_.drop(std::move(item));
}

bool EnginePlayer::holdsUnheardSound(Renderer::Locked& locked, Frames heard) const {
    if (sink_ == nullptr) return false;
    for (const auto& item : locked.queue()) {
        if (item->isRange() && item->queued > Frames() && item->phase != Item::Phase::Heard)
            return true;
    }
    return locked.soundEndsAt() > heard.count();
}

bool EnginePlayer::dropQueue() {
    // What the sink holds of a dropped range would still be heard: such a stream goes, and
    // the next opens on the same output. Silence it may keep.
    openPending_ = false;
    Renderer::Queue dropped;
    bool cut = false;
    {
        const Frames heard = sink_ != nullptr ? sink_->heard() : Frames();
        auto locked = renderer_.lock();
        cut = holdsUnheardSound(locked, heard);
        dropped.swap(locked.queue());
    }
    if (cut) closeStream();
    dropItems(std::move(dropped));
    return cut;
}

void EnginePlayer::goIdle(std::int64_t keepMs) {
    watch_.stop();
    if (sink_ == nullptr) return;
    if (sink_->held()) {
        closeStream();
        if (keepAwake_) openAwake();
        return;
    }
    idling_ = true;
    idleSinceUs_ = clock_->nowUs();
    idleKeepMs_ = keepMs;
    scheduleTick(keepMs);
}

void EnginePlayer::scheduleTick(std::int64_t inMs) {
    const std::int64_t at = clock_->nowMs() + std::max<std::int64_t>(inMs, 1);
    if (alarmAtMs_ >= 0 && alarmAtMs_ <= at) return;
    alarmAtMs_ = at;
    clock_->setAlarm(at);
}

void EnginePlayer::sinkEvent(const SinkEvent& event) {
    // On the sink's thread: over to this one.
    const std::uint64_t stream = stream_;
    QMetaObject::invokeMethod(
        this, [this, stream, event] { onSinkEvent(stream, event); }, Qt::QueuedConnection);
}

void EnginePlayer::onSinkEvent(std::uint64_t stream, const SinkEvent& event) {
    if (stream != stream_ || sink_ == nullptr) return;
    switch (event.kind) {
        case SinkEvent::Kind::Underflow:
        case SinkEvent::Kind::Suspended:
            // What the output plays has a break: the watch measures it from here.
            watch_.noteBreak();
            tick();
            return;
        case SinkEvent::Kind::Resumed:
            return;
        case SinkEvent::Kind::Moved:
            // Moved by hand, its output still there (one that went ends the stream as
            // DeviceGone): the tape goes on where the user sent it, and so does the next
            // stream. The move may have left a break for the watch to measure.
            nextDevice_ = sink_->deviceId();
            nextDeviceName_ = sink_->deviceName();
            watch_.noteBreak();
            tick();
            return;
        case SinkEvent::Kind::VolumeChanged:
            if (toneOn_) return;
            if (state_ == PlayerState::Idle) {
                // Nothing goes to the tape now: the next stream opens at 100 % again.
                const bool awake = awake_;
                closeStream();
                if (awake) openAwake();
                return;
            }
            fail(volumeChanged(sink_->deviceName(), event.volumePercent));
            return;
        case SinkEvent::Kind::Killed:
        case SinkEvent::Kind::DeviceGone: {
            // A tape never goes on on another output. Why the stream ended, the sink's
            // failure says; the event names the output only.
            QString text = sink_->failure().text;
            if (text.isEmpty())
                text = outputGone(event.text.isEmpty() ? sink_->deviceName() : event.text);
            if (state_ == PlayerState::Idle) {
                // Nothing was going to it; the next play opens where chosen.
                toneOn_ = false;
                closeStream();
                nextDevice_ = chosenDevice_;
                return;
            }
            fail(text);
            return;
        }
    }
}

void EnginePlayer::tick() {
    checkThread();
    if (sink_ == nullptr) {
        if (!openPending_) return;
        const bool waited = clock_->nowUs() - openPendingSinceUs_ >= OpenWaitMs * 1000;
        if (!waited && !firstFramesRead()) {
            scheduleTick(OpenPollMs);
            return;
        }
        openPending_ = false;
        if (const base::Failure failure = bringUpStream(); failure.failed()) {
            // A cued range waits for the start() that takes it up, which says why.
            if (state_ == PlayerState::Playing) fail(failure.text);
            return;
        }
    }
    const std::int64_t nowUs = clock_->nowUs();
    if (const base::Failure failure = sink_->failure(); failure.failed()) {
        onSinkEvent(stream_, SinkEvent{SinkEvent::Kind::Killed, failure.text});
        return;
    }
    if (sink_->held()) return;
    const Frames heard = sink_->heard();
    noteHeard(heard, nowUs);
    if (toneOn_) return;
    if (state_ == PlayerState::Idle) {
        if (idling_ && nowUs - idleSinceUs_ >= idleKeepMs_ * 1000) {
            closeStream();
            // In a recording (a prompt, the time before the next song) the output is kept
            // awake: a card that suspends clicks, and may clip the start of the next song.
            if (keepAwake_) openAwake();
        } else if (idling_) {
            scheduleTick(idleKeepMs_ - (nowUs - idleSinceUs_) / 1000);
        }
        return;
    }
    if (state_ == PlayerState::Paused) return;

    QString failed;
    std::optional<cdaudio::OutputGap> gap;
    std::int64_t endsInMs = TickMs;
    {
        auto locked = renderer_.lock();
        Renderer::Queue& queue = locked.queue();
        // The reader of a following range starts once the range before it has been read, so
        // that two reads never take turns on one disc.
        const ReaderThread* before = nullptr;
        for (const auto& item : queue) {
            if (!item->isRange()) continue;
            if (item->reader == nullptr && item->phase == Item::Phase::Waiting &&
                (before == nullptr || before->ended())) {
                Renderer::startReader(*item);
            }
            before = item->reader.get();
            if (before == nullptr) break;
        }
        Item* range = play(queue);
        if (range != nullptr && range->phase == Item::Phase::Failed) {
            failed = range->ring->error();
            if (failed.isEmpty()) failed = QStringLiteral("No se ha podido leer el disco.");
        } else if (range != nullptr &&
                   range->starved > Frames(usToFrames(StallWatch::BoundMs * 1000))) {
            // Its frames were not read in time: the tape has a hole of that length.
            const std::int64_t ms = cdaudio::toMicroseconds(range->starved) / 1000;
            failed =
                QStringLiteral("El disco no se leyó a tiempo: la cinta tiene un hueco de %1 s.")
                    .arg(QString::number(double(ms) / 1000.0, 'f', 1)
                             .replace(QLatin1Char('.'), QLatin1Char(',')));
            gap = cdaudio::OutputGap{std::int32_t(ms), false};
        } else if (range != nullptr && range->phase != Item::Phase::Heard) {
            const std::int64_t written = locked.written();
            if (!watch_.watching() && written > heard.count()) watch_.start(nowUs, heard);
            if (const auto hole = watch_.note(nowUs, heard)) {
                if (hole->kind == StallWatch::Hole::Kind::NeverStarted) {
                    failed = QStringLiteral(
                                 "La salida de sonido no avanza: lleva %1 segundos sin "
                                 "reproducir nada.")
                                 .arg(StallWatch::LimitMs / 1000);
                } else {
                    // Where the output stopped: inside the play's frames, or in the silence
                    // before it.
                    const std::int64_t at = hole->at.count();
                    const bool inSilence = range->startAt < 0 || at < range->startAt ||
                                           (range->endAt >= 0 && at >= range->endAt);
                    failed = standingStill(hole->ms);
                    gap = cdaudio::OutputGap{std::int32_t(hole->ms), inSilence};
                }
            }
            // Where its last frame goes: known from its first on, as its frames go out one
            // after the other.
            std::int64_t endAt = range->endAt;
            if (endAt < 0 && range->startAt >= 0) endAt = range->startAt + range->total().count();
            if (endAt >= 0)
                endsInMs = std::min<std::int64_t>(
                    endsInMs, (cdaudio::toMicroseconds(Frames(endAt) - heard) + 999) / 1000);
        }
    }
    if (!failed.isEmpty()) {
        fail(failed, gap);
        return;
    }
    followHearing(heard);
    if (sink_ == nullptr || state_ == PlayerState::Idle || state_ == PlayerState::Paused) return;
    // An output that stands is looked at often, so the hole is told as soon as it moves.
    scheduleTick(watch_.standing() ? std::min<std::int64_t>(endsInMs, StandingTickMs) : endsInMs);
}

void EnginePlayer::followHearing(Frames heard) {
    Renderer::Queue done;
    bool finished = false;
    bool more = false;
    {
        auto locked = renderer_.lock();
        Renderer::Queue& queue = locked.queue();
        Item* range = play(queue);
        if (range == nullptr) return;
        if (range->phase == Item::Phase::Written && heard.count() >= range->endAt)
            range->phase = Item::Phase::Heard;
        if (range->phase != Item::Phase::Heard || state_ != PlayerState::Playing) return;
        // The play is over: what follows it sounds on its own from here, until its start()
        // takes it up.
        while (!queue.empty()) {
            const bool last = queue.front().get() == range;
            done.push_back(std::move(queue.front()));
            queue.pop_front();
            if (last) break;
        }
        finished = true;
        more = play(queue) != nullptr;
    }
    dropItems(std::move(done));
    if (!finished) return;
    postFinished(true, QString());
    if (more) {
        setState(PlayerState::Unclaimed);
        // The next range runs on from the same stream: the watch goes on over it.
    } else {
        setState(PlayerState::Idle);
        // Nothing more to sound: after a moment the stream closes.
        goIdle(IdleKeepMs);
    }
}

void EnginePlayer::fail(const QString& error, std::optional<cdaudio::OutputGap> gap) {
    const bool unclaimed = state_ == PlayerState::Unclaimed;
    lastGap_ = gap;
    openPending_ = false;
    const bool outputFailed = sink_ != nullptr && sink_->failure().failed();
    // The recording this stream carried ends here: the next one opens where chosen.
    Renderer::Queue dropped;
    dropped.swap(renderer_.lock().queue());
    closeStream();
    dropItems(std::move(dropped));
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

void EnginePlayer::postFinished(bool ok, const QString& error) {
    const std::uint64_t play = play_;
    QMetaObject::invokeMethod(
        this,
        [this, play, ok, error] {
            if (play == play_) emit finished(ok, error);
        },
        Qt::QueuedConnection);
}

std::optional<cdaudio::OutputPeaks> EnginePlayer::heardPeaks(std::chrono::milliseconds span) const {
    checkThread();
    if (!sound_) return std::nullopt;
    // A held stream plays nothing: what it played last is not what sounds now.
    if (sink_ == nullptr || sink_->held()) return cdaudio::OutputPeaks{};
    const std::int64_t heard = sink_->heard().count();
    return renderer_.peaks().over(heard - span.count() * cdaudio::SampleRate / 1000, heard);
}

}  // namespace engine
