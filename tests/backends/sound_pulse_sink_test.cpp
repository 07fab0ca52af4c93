// The sound output on libpulse against a real sound server (each test has one of its own,
// with the null sink grabeta_null as its default output): what the stream plays reaches
// the sink's monitor unchanged, its counts follow the server's clock, and what the server
// does to it (an output unloaded, a stream killed, a sink suspended) reaches the listener.
// The list of outputs follows the server's events.

#include <gtest/gtest.h>
#include <pulse/introspect.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "backends/pulse_connection.h"
#include "backends/pulse_sink.h"
#include "backends/sound_output.h"
#include "doubles/cdaudio_support.h"
#include "doubles/sound_server_support.h"

namespace cdaudio {
namespace {

using sound_test::pactl;
using sound_test::waitFor;

using engine::SinkEvent;

const QByteArray NullSink = "grabeta_null";
const QByteArray Deck = "grabeta_deck";
const QString DeckName = QStringLiteral("Pletina_USB");
// A quarter of a second ahead, as the program plays.
constexpr Frames Latency(SampleRate / 4);

void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The frame at place i of an endless signal that is never silent: a ramp on the left,
// its negative on the right, so that a frame lost, doubled or moved shows.
std::int16_t signalAt(std::int64_t i) {
    return static_cast<std::int16_t>(1 + (i * 37) % 20000);
}

// Renders the signal for its first `length` frames (all of it when none), then silence;
// notes the thread it is called on.
class SignalSource : public engine::FrameSource {
  public:
    explicit SignalSource(std::optional<std::int64_t> length = std::nullopt) : length_(length) {}
    void render(std::int16_t* out, Frames frames) override {
        if (caller_.load() == std::thread::id()) caller_ = std::this_thread::get_id();
        for (std::int64_t f = 0; f < frames.count(); ++f, ++at_) {
            const bool sounding = !length_ || at_ < *length_;
            out[2 * f] = sounding ? signalAt(at_) : std::int16_t{0};
            out[2 * f + 1] = static_cast<std::int16_t>(-out[2 * f]);
        }
        rendered_ += frames.count();
    }
    std::int64_t rendered() const { return rendered_.load(); }
    std::thread::id caller() const { return caller_.load(); }

  private:
    std::optional<std::int64_t> length_;
    std::int64_t at_ = 0;
    std::atomic<std::int64_t> rendered_{0};
    std::atomic<std::thread::id> caller_{};
};

class EventLog : public engine::SinkListener {
  public:
    void sinkEvent(const SinkEvent& event) override {
        const std::scoped_lock lock(mutex_);
        events_.push_back(event);
    }
    std::vector<SinkEvent> events() const {
        const std::scoped_lock lock(mutex_);
        return events_;
    }
    bool has(SinkEvent::Kind kind) const {
        const std::scoped_lock lock(mutex_);
        return std::any_of(events_.begin(), events_.end(),
                           [kind](const SinkEvent& e) { return e.kind == kind; });
    }

  private:
    mutable std::mutex mutex_;
    std::vector<SinkEvent> events_;
};

// A sink's monitor recorded with parec from the moment it delivers its first bytes.
class Monitor {
  public:
    explicit Monitor(const QByteArray& sink) : path_(dir_.filePath(QStringLiteral("m.raw"))) {
        parec_.setStandardOutputFile(path_, QIODevice::Truncate);
        parec_.start(QStringLiteral("parec"),
                     {QStringLiteral("-d"), QString::fromUtf8(sink) + QStringLiteral(".monitor"),
                      QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                      QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=20")});
    }
    ~Monitor() { stop(); }
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;
    bool started() {
        return parec_.waitForStarted(5000) && waitFor([this] {
                   return QFileInfo(path_).size() > 0 || parec_.state() == QProcess::NotRunning;
               }) &&
               parec_.state() == QProcess::Running;
    }
    // The interleaved samples recorded so far; recording ends.
    std::vector<std::int16_t> stop() {
        if (parec_.state() != QProcess::NotRunning) {
            parec_.terminate();
            if (!parec_.waitForFinished(5000)) parec_.kill();
            parec_.waitForFinished(5000);
        }
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) return {};
        const QByteArray bytes = file.readAll();
        std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 4 * 2);
        std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
        return samples;
    }

  private:
    QTemporaryDir dir_;
    QString path_;
    QProcess parec_;
};

// The frames of a recording that are not silent, as the signal's places: frame k of the
// result should be signalAt(k). Returns the first place where it is not, or the count.
std::size_t signalFramesInOrder(const std::vector<std::int16_t>& samples, std::size_t* sounding) {
    std::size_t k = 0;
    for (std::size_t f = 0; f + 1 < samples.size(); f += 2) {
        if (samples[f] == 0 && samples[f + 1] == 0) continue;
        if (samples[f] != signalAt(std::int64_t(k)) || samples[f + 1] != -samples[f]) break;
        ++k;
    }
    *sounding = 0;
    for (std::size_t f = 0; f + 1 < samples.size(); f += 2)
        if (samples[f] != 0 || samples[f + 1] != 0) ++*sounding;
    return k;
}

class PulseSinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cdaudio_test::ensureCoreApplication();
        if (!pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")})
                 .contains(QString::fromUtf8('\t' + NullSink + '\t')))
            SKIP_WITHOUT_SOUND_SERVER("no PulseAudio server with the null sink "
                                      << NullSink.toStdString()
                                      << " (scripts/with-sound-server.sh gives one)");
    }

    std::unique_ptr<engine::SoundSink> open(const QByteArray& id, engine::FrameSource& source) {
        base::Failure failure;
        std::unique_ptr<engine::SoundSink> sink =
            pulseSinkOpener()->open(id, source, events_, Latency, &failure);
        EXPECT_NE(sink, nullptr) << failure.text.toStdString();
        EXPECT_FALSE(failure.failed());
        return sink;
    }

    // The sink-input indexes on the server now.
    static QStringList streams() {
        QStringList indexes;
        for (const QString& line :
             pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")})
                 .split('\n', Qt::SkipEmptyParts)) {
            if (!line.trimmed().isEmpty()) indexes.append(line.split('\t').value(0).trimmed());
        }
        return indexes;
    }

    EventLog events_;
};

TEST_F(PulseSinkTest, PlaysTheSignalSampleExactWhileHeardFollowsTheClockBelowPulled) {
    Monitor monitor(NullSink);
    ASSERT_TRUE(monitor.started());
    constexpr std::int64_t Length = SampleRate * 3 / 2;
    SignalSource source(Length);
    std::unique_ptr<engine::SoundSink> sink = open({}, source);
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(sink->deviceId(), NullSink) << "the default output";
    EXPECT_EQ(sink->deviceName(), QStringLiteral("Grabeta_null"));

    // Heard never goes back nor passes what was pulled, and over a second of the clock it
    // moves about a second.
    QElapsedTimer clock;
    Frames last;
    std::optional<std::pair<qint64, Frames>> firstHeard;
    std::optional<std::pair<qint64, Frames>> secondLater;
    clock.start();
    while (sink->heard() < Frames(Length + SampleRate / 4) && clock.elapsed() < 10000) {
        const Frames heard = sink->heard();
        const Frames pulled = sink->pulled();
        EXPECT_GE(heard, last);
        EXPECT_LE(heard, pulled);
        EXPECT_EQ(pulled.count(), source.rendered());
        last = heard;
        if (!firstHeard && heard > Frames::zero()) firstHeard = {clock.elapsed(), heard};
        if (firstHeard && !secondLater && clock.elapsed() - firstHeard->first >= 1000)
            secondLater = {clock.elapsed(), heard};
        QThread::msleep(5);
    }
    EXPECT_NE(source.caller(), std::this_thread::get_id()) << "rendered on the caller's thread";
    ASSERT_TRUE(secondLater) << "heard never moved";
    const double heardMs =
        double((secondLater->second - firstHeard->second).count()) * 1000.0 / SampleRate;
    const double wallMs = double(secondLater->first - firstHeard->first);
    EXPECT_GT(heardMs, wallMs * 0.8);
    EXPECT_LT(heardMs, wallMs * 1.2);
    EXPECT_TRUE(events_.events().empty()) << "an event on a plain play";
    sink.reset();
    const std::int64_t rendered = source.rendered();
    QThread::msleep(100);
    EXPECT_EQ(source.rendered(), rendered) << "rendered after the sink was destroyed";

    std::size_t sounding = 0;
    const std::vector<std::int16_t> recorded = monitor.stop();
    EXPECT_EQ(signalFramesInOrder(recorded, &sounding), std::size_t(Length));
    EXPECT_EQ(sounding, std::size_t(Length)) << "frames played beyond the signal";
    // One piece: no silence inside the signal.
    const auto firstSound =
        std::find_if(recorded.begin(), recorded.end(), [](std::int16_t s) { return s != 0; });
    ASSERT_NE(firstSound, recorded.end());
    const auto from = std::size_t(firstSound - recorded.begin()) / 2 * 2;
    EXPECT_EQ(recorded[from + 2 * std::size_t(Length - 1)], signalAt(Length - 1));
}

TEST_F(PulseSinkTest, HoldStopsPullingAndHearingAndReleaseGoesOnWhereItStopped) {
    Monitor monitor(NullSink);
    ASSERT_TRUE(monitor.started());
    SignalSource source;
    std::unique_ptr<engine::SoundSink> sink = open({}, source);
    ASSERT_NE(sink, nullptr);
    ASSERT_TRUE(waitFor([&] { return sink->heard() > Frames(SampleRate / 4); }));
    sink->hold(true);
    EXPECT_TRUE(sink->held());
    // The server takes the hold a moment later; from then on nothing moves.
    QThread::msleep(300);
    const Frames heldHeard = sink->heard();
    const Frames heldPulled = sink->pulled();
    QThread::msleep(500);
    EXPECT_LE((sink->heard() - heldHeard).count(), SampleRate / 100) << "heard during the hold";
    EXPECT_EQ(sink->pulled(), heldPulled) << "pulled during the hold";
    sink->hold(false);
    EXPECT_FALSE(sink->held());
    ASSERT_TRUE(waitFor([&] { return sink->heard() > heldHeard + Frames(SampleRate / 2); }));
    EXPECT_GT(sink->pulled(), heldPulled);
    sink.reset();

    // What was held is heard on release, and nothing else is lost or doubled: the sound,
    // with the hold's silence taken out, is the signal from its start.
    std::size_t sounding = 0;
    const std::vector<std::int16_t> recorded = monitor.stop();
    const std::size_t inOrder = signalFramesInOrder(recorded, &sounding);
    EXPECT_EQ(inOrder, sounding);
    EXPECT_GT(inOrder, std::size_t(heldPulled.count()));
    EXPECT_TRUE(events_.events().empty());
}

TEST_F(PulseSinkTest, AnOutputUnloadedEndsTheStreamAsGoneAndNothingPlaysElsewhere) {
    sound_test::NullSinkModule deck(Deck, DeckName);
    ASSERT_TRUE(deck.loaded());
    Monitor monitor(NullSink);
    ASSERT_TRUE(monitor.started());
    SignalSource source;
    std::unique_ptr<engine::SoundSink> sink = open(Deck, source);
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(sink->deviceId(), Deck);
    EXPECT_EQ(sink->deviceName(), DeckName);
    ASSERT_TRUE(waitFor([&] { return sink->heard() > Frames(SampleRate / 4); }));
    deck.unload();
    ASSERT_TRUE(waitFor([&] { return events_.has(SinkEvent::Kind::DeviceGone); }));
    EXPECT_EQ(events_.events().back().text, DeckName);
    EXPECT_EQ(
        sink->failure(),
        base::Failure::of(base::Failure::Kind::DeviceGone,
                          QStringLiteral("La salida de sonido «Pletina_USB» ha desaparecido.")));
    const Frames pulled = sink->pulled();
    const Frames heard = sink->heard();
    runEventsFor(400);
    EXPECT_EQ(sink->pulled(), pulled);
    EXPECT_EQ(sink->heard(), heard);
    EXPECT_TRUE(streams().isEmpty()) << "the stream lives on elsewhere";
    sink.reset();
    std::size_t sounding = 0;
    signalFramesInOrder(monitor.stop(), &sounding);
    EXPECT_EQ(sounding, 0U) << "the default output played the stream";
}

// The server refuses to move the stream, as it would move it to follow a new default.
TEST_F(PulseSinkTest, TheServerCannotMoveTheStreamElsewhere) {
    sound_test::NullSinkModule deck(Deck, DeckName);
    ASSERT_TRUE(deck.loaded());
    SignalSource source;
    std::unique_ptr<engine::SoundSink> sink = open(Deck, source);
    ASSERT_NE(sink, nullptr);
    ASSERT_TRUE(waitFor([&] { return sink->pulled() > Frames::zero(); }));
    const QStringList ours = streams();
    ASSERT_EQ(ours.size(), 1);
    EXPECT_TRUE(
        pactl({QStringLiteral("move-sink-input"), ours.first(), QString::fromUtf8(NullSink)})
            .isNull())
        << "the server moved the stream";
    ASSERT_FALSE(pactl({QStringLiteral("set-default-sink"), QString::fromUtf8(NullSink)}).isNull());
    runEventsFor(200);
    EXPECT_EQ(sink->deviceId(), Deck);
    EXPECT_FALSE(events_.has(SinkEvent::Kind::Moved));
    const QString inputs =
        pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    const QString sinks =
        pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
    const QString deckIndex = sinks.split('\n')
                                  .filter(QString::fromUtf8('\t' + Deck + '\t'))
                                  .value(0)
                                  .section('\t', 0, 0);
    EXPECT_EQ(inputs.section('\t', 1, 1), deckIndex) << "the stream left its output";
}

// Ends a stream as the server's own command line does (pacmd kill-sink-input), through a
// connection of the test's own.
bool killStream(const QString& index) {
    base::Failure failure;
    const std::shared_ptr<PulseConnection> connection = PulseConnection::connectTo({}, &failure);
    if (connection == nullptr) return false;
    struct Outcome {
        PulseConnection* connection;
        std::optional<bool> done;
    } outcome{connection.get(), std::nullopt};
    PulseLoopLock lock(connection->loop());
    pa_operation* op = pa_context_kill_sink_input(
        connection->context(), index.toUInt(),
        [](pa_context*, int success, void* data) {
            auto* o = static_cast<Outcome*>(data);
            const PulseCallbackScope scope(o->connection->loop());
            o->done = success != 0;
            o->connection->signal();
        },
        &outcome);
    if (op != nullptr) {
        connection->waitUntil([&] { return outcome.done.has_value(); }, 5000);
        pa_operation_unref(op);
    }
    lock.unlock();
    return outcome.done.value_or(false);
}

// What the server does to a running stream, and what the listener hears of it.
TEST_F(PulseSinkTest, KillingTheStreamOrSuspendingItsOutputIsTold) {
    struct Case {
        const char* what;
        QStringList before;  // %1: the stream's index
        QStringList after;
        std::vector<SinkEvent::Kind> told;
        bool ends;
        // PipeWire's PulseAudio service takes pactl suspend-sink and plays on: there is no
        // suspension for it to tell (a server that stands still is the engine's tests').
        bool onPulseAudioOnly = false;
    };
    const std::vector<Case> cases = {
        {"killed",
         {QStringLiteral("kill"), QStringLiteral("%1")},
         {},
         {SinkEvent::Kind::Killed},
         true},
        {"suspended",
         {QStringLiteral("suspend-sink"), QStringLiteral("grabeta_null"), QStringLiteral("1")},
         {QStringLiteral("suspend-sink"), QStringLiteral("grabeta_null"), QStringLiteral("0")},
         {SinkEvent::Kind::Suspended, SinkEvent::Kind::Resumed},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.onPulseAudioOnly && sound_test::onPipeWire()) {
            std::cout << c.what << ": not on PipeWire\n";
            continue;
        }
        EventLog events;
        SignalSource source;
        base::Failure failure;
        std::unique_ptr<engine::SoundSink> sink =
            pulseSinkOpener()->open({}, source, events, Latency, &failure);
        ASSERT_NE(sink, nullptr) << failure.text.toStdString();
        ASSERT_TRUE(waitFor([&] { return sink->heard() > Frames(SampleRate / 10); }));
        const QStringList ours = streams();
        ASSERT_EQ(ours.size(), 1);
        QStringList before = c.before;
        before.replaceInStrings(QStringLiteral("%1"), ours.first());
        if (before.first() == QStringLiteral("kill")) {
            ASSERT_TRUE(killStream(before.last()));
        } else {
            ASSERT_FALSE(pactl(before).isNull()) << before.join(QLatin1Char(' ')).toStdString();
        }
        ASSERT_TRUE(waitFor([&] { return events.has(c.told.front()); }));
        if (!c.after.isEmpty()) {
            ASSERT_FALSE(pactl(c.after).isNull());
        }
        ASSERT_TRUE(waitFor([&] { return events.events().size() >= c.told.size(); }));
        std::vector<SinkEvent::Kind> told;
        for (const SinkEvent& e : events.events()) told.push_back(e.kind);
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(events.events().front().text, QStringLiteral("Grabeta_null"));
        if (c.ends) {
            EXPECT_EQ(sink->failure().kind, base::Failure::Kind::Other);
            EXPECT_EQ(
                sink->failure().text,
                QStringLiteral("El servidor de sonido ha cortado el sonido en «Grabeta_null»."));
        } else {
            EXPECT_FALSE(sink->failure().failed());
            const Frames heard = sink->heard();
            EXPECT_TRUE(waitFor([&] { return sink->heard() > heard + Frames(SampleRate / 10); }))
                << "the stream does not play on";
        }
    }
}

// A render that holds the server's thread longer than the latency (which a renderer
// never does) leaves the output dry: the server says so.
class StallingSource : public SignalSource {
  public:
    void render(std::int16_t* out, Frames frames) override {
        SignalSource::render(out, frames);
        if (rendered() > SampleRate && !stalled_.exchange(true)) QThread::msleep(600);
    }

  private:
    std::atomic<bool> stalled_{false};
};

TEST_F(PulseSinkTest, AnOutputRunDryIsTold) {
    StallingSource source;
    std::unique_ptr<engine::SoundSink> sink = open({}, source);
    ASSERT_NE(sink, nullptr);
    ASSERT_TRUE(waitFor([&] { return events_.has(SinkEvent::Kind::Underflow); }));
    EXPECT_EQ(events_.events().front().text, QStringLiteral("Grabeta_null"));
    EXPECT_FALSE(sink->failure().failed()) << "an underflow does not end the stream";
    const Frames heard = sink->heard();
    EXPECT_TRUE(waitFor([&] { return sink->heard() > heard + Frames(SampleRate / 10); }));
}

TEST_F(PulseSinkTest, AnOutputThatIsNotThereOrNoServerGivesAClearFailureAtOnce) {
    SignalSource source;
    base::Failure failure;
    EXPECT_EQ(pulseSinkOpener()->open("grabeta_nowhere", source, events_, Latency, &failure),
              nullptr);
    EXPECT_EQ(failure,
              base::Failure::of(base::Failure::Kind::NotFound,
                                QStringLiteral("La salida de sonido «grabeta_nowhere» no está "
                                               "conectada.")));
    EXPECT_EQ(source.rendered(), 0);

    QTemporaryDir dir;
    QElapsedTimer clock;
    clock.start();
    failure = {};
    const QByteArray nowhere = "unix:" + dir.filePath(QStringLiteral("native")).toUtf8();
    EXPECT_EQ(PulseConnection::connectTo(nowhere, &failure), nullptr);
    EXPECT_LT(clock.elapsed(), PulseConnection::ConnectTimeoutMs) << "it waited for the server";
    EXPECT_EQ(failure.kind, base::Failure::Kind::NotFound);
    EXPECT_TRUE(failure.text.startsWith(
        QStringLiteral("No responde ningún servidor de sonido (PulseAudio o PipeWire): ")))
        << failure.text.toStdString();
}

// An output loaded and unloaded through the server reaches the watcher by the server's
// event (the list is not polled); the default output comes first.
TEST_F(PulseSinkTest, TheListFollowsOutputsAddedAndRemoved) {
    QObject context;
    std::vector<qint64> toldAt;
    QElapsedTimer clock;
    clock.start();
    watchOutputs(&context, [&] { toldAt.push_back(clock.elapsed()); });
    const auto listed = [] {
        QList<QByteArray> ids;
        for (const SoundOutput& o : systemOutputs()) ids.append(o.id);
        return ids;
    };
    ASSERT_EQ(listed(), QList<QByteArray>{NullSink});

    std::optional<sound_test::NullSinkModule> deck;
    for (const bool loading : {true, false}) {
        SCOPED_TRACE(loading ? "added" : "removed");
        toldAt.clear();
        const qint64 asked = clock.elapsed();
        if (loading) {
            deck.emplace(Deck, DeckName);
            ASSERT_TRUE(deck->loaded());
        } else {
            deck.reset();
        }
        // The event comes in milliseconds; a loaded machine may take longer to run pactl.
        ASSERT_TRUE(waitFor([&] { return !toldAt.empty(); }, 2000));
        std::cout << "told " << toldAt.front() - asked << " ms after pactl started\n";
        const QList<QByteArray> expected =
            loading ? QList<QByteArray>{NullSink, Deck} : QList<QByteArray>{NullSink};
        EXPECT_EQ(listed(), expected);
    }
    ASSERT_FALSE(
        pactl({QStringLiteral("set-default-sink"), QStringLiteral("grabeta_null")}).isNull());
    deck.emplace(Deck, DeckName);
    ASSERT_TRUE(waitFor([&] { return listed().size() == 2; }, 2000));
    toldAt.clear();
    ASSERT_FALSE(pactl({QStringLiteral("set-default-sink"), QString::fromUtf8(Deck)}).isNull());
    // The watcher may still be told of the output added just before (its refresh and this
    // change come one after the other): what counts is that the new default comes first.
    ASSERT_TRUE(waitFor(
        [&] {
            return !toldAt.empty() && listed() == QList<QByteArray>{Deck, NullSink};
        },
        2000))
        << "a new default is not told";
    EXPECT_EQ(systemOutputs().first().description, DeckName);
}

}  // namespace
}  // namespace cdaudio
