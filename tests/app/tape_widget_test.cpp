// The whole program records a whole tape: the start-up window, the main window, the
// device built from the command line over two disc images, the drive window, the real
// message boxes, time and sound output. A user's road from two discs to the end of the
// recording; the PulseAudio null sink's monitor is recorded meanwhile, and the recording
// must be the planned songs, to the sample, with the chosen silence between them.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>

#include "app/command_line.h"
#include "backends/device_factory.h"
#include "card/card_content.h"
#include "cdaudio/cd_audio_device.h"
#include "doubles/disc_image.h"
#include "doubles/sound_server_support.h"
#include "monitor_recording_support.h"
#include "program_rig_support.h"
#include "prompt_answerer_support.h"
#include "recording/side_program.h"
#include "sides/changer_discs.h"
#include "sides/side_export.h"
#include "support/find_widget.h"
#include "support/plan_grid_drag.h"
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
// a side) and 1 s of silence. Side A is then songs 1, 2, 3, 6 and 8 of disc A and disc
// B's last two, 23.94 s of sound and 6 s of silence (by their whole seconds songs 1 to 7
// seemed to fill it, but they sound 26.8 s); side B disc B's first song, then songs 4, 5
// and 7 of disc A. That asks for disc 1 at Play, changes the disc within side A, turns
// the tape with disc B still in, and changes the disc again within side B.
constexpr int DeletedLine = 9;
constexpr int StartTrimLine = 1;
constexpr int EndTrimLine = 9;
// The two trimmed songs by their number in the song table, once the delete is done.
constexpr int StartTrimmedSong = 2;
constexpr int EndTrimmedSong = 10;
const std::vector<std::int16_t> PlannedOrder = {1, 2, 3, 6, 8, 10, 11, 9, 4, 5, 7};
constexpr std::int16_t PlannedSideA = 7;
constexpr double SilenceMs = 1000.0;
using tape::discPrompt;
using tape::EndMessage;
using tape::PromptSilenceToleranceMs;
using tape::SilenceToleranceMs;
const QString TapeTurnPrompt = QStringLiteral("Cambia la cinta de cara y despues pulsa Aceptar.");
const QString ConfirmTrim = QStringLiteral("¿ Estas seguro del cambio ?");

class TapeRig : public tape::ProgramRig {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramRig::SetUp());
        if (IsSkipped()) return;
        shotPrefix_ = QStringLiteral("tape-");
        paths_ = {imageA_.write(dir_.path(), QStringLiteral("a")),
                  imageB_.write(dir_.path(), QStringLiteral("b"))};
        ASSERT_FALSE(paths_[0].isEmpty() || paths_[1].isEmpty());
    }

    void startProgram() {
        ProgramRig::startProgram(paths_, [this](windows::StartupWindow& inicio) {
            inicio.grab().save(shots_ + QStringLiteral("/tape-01-startup.png"));
        });
    }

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

    // What the box asks for, done while it is open: the disc goes in through the drive
    // window; each recording prompt gets its picture.
    void actOnPrompt(QMessageBox& box, const Prompt& prompt) {
        const int disc = insertDiscAskedFor(prompt, 40);
        if (recording_) {
            const QString what = disc > 0                    ? QStringLiteral("disc-%1").arg(disc)
                                 : prompt.text == EndMessage ? QStringLiteral("end")
                                                             : QStringLiteral("tape-turn");
            screenshot(QStringLiteral("%1-prompt-%2").arg(++shot_).arg(what), &box);
        }
    }

    // The prompts the plan calls for, in order, each as "title: text": the first song's
    // disc when another is in the drive, the tape turn before side B, the disc at every
    // change of disc, and the end.
    QStringList expectedRecordingPrompts(int discInDrive) {
        const catalogue::ProgramState& s = state();
        QStringList prompts;
        const QString notice = QStringLiteral("Aviso: ");
        if (plannedSong(1).NumCd != discInDrive) {
            prompts << QStringLiteral("Error: ") + discPrompt(plannedSong(1).NumCd);
        }
        for (int k = 2; k <= s.NumCanciones; ++k) {
            if (k == s.NumCaraA + 1) prompts << notice + TapeTurnPrompt;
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

    QStringList paths_;
    const cdaudio::testing::DiscImage imageA_ = cdaudio::testing::DiscImage::audio(DiscASectors, 1);
    const cdaudio::testing::DiscImage imageB_ = cdaudio::testing::DiscImage::audio(DiscBSectors, 2);
    int shot_ = 10;
    // When the end of each song's play was handled and when the silence after it ended,
    // by the plan position that comes next.
    std::map<int, qint64> doneAt_;
    std::map<int, qint64> silenceEndAt_;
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
                                           ? cdaudio::millisecondsToFrame(song.PosicionMs).count()
                                           : startSector * cdaudio::FramesPerSector;
            const std::int64_t end =
                index == EndTrimmedSong
                    ? cdaudio::millisecondsToFrame(song.PosicionMs + song.LongitudMs).count()
                    : endSector * cdaudio::FramesPerSector;
            songs.push_back(image.expectedFrames(first, end));
        }
        heard_ = tape::analyseRecording(recorded_, songs);
        plannedSamples_ = songs;
        ASSERT_TRUE(heard_.failure.isEmpty())
            << heard_.failure.toStdString() << " (" << recorded_.size() / 2 << " frames recorded)";
    }

    // Between two songs of one side and disc exactly the chosen silence, to the frame;
    // where a prompt stands between them, the time it stayed open, then the silence
    // counted from the answer; at the tape turn nothing but the prompts.
    void expectTheChosenSilences() {
        QString gaps;
        for (int k = 2; k <= state().NumCanciones; ++k) {
            const double gap = heard_.gapMs(static_cast<std::size_t>(k - 1));
            const qint64 open = promptsOpenBefore(k);
            gaps += QStringLiteral(" %1:%2").arg(k).arg(gap, 0, 'f', 1);
            if (open == 0) {
                EXPECT_NEAR(gap, SilenceMs, SilenceToleranceMs)
                    << "silence before plan position " << k;
                continue;
            }
            gaps += QStringLiteral("(%1 open)").arg(open);
            const double silence = k == state().NumCaraA + 1 ? 0.0 : SilenceMs;
            EXPECT_GE(gap - static_cast<double>(open), silence - tape::PromptClockSlackMs)
                << "a prompt before plan position " << k << " came before the song had ended";
            const bool timed = doneAt_.count(k) != 0 && silenceEndAt_.count(k) != 0;
            const double tolerance =
                silence == 0.0 ? tape::UncuedPromptToleranceMs : PromptSilenceToleranceMs;
            EXPECT_LT(gap - static_cast<double>(open), silence + tolerance)
                << "silence after the prompt before plan position " << k << ": " << gap
                << " ms heard, " << open << " ms of it with a prompt open; Timer2 ran "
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
    // Each planned song's samples, in plan order.
    std::vector<std::vector<std::int16_t>> plannedSamples_;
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

// "A mano": two songs dragged in the grid, one within side A and one within side B, as
// the user drags them. The tape is the dragged order, to the sample, with every disc
// asked for as it is needed; the card and the side files follow it, each file a stretch
// of the recording.
TEST_F(TapeTest, ADraggedOrderIsTheOrderOnTheTapeOnTheCardAndInTheFiles) {
    ASSERT_NO_FATAL_FAILURE(startAnswered());
    ASSERT_NO_FATAL_FAILURE(addBothDiscs());
    ASSERT_NO_FATAL_FAILURE(deleteOneSong());
    ASSERT_NO_FATAL_FAILURE(trimAtStartAndEnd());
    ASSERT_NO_FATAL_FAILURE(planAShortTapeWithSilences());
    QAction* byHand = main_->findChild<QAction*>(QStringLiteral("OrdenAMano"));
    ASSERT_NE(byHand, nullptr);
    byHand->trigger();
    activateMain();
    // Side A: its fifth song second. Side B: its fourth song second.
    std::vector<std::int16_t> dragged;
    for (int k = 1; k <= state().NumCanciones; ++k) dragged.push_back(state().Orden(k));
    const auto moveWithin = [&dragged](std::size_t sideStart, std::size_t from, std::size_t to) {
        const std::int16_t song = dragged[sideStart + from - 1];
        dragged.erase(dragged.begin() + std::ptrdiff_t(sideStart + from - 1));
        dragged.insert(dragged.begin() + std::ptrdiff_t(sideStart + to - 1), song);
    };
    moveWithin(0, 5, 2);
    moveWithin(std::size_t(state().NumCaraA), 4, 2);
    ASSERT_EQ(support::dragSong(main_->grid(), 1, 5, 2), 2);
    ASSERT_EQ(support::dragSong(main_->grid(), 2, 4, 2), 2);
    std::vector<std::int16_t> order;
    for (int k = 1; k <= state().NumCanciones; ++k) order.push_back(state().Orden(k));
    ASSERT_EQ(order, dragged);
    ASSERT_EQ(state().NumCaraA, PlannedSideA);
    screenshot(QStringLiteral("hand-order"));

    ASSERT_NO_FATAL_FAILURE(recordToTheEnd());
    // A disc is asked for at the first song and wherever the dragged order changes disc.
    int changes = 1;
    for (std::size_t k = 1; k < dragged.size(); ++k)
        changes += state().Canciones(dragged[k]).NumCd != state().Canciones(dragged[k - 1]).NumCd;
    EXPECT_EQ(recordingPrompts().filter(QStringLiteral("Introduce")).size(), changes);
    ASSERT_NO_FATAL_FAILURE(expectThePlannedSongs());
    expectTheChosenSilences();

    const card::CardContent content = card::cardContent(state(), QStringLiteral("Mano"));
    std::vector<std::pair<int, int>> onCard;
    std::vector<std::pair<int, int>> planned;
    for (const card::CardSide* side : {&content.sideA, &content.sideB}) {
        for (const card::CardSong& song : side->songs) onCard.emplace_back(song.cd, song.track);
    }
    for (const std::int16_t song : dragged)
        planned.emplace_back(state().Canciones(song).NumCd, state().Canciones(song).Pista);
    EXPECT_EQ(onCard, planned);
    EXPECT_EQ(content.sideA.songs.size(), std::size_t{PlannedSideA});

    const QString folder = dir_.filePath(QStringLiteral("caras"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const sides::ExportOutcome written = sides::exportSides(
        recording::sideProgram(state()), {folder, QStringLiteral("Mano"), sides::Format::Flac},
        sides::changerDiscs(state(), device_->changer()), {});
    ASSERT_EQ(written.end, sides::ExportOutcome::End::Written) << written.error.toStdString();
    std::vector<std::vector<std::int16_t>> files;
    for (const int side : {1, 2}) {
        const QString path = QDir(folder).filePath(
            sides::sideBaseName(QStringLiteral("Mano"), side) + QStringLiteral(".flac"));
        SF_INFO info{};
        SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << path.toStdString();
        std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames) *
                                          static_cast<std::size_t>(info.channels));
        sf_readf_short(file, samples.data(), info.frames);
        sf_close(file);
        files.push_back(std::move(samples));
    }
    // Each file holds its side's songs in the dragged order, to the sample, with the
    // plan's silence between them (the recording's are longer where a disc was asked for).
    const auto split = plannedSamples_.begin() + PlannedSideA;
    const std::vector<std::vector<std::vector<std::int16_t>>> sideSongs = {
        {plannedSamples_.begin(), split}, {split, plannedSamples_.end()}};
    for (std::size_t side = 0; side < 2; ++side) {
        const tape::TapeAnalysis inFile = tape::analyseRecording(files[side], sideSongs[side]);
        ASSERT_TRUE(inFile.failure.isEmpty()) << side << ": " << inFile.failure.toStdString();
        for (std::size_t k = 1; k < sideSongs[side].size(); ++k)
            EXPECT_NEAR(inFile.gapMs(k), SilenceMs, SilenceToleranceMs) << side << " " << k;
    }
}

// A sound server that stops playing for two seconds, in a song or in the silence after
// it: the tape has a hole, and the recording ends with an Error box that says how long,
// never with the finish message alone.
struct StallCase {
    const char* name;
    bool inSilence;
};

class StalledOutputTest : public TapeTest, public ::testing::WithParamInterface<StallCase> {};

TEST_P(StalledOutputTest, ATwoSecondStallEndsTheRecordingWithAnError) {
    ASSERT_NO_FATAL_FAILURE(startAnswered());
    ASSERT_NO_FATAL_FAILURE(addBothDiscs());
    ASSERT_NO_FATAL_FAILURE(deleteOneSong());
    ASSERT_NO_FATAL_FAILURE(trimAtStartAndEnd());
    ASSERT_NO_FATAL_FAILURE(planAShortTapeWithSilences());
    prompted_ = answerer_->prompts().size();
    const auto freeze = &sound_test::freezeOutput;
    qint64 playedAt = -1;
    qint64 frozenAt = -1;
    bool resumed = false;
    watch_ = std::make_unique<QObject>();
    // In the silence: as the first song is Done. In the song: a second into it.
    QObject::connect(device_, &cdaudio::CdDevice::Done, watch_.get(), [&] {
        if (GetParam().inSilence && frozenAt < 0 && freeze(true)) frozenAt = clock_.elapsed();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, watch_.get(), [&] {
        if (!GetParam().inSilence && frozenAt < 0 && clock_.elapsed() - playedAt >= 1000 &&
            freeze(true)) {
            frozenAt = clock_.elapsed();
        }
        if (frozenAt >= 0 && !resumed && clock_.elapsed() - frozenAt >= 2000) {
            resumed = freeze(false);
        }
    });
    poll.start(5);
    recording_ = true;  // each box of the recording gets its picture
    playedAt = clock_.elapsed();
    QTest::mouseClick(&main_->mediaControl().button(cdaudio::Button::Play), Qt::LeftButton);
    const auto errorShown = [this] {
        for (std::size_t i = prompted_; i < answerer_->prompts().size(); ++i) {
            const Prompt& p = answerer_->prompts()[i];
            if (p.title == QStringLiteral("Error") &&
                !p.text.startsWith(QStringLiteral("Introduce"))) {
                return true;
            }
        }
        return answerer_->answered(EndMessage);
    };
    const bool ended = waitFor(errorShown, 60000);
    recording_ = false;
    poll.stop();
    watch_.reset();
    if (!resumed) freeze(false);
    ASSERT_GE(frozenAt, 0) << "the output " << tape::NullSink << " cannot be frozen";
    ASSERT_TRUE(ended);
    const QStringList prompts = recordingPrompts();
    EXPECT_FALSE(answerer_->answered(EndMessage))
        << prompts.join(QStringLiteral(" | ")).toStdString();
    ASSERT_FALSE(prompts.isEmpty());
    const QString where = GetParam().inSilence ? QStringLiteral(" s antes de la canción Nº ")
                                               : QStringLiteral(" s en la canción Nº ");
    // The hole as the watch measured it: the freeze takes effect and ends some tens of
    // milliseconds after it is asked for (pactl's start, on PulseAudio), so two seconds
    // read as 1,7 to 2,3 s.
    const QString head = QStringLiteral("Error: La cinta tiene un hueco de ");
    ASSERT_TRUE(prompts.last().startsWith(head) && prompts.last().contains(where))
        << prompts.last().toStdString();
    const double hole = prompts.last()
                            .mid(head.size())
                            .section(QLatin1Char(' '), 0, 0)
                            .replace(',', '.')
                            .toDouble();
    EXPECT_GE(hole, 1.7) << prompts.last().toStdString();
    EXPECT_LE(hole, 2.3) << prompts.last().toStdString();
    screenshot(QStringLiteral("stall-%1").arg(QString::fromUtf8(GetParam().name)));
}

INSTANTIATE_TEST_SUITE_P(Stalls, StalledOutputTest,
                         ::testing::Values(StallCase{"inASong", false},
                                           StallCase{"inASilence", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
