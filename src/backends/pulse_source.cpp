#include "backends/pulse_source.h"

#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>

#include <QDir>
#include <QStandardPaths>
#include <algorithm>
#include <cstring>
#include <mutex>

#include "backends/pulse_connection.h"

namespace cdaudio {

namespace {

constexpr std::size_t FrameBytes = 2 * sizeof(float);
// How long opening waits for the server to take the stream.
constexpr int OpenTimeoutMs = 2000;
// The server hands over what it recorded about every 50 ms.
constexpr std::uint32_t FragmentBytes = RecordRate / 20 * FrameBytes;

QString quoted(const QString& text) {
    return QStringLiteral("«%1»").arg(text);
}

class PulseRecorder final : public SoundRecorder {
  public:
    explicit PulseRecorder(std::shared_ptr<PulseConnection> connection)
        : connection_(std::move(connection)) {}
    ~PulseRecorder() override;
    PulseRecorder(const PulseRecorder&) = delete;
    PulseRecorder& operator=(const PulseRecorder&) = delete;

    bool start(const QByteArray& inputId, base::Failure* why);

    void drain(std::vector<float>& out) override {
        const std::scoped_lock lock(mutex_);
        out.insert(out.end(), arrived_.begin(), arrived_.end());
        arrived_.clear();
    }
    base::Failure failure() const override {
        const std::scoped_lock lock(mutex_);
        return failure_;
    }
    QString inputName() const override {
        const std::scoped_lock lock(mutex_);
        return name_;
    }

  private:
    // On the loop's thread.
    static void readable(pa_stream* stream, std::size_t bytes, void* self);
    static void stateChanged(pa_stream* stream, void* self);
    void ended();
    void endAs(bool gone);
    // With the loop's lock held: the input's description as the server tells it now.
    QString askDescription(const QByteArray& id);

    std::shared_ptr<PulseConnection> connection_;
    pa_stream* stream_ = nullptr;
    pa_operation* lookup_ = nullptr;
    bool running_ = false;  // under the loop's lock
    QByteArray id_;         // the source the stream records, once open

    mutable std::mutex mutex_;
    std::vector<float> arrived_;
    std::vector<unsigned char> partial_;  // bytes of a frame split between two fragments
    base::Failure failure_;
    QString name_;
};

PulseRecorder::~PulseRecorder() {
    if (stream_ == nullptr) return;
    const PulseLoopLock lock(connection_->loop());
    if (lookup_ != nullptr) {
        pa_operation_cancel(lookup_);
        pa_operation_unref(lookup_);
    }
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
}

bool PulseRecorder::start(const QByteArray& inputId, base::Failure* why) {
    pa_context* context = connection_->context();
    const PulseLoopLock lock(connection_->loop());
    const auto refuse = [&](base::Failure::Kind kind, const QString& text) {
        *why = base::Failure::of(kind, text);
        return false;
    };
    const auto serverError = [context] {
        return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
    };
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, RecordRate, 2};
    stream_ = pa_stream_new(context, "Grabeta: entrada", &spec, nullptr);
    if (stream_ == nullptr)
        return refuse(
            base::Failure::Kind::Other,
            QStringLiteral("No se puede abrir la entrada de sonido: %1.").arg(serverError()));
    pa_stream_set_state_callback(stream_, &PulseRecorder::stateChanged, this);
    pa_stream_set_read_callback(stream_, &PulseRecorder::readable, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.fragsize = FragmentBytes;
    attributes.tlength = attributes.prebuf = attributes.minreq = static_cast<std::uint32_t>(-1);
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
    const QString asked = QString::fromUtf8(inputId);
    if (pa_stream_connect_record(stream_, inputId.isEmpty() ? nullptr : inputId.constData(),
                                 &attributes, flags) < 0)
        return refuse(
            base::Failure::Kind::Other,
            QStringLiteral("No se puede abrir la entrada de sonido: %1.").arg(serverError()));
    connection_->waitUntil(
        [this] {
            const pa_stream_state_t state = pa_stream_get_state(stream_);
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        },
        OpenTimeoutMs);
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    if (state == PA_STREAM_FAILED && pa_context_errno(context) == PA_ERR_NOENTITY)
        return refuse(base::Failure::Kind::NotFound,
                      QStringLiteral("La entrada de sonido %1 no está conectada.")
                          .arg(quoted(connection_->inputDescriptionOf(inputId).isEmpty()
                                          ? asked
                                          : connection_->inputDescriptionOf(inputId))));
    if (state != PA_STREAM_READY) {
        const QString reason = PA_STREAM_IS_GOOD(state)
                                   ? QStringLiteral("el servidor de sonido no contesta")
                                   : serverError();
        return refuse(base::Failure::Kind::Other,
                      QStringLiteral("No se puede abrir la entrada de sonido: %1.").arg(reason));
    }
    const char* device = pa_stream_get_device_name(stream_);
    id_ = device != nullptr ? QByteArray(device) : inputId;
    QString description = connection_->inputDescriptionOf(id_);
    // An input that has only just come (a sink loaded a moment ago) may not be listed yet:
    // the server itself tells its description.
    if (description.isEmpty()) description = askDescription(id_);
    {
        const std::scoped_lock guard(mutex_);
        name_ = description.isEmpty() ? QString::fromUtf8(id_) : description;
    }
    running_ = true;
    return true;
}

QString PulseRecorder::askDescription(const QByteArray& id) {
    struct Answer {
        PulseConnection* connection;
        QString description;
        bool done = false;
    } answer{connection_.get(), {}, false};
    pa_operation* op = pa_context_get_source_info_by_name(
        connection_->context(), id.constData(),
        [](pa_context*, const pa_source_info* info, int eol, void* data) {
            auto* answer = static_cast<Answer*>(data);
            const PulseCallbackScope scope(answer->connection->loop());
            if (info != nullptr && info->description != nullptr)
                answer->description = QString::fromUtf8(info->description);
            if (eol != 0) {
                answer->done = true;
                answer->connection->signal();
            }
        },
        &answer);
    if (op == nullptr) return {};
    connection_->waitUntil([&answer] { return answer.done; }, OpenTimeoutMs);
    // Not answered in time: the answer must not come to a place that is gone.
    if (!answer.done) pa_operation_cancel(op);
    pa_operation_unref(op);
    return answer.description;
}

// Everything the server has, as it lends it; a hole it reports is silence of its length.
void PulseRecorder::readable(pa_stream* stream, std::size_t, void* self) {
    auto* recorder = static_cast<PulseRecorder*>(self);
    const PulseCallbackScope scope(recorder->connection_->loop());
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        std::size_t size = 0;
        if (pa_stream_peek(stream, &data, &size) < 0 || size == 0) return;
        {
            const std::scoped_lock lock(recorder->mutex_);
            std::vector<unsigned char>& bytes = recorder->partial_;
            const std::size_t before = bytes.size();
            bytes.resize(before + size);
            if (data != nullptr) {
                std::memcpy(bytes.data() + before, data, size);
            } else {
                std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(before), bytes.end(), 0);
            }
            const std::size_t whole = bytes.size() / FrameBytes * FrameBytes;
            const std::size_t samples = whole / sizeof(float);
            const std::size_t had = recorder->arrived_.size();
            recorder->arrived_.resize(had + samples);
            std::memcpy(recorder->arrived_.data() + had, bytes.data(), whole);
            bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(whole));
        }
        pa_stream_drop(stream);
    }
}

void PulseRecorder::stateChanged(pa_stream* stream, void* self) {
    auto* recorder = static_cast<PulseRecorder*>(self);
    const PulseCallbackScope scope(recorder->connection_->loop());
    recorder->connection_->signal();
    if (recorder->running_ && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) recorder->ended();
}

// As with an output: whether the input went or the server cut the stream, the server tells
// by whether the input is still there once the stream has ended.
void PulseRecorder::ended() {
    running_ = false;
    pa_context* context = connection_->context();
    if (pa_context_get_state(context) != PA_CONTEXT_READY || id_.isEmpty()) {
        endAs(true);
        return;
    }
    lookup_ = pa_context_get_source_info_by_name(
        context, id_.constData(),
        [](pa_context*, const pa_source_info* info, int eol, void* self) {
            auto* recorder = static_cast<PulseRecorder*>(self);
            const PulseCallbackScope scope(recorder->connection_->loop());
            if (info != nullptr) {
                recorder->endAs(false);
            } else if (eol != 0) {
                recorder->endAs(true);
            }
        },
        this);
    if (lookup_ == nullptr) endAs(true);
}

void PulseRecorder::endAs(bool gone) {
    const std::scoped_lock lock(mutex_);
    if (failure_) return;
    failure_ =
        gone ? base::Failure::of(
                   base::Failure::Kind::DeviceGone,
                   QStringLiteral("La entrada de sonido %1 ha desaparecido.").arg(quoted(name_)))
             : base::Failure::of(base::Failure::Kind::Other,
                                 QStringLiteral("El servidor de sonido ha cortado la entrada %1.")
                                     .arg(quoted(name_)));
}

const QString FileName = QStringLiteral("entrada-de-sonido.json");
const QString FormatName = QStringLiteral("grabeta-sound-input");

}  // namespace

std::unique_ptr<SoundRecorder> openPulseRecorder(const QByteArray& inputId, base::Failure* why) {
    base::Failure failure;
    std::shared_ptr<PulseConnection> connection = PulseConnection::shared(&failure);
    std::unique_ptr<PulseRecorder> recorder;
    if (connection != nullptr) {
        recorder = std::make_unique<PulseRecorder>(std::move(connection));
        if (!recorder->start(inputId, &failure)) recorder.reset();
    }
    if (recorder == nullptr && why != nullptr) *why = failure;
    return recorder;
}

std::unique_ptr<SoundRecorder> openSoundRecorder(const QByteArray& inputId, base::Failure* why) {
    return openPulseRecorder(inputId, why);
}

QList<SoundInput> systemInputs() {
    QList<SoundInput> inputs;
    const std::shared_ptr<PulseConnection> connection = PulseConnection::shared();
    if (connection == nullptr) return inputs;
    for (const PulseOutput& input : connection->inputs())
        inputs.append({input.id, input.description});
    return inputs;
}

void watchInputs(QObject* context, std::function<void()> changed) {
    auto last = std::make_shared<QList<SoundInput>>(systemInputs());
    PulseConnection::watch(context, [last, changed = std::move(changed)] {
        QList<SoundInput> now = systemInputs();
        if (now == *last) return;
        *last = std::move(now);
        changed();
    });
}

RememberedInput readRememberedInput(const QString& path) {
    return readRememberedDevice(path, FormatName);
}

QString writeRememberedInput(const QString& path, const RememberedInput& input) {
    return writeRememberedDevice(path, FormatName, input);
}

QString rememberedInputPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(FileName);
}

}  // namespace cdaudio
