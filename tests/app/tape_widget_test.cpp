// The whole program records a whole tape: the start-up window, the main window, the
// device built from the command line over two disc images, the drive window, the real
// message boxes, time and sound output. A user's road from two discs to the end of the
// recording; the PulseAudio null sink's monitor is recorded meanwhile, and the recording
// must be the planned songs, to the sample, with the chosen silence between them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QAudioDevice>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QMediaDevices>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>

#include "app/command_line.h"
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

// Lengths in sectors: whole seconds and a few frames more, so that tracks start and end
// between whole milliseconds and the device's rounding of positions shows. Disc A: 4, 4,
// 3, 4, 3, 3, 4, 3 s; disc B: 3, 2, 4, 3 s.
const std::vector<std::int32_t> DiscASectors = {311, 324, 262, 350, 288, 231, 319, 257};
const std::vector<std::int32_t> DiscBSectors = {270, 208, 302, 296};

// The road: delete track 2 of disc B (line 9), take 1 s off the start of song 2 and 1.5 s
// off the end of disc B's track 3 (line 9 once the delete is done), a 1-minute tape (30 s
// a side) and 1 s of silence. Side A is then songs 1 to 7 with 24 s of sound and 6 s of
// silence, an exact fill that ends the search on its first path; side B holds disc B's
// three songs, then song 8 of disc A. That asks for disc 1 at Play, turns the tape and
// changes the disc at once after side A, and changes the disc again within side B.
constexpr int DeletedLine = 9;
constexpr int StartTrimLine = 1;
constexpr int EndTrimLine = 9;
// The two trimmed songs by their number in the song table, once the delete is done.
constexpr int StartTrimmedSong = 2;
constexpr int EndTrimmedSong = 10;
const std::vector<std::int16_t> PlannedOrder = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 8};
constexpr std::int16_t PlannedSideA = 7;
constexpr double SilenceMs = 1000.0;
// A listener's tolerance. Under AddressSanitizer every step of the window's thread is
// slower, and the sound comes some tens of milliseconds late; that build checks memory,
// the normal build checks the timing.
#if defined(__SANITIZE_ADDRESS__)
constexpr double SilenceToleranceMs = 150.0;
#else
constexpr double SilenceToleranceMs = 50.0;
#endif

QString discPrompt(int disc) {
    return QStringLiteral("Introduce el Cd Nº %1 y despues pulsa Aceptar.").arg(disc);
}
const QString TapeTurnPrompt = QStringLiteral("Cambia la cinta de cara y despues pulsa Aceptar.");
const QString EndMessage = QStringLiteral("La grabación ha terminado.");
const QString ConfirmTrim = QStringLiteral("¿ Estas seguro del cambio ?");

class TapeRig : public ::testing::Test {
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
        paths_ = {imageA_.write(dir_.path(), QStringLiteral("a")),
                  imageB_.write(dir_.path(), QStringLiteral("b"))};
        ASSERT_FALSE(paths_[0].isEmpty() || paths_[1].isEmpty());
        clock_.start();
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setQuitOnLastWindowClosed(false);
    }

    // As main() does, with the command line a user would type.
    void startProgram() {
        const app::CommandLine commandLine =
            app::parseCommandLine({QStringLiteral("grabeta"), QStringLiteral("--drive"), paths_[0],
                                   QStringLiteral("--drive"), paths_[1]});
        ASSERT_FALSE(commandLine.exits()) << commandLine.text.toStdString();
        setup_ = cdaudio::createDevice(commandLine.deviceRequest());
        ASSERT_NE(setup_.device, nullptr) << setup_.error.toStdString();
        // A notice here would mean a player that only keeps time.
        ASSERT_TRUE(setup_.notices.isEmpty())
            << setup_.notices.join(QLatin1Char('\n')).toStdString();
        device_ = setup_.device.get();
        ASSERT_EQ(device_->changer().count(), 2);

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
        // The window's own ticks, driven here instead of by its 500 ms timer.
        inicio->timer1().stop();
        inicio->Timer1_Timer();
        ASSERT_NE(startup_->mainWindow(), nullptr);
        EXPECT_FALSE(startup_->mainWindow()->isVisible());
        inicio->grab().save(shots_ + QStringLiteral("/tape-01-startup.png"));
        inicio->Timer1_Timer();
        inicio->Timer1_Timer();
        inicio->Timer1_Timer();
        main_ = startup_->mainWindow();
        ASSERT_TRUE(main_->isVisible());
        ASSERT_TRUE(drive_->isVisible());
        main_->activateWindow();
        QApplication::setActiveWindow(main_);
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_));
        settle();
    }

    void TearDown() override {
        watch_.reset();
        // The program's own way out, if the test stopped before it.
        if (main_ != nullptr && main_->isVisible()) main_->close();
        settle();
        startup_.reset();
        drive_.reset();
        setup_.device.reset();
    }

    static void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    template <typename T>
    T& widget(const char* name) {
        return support::child<T>(*main_, name);
    }

    // A click on a window makes it the active one, as the window manager does; the
    // offscreen platform leaves activation where a closed box had it.
    void activateMain() {
        if (QApplication::activeWindow() == main_) return;
        main_->activateWindow();
        QApplication::setActiveWindow(main_);
        (void)QTest::qWaitForWindowActive(main_);
    }

    void click(QWidget& target) {
        activateMain();
        QTest::mouseClick(&target, Qt::LeftButton);
        settle();
    }
    void click(const char* name) { click(widget<QWidget>(name)); }

    void clickLine(int row) {
        auto& lista = widget<QListWidget>("Lista");
        QListWidgetItem* item = lista.item(row);
        ASSERT_NE(item, nullptr) << "no line " << row;
        lista.scrollToItem(item);
        activateMain();
        QTest::mouseClick(lista.viewport(), Qt::LeftButton, {},
                          lista.visualItemRect(item).center());
        settle();
        ASSERT_EQ(lista.currentRow(), row);
    }

    void type(const char* name, const QString& text) {
        auto& box = widget<QLineEdit>(name);
        click(box);
        ASSERT_TRUE(box.hasFocus()) << name;
        QTest::keyClicks(&box, text);
        settle();
    }

    // Chooses a disc in the drive window and puts it in, as the user does.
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

    // The main window and the drive window side by side, and an open box below the
    // drive window.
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
        sheet.save(shots_ + QStringLiteral("/tape-") + stage + QStringLiteral(".png"));
    }

    // Runs the event loop until done() or the time is up. Not QTest::qWait: it sleeps
    // between its rounds of events, and every timer of the program would fire late.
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

    // What the box asks for, done while it is open: the disc goes in through the drive
    // window; each recording prompt gets its picture.
    void actOnPrompt(QMessageBox& box, const Prompt& prompt) {
        static const QRegularExpression discAsked(
            QStringLiteral("^Introduce el Cd Nº (\\d+) y despues pulsa Aceptar\\.$"));
        if (answerer_->prompts().size() > 40) {
            qFatal("the program keeps asking: %s", qPrintable(prompt.text));
        }
        const QRegularExpressionMatch disc = discAsked.match(prompt.text);
        if (disc.hasMatch()) insertDisc(disc.captured(1).toInt() - 1);
        if (recording_) {
            const QString what = disc.hasMatch() ? QStringLiteral("disc-") + disc.captured(1)
                                 : prompt.text == EndMessage ? QStringLiteral("end")
                                                             : QStringLiteral("tape-turn");
            screenshot(QStringLiteral("%1-prompt-%2").arg(++shot_).arg(what), &box);
        }
    }

    const catalogue::Cancion& plannedSong(int position) {
        catalogue::ProgramState& state = main_->state();
        return state.Canciones(state.Orden(position));
    }

    // The prompts the plan calls for, in order, each as "title: text": the first song's
    // disc when another is in the drive, the tape turn before side B, the disc at every
    // change of disc, and the end.
    QStringList expectedRecordingPrompts(int discInDrive) {
        const catalogue::ProgramState& state = main_->state();
        QStringList prompts;
        const QString notice = QStringLiteral("Aviso: ");
        if (plannedSong(1).NumCd != discInDrive) {
            prompts << QStringLiteral("Error: ") + discPrompt(plannedSong(1).NumCd);
        }
        for (int k = 2; k <= state.NumCanciones; ++k) {
            if (k == state.NumCaraA + 1) prompts << notice + TapeTurnPrompt;
            if (plannedSong(k).NumCd != plannedSong(k - 1).NumCd) {
                prompts << notice + discPrompt(plannedSong(k).NumCd);
            }
        }
        prompts << notice + EndMessage;
        return prompts;
    }

    QStringList recordingPrompts() const {
        QStringList prompts;
        for (std::size_t i = prompted_; i < answerer_->prompts().size(); ++i) {
            const Prompt& p = answerer_->prompts()[i];
            prompts << p.title + QStringLiteral(": ") + p.text;
        }
        return prompts;
    }

    // How long the prompts before plan position k stayed open.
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
    QStringList paths_;
    const cdaudio::testing::DiscImage imageA_ = cdaudio::testing::DiscImage::audio(DiscASectors, 1);
    const cdaudio::testing::DiscImage imageB_ = cdaudio::testing::DiscImage::audio(DiscBSectors, 2);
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
    std::size_t prompted_ = 0;  // prompts before the recording
    int shot_ = 10;
    // When the end of each song's play was handled and when the silence after it ended,
    // by the plan position that comes next.
    std::map<int, qint64> doneAt_;
    std::map<int, qint64> silenceEndAt_;
    std::unique_ptr<QObject> watch_;
};

// The steps of the recording session below, in the order it takes them.
class TapeTest : public TapeRig {
  protected:
    void startAnswered() {
        answerer_ = std::make_unique<tape::PromptAnswerer>(clock_);
        answerer_->setBeforeAnswer(
            [this](QMessageBox& box, const Prompt& p) { actOnPrompt(box, p); });
        ASSERT_NO_FATAL_FAILURE(startProgram());
        answerer_->setPositionSource([this] { return int{state().CancionActual}; });
    }

    catalogue::ProgramState& state() { return main_->state(); }

    // Disc A is in the drive as the program starts; disc B goes in through the drive window.
    void addBothDiscs() {
        click("Añadir");
        ASSERT_EQ(state().NumCanciones, 8);
        screenshot(QStringLiteral("02-disc-a-added"));
        ASSERT_NO_FATAL_FAILURE(insertDisc(1));
        settle();
        screenshot(QStringLiteral("03-disc-b-inserted"));
        click("Añadir");
        ASSERT_EQ(state().NumCanciones, 12);
        ASSERT_EQ(state().NumCds, 2);
        screenshot(QStringLiteral("04-disc-b-added"));
    }

    void deleteOneSong() {
        ASSERT_NO_FATAL_FAILURE(clickLine(DeletedLine));
        click("Borrar");
        ASSERT_EQ(state().NumCanciones, 11);
        EXPECT_EQ(state().Canciones(10).Pista, 3);
        screenshot(QStringLiteral("05-song-deleted"));
    }

    // A trim at the start, then one at the end, each confirmed with Yes.
    void trimAtStartAndEnd() {
        ASSERT_NO_FATAL_FAILURE(clickLine(StartTrimLine));
        click("Recortar");
        click("Principio");
        ASSERT_TRUE(widget<QRadioButton>("Principio").isChecked());
        ASSERT_NO_FATAL_FAILURE(type("Text2", QStringLiteral("1")));
        screenshot(QStringLiteral("06-trim-at-start"));
        click("Aceptar");
        ASSERT_NO_FATAL_FAILURE(clickLine(EndTrimLine));
        click("Recortar");
        click("Final");
        ASSERT_TRUE(widget<QRadioButton>("Final").isChecked());
        ASSERT_NO_FATAL_FAILURE(type("Text2", QStringLiteral("1.5")));
        click("Aceptar");
        EXPECT_EQ(answerer_->texts(), QStringList({ConfirmTrim, ConfirmTrim}));
        EXPECT_EQ(state().Canciones(StartTrimmedSong).Segundos, 3);
        EXPECT_EQ(state().Canciones(EndTrimmedSong).Segundos, 2);
        screenshot(QStringLiteral("07-trimmed"));
    }

    // A one-minute tape, typed under "&Otros" and left for "&Parada", then one second.
    void planAShortTapeWithSilences() {
        click("Option4");
        ASSERT_NO_FATAL_FAILURE(type("Minutos", QStringLiteral("1")));
        click("Option6");
        ASSERT_TRUE(widget<QRadioButton>("Option4").isChecked());
        ASSERT_TRUE(widget<QRadioButton>("Option6").isChecked());
        EXPECT_EQ(state().TiempoCaraA, 30);
        ASSERT_NO_FATAL_FAILURE(type("Segundo", QStringLiteral("1")));
        screenshot(QStringLiteral("08-short-tape-and-silence"));
        click("Go");
        ASSERT_EQ(answerer_->prompts().size(), 2u)
            << answerer_->texts().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(state().NumCaraA, PlannedSideA);
        std::vector<std::int16_t> order;
        for (int k = 1; k <= state().NumCanciones; ++k) order.push_back(state().Orden(k));
        ASSERT_EQ(order, PlannedOrder);
        ASSERT_TRUE(device_->playEnabled());
        screenshot(QStringLiteral("09-plan"));
    }

    // Play, and every prompt answered until the end, with the sink's monitor recorded.
    void recordToTheEnd() {
        prompted_ = answerer_->prompts().size();
        const QStringList expectedPrompts = expectedRecordingPrompts(2);
        watch_ = std::make_unique<QObject>();
        QObject::connect(device_, &cdaudio::CdDevice::Done, watch_.get(),
                         [this] { doneAt_[state().CancionActual] = clock_.elapsed(); });
        QObject::connect(&main_->timer2(), &QTimer::timeout, watch_.get(),
                         [this] { silenceEndAt_[state().CancionActual] = clock_.elapsed(); });
        tape::MonitorRecording monitor(dir_.filePath(QStringLiteral("monitor.raw")));
        ASSERT_TRUE(monitor.start()) << "parec does not record " << tape::NullSink << ".monitor";
        recording_ = true;
        const qint64 playedAt = clock_.elapsed();
        QTest::mouseClick(&main_->mediaControl().button(cdaudio::Button::Play), Qt::LeftButton);
        const bool ended = waitFor([this] { return answerer_->answered(EndMessage); }, 180000);
        recordingMs_ = clock_.elapsed() - playedAt;
        recorded_ = monitor.stop();
        recording_ = false;
        watch_.reset();
        settle();
        screenshot(QStringLiteral("%1-after-the-end").arg(++shot_));
        ASSERT_TRUE(ended) << "no end of the recording; prompts: "
                           << answerer_->texts().join(QStringLiteral(" | ")).toStdString();

        EXPECT_EQ(recordingPrompts(), expectedPrompts);
        for (std::size_t i = prompted_; i < answerer_->prompts().size(); ++i) {
            const Prompt& p = answerer_->prompts()[i];
            EXPECT_EQ(p.icon, p.title == QStringLiteral("Error") ? QMessageBox::Warning
                                                                 : QMessageBox::Information)
                << p.text.toStdString();
        }
    }

    // The recording: exactly the planned songs. An untrimmed end of a song is its track's
    // sector boundary; a trimmed one is the trim's millisecond.
    void expectThePlannedSongs() {
        std::vector<std::vector<std::int16_t>> songs;
        for (int k = 1; k <= state().NumCanciones; ++k) {
            const catalogue::Cancion& song = plannedSong(k);
            const int index = state().Orden(k);
            const cdaudio::testing::DiscImage& image = song.NumCd == 1 ? imageA_ : imageB_;
            const std::vector<std::int32_t>& sectors =
                song.NumCd == 1 ? DiscASectors : DiscBSectors;
            const auto track = static_cast<std::ptrdiff_t>(song.Pista - 1);
            const std::int64_t startSector =
                std::accumulate(sectors.begin(), sectors.begin() + track, std::int64_t{0}) +
                cdaudio::PregapSectors;
            const std::int64_t endSector = startSector + sectors[static_cast<std::size_t>(track)];
            const std::int64_t first = index == StartTrimmedSong
                                           ? cdaudio::millisecondsToFrame(song.PosicionMs)
                                           : startSector * cdaudio::FramesPerSector;
            const std::int64_t end =
                index == EndTrimmedSong
                    ? cdaudio::millisecondsToFrame(song.PosicionMs + song.LongitudMs)
                    : endSector * cdaudio::FramesPerSector;
            songs.push_back(image.expectedFrames(first, end));
        }
        heard_ = tape::analyseRecording(recorded_, songs);
        ASSERT_TRUE(heard_.failure.isEmpty())
            << heard_.failure.toStdString() << " (" << recorded_.size() / 2 << " frames recorded)";
    }

    // Between the songs: the chosen silence, plus the time a prompt stayed open; at the
    // tape turn nothing but the prompts.
    void expectTheChosenSilences() {
        QString gaps;
        for (int k = 2; k <= state().NumCanciones; ++k) {
            const double gap = heard_.gapMs(static_cast<std::size_t>(k - 1));
            const qint64 open = promptsOpenBefore(k);
            gaps += QStringLiteral(" %1:%2").arg(k).arg(gap, 0, 'f', 1);
            if (open > 0) gaps += QStringLiteral("(%1 open)").arg(open);
            if (k == state().NumCaraA + 1) {
                EXPECT_GE(gap, static_cast<double>(open)) << "at the tape turn";
                EXPECT_LT(gap, static_cast<double>(open) + SilenceMs / 2)
                    << "a silence after the tape turn, before plan position " << k;
                continue;
            }
            const bool timed = doneAt_.count(k) != 0 && silenceEndAt_.count(k) != 0;
            EXPECT_NEAR(gap - static_cast<double>(open), SilenceMs, SilenceToleranceMs)
                << "silence before plan position " << k << ": " << gap << " ms heard, " << open
                << " ms of it with a prompt open; Timer2 ran "
                << (timed ? silenceEndAt_[k] - doneAt_[k] : -1) << " ms";
        }
        std::printf("[ tape     ] recording %lld ms; gaps before each plan position, ms:%s\n",
                    recordingMs_, qPrintable(gaps));
    }

    // The window is usable again, and the program ends on "&Salir".
    void quitOnSalir() {
        EXPECT_TRUE(widget<QPushButton>("Salir").isEnabled());
        EXPECT_TRUE(device_->playEnabled());
        click("Salir");
        EXPECT_FALSE(main_->isVisible());
        EXPECT_FALSE(drive_->isVisible());
    }

    std::vector<std::int16_t> recorded_;
    qint64 recordingMs_ = 0;
    tape::TapeAnalysis heard_;
};

TEST_F(TapeTest, RecordsTheWholePlanToTheSampleWithTheChosenSilences) {
    ASSERT_NO_FATAL_FAILURE(startAnswered());
    ASSERT_NO_FATAL_FAILURE(addBothDiscs());
    ASSERT_NO_FATAL_FAILURE(deleteOneSong());
    ASSERT_NO_FATAL_FAILURE(trimAtStartAndEnd());
    ASSERT_NO_FATAL_FAILURE(planAShortTapeWithSilences());
    ASSERT_NO_FATAL_FAILURE(recordToTheEnd());
    ASSERT_NO_FATAL_FAILURE(expectThePlannedSongs());
    expectTheChosenSilences();
    quitOnSalir();
}

}  // namespace
