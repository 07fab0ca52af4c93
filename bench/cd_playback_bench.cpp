// What playing a disc costs: reading an image through cdio-paranoia, the whole play
// through QAudioSink (CPU time for each second of sound), and how soon after start()
// the first frame reaches the sink. The sink benchmarks need a sound output; with
// scripts/pulse-null-sink.sh they play into a null sink.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <numbers>
#include <thread>

#include "app/monitor_recording_support.h"
#include "app/tape_analysis_support.h"
#include "backends/cdio_source.h"
#include "backends/sound_output.h"
#include "cdaudio/cd_audio_device.h"
#include "cdaudio/disc_changer.h"
#include "engine/engine_player.h"
#include "engine/frame_ring.h"
#include "engine/range_reader.h"

namespace {

using namespace cdaudio;

constexpr int ImageSeconds = 40;
constexpr std::int64_t LeadIn = std::int64_t{PregapSectors} * FramesPerSector;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "cd_playback_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// One audio track of a steady tone, as NAME.bin and NAME.cue.
class ToneImage {
  public:
    ToneImage() {
        const QString bin = dir_.filePath(QStringLiteral("tone.bin"));
        QFile data(bin);
        if (!data.open(QIODevice::WriteOnly)) return;
        const std::int64_t frames = std::int64_t{ImageSeconds} * SampleRate;
        std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * 2);
        for (std::int64_t f = 0; f < frames; ++f) {
            const double v =
                8000.0 * std::sin(2 * std::numbers::pi * 440.0 * double(f) / SampleRate);
            samples[std::size_t(f) * 2] = static_cast<std::int16_t>(std::lround(v));
            samples[std::size_t(f) * 2 + 1] = static_cast<std::int16_t>(std::lround(-v));
        }
        data.write(reinterpret_cast<const char*>(samples.data()),
                   static_cast<qint64>(samples.size() * 2));
        data.close();
        QFile cue(dir_.filePath(QStringLiteral("tone.cue")));
        if (!cue.open(QIODevice::WriteOnly)) return;
        cue.write("FILE \"tone.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
        cue.close();
        QString error;
        source_ = CdioSource::open(cue.fileName(), &error);
        cuePath_ = cue.fileName();
    }
    CdioSource* source() const { return source_.get(); }
    const QString& cuePath() const { return cuePath_; }
    // The image's absolute frames [first, end), lead-in counted, as a play gets them.
    static std::vector<std::int16_t> frames(std::int64_t first, std::int64_t end) {
        std::vector<std::int16_t> out;
        for (std::int64_t f = first - LeadIn; f < end - LeadIn; ++f) {
            const double v =
                8000.0 * std::sin(2 * std::numbers::pi * 440.0 * double(f) / SampleRate);
            out.push_back(static_cast<std::int16_t>(std::lround(v)));
            out.push_back(static_cast<std::int16_t>(std::lround(-v)));
        }
        return out;
    }

  private:
    QTemporaryDir dir_;
    std::unique_ptr<CdioSource> source_;
    QString cuePath_;
};

ToneImage& image() {
    static ToneImage tone;
    return tone;
}

// Resident memory and threads of the process, from /proc.
double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / 1e6 : 0;
}

int threadCount() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:")) return line.mid(8).trimmed().toInt();
    }
    return 0;
}

// cdio-paranoia through the worker thread and the ring, drained as it fills; the figure
// is the CPU time of reading 10 s of audio from one spot on.
void BM_ParanoiaReadImage(benchmark::State& state) {
    CdioSource* source = image().source();
    if (source == nullptr) {
        state.SkipWithError("cannot write or open the image");
        return;
    }
    constexpr std::int64_t Seconds = 10;
    std::vector<std::int16_t> bite(2 * 4096);
    std::int64_t start = LeadIn;
    const double before = residentMegabytes();
    for (auto _ : state) {
        engine::FrameRing ring(std::size_t{SampleRate});
        const std::int64_t end = start + Seconds * SampleRate;
        engine::ReaderThread reader(*source, source->tableOfContents(), ring,
                                    FrameRange{Frames(start), Frames(end)});
        std::size_t frames = 0;
        while (!ring.drained()) {
            const std::size_t n = ring.read(bite.data(), 4096);
            if (n == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
            frames += n;
        }
        benchmark::DoNotOptimize(frames);
        start = start + Seconds * SampleRate < LeadIn + (ImageSeconds - Seconds) * SampleRate
                    ? end
                    : LeadIn;
    }
    state.counters["x_realtime"] = benchmark::Counter(double(Seconds) * double(state.iterations()),
                                                      benchmark::Counter::kIsRate);
    state.counters["rss_growth_MB"] = residentMegabytes() - before;
}
BENCHMARK(BM_ParanoiaReadImage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

bool hasOutput() {
    application();
    return !systemOutputs().isEmpty();
}

// A whole play of one second through the sink, at the sink's real-time pace; the CPU
// time is the whole process's (reader thread, GUI thread, the sound library's thread).
void BM_PlaySecondThroughSink(benchmark::State& state) {
    if (!hasOutput() || image().source() == nullptr) {
        state.SkipWithError("no sound output (scripts/pulse-null-sink.sh sets one up)");
        return;
    }
    const std::unique_ptr<PcmPlayer> owned = createSoundPlayer({});
    auto& player = static_cast<engine::EnginePlayer&>(*owned);
    bool ok = true;
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(&player, &PcmPlayer::finished, &loop, [&](bool done, const QString&) {
            ok = ok && done;
            loop.quit();
        });
        player.start(*image().source(), Frames(LeadIn),
                     Frames(LeadIn + state.range(0) * SampleRate));
        loop.exec();
    }
    if (!ok) state.SkipWithError("a play failed");
}
BENCHMARK(BM_PlaySecondThroughSink)
    ->Arg(1)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(5);

// From start() to the first frame handed to the sink (opening the sink included), with
// the range read ahead (1: prepared, then 300 ms of silence, as between two songs) or
// not (0: the seek and cdio-paranoia's first read fall inside the play).
void BM_StartToFirstFrame(benchmark::State& state) {
    if (!hasOutput() || image().source() == nullptr) {
        state.SkipWithError("no sound output (scripts/pulse-null-sink.sh sets one up)");
        return;
    }
    const bool ahead = state.range(0) != 0;
    const std::unique_ptr<PcmPlayer> owned = createSoundPlayer({});
    auto& player = static_cast<engine::EnginePlayer&>(*owned);
    std::int64_t first = LeadIn;
    for (auto _ : state) {
        if (ahead) {
            player.prepare(*image().source(), Frames(first), Frames(first + SampleRate));
            QEventLoop silence;
            QTimer::singleShot(300, &silence, &QEventLoop::quit);
            silence.exec();
        }
        QElapsedTimer clock;
        clock.start();
        player.start(*image().source(), Frames(first), Frames(first + SampleRate));
        while (player.framesQueued().count() == 0) QCoreApplication::processEvents();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        player.stop();
        first = first + 10 * SampleRate < LeadIn + std::int64_t{ImageSeconds} * SampleRate
                    ? first + 7 * SampleRate
                    : LeadIn;
    }
}
BENCHMARK(BM_StartToFirstFrame)
    ->ArgName("ahead")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

// Play/Stop of one second each, as a user trying songs out does: the memory and the
// threads after the first play and after the last must stay close.
void BM_PlayStopMemory(benchmark::State& state) {
    if (!hasOutput() || image().source() == nullptr) {
        state.SkipWithError("no sound output (scripts/pulse-null-sink.sh sets one up)");
        return;
    }
    const std::unique_ptr<PcmPlayer> owned = createSoundPlayer({});
    auto& player = static_cast<engine::EnginePlayer&>(*owned);
    double afterFirst = 0;
    double before = residentMegabytes();
    int threadsAfterFirst = 0;
    for (auto _ : state) {
        for (int cycle = 0; cycle < 20; ++cycle) {
            player.start(*image().source(), Frames(LeadIn), Frames(LeadIn + 5 * SampleRate));
            QEventLoop loop;
            QTimer::singleShot(1000, &loop, &QEventLoop::quit);
            loop.exec();
            player.stop();
            if (cycle == 0) {
                afterFirst = residentMegabytes();
                threadsAfterFirst = threadCount();
            }
        }
    }
    state.counters["rss_before_MB"] = before;
    state.counters["rss_after_1_MB"] = afterFirst;
    state.counters["rss_after_20_MB"] = residentMegabytes();
    state.counters["threads_after_1"] = threadsAfterFirst;
    state.counters["threads_after_20"] = threadCount();
}
BENCHMARK(BM_PlayStopMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// CPU time of the whole process so far, in milliseconds.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A tape as the recording plays it, without the window: songs of 1.5 s from all over the
// image, each Play told which song follows it, and with a silence each next song cued at
// the end of the one before and taken up by a Play when a timer of the silence fires.
// The null sink's monitor is recorded meanwhile; the counters are how far each silence
// between two songs strays from the chosen one (ms), and the CPU time of the process per
// second of sound and per second of the tape (its silences too).
void BM_RecordedTapeSilences(benchmark::State& state) {
    if (!hasOutput() || image().source() == nullptr) {
        state.SkipWithError("no sound output (scripts/pulse-null-sink.sh sets one up)");
        return;
    }
    const auto silenceMs = static_cast<std::int32_t>(state.range(0));
    constexpr int Songs = 8;
    constexpr std::int32_t SongMs = 1500;
    auto changer = std::make_unique<DiscChanger>();
    QString error;
    changer->add(CdioSource::open(image().cuePath(), &error));
    changer->insert(0);
    CdAudioDevice device(std::move(changer), createSoundPlayer({}));
    device.setCommand(Command::Open);
    // Songs out of order on the disc, so that every one needs a seek; starts off the
    // whole milliseconds of the tone's zero crossings.
    std::vector<std::int32_t> starts;
    for (int k = 0; k < Songs; ++k) starts.push_back(2000 + 37 + (k * 5 % Songs) * 4000);
    std::vector<double> errors;
    double cpuMs = 0;
    double soundSeconds = 0;
    double tapeSeconds = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        tape::MonitorRecording monitor(dir.filePath(QStringLiteral("monitor.raw")));
        if (!monitor.start()) {
            state.SkipWithError("parec does not record grabeta_null.monitor");
            return;
        }
        const double cpuBefore = processCpuMs();
        QElapsedTimer wall;
        wall.start();
        int song = 0;
        auto following = [&](int k) -> std::optional<CdDevice::Following> {
            if (k + 1 >= Songs) return std::nullopt;
            return CdDevice::Following{starts[k + 1], starts[k + 1] + SongMs, silenceMs};
        };
        auto play = [&] {
            device.setFollowing(following(song));
            device.setCommand(Command::Play);
        };
        QEventLoop loop;
        QTimer silence;
        silence.setSingleShot(true);
        QObject::connect(&silence, &QTimer::timeout, &loop, play);
        QObject::connect(&device, &CdDevice::Done, &loop, [&](int code) {
            if (code != notify::Successful || ++song == Songs) {
                loop.quit();
                return;
            }
            device.setFrom(starts[song]);
            device.setTo(starts[song] + SongMs);
            if (silenceMs == 0) {
                play();
                return;
            }
            device.cueAfter(silenceMs);
            silence.start(silenceMs);
        });
        device.setNotify(true);
        device.setFrom(starts[0]);
        device.setTo(starts[0] + SongMs);
        play();
        loop.exec();
        cpuMs += processCpuMs() - cpuBefore;
        soundSeconds += Songs * SongMs / 1000.0;
        tapeSeconds += double(wall.elapsed()) / 1000.0;
        const std::vector<std::int16_t> recorded = monitor.stop();
        std::vector<std::vector<std::int16_t>> expected;
        for (const std::int32_t start : starts) {
            expected.push_back(ToneImage::frames(millisecondsToFrame(start).count(),
                                                 millisecondsToFrame(start + SongMs).count()));
        }
        const tape::TapeAnalysis heard = tape::analyseRecording(recorded, expected);
        if (!heard.failure.isEmpty()) {
            state.SkipWithError(qPrintable(heard.failure));
            return;
        }
        for (std::size_t k = 1; k < heard.songs.size(); ++k)
            errors.push_back(heard.gapMs(k) - silenceMs);
    }
    std::sort(errors.begin(), errors.end());
    state.counters["err_min_ms"] = errors.front();
    state.counters["err_median_ms"] = errors[errors.size() / 2];
    state.counters["err_max_ms"] = errors.back();
    state.counters["cpu_ms_per_sound_s"] = cpuMs / soundSeconds;
    state.counters["cpu_ms_per_tape_s"] = cpuMs / tapeSeconds;
}
BENCHMARK(BM_RecordedTapeSilences)
    ->ArgName("silence_ms")
    ->Arg(0)
    ->Arg(370)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
