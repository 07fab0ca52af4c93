#include "backends/pulse_sink.h"

#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "backends/pulse_connection.h"

namespace cdaudio {

namespace {

using engine::SinkEvent;

constexpr std::size_t FrameBytes = 2 * sizeof(std::int16_t);
// How long open() waits for the server to take the stream.
constexpr int OpenTimeoutMs = 2000;
// How long after the stream opens a volume the server remembers may still be put on it.
constexpr pa_usec_t RestoreWindowUs = 1000 * PA_USEC_PER_MSEC;

QString quoted(const QString& text) {
    return QStringLiteral("«%1»").arg(text);
}

std::uint32_t bytesOf(Frames frames) {
    return static_cast<std::uint32_t>(std::max<std::int64_t>(frames.count(), 1)) * FrameBytes;
}

class PulseSink final : public engine::SoundSink, private PulseStreamWatcher {
  public:
    PulseSink(std::shared_ptr<PulseConnection> connection, engine::FrameSource& source,
              engine::SinkListener& listener)
        : connection_(std::move(connection)), source_(source), listener_(listener) {}
    ~PulseSink() override;
    PulseSink(const PulseSink&) = delete;
    PulseSink& operator=(const PulseSink&) = delete;

    bool start(const QByteArray& deviceId, Frames latency, Frames request, base::Failure* failure);

    Frames pulled() const override { return Frames(pulled_.load()); }
    Frames heard() const override;
    void hold(bool held) override;
    bool held() const override { return held_.load(); }
    base::Failure failure() const override {
        const std::scoped_lock lock(infoMutex_);
        return failure_;
    }
    QByteArray deviceId() const override {
        const std::scoped_lock lock(infoMutex_);
        return deviceId_;
    }
    QString deviceName() const override {
        const std::scoped_lock lock(infoMutex_);
        return deviceName_;
    }

  private:
    // All of these run on the loop's thread.
    static void written(pa_stream* stream, std::size_t bytes, void* self);
    static void stateChanged(pa_stream* stream, void* self);
    static void underflowed(pa_stream* stream, void* self);
    static void suspended(pa_stream* stream, void* self);
    static void moved(pa_stream* stream, void* self);
    void sinkRemoved(std::uint32_t sinkIndex) override;
    void sinkInputChanged(std::uint32_t inputIndex) override;
    void gone();
    void keep(pa_operation* op);
    void noteDevice();
    void ended();
    void endAs(SinkEvent::Kind kind);
    void tell(SinkEvent::Kind kind);

    std::shared_ptr<PulseConnection> connection_;
    engine::FrameSource& source_;
    engine::SinkListener& listener_;
    pa_stream* stream_ = nullptr;
    pa_operation* lookup_ = nullptr;  // whether the output is still there, at the end
    bool running_ = false;            // under the loop's lock
    bool over_ = false;               // told its end
    // Under the loop's lock: the output the stream plays on and the stream itself, as the
    // server numbers them, the stream's volume last seen, and what was asked of the server
    // and may still answer.
    std::uint32_t sinkIndex_ = PA_INVALID_INDEX;
    std::uint32_t streamIndex_ = PA_INVALID_INDEX;
    int volumePercent_ = 100;
    std::uint64_t restoredUntilUs_ = 0;  // till then a volume put on the stream is undone
    std::vector<pa_operation*> asked_;

    std::atomic<std::int64_t> pulled_{0};
    mutable std::int64_t heard_ = 0;  // under the loop's lock
    std::atomic<bool> held_{false};

    mutable std::mutex infoMutex_;
    base::Failure failure_;
    QByteArray deviceId_;
    QString deviceName_;
};

PulseSink::~PulseSink() {
    if (stream_ == nullptr) return;
    PulseLoopLock lock(connection_->loop());
    connection_->removeStreamWatcher(this);
    if (lookup_ != nullptr) {
        pa_operation_cancel(lookup_);
        pa_operation_unref(lookup_);
    }
    for (pa_operation* op : asked_) {
        pa_operation_cancel(op);
        pa_operation_unref(op);
    }
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    pa_stream_set_suspended_callback(stream_, nullptr, nullptr);
    pa_stream_set_moved_callback(stream_, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
}

bool PulseSink::start(const QByteArray& deviceId, Frames latency, Frames request,
                      base::Failure* failure) {
    pa_context* context = connection_->context();
    PulseLoopLock lock(connection_->loop());
    const pa_sample_spec spec{PA_SAMPLE_S16LE, SampleRate, 2};
    // The CD's rate asked for the stream: PipeWire's graph then runs at it where it is
    // allowed to, and the frames reach the output unconverted.
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, "node.rate", "1/44100");
    stream_ = pa_stream_new_with_proplist(context, "Grabeta", &spec, nullptr, properties);
    pa_proplist_free(properties);
    if (stream_ == nullptr) {
        *failure =
            base::Failure::of(base::Failure::Kind::Other,
                              QStringLiteral("No se puede abrir la salida de sonido: %1.")
                                  .arg(QString::fromUtf8(pa_strerror(pa_context_errno(context)))));
        return false;
    }
    pa_stream_set_state_callback(stream_, &PulseSink::stateChanged, this);
    pa_stream_set_write_callback(stream_, &PulseSink::written, this);
    pa_stream_set_underflow_callback(stream_, &PulseSink::underflowed, this);
    pa_stream_set_suspended_callback(stream_, &PulseSink::suspended, this);
    pa_stream_set_moved_callback(stream_, &PulseSink::moved, this);

    // The whole latency is the target fill; the server asks for a quarter of it at a time
    // and starts playing once it is full (prebuf and maxlength as the server sees fit).
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = bytesOf(latency);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = bytesOf(request);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
        PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_START_UNMUTED);
    // At 100 %, given here so that no volume the server remembers for the program's
    // streams (stream-restore) is put on it: a lower one would change every sample.
    pa_cvolume full;
    pa_cvolume_set(&full, spec.channels, PA_VOLUME_NORM);
    const QString asked = deviceId.isEmpty() ? QString() : QString::fromUtf8(deviceId);
    const QString description = connection_->descriptionOf(deviceId);
    const auto refuse = [&](base::Failure::Kind kind, const QString& text) {
        *failure = base::Failure::of(kind, text);
        return false;
    };
    if (pa_stream_connect_playback(stream_, deviceId.isEmpty() ? nullptr : deviceId.constData(),
                                   &attributes, flags, &full, nullptr) < 0) {
        return refuse(base::Failure::Kind::Other,
                      QStringLiteral("No se puede abrir la salida de sonido: %1.")
                          .arg(QString::fromUtf8(pa_strerror(pa_context_errno(context)))));
    }
    connection_->waitUntil(
        [this] {
            const pa_stream_state_t state = pa_stream_get_state(stream_);
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        },
        OpenTimeoutMs);
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    if (state == PA_STREAM_FAILED && pa_context_errno(context) == PA_ERR_NOENTITY) {
        return refuse(
            base::Failure::Kind::NotFound,
            QStringLiteral("La salida de sonido %1 no está conectada.").arg(quoted(asked)));
    }
    if (state != PA_STREAM_READY) {
        const QString why = PA_STREAM_IS_GOOD(state)
                                ? QStringLiteral("el servidor de sonido no contesta")
                                : QString::fromUtf8(pa_strerror(pa_context_errno(context)));
        const QString name = description.isEmpty() ? asked : description;
        return refuse(base::Failure::Kind::Other,
                      name.isEmpty()
                          ? QStringLiteral("No se puede abrir la salida de sonido: %1.").arg(why)
                          : QStringLiteral("No se puede abrir la salida de sonido %1: %2.")
                                .arg(quoted(name), why));
    }
    noteDevice();
    streamIndex_ = pa_stream_get_index(stream_);
    restoredUntilUs_ = pa_rtclock_now() + RestoreWindowUs;
    connection_->addStreamWatcher(this);
    sinkInputChanged(streamIndex_);
    connection_->refreshOutputs();
    running_ = true;
    return true;
}

void PulseSink::noteDevice() {
    const char* name = pa_stream_get_device_name(stream_);
    const QByteArray id = name != nullptr ? QByteArray(name) : QByteArray();
    QString description = connection_->descriptionOf(id);
    if (description.isEmpty()) description = QString::fromUtf8(id);
    sinkIndex_ = pa_stream_get_device_index(stream_);
    const std::scoped_lock lock(infoMutex_);
    deviceId_ = id;
    deviceName_ = description;
}

Frames PulseSink::heard() const {
    PulseLoopLock lock(connection_->loop());
    pa_usec_t played = 0;
    if (stream_ != nullptr && PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)) &&
        pa_stream_get_time(stream_, &played) == 0) {
        const auto frames = static_cast<std::int64_t>(played * SampleRate / PA_USEC_PER_SEC);
        heard_ = std::max(heard_, std::min(frames, pulled_.load()));
    }
    return Frames(heard_);
}

void PulseSink::hold(bool held) {
    PulseLoopLock lock(connection_->loop());
    held_ = held;
    if (stream_ == nullptr || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
    if (pa_operation* op = pa_stream_cork(stream_, held ? 1 : 0, nullptr, nullptr))
        pa_operation_unref(op);
}

// Exactly what the server asks for, in the blocks of its own memory it lends.
void PulseSink::written(pa_stream* stream, std::size_t bytes, void* self) {
    auto* sink = static_cast<PulseSink*>(self);
    const PulseCallbackScope scope(sink->connection_->loop());
    bytes = bytes / FrameBytes * FrameBytes;
    while (bytes > 0) {
        void* data = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || data == nullptr) return;
        size = std::min(size, bytes) / FrameBytes * FrameBytes;
        if (size == 0) {
            pa_stream_cancel_write(stream);
            return;
        }
        const auto frames = static_cast<std::int64_t>(size / FrameBytes);
        sink->source_.render(static_cast<std::int16_t*>(data), Frames(frames));
        if (pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        sink->pulled_ += frames;
        bytes -= size;
    }
}

void PulseSink::stateChanged(pa_stream* stream, void* self) {
    auto* sink = static_cast<PulseSink*>(self);
    const PulseCallbackScope scope(sink->connection_->loop());
    sink->connection_->signal();
    if (sink->running_ && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) sink->ended();
}

void PulseSink::underflowed(pa_stream*, void* self) {
    auto* sink = static_cast<PulseSink*>(self);
    const PulseCallbackScope scope(sink->connection_->loop());
    sink->tell(SinkEvent::Kind::Underflow);
}

void PulseSink::suspended(pa_stream* stream, void* self) {
    auto* sink = static_cast<PulseSink*>(self);
    const PulseCallbackScope scope(sink->connection_->loop());
    sink->tell(pa_stream_is_suspended(stream) == 1 ? SinkEvent::Kind::Suspended
                                                   : SinkEvent::Kind::Resumed);
}

// A stream may be moved by hand (a desktop's sound settings), or by the server's session
// manager because its output went (PipeWire's WirePlumber moves it to the default output
// without a break). Which it was, the old output's presence tells: the server has removed
// it before it answers anything asked after the move.
void PulseSink::moved(pa_stream* stream, void* self) {
    auto* sink = static_cast<PulseSink*>(self);
    const PulseCallbackScope scope(sink->connection_->loop());
    if (!sink->running_ || sink->over_) return;
    const std::uint32_t before = sink->sinkIndex_;
    if (before == PA_INVALID_INDEX || before == pa_stream_get_device_index(stream)) return;
    sink->keep(pa_context_get_sink_info_by_index(
        sink->connection_->context(), before,
        [](pa_context*, const pa_sink_info* info, int eol, void* data) {
            auto* s = static_cast<PulseSink*>(data);
            const PulseCallbackScope scope(s->connection_->loop());
            if (!s->running_ || s->over_) return;
            if (info != nullptr) {
                s->noteDevice();
                s->tell(SinkEvent::Kind::Moved);
            } else if (eol != 0) {
                s->gone();
            }
        },
        sink));
}

// The output the stream plays on left the server: told at once, whether the server ends
// the stream after it, moves it, or leaves it there.
void PulseSink::sinkRemoved(std::uint32_t sinkIndex) {
    if (running_ && !over_ && sinkIndex == sinkIndex_) gone();
}

void PulseSink::gone() {
    running_ = false;
    endAs(SinkEvent::Kind::DeviceGone);
}

// The stream's volume, set from outside (a desktop's mixer): anything but 100 % changes
// every sample of the tape. As the stream starts, the server may put on it a volume it
// remembers for the program (WirePlumber does, whatever volume the stream was opened with):
// that is set back to 100 % at once, and told only after.
void PulseSink::sinkInputChanged(std::uint32_t inputIndex) {
    if (!running_ || over_ || inputIndex != streamIndex_) return;
    connection_->refreshOutputs();
    keep(pa_context_get_sink_input_info(
        connection_->context(), inputIndex,
        [](pa_context* context, const pa_sink_input_info* info, int, void* data) {
            auto* s = static_cast<PulseSink*>(data);
            const PulseCallbackScope scope(s->connection_->loop());
            if (info == nullptr || !s->running_ || s->over_) return;
            const pa_volume_t loudest = pa_cvolume_max(&info->volume);
            const int percent =
                info->mute != 0
                    ? 0
                    : static_cast<int>((std::uint64_t(loudest) * 100 + PA_VOLUME_NORM / 2) /
                                       PA_VOLUME_NORM);
            if (percent != 100 && pa_rtclock_now() < s->restoredUntilUs_) {
                pa_cvolume full;
                pa_cvolume_set(&full, info->volume.channels, PA_VOLUME_NORM);
                s->keep(pa_context_set_sink_input_volume(context, info->index, &full, nullptr,
                                                         nullptr));
                if (info->mute != 0)
                    s->keep(
                        pa_context_set_sink_input_mute(context, info->index, 0, nullptr, nullptr));
                return;
            }
            if (info->sink != s->sinkIndex_ || percent == s->volumePercent_) return;
            s->volumePercent_ = percent;
            if (percent == 100) return;
            s->listener_.sinkEvent(
                SinkEvent{SinkEvent::Kind::VolumeChanged, s->deviceName(), percent});
        },
        this));
}

void PulseSink::keep(pa_operation* op) {
    if (op == nullptr) return;
    // What has answered goes; what has not stays until it does or the stream goes.
    std::erase_if(asked_, [](pa_operation* o) {
        if (pa_operation_get_state(o) == PA_OPERATION_RUNNING) return false;
        pa_operation_unref(o);
        return true;
    });
    asked_.push_back(op);
}

// The server ends a stream the same way whether it was killed or its output went: which
// one it was, the server tells by whether the output is still there. It has removed the
// output before it answers anything asked after the stream's end.
void PulseSink::ended() {
    running_ = false;
    pa_context* context = connection_->context();
    const QByteArray id = deviceId();
    if (pa_context_get_state(context) != PA_CONTEXT_READY || id.isEmpty()) {
        endAs(SinkEvent::Kind::DeviceGone);
        return;
    }
    lookup_ = pa_context_get_sink_info_by_name(
        context, id.constData(),
        [](pa_context*, const pa_sink_info* info, int eol, void* self) {
            auto* sink = static_cast<PulseSink*>(self);
            const PulseCallbackScope scope(sink->connection_->loop());
            if (sink->over_) return;
            if (info != nullptr) {
                sink->endAs(SinkEvent::Kind::Killed);
            } else if (eol != 0) {
                sink->endAs(SinkEvent::Kind::DeviceGone);
            }
        },
        this);
    if (lookup_ == nullptr) endAs(SinkEvent::Kind::DeviceGone);
}

void PulseSink::endAs(SinkEvent::Kind kind) {
    over_ = true;
    const QString name = quoted(deviceName());
    {
        const std::scoped_lock lock(infoMutex_);
        failure_ = kind == SinkEvent::Kind::DeviceGone
                       ? base::Failure::of(
                             base::Failure::Kind::DeviceGone,
                             QStringLiteral("La salida de sonido %1 ha desaparecido.").arg(name))
                       : base::Failure::of(
                             base::Failure::Kind::Other,
                             QStringLiteral("El servidor de sonido ha cortado el sonido en %1.")
                                 .arg(name));
    }
    tell(kind);
}

void PulseSink::tell(SinkEvent::Kind kind) {
    listener_.sinkEvent(SinkEvent{kind, deviceName()});
}

class PulseSinkOpener final : public engine::SoundSinkOpener {
  public:
    explicit PulseSinkOpener(std::function<Frames(Frames)> requestSize)
        : requestSize_(requestSize ? std::move(requestSize) : pulseRequestSize) {}
    std::unique_ptr<engine::SoundSink> open(const QByteArray& deviceId, engine::FrameSource& source,
                                            engine::SinkListener& listener, Frames latency,
                                            base::Failure* failure) override {
        base::Failure why;
        std::shared_ptr<PulseConnection> connection = PulseConnection::shared(&why);
        std::unique_ptr<PulseSink> sink;
        if (connection != nullptr) {
            sink = std::make_unique<PulseSink>(std::move(connection), source, listener);
            if (!sink->start(deviceId, latency, requestSize_(latency), &why)) sink.reset();
        }
        if (sink == nullptr && failure != nullptr) *failure = why;
        return sink;
    }

  private:
    std::function<Frames(Frames)> requestSize_;
};

}  // namespace

std::unique_ptr<engine::SoundSinkOpener> pulseSinkOpener(
    std::function<Frames(Frames)> requestSize) {
    return std::make_unique<PulseSinkOpener>(std::move(requestSize));
}

Frames pulseRequestSize(Frames latency) {
    return Frames(std::max<std::int64_t>(latency.count() / 4, 1));
}

}  // namespace cdaudio
