// A tape recorded with "Igualar volumen" on, through the whole program and the
// PulseAudio null sink: two folders of sound files whose songs lie 10 LU apart, measured
// and matched as a user does it from the plan grid's menu, then recorded. Each song on the
// tape is measured by a meter of its own (ffmpeg's ebur128 filter, not the program's
// libebur128): its integrated loudness must lie within half a LU of the target the
// program showed, and no true peak may pass -1 dBTP.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

#include "backends/backends_support.h"
#include "loudness_meter_support.h"
#include "monitor_recording_support.h"
#include "program_rig_support.h"
#include "prompt_answerer_support.h"
#include "windows/levels_ui.h"
#include "windows/media_control.h"

namespace {

using tape::Prompt;
using Samples = std::vector<std::int16_t>;
using tape::ffmpegMeter;
using tape::Meter;

// Songs of whole sectors, so that no padding silence ends a track, and of other lengths
// on each disc: discs of one total length pass each other's disc check.
constexpr std::int64_t Sector = cdaudio::FramesPerSector;
constexpr double ApartDb = 10.0;
// Silence runs at least this long between songs on the tape; none inside a song.
constexpr std::int64_t SongBreakFrames = 44100 / 4;

// Two tones a fifth and a bit apart on each channel; its pitch per song, so that the songs
// of one disc differ a little in loudness too, as K-weighting hears them.
Samples songSamples(std::int64_t frames, double pitch, double amplitude) {
    Samples out;
    out.reserve(std::size_t(frames) * 2);
    for (std::int64_t f = 0; f < frames; ++f) {
        const double t = double(f) / 44100.0;
        for (int channel = 0; channel < 2; ++channel) {
            const double w = 2.0 * std::numbers::pi * pitch * (channel == 0 ? 1.0 : 1.5);
            const double v = 0.7 * std::sin(w * t + channel) + 0.3 * std::sin(2.3 * w * t);
            out.push_back(static_cast<std::int16_t>(std::lround(amplitude * v)));
        }
    }
    return out;
}

class LevelsTapeTest : public tape::ProgramRig {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramRig::SetUp());
        if (IsSkipped()) return;
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) {
            GTEST_SKIP() << "ffmpeg is not installed: the tape's loudness is measured with its "
                            "ebur128 filter (scripts/install-deps.sh installs it)";
        }
        shotPrefix_ = QStringLiteral("levels-tape-");
        // A loud disc and one 10 dB quieter, two songs of about 3 s each.
        const double loud = 10000.0;
        const double quiet = loud * std::pow(10.0, -ApartDb / 20.0);
        ASSERT_NO_FATAL_FAILURE(
            writeFolder(QStringLiteral("Fuerte"), loud, {{225, 300.0}, {200, 450.0}}));
        ASSERT_NO_FATAL_FAILURE(
            writeFolder(QStringLiteral("Suave"), quiet, {{210, 380.0}, {190, 520.0}}));
    }

    struct Track {
        std::int64_t sectors;
        double pitch;
    };
    void writeFolder(const QString& album, double amplitude, const std::vector<Track>& tracks) {
        const QString folder = dir_.filePath(album);
        ASSERT_TRUE(QDir().mkpath(folder));
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            const QString path = QDir(folder).filePath(QStringLiteral("%1.wav").arg(t + 1));
            const cdaudio::testing::Tags tags{QStringLiteral("Canción %1").arg(t + 1), QString(),
                                              album, int(t) + 1};
            ASSERT_TRUE(cdaudio::testing::writeSound(
                path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
                songSamples(tracks[t].sectors * Sector, tracks[t].pitch, amplitude), tags));
            sources_.push_back(path);
        }
        folders_ << folder;
    }

    void actOnPrompt(QMessageBox& /*box*/, const Prompt& prompt) { insertDiscAskedFor(prompt, 20); }

    QStringList folders_;
    std::vector<QString> sources_;
};

TEST_F(LevelsTapeTest, EverySongOfTheTapeLiesAtTheShownTargetWithinHalfALu) {
    // The two discs as they come: 10 LU apart by the same meter.
    std::vector<Meter> source;
    for (const QString& path : sources_) {
        source.push_back(ffmpegMeter(path));
        ASSERT_TRUE(source.back().failure.isEmpty()) << source.back().failure.toStdString();
    }
    EXPECT_NEAR(source[0].integratedLufs - source[2].integratedLufs, ApartDb, 0.5);

    answerer_ = std::make_unique<tape::PromptAnswerer>(clock_);
    answerer_->setBeforeAnswer([this](QMessageBox& box, const Prompt& p) { actOnPrompt(box, p); });
    ASSERT_NO_FATAL_FAILURE(ProgramRig::startProgram(folders_));
    answerer_->setPositionSource([this] { return int{state().CancionActual}; });
    click("Añadir");
    ASSERT_NO_FATAL_FAILURE(insertDisc(1));
    settle();
    click("Añadir");
    ASSERT_EQ(state().NumCanciones, 4);

    // A one-minute tape with a second between songs: everything on side A.
    click("Option4");
    ASSERT_NO_FATAL_FAILURE(type("Minutos", QStringLiteral("1")));
    click("Option6");
    ASSERT_NO_FATAL_FAILURE(type("Segundo", QStringLiteral("1")));
    click("Go");
    ASSERT_TRUE(device_->playEnabled()) << answerer_->texts().join(QLatin1Char('\n')).toStdString();

    // "Igualar volumen" from the grid's menu: the analysis first, and its box shows the target,
    // accepted as it comes.
    auto* igualar = main_->findChild<QAction*>(QStringLiteral("IgualarVolumen"));
    ASSERT_NE(igualar, nullptr);
    QString boxText;
    QTimer answerBox;
    answerBox.setInterval(10);
    QObject::connect(&answerBox, &QTimer::timeout, [&] {
        auto* box = qobject_cast<windows::LevelsBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        boxText = box->text();
        screenshot(QStringLiteral("01-analysed"), box);
        box->accept();
    });
    answerBox.start();
    activateMain();
    igualar->trigger();
    settle();
    answerBox.stop();
    ASSERT_TRUE(state().igualarVolumen) << answerer_->texts().join(QLatin1Char('\n')).toStdString();
    static const QRegularExpression shown(QStringLiteral("Objetivo: (-?[0-9]+,[0-9]) LUFS"));
    const QRegularExpressionMatch target = shown.match(boxText);
    ASSERT_TRUE(target.hasMatch()) << boxText.toStdString();
    const double targetLufs =
        target.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();

    prompted_ = answerer_->prompts().size();
    tape::MonitorRecording monitor(dir_.filePath(QStringLiteral("monitor.raw")));
    ASSERT_TRUE(monitor.start()) << "parec does not record " << tape::NullSink << ".monitor";
    recording_ = true;
    QTest::mouseClick(&main_->mediaControl().button(cdaudio::Button::Play), Qt::LeftButton);
    const bool ended = waitFor([this] { return answerer_->answered(tape::EndMessage); }, 90000);
    const Samples recorded = monitor.stop();
    recording_ = false;
    ASSERT_TRUE(ended) << answerer_->texts().join(QStringLiteral(" | ")).toStdString();

    const std::vector<Samples> songs = tape::songsHeard(recorded, SongBreakFrames);
    ASSERT_EQ(songs.size(), 4u) << "stretches of sound on the tape";
    QString readings;
    for (std::size_t k = 0; k < songs.size(); ++k) {
        EXPECT_GT(songs[k].size() / 2, std::size_t(180 * Sector)) << "song " << k + 1;
        const QString path = dir_.filePath(QStringLiteral("tape-%1.wav").arg(k + 1));
        ASSERT_TRUE(cdaudio::testing::writeSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
                                                 songs[k]));
        const Meter heard = ffmpegMeter(path);
        ASSERT_TRUE(heard.failure.isEmpty()) << heard.failure.toStdString();
        EXPECT_NEAR(heard.integratedLufs, targetLufs, 0.5) << "song " << k + 1 << " of the tape";
        EXPECT_LE(heard.truePeakDbtp, -1.0) << "song " << k + 1 << " of the tape";
        readings +=
            QStringLiteral(" %1 LUFS/%2 dBTP").arg(heard.integratedLufs).arg(heard.truePeakDbtp);
    }
    std::printf("[ levels   ] discs %.1f and %.1f LUFS; target %.1f LUFS; on the tape:%s\n",
                source[0].integratedLufs, source[2].integratedLufs, targetLufs,
                qPrintable(readings));
}

}  // namespace
