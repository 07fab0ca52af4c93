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
// Until the first frames are in: the reader has them within milliseconds.
constexpr int FirstFeedIntervalMs = 1;
// How long the sink of a finished play goes on: well past the error of its count.
constexpr int RunOutMs = 200;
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

// The sink counts whole microseconds, rounded down; so does this.
qint64 durationUs(std::int64_t frames) {
    return frames * 1000000 / SampleRate;
}

}  // namespace

AudioSinkPlayer::AudioSinkPlayer(QAudioDevice output, QObject* parent)
    : PcmPlayer(parent),
      output_(std::move(output)),
      buffer_(PushFrames * 2),
      silence_(PushFrames * 2, 0) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &AudioSinkPlayer::feed);
    runOutTimer_.setSingleShot(true);
    runOutTimer_.setInterval(RunOutMs);
    connect(&runOutTimer_, &QTimer::timeout, this, [this] { runningOut_.reset(); });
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
    // A new play first, so that nothing of the old one reports while it is taken down.
    ++play_;
    playing_ = true;
    paused_ = false;
    release();
    total_ = std::max<std::int64_t>(0, endFrame - firstFrame);
    queued_ = 0;
    if (total_ == 0) {
        endPlay(true, QString());
        return;
    }
    const QAudioDevice device = output_.isNull() ? QMediaDevices::defaultAudioOutput() : output_;
    if (device.isNull()) {
        endPlay(false, QStringLiteral(
                           "No hay salida de sonido: no se encuentra ningún servidor de sonido."));
        return;
    }
    // The reader starts first: it has the disc read ahead by the time the sink opens.
    // A read that failed ahead of time is tried again: the disc may have been fixed since.
    if (prepared_.reader != nullptr && prepared_.source == &source &&
        prepared_.first == firstFrame && prepared_.end == endFrame && !prepared_.ring->failed()) {
        ring_ = std::move(prepared_.ring);
        reader_ = std::move(prepared_.reader);
    } else {
        dropPrepared();
        ring_ = std::make_unique<FrameRing>(RingFrames);
        reader_ = std::make_unique<ParanoiaReader>(source, source.tableOfContents(), *ring_,
                                                   firstFrame, endFrame);
    }
    prepared_ = {};
    sink_ = std::make_unique<QAudioSink>(device, cdFormat());
    sink_->setBufferSize(SinkBufferFrames * BytesPerFrame);
    sinkInput_ = sink_->start();
    if (sinkInput_ == nullptr || sink_->error() != QAudio::NoError) {
        endPlay(false, sinkFailure(sink_->error()));
        return;
    }
    lastProcessedUs_ = 0;
    sinkIdle_.start();
    timer_.start(FirstFeedIntervalMs);
    feed();
}

void AudioSinkPlayer::pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    timer_.stop();
    if (sink_ != nullptr) sink_->suspend();
}

void AudioSinkPlayer::resume() {
    if (!playing_ || !paused_) return;
    paused_ = false;
    if (sink_ == nullptr) return;
    sink_->resume();
    sinkIdle_.start();
    timer_.start(queued_ > 0 ? FeedIntervalMs : FirstFeedIntervalMs);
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
    if (playing_) return;
    if (prepared_.reader != nullptr && prepared_.source == &source &&
        prepared_.first == firstFrame && prepared_.end == endFrame) {
        return;
    }
    dropPrepared();
    if (endFrame <= firstFrame) return;
    auto ring = std::make_unique<FrameRing>(RingFrames);
    auto reader = std::make_unique<ParanoiaReader>(source, source.tableOfContents(), *ring,
                                                   firstFrame, endFrame);
    prepared_ = {&source, firstFrame, endFrame, std::move(ring), std::move(reader)};
}

void AudioSinkPlayer::dropPrepared() {
    if (prepared_.reader != nullptr) {
        prepared_.reader->cancel();
        abandon(std::move(prepared_.ring), std::move(prepared_.reader));
    }
    prepared_ = {};
}

std::size_t AudioSinkPlayer::framesPrepared() const {
    return prepared_.ring != nullptr ? prepared_.ring->available() : 0;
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
    if (ring_->failed()) {
        endPlay(false, ring_->error());
        return;
    }
    const QAudio::Error error = sink_->error();
    if (error != QAudio::NoError && error != QAudio::UnderrunError) {
        endPlay(false, sinkFailure(error));
        return;
    }
    pushFrames();
    if (stalled()) {
        endPlay(false, QStringLiteral("La salida de sonido no avanza: lleva %1 segundos sin "
                                      "reproducir nada.")
                           .arg(StallMs / 1000));
        return;
    }
    // At the start of a play the sink counts what it has taken in, not yet what it has
    // played out: only a count past twice its buffer is sure to be what was heard.
    if (queued_ == total_ &&
        sink_->processedUSecs() >= std::max(durationUs(total_), 2 * durationUs(SinkBufferFrames))) {
        endPlay(true, QString());
    }
}

void AudioSinkPlayer::pushFrames() {
    qsizetype room = sink_->bytesFree() / BytesPerFrame;
    while (room > 0 && queued_ < total_) {
        if (pendingFrames_ == 0) {
            const std::size_t want = std::min<std::size_t>(
                {PushFrames, static_cast<std::size_t>(room), std::size_t(total_ - queued_)});
            pendingFrames_ = ring_->read(buffer_.data(), want);
            pendingOffset_ = 0;
            if (pendingFrames_ == 0) return;  // the reader has not caught up yet
        }
        const std::size_t frames = writeToSink(buffer_.data() + pendingOffset_ * 2,
                                               std::min<std::size_t>(pendingFrames_, room));
        if (frames == 0) return;
        if (queued_ == 0) timer_.setInterval(FeedIntervalMs);
        pendingFrames_ -= frames;
        pendingOffset_ += frames;
        queued_ += static_cast<std::int64_t>(frames);
        room -= static_cast<qsizetype>(frames);
    }
    // The sink holds playback back until its buffer is full enough, so a short range, or
    // the tail of one after a slow read, would never come out: follow the range with
    // silence until the play ends. It is not heard as part of the play.
    while (room > 0 && queued_ == total_) {
        const std::size_t frames =
            writeToSink(silence_.data(), std::min<std::size_t>(PushFrames, std::size_t(room)));
        if (frames == 0) return;
        room -= static_cast<qsizetype>(frames);
    }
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

std::size_t AudioSinkPlayer::writeToSink(const std::int16_t* samples, std::size_t frames) {
    const qint64 written =
        sinkInput_->write(reinterpret_cast<const char*>(samples), qint64(frames) * BytesPerFrame);
    return written > 0 ? static_cast<std::size_t>(written / BytesPerFrame) : 0;
}

void AudioSinkPlayer::endPlay(bool ok, const QString& error) {
    const std::uint64_t play = play_;
    // The sink's count may still run a few milliseconds ahead of what is truly heard:
    // stopping a finished play's sink at once could cut off its last frames. It goes on
    // with its silence for a moment instead.
    std::unique_ptr<QAudioSink> previous;
    if (ok && sink_ != nullptr) {
        previous = std::move(runningOut_);
        runningOut_ = std::move(sink_);
        runOutTimer_.start();
    }
    release();
    QMetaObject::invokeMethod(
        this,
        [this, play, ok, error] {
            if (play != play_ || !playing_) return;
            playing_ = false;
            paused_ = false;
            emit finished(ok, error);
        },
        Qt::QueuedConnection);
    previous.reset();  // may run pending events (see release)
}

void AudioSinkPlayer::release() {
    timer_.stop();
    sinkInput_ = nullptr;
    pendingFrames_ = 0;
    pendingOffset_ = 0;
    // Taking down a sink runs pending events, which may call this player again: let
    // them find the play already gone. A reader still in a read is left to end it on
    // its own, with its ring; it writes nothing more.
    if (reader_ != nullptr) {
        reader_->cancel();
        abandon(std::move(ring_), std::move(reader_));
    }
    ring_.reset();
    std::unique_ptr<QAudioSink> sink = std::move(sink_);
    sink.reset();
}

}  // namespace cdaudio
