// The sides saved as audio files hold what the deck gets: the program as a user starts it,
// a plan recorded through the PulseAudio null sink while its monitor is recorded, then
// "Guardar las caras como audio…" on the same plan. Each side's file must be in the
// recording, to the sample, songs and silences between them alike, the song played with
// a gain too.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "backends/device_factory.h"
#include "cdaudio/cd_audio_device.h"
#include "doubles/disc_image.h"
#include "levels/level_analysis.h"
#include "monitor_recording_support.h"
#include "program_rig_support.h"
#include "prompt_answerer_support.h"
#include "recording/recording_sequencer.h"
#include "recording/side_program.h"
#include "sides/changer_discs.h"
#include "sides/side_export.h"
#include "tape_analysis_support.h"
#include "windows/main_window.h"
#include "windows/media_control.h"
#include "windows/plan_grid.h"
#include "windows/sides_ui.h"
#include "windows/subsystems.h"

namespace {

using Samples = std::vector<std::int16_t>;

// Three tracks of 11, 11 and 8 s: on a one-minute tape (30 s a side) with a second
// between songs, side A takes two and side B one.
const std::vector<std::int32_t> ImageSectors = {825, 825, 600};
// The song played with a gain, by its index in the song table.
constexpr int GainedSong = 2;
constexpr double GainDb = -4.5;

Samples readSound(const QString& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file) return {};
    Samples samples(std::size_t(info.frames) * std::size_t(info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

class SidesTapeTest : public tape::ProgramRig {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramRig::SetUp());
        if (IsSkipped()) return;
        shotPrefix_ = QStringLiteral("sides-");
        imagePath_ = image_.write(dir_.path(), QStringLiteral("imagen"));
        ASSERT_FALSE(imagePath_.isEmpty());
    }
    void TearDown() override {
        windows::askSidesRequest = saved_;
        ProgramRig::TearDown();
    }

    void startProgram() {
        answerer_ = std::make_unique<tape::PromptAnswerer>(clock_);
        answerer_->setBeforeAnswer([this](QMessageBox& box, const tape::Prompt& p) {
            if (p.title == QStringLiteral("Guardar las caras"))
                screenshot(QStringLiteral("04-end-box"), &box);
        });
        ASSERT_NO_FATAL_FAILURE(ProgramRig::startProgram({imagePath_}));
        answerer_->setPositionSource([this] { return int{state().CancionActual}; });
    }

    // The dialog filled in as a user would, its picture taken; and the progress dialog's
    // picture as soon as it shows.
    void answerTheDialogWith(const QString& folder) {
        windows::askSidesRequest = [this, folder](windows::MainWindow& window,
                                                  const sides::ExportRequest& suggested) {
            windows::SidesDialog dialog(suggested, &window);
            dialog.show();
            settle();
            dialog.grab().save(QDir(shots_).filePath(shotPrefix_ + "02-dialog.png"));
            auto& where = support::child<QLineEdit>(dialog, "Carpeta");
            where.setText(folder);
            const sides::ExportRequest request = dialog.request();
            EXPECT_EQ(request.format, sides::Format::Flac);
            EXPECT_EQ(request.title, suggested.title);
            QTimer::singleShot(0, &window, [this, &window] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (w->objectName() == QStringLiteral("GuardandoCaras") && w->isVisible())
                        screenshot(QStringLiteral("03-progress"), w);
                }
                (void)window;
            });
            return std::optional<sides::ExportRequest>(request);
        };
    }

    QString imagePath_;
    const cdaudio::testing::DiscImage image_ = cdaudio::testing::DiscImage::audio(ImageSectors, 3);
    decltype(windows::askSidesRequest) saved_ = windows::askSidesRequest;
};

TEST_F(SidesTapeTest, EachSideFileIsWhatTheRecordingSentToTheSample) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    click("Añadir");
    ASSERT_EQ(state().NumCanciones, 3);
    click("Option4");
    ASSERT_NO_FATAL_FAILURE(type("Minutos", QStringLiteral("1")));
    click("Option6");
    ASSERT_NO_FATAL_FAILURE(type("Segundo", QStringLiteral("1")));
    click("Go");
    ASSERT_TRUE(device_->playEnabled()) << answerer_->texts().join('\n').toStdString();
    ASSERT_EQ(state().NumCaraA, 2);
    screenshot(QStringLiteral("01-plan"));

    // One song louder or softer than the rest, through the hook the recording takes its
    // gains from: the export must take them from it too.
    recording::Sequencer& sequencer = *main_->subsystems().sequencer;
    sequencer.setGains({{}, [](int song) { return song == GainedSong ? GainDb : 0.0; }});

    tape::MonitorRecording monitor(dir_.filePath(QStringLiteral("monitor.raw")));
    ASSERT_TRUE(monitor.start()) << "parec does not record " << tape::NullSink << ".monitor";
    QTest::mouseClick(&main_->mediaControl().button(cdaudio::Button::Play), Qt::LeftButton);
    const bool ended = waitFor([this] { return answerer_->answered(tape::EndMessage); }, 90000);
    const Samples recorded = monitor.stop();
    ASSERT_TRUE(ended) << answerer_->texts().join(QStringLiteral(" | ")).toStdString();

    const QString folder = dir_.filePath(QStringLiteral("caras"));
    ASSERT_TRUE(QDir().mkpath(folder));
    answerTheDialogWith(folder);
    QAction* save = nullptr;
    for (QAction* a : main_->grid().actions()) {
        if (a->objectName() == QStringLiteral("GuardarCaras")) save = a;
    }
    ASSERT_NE(save, nullptr);
    save->trigger();
    ASSERT_TRUE(answerer_->texts().last().startsWith(QStringLiteral("Se han guardado las caras")))
        << answerer_->texts().last().toStdString();

    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    ASSERT_EQ(files.size(), 4) << files.join(' ').toStdString();
    std::vector<Samples> sidesWritten;
    for (const QString& name : files) {
        if (name.endsWith(QStringLiteral(".flac")))
            sidesWritten.push_back(readSound(QDir(folder).filePath(name)));
    }
    ASSERT_EQ(sidesWritten.size(), 2U);
    // Each side is one stretch of the recording, its inner silences counted to the frame;
    // around them only the tape turn's silence.
    const tape::TapeAnalysis heard = tape::analyseRecording(recorded, sidesWritten);
    EXPECT_TRUE(heard.failure.isEmpty()) << heard.failure.toStdString();
}

// The round trip: a side's cue sheet given to --drive is a disc whose tracks are the songs,
// and recorded with the plan's second between them they put the side's file on the tape
// to the sample.
TEST_F(SidesTapeTest, ASideGivenToDriveRecordsAsTheSideAgain) {
    // Side A of the image's first two songs with a second between them, written as the
    // export writes it.
    cdaudio::DeviceRequest request;
    request.drives = {imagePath_};
    request.timeOnlyPlayer = true;
    const cdaudio::DeviceSetup image = cdaudio::createDevice(request);
    ASSERT_TRUE(image.device) << image.error.toStdString();
    const std::vector<cdaudio::TrackInfo> toc = image.device->changer().disc(0).tableOfContents();
    auto planned = std::make_unique<catalogue::ProgramState>();
    planned->NumCds = 1;
    planned->DuracionCd(1) = levels::discFingerprint(toc);
    for (int t = 1; t <= 2; ++t) {
        catalogue::Cancion& song = planned->Canciones(t);
        song.NumCd = 1;
        song.Pista = static_cast<std::int16_t>(t);
        song.PosicionMs = cdaudio::sectorsToMilliseconds(toc[std::size_t(t - 1)].firstSector +
                                                         cdaudio::PregapSectors);
        song.LongitudMs = cdaudio::sectorsToMilliseconds(toc[std::size_t(t - 1)].sectorCount);
        planned->Orden(t) = static_cast<std::int16_t>(t);
    }
    planned->NumCanciones = 2;
    planned->NumCaraA = 2;
    catalogue::PlanInputs inputs;
    inputs.silence = true;
    inputs.silenceSeconds = 1.0;
    planned->planInputs = inputs;
    const QString folder = dir_.filePath(QStringLiteral("caras"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const sides::ExportOutcome written = sides::exportSides(
        recording::sideProgram(*planned), {folder, QStringLiteral("Ida"), sides::Format::Flac},
        sides::changerDiscs(*planned, image.device->changer()), {});
    ASSERT_EQ(written.end, sides::ExportOutcome::End::Written) << written.error.toStdString();
    const QString base = QDir(folder).filePath(sides::sideBaseName(QStringLiteral("Ida"), 1));

    // The program with the cue sheet as its disc: its two tracks, as long as the songs, on
    // side A with the same second between them.
    imagePath_ = base + QStringLiteral(".cue");
    ASSERT_NO_FATAL_FAILURE(startProgram());
    click("Añadir");
    ASSERT_EQ(state().NumCanciones, 2);
    for (int t = 1; t <= 2; ++t)
        EXPECT_EQ(state().Canciones(t).LongitudMs, planned->Canciones(t).LongitudMs) << t;
    click("Option6");
    ASSERT_NO_FATAL_FAILURE(type("Segundo", QStringLiteral("1")));
    click("Go");
    ASSERT_TRUE(device_->playEnabled()) << answerer_->texts().join('\n').toStdString();
    ASSERT_EQ(state().NumCaraA, 2);
    screenshot(QStringLiteral("05-round-trip-plan"));

    tape::MonitorRecording monitor(dir_.filePath(QStringLiteral("monitor.raw")));
    ASSERT_TRUE(monitor.start()) << "parec does not record " << tape::NullSink << ".monitor";
    QTest::mouseClick(&main_->mediaControl().button(cdaudio::Button::Play), Qt::LeftButton);
    const bool ended = waitFor([this] { return answerer_->answered(tape::EndMessage); }, 60000);
    const Samples recorded = monitor.stop();
    ASSERT_TRUE(ended) << answerer_->texts().join(QStringLiteral(" | ")).toStdString();
    const tape::TapeAnalysis heard =
        tape::analyseRecording(recorded, {readSound(base + QStringLiteral(".flac"))});
    EXPECT_TRUE(heard.failure.isEmpty()) << heard.failure.toStdString();
}

}  // namespace
