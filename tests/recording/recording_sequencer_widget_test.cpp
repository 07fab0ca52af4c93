// The recording as the user drives it with the media control's buttons.
#include <gtest/gtest.h>

#include <QTimer>

#include "recording/recording_sequencer.h"
#include "recording/recording_support.h"

namespace {

using cdaudio::Button;
using doubles::FakeDisc;
using doubles::PlayRecord;
using doubles::ShownBox;
using forms::Style;
using recording_support::Planned;
using recording_support::RecordingHarness;

const QString TapeTurn = QStringLiteral("Cambia la cinta de cara y despues pulsa Aceptar.");
const QString Finished = QStringLiteral("La grabación ha terminado.");

QString discPrompt(int cd) {
    return QStringLiteral("Introduce el Cd Nº %1 y despues pulsa Aceptar.").arg(cd);
}

FakeDisc disc1() {
    return FakeDisc::fromSeconds({100, 200, 150});
}
FakeDisc disc2() {
    return FakeDisc::fromSeconds({120, 90});
}

class SequencerTest : public ::testing::Test {
  protected:
    // A new play of this planned song's range.
    PlayRecord playOf(Planned song) {
        const auto [from, to] = h.rangeOf(song.cd, song.track);
        return {from, to, false};
    }
    // The last play the device started is a new play of this planned song.
    void expectPlaying(Planned song, const char* where) {
        ASSERT_FALSE(h.cd.plays.empty()) << where;
        EXPECT_EQ(h.cd.plays.back(), playOf(song)) << where;
        EXPECT_TRUE(h.cd.playing()) << where;
    }
    // As the silence timer's tick would come, through its own signal.
    void fireTimer2() {
        ASSERT_TRUE(
            QMetaObject::invokeMethod(&h.window->timer2(), "timeout", Qt::DirectConnection));
    }
    void expectStoppedState() {
        EXPECT_TRUE(h.cd.playEnabled());
        EXPECT_FALSE(h.cd.pauseEnabled());
        EXPECT_FALSE(h.cd.stopEnabled());
        EXPECT_TRUE(h.cd.ejectEnabled());
        EXPECT_FALSE(h.form().Timer1->enabled());
        EXPECT_FALSE(h.form().Timer2->enabled());
        EXPECT_FALSE(h.window->timer2().isActive());
        EXPECT_EQ(h.songReading(), QStringLiteral("0-00"));
        EXPECT_EQ(h.frameShown(), 0);
        EXPECT_TRUE(h.selectedLines().empty());
        EXPECT_FALSE(h.state().EnMarcha);
        EXPECT_TRUE(h.form().Go->enabled());
        EXPECT_TRUE(h.form().Option1->enabled());
    }
    void expectAtFirstSong(Planned first) {
        const auto [from, to] = h.rangeOf(first.cd, first.track);
        EXPECT_EQ(h.state().CancionActual, 1);
        EXPECT_EQ(h.cd.from(), from);
        EXPECT_EQ(h.cd.to(), to);
    }
    RecordingHarness h;
};

// Side A: CD 1 tracks 1 and 3; side B: CD 2 tracks 2 and 1, then CD 1 track 2.
const std::vector<Planned> TwoDiscPlan = {{1, 1}, {1, 3}, {2, 2}, {2, 1}, {1, 2}};

class WholeRecording : public SequencerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WholeRecording, PlaysTheTwoDiscPlanWithTheTapeTurnAndTheDiscChanges) {
    const QString silence = QString::fromLatin1(GetParam());
    h.setUpPlan({disc1(), disc2()}, TwoDiscPlan, 2);
    h.chooseSilence(silence);
    h.insertDisc(1);

    // The song ended; with a silence, the next one starts only when Timer2 fires.
    auto next = [&](Planned song, bool silent, const char* where) {
        const std::size_t before = h.cd.plays.size();
        h.endPlay();
        if (silent) {
            EXPECT_EQ(h.cd.plays.size(), before) << where;
            EXPECT_TRUE(h.form().Timer2->enabled()) << where;
            EXPECT_EQ(h.form().Timer2->interval(), 3000) << where;
            EXPECT_TRUE(h.window->timer2().isActive()) << where;
            fireTimer2();
            EXPECT_FALSE(h.form().Timer2->enabled()) << where;
        } else {
            EXPECT_FALSE(h.form().Timer2->enabled()) << where;
        }
        EXPECT_EQ(h.cd.plays.size(), before + 1) << where;
        expectPlaying(song, where);
    };
    const bool silent = !silence.isEmpty();

    h.press(Button::Play);
    expectPlaying({1, 1}, "first song");
    EXPECT_TRUE(h.boxes.shown.empty());
    EXPECT_TRUE(h.controlsSwitched());
    EXPECT_TRUE(h.form().Timer1->enabled());
    EXPECT_EQ(h.form().Timer1->interval(), 1000);
    EXPECT_TRUE(h.form().Picture(11).visible());
    EXPECT_TRUE(h.form().Picture(23).visible());
    EXPECT_EQ(h.songReading(), QStringLiteral("1-01"));
    EXPECT_EQ(h.selectedLines(), std::vector<int>{0});
    EXPECT_FALSE(h.cd.playEnabled());
    EXPECT_TRUE(h.cd.pauseEnabled());
    EXPECT_TRUE(h.cd.stopEnabled());
    EXPECT_FALSE(h.cd.ejectEnabled());
    EXPECT_TRUE(h.cd.notifyRequested());

    next({1, 3}, silent, "second song");
    EXPECT_EQ(h.songReading(), QStringLiteral("1-03"));
    EXPECT_EQ(h.selectedLines(), std::vector<int>{2});

    // Side B: the tape turn comes before the song is positioned, its line already
    // selected; the disc goes in while the tape prompt is open, and the disc prompt
    // still comes once.
    std::vector<int> linesAtTurn;
    std::int32_t fromAtTurn = 0;
    h.boxes.whileOpen([&](const ShownBox&) {
        linesAtTurn = h.selectedLines();
        fromAtTurn = h.cd.from();
        h.insertDisc(2);
    });
    next({2, 2}, false, "first song of side B");
    EXPECT_EQ(linesAtTurn, std::vector<int>{4});
    EXPECT_EQ(fromAtTurn, h.rangeOf(1, 3).first);
    EXPECT_EQ(h.songReading(), QStringLiteral("2-02"));

    next({2, 1}, silent, "fourth song");

    h.boxes.whileOpen([&](const ShownBox&) { h.insertDisc(1); });
    next({1, 2}, silent, "last song");
    EXPECT_EQ(h.selectedLines(), std::vector<int>{1});

    h.endPlay();
    const std::vector<ShownBox> expected = {{TapeTurn, Style::Information, "Aviso"},
                                            {discPrompt(2), Style::Information, "Aviso"},
                                            {discPrompt(1), Style::Information, "Aviso"},
                                            {Finished, Style::Information, "Aviso"}};
    EXPECT_EQ(h.boxes.shown, expected);
    std::vector<PlayRecord> plannedPlays;
    for (const Planned& song : TwoDiscPlan) plannedPlays.push_back(playOf(song));
    EXPECT_EQ(h.cd.plays, plannedPlays);
    // Each play is told which song follows it on its own: the next one where neither the
    // tape turn nor a change of disc stands between them, with the plan's silence.
    const std::int32_t silenceMs = silent ? 3000 : 0;
    auto following = [&](Planned song) {
        const auto [from, to] = h.rangeOf(song.cd, song.track);
        return std::optional<cdaudio::CdDevice::Following>({from, to, silenceMs});
    };
    const std::vector<std::optional<cdaudio::CdDevice::Following>> followings = {
        following(TwoDiscPlan[1]), std::nullopt, following(TwoDiscPlan[3]), std::nullopt,
        std::nullopt};
    EXPECT_EQ(h.cd.followings, followings);
    // At the start of each silence the song after it is cued to sound once it is over.
    std::vector<cdaudio::CdDevice::Following> cues;
    if (silent) {
        for (const Planned& song : {TwoDiscPlan[1], TwoDiscPlan[3], TwoDiscPlan[4]})
            cues.push_back(*following(song));
    }
    EXPECT_EQ(h.cd.cues, cues);
    EXPECT_FALSE(h.form().Timer1->enabled());
    EXPECT_TRUE(h.cd.playEnabled());
    EXPECT_FALSE(h.cd.pauseEnabled());
    EXPECT_FALSE(h.cd.stopEnabled());
    EXPECT_FALSE(h.controlsSwitched());
    EXPECT_TRUE(h.form().Go->enabled());
    EXPECT_TRUE(h.selectedLines().empty());
    EXPECT_EQ(h.songReading(), QStringLiteral("1-02"));
    expectAtFirstSong({1, 1});

    // The same plan again, from its first song, as a new recording.
    h.MainWindowHarness::clock.advance(500.0);
    h.press(Button::Play);
    expectPlaying({1, 1}, "second recording");
    EXPECT_EQ(h.boxes.shown.size(), 4U);
    EXPECT_TRUE(h.controlsSwitched());
    EXPECT_EQ(h.songReading(), QStringLiteral("1-01"));
    h.tickFor(3);
    EXPECT_EQ(h.clockReading(), QStringLiteral("000:03"));
}

INSTANTIATE_TEST_SUITE_P(Silences, WholeRecording, ::testing::Values("", "3"),
                         [](const auto& info) {
                             return std::string(info.param[0] ? "Parada" : "Ninguno");
                         });

TEST_F(SequencerTest, PlayAsksForTheDiscUntilTheRightOneIsIn) {
    h.setUpPlan({disc1(), disc2()}, {{1, 2}, {2, 1}}, 1);
    h.cd.takeOut();
    // Whatever the range was left at, the song is positioned again after a prompt.
    h.cd.setFrom(1);
    h.cd.setTo(2);
    int prompts = 0;
    h.boxes.everyBox([&](const ShownBox&) {
        ++prompts;
        if (prompts == 2) h.insertDisc(2);  // the wrong one
        if (prompts == 3) h.insertDisc(1);
    });
    h.press(Button::Play);
    const std::vector<ShownBox> expected(3, ShownBox{discPrompt(1), Style::Exclamation, "Error"});
    EXPECT_EQ(h.boxes.shown, expected);
    expectPlaying({1, 2}, "after the prompts");
    EXPECT_TRUE(h.controlsSwitched());
}

// A disc that no drive of the run can hold (a changer of images and folders without it) is
// asked for once, naming its album, with a way out: stopping there ends the recording as
// Stop does, instead of asking again forever. A disc that can be inserted gets the plain
// prompt.
TEST_F(SequencerTest, ADiscNoDriveCanHoldIsAskedForOnceWithAWayOut) {
    const QString named = QStringLiteral("Introduce el Cd Nº 2 y despues pulsa Aceptar.");
    const QString unreachable = QStringLiteral(
        "El Cd Nº 2 («Días de radio») no está entre los discos de esta sesión: ninguna unidad "
        "lo puede tener.\n\nPara grabar esta lista entera, abre Grabeta con ese disco. Pulsa "
        "«Detener la grabación» para terminar aquí, o Aceptar para comprobar de nuevo.");
    struct Case {
        const char* run;
        std::optional<std::vector<FakeDisc>> changer;
        std::vector<ShownBox> boxes;
        bool recorded;
    };
    const Case cases[] = {
        {"a real drive",
         std::nullopt,
         {{named, Style::Information, "Aviso"}, {Finished, Style::Information, "Aviso"}},
         true},
        {"a changer with both discs",
         std::vector<FakeDisc>{disc1(), disc2()},
         {{named, Style::Information, "Aviso"}, {Finished, Style::Information, "Aviso"}},
         true},
        {"a changer without CD 2",
         std::vector<FakeDisc>{disc1()},
         {{unreachable, Style::OkStop, "Aviso"}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        RecordingHarness run;
        run.setUpPlan({disc1(), disc2()}, {{1, 2}, {2, 1}}, 2);
        run.state().discAlbums(2) = QStringLiteral("Días de radio");
        run.cd.changerDiscs = c.changer;
        run.insertDisc(1);
        run.press(Button::Play);
        run.boxes.everyBox([&](const ShownBox&) {
            if (!c.changer || c.changer->size() == 2) run.insertDisc(2);
        });
        run.endPlay();
        if (c.recorded) run.endPlay();
        EXPECT_EQ(run.boxes.shown, c.boxes);
        EXPECT_EQ(run.cd.plays.size(), c.recorded ? 2U : 1U);
        EXPECT_FALSE(run.controlsSwitched());
        EXPECT_TRUE(run.cd.playEnabled());
        EXPECT_EQ(run.state().CancionActual, 1);
        if (c.recorded) continue;
        // Stopped at the prompt as by Stop.
        EXPECT_FALSE(run.state().EnMarcha);
        EXPECT_TRUE(run.cd.ejectEnabled());
        EXPECT_FALSE(run.form().Timer1->enabled());
        EXPECT_EQ(run.songReading(), QStringLiteral("0-00"));
    }

    // The first disc of the plan, asked for at Play: the press is refused, nothing starts.
    h.setUpPlan({disc1(), disc2()}, {{2, 1}, {1, 2}}, 2);
    h.cd.changerDiscs = std::vector<FakeDisc>{disc1()};
    h.insertDisc(1);
    h.press(Button::Play);
    ASSERT_EQ(h.boxes.shown.size(), 1U);
    EXPECT_EQ(h.boxes.shown[0].style, Style::OkStop);
    EXPECT_EQ(h.boxes.shown[0].title, QStringLiteral("Error"));
    EXPECT_TRUE(h.cd.plays.empty());
    EXPECT_FALSE(h.controlsSwitched());
    EXPECT_TRUE(h.cd.playEnabled());
}

TEST_F(SequencerTest, PauseThenPlayKeepsTheClockAndResumes) {
    h.setUpPlan({disc1()}, {{1, 1}, {1, 2}, {1, 3}}, 3);
    h.insertDisc(1);
    h.press(Button::Play);
    const std::int32_t start = h.state().HoraComienzo;
    h.tickFor(65);
    EXPECT_EQ(h.clockReading(), QStringLiteral("001:05"));

    h.press(Button::Pause);  // the aborted play's Done arrives too
    EXPECT_FALSE(h.state().EnMarcha);
    EXPECT_TRUE(h.cd.paused());
    EXPECT_TRUE(h.cd.playEnabled());
    EXPECT_FALSE(h.cd.pauseEnabled());
    EXPECT_FALSE(h.cd.stopEnabled());
    EXPECT_FALSE(h.cd.ejectEnabled());
    EXPECT_EQ(h.state().CancionActual, 1);
    EXPECT_TRUE(h.form().Timer1->enabled());
    EXPECT_TRUE(h.controlsSwitched());

    h.tickFor(120);
    EXPECT_EQ(h.clockReading(), QStringLiteral("001:05"));

    h.press(Button::Play);
    EXPECT_TRUE(h.boxes.shown.empty());
    EXPECT_EQ(h.cd.plays.size(), 2U);
    EXPECT_TRUE(h.cd.plays.back().resumed);
    EXPECT_TRUE(h.controlsSwitched());  // no second switch
    EXPECT_EQ(h.state().HoraComienzo, start + 120);
    h.tickFor(1);
    EXPECT_EQ(h.clockReading(), QStringLiteral("001:06"));
}

// Each song is played, followed on and cued with its own gain, and the gains are made
// ready once, as the recording starts, not at a resume.
TEST_F(SequencerTest, EverySongGoesToTheDeviceWithItsGain) {
    h.setUpPlan({disc1()}, {{1, 3}, {1, 1}, {1, 2}}, 3);
    h.chooseSilence(QStringLiteral("3"));
    h.insertDisc(1);
    int readied = 0;
    auto gainOf = [](int song) { return -1.5 * song; };
    h.sequencer().setGains({[&readied] {
                                ++readied;
                                return true;
                            },
                            gainOf});
    auto gainAt = [&](int position) { return gainOf(h.state().Orden(position)); };

    h.press(Button::Play);
    EXPECT_EQ(readied, 1);
    ASSERT_EQ(h.cd.playGains.size(), 1U);
    EXPECT_EQ(h.cd.playGains.back(), gainAt(1));
    ASSERT_TRUE(h.cd.followings.back().has_value());
    EXPECT_EQ(h.cd.followings.back()->gainDb, gainAt(2));
    EXPECT_NE(gainAt(1), gainAt(2));

    h.endPlay();
    ASSERT_FALSE(h.cd.cues.empty());
    EXPECT_EQ(h.cd.cues.back().gainDb, gainAt(2)) << "the cued song";
    fireTimer2();
    EXPECT_EQ(h.cd.playGains.back(), gainAt(2));
    EXPECT_EQ(h.cd.followings.back()->gainDb, gainAt(3));

    h.press(Button::Pause);
    h.press(Button::Play);
    EXPECT_TRUE(h.cd.plays.back().resumed);
    EXPECT_EQ(h.cd.playGains.back(), gainAt(2));
    EXPECT_EQ(readied, 1) << "a resume is no new recording";
}

TEST_F(SequencerTest, StopInTheThirdSongZeroesTheDisplaysAndStartsOverFromTheFirstSong) {
    h.setUpPlan({disc1(), disc2()}, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}, 2);
    h.boxes.everyBox([&](const ShownBox& box) {
        if (box.text == discPrompt(2)) h.insertDisc(2);
        if (box.text == discPrompt(1)) h.insertDisc(1);
    });
    h.insertDisc(1);
    h.press(Button::Play);
    h.tickFor(100);
    h.endPlay();
    h.tickFor(200);
    h.endPlay();
    expectPlaying({2, 1}, "third song");
    h.tickFor(30);
    EXPECT_EQ(h.clockReading(), QStringLiteral("005:30"));
    EXPECT_EQ(h.songReading(), QStringLiteral("2-01"));

    h.MainWindowHarness::clock.advance(0.6);  // the start rounds up: elapsed just below zero
    h.cd.press(Button::Stop);
    EXPECT_EQ(h.clockReading(), QStringLiteral("000:00"));
    expectStoppedState();
    RecordingHarness::settle();
    expectAtFirstSong({1, 1});
    EXPECT_FALSE(h.cd.playing());

    const std::size_t prompts = h.boxes.shown.size();
    h.MainWindowHarness::clock.advance(50.4);
    h.press(Button::Play);  // disc 2 is in: the first song's disc is asked for
    ASSERT_EQ(h.boxes.shown.size(), prompts + 1);
    EXPECT_EQ(h.boxes.shown.back().text, discPrompt(1));
    EXPECT_EQ(h.boxes.shown.back().style, forms::Style::Exclamation);
    expectPlaying({1, 1}, "after Stop");
    EXPECT_TRUE(h.controlsSwitched());
    EXPECT_EQ(h.songReading(), QStringLiteral("1-01"));
    h.tickFor(2);
    EXPECT_EQ(h.clockReading(), QStringLiteral("000:02"));
}

class InSilence : public SequencerTest {
  protected:
    void SetUp() override {
        h.setUpPlan({disc1()}, {{1, 1}, {1, 2}, {1, 3}}, 3);
        h.chooseSilence(QStringLiteral("7"));
        h.insertDisc(1);
        h.press(Button::Play);
        h.tickFor(100);
        h.endPlay();
        ASSERT_TRUE(h.form().Timer2->enabled());
        ASSERT_EQ(h.form().Timer2->interval(), 7000);
    }
};

TEST_F(InSilence, StopEndsTheSilenceAndTheNextPlayStartsFromTheFirstSong) {
    h.cd.press(Button::Stop);
    RecordingHarness::settle();
    expectStoppedState();
    expectAtFirstSong({1, 1});
    EXPECT_EQ(h.cd.plays.size(), 1U);

    h.press(Button::Play);
    EXPECT_EQ(h.cd.plays.size(), 2U);
    expectPlaying({1, 1}, "after Stop in the silence");
    EXPECT_TRUE(h.controlsSwitched());
}

TEST_F(InSilence, PauseHoldsTheNextSongUntilPlayWithoutANewClock) {
    h.tickFor(1);
    EXPECT_EQ(h.clockReading(), QStringLiteral("001:41"));
    h.press(Button::Pause);
    EXPECT_FALSE(h.form().Timer2->enabled());
    EXPECT_FALSE(h.window->timer2().isActive());
    h.tickFor(60);
    EXPECT_EQ(h.cd.plays.size(), 1U);
    EXPECT_EQ(h.clockReading(), QStringLiteral("001:41"));

    h.press(Button::Play);
    expectPlaying({1, 2}, "after Pause in the silence");
    EXPECT_FALSE(h.cd.plays.back().resumed);
    EXPECT_EQ(h.state().CancionActual, 2);
    EXPECT_TRUE(h.controlsSwitched());
    EXPECT_TRUE(h.boxes.shown.empty());
    h.tickFor(1);
    EXPECT_EQ(h.clockReading(), QStringLiteral("001:42"));

    // The recording goes on as before: the next silence, then the last song.
    h.endPlay();
    EXPECT_TRUE(h.form().Timer2->enabled());
    fireTimer2();
    expectPlaying({1, 3}, "last song");
}

struct Failure {
    const char* cause;
    const char* text;
};

class FailedPlay : public SequencerTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(FailedPlay, StopsTheRecordingAndSaysWhy) {
    h.setUpPlan({disc1()}, {{1, 1}, {1, 3}, {1, 2}}, 3);
    h.insertDisc(1);
    h.press(Button::Play);
    h.endPlay();
    h.endPlay(cdaudio::notify::Failure, QString::fromUtf8(GetParam().cause));
    ASSERT_EQ(h.boxes.shown.size(), 1U);
    EXPECT_EQ(h.boxes.shown[0].text, QString::fromUtf8(GetParam().text));
    EXPECT_EQ(h.boxes.shown[0].style, forms::Style::Exclamation);
    EXPECT_EQ(h.boxes.shown[0].title, QStringLiteral("Error"));
    // The rest of the plan is not run through over a blank tape.
    EXPECT_EQ(h.cd.plays.size(), 2U);
    EXPECT_EQ(h.clockReading(), QStringLiteral("000:00"));
    expectStoppedState();
    expectAtFirstSong({1, 1});

    h.press(Button::Play);
    expectPlaying({1, 1}, "after the failure");
    EXPECT_TRUE(h.controlsSwitched());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, FailedPlay,
    ::testing::Values(
        Failure{
            "Se ha sacado el disco de la unidad.",
            "No se ha podido reproducir la canción Nº 03 del Cd Nº 1.\n\nCausa: Se ha sacado el "
            "disco de la unidad.\n\nLa grabación se ha detenido; pulsa Play para empezar de "
            "nuevo."},
        Failure{"",
                "No se ha podido reproducir la canción Nº 03 del Cd Nº 1.\n\nLa grabación se ha "
                "detenido; pulsa Play para empezar de nuevo."}),
    [](const auto& info) {
        return std::string(info.param.cause[0] ? "WithCause" : "WithoutCause");
    });

// An output that stood still left a hole in the tape: the box says how long, and in which
// song or before it, so the user knows what to record again.
struct Hole {
    const char* name;
    cdaudio::OutputGap gap;
    const char* text;
};

class StalledOutput : public SequencerTest, public ::testing::WithParamInterface<Hole> {};

TEST_P(StalledOutput, StopsTheRecordingAndNamesTheHole) {
    h.setUpPlan({disc1()}, {{1, 1}, {1, 3}, {1, 2}}, 3);
    h.insertDisc(1);
    h.press(Button::Play);
    h.endPlay();
    h.cd.gap = GetParam().gap;
    h.endPlay(cdaudio::notify::Failure, QStringLiteral("La salida de sonido se detuvo 2,0 s."));
    ASSERT_EQ(h.boxes.shown.size(), 1U);
    EXPECT_EQ(h.boxes.shown[0].text, QString::fromUtf8(GetParam().text));
    EXPECT_EQ(h.boxes.shown[0].style, forms::Style::Exclamation);
    EXPECT_EQ(h.boxes.shown[0].title, QStringLiteral("Error"));
    EXPECT_EQ(h.cd.plays.size(), 2U);
    expectStoppedState();
    EXPECT_FALSE(h.form().Timer2->enabled()) << "the silence would start the next song";
}

INSTANTIATE_TEST_SUITE_P(
    Holes, StalledOutput,
    ::testing::Values(
        Hole{"InTheSong",
             {2000, false},
             "La cinta tiene un hueco de 2,0 s en la canción Nº 03 del CD Nº 1: la salida de "
             "sonido se detuvo.\n\nLa grabación se ha detenido; pulsa Play para empezar de nuevo."},
        Hole{"BeforeTheSong",
             {1450, true},
             "La cinta tiene un hueco de 1,4 s antes de la canción Nº 03 del CD Nº 1: la salida "
             "de sonido se detuvo.\n\nLa grabación se ha detenido; pulsa Play para empezar de "
             "nuevo."}),
    [](const auto& info) { return std::string(info.param.name); });

struct Prompted {
    const char* what;
    std::vector<Planned> order;
    int numCaraA;
};

class OpenPrompt : public SequencerTest, public ::testing::WithParamInterface<Prompted> {};

TEST_P(OpenPrompt, ThirtySecondsOpenAddNothingToTheClock) {
    const Prompted& p = GetParam();
    h.setUpPlan({disc1(), disc2()}, p.order, p.numCaraA);
    h.insertDisc(1);
    h.boxes.everyBox([&](const ShownBox&) {
        h.MainWindowHarness::clock.advance(30.0);
        h.insertDisc(p.order[1].cd);
    });
    h.press(Button::Play);
    h.tickFor(100);
    h.endPlay();
    EXPECT_EQ(h.boxes.shown.size(), 1U);
    h.tickFor(1);
    EXPECT_EQ(h.clockReading(), QStringLiteral("001:41"));
}

INSTANTIATE_TEST_SUITE_P(Prompts, OpenPrompt,
                         ::testing::Values(Prompted{"TapeTurn", {{1, 1}, {1, 2}}, 1},
                                           Prompted{"DiscChange", {{1, 1}, {2, 1}}, 2}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(SequencerTest, EjectOnlyClearsTheRunningFlag) {
    h.setUpPlan({disc1()}, {{1, 1}, {1, 2}}, 2);
    h.cd.setEjectEnabled(true);
    h.press(Button::Eject);
    EXPECT_FALSE(h.state().EnMarcha);
    EXPECT_EQ(h.state().CancionActual, 1);
    EXPECT_TRUE(h.cd.playEnabled());
    EXPECT_TRUE(h.boxes.shown.empty());
}

TEST_F(SequencerTest, ScreenshotMidRecording) {
    h.show();
    h.setUpPlan({disc1(), disc2()}, TwoDiscPlan, 2);
    h.insertDisc(1);
    h.press(Button::Play);
    h.tickFor(100);
    h.endPlay();
    h.tickFor(27);
    EXPECT_EQ(h.clockReading(), QStringLiteral("002:07"));
    EXPECT_EQ(h.songReading(), QStringLiteral("1-03"));
    EXPECT_GT(h.frameShown(), 0);
    RecordingHarness::settle();
    EXPECT_FALSE(h.screenshot(QStringLiteral("recording")).isEmpty());
}

}  // namespace

namespace {

// The media control's events without a plan to record leave the window as it is.
TEST(SequencerWithoutPlan, IgnoresTheMediaControl) {
    RecordingHarness h;
    h.cd.setPlayEnabled(true);
    h.cd.setStopEnabled(true);
    h.cd.setNotify(true);
    const bool goBefore = h.form().Go->enabled();
    h.press(Button::Play);
    h.press(Button::Stop);
    h.endPlay();
    EXPECT_EQ(h.form().Go->enabled(), goBefore);
    EXPECT_TRUE(h.form().Option1->enabled());
    EXPECT_FALSE(h.form().Timer1->enabled());
    EXPECT_TRUE(h.boxes.shown.empty());
    EXPECT_EQ(h.state().CancionActual, 0);
}

}  // namespace
