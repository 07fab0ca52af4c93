// What sound costs while the program plays and while it waits, each scenario beside the
// floor paplay, the sound server's own player, sets in the same run on the same output
// with the same sound:
//   cpu_ms_per_s         CPU time (user + system, every thread) of this process per
//                        second of sound (for a tape: per second of the tape, silences
//                        between songs included)
//   wakeups_per_s        context switches (voluntary and involuntary) of this process
//   server_cpu_ms_per_s  CPU time of the sound server this process plays to
//   server_wakeups_per_s context switches of the sound server's threads
//   load_1min            the machine's load average as the scenario ended: figures
//                        taken on a loaded machine say so
// Scenarios: a tape of 1.5 s songs through the CD device (with no silence between them,
// and with a counted silence of 1 s), one long play (60 s; GRABETA_BENCH_PLAY_S=10 for a
// quick run), and a prompt held open between two plays (30 s; GRABETA_BENCH_PROMPT_S).
// Needs a sound output; scripts/pulse-null-sink.sh sets up a null sink. The sound server
// is found as the peer of its socket (PULSE_SERVER, or the session's pulse/native).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>
#include <string>

#include "backends/cdio_source.h"
#include "backends/sound_output.h"
#include "cdaudio/cd_audio_device.h"
#include "cdaudio/disc_changer.h"
#include "engine/engine_player.h"
#include "sound_usage_support.h"

namespace {

using namespace cdaudio;

constexpr int SongMs = 1500;
constexpr int TapeSongs = 12;
// Where the image's one track starts on the device's clock (its pregap).
constexpr int TrackStartMs = 2000;

int secondsFromEnvironment(const char* name, int fallback) {
    const QByteArray value = qgetenv(name);
    bool ok = false;
    const int seconds = value.toInt(&ok);
    return ok && seconds > 0 ? seconds : fallback;
}

int playSeconds() {
    static const int seconds = secondsFromEnvironment("GRABETA_BENCH_PLAY_S", 60);
    return seconds;
}

int promptSeconds() {
    static const int seconds = secondsFromEnvironment("GRABETA_BENCH_PROMPT_S", 30);
    return seconds;
}

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "playback_cost_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A steady tone of 440 Hz, the right channel the left one inverted.
std::vector<std::int16_t> tone(std::int64_t frames) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * 2);
    for (std::size_t f = 0; f < samples.size() / 2; ++f) {
        const double v = 8000.0 * std::sin(2 * std::numbers::pi * 440.0 * double(f) / SampleRate);
        samples[2 * f] = static_cast<std::int16_t>(std::lround(v));
        samples[2 * f + 1] = static_cast<std::int16_t>(-samples[2 * f]);
    }
    return samples;
}

bool writeTone(const QString& path, std::int64_t frames) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const std::vector<std::int16_t> samples = tone(frames);
    const auto bytes = static_cast<qint64>(samples.size()) * qint64{sizeof(std::int16_t)};
    return file.write(reinterpret_cast<const char*>(samples.data()), bytes) == bytes;
}

// One audio track of a steady tone as a cue sheet and its data file, long enough for the
// long play and for the tape's songs taken from all over it.
class ToneImage {
  public:
    ToneImage() {
        const std::int64_t seconds = std::max(40, playSeconds() + 2);
        if (!writeTone(dir_.filePath(QStringLiteral("tone.bin")), seconds * SampleRate)) return;
        QFile cue(dir_.filePath(QStringLiteral("tone.cue")));
        if (!cue.open(QIODevice::WriteOnly)) return;
        cue.write("FILE \"tone.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
        cue.close();
        cuePath_ = cue.fileName();
    }
    const QString& cuePath() const { return cuePath_; }

  private:
    QTemporaryDir dir_;
    QString cuePath_;
};

const QString& imagePath() {
    static const ToneImage image;
    return image.cuePath();
}

// The program's player, built as the program builds it: the one place to change when
// that changes.
std::unique_ptr<PcmPlayer> programPlayer() {
    return createSoundPlayer({});
}

// The CD device with the tone image in its drive, open.
std::unique_ptr<CdAudioDevice> openDevice() {
    auto changer = std::make_unique<DiscChanger>();
    QString error;
    std::unique_ptr<CdioSource> disc = CdioSource::open(imagePath(), &error);
    if (disc == nullptr) return nullptr;
    changer->add(std::move(disc));
    changer->insert(0);
    auto device = std::make_unique<CdAudioDevice>(std::move(changer), programPlayer());
    device->setCommand(Command::Open);
    device->setNotify(true);
    return device;
}

using bench::serverPid;
using bench::Usage;

// Usage over one stretch of sound, reported per second of it.
class Meter {
  public:
    void begin() {
        start_ = Usage::now();
        wall_.start();
    }
    void end() {
        total_ += Usage::now() - start_;
        seconds_ += double(wall_.nsecsElapsed()) / 1e9;
    }
    double seconds() const { return seconds_; }
    double cpuMs() const { return total_.cpuMs; }
    void report(benchmark::State& state) const { bench::report(state, total_, seconds_); }

  private:
    Usage start_;
    Usage total_;
    QElapsedTimer wall_;
    double seconds_ = 0;
};

void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

bool playToDone(CdAudioDevice& device, int fromMs, int toMs);

// Opens the sound library and the output once before anything is measured, so that the
// first scenario does not pay for what every later one finds ready.
bool hasOutput() {
    static const bool ready = [] {
        application();
        if (systemOutputs().isEmpty() || imagePath().isEmpty()) return false;
        std::unique_ptr<CdAudioDevice> warmUp = openDevice();
        return warmUp != nullptr && playToDone(*warmUp, TrackStartMs, TrackStartMs + 300);
    }();
    return ready;
}

bool ready(benchmark::State& state) {
    if (hasOutput()) return true;
    state.SkipWithError("no sound output (scripts/pulse-null-sink.sh sets one up)");
    return false;
}

// Plays From..To on the device and runs events until its Done; false unless Successful.
bool playToDone(CdAudioDevice& device, int fromMs, int toMs) {
    QEventLoop loop;
    int code = 0;
    QObject::connect(&device, &CdDevice::Done, &loop, [&](int c) {
        code = c;
        loop.quit();
    });
    device.setFrom(fromMs);
    device.setTo(toMs);
    device.setCommand(Command::Play);
    loop.exec();
    return code == notify::Successful;
}

// Songs out of order on the disc, so that each one needs a seek, like the recording of a
// tape that takes them from all over a disc.
int tapeSongStart(int k) {
    return TrackStartMs + 37 + (k * 5 % TapeSongs) * 3000;
}

double tapeSeconds(int silenceMs) {
    return (TapeSongs * SongMs + (TapeSongs - 1) * silenceMs) / 1000.0;
}

// The tape as the recording plays it, without the window: each Play told which song
// follows it; with a silence, the next song is cued when the one before is Done and
// taken up by a Play when a timer of the silence fires. Right after it, one play as long
// as the whole tape: what the tape costs beyond it is what the starts of its songs cost
// (start_cpu_ms_per_song, over the songs after the first).
void tapeProgram(benchmark::State& state, std::int32_t silenceMs) {
    if (!ready(state)) return;
    Meter meter;
    Meter whole;
    bool ok = true;
    for (auto _ : state) {
        std::unique_ptr<CdAudioDevice> device = openDevice();
        if (device == nullptr) {
            state.SkipWithError("cannot open the image");
            return;
        }
        int song = 0;
        auto play = [&] {
            std::optional<CdDevice::Following> following;
            if (song + 1 < TapeSongs) {
                following = CdDevice::Following{tapeSongStart(song + 1),
                                                tapeSongStart(song + 1) + SongMs, silenceMs};
            }
            device->setFollowing(following);
            device->setCommand(Command::Play);
        };
        QEventLoop loop;
        QTimer silence;
        silence.setSingleShot(true);
        QObject::connect(&silence, &QTimer::timeout, &loop, play);
        QObject::connect(device.get(), &CdDevice::Done, &loop, [&](int code) {
            ok = ok && code == notify::Successful;
            if (!ok || ++song == TapeSongs) {
                loop.quit();
                return;
            }
            device->setFrom(tapeSongStart(song));
            device->setTo(tapeSongStart(song) + SongMs);
            if (silenceMs == 0) {
                play();
                return;
            }
            device->cueAfter(silenceMs);
            silence.start(silenceMs);
        });
        meter.begin();
        device->setFrom(tapeSongStart(0));
        device->setTo(tapeSongStart(0) + SongMs);
        play();
        loop.exec();
        meter.end();
        device = openDevice();
        if (device == nullptr) {
            state.SkipWithError("cannot open the image");
            return;
        }
        whole.begin();
        const int lengthMs = int(std::lround(tapeSeconds(silenceMs) * 1000));
        ok = ok && playToDone(*device, TrackStartMs, TrackStartMs + lengthMs);
        whole.end();
    }
    if (!ok) {
        state.SkipWithError("a song of the tape or the whole play failed");
        return;
    }
    meter.report(state);
    const auto tapes = double(state.iterations());
    state.counters["cpu_ms_per_song_s"] = meter.cpuMs() / (tapes * TapeSongs * SongMs / 1000.0);
    state.counters["start_cpu_ms_per_song"] =
        (meter.cpuMs() - whole.cpuMs() * meter.seconds() / whole.seconds()) /
        (tapes * (TapeSongs - 1));
}

void longPlayProgram(benchmark::State& state) {
    if (!ready(state)) return;
    Meter meter;
    bool ok = true;
    for (auto _ : state) {
        std::unique_ptr<CdAudioDevice> device = openDevice();
        if (device == nullptr) {
            state.SkipWithError("cannot open the image");
            return;
        }
        meter.begin();
        ok = playToDone(*device, TrackStartMs, TrackStartMs + playSeconds() * 1000) && ok;
        meter.end();
    }
    if (!ok) state.SkipWithError("the play failed");
    meter.report(state);
}

// paplay, the sound server's own player, on the same sound as a raw file of that many
// seconds: its process's CPU time and context switches, from wait4.
void paplayFor(benchmark::State& state, double seconds) {
    if (!ready(state)) return;
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("tone.raw"));
    if (!writeTone(raw, std::llround(seconds * SampleRate))) {
        state.SkipWithError("cannot write the sound file");
        return;
    }
    Meter meter;
    bool ok = true;
    double cpuMs = 0;
    double wakeups = 0;
    for (auto _ : state) {
        std::string file = raw.toLocal8Bit().toStdString();
        std::string program = "paplay";
        std::string options[] = {"--raw", "--format=s16le", "--rate=44100", "--channels=2"};
        std::vector<char*> argv{program.data()};
        for (std::string& option : options) argv.push_back(option.data());
        argv.push_back(file.data());
        argv.push_back(nullptr);
        meter.begin();
        pid_t child = 0;
        int status = 0;
        rusage usage{};
        ok = posix_spawnp(&child, "paplay", nullptr, nullptr, argv.data(), environ) == 0 &&
             wait4(child, &status, 0, &usage) == child && WIFEXITED(status) &&
             WEXITSTATUS(status) == 0 && ok;
        meter.end();
        cpuMs += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        wakeups += double(usage.ru_nvcsw + usage.ru_nivcsw);
    }
    if (!ok) {
        state.SkipWithError("paplay failed (pulseaudio-utils)");
        return;
    }
    meter.report(state);
    // The figures of this process are those of waiting for paplay; paplay's own replace them.
    state.counters["cpu_ms_per_s"] = cpuMs / meter.seconds();
    state.counters["wakeups_per_s"] = wakeups / meter.seconds();
}

// A song played, then a prompt (a disc change, the tape turn) held open, then the next
// song cued at the start of its silence of 1 s and played: what is measured is the
// prompt, the time between the first song's Done and the answer. Kept awake (as in a
// recording), the prompt is measured once the idle moment is over: the stream of silence
// that keeps the output from sleeping.
void promptProgram(benchmark::State& state, bool awake) {
    if (!ready(state)) return;
    Meter meter;
    bool ok = true;
    for (auto _ : state) {
        std::unique_ptr<CdAudioDevice> device = openDevice();
        if (device == nullptr) {
            state.SkipWithError("cannot open the image");
            return;
        }
        device->player().keepAwake(awake);
        ok = playToDone(*device, tapeSongStart(0), tapeSongStart(0) + SongMs) && ok;
        if (awake) {
            runEventsFor(3500);
            ok = static_cast<engine::EnginePlayer&>(device->player()).keptAwake() && ok;
        }
        meter.begin();
        runEventsFor(promptSeconds() * 1000);
        meter.end();
        device->setFrom(tapeSongStart(1));
        device->setTo(tapeSongStart(1) + SongMs);
        device->cueAfter(1000);
        runEventsFor(1000);
        ok = playToDone(*device, tapeSongStart(1), tapeSongStart(1) + SongMs) && ok;
    }
    if (!ok) state.SkipWithError("a song before or after the prompt failed");
    meter.report(state);
}

// The song after a prompt with no silence cued: from the answer (the cue) to the moment its
// first frame is heard, as the stream tells it (the frames it holds ahead of what is heard
// go out first).
void promptStart(benchmark::State& state, bool awake) {
    if (!ready(state)) return;
    double startMs = 0;
    bool ok = true;
    for (auto _ : state) {
        std::unique_ptr<CdAudioDevice> device = openDevice();
        if (device == nullptr) {
            state.SkipWithError("cannot open the image");
            return;
        }
        auto& player = static_cast<engine::EnginePlayer&>(device->player());
        player.keepAwake(awake);
        ok = playToDone(*device, tapeSongStart(0), tapeSongStart(0) + SongMs) && ok;
        runEventsFor(5000);
        QElapsedTimer answer;
        answer.start();
        device->setFrom(tapeSongStart(1));
        device->setTo(tapeSongStart(1) + SongMs);
        device->cueAfter(0);
        while (player.framesQueued().count() == 0 && answer.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double handedMs = double(answer.nsecsElapsed()) / 1e6;
        const engine::SoundSink* sink = player.sink();
        const double aheadMs =
            sink == nullptr
                ? 0.0
                : double((sink->pulled() - sink->heard() - player.framesQueued()).count()) *
                      1000.0 / SampleRate;
        startMs += handedMs + std::max(aheadMs, 0.0);
        ok = playToDone(*device, tapeSongStart(1), tapeSongStart(1) + SongMs) && ok;
    }
    if (!ok) state.SkipWithError("a song before or after the prompt failed");
    state.counters["start_ms"] = startMs / double(state.iterations());
}

// The same time with no stream at all: what the sound library and the server cost when
// nothing is open, the floor of any prompt.
void promptNoStream(benchmark::State& state) {
    if (!ready(state)) return;
    Meter meter;
    for (auto _ : state) {
        meter.begin();
        runEventsFor(promptSeconds() * 1000);
        meter.end();
    }
    meter.report(state);
}

// Each scenario's program run and its floor one after the other, so that they stand
// side by side in the output.
[[maybe_unused]] const bool Registered = [] {
    benchmark::AddCustomContext("sound_server_pid",
                                serverPid() > 0 ? std::to_string(serverPid()) : "not found");
    auto shape = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    };
    for (const std::int32_t silenceMs : {0, 1000}) {
        const std::string name = "BM_ShortSongTape/silence_ms:" + std::to_string(silenceMs);
        shape(benchmark::RegisterBenchmark((name + "/program").c_str(), tapeProgram, silenceMs));
        shape(benchmark::RegisterBenchmark(
            (name + "/paplay").c_str(),
            [silenceMs](benchmark::State& s) { paplayFor(s, tapeSeconds(silenceMs)); }));
    }
    shape(benchmark::RegisterBenchmark("BM_LongPlay/program", longPlayProgram));
    shape(benchmark::RegisterBenchmark("BM_LongPlay/paplay",
                                       [](benchmark::State& s) { paplayFor(s, playSeconds()); }));
    for (const bool awake : {false, true}) {
        const std::string kept = awake ? "/kept_awake" : "";
        shape(benchmark::RegisterBenchmark(("BM_PromptHeldOpen/program" + kept).c_str(),
                                           promptProgram, awake));
        shape(benchmark::RegisterBenchmark(("BM_PromptStart/program" + kept).c_str(), promptStart,
                                           awake));
    }
    shape(benchmark::RegisterBenchmark("BM_PromptHeldOpen/no_stream", promptNoStream));
    return true;
}();

}  // namespace
