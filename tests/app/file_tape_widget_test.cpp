// A tape recorded from a folder of audio files and a disc image: the program as a user
// starts it, with --drive on the folder and on the image, the drive window for every
// change of disc, and the PulseAudio null sink's monitor recorded meanwhile. The
// recording must be the planned songs, to the sample, with the chosen silence between
// them: a file disc plays exactly as a CD does.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QApplication>
#include <QAudioDevice>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QMediaDevices>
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

// The silence between songs, and a listener's tolerance of it (as in the tape test of
// two disc images: under AddressSanitizer the sound comes some tens of milliseconds late).
constexpr double SilenceMs = 1000.0;
#if defined(__SANITIZE_ADDRESS__)
constexpr double SilenceToleranceMs = 150.0;
#else
constexpr double SilenceToleranceMs = 50.0;
#endif

QString discPrompt(int disc) {
    return QStringLiteral("Introduce el Cd Nº %1 y despues pulsa Aceptar.").arg(disc);
}
const QString EndMessage = QStringLiteral("La grabación ha terminado.");

class FileTapeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString unavailable = tape::monitorUnavailableReason();
        if (!unavailable.isEmpty()) {
            GTEST_SKIP() << "no sound to record: " << unavailable.toStdString()
                         << "; scripts/pulse-null-sink.sh sets up the PulseAudio null sink "
                         << tape::NullSink;
        }
        ASSERT_EQ(QMediaDevices::defaultAudioOutput().id(), QByteArray(tape::NullSink))
            << "the program plays to the default output; scripts/pulse-null-sink.sh makes "
            << tape::NullSink << " the default";
        ASSERT_TRUE(dir_.isValid());
        shots_ = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(shots_);
        ASSERT_NO_FATAL_FAILURE(writeFolder());
        imagePath_ = image_.write(dir_.path(), QStringLiteral("imagen"));
        ASSERT_FALSE(imagePath_.isEmpty());
        clock_.start();
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setQuitOnLastWindowClosed(false);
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

    // As main() does, with the command line a user would type.
    void startProgram() {
        const app::CommandLine commandLine =
            app::parseCommandLine({QStringLiteral("grabeta"), QStringLiteral("--drive"), folder_,
                                   QStringLiteral("--drive"), imagePath_});
        ASSERT_FALSE(commandLine.exits()) << commandLine.text.toStdString();
        setup_ = cdaudio::createDevice(commandLine.deviceRequest());
        ASSERT_NE(setup_.device, nullptr) << setup_.error.toStdString();
        ASSERT_TRUE(setup_.notices.isEmpty())
            << setup_.notices.join(QLatin1Char('\n')).toStdString();
        device_ = setup_.device.get();
        ASSERT_EQ(device_->changer().count(), 2);

        answerer_ = std::make_unique<tape::PromptAnswerer>(clock_);
        answerer_->setBeforeAnswer(
            [this](QMessageBox& box, const Prompt& p) { actOnPrompt(box, p); });
        drive_ = std::make_unique<windows::DriveWindow>(device_->changer());
        startup_ = std::make_unique<windows::Startup>(
            windows::MainWindowServices{*device_, boxes_, timeOfDay_, yielder_});
        QObject::connect(startup_.get(), &windows::Startup::mainWindowLoaded,
                         [this](windows::MainWindow& main) {
                             boxes_.setOwner(&main);
                             QObject::connect(&main, &windows::MainWindow::unloaded, drive_.get(),
                                              &QWidget::close);
                         });
        QObject::connect(
            startup_.get(), &windows::Startup::mainWindowShown, [this](windows::MainWindow& main) {
                drive_->move(main.frameGeometry().right() + 12, main.frameGeometry().top());
                drive_->show();
            });
        startup_->begin();
        windows::StartupWindow* inicio = startup_->startupWindow();
        ASSERT_NE(inicio, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(inicio));
        inicio->timer1().stop();
        for (int tick = 0; tick < 4; ++tick) inicio->Timer1_Timer();
        main_ = startup_->mainWindow();
        ASSERT_NE(main_, nullptr);
        ASSERT_TRUE(main_->isVisible());
        ASSERT_TRUE(drive_->isVisible());
        answerer_->setPositionSource([this] { return int{state().CancionActual}; });
        activateMain();
        settle();
    }

    void TearDown() override {
        watch_.reset();
        if (main_ != nullptr && main_->isVisible()) main_->close();
        settle();
        startup_.reset();
        drive_.reset();
        setup_.device.reset();
    }

    static void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    catalogue::ProgramState& state() { return main_->state(); }

    template <typename T>
    T& widget(const char* name) {
        return support::child<T>(*main_, name);
    }

    void activateMain() {
        if (QApplication::activeWindow() == main_) return;
        main_->activateWindow();
        QApplication::setActiveWindow(main_);
        (void)QTest::qWaitForWindowActive(main_);
    }

    void click(const char* name) {
        activateMain();
        QTest::mouseClick(&widget<QWidget>(name), Qt::LeftButton);
        settle();
    }

    void type(const char* name, const QString& text) {
        auto& box = widget<QLineEdit>(name);
        activateMain();
        QTest::mouseClick(&box, Qt::LeftButton);
        ASSERT_TRUE(box.hasFocus()) << name;
        QTest::keyClicks(&box, text);
        settle();
    }

    void insertDisc(int index) {
        auto& discs = support::child<QTreeWidget>(*drive_, "Discos");
        QTreeWidgetItem* item = discs.topLevelItem(index);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(discs.viewport(), Qt::LeftButton, {},
                          discs.visualItemRect(item).center());
        auto& introducir = support::child<QPushButton>(*drive_, "Introducir");
        if (introducir.isEnabled()) QTest::mouseClick(&introducir, Qt::LeftButton);
        ASSERT_EQ(device_->changer().inDrive(), index);
    }

    void screenshot(const QString& stage, QWidget* box = nullptr) {
        const QPixmap main = main_->grab();
        const QPixmap drive = drive_->grab();
        const QPixmap prompt = box != nullptr ? box->grab() : QPixmap();
        const int right = std::max(drive.width(), prompt.width());
        QPixmap sheet(main.width() + 12 + right,
                      std::max(main.height(), drive.height() + 12 + prompt.height()));
        sheet.fill(Qt::darkGray);
        QPainter painter(&sheet);
        painter.drawPixmap(0, 0, main);
        painter.drawPixmap(main.width() + 12, 0, drive);
        if (!prompt.isNull()) painter.drawPixmap(main.width() + 12, drive.height() + 12, prompt);
        painter.end();
        sheet.save(shots_ + QStringLiteral("/file-tape-") + stage + QStringLiteral(".png"));
    }

    // Runs the event loop until done() or the time is up; not QTest::qWait, whose sleeps
    // would make every timer of the program fire late.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done()) loop.quit();
        });
        poll.start(10);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        if (!done()) loop.exec();
        return done();
    }

    // A disc asked for goes in through the drive window while the box is open.
    void actOnPrompt(QMessageBox& box, const Prompt& prompt) {
        static const QRegularExpression discAsked(
            QStringLiteral("^Introduce el Cd Nº (\\d+) y despues pulsa Aceptar\\.$"));
        if (answerer_->prompts().size() > 20) {
            qFatal("the program keeps asking: %s", qPrintable(prompt.text));
        }
        const QRegularExpressionMatch disc = discAsked.match(prompt.text);
        if (disc.hasMatch()) insertDisc(disc.captured(1).toInt() - 1);
        if (recording_) {
            screenshot(QStringLiteral("%1-prompt").arg(++shot_), &box);
        }
    }

    const catalogue::Cancion& plannedSong(int position) {
        return state().Canciones(state().Orden(position));
    }

    qint64 promptsOpenBefore(int position) const {
        qint64 open = 0;
        for (std::size_t i = prompted_; i < answerer_->prompts().size(); ++i) {
            const Prompt& p = answerer_->prompts()[i];
            if (p.position == position) open += p.openMs();
        }
        return open;
    }

    QTemporaryDir dir_;
    QString shots_;
    QString folder_;
    QString imagePath_;
    Samples folderDisc_;
    const cdaudio::testing::DiscImage image_ = cdaudio::testing::DiscImage::audio(ImageSectors, 2);
    QElapsedTimer clock_;

    cdaudio::DeviceSetup setup_;
    cdaudio::CdAudioDevice* device_ = nullptr;
    windows::QtMessageBoxes boxes_;
    windows::SystemTimeOfDay timeOfDay_;
    windows::EventYielder yielder_;
    std::unique_ptr<windows::DriveWindow> drive_;
    std::unique_ptr<windows::Startup> startup_;
    windows::MainWindow* main_ = nullptr;
    std::unique_ptr<tape::PromptAnswerer> answerer_;
    bool recording_ = false;
    std::size_t prompted_ = 0;
    int shot_ = 0;
    std::unique_ptr<QObject> watch_;
};

TEST_F(FileTapeTest, RecordsAFolderAndADiscImageToTheSampleWithTheChosenSilences) {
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

    // A one-minute tape (30 s a side) and 1 s of silence: everything fits on side A,
    // the folder's songs first.
    click("Option4");
    ASSERT_NO_FATAL_FAILURE(type("Minutos", QStringLiteral("1")));
    click("Option6");
    ASSERT_NO_FATAL_FAILURE(type("Segundo", QStringLiteral("1")));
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

    QString gaps;
    for (int k = 2; k <= state().NumCanciones; ++k) {
        const double gap = heard.gapMs(std::size_t(k - 1));
        const qint64 open = promptsOpenBefore(k);
        gaps += QStringLiteral(" %1:%2").arg(k).arg(gap, 0, 'f', 1);
        EXPECT_NEAR(gap - double(open), SilenceMs, SilenceToleranceMs)
            << "silence before plan position " << k << ": " << gap << " ms heard, " << open
            << " ms of it with a prompt open";
    }
    std::printf("[ tape     ] files and image: recording %lld ms; gaps, ms:%s\n", recordingMs,
                qPrintable(gaps));

    EXPECT_TRUE(device_->playEnabled());
    click("Salir");
    EXPECT_FALSE(main_->isVisible());
}

}  // namespace
