// How fast the sides are written as audio files, in multiples of real time (seconds of
// sound written per second of wall-clock time): from a disc image read through libcdio
// and from a folder of FLAC files, into FLAC and into WAV. Each run writes a plan of
// ten minutes of sound, both sides, through the whole path (reader thread, ring, gain
// stage, encoder, tags, cue sheets, rename).

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <vector>

#include "backends/device_factory.h"
#include "cdaudio/cd_audio_device.h"
#include "doubles/disc_image.h"
#include "levels/level_analysis.h"
#include "recording/side_program.h"
#include "sides/changer_discs.h"
#include "sides/side_export.h"

namespace {

// Ten tracks of a minute each.
constexpr int Tracks = 10;
constexpr std::int32_t TrackSectors = 75 * 60;

bool writeTone(const QString& path, int track) {
    SF_INFO info{};
    info.samplerate = cdaudio::SampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    const std::int64_t frames = std::int64_t{TrackSectors} * cdaudio::FramesPerSector;
    std::vector<short> samples(std::size_t(frames) * 2);
    for (std::int64_t i = 0; i < frames; ++i) {
        const double t = double(i) / cdaudio::SampleRate;
        // A tone with some noise on it, so that FLAC has work to do.
        const auto noise = short((i * 7919 + track * 104729) % 401 - 200);
        samples[std::size_t(i) * 2] =
            short(9000 * std::sin(2 * M_PI * (220 + 20 * track) * t) + noise);
        samples[std::size_t(i) * 2 + 1] = short(7000 * std::sin(2 * M_PI * 330 * t) - noise);
    }
    sf_writef_short(file, samples.data(), frames);
    sf_close(file);
    return true;
}

// Every track a song, the first seven on side A, with two seconds between songs.
void planAll(catalogue::ProgramState& state, const std::vector<cdaudio::TrackInfo>& toc) {
    state.NumCds = 1;
    state.DuracionCd(1) = levels::discFingerprint(toc);
    for (std::size_t t = 0; t < toc.size(); ++t) {
        state.NumCanciones += 1;
        catalogue::Cancion& song = state.Canciones(state.NumCanciones);
        song.NumCd = 1;
        song.Pista = static_cast<std::int16_t>(t + 1);
        song.PosicionMs =
            cdaudio::sectorsToMilliseconds(toc[t].firstSector + cdaudio::PregapSectors);
        song.LongitudMs = cdaudio::sectorsToMilliseconds(toc[t].sectorCount);
        state.Orden(state.NumCanciones) = state.NumCanciones;
    }
    state.NumCaraA = 7;
    catalogue::PlanInputs inputs;
    inputs.silence = true;
    inputs.silenceSeconds = 2.0;
    state.planInputs = inputs;
}

void exportSides(benchmark::State& bench, bool fromImage, sides::Format format) {
    QTemporaryDir dir;
    QString drive;
    if (fromImage) {
        const cdaudio::testing::DiscImage image =
            cdaudio::testing::DiscImage::audio(std::vector<std::int32_t>(Tracks, TrackSectors));
        drive = image.write(dir.path(), QStringLiteral("imagen"));
    } else {
        drive = QDir(dir.path()).filePath(QStringLiteral("flac"));
        QDir().mkpath(drive);
        for (int t = 1; t <= Tracks; ++t) {
            if (!writeTone(
                    QDir(drive).filePath(QStringLiteral("%1.flac").arg(t, 2, 10, QLatin1Char('0'))),
                    t)) {
                bench.SkipWithError("cannot write the FLAC files");
                return;
            }
        }
    }
    cdaudio::DeviceRequest request;
    request.drives = {drive};
    request.timeOnlyPlayer = true;
    const cdaudio::DeviceSetup setup = cdaudio::createDevice(request);
    if (!setup.device) {
        bench.SkipWithError(setup.error.toStdString().c_str());
        return;
    }
    cdaudio::DiscChanger& changer = setup.device->changer();
    const auto state = std::make_unique<catalogue::ProgramState>();
    planAll(*state, changer.disc(0).tableOfContents());
    const recording::SideProgram program = recording::sideProgram(*state);
    const QString out = QDir(dir.path()).filePath(QStringLiteral("caras"));
    QDir().mkpath(out);
    for (auto _ : bench) {
        const sides::ExportOutcome outcome =
            sides::exportSides(program, {out, QStringLiteral("Banco"), format},
                               sides::changerDiscs(*state, changer), {});
        if (outcome.end != sides::ExportOutcome::End::Written) {
            bench.SkipWithError(outcome.error.toStdString().c_str());
            return;
        }
    }
    const double seconds = double(Tracks) * TrackSectors / cdaudio::SectorsPerSecond;
    bench.counters["x_real_time"] =
        benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ImageToFlac(benchmark::State& s) {
    exportSides(s, true, sides::Format::Flac);
}
void BM_ImageToWav(benchmark::State& s) {
    exportSides(s, true, sides::Format::Wav);
}
void BM_FlacDiscToFlac(benchmark::State& s) {
    exportSides(s, false, sides::Format::Flac);
}
void BM_FlacDiscToWav(benchmark::State& s) {
    exportSides(s, false, sides::Format::Wav);
}

BENCHMARK(BM_ImageToFlac)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ImageToWav)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FlacDiscToFlac)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FlacDiscToWav)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
