#include "backends/audio_sink_player.h"

#include <QAudioSink>
#include <QMediaDevices>
#include <algorithm>

namespace cdaudio {

namespace {

constexpr int BytesPerFrame = 4;
// How far the sink's own buffer runs ahead of what is heard. Long enough to ride out a
// busy moment of the GUI thread, short enough to start and stop promptly.
constexpr std::int64_t SinkBufferFrames = SampleRate / 4;
// How far the reader may run ahead of the sink: seconds, to ride out a sector that
// cdio-paranoia has to read again and again.
constexpr std::size_t RingFrames = std::size_t{SampleRate} * 3;
// Frames moved per write; the sink rarely has room for more.
constexpr std::size_t PushFrames = SampleRate / 10;
constexpr int FeedIntervalMs = 10;
// A cued range's silence is fixed once its first frame is due within the sink's room and
// this much more, and runs on in steps of this many frames until then.
constexpr std::int64_t FixAheadFrames = SampleRate / 20;
constexpr std::size_t FixStepFrames = SampleRate / 100;
// Until the first frames are in: the reader has them within milliseconds.
constexpr int FirstFeedIntervalMs = 1;
// How long a stream goes on with silence after its last play has been heard, before it
// closes: well past the error of its count, and past the prompt a recording may show
// before its next song, which is then placed on the stream's settled clock (a new
// stream's count is some 10 ms off at first).
constexpr std::int64_t IdleStreamFrames = std::int64_t{SampleRate} * 60;
// How long a stream left behind by a new play goes on, so that its last frames are out.
constexpr int RunOutMs = 200;
// While nothing is left to play the sink needs feeding less often.
constexpr int IdleFeedIntervalMs = 50;
// How long a sink may hold sound without playing any before the play counts as failed:
// longer than any hiccup of a sound server, short enough that a stuck recording is
// noticed at once.
constexpr qint64 StallMs = 3000;

QString sinkFailure(QAudio::Error error) {
    switch (error) {
        case QAudio::OpenError:
            return QStringLiteral("No se puede abrir la salida de sonido.");
        case QAudio::FatalError:
            return QStringLiteral("La salida de sonido no está disponible.");
        default:
            return QStringLiteral("La salida de sonido ha fallado.");
    }
}

QString noSoundServer() {
    return QStringLiteral("No hay salida de sonido: no se encuentra ningún servidor de sonido.");
}

// The sink counts whole microseconds, rounded down; so does this.
qint64 durationUs(std::int64_t frames) {
    return frames * 1000000 / SampleRate;
}

}  // namespace

AudioSinkPlayer::AudioSinkPlayer(QAudioDevice output, QObject* parent)
    : PcmPlayer(parent), output_(std::move(output)), silence_(PushFrames * 2, 0) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &AudioSinkPlayer::feed);
    endTimer_.setTimerType(Qt::PreciseTimer);
    endTimer_.setSingleShot(true);
    connect(&endTimer_, &QTimer::timeout, this, [this] {
        if (sink_ != nullptr) followHearing();
    });
    steady_.start();
    runOutTimer_.setSingleShot(true);
    runOutTimer_.setInterval(RunOutMs);
    connect(&runOutTimer_, &QTimer::timeout, this, [this] {
        std::unique_ptr<QAudioSink> sink = std::move(runningOut_);
        sink.reset();  // may run pending events
    });
}

AudioSinkPlayer::~AudioSinkPlayer() {
    ++play_;
    playing_ = false;
    release();
    dropPrepared();
    runningOut_.reset();
}

QAudioFormat AudioSinkPlayer::cdFormat() {
    QAudioFormat format;
    format.setSampleRate(SampleRate);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    format.setChannelConfig(QAudioFormat::ChannelConfigStereo);
    return format;
}

void AudioSinkPlayer::start(DiscSource& source, std::int64_t firstFrame, std::int64_t endFrame) {
    const bool between = !playing_;
    // A new play first, so that nothing of the old one reports while it is taken down.
    ++play_;
    playing_ = true;
    paused_ = false;
    // The play that follows a finished one is in the stream already: it is taken up.
    if (between && current_ != nullptr && current_->matches(source, firstFrame, endFrame)) {
        lastProcessedUs_ = sink_ != nullptr ? sink_->processedUSecs() : 0;
        sinkIdle_.start();
        if (current_->failed) {
            failPlay(current_->ring->error());
        } else if (current_->heardOut) {
            finishCurrent();
        } else if (sink_ == nullptr) {
            // Cued without a stream to sound in: it starts now.
            current_->dueAtNs.reset();
            current_->silence = 0;
            if (!openStream()) return;
            timer_.start(FirstFeedIntervalMs);
            feed();
        }
        return;
    }
    // Anything else the stream holds is not to be heard. A stream that only runs out its
    // silence goes on by itself for its last moment; the new play starts a stream of its
    // own, which sounds as soon as its first frames are in.
    if (current_ != nullptr || next_ != nullptr) {
        release();
    } else {
        retireStream();
    }
    if (endFrame <= firstFrame) {
        playing_ = false;
        postFinished(true, QString());
        return;
    }
    if (sink_ == nullptr && output_.isNull() && QMediaDevices::defaultAudioOutput().isNull()) {
        failPlay(noSoundServer());
        return;
    }
    // The reader starts first: it has the disc read ahead by the time the sink opens.
    current_ = takeRange(source, firstFrame, endFrame);
    if (sink_ == nullptr && !openStream()) return;
    lastProcessedUs_ = sink_->processedUSecs();
    sinkIdle_.start();
    timer_.start(FirstFeedIntervalMs);
    feed();
}

bool AudioSinkPlayer::openStream() {
    const QString failure = openSink();
    if (failure.isEmpty()) return true;
    failPlay(failure);
    return false;
}

QString AudioSinkPlayer::openSink() {
    const QAudioDevice device = output_.isNull() ? QMediaDevices::defaultAudioOutput() : output_;
    if (device.isNull()) {
        return noSoundServer();
    }
    sink_ = std::make_unique<QAudioSink>(device, cdFormat());
    sink_->setBufferSize(SinkBufferFrames * BytesPerFrame);
    sinkInput_ = sink_->start();
    written_ = 0;
    lastEndAt_ = 0;
    forgetCount();
    if (sinkInput_ != nullptr && sink_->error() == QAudio::NoError) return {};
    QString failure = sinkFailure(sink_->error());
    closeStream();
    return failure;
}

std::unique_ptr<AudioSinkPlayer::Range> AudioSinkPlayer::takeRange(DiscSource& source,
                                                                   std::int64_t first,
                                                                   std::int64_t end) {
    // A read that failed ahead of time is tried again: the disc may have been fixed since.
    if (prepared_ != nullptr && prepared_->matches(source, first, end) &&
        !prepared_->ring->failed()) {
        return std::move(prepared_);
    }
    dropPrepared();
    std::unique_ptr<Range> range = newRange(source, first, end);
    startReader(*range);
    return range;
}

void AudioSinkPlayer::retireStream() {
    if (sink_ == nullptr) return;
    timer_.stop();
    endTimer_.stop();
    sinkInput_ = nullptr;
    std::unique_ptr<QAudioSink> previous = std::move(runningOut_);
    runningOut_ = std::move(sink_);
    runOutTimer_.start();
    previous.reset();  // may run pending events
}

void AudioSinkPlayer::pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    timer_.stop();
    endTimer_.stop();
    if (sink_ != nullptr) sink_->suspend();
}

void AudioSinkPlayer::resume() {
    if (!playing_ || !paused_) return;
    paused_ = false;
    if (sink_ == nullptr) return;
    sink_->resume();
    // The count stood still during the pause.
    forgetCount();
    sinkIdle_.start();
    timer_.start(framesQueued() > 0 ? FeedIntervalMs : FirstFeedIntervalMs);
    feed();
}

void AudioSinkPlayer::stop() {
    ++play_;
    playing_ = false;
    paused_ = false;
    release();
    dropPrepared();
    runningOut_.reset();
}

void AudioSinkPlayer::prepare(DiscSource& source, std::int64_t firstFrame, std::int64_t endFrame) {
    // A play that follows on is read already.
    if (playing_ || current_ != nullptr) return;
    if (prepared_ != nullptr && prepared_->matches(source, firstFrame, endFrame)) return;
    dropPrepared();
    if (endFrame <= firstFrame) return;
    prepared_ = newRange(source, firstFrame, endFrame);
    startReader(*prepared_);
}

void AudioSinkPlayer::dropPrepared() {
    dropRange(std::move(prepared_));
}

void AudioSinkPlayer::follow(DiscSource& source, std::int64_t firstFrame, std::int64_t endFrame,
                             std::int64_t gapFrames) {
    if (!playing_ || current_ == nullptr || endFrame <= firstFrame) return;
    if (next_ != nullptr && (next_->begun || next_->matches(source, firstFrame, endFrame))) return;
    dropRange(std::move(next_));
    next_ = newRange(source, firstFrame, endFrame);
    // Silence the stream has carried past the end of the running play counts.
    std::int64_t silence = std::max<std::int64_t>(gapFrames, 0);
    if (current_->handedOver()) {
        silence = std::max<std::int64_t>(0, silence - (written_ - current_->endAt));
    }
    next_->silence = silence;
    next_->continuous = true;
}

void AudioSinkPlayer::cue(DiscSource& source, std::int64_t firstFrame, std::int64_t endFrame,
                          std::int64_t delayFrames) {
    if (playing_ || endFrame <= firstFrame) return;
    if (current_ != nullptr && current_->matches(source, firstFrame, endFrame)) return;
    const qint64 dueAt =
        steady_.nsecsElapsed() + std::max<std::int64_t>(delayFrames, 0) * 1000000000 / SampleRate;
    // Whatever else sounded on its own is not to be heard.
    if (current_ != nullptr || next_ != nullptr) release();
    current_ = takeRange(source, firstFrame, endFrame);
    current_->dueAtNs = dueAt;
    current_->continuous = true;
    // A stream of its own, opened now so that its count is steady by the time the range
    // is due; where none opens, the start() tries again and reports the failure.
    if (sink_ == nullptr && !openSink().isEmpty()) return;
    timer_.start(FeedIntervalMs);
    feed();
}

void AudioSinkPlayer::clearFollowing() {
    if (next_ != nullptr && !next_->begun) dropRange(std::move(next_));
}

std::int64_t AudioSinkPlayer::framesQueued() const {
    return playing_ && current_ != nullptr ? current_->queued : 0;
}

std::size_t AudioSinkPlayer::framesPrepared() const {
    return prepared_ != nullptr ? prepared_->ring->available() : 0;
}

std::unique_ptr<AudioSinkPlayer::Range> AudioSinkPlayer::newRange(DiscSource& source,
                                                                  std::int64_t first,
                                                                  std::int64_t end) {
    auto range = std::make_unique<Range>();
    range->source = &source;
    range->first = first;
    range->end = end;
    range->ring = std::make_unique<FrameRing>(RingFrames);
    range->pending.resize(PushFrames * 2);
    return range;
}

void AudioSinkPlayer::startReader(Range& range) {
    range.reader = std::make_unique<ParanoiaReader>(*range.source, range.source->tableOfContents(),
                                                    *range.ring, range.first, range.end);
}

void AudioSinkPlayer::dropRange(std::unique_ptr<Range> range) {
    if (range == nullptr || range->reader == nullptr) return;
    range->reader->cancel();
    abandon(std::move(range->ring), std::move(range->reader));
}

void AudioSinkPlayer::abandon(std::unique_ptr<FrameRing> ring,
                              std::unique_ptr<ParanoiaReader> reader) {
    std::erase_if(abandoned_, [](const Abandoned& a) { return a.reader->ended(); });
    if (reader->ended()) {
        reader.reset();
        ring.reset();
    } else {
        abandoned_.push_back({std::move(ring), std::move(reader)});
    }
}

void AudioSinkPlayer::feed() {
    if (sink_ == nullptr) return;
    const QAudio::Error error = sink_->error();
    if (error != QAudio::NoError && error != QAudio::UnderrunError) {
        if (playing_) {
            failPlay(sinkFailure(error));
        } else {
            release();  // what was to follow goes with the stream; its start() starts afresh
        }
        return;
    }
    if (playing_ && current_ != nullptr && !current_->handedOver() && current_->ring->failed()) {
        failPlay(current_->ring->error());
        return;
    }
    noteCount();
    pushFrames();
    if (playing_ && stalled()) {
        failPlay(QStringLiteral("La salida de sonido no avanza: lleva %1 segundos sin "
                                "reproducir nada.")
                     .arg(StallMs / 1000));
        return;
    }
    followHearing();
    if (sink_ == nullptr) return;
    const bool nothingLeft = !playing_ && next_ == nullptr &&
                             (current_ == nullptr || current_->heardOut || current_->failed);
    // With nothing left to play, the stream closes a while after its last play was heard.
    if (nothingLeft && heardFrames() >= lastEndAt_ + IdleStreamFrames) {
        closeStream();
        return;
    }
    const int interval =
        nothingLeft ? IdleFeedIntervalMs
        : playing_ && current_ != nullptr && current_->queued == 0 && !current_->handedOver()
            ? FirstFeedIntervalMs
            : FeedIntervalMs;
    if (timer_.interval() != interval) timer_.setInterval(interval);
}

void AudioSinkPlayer::pushFrames() {
    qsizetype room = sink_->bytesFree() / BytesPerFrame;
    // The reader of the following range starts once the range before it has been read.
    if (next_ != nullptr && next_->reader == nullptr &&
        (current_->reader == nullptr || current_->reader->ended())) {
        startReader(*next_);
    }
    while (room > 0) {
        Range* range = nullptr;
        for (Range* r : {current_.get(), next_.get()}) {
            if (r != nullptr && !r->handedOver() && !r->failed) {
                range = r;
                break;
            }
        }
        if (range != nullptr) {
            if (!pushRange(*range, room)) return;
            continue;
        }
        // Nothing left to hand over: the stream goes on with silence, which also brings
        // out the tail of a range the sink would otherwise hold back until its buffer
        // filled.
        if (!writeSilence(PushFrames, room)) return;
    }
}

bool AudioSinkPlayer::pushRange(Range& range, qsizetype& room) {
    if (range.ring->failed() && range.pendingFrames == 0) {
        range.failed = true;
        return true;
    }
    if (range.dueAtNs) {
        // Its silence runs to the instant it is due, as the stream will play it. The count
        // of what is heard settles as the stream goes on: the silence is fixed as late as
        // the sink's room allows, until then it runs on in small steps.
        const std::int64_t dueIn =
            (*range.dueAtNs - steady_.nsecsElapsed()) * SampleRate / 1000000000;
        const std::int64_t ahead = settledHeardFrames() + dueIn - written_;
        if (!countSteady() || ahead > std::int64_t{room} + FixAheadFrames) {
            return writeSilence(FixStepFrames, room);
        }
        range.silence = std::max<std::int64_t>(0, ahead);
        range.dueAtNs.reset();
    }
    if (range.silence > 0) {
        const std::int64_t before = written_;
        if (!writeSilence(static_cast<std::size_t>(range.silence), room)) return false;
        range.begun = true;
        range.silence -= written_ - before;
        return true;
    }
    if (range.pendingFrames == 0) {
        const std::size_t want = std::min<std::size_t>(
            {PushFrames, std::size_t(room), std::size_t(range.total() - range.queued)});
        range.pendingFrames = range.ring->read(range.pending.data(), want);
        range.pendingOffset = 0;
        if (range.pendingFrames == 0) {
            // The reader has not caught up yet (a seek of a real drive can take a second).
            if (!range.continuous || range.queued > 0) return false;
            return writeSilence(FixStepFrames, room);
        }
    }
    const std::size_t frames =
        writeToSink(range.pending.data() + range.pendingOffset * 2,
                    std::min<std::size_t>(range.pendingFrames, std::size_t(room)));
    if (frames == 0) return false;
    range.begun = true;
    range.pendingFrames -= frames;
    range.pendingOffset += frames;
    range.queued += static_cast<std::int64_t>(frames);
    written_ += static_cast<std::int64_t>(frames);
    room -= static_cast<qsizetype>(frames);
    if (range.queued == range.total()) {
        range.endAt = written_;
        lastEndAt_ = written_;
    }
    return true;
}

void AudioSinkPlayer::followHearing() {
    if (current_ == nullptr || !current_->handedOver() || current_->heardOut) return;
    // At the start of a stream the sink counts what it has taken in, not yet what it has
    // played out: only a count past twice its buffer is sure to be what was heard.
    const qint64 heard = sink_->processedUSecs();
    const qint64 due = std::max(durationUs(current_->endAt), 2 * durationUs(SinkBufferFrames));
    if (heard < due) {
        if (playing_ && !paused_ && due - heard < 1000 * qint64{FeedIntervalMs} &&
            !endTimer_.isActive()) {
            endTimer_.start(static_cast<int>((due - heard + 999) / 1000));
        }
        return;
    }
    current_->heardOut = true;
    if (playing_) finishCurrent();
}

void AudioSinkPlayer::finishCurrent() {
    playing_ = false;
    paused_ = false;
    postFinished(true, QString());
    dropRange(std::move(current_));
    // What follows sounds on its own from here, until its start() takes it up.
    current_ = std::move(next_);
}

bool AudioSinkPlayer::stalled() {
    const qint64 processed = sink_->processedUSecs();
    // Only a sink that is nearly full and yet plays nothing is stuck; one with room
    // waits for the reader (a slow disc), which is no fault of the output.
    if (processed != lastProcessedUs_ || sink_->bytesFree() * 4 > sink_->bufferSize()) {
        lastProcessedUs_ = processed;
        sinkIdle_.start();
        return false;
    }
    return sinkIdle_.elapsed() >= StallMs;
}

void AudioSinkPlayer::noteCount() {
    if (paused_ || !countSteady()) return;
    const qint64 offset = sink_->processedUSecs() - steady_.nsecsElapsed() / 1000;
    const std::size_t slot = countReadings_ % CountReadings;
    if (countReadings_ >= CountReadings) countOffsetSum_ -= countOffsets_[slot];
    countOffsets_[slot] = offset;
    countOffsetSum_ += offset;
    ++countReadings_;
}

void AudioSinkPlayer::forgetCount() {
    countReadings_ = 0;
    countOffsetSum_ = 0;
}

std::int64_t AudioSinkPlayer::settledHeardFrames() const {
    constexpr std::size_t Enough = 16;
    if (countReadings_ < Enough) return heardFrames();
    const auto readings = static_cast<qint64>(std::min(countReadings_, CountReadings));
    const qint64 heardUs = steady_.nsecsElapsed() / 1000 + countOffsetSum_ / readings;
    return heardUs * SampleRate / 1000000;
}

bool AudioSinkPlayer::countSteady() const {
    return sink_ != nullptr && sink_->processedUSecs() >= 2 * durationUs(SinkBufferFrames);
}

std::int64_t AudioSinkPlayer::heardFrames() const {
    return sink_ != nullptr ? sink_->processedUSecs() * SampleRate / 1000000 : 0;
}

bool AudioSinkPlayer::writeSilence(std::size_t frames, qsizetype& room) {
    const std::size_t written = writeToSink(
        silence_.data(), std::min({frames, PushFrames, static_cast<std::size_t>(room)}));
    written_ += static_cast<std::int64_t>(written);
    room -= static_cast<qsizetype>(written);
    return written > 0;
}

std::size_t AudioSinkPlayer::writeToSink(const std::int16_t* samples, std::size_t frames) {
    const qint64 written =
        sinkInput_->write(reinterpret_cast<const char*>(samples), qint64(frames) * BytesPerFrame);
    return written > 0 ? static_cast<std::size_t>(written / BytesPerFrame) : 0;
}

void AudioSinkPlayer::failPlay(const QString& error) {
    playing_ = false;
    paused_ = false;
    postFinished(false, error);
    release();
}

void AudioSinkPlayer::postFinished(bool ok, const QString& error) {
    const std::uint64_t play = play_;
    QMetaObject::invokeMethod(
        this,
        [this, play, ok, error] {
            if (play == play_) emit finished(ok, error);
        },
        Qt::QueuedConnection);
}

void AudioSinkPlayer::release() {
    timer_.stop();
    // A reader still in a read is left to end it on its own, with its ring; it writes
    // nothing more.
    dropRange(std::move(current_));
    dropRange(std::move(next_));
    closeStream();
}

void AudioSinkPlayer::closeStream() {
    timer_.stop();
    endTimer_.stop();
    sinkInput_ = nullptr;
    // Taking down a sink runs pending events, which may call this player again: let
    // them find the stream already gone.
    std::unique_ptr<QAudioSink> sink = std::move(sink_);
    sink.reset();
}

}  // namespace cdaudio
