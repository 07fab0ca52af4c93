// The sides written by --export-sides with "Igualar volumen" on, measured by a meter of the
// tests' own (ffmpeg's ebur128): three loud songs and one short quiet song with clipped
// drum hits. The loud songs, most of the tape's time, reach the default target; the peaky
// one is held by its peak; none is louder than the target and no true peak passes -1 dBTP.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "app/export_run.h"
#include "backends/backends_support.h"
#include "backends/file_disc.h"
#include "cdaudio/cd_audio_device.h"
#include "cdaudio/disc_changer.h"
#include "levels/gains.h"
#include "levels/level_analysis.h"
#include "levels/level_cache.h"
#include "levels/song_levels.h"
#include "lists/list_format.h"
#include "loudness_meter_support.h"
#include "saved_list_support.h"

namespace {

using Samples = std::vector<std::int16_t>;
constexpr std::int64_t Sector = cdaudio::FramesPerSector;

// Two tones on each channel, their sum at most amplitude; spikes of clipped hits where
// asked (a frame near full scale every spikeEvery frames).
Samples songSamples(std::int64_t frames, double pitch, double amplitude,
                    std::int64_t spikeEvery = 0) {
    Samples out;
    out.reserve(std::size_t(frames) * 2);
    for (std::int64_t f = 0; f < frames; ++f) {
        const double t = double(f) / 44100.0;
        for (int channel = 0; channel < 2; ++channel) {
            const double w = 2.0 * std::numbers::pi * pitch * (channel == 0 ? 1.0 : 1.5);
            double v = amplitude * (0.7 * std::sin(w * t + channel) + 0.3 * std::sin(2.3 * w * t));
            if (spikeEvery > 0 && f % spikeEvery == spikeEvery / 2)
                v = channel == 0 ? 30000 : -30000;
            out.push_back(static_cast<std::int16_t>(std::lround(v)));
        }
    }
    return out;
}

Samples readSound(const QString& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (file == nullptr) return {};
    Samples samples(std::size_t(info.frames) * std::size_t(info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

TEST(LevelsExport, LoudSongsReachTheTargetAndThePeakyOneIsHeldByItsPeak) {
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed: the sides are measured with its ebur128 filter "
                        "(scripts/install-deps.sh installs it)";
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("Disco"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Track {
        std::int64_t sectors;
        double pitch;
        double amplitude;
        std::int64_t spikeEvery;
    };
    // 10 s each for the loud songs, 3 s (under a tenth of the time) for the peaky one.
    const std::vector<Track> tracks = {{750, 300.0, 9000.0, 0},
                                       {750, 450.0, 7000.0, 0},
                                       {750, 380.0, 8000.0, 0},
                                       {225, 330.0, 1500.0, 22050}};
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const Track& track = tracks[t];
        ASSERT_TRUE(cdaudio::testing::writeSound(
            QDir(folder).filePath(QStringLiteral("%1.wav").arg(t + 1)),
            SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
            songSamples(track.sectors * Sector, track.pitch, track.amplitude, track.spikeEvery),
            {QStringLiteral("Canción %1").arg(t + 1), QString(), QStringLiteral("Disco"),
             int(t) + 1}));
    }

    // The list as the window saves it: every track, a second between songs, matching on.
    QString error;
    const std::unique_ptr<cdaudio::DiscSource> disc = cdaudio::openFileDisc(folder, &error);
    ASSERT_NE(disc, nullptr) << error.toStdString();
    const std::vector<cdaudio::TrackInfo> toc = disc->tableOfContents();
    ASSERT_EQ(toc.size(), tracks.size());
    lists::SavedList list;
    list.discs.push_back(
        {levels::discFingerprint(toc), int(toc.size()), QStringLiteral("Disco"), {}});
    tape::addDiscSongs(list, toc, 1);
    list.settings.tape = 4;
    list.settings.minutos = QStringLiteral("1");
    list.settings.silence = true;
    list.settings.segundo = QStringLiteral("1");
    list.settings.igualarVolumen = true;
    const QString listPath = QDir(dir.path()).filePath(QStringLiteral("lista.json"));
    {
        QFile file(listPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lists::writeList(list));
    }

    const QString out = QDir(dir.path()).filePath(QStringLiteral("caras"));
    ASSERT_TRUE(QDir().mkpath(out));
    app::CommandLine line;
    line.drives = {folder};
    line.exportList = listPath;
    line.exportFolder = out;
    line.exportFormat = QStringLiteral("wav");
    ASSERT_EQ(app::runExport(line, &error), 0) << error.toStdString();

    // The program's own plan for the same songs: its target, and who stays below it.
    catalogue::ProgramState state;
    state.NumCds = 1;
    state.DuracionCd(1) = list.discs[0].fingerprint;
    for (const lists::SavedSong& s : list.songs) {
        state.NumCanciones = static_cast<std::int16_t>(state.NumCanciones + 1);
        state.Canciones(state.NumCanciones) = s.song;
    }
    cdaudio::DiscChanger changer;
    changer.add(cdaudio::openFileDisc(folder, &error));
    const levels::LevelCache cache(QDir(dir.path()).filePath(QStringLiteral("volumen")));
    levels::AnalysisPlan jobs = levels::planAnalysis(state, changer);
    levels::LevelAnalysis analysis(std::move(jobs.jobs), cache, 2);
    analysis.start();
    const levels::AnalysisOutcome outcome = analysis.finish();
    ASSERT_EQ(outcome.end, levels::AnalysisOutcome::End::Measured) << outcome.error.toStdString();
    levels::SongLevels known;
    known.take(state, outcome.levels);
    const auto plan = known.gains(state);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->peakLimited, std::vector<int>{4});
    EXPECT_EQ(plan->peakBoundSong, 4);
    const double target = plan->targetLufs;

    // Every song of both sides, cut at the second of silence between songs.
    std::vector<Samples> songs;
    for (const QString& side :
         QDir(out).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name)) {
        for (Samples& song : tape::songsHeard(readSound(QDir(out).filePath(side)), 44100 / 2))
            songs.push_back(std::move(song));
    }
    ASSERT_EQ(songs.size(), tracks.size());
    QString readings;
    int loud = 0;
    for (std::size_t k = 0; k < songs.size(); ++k) {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("cancion-%1.wav").arg(k + 1));
        ASSERT_TRUE(cdaudio::testing::writeSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
                                                 songs[k]));
        const tape::Meter heard = tape::ffmpegMeter(path);
        ASSERT_TRUE(heard.failure.isEmpty()) << heard.failure.toStdString();
        // The peaky song is the short one.
        const bool peaky = songs[k].size() / 2 < std::size_t(5 * 44100);
        SCOPED_TRACE(peaky ? "the peaky song" : "a loud song");
        if (peaky) {
            // Held at the ceiling: as loud as its peak lets it be, and well below the target.
            EXPECT_LE(heard.truePeakDbtp, levels::PeakCeilingDbtp);
            EXPECT_GE(heard.truePeakDbtp, levels::PlannedCeilingDbtp - 0.5);
            EXPECT_LT(heard.integratedLufs, target - 10.0);
        } else {
            ++loud;
            EXPECT_NEAR(heard.integratedLufs, target, 0.5);
            EXPECT_LE(heard.truePeakDbtp, levels::PeakCeilingDbtp);
        }
        EXPECT_LE(heard.integratedLufs, target + 0.5) << "no song louder than the target";
        readings +=
            QStringLiteral(" %1 LUFS/%2 dBTP").arg(heard.integratedLufs).arg(heard.truePeakDbtp);
    }
    EXPECT_EQ(loud, 3);
    std::printf("[ levels   ] target %.2f LUFS (every song reaching it: %.2f LUFS); sides:%s\n",
                target, plan->peakBoundTargetLufs, qPrintable(readings));
}

}  // namespace
