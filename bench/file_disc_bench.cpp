// How much CPU a file disc costs: decoding a second of sound from FLAC, MP3 and a 48 kHz
// file (with its conversion), and opening a folder of twenty tracks up to its table of
// contents. Items per second are seconds of sound decoded per second of CPU.

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <vector>

#include "backends/file_disc.h"

namespace {

constexpr int Seconds = 20;

bool writeTone(const QString& path, int format, int rate, int seconds) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    std::vector<short> samples(std::size_t(rate) * 2);
    for (int s = 0; s < seconds; ++s) {
        for (int i = 0; i < rate; ++i) {
            const double t = double(s * rate + i) / rate;
            samples[std::size_t(i) * 2] = short(9000 * std::sin(2 * M_PI * 440 * t));
            samples[std::size_t(i) * 2 + 1] = short(7000 * std::sin(2 * M_PI * 660 * t));
        }
        sf_writef_short(file, samples.data(), rate);
    }
    sf_close(file);
    return true;
}

void decodeSeconds(benchmark::State& state, int format, int rate, const char* name) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QLatin1String(name));
    if (!writeTone(path, format, rate, Seconds)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    QString error;
    auto disc = cdaudio::openFileDisc(path, &error);
    if (disc == nullptr) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    const std::int32_t sectors = disc->tableOfContents().front().sectorCount;
    constexpr std::int32_t Chunk = 75;
    std::vector<std::int16_t> out(std::size_t(Chunk) * cdaudio::FramesPerSector * 2);
    for (auto _ : state) {
        for (std::int32_t s = 0; s + Chunk <= sectors; s += Chunk) {
            disc->readSectors(s, Chunk, out.data(), &error);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * (sectors / Chunk));
}

void BM_DecodeFlac(benchmark::State& state) {
    decodeSeconds(state, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, "t.flac");
}
void BM_DecodeMp3(benchmark::State& state) {
    decodeSeconds(state, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, "t.mp3");
}
void BM_Decode48kHzWav(benchmark::State& state) {
    decodeSeconds(state, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, "t.wav");
}

void BM_OpenTwentyTrackFolder(benchmark::State& state) {
    QTemporaryDir dir;
    for (int t = 1; t <= 20; ++t) {
        const QString name = QStringLiteral("%1.flac").arg(t, 2, 10, QLatin1Char('0'));
        if (!writeTone(QDir(dir.path()).filePath(name), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100,
                       10)) {
            state.SkipWithError("cannot write the folder");
            return;
        }
    }
    for (auto _ : state) {
        QString error;
        auto disc = cdaudio::openFileDisc(dir.path(), &error);
        benchmark::DoNotOptimize(disc->tableOfContents());
    }
}

BENCHMARK(BM_DecodeFlac)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeMp3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode48kHzWav)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTwentyTrackFolder)->Unit(benchmark::kMillisecond);

}  // namespace
