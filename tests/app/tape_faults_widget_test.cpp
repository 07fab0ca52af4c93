// A short tape recorded by the whole program while something outside its sound goes wrong:
// the window's thread stands still for a second, the output chosen for the run leaves the
// system (or stays, the tape on it alone), a stream is moved to another output by hand. Two songs
// of one disc on side A with three seconds between them: the shortest plan with a song to stand
// still in and a silence to stand still in. The sink's monitor is recorded meanwhile; what the tape
// must be, and which box the recording must end with, each case says.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <optional>
#include <thread>

#include "cdaudio/cd_audio_device.h"
#include "doubles/disc_image.h"
#include "monitor_recording_support.h"
#include "program_rig_support.h"
#include "prompt_answerer_support.h"
#include "tape_analysis_support.h"
#include "windows/main_window.h"
#include "windows/media_control.h"

namespace {

using Samples = std::vector<std::int16_t>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Two tracks of 4.15 and 3.49 s, neither a whole number of milliseconds long.
const std::vector<std::int32_t> TrackSectors = {311, 262};
constexpr int SilenceSeconds = 3;
constexpr double SilenceMs = SilenceSeconds * 1000.0;
// How far the silence may stray by the wall clock: two readings of parec's deliveries,
// each a block of its 20 ms latency late at most.
constexpr double WallClockToleranceMs = 50.0;
// How long the window's thread stands still.
constexpr milliseconds Hold{1000};
// The second output, and the name the program knows it by.
const QString ChosenSink = QStringLiteral("grabeta_chosen");
const QString ChosenName = QStringLiteral("Grabeta_elegida");

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Runs pactl; its exit code, and what it wrote on either output.
struct PactlRun {
    int exitCode = -1;
    QString out;
};
PactlRun pactl(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("pactl"), arguments);
    p.waitForFinished(5000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed()};
}

// The program's streams as the server lists them: (index, sink index) each.
std::vector<std::pair<QString, QString>> sinkInputs() {
    std::vector<std::pair<QString, QString>> inputs;
    const QString listed =
        pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")}).out;
    for (const QString& line : listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() > 1) inputs.emplace_back(f[0], f[1]);
    }
    return inputs;
}

// The index the server lists a sink under; empty when there is none of that name.
QString sinkIndex(const QString& name) {
    const QString listed =
        pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).out;
    for (const QString& line : listed.split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() > 1 && f[1] == name) return f[0];
    }
    return {};
}

// A second null sink at the CD's format, loaded for one test and unloaded after it.
class SecondSink {
  public:
    SecondSink(const QString& name, const QString& description)
        : module_(pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                         QStringLiteral("sink_name=") + name,
                         QStringLiteral("sink_properties=device.description=") + description,
                         QStringLiteral("rate=44100"), QStringLiteral("format=s16le"),
                         QStringLiteral("channels=2"), QStringLiteral("norewinds=1")})
                      .out),
          index_(sinkIndex(name)) {}
    ~SecondSink() {
        if (loaded()) unload();
    }
    SecondSink(const SecondSink&) = delete;
    SecondSink& operator=(const SecondSink&) = delete;

    bool loaded() const { return !index_.isEmpty(); }
    QString index() const { return index_; }
    bool unload() {
        index_.clear();
        return pactl({QStringLiteral("unload-module"), module_}).exitCode == 0;
    }

  private:
    QString module_;
    QString index_;
};

class TapeFaultRig : public tape::ProgramRig {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramRig::SetUp());
        if (IsSkipped()) return;
        shotPrefix_ = QStringLiteral("faults-");
        imagePath_ = image_.write(dir_.path(), QStringLiteral("imagen"));
        ASSERT_FALSE(imagePath_.isEmpty());
    }

    // The program on the image, with the options given, and the plan: both tracks on
    // side A with the silence between them.
    void startAndPlan(const QStringList& options = {}) {
        answerer_ = std::make_unique<tape::PromptAnswerer>(clock_);
        answerer_->setBeforeAnswer([this](QMessageBox& box, const tape::Prompt& p) {
            if (recording_ && p.title == QStringLiteral("Error"))
                screenshot(name() + QStringLiteral("-error"), &box);
        });
        ASSERT_NO_FATAL_FAILURE(startProgram({imagePath_}, {}, options));
        answerer_->setPositionSource([this] { return int{state().CancionActual}; });
        click("Añadir");
        ASSERT_EQ(state().NumCanciones, 2);
        click("Option6");
        ASSERT_NO_FATAL_FAILURE(type("Segundo", QString::number(SilenceSeconds)));
        click("Go");
        ASSERT_TRUE(device_->playEnabled()) << answerer_->texts().join('\n').toStdString();
        ASSERT_EQ(state().NumCaraA, 2);
        ASSERT_EQ(state().Orden(1), 1);
        prompted_ = answerer_->prompts().size();
    }

    // Play; from here each Done is noted with its instant.
    void play() {
        watch_ = std::make_unique<QObject>();
        QObject::connect(device_, &cdaudio::CdDevice::Done, watch_.get(),
                         [this] { doneAt_.push_back(Clock::now()); });
        recording_ = true;
        playedAt_ = Clock::now();
        QTest::mouseClick(&main_->mediaControl().button(cdaudio::Button::Play), Qt::LeftButton);
    }

    // Runs the event loop until the recording has ended, well or with an Error box.
    bool waitForTheEnd(int timeoutMs) {
        const bool ended = waitFor(
            [this] { return answerer_->answered(tape::EndMessage) || errorShown(); }, timeoutMs);
        recording_ = false;
        return ended;
    }
    bool errorShown() const {
        for (std::size_t i = prompted_; i < answerer_->prompts().size(); ++i) {
            if (answerer_->prompts()[i].title == QStringLiteral("Error")) return true;
        }
        return false;
    }

    // The boxes of the recording, each as "title: text".
    QStringList recordingPrompts() const {
        QStringList prompts;
        for (std::size_t i = prompted_; i < answerer_->prompts().size(); ++i) {
            const tape::Prompt& p = answerer_->prompts()[i];
            prompts << p.title + QStringLiteral(": ") + p.text;
        }
        return prompts;
    }

    // The whole of track k (from 1), as the disc holds it.
    Samples track(int k) const {
        const auto before = static_cast<std::ptrdiff_t>(k - 1);
        const std::int64_t first =
            std::accumulate(TrackSectors.begin(), TrackSectors.begin() + before, std::int64_t{0}) +
            cdaudio::PregapSectors;
        const std::int64_t end = first + TrackSectors[static_cast<std::size_t>(k - 1)];
        return image_.expectedFrames(first * cdaudio::FramesPerSector,
                                     end * cdaudio::FramesPerSector);
    }

    // Both songs whole in heard with the silence asked for between them, and nothing of the
    // tape in elsewhere (the monitor of another output).
    void expectTheTapeOnlyIn(const Samples& heard, const Samples& elsewhere,
                             const char* elsewhereName) const {
        const tape::TapeAnalysis tape = tape::analyseRecording(heard, {track(1), track(2)});
        ASSERT_TRUE(tape.failure.isEmpty()) << tape.failure.toStdString();
        EXPECT_NEAR(tape.gapMs(1), SilenceMs, tape::SilenceToleranceMs);
        EXPECT_TRUE(
            std::all_of(elsewhere.begin(), elsewhere.end(), [](std::int16_t s) { return s == 0; }))
            << "some of the tape went to " << elsewhereName;
    }

    // Runs the event loop until the instant.
    static void waitUntil(Clock::time_point instant) {
        waitFor([instant] { return Clock::now() >= instant; },
                static_cast<int>(std::max(0.0, msBetween(Clock::now(), instant))) + 1000);
    }

    static QString name() {
        return QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name())
            .replace(QLatin1Char('/'), QLatin1Char('-'));
    }

    QString imagePath_;
    const cdaudio::testing::DiscImage image_ = cdaudio::testing::DiscImage::audio(TrackSectors, 5);
    Clock::time_point playedAt_;
    std::vector<Clock::time_point> doneAt_;
};

// ---------------------------------------------------------------------------------------
// The window's thread held for a second (a slow repaint, a heavy dialog, a page swapped
// back in): the sound is pulled on the sound server's thread, so the tape goes on whole.
// The recording must end with the finish message alone, the songs to the sample, the
// silence counted to the frame and lasting its three seconds by the wall clock too.

enum class HeldPart { Song, Silence, SongStart };

struct HoldCase {
    const char* name;
    // The hold begins this long after Play, or after the first song's Done.
    bool afterDone;
    int delayMs;
    // Where the hold must lie on the tape: inside the first song, inside the silence, or
    // from the silence into the second song (the instant the song is cued to start at).
    HeldPart part;
};

class HeldWindowTest : public TapeFaultRig, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(HeldWindowTest, TheTapeGoesOnWholeWhileTheWindowStandsStill) {
    ASSERT_NO_FATAL_FAILURE(startAndPlan());
    const HoldCase& held = GetParam();
    tape::MonitorRecording monitor(dir_.filePath(QStringLiteral("monitor.raw")));
    monitor.timeArrivals();
    ASSERT_TRUE(monitor.start()) << "parec does not record " << tape::NullSink << ".monitor";

    std::optional<Clock::time_point> holdFrom;
    std::optional<Clock::time_point> holdTo;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (holdFrom || (held.afterDone && doneAt_.empty())) return;
        const Clock::time_point anchor = held.afterDone ? doneAt_.front() : playedAt_;
        if (Clock::now() < anchor + milliseconds(held.delayMs)) return;
        // The thread stands still here, timers, sound events and all.
        holdFrom = Clock::now();
        std::this_thread::sleep_for(Hold);
        holdTo = Clock::now();
    });
    poll.start(1);
    ASSERT_NO_FATAL_FAILURE(play());
    const bool ended = waitForTheEnd(30000);
    poll.stop();
    const Samples recorded = monitor.stop();
    ASSERT_TRUE(ended) << recordingPrompts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(recordingPrompts(), QStringList{QStringLiteral("Aviso: ") + tape::EndMessage});

    const tape::TapeAnalysis heard = tape::analyseRecording(recorded, {track(1), track(2)});
    ASSERT_TRUE(heard.failure.isEmpty())
        << heard.failure.toStdString() << " (" << recorded.size() / 2 << " frames recorded)";
    EXPECT_NEAR(heard.gapMs(1), SilenceMs, tape::SilenceToleranceMs);
    const auto silenceFrom = monitor.arrivalOf(heard.songs[0].endFrame - 1);
    const auto silenceTo = monitor.arrivalOf(heard.songs[1].firstFrame);
    ASSERT_TRUE(silenceFrom && silenceTo);
    EXPECT_NEAR(msBetween(*silenceFrom, *silenceTo), SilenceMs, WallClockToleranceMs);
    std::printf("[ held     ] silence %.1f ms on the tape, %.1f ms by the wall clock\n",
                heard.gapMs(1), msBetween(*silenceFrom, *silenceTo));

    // The hold lay where the case says, on the tape as parec delivered it.
    ASSERT_TRUE(holdFrom && holdTo) << "the window's thread was never held";
    EXPECT_GE(msBetween(*holdFrom, *holdTo), 1000.0);
    const std::int64_t from = monitor.arrivedBy(*holdFrom);
    const std::int64_t to = monitor.arrivedBy(*holdTo);
    const auto [start, end] = held.part == HeldPart::Song
                                  ? std::pair{heard.songs[0].firstFrame, heard.songs[0].endFrame}
                              : held.part == HeldPart::Silence
                                  ? std::pair{heard.songs[0].endFrame, heard.songs[1].firstFrame}
                                  : std::pair{heard.songs[0].endFrame, heard.songs[1].endFrame};
    EXPECT_GT(from, start) << "the hold began before the part it was meant for";
    EXPECT_LT(to, end) << "the hold ended after the part it was meant for";
    if (held.part == HeldPart::SongStart) {
        EXPECT_LT(from, heard.songs[1].firstFrame);
        EXPECT_GT(to, heard.songs[1].firstFrame);
    }
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldWindowTest,
                         ::testing::Values(HoldCase{"inASong", false, 1000, HeldPart::Song},
                                           HoldCase{"inASilence", true, 1000, HeldPart::Silence},
                                           HoldCase{"overASongStart", true, 2500,
                                                    HeldPart::SongStart}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// The output chosen with --output leaves the system during the recording (a card pulled
// out, a Bluetooth deck gone): a tape never goes on on another output. The recording stops
// with an Error that names the output, in a song as in the silence after one, and nothing
// of the tape reaches the default output afterwards.

struct GoneCase {
    const char* name;
    bool inSilence;  // a second into the silence; else a second and a half into the song
};

class GoneOutputTest : public TapeFaultRig, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(GoneOutputTest, AChosenOutputThatGoesStopsTheRecordingNamingIt) {
    SecondSink chosen(ChosenSink, ChosenName);
    ASSERT_TRUE(chosen.loaded()) << "pactl cannot load a second null sink";
    ASSERT_NO_FATAL_FAILURE(startAndPlan({QStringLiteral("--output"), ChosenSink}));
    tape::MonitorRecording onDefault(dir_.filePath(QStringLiteral("default.raw")));
    tape::MonitorRecording onChosen(dir_.filePath(QStringLiteral("chosen.raw")), ChosenSink);
    ASSERT_TRUE(onDefault.start());
    ASSERT_TRUE(onChosen.start());

    std::optional<Clock::time_point> goneAt;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (goneAt || (GetParam().inSilence && doneAt_.empty())) return;
        const Clock::time_point at = GetParam().inSilence ? doneAt_.front() + milliseconds(1000)
                                                          : playedAt_ + milliseconds(1500);
        if (Clock::now() < at) return;
        goneAt = Clock::now();
        EXPECT_TRUE(chosen.unload());
    });
    poll.start(1);
    ASSERT_NO_FATAL_FAILURE(play());
    const bool ended = waitForTheEnd(30000);
    poll.stop();
    // The default output is listened to until the tape would have ended.
    const double tapeMs = double(track(1).size() + track(2).size()) / 2 / 44.1 + SilenceMs;
    waitUntil(playedAt_ + milliseconds(static_cast<int>(tapeMs) + 500));
    const Samples onDefaultHeard = onDefault.stop(0);
    const Samples onChosenHeard = onChosen.stop(0);
    ASSERT_TRUE(goneAt) << "the output was never unloaded";
    ASSERT_TRUE(ended);

    const QString song = GetParam().inSilence ? QStringLiteral("02") : QStringLiteral("01");
    EXPECT_EQ(recordingPrompts(),
              QStringList{QStringLiteral("Error: No se ha podido reproducir la canción Nº %1 "
                                         "del Cd Nº 1.\n\nCausa: La salida de sonido «%2» ha "
                                         "desaparecido.\n\nLa grabación se ha detenido; pulsa "
                                         "Play para empezar de nuevo.")
                              .arg(song, ChosenName)});
    EXPECT_TRUE(device_->playEnabled());
    EXPECT_TRUE(sinkInputs().empty()) << "a stream of the program is still open";
    EXPECT_TRUE(std::all_of(onDefaultHeard.begin(), onDefaultHeard.end(), [](std::int16_t s) {
        return s == 0;
    })) << "the tape went on on the default output";
    // Until it went, the chosen output had the tape: the first song from its start, whole
    // when it went in the silence after it, and nothing after. (parec's stream goes on
    // recording silence once the monitor it recorded has gone.)
    const Samples first = track(1);
    const auto sound = std::find_if(onChosenHeard.begin(), onChosenHeard.end(),
                                    [](std::int16_t s) { return s != 0; });
    ASSERT_NE(sound, onChosenHeard.end()) << "nothing reached the chosen output";
    const auto start = onChosenHeard.begin() + (sound - onChosenHeard.begin()) / 2 * 2;
    const auto [songEnd, heardEnd] =
        std::mismatch(first.begin(), first.end(), start, onChosenHeard.end());
    EXPECT_GE(songEnd - first.begin(),
              GetParam().inSilence ? std::ptrdiff_t(first.size()) : std::ptrdiff_t{2 * 44100})
        << "the chosen output did not have the first song until it went";
    EXPECT_TRUE(std::all_of(heardEnd, onChosenHeard.end(), [](std::int16_t s) { return s == 0; }))
        << "the chosen output heard something else than the first song";
}

INSTANTIATE_TEST_SUITE_P(Unloads, GoneOutputTest,
                         ::testing::Values(GoneCase{"inASong", false},
                                           GoneCase{"inASilence", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same while a prompt is open between two songs: the first song's disc is done and
// the second's is asked for. Nothing sounds then, but the tape is not over: the next song
// must not go to the default output either.
using GoneInAPromptTest = TapeFaultRig;

TEST_F(GoneInAPromptTest, AChosenOutputThatGoesWhileADiscIsAskedForStopsTheRecording) {
    SecondSink chosen(ChosenSink, ChosenName);
    ASSERT_TRUE(chosen.loaded()) << "pactl cannot load a second null sink";
    const cdaudio::testing::DiscImage first =
        cdaudio::testing::DiscImage::audio({TrackSectors[0]}, 5);
    const cdaudio::testing::DiscImage second =
        cdaudio::testing::DiscImage::audio({TrackSectors[1]}, 6);
    const QStringList paths = {first.write(dir_.path(), QStringLiteral("uno")),
                               second.write(dir_.path(), QStringLiteral("dos"))};
    answerer_ = std::make_unique<tape::PromptAnswerer>(clock_);
    bool unloaded = false;
    answerer_->setBeforeAnswer([&](QMessageBox& box, const tape::Prompt& p) {
        if (recording_ && p.title == QStringLiteral("Aviso") && !unloaded) {
            unloaded = chosen.unload();
            // The server's word that the output went reaches the program meanwhile.
            QTest::qWait(300);
        }
        insertDiscAskedFor(p, 10);
        if (recording_)
            screenshot(name() + QStringLiteral("-%1").arg(answerer_->prompts().size()), &box);
    });
    ASSERT_NO_FATAL_FAILURE(startProgram(paths, {}, {QStringLiteral("--output"), ChosenSink}));
    answerer_->setPositionSource([this] { return int{state().CancionActual}; });
    click("Añadir");
    ASSERT_NO_FATAL_FAILURE(insertDisc(1));
    click("Añadir");
    ASSERT_EQ(state().NumCanciones, 2);
    click("Option6");
    ASSERT_NO_FATAL_FAILURE(type("Segundo", QString::number(SilenceSeconds)));
    click("Go");
    ASSERT_TRUE(device_->playEnabled()) << answerer_->texts().join('\n').toStdString();
    ASSERT_EQ(state().NumCaraA, 2);
    prompted_ = answerer_->prompts().size();
    tape::MonitorRecording onDefault(dir_.filePath(QStringLiteral("default.raw")));
    ASSERT_TRUE(onDefault.start());
    ASSERT_NO_FATAL_FAILURE(play());
    const bool ended = waitFor(
        [this] {
            return answerer_->answered(tape::EndMessage) ||
                   !recordingPrompts().filter(QStringLiteral("No se ha podido")).isEmpty();
        },
        30000);
    recording_ = false;
    // The default output is listened to for as long as the second song would have sounded.
    waitFor([] { return false; }, 4000);
    const Samples onDefaultHeard = onDefault.stop(0);
    ASSERT_TRUE(unloaded) << "no disc was asked for";
    ASSERT_TRUE(ended);
    // Disc 2 is in the drive at Play; disc 1 is asked for first, then disc 2 after it.
    EXPECT_EQ(recordingPrompts(),
              QStringList({QStringLiteral("Error: ") + tape::discPrompt(1),
                           QStringLiteral("Aviso: ") + tape::discPrompt(2),
                           QStringLiteral("Error: No se ha podido reproducir la canción Nº 01 del "
                                          "Cd Nº 2.\n\nCausa: La salida de sonido «%1» ya no "
                                          "está disponible.\n\nLa grabación se ha detenido; "
                                          "pulsa Play para empezar de nuevo.")
                               .arg(ChosenName)}));
    EXPECT_TRUE(std::all_of(onDefaultHeard.begin(), onDefaultHeard.end(), [](std::int16_t s) {
        return s == 0;
    })) << "the tape went on on the default output";
}

// ---------------------------------------------------------------------------------------
// The output chosen with --output, present throughout: the whole tape goes to it, to the
// sample, and nothing of it to the default output (on PipeWire as on PulseAudio, where a
// stream may be placed or moved by the session's policy).

using ChosenOutputTest = TapeFaultRig;

TEST_F(ChosenOutputTest, TheWholeTapeGoesToTheChosenOutputAndNothingToTheDefault) {
    SecondSink chosen(ChosenSink, ChosenName);
    ASSERT_TRUE(chosen.loaded()) << "pactl cannot load a second null sink";
    ASSERT_NO_FATAL_FAILURE(startAndPlan({QStringLiteral("--output"), ChosenSink}));
    tape::MonitorRecording onDefault(dir_.filePath(QStringLiteral("default.raw")));
    tape::MonitorRecording onChosen(dir_.filePath(QStringLiteral("chosen.raw")), ChosenSink);
    ASSERT_TRUE(onDefault.start());
    ASSERT_TRUE(onChosen.start());
    ASSERT_NO_FATAL_FAILURE(play());
    const bool ended = waitForTheEnd(30000);
    const Samples heard = onChosen.stop();
    const Samples elsewhere = onDefault.stop(0);
    ASSERT_TRUE(ended);
    EXPECT_EQ(recordingPrompts(), QStringList{QStringLiteral("Aviso: ") + tape::EndMessage});
    expectTheTapeOnlyIn(heard, elsewhere, "the default output");
}

// ---------------------------------------------------------------------------------------
// What a desktop's sound settings do when the user picks another output for the program
// during a song: they ask the server to move its stream. The program opens its streams so
// that they never move (a tape goes on where it began, or stops): the server refuses such
// a move (PulseAudio answers "Invalid argument"; the same command moves any other stream),
// so the recording goes on where it was and ends well, the tape whole on its output and
// nothing of it on the other. Were a server to move the stream all the same, the program
// would stop the recording with an Error naming the output; this one never does.

using MovedStreamTest = TapeFaultRig;

TEST_F(MovedStreamTest, AMoveByHandIsRefusedAndTheTapeGoesOnWhereItWas) {
    SecondSink other(QStringLiteral("grabeta_moved"), QStringLiteral("Grabeta_movida"));
    ASSERT_TRUE(other.loaded()) << "pactl cannot load a second null sink";
    ASSERT_NO_FATAL_FAILURE(startAndPlan());
    // Another program's stream on the default output, silent: the move that the server
    // refuses the program's stream it grants this one.
    QProcess control;
    control.start(QStringLiteral("pacat"),
                  {QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                   QStringLiteral("--channels=2"), QStringLiteral("/dev/zero")});
    ASSERT_TRUE(control.waitForStarted(5000));
    const auto stopControl = qScopeGuard([&] {
        control.kill();
        control.waitForFinished(5000);
    });
    ASSERT_TRUE(waitFor([] { return sinkInputs().size() == 1; }, 5000)) << "pacat plays nothing";
    const QString controlInput = sinkInputs().front().first;

    tape::MonitorRecording onDefault(dir_.filePath(QStringLiteral("default.raw")));
    tape::MonitorRecording onOther(dir_.filePath(QStringLiteral("other.raw")),
                                   QStringLiteral("grabeta_moved"));
    ASSERT_TRUE(onDefault.start());
    ASSERT_TRUE(onOther.start());
    std::vector<std::pair<QString, PactlRun>> moves;
    std::vector<std::pair<QString, QString>> afterMoves;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (!moves.empty() || Clock::now() < playedAt_ + milliseconds(1500)) return;
        for (const auto& [input, sink] : sinkInputs()) {
            moves.emplace_back(input,
                               pactl({QStringLiteral("move-sink-input"), input, other.index()}));
        }
        afterMoves = sinkInputs();
    });
    poll.start(1);
    ASSERT_NO_FATAL_FAILURE(play());
    const bool ended = waitForTheEnd(30000);
    poll.stop();
    const Samples heard = onDefault.stop();
    const Samples elsewhere = onOther.stop(0);
    ASSERT_TRUE(ended);
    EXPECT_EQ(recordingPrompts(), QStringList{QStringLiteral("Aviso: ") + tape::EndMessage});

    ASSERT_EQ(moves.size(), 2U) << "the program's stream and pacat's, in the first song";
    for (const auto& [input, run] : moves) {
        if (input == controlInput) {
            EXPECT_EQ(run.exitCode, 0)
                << "pactl cannot move pacat's stream: " << run.out.toStdString();
        } else {
            EXPECT_NE(run.exitCode, 0) << "the server moved the program's stream";
        }
    }
    for (const auto& [input, sink] : afterMoves) {
        EXPECT_EQ(sink,
                  input == controlInput ? other.index() : sinkIndex(QLatin1String(tape::NullSink)))
            << input.toStdString();
    }
    expectTheTapeOnlyIn(heard, elsewhere, "the other output");
}

// ---------------------------------------------------------------------------------------
// The rate the output runs at is in the drive window beside its name. An output that runs
// at another rate than the CD's converts the sound, and the tape is not the disc's to the
// sample: the recording says so once, in an Aviso, and goes on. (On Debian's stock PipeWire
// the graph runs at 48 000 Hz only: GRABETA_SOUND_SERVER=pipewire-stock.)

using OutputRateTest = TapeFaultRig;

TEST_F(OutputRateTest, TheRateIsShownAndAnOutputThatConvertsIsToldOnce) {
    const bool converts = qgetenv("GRABETA_SOUND_SERVER") == "pipewire-stock";
    const QString rate = converts ? QStringLiteral("48 000 Hz") : QStringLiteral("44 100 Hz");
    ASSERT_NO_FATAL_FAILURE(startAndPlan());
    ASSERT_NO_FATAL_FAILURE(play());
    ASSERT_TRUE(waitForTheEnd(30000));
    EXPECT_EQ(drive_->outputRate(), QStringLiteral("Grabeta_null · ") + rate);
    QStringList expected{QStringLiteral("Aviso: ") + tape::EndMessage};
    if (converts)
        expected.prepend(
            QStringLiteral("Aviso: La salida de sonido «Grabeta_null» funciona a 48 000 Hz y "
                           "convierte el sonido del CD (44 100 Hz): la cinta no será exacta a la "
                           "muestra.\n\nPara que PipeWire admita 44 100 Hz, crea el archivo "
                           "~/.config/pipewire/pipewire.conf.d/44100.conf con esta línea y "
                           "reinicia la sesión (o PipeWire):\n\n"
                           "default.clock.allowed-rates = [ 44100 48000 ]"));
    EXPECT_EQ(recordingPrompts(), expected);
    screenshot(QStringLiteral("drive-window-rate"));
}

}  // namespace
