// A tape recorded from a folder of audio files and a disc image: the program as a user
// starts it, with --drive on the folder and on the image, the drive window for every
// change of disc, and the PulseAudio null sink's monitor recorded meanwhile. The
// recording must be the planned songs, to the sample, with the chosen silence between
// them: a file disc plays exactly as a CD does.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>
#include <memory>

#include "app/command_line.h"
#include "backends/backends_support.h"
#include "backends/device_factory.h"
#include "cdaudio/cd_audio_device.h"
#include "doubles/disc_image.h"
#include "monitor_recording_support.h"
#include "program_rig_support.h"
#include "prompt_answerer_support.h"
#include "support/find_widget.h"
#include "support/qt_printers.h"
#include "tape_analysis_support.h"
#include "windows/drive_window.h"
#include "windows/main_window.h"
#include "windows/media_control.h"
#include "windows/qt_seams.h"
#include "windows/startup.h"
#include "windows/startup_window.h"

namespace {

using tape::Prompt;
using Samples = std::vector<std::int16_t>;

constexpr std::int64_t Sector = cdaudio::FramesPerSector;
constexpr std::int64_t LeadIn = std::int64_t{cdaudio::PregapSectors} * Sector;

// The folder's files: lengths off the sector grid, so that the padding of each track to
// whole sectors is played too, a mono file, and track tags in another order than the
// file names.
struct SoundFile {
    const char* name;
    int format;
    int channels;
    std::int64_t frames;
    int track;
    const char* title;
};
const SoundFile FolderFiles[] = {
    {"b.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100 * 3 + 301, 1, "Primera"},
    {"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 44100 * 2 + 20000, 2, "Segunda"},
    {"c.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100 * 3 + 7, 3, "Tercera"},
};
const QString FolderAlbum = QStringLiteral("Cinta de archivos");
// The image's tracks, in sectors: 3 s and a bit, 2 s and a bit.
const std::vector<std::int32_t> ImageSectors = {262, 170};

// How the songs are spaced: "&Parada" with a second between them, or "&Ninguno", each
// song straight after the one before.
struct Spacing {
    const char* name;
    double silenceMs;
};
using tape::discPrompt;
using tape::EndMessage;
using tape::PromptSilenceToleranceMs;
using tape::SilenceToleranceMs;
// The image goes in slowly, as a user fetching the disc would: longer than the sound
// stream stays open after a song, so that the song after the prompt has a stream of
// its own.
constexpr int SlowDiscChangeMs = 700;

class FileTapeTest : public tape::ProgramRig, public ::testing::WithParamInterface<Spacing> {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramRig::SetUp());
        if (IsSkipped()) return;
        shotPrefix_ = QStringLiteral("file-tape-");
        ASSERT_NO_FATAL_FAILURE(writeFolder());
        imagePath_ = image_.write(dir_.path(), QStringLiteral("imagen"));
        ASSERT_FALSE(imagePath_.isEmpty());
    }

    // Writes the folder's files and keeps, track by track, the samples the disc must
    // hold: each file as stereo, then silence to the end of its last sector.
    void writeFolder() {
        folder_ = dir_.filePath(QStringLiteral("Álbum"));
        ASSERT_TRUE(QDir().mkpath(folder_));
        std::vector<Samples> tracks(std::size(FolderFiles));
        for (std::size_t f = 0; f < std::size(FolderFiles); ++f) {
            const SoundFile& file = FolderFiles[f];
            const Samples samples =
                cdaudio::testing::testSamples(file.frames, file.channels, int(f) + 10);
            const cdaudio::testing::Tags tags{QString::fromUtf8(file.title), QString(), FolderAlbum,
                                              file.track};
            ASSERT_TRUE(
                cdaudio::testing::writeSound(QDir(folder_).filePath(QLatin1String(file.name)),
                                             file.format, 44100, file.channels, samples, tags))
                << file.name;
            Samples stereo = cdaudio::testing::asStereo(samples, file.channels);
            cdaudio::testing::padToSector(&stereo);
            tracks[std::size_t(file.track - 1)] = std::move(stereo);
        }
        for (const Samples& track : tracks)
            folderDisc_.insert(folderDisc_.end(), track.begin(), track.end());
    }

    // Each track's length in whole sectors, in track order.
    static std::vector<std::int64_t> folderSectors() {
        std::vector<std::int64_t> sectors(std::size(FolderFiles));
        for (const SoundFile& file : FolderFiles)
            sectors[std::size_t(file.track - 1)] = (file.frames + Sector - 1) / Sector;
        return sectors;
    }
    static std::vector<std::int64_t> imageSectors() {
        return {ImageSectors.begin(), ImageSectors.end()};
    }

    // Absolute frames [first, end) of the folder's disc, the pregap counted as a player
    // gets them: silence outside the tracks.
    Samples folderFrames(std::int64_t first, std::int64_t end) const {
        Samples out;
        for (std::int64_t f = first; f < end; ++f) {
            const std::int64_t d = f - LeadIn;
            const bool inside = d >= 0 && std::size_t(d) * 2 < folderDisc_.size();
            out.push_back(inside ? folderDisc_[std::size_t(d) * 2] : std::int16_t{0});
            out.push_back(inside ? folderDisc_[std::size_t(d) * 2 + 1] : std::int16_t{0});
        }
        return out;
    }

    // The answerer is there before the first box can open.
    void startProgram() {
        answerer_ = std::make_unique<tape::PromptAnswerer>(clock_);
        answerer_->setBeforeAnswer(
            [this](QMessageBox& box, const Prompt& p) { actOnPrompt(box, p); });
        ASSERT_NO_FATAL_FAILURE(ProgramRig::startProgram({folder_, imagePath_}));
        answerer_->setPositionSource([this] { return int{state().CancionActual}; });
    }

    // A disc asked for goes in through the drive window while the box is open.
    void actOnPrompt(QMessageBox& box, const Prompt& prompt) {
        const int disc = insertDiscAskedFor(prompt, 20);
        if (!recording_) return;
        screenshot(QStringLiteral("%1-prompt").arg(++shot_), &box);
        if (disc == 2) waitFor([] { return false; }, SlowDiscChangeMs);
    }

    QString folder_;
    QString imagePath_;
    Samples folderDisc_;
    const cdaudio::testing::DiscImage image_ = cdaudio::testing::DiscImage::audio(ImageSectors, 2);
    int shot_ = 0;
};

TEST_P(FileTapeTest, RecordsAFolderAndADiscImageToTheSampleWithTheChosenSilences) {
    const Spacing& spacing = GetParam();
    const bool silent = spacing.silenceMs > 0;
    shotPrefix_ += QLatin1String(spacing.name) + QLatin1Char('-');
    ASSERT_NO_FATAL_FAILURE(startProgram());
    auto& discs = support::child<QTreeWidget>(*drive_, "Discos");
    ASSERT_EQ(discs.topLevelItemCount(), 2);
    // The folder's album tag names its disc; the tracks in the order of their tags.
    EXPECT_EQ(discs.topLevelItem(0)->text(0), FolderAlbum);
    EXPECT_EQ(discs.topLevelItem(0)->text(1), QStringLiteral("3"));

    // The folder is in the drive as the program starts; the image goes in next.
    click("Añadir");
    ASSERT_EQ(state().NumCanciones, 3);
    ASSERT_NO_FATAL_FAILURE(insertDisc(1));
    settle();
    click("Añadir");
    ASSERT_EQ(state().NumCanciones, 5);
    ASSERT_EQ(state().NumCds, 2);
    screenshot(QStringLiteral("01-both-added"));

    // A one-minute tape (30 s a side), with or without 1 s of silence: everything fits
    // on side A, the folder's songs first.
    click("Option4");
    ASSERT_NO_FATAL_FAILURE(type("Minutos", QStringLiteral("1")));
    if (silent) {
        click("Option6");
        ASSERT_NO_FATAL_FAILURE(type("Segundo", QStringLiteral("1")));
    } else {
        click("Option5");
        ASSERT_TRUE(widget<QRadioButton>("Option5").isChecked());
    }
    click("Go");
    ASSERT_TRUE(device_->playEnabled()) << answerer_->texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(state().NumCanciones, 5);
    ASSERT_EQ(plannedSong(1).NumCd, 1);
    ASSERT_EQ(plannedSong(state().NumCanciones).NumCd, 2);
    screenshot(QStringLiteral("02-plan"));

    // Play with the image in the drive: the program asks for the folder, then for the
    // image; both go in through the drive window while the box is open.
    prompted_ = answerer_->prompts().size();
    tape::MonitorRecording monitor(dir_.filePath(QStringLiteral("monitor.raw")));
    ASSERT_TRUE(monitor.start()) << "parec does not record " << tape::NullSink << ".monitor";
    recording_ = true;
    const qint64 playedAt = clock_.elapsed();
    QTest::mouseClick(&main_->mediaControl().button(cdaudio::Button::Play), Qt::LeftButton);
    const bool ended = waitFor([this] { return answerer_->answered(EndMessage); }, 120000);
    const qint64 recordingMs = clock_.elapsed() - playedAt;
    const Samples recorded = monitor.stop();
    recording_ = false;
    settle();
    screenshot(QStringLiteral("%1-after-the-end").arg(++shot_));
    ASSERT_TRUE(ended) << "no end of the recording; prompts: "
                       << answerer_->texts().join(QStringLiteral(" | ")).toStdString();
    QStringList prompts;
    for (std::size_t i = prompted_; i < answerer_->prompts().size(); ++i)
        prompts << answerer_->prompts()[i].text;
    EXPECT_EQ(prompts, QStringList({discPrompt(1), discPrompt(2), EndMessage}));

    std::vector<Samples> songs;
    for (int k = 1; k <= state().NumCanciones; ++k) {
        const catalogue::Cancion& song = plannedSong(k);
        // No song is trimmed: each plays its track's sectors, first to last.
        const std::vector<std::int64_t> sectors =
            song.NumCd == 1 ? folderSectors() : imageSectors();
        const auto track = static_cast<std::size_t>(song.Pista - 1);
        std::int64_t startSector = 0;
        for (std::size_t t = 0; t < track; ++t) startSector += sectors[t];
        const std::int64_t first = LeadIn + startSector * Sector;
        const std::int64_t end = first + sectors[track] * Sector;
        songs.push_back(song.NumCd == 1 ? folderFrames(first, end)
                                        : image_.expectedFrames(first, end));
    }
    const tape::TapeAnalysis heard = tape::analyseRecording(recorded, songs);
    ASSERT_TRUE(heard.failure.isEmpty())
        << heard.failure.toStdString() << " (" << recorded.size() / 2 << " frames recorded)";

    // Between two songs of one disc exactly the chosen silence, to the frame; where the
    // disc changes, the prompt's time and then the silence, counted from the answer.
    QString gaps;
    for (int k = 2; k <= state().NumCanciones; ++k) {
        const double gap = heard.gapMs(std::size_t(k - 1));
        const qint64 open = promptsOpenBefore(k);
        gaps += QStringLiteral(" %1:%2").arg(k).arg(gap, 0, 'f', 1);
        if (open == 0) {
            EXPECT_NEAR(gap, spacing.silenceMs, SilenceToleranceMs)
                << "silence before plan position " << k;
            continue;
        }
        gaps += QStringLiteral("(%1 open)").arg(open);
        // The box's open time is taken by the answerer on the GUI thread, and the end of the
        // song before it from the output's count of frames heard: on a loaded machine both
        // are some milliseconds off what the monitor records.
        EXPECT_GE(gap - double(open), spacing.silenceMs - tape::PromptClockSlackMs)
            << "the prompt came too soon";
        const double tolerance =
            spacing.silenceMs == 0 ? tape::UncuedPromptToleranceMs : PromptSilenceToleranceMs;
        EXPECT_LT(gap - double(open), spacing.silenceMs + tolerance)
            << "silence after the prompt before plan position " << k << ": " << gap << " ms heard, "
            << open << " ms of it with the prompt open";
    }
    std::printf("[ tape     ] files and image, %s: recording %lld ms; gaps, ms:%s\n", spacing.name,
                recordingMs, qPrintable(gaps));

    EXPECT_TRUE(device_->playEnabled());
    click("Salir");
    EXPECT_FALSE(main_->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Spacings, FileTapeTest,
                         ::testing::Values(Spacing{"parada", 1000.0}, Spacing{"ninguno", 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
