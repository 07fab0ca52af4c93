// How fast the songs' loudness is measured, in multiples of real time (seconds of sound
// measured per second of wall time): disc images read through libcdio and folders of
// FLAC files decoded by the file disc, on one thread and on all of the machine's; and a
// second analysis of the same songs, which the cache answers without one disc read.

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "backends/cdio_source.h"
#include "backends/file_disc.h"
#include "doubles/disc_image.h"
#include "levels/level_analysis.h"

namespace {

// A 90-minute tape of images: three songs from each of twelve discs. The FLAC folders
// hold 20 minutes (four discs of four songs): encoding them is slow.
struct Layout {
    int discs;
    int tracks;
    int seconds;
};
constexpr Layout ImageTape{12, 3, 150};
constexpr Layout FlacTape{4, 4, 75};

// Counts the reads that reach a disc.
class CountingDisc : public cdaudio::DiscSource {
  public:
    CountingDisc(std::unique_ptr<cdaudio::DiscSource> disc, std::atomic<int>& reads)
        : disc_(std::move(disc)), reads_(reads) {}
    QString name() const override { return disc_->name(); }
    std::vector<cdaudio::TrackInfo> tableOfContents() override { return disc_->tableOfContents(); }
    bool readSectors(std::int32_t firstSector, std::int32_t sectorCount, std::int16_t* out,
                     QString* error) override {
        ++reads_;
        return disc_->readSectors(firstSector, sectorCount, out, error);
    }
    QByteArray cacheIdentity() override { return disc_->cacheIdentity(); }
    bool readsInterleaveFreely() const override { return disc_->readsInterleaveFreely(); }

  private:
    std::unique_ptr<cdaudio::DiscSource> disc_;
    std::atomic<int>& reads_;
};

struct Tape {
    explicit Tape(Layout l) : layout(l) {}
    Layout layout;
    QTemporaryDir dir;
    std::vector<std::unique_ptr<cdaudio::DiscSource>> discs;
    std::atomic<int> reads{0};
    double seconds = 0;
    QString error;

    std::vector<levels::SongJob> jobs() {
        std::vector<levels::SongJob> all;
        for (auto& disc : discs) {
            const QByteArray identity = disc->cacheIdentity();
            for (const cdaudio::TrackInfo& t : disc->tableOfContents()) {
                const cdaudio::Frames first{(std::int64_t{t.firstSector} + cdaudio::PregapSectors) *
                                            cdaudio::FramesPerSector};
                all.push_back({static_cast<int>(all.size()) + 1,
                               disc.get(),
                               identity,
                               {first, first + cdaudio::Frames(std::int64_t{t.sectorCount} *
                                                               cdaudio::FramesPerSector)},
                               QStringLiteral("pista"),
                               !disc->readsInterleaveFreely()});
            }
        }
        return all;
    }
};

std::unique_ptr<Tape> imageTape() {
    auto tape = std::make_unique<Tape>(ImageTape);
    for (int d = 0; d < ImageTape.discs; ++d) {
        const auto image = cdaudio::testing::DiscImage::audio(
            std::vector<std::int32_t>(ImageTape.tracks,
                                      ImageTape.seconds * cdaudio::SectorsPerSecond),
            d + 1);
        const QString cue = image.write(tape->dir.path(), QStringLiteral("disco%1").arg(d));
        auto source = cdaudio::CdioSource::open(cue, &tape->error);
        if (!source) return tape;
        tape->discs.push_back(std::make_unique<CountingDisc>(std::move(source), tape->reads));
    }
    tape->seconds = ImageTape.discs * ImageTape.tracks * ImageTape.seconds;
    return tape;
}

bool writeFlac(const QString& path, int seed) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    std::vector<short> samples(44100 * 2);
    for (int s = 0; s < FlacTape.seconds; ++s) {
        for (int i = 0; i < 44100; ++i) {
            const double t = double(s * 44100 + i) / 44100;
            samples[std::size_t(i) * 2] = short(9000 * std::sin(2 * M_PI * (220 + 40 * seed) * t));
            samples[std::size_t(i) * 2 + 1] = short(7000 * std::sin(2 * M_PI * 660 * t));
        }
        sf_writef_short(file, samples.data(), 44100);
    }
    sf_close(file);
    return true;
}

std::unique_ptr<Tape> flacTape() {
    auto tape = std::make_unique<Tape>(FlacTape);
    for (int d = 0; d < FlacTape.discs; ++d) {
        const QString folder = QDir(tape->dir.path()).filePath(QStringLiteral("disco%1").arg(d));
        QDir().mkpath(folder);
        for (int t = 1; t <= FlacTape.tracks; ++t) {
            if (!writeFlac(QDir(folder).filePath(
                               QStringLiteral("%1.flac").arg(t, 2, 10, QLatin1Char('0'))),
                           d * FlacTape.tracks + t)) {
                tape->error = QStringLiteral("cannot write FLAC");
                return tape;
            }
        }
        auto source = cdaudio::openFileDisc(folder, &tape->error);
        if (!source) return tape;
        tape->discs.push_back(std::make_unique<CountingDisc>(std::move(source), tape->reads));
    }
    tape->seconds = FlacTape.discs * FlacTape.tracks * FlacTape.seconds;
    return tape;
}

int threadsOf(const benchmark::State& state) {
    return state.range(0) == 0 ? static_cast<int>(std::thread::hardware_concurrency())
                               : static_cast<int>(state.range(0));
}

void analyse(benchmark::State& state, Tape& tape) {
    if (tape.discs.size() != static_cast<std::size_t>(tape.layout.discs)) {
        state.SkipWithError(tape.error.toStdString().c_str());
        return;
    }
    static int round = 0;
    for (auto _ : state) {
        // A fresh cache each time: every song is read and measured.
        const levels::LevelCache cache(
            QDir(tape.dir.path()).filePath(QStringLiteral("cache%1").arg(round++)));
        levels::LevelAnalysis analysis(tape.jobs(), cache, threadsOf(state));
        analysis.start();
        if (analysis.finish().end != levels::AnalysisOutcome::End::Measured) {
            state.SkipWithError("the analysis failed");
            return;
        }
    }
    state.counters["x_realtime"] = benchmark::Counter(
        tape.seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["threads"] = threadsOf(state);
    state.counters["sound_s"] = tape.seconds;
}

// Made once for every benchmark that reads it: it takes almost a gigabyte.
Tape& sharedImageTape() {
    static const auto tape = imageTape();
    return *tape;
}

void BM_AnalyseImages(benchmark::State& state) {
    analyse(state, sharedImageTape());
}

void BM_AnalyseFlacFolders(benchmark::State& state) {
    static const auto tape = flacTape();
    analyse(state, *tape);
}

// The second analysis of the same songs: every figure from the cache, no disc read.
void BM_CachedSecondAnalysis(benchmark::State& state) {
    Tape* tape = &sharedImageTape();
    if (tape->discs.size() != static_cast<std::size_t>(tape->layout.discs)) {
        state.SkipWithError(tape->error.toStdString().c_str());
        return;
    }
    const levels::LevelCache cache(QDir(tape->dir.path()).filePath(QStringLiteral("kept")));
    {
        levels::LevelAnalysis first(tape->jobs(), cache,
                                    static_cast<int>(std::thread::hardware_concurrency()));
        first.start();
        first.finish();
    }
    const int readsBefore = tape->reads;
    for (auto _ : state) {
        levels::LevelAnalysis again(tape->jobs(), cache, 1);
        again.start();
        benchmark::DoNotOptimize(again.finish().fromCache);
    }
    state.counters["disc_reads"] = tape->reads - readsBefore;
    state.counters["songs"] = tape->layout.discs * tape->layout.tracks;
}

BENCHMARK(BM_AnalyseImages)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_AnalyseFlacFolders)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_CachedSecondAnalysis)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
