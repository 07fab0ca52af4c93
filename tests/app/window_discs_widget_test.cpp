// A user who never opens a terminal: the program started with no options on a machine
// with no CD drive. The opening notice points to the drive window, whose "Añadir
// discos…" is in focus; through it come an artist's folder of two albums, a disc image
// and a playlist; every disc goes in and is added, a plan is made, recorded through the
// PulseAudio null sink and saved as audio files, and each side's file is in the recording
// to the sample.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "backends/backends_support.h"
#include "backends/device_factory.h"
#include "cdaudio/cd_audio_device.h"
#include "doubles/disc_image.h"
#include "doubles/scripted_place_chooser.h"
#include "monitor_recording_support.h"
#include "program_rig_support.h"
#include "prompt_answerer_support.h"
#include "recording/side_program.h"
#include "sides/side_export.h"
#include "tape_analysis_support.h"
#include "windows/main_window.h"
#include "windows/media_control.h"
#include "windows/plan_grid.h"
#include "windows/sides_ui.h"

namespace {

using Samples = std::vector<std::int16_t>;

Samples readSound(const QString& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file) return {};
    Samples samples(std::size_t(info.frames) * std::size_t(info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

// 33 s of songs over four discs: on a one-minute tape (30 s a side) both sides have some.
const std::vector<std::int32_t> ImageSectors = {375, 300};

class WindowDiscsTest : public tape::ProgramRig {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramRig::SetUp());
        if (IsSkipped()) return;
        shotPrefix_ = QStringLiteral("window-discs-");
        const QDir root(dir_.path());
        for (const char* folder : {"Artista/Uno", "Artista/Dos", "Sueltas"})
            ASSERT_TRUE(root.mkpath(QString::fromUtf8(folder)));
        struct File {
            const char* path;
            double seconds;
            const char* title;
            int track;
        };
        const File files[] = {{"Artista/Uno/1.flac", 5.0, "Mañana", 1},
                              {"Artista/Uno/2.flac", 5.0, "Tarde", 2},
                              {"Artista/Dos/1.flac", 6.0, "Noche", 1},
                              {"Sueltas/a.wav", 4.0, "Suelta", 0},
                              {"Sueltas/b.wav", 4.0, "Otra suelta", 0}};
        int seed = 20;
        for (const File& f : files) {
            const QString path = root.filePath(QString::fromUtf8(f.path));
            const int format = path.endsWith(QLatin1String(".flac"))
                                   ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16
                                   : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            ASSERT_TRUE(cdaudio::testing::writeSound(
                path, format, 44100, 2,
                cdaudio::testing::testSamples(std::int64_t(f.seconds * 44100), 2, ++seed),
                {QString::fromUtf8(f.title), QStringLiteral("Intérprete"), {}, f.track}));
        }
        playlist_ = root.filePath(QStringLiteral("lista.m3u"));
        ASSERT_TRUE(
            cdaudio::testing::writeText(playlist_, "#EXTM3U\nSueltas/a.wav\nSueltas/b.wav\n"));
        image_ = disc_.write(dir_.path(), QStringLiteral("imagen"));
        ASSERT_FALSE(image_.isEmpty());
    }
    void TearDown() override {
        windows::askSidesRequest = savedAsk_;
        ProgramRig::TearDown();
    }

    // As main() starts it without options: no drive on this machine, so no disc, and the
    // drive window shown with the notice.
    void startWithoutDrive() {
        answerer_ = std::make_unique<tape::PromptAnswerer>(clock_);
        answerer_->setBeforeAnswer([this](QMessageBox& box, const tape::Prompt& prompt) {
            if (prompt.text.contains(QStringLiteral("ninguna unidad de CD")))
                screenshot(QStringLiteral("01-notice"), &box);
            insertDiscAskedFor(prompt, 20);
        });
        cdaudio::DeviceHooks hooks = cdaudio::DeviceHooks::system();
        hooks.openDisc = [open = hooks.openDisc](const QString& path, QString* error) {
            return path.isEmpty() ? nullptr : open(path, error);
        };
        setup_ = cdaudio::createDevice(cdaudio::DeviceRequest{}, hooks);
        ASSERT_NE(setup_.device, nullptr);
        device_ = setup_.device.get();
        ASSERT_EQ(device_->changer().count(), 0);
        ASSERT_EQ(setup_.windowNotices.size(), 1);

        drive_ = std::make_unique<windows::DriveWindow>(device_->changer());
        drive_->setChooser(chooser_);
        startup_ = std::make_unique<windows::Startup>(
            windows::MainWindowServices{*device_, boxes_, timeOfDay_, yielder_});
        startup_->setNotices(setup_.windowNotices);
        QObject::connect(startup_.get(), &windows::Startup::mainWindowLoaded,
                         [this](windows::MainWindow& main) {
                             boxes_.setOwner(&main);
                             windows::wireDriveWindow(*drive_, main);
                         });
        QObject::connect(startup_.get(), &windows::Startup::mainWindowShown,
                         [this](windows::MainWindow& main) { drive_->showBeside(main); });
        QObject::connect(startup_.get(), &windows::Startup::noticesTold,
                         [this] { drive_->offerAdding(); });
        startup_->begin();
        windows::StartupWindow* inicio = startup_->startupWindow();
        ASSERT_NE(inicio, nullptr);
        inicio->timer1().stop();
        for (int tick = 0; tick < 4; ++tick) inicio->Timer1_Timer();
        main_ = startup_->mainWindow();
        ASSERT_NE(main_, nullptr);
        ASSERT_TRUE(waitFor([this] { return !answerer_->prompts().empty(); }, 5000));
        settle();
        answerer_->setPositionSource([this] { return int{state().CancionActual}; });
    }

    doubles::ScriptedPlaceChooser chooser_;
    QString playlist_;
    QString image_;
    const cdaudio::testing::DiscImage disc_ = cdaudio::testing::DiscImage::audio(ImageSectors, 5);
    decltype(windows::askSidesRequest) savedAsk_ = windows::askSidesRequest;
};

TEST_F(WindowDiscsTest, FromTheDriveWindowAloneToARecordedAndSavedTape) {
    ASSERT_NO_FATAL_FAILURE(startWithoutDrive());
    ASSERT_EQ(answerer_->prompts().size(), 1U);
    EXPECT_TRUE(answerer_->prompts()[0].text.contains(QStringLiteral("«Añadir discos…»")));
    ASSERT_TRUE(drive_->isVisible());
    ASSERT_TRUE(waitFor([this] { return QApplication::activeWindow() == drive_.get(); }, 2000));
    auto& add = support::child<QPushButton>(*drive_, "AñadirDiscos");
    EXPECT_EQ(drive_->focusWidget(), &add);
    screenshot(QStringLiteral("02-start"));

    // The artist's folder, the image and the playlist, chosen together.
    chooser_.answer({dir_.filePath(QStringLiteral("Artista")), image_, playlist_});
    QTest::keyClick(&add, Qt::Key_Space);
    settle();
    auto& discs = support::child<QTreeWidget>(*drive_, "Discos");
    ASSERT_EQ(discs.topLevelItemCount(), 4);
    EXPECT_EQ(discs.topLevelItem(0)->text(0), QStringLiteral("Dos"));
    EXPECT_EQ(discs.topLevelItem(1)->text(0), QStringLiteral("Uno"));
    EXPECT_EQ(discs.topLevelItem(3)->text(0), QStringLiteral("lista.m3u"));
    screenshot(QStringLiteral("03-added"));

    for (int d = 0; d < 4; ++d) {
        ASSERT_NO_FATAL_FAILURE(insertDisc(d));
        click("Añadir");
    }
    ASSERT_EQ(state().NumCds, 4);
    ASSERT_EQ(state().NumCanciones, 7);
    EXPECT_EQ(state().discPlaces(1),
              QDir(dir_.filePath(QStringLiteral("Artista/Dos"))).canonicalPath());

    click("Option4");
    ASSERT_NO_FATAL_FAILURE(type("Minutos", QStringLiteral("1")));
    click("Go");
    ASSERT_TRUE(device_->playEnabled()) << answerer_->texts().join('\n').toStdString();
    ASSERT_GT(state().NumCaraA, 0);
    ASSERT_LT(state().NumCaraA, state().NumCanciones);
    screenshot(QStringLiteral("04-plan"));

    tape::MonitorRecording monitor(dir_.filePath(QStringLiteral("monitor.raw")));
    ASSERT_TRUE(monitor.start()) << "parec does not record " << tape::NullSink << ".monitor";
    QTest::mouseClick(&main_->mediaControl().button(cdaudio::Button::Play), Qt::LeftButton);
    const bool ended = waitFor([this] { return answerer_->answered(tape::EndMessage); }, 120000);
    const Samples recorded = monitor.stop();
    ASSERT_TRUE(ended) << answerer_->texts().join(QStringLiteral(" | ")).toStdString();

    const QString folder = dir_.filePath(QStringLiteral("caras"));
    ASSERT_TRUE(QDir().mkpath(folder));
    windows::askSidesRequest = [folder](windows::MainWindow&,
                                        const sides::ExportRequest& suggested) {
        sides::ExportRequest request = suggested;
        request.folder = folder;
        return std::optional<sides::ExportRequest>(request);
    };
    QAction* save = nullptr;
    for (QAction* a : main_->grid().actions())
        if (a->objectName() == QStringLiteral("GuardarCaras")) save = a;
    ASSERT_NE(save, nullptr);
    save->trigger();
    ASSERT_TRUE(answerer_->texts().last().startsWith(QStringLiteral("Se han guardado las caras")))
        << answerer_->texts().last().toStdString();
    std::vector<Samples> sidesWritten;
    for (const QString& name :
         QDir(folder).entryList({QStringLiteral("*.flac")}, QDir::Files, QDir::Name))
        sidesWritten.push_back(readSound(QDir(folder).filePath(name)));
    ASSERT_EQ(sidesWritten.size(), 2U);

    // With no silence chosen a side's file is its songs end to end; on the tape a prompt
    // for the next disc stands between two of them. So each song of the files, cut where
    // the plan's ranges end, is in the recording, in plan order.
    const recording::SideProgram program = recording::sideProgram(state());
    std::vector<Samples> songs;
    const auto cut = [&](const std::vector<recording::SideSong>& side, const Samples& file) {
        std::size_t at = 0;
        for (const recording::SideSong& song : side) {
            cdaudio::DiscChanger& changer = device_->changer();
            int disc = -1;
            for (int i = 0; i < changer.count(); ++i)
                if (changer.fingerprint(i) == state().DuracionCd(song.cd)) disc = i;
            ASSERT_GE(disc, 0);
            const cdaudio::FrameRange range =
                sides::rangeFrames(song, changer.disc(disc).tableOfContents());
            const auto samples = std::size_t((range.end - range.first).count()) * 2;
            ASSERT_LE(at + samples, file.size());
            songs.emplace_back(file.begin() + std::ptrdiff_t(at),
                               file.begin() + std::ptrdiff_t(at + samples));
            at += samples;
        }
        EXPECT_EQ(at, file.size());
    };
    ASSERT_NO_FATAL_FAILURE(cut(program.sideA, sidesWritten[0]));
    ASSERT_NO_FATAL_FAILURE(cut(program.sideB, sidesWritten[1]));
    ASSERT_EQ(songs.size(), 7U);
    const tape::TapeAnalysis heard = tape::analyseRecording(recorded, songs);
    EXPECT_TRUE(heard.failure.isEmpty()) << heard.failure.toStdString();
}

}  // namespace
