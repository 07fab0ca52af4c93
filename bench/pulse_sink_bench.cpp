// What the sound output on libpulse costs while it plays, beside paplay (the sound
// server's own player) playing as long into the same output in the same run:
//   cpu_ms_per_s         CPU time (user + system, every thread) of the player's process
//                        per second of sound
//   wakeups_per_s        its context switches (voluntary and involuntary): threads woken
//   requests_per_s       the server's requests for frames the sink answered (renders)
//   server_cpu_ms_per_s  CPU time of the sound server
//   server_wakeups_per_s context switches of the sound server's threads
//   load_1min            the machine's load average as the scenario ended
// The sink plays 20 s (GRABETA_BENCH_SINK_S) with the program's latency of 250 ms,
// pulling silence, or a tone copied out of a ring as the engine's renderer copies its
// frames, with the server asked for a half, a quarter (the program's choice) or an eighth
// of the latency at a time. Needs a sound server with an output: run it under
// scripts/with-sound-server.sh (a private server with a null sink), or after
// scripts/pulse-null-sink.sh.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "backends/pulse_sink.h"
#include "sound_usage_support.h"

namespace {

using cdaudio::SampleRate;
using engine::Frames;

constexpr Frames Latency(SampleRate / 4);

int playSeconds() {
    static const int seconds = [] {
        bool ok = false;
        const int s = qgetenv("GRABETA_BENCH_SINK_S").toInt(&ok);
        return ok && s > 0 ? s : 20;
    }();
    return seconds;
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

// Silence, or a ring of 3 s of tone read round and round.
class BenchSource : public engine::FrameSource {
  public:
    explicit BenchSource(bool sounding) : ring_(sounding ? tone(3 * SampleRate) : Ring()) {}
    void render(std::int16_t* out, Frames frames) override {
        ++renders_;
        auto left = static_cast<std::size_t>(frames.count()) * 2;
        if (ring_.empty()) {
            std::memset(out, 0, left * sizeof(std::int16_t));
            return;
        }
        while (left > 0) {
            const std::size_t n = std::min(left, ring_.size() - at_);
            std::memcpy(out, ring_.data() + at_, n * sizeof(std::int16_t));
            out += n;
            left -= n;
            at_ = (at_ + n) % ring_.size();
        }
    }
    std::int64_t renders() const { return renders_.load(); }

  private:
    using Ring = std::vector<std::int16_t>;
    Ring ring_;
    std::size_t at_ = 0;
    std::atomic<std::int64_t> renders_{0};
};

class NoEvents : public engine::SinkListener {
  public:
    void sinkEvent(const engine::SinkEvent&) override { told_ = true; }
    bool told() const { return told_.load(); }

  private:
    std::atomic<bool> told_{false};
};

using bench::report;
using bench::serverPid;
using bench::Usage;

Usage since(const Usage& start) {
    return Usage::now() - start;
}

// The connection to the server made, and a stream opened once, before anything is
// measured.
bool hasOutput() {
    static const bool ready = [] {
        BenchSource source(false);
        NoEvents events;
        base::Failure failure;
        auto sink = cdaudio::pulseSinkOpener()->open({}, source, events, Latency, &failure);
        if (sink == nullptr) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return true;
    }();
    return ready;
}

void sink(benchmark::State& state, bool sounding, int requestsPerLatency) {
    if (!hasOutput()) {
        state.SkipWithError("no sound output (run under scripts/with-sound-server.sh)");
        return;
    }
    const auto opener = cdaudio::pulseSinkOpener([requestsPerLatency](Frames latency) {
        return Frames(latency.count() / requestsPerLatency);
    });
    for (auto _ : state) {
        BenchSource source(sounding);
        NoEvents events;
        base::Failure failure;
        const Usage start = Usage::now();
        const auto began = std::chrono::steady_clock::now();
        auto stream = opener->open({}, source, events, Latency, &failure);
        if (stream == nullptr) {
            state.SkipWithError(failure.text.toStdString().c_str());
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(playSeconds()));
        stream.reset();
        const Usage used = since(start);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (events.told()) state.SkipWithError("the server told of an event (an underflow?)");
        report(state, used, seconds);
        state.counters["requests_per_s"] = double(source.renders()) / seconds;
    }
}

bool writeTone(const QString& path, std::int64_t frames) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const std::vector<std::int16_t> samples = tone(frames);
    const auto bytes = static_cast<qint64>(samples.size()) * qint64{sizeof(std::int16_t)};
    return file.write(reinterpret_cast<const char*>(samples.data()), bytes) == bytes;
}

// paplay on the same length of tone as a raw file: its own CPU time and context switches
// from wait4; the server's as for the sink.
void paplay(benchmark::State& state) {
    if (!hasOutput()) {
        state.SkipWithError("no sound output (run under scripts/with-sound-server.sh)");
        return;
    }
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("tone.raw"));
    if (!writeTone(raw, std::int64_t{playSeconds()} * SampleRate)) {
        state.SkipWithError("cannot write the sound file");
        return;
    }
    for (auto _ : state) {
        std::string file = raw.toLocal8Bit().toStdString();
        std::string program = "paplay";
        std::string options[] = {"--raw", "--format=s16le", "--rate=44100", "--channels=2"};
        std::vector<char*> argv{program.data()};
        for (std::string& option : options) argv.push_back(option.data());
        argv.push_back(file.data());
        argv.push_back(nullptr);
        const Usage start = Usage::now();
        const auto began = std::chrono::steady_clock::now();
        pid_t child = 0;
        int status = 0;
        rusage usage{};
        const bool ok =
            posix_spawnp(&child, "paplay", nullptr, nullptr, argv.data(), environ) == 0 &&
            wait4(child, &status, 0, &usage) == child && WIFEXITED(status) &&
            WEXITSTATUS(status) == 0;
        Usage used = since(start);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (!ok) {
            state.SkipWithError("paplay failed (pulseaudio-utils)");
            return;
        }
        const Usage own = Usage::of(usage);
        used.cpuMs = own.cpuMs;
        used.wakeups = own.wakeups;
        report(state, used, seconds);
    }
}

[[maybe_unused]] const bool Registered = [] {
    benchmark::AddCustomContext("sound_server_pid",
                                serverPid() > 0 ? std::to_string(serverPid()) : "not found");
    auto shape = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    };
    for (const int requests : {2, 4, 8}) {
        const std::string per = "/requests_per_latency:" + std::to_string(requests);
        shape(
            benchmark::RegisterBenchmark(("BM_Sink/silence" + per).c_str(), sink, false, requests));
        shape(benchmark::RegisterBenchmark(("BM_Sink/ring" + per).c_str(), sink, true, requests));
    }
    shape(benchmark::RegisterBenchmark("BM_Sink/paplay", paplay));
    return true;
}();

}  // namespace
