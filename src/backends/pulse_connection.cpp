#include "backends/pulse_connection.h"

#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/rtclock.h>
#include <pulse/subscribe.h>
#include <pulse/timeval.h>

#include <QObject>
#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SANITIZE_THREAD__)
#define GRABETA_PULSE_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GRABETA_PULSE_TSAN 1
#endif
#endif
#ifdef GRABETA_PULSE_TSAN
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace cdaudio {

namespace {

// What ThreadSanitizer is told of the loop's lock: taken (acquire) and let go (release).
void lockTaken([[maybe_unused]] pa_threaded_mainloop* loop) {
#ifdef GRABETA_PULSE_TSAN
    __tsan_acquire(loop);
#endif
}

void lockLetGo([[maybe_unused]] pa_threaded_mainloop* loop) {
#ifdef GRABETA_PULSE_TSAN
    __tsan_release(loop);
#endif
}

void lock(pa_threaded_mainloop* loop) {
    pa_threaded_mainloop_lock(loop);
    lockTaken(loop);
}

void unlock(pa_threaded_mainloop* loop) {
    lockLetGo(loop);
    pa_threaded_mainloop_unlock(loop);
}

// Stands for one watcher on its context's thread. The loop's thread posts to it while
// holding the registry's lock, and its destructor takes that lock first, so a post never
// reaches an object being destroyed; Qt drops what was posted to it and not yet run.
class Relay : public QObject {
  public:
    Relay(QObject* context, std::function<void()> changed);
    ~Relay() override;
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;
    void run() const { changed_(); }

  private:
    std::function<void()> changed_;
};

// What the program keeps of the server: the watchers, then the connection, so that at the
// end the connection (and its thread, which posts to the watchers) goes first.
struct Globals {
    std::mutex watchersMutex;
    std::vector<Relay*> watchers;
    std::mutex connectionMutex;
    std::shared_ptr<PulseConnection> connection;
};

Globals& globals() {
    static Globals g;
    return g;
}

Relay::Relay(QObject* context, std::function<void()> changed)
    : QObject(context), changed_(std::move(changed)) {
    const std::scoped_lock lock(globals().watchersMutex);
    globals().watchers.push_back(this);
}

Relay::~Relay() {
    const std::scoped_lock lock(globals().watchersMutex);
    std::erase(globals().watchers, this);
}

void tellWatchers() {
    const std::scoped_lock lock(globals().watchersMutex);
    for (Relay* relay : globals().watchers)
        QMetaObject::invokeMethod(
            relay, [relay] { relay->run(); }, Qt::QueuedConnection);
}

QString pulseError(pa_context* context) {
    return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
}

}  // namespace

PulseLoopLock::PulseLoopLock(pa_threaded_mainloop* loop)
    : loop_(pa_threaded_mainloop_in_thread(loop) != 0 ? nullptr : loop) {
    if (loop_ != nullptr) lock(loop_);
}

void PulseLoopLock::unlock() {
    if (loop_ != nullptr) cdaudio::unlock(loop_);
    loop_ = nullptr;
}

PulseCallbackScope::PulseCallbackScope(pa_threaded_mainloop* loop) : loop_(loop) {
    lockTaken(loop_);
}

PulseCallbackScope::~PulseCallbackScope() {
    lockLetGo(loop_);
}

std::shared_ptr<PulseConnection> PulseConnection::shared(base::Failure* failure) {
    Globals& g = globals();
    const std::scoped_lock lock(g.connectionMutex);
    if (g.connection != nullptr && g.connection->alive()) return g.connection;
    std::shared_ptr<PulseConnection> made = connectTo({}, failure);
    if (made != nullptr) g.connection = made;
    return made;
}

std::shared_ptr<PulseConnection> PulseConnection::connectTo(const QByteArray& server,
                                                            base::Failure* failure) {
    std::shared_ptr<PulseConnection> made(new PulseConnection);
    base::Failure why;
    if (!made->connect(server, &why)) {
        if (failure != nullptr) *failure = why;
        return nullptr;
    }
    return made;
}

PulseConnection::PulseConnection() = default;

PulseConnection::~PulseConnection() {
    if (loop_ == nullptr) return;
    if (context_ != nullptr) {
        lock(loop_);
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        unlock(loop_);
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

bool PulseConnection::connect(const QByteArray& server, base::Failure* failure) {
    const auto fail = [failure](const QString& why) {
        *failure = base::Failure::of(
            base::Failure::Kind::NotFound,
            QStringLiteral("No responde ningún servidor de sonido (PulseAudio o PipeWire): %1.")
                .arg(why));
        return false;
    };
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) return fail(QStringLiteral("no hay memoria"));
    pa_threaded_mainloop_set_name(loop_, "grabeta-pulse");
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Grabeta");
    if (context_ == nullptr) return fail(QStringLiteral("no hay memoria"));
    pa_context_set_state_callback(context_, &PulseConnection::contextState, this);
    if (pa_threaded_mainloop_start(loop_) < 0) return fail(QStringLiteral("no se pudo empezar"));

    lock(loop_);
    // No autospawn: without a server the connection fails at once rather than start one
    // (or wait for one) while the window waits.
    if (pa_context_connect(context_, server.isEmpty() ? nullptr : server.constData(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        const QString why = pulseError(context_);
        unlock(loop_);
        return fail(why);
    }
    const auto settled = [this] {
        const pa_context_state_t state = pa_context_get_state(context_);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    };
    waitUntil(settled, ConnectTimeoutMs);
    if (pa_context_get_state(context_) != PA_CONTEXT_READY) {
        const QString why = settled() ? pulseError(context_) : QStringLiteral("no contesta");
        unlock(loop_);
        return fail(why);
    }
    alive_ = true;
    pa_context_set_subscribe_callback(context_, &PulseConnection::subscribed, this);
    const auto mask = static_cast<pa_subscription_mask_t>(
        PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SOURCE |
        PA_SUBSCRIPTION_MASK_SINK_INPUT);
    if (pa_operation* op = pa_context_subscribe(context_, mask, nullptr, nullptr))
        pa_operation_unref(op);
    refresh();
    refreshInputs();
    waitUntil(
        [this] {
            const std::scoped_lock lock(listMutex_);
            return (listedOnce_ && inputsListedOnce_) ||
                   !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
        },
        ConnectTimeoutMs);
    unlock(loop_);
    return true;
}

QList<PulseOutput> PulseConnection::outputs() const {
    const std::scoped_lock lock(listMutex_);
    return outputs_;
}

std::optional<PulseOutput> PulseConnection::output(const QByteArray& id) const {
    const std::scoped_lock lock(listMutex_);
    if (id.isEmpty() && !outputs_.isEmpty()) return outputs_.front();
    for (const PulseOutput& output : outputs_) {
        if (output.id == id) return output;
    }
    return std::nullopt;
}

void PulseConnection::addStreamWatcher(PulseStreamWatcher* watcher) {
    streamWatchers_.push_back(watcher);
}

void PulseConnection::removeStreamWatcher(PulseStreamWatcher* watcher) {
    std::erase(streamWatchers_, watcher);
}

QString PulseConnection::descriptionOf(const QByteArray& id) const {
    const std::scoped_lock lock(listMutex_);
    for (const PulseOutput& output : outputs_) {
        if (output.id == id) return output.description;
    }
    return {};
}

bool PulseConnection::waitUntil(const std::function<bool()>& done, int timeoutMs) {
    struct Deadline {
        PulseConnection* self;
        bool passed = false;
    } deadline{this};
    pa_time_event* timer = pa_context_rttime_new(
        context_, pa_rtclock_now() + pa_usec_t(timeoutMs) * PA_USEC_PER_MSEC,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
            auto* d = static_cast<Deadline*>(data);
            const PulseCallbackScope scope(d->self->loop_);
            d->passed = true;
            d->self->signal();
        },
        &deadline);
    while (!done() && !deadline.passed) {
        lockLetGo(loop_);
        pa_threaded_mainloop_wait(loop_);
        lockTaken(loop_);
    }
    if (timer != nullptr) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
    return done();
}

void PulseConnection::signal() {
    pa_threaded_mainloop_signal(loop_, 0);
}

void PulseConnection::watch(QObject* context, std::function<void()> changed) {
    new Relay(context, std::move(changed));
}

void PulseConnection::contextState(pa_context* context, void* self) {
    auto* connection = static_cast<PulseConnection*>(self);
    const PulseCallbackScope scope(connection->loop_);
    connection->signal();
    if (PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) return;
    // The server went away: none of its outputs is there any more, and the next use makes
    // a new connection.
    connection->alive_ = false;
    bool had = false;
    {
        const std::scoped_lock lock(connection->listMutex_);
        had = !connection->outputs_.isEmpty() || !connection->inputs_.isEmpty();
        connection->outputs_.clear();
        connection->inputs_.clear();
    }
    if (had) tellWatchers();
}

// Every event of a sink (one added, removed or changed) and of the server (its default
// output, an input) gives a fresh list: the server holds a few of them, and a change is
// rare. The streams hear of a sink removed, and of a stream changed, first.
void PulseConnection::subscribed(pa_context*, pa_subscription_event_type_t type,
                                 std::uint32_t index, void* self) {
    auto* connection = static_cast<PulseConnection*>(self);
    const PulseCallbackScope scope(connection->loop_);
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    // A watcher may take itself (or another) off while told: each is told from a copy of
    // the list, as long as it is still on it.
    const auto tellStreams = [connection](void (PulseStreamWatcher::*what)(std::uint32_t),
                                          std::uint32_t which) {
        const std::vector<PulseStreamWatcher*> watchers = connection->streamWatchers_;
        for (PulseStreamWatcher* w : watchers) {
            if (std::find(connection->streamWatchers_.begin(), connection->streamWatchers_.end(),
                          w) != connection->streamWatchers_.end())
                (w->*what)(which);
        }
    };
    if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT) {
        if (kind != PA_SUBSCRIPTION_EVENT_REMOVE)
            tellStreams(&PulseStreamWatcher::sinkInputChanged, index);
        return;
    }
    if (facility == PA_SUBSCRIPTION_EVENT_SINK && kind == PA_SUBSCRIPTION_EVENT_REMOVE)
        tellStreams(&PulseStreamWatcher::sinkRemoved, index);
    if (facility != PA_SUBSCRIPTION_EVENT_SOURCE) connection->refresh();
    if (facility != PA_SUBSCRIPTION_EVENT_SINK) connection->refreshInputs();
}

void PulseConnection::refresh() {
    // A refresh under way answers in the order asked, so one more after it sees the event.
    if (pending_ > 0) {
        refreshAgain_ = true;
        return;
    }
    pending_ = 2;
    gathered_.clear();
    gatheredFixed_.clear();
    gatheredDefault_.clear();
    gatheredDefaultRate_ = 0;
    pa_operation* server = pa_context_get_server_info(
        context_,
        [](pa_context*, const pa_server_info* info, void* data) {
            auto* self = static_cast<PulseConnection*>(data);
            const PulseCallbackScope scope(self->loop_);
            if (info != nullptr && info->default_sink_name != nullptr)
                self->gatheredDefault_ = info->default_sink_name;
            if (info != nullptr) {
                self->gatheredDefaultRate_ = info->sample_spec.rate;
                self->pipeWire_ = info->server_name != nullptr &&
                                  std::strstr(info->server_name, "PipeWire") != nullptr;
            }
            if (--self->pending_ == 0) self->listed();
        },
        this);
    if (server == nullptr) {
        --pending_;
    } else {
        pa_operation_unref(server);
    }
    pa_operation* sinks = pa_context_get_sink_info_list(
        context_,
        [](pa_context*, const pa_sink_info* info, int eol, void* data) {
            auto* self = static_cast<PulseConnection*>(data);
            const PulseCallbackScope scope(self->loop_);
            if (eol == 0 && info != nullptr) {
                const pa_volume_t loudest = pa_cvolume_max(&info->volume);
                self->gathered_.append(
                    {QByteArray(info->name),
                     QString::fromUtf8(info->description != nullptr ? info->description
                                                                    : info->name),
                     static_cast<int>(info->sample_spec.rate),
                     info->mute != 0
                         ? 0
                         : static_cast<int>((std::uint64_t(loudest) * 100 + PA_VOLUME_NORM / 2) /
                                            PA_VOLUME_NORM),
                     info->state == PA_SINK_RUNNING});
                self->gatheredFixed_.push_back(info->proplist != nullptr &&
                                               pa_proplist_contains(info->proplist, "audio.rate") ==
                                                   1);
                return;
            }
            if (--self->pending_ == 0) self->listed();
        },
        this);
    if (sinks == nullptr) {
        --pending_;
    } else {
        pa_operation_unref(sinks);
    }
    if (pending_ == 0) listed();
}

void PulseConnection::listed() {
    if (refreshAgain_) {
        refreshAgain_ = false;
        refresh();
        return;
    }
    QList<PulseOutput> now = gathered_;
    // On PipeWire an output loaded at a rate of its own (audio.rate) tells that rate
    // whatever the graph runs at, and converts between the two: what the tape gets is then
    // the graph's rate, of which the server tells its default only. An output that follows
    // the graph (a card, as PipeWire sets it up) tells the graph's rate while it runs.
    if (pipeWire_ && gatheredDefaultRate_ != 0) {
        for (qsizetype i = 0; i < now.size(); ++i) {
            if (gatheredFixed_[std::size_t(i)]) now[i].rateHz = int(gatheredDefaultRate_);
        }
    }
    const auto isDefault = [this](const PulseOutput& o) { return o.id == gatheredDefault_; };
    if (const auto found = std::find_if(now.begin(), now.end(), isDefault); found != now.end())
        std::rotate(now.begin(), found, found + 1);
    bool changed = false;
    {
        const std::scoped_lock lock(listMutex_);
        changed = now != outputs_ || !listedOnce_;
        outputs_ = std::move(now);
        listedOnce_ = true;
    }
    signal();
    if (changed) tellWatchers();
}

QList<PulseOutput> PulseConnection::inputs() const {
    const std::scoped_lock lock(listMutex_);
    return inputs_;
}

QString PulseConnection::inputDescriptionOf(const QByteArray& id) const {
    const std::scoped_lock lock(listMutex_);
    for (const PulseOutput& input : inputs_) {
        if (input.id == id) return input.description;
    }
    return {};
}

// The inputs as the outputs: every source and the server's default one, asked afresh on
// each event of a source or of the server.
void PulseConnection::refreshInputs() {
    if (pendingInputs_ > 0) {
        refreshInputsAgain_ = true;
        return;
    }
    pendingInputs_ = 2;
    gatheredInputs_.clear();
    gatheredDefaultInput_.clear();
    pa_operation* server = pa_context_get_server_info(
        context_,
        [](pa_context*, const pa_server_info* info, void* data) {
            auto* self = static_cast<PulseConnection*>(data);
            const PulseCallbackScope scope(self->loop_);
            if (info != nullptr && info->default_source_name != nullptr)
                self->gatheredDefaultInput_ = info->default_source_name;
            if (--self->pendingInputs_ == 0) self->listedInputs();
        },
        this);
    if (server == nullptr) {
        --pendingInputs_;
    } else {
        pa_operation_unref(server);
    }
    pa_operation* sources = pa_context_get_source_info_list(
        context_,
        [](pa_context*, const pa_source_info* info, int eol, void* data) {
            auto* self = static_cast<PulseConnection*>(data);
            const PulseCallbackScope scope(self->loop_);
            if (eol == 0 && info != nullptr) {
                self->gatheredInputs_.append(
                    {QByteArray(info->name),
                     QString::fromUtf8(info->description != nullptr ? info->description
                                                                    : info->name)});
                return;
            }
            if (--self->pendingInputs_ == 0) self->listedInputs();
        },
        this);
    if (sources == nullptr) {
        --pendingInputs_;
    } else {
        pa_operation_unref(sources);
    }
    if (pendingInputs_ == 0) listedInputs();
}

void PulseConnection::listedInputs() {
    if (refreshInputsAgain_) {
        refreshInputsAgain_ = false;
        refreshInputs();
        return;
    }
    QList<PulseOutput> now = gatheredInputs_;
    const auto isDefault = [this](const PulseOutput& i) { return i.id == gatheredDefaultInput_; };
    if (const auto found = std::find_if(now.begin(), now.end(), isDefault); found != now.end())
        std::rotate(now.begin(), found, found + 1);
    bool changed = false;
    {
        const std::scoped_lock lock(listMutex_);
        changed = now != inputs_ || !inputsListedOnce_;
        inputs_ = std::move(now);
        inputsListedOnce_ = true;
    }
    signal();
    if (changed) tellWatchers();
}

}  // namespace cdaudio
