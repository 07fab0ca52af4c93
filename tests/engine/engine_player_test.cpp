// The engine's player over a sink that plays by the test's clock: the timing of follow,
// cue, Stop, Pause and Eject, stalls of the output and a device that goes, to the frame
// and to the millisecond, with no sound server and no waiting.
#include "engine/engine_player.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <functional>
#include <thread>

#include "cdaudio/cd_audio_device.h"
#include "doubles/cdaudio_support.h"
#include "doubles/fake_sink.h"
#include "doubles/manual_playback_clock.h"
#include "player_rig_support.h"

namespace engine {
namespace {

using namespace cdaudio;

constexpr std::int64_t LeadIn = std::int64_t{PregapSectors} * FramesPerSector;
constexpr std::int64_t Second = SampleRate;

using engine_test::silent;
using engine_test::slice;
using Rig = engine_test::PlayerRig;

// Two ranges of the disc far apart, as two songs of a plan are.
const Frames aFirst{LeadIn + 10 * FramesPerSector + 7};
const Frames aEnd = aFirst + Frames(Second);
const Frames bFirst{LeadIn + 700 * FramesPerSector + 3};
const Frames bEnd = bFirst + Frames(Second / 2);

// The following range goes on in the same stream after exactly the silence asked for,
// however late its start() takes it up, and each play is Done once its last frame is heard.
struct FollowCase {
    const char* name;
    std::int64_t gapFrames;
    std::int64_t claimLateMs;
};

class FollowTest : public ::testing::TestWithParam<FollowCase> {};

TEST_P(FollowTest, TheNextRangeComesAfterExactlyTheSilenceAsked) {
    const FollowCase& c = GetParam();
    Rig rig;
    rig.player->start(rig.disc, aFirst, aEnd);
    rig.player->follow(rig.disc, bFirst, bEnd, Frames(c.gapFrames));
    ASSERT_TRUE(rig.runUntil([&] { return rig.ends.size() == 1; }, 3000));
    EXPECT_EQ(rig.player->state(), PlayerState::Unclaimed);
    const doubles::FakeSink& out = rig.output();
    EXPECT_NEAR(double(rig.ends[0].atMs), double(out.heardAtUs((aEnd - aFirst).count())) / 1000.0,
                1.0)
        << "Done when the last frame is heard";
    rig.run(c.claimLateMs);
    rig.player->start(rig.disc, bFirst, bEnd);
    EXPECT_EQ(rig.player->state(), PlayerState::Playing);
    ASSERT_TRUE(rig.runUntil([&] { return rig.ends.size() == 2; }, 5000));
    EXPECT_TRUE(rig.ends[1].ok) << rig.ends[1].error.toStdString();
    const std::int64_t a = (aEnd - aFirst).count();
    EXPECT_EQ(slice(out.samples(), 0, a), cdaudio_test::expectedSamples(rig.disc, aFirst, aEnd));
    EXPECT_TRUE(silent(slice(out.samples(), a, c.gapFrames)));
    EXPECT_EQ(slice(out.samples(), a + c.gapFrames, (bEnd - bFirst).count()),
              cdaudio_test::expectedSamples(rig.disc, bFirst, bEnd));
    EXPECT_EQ(rig.outputs_->opens().size(), 1u) << "one stream for both";
    EXPECT_EQ(rig.player->state(), PlayerState::Idle);
    // It goes on a moment with silence, and then closes.
    rig.run(3100);
    EXPECT_FALSE(rig.player->streamOpen()) << "nothing left to play: the stream goes";
    EXPECT_FALSE(rig.clock_->alarmPending()) << "a timer runs with no stream";
}

INSTANTIATE_TEST_SUITE_P(FollowGaps, FollowTest,
                         ::testing::Values(FollowCase{"none", 0, 0}, FollowCase{"oneFrame", 1, 0},
                                           FollowCase{"tenMs", 441, 5},
                                           FollowCase{"halfASecond", Second / 2, 200},
                                           FollowCase{"longerThanTheBuffer", 3 * Second, 1200}),
                         [](const auto& info) { return std::string(info.param.name); });

// After a prompt a cued range sounds when its silence is over by the clock: on the stream
// that still runs where its silence is longer than what the stream holds, else on a stream
// of its own, after exactly its silence. The prompt itself costs nothing: once the stream
// has gone quiet it closes, and no timer runs.
struct CueCase {
    const char* name;
    std::int64_t promptMs;  // -1: no play before, the stream opens for the cue
    std::int64_t delayMs;
    std::size_t streams;  // opened in all
};

class CueTest : public ::testing::TestWithParam<CueCase> {};

TEST_P(CueTest, ACuedRangeSoundsWhenItsSilenceIsOverByTheClock) {
    const CueCase& c = GetParam();
    Rig rig;
    if (c.promptMs >= 0) {
        rig.player->start(rig.disc, aFirst, aEnd);
        ASSERT_TRUE(rig.runUntil([&] { return rig.ends.size() == 1; }, 3000));
        EXPECT_EQ(rig.player->state(), PlayerState::Idle);
        // A prompt answered at once finds the stream going on; a longer one, waiting.
        const std::int64_t keep = std::min<std::int64_t>(c.promptMs, 3100);
        rig.run(keep);
        rig.run(c.promptMs - keep);
        if (c.promptMs > keep) {
            EXPECT_FALSE(rig.player->streamOpen()) << "fed while a prompt was open";
            EXPECT_FALSE(rig.clock_->alarmPending()) << "a timer runs for a waiting stream";
        }
    }
    const std::size_t before = rig.ends.size();
    const std::int64_t cuedAtMs = rig.nowMs();
    rig.player->cue(rig.disc, bFirst, bEnd, Frames(c.delayMs * SampleRate / 1000));
    EXPECT_EQ(rig.player->state(), PlayerState::Unclaimed);
    rig.run(c.delayMs);
    rig.player->start(rig.disc, bFirst, bEnd);
    ASSERT_TRUE(rig.runUntil([&] { return rig.ends.size() == before + 1; }, 3000));
    EXPECT_TRUE(rig.ends.back().ok) << rig.ends.back().error.toStdString();
    const doubles::FakeSink& out = rig.output();
    // Where b sits in the stream: the first frame of its samples.
    const std::vector<std::int16_t> b = cdaudio_test::expectedSamples(rig.disc, bFirst, bEnd);
    const auto found = std::search(out.samples().begin(), out.samples().end(), b.begin(), b.end());
    ASSERT_NE(found, out.samples().end()) << "the cued range is not in the stream whole";
    const std::int64_t bFrame = (found - out.samples().begin()) / 2;
    EXPECT_NEAR(double(out.heardAtUs(bFrame)) / 1000.0, double(cuedAtMs + c.delayMs), 2.0);
    EXPECT_EQ(rig.outputs_->opens().size(), c.streams);
}

INSTANTIATE_TEST_SUITE_P(Prompts, CueTest,
                         ::testing::Values(CueCase{"freshStream", -1, 1500, 1},
                                           CueCase{"shortPrompt", 500, 2000, 1},
                                           CueCase{"shortPromptNoSilence", 500, 0, 2},
                                           CueCase{"shortPromptShortSilence", 200, 100, 2},
                                           CueCase{"promptOfFiveSeconds", 5000, 2000, 2},
                                           CueCase{"promptOfFiveSecondsNoSilence", 5000, 0, 2},
                                           CueCase{"promptOfTwoMinutes", 120000, 1000, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// An output that stands still while a play or its silence goes to it leaves a hole in the
// tape: over the bound it fails the play (or the range that sounds on its own) with the
// hole's length; at the bound and under it, and while nothing is recorded, nothing.
struct StallCase {
    const char* name;
    enum Where { InSong, InFollowSilence, InCuedSilence, WhileIdle } where;
    std::int64_t standMs;
    bool fails;
};

class StallTest : public ::testing::TestWithParam<StallCase> {};

TEST_P(StallTest, AStallOverTheBoundFailsWithTheLengthOfTheHole) {
    const StallCase& c = GetParam();
    Rig rig;
    std::int64_t standAtMs = 0;
    switch (c.where) {
        case StallCase::InSong:
            rig.player->start(rig.disc, aFirst, aFirst + Frames(6 * Second));
            standAtMs = 1500;
            break;
        case StallCase::InFollowSilence:
            rig.player->start(rig.disc, aFirst, aEnd);
            rig.player->follow(rig.disc, bFirst, bEnd, Frames(4 * Second));
            ASSERT_TRUE(rig.runUntil([&] { return rig.ends.size() == 1; }, 3000));
            standAtMs = 800;
            break;
        case StallCase::InCuedSilence:
        case StallCase::WhileIdle:
            rig.player->start(rig.disc, aFirst, aEnd);
            ASSERT_TRUE(rig.runUntil([&] { return rig.ends.size() == 1; }, 3000));
            rig.run(1000);
            if (c.where == StallCase::InCuedSilence) {
                rig.player->cue(rig.disc, bFirst, bEnd, Frames(4 * Second));
            }
            standAtMs = 1000;
            break;
    }
    const std::size_t endsBefore = rig.ends.size();
    rig.run(standAtMs);
    rig.output().stand(true);
    rig.run(c.standMs);
    // An idle stream may have closed meanwhile.
    if (rig.outputs_->current() != nullptr) rig.output().stand(false);
    rig.run(200);
    const bool failed = rig.ends.size() > endsBefore || !rig.unclaimed.empty();
    EXPECT_EQ(failed, c.fails);
    if (c.fails) {
        const QString error =
            c.where == StallCase::InSong ? rig.ends.back().error : rig.unclaimed.back();
        if (c.where == StallCase::InSong) {
            EXPECT_FALSE(rig.ends.back().ok);
        }
        ASSERT_TRUE(rig.player->lastGap().has_value());
        EXPECT_NEAR(rig.player->lastGap()->ms, c.standMs, 2);
        EXPECT_EQ(rig.player->lastGap()->inSilence, c.where != StallCase::InSong);
        EXPECT_TRUE(error.startsWith(QStringLiteral("La salida de sonido se detuvo")))
            << error.toStdString();
        EXPECT_EQ(rig.player->state(), PlayerState::Idle);
        EXPECT_FALSE(rig.player->streamOpen()) << "a damaged recording keeps no stream";
    } else if (c.where == StallCase::InSong) {
        EXPECT_EQ(rig.player->state(), PlayerState::Playing) << "the play goes on";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, StallTest,
    ::testing::Values(StallCase{"songUnderTheBound", StallCase::InSong, StallWatch::BoundMs - 30,
                                false},
                      StallCase{"songAtTheBound", StallCase::InSong, StallWatch::BoundMs, false},
                      StallCase{"songJustOver", StallCase::InSong, StallWatch::BoundMs + 20, true},
                      StallCase{"songTwoSeconds", StallCase::InSong, 2000, true},
                      StallCase{"followSilenceAtTheBound", StallCase::InFollowSilence,
                                StallWatch::BoundMs, false},
                      StallCase{"followSilenceTwoSeconds", StallCase::InFollowSilence, 2000, true},
                      StallCase{"cuedSilenceTwoSeconds", StallCase::InCuedSilence, 2000, true},
                      StallCase{"whileIdle", StallCase::WhileIdle, 5000, false}),
    [](const auto& info) { return std::string(info.param.name); });

// An output that never moves again fails the play once it has stood StallLimitMs.
TEST(EnginePlayerStall, AnOutputThatNeverMovesAgainFailsAtTheLimit) {
    Rig rig;
    rig.player->start(rig.disc, aFirst, aFirst + Frames(8 * Second));
    rig.run(1000);
    rig.output().stand(true);
    ASSERT_TRUE(rig.runUntil([&] { return !rig.ends.empty(); }, StallWatch::LimitMs + 200));
    EXPECT_FALSE(rig.ends[0].ok);
    ASSERT_TRUE(rig.player->lastGap().has_value());
    EXPECT_NEAR(rig.player->lastGap()->ms, StallWatch::LimitMs, 50);
}

// Pausing is no stall: the output is suspended on purpose, and the play resumes whole.
TEST(EnginePlayerPause, APausedPlayResumesToExactlyItsSamples) {
    Rig rig;
    rig.player->start(rig.disc, aFirst, aEnd);
    rig.run(400);
    rig.player->pause();
    EXPECT_EQ(rig.player->state(), PlayerState::Paused);
    EXPECT_TRUE(rig.output().held());
    rig.run(5000);
    EXPECT_TRUE(rig.ends.empty());
    rig.player->resume();
    ASSERT_TRUE(rig.runUntil([&] { return !rig.ends.empty(); }, 3000));
    EXPECT_TRUE(rig.ends[0].ok) << rig.ends[0].error.toStdString();
    EXPECT_EQ(slice(rig.output().samples(), 0, (aEnd - aFirst).count()),
              cdaudio_test::expectedSamples(rig.disc, aFirst, aEnd));
    EXPECT_NEAR(double(rig.ends[0].atMs), 1000.0 + 5000.0, 5.0);
}

// A ring that held frames of another range, read or not, serves the next play emptied:
// none of them reaches the output before or within the new range.
struct ReuseCase {
    const char* name;
    std::function<void(Rig&)> before;  // leaves rings of earlier ranges behind
};

class RingReuseTest : public ::testing::TestWithParam<ReuseCase> {};

TEST_P(RingReuseTest, ThePlayAfterGetsOnlyItsOwnFrames) {
    Rig rig;
    GetParam().before(rig);
    rig.run(50);
    const Frames cFirst{LeadIn + 400 * FramesPerSector + 11};
    const Frames cEnd = cFirst + Frames{Second / 2};
    rig.player->start(rig.disc, cFirst, cEnd);
    const std::size_t earlier = rig.ends.size();
    ASSERT_TRUE(rig.runUntil([&] { return rig.ends.size() > earlier; }, 3000));
    EXPECT_TRUE(rig.ends.back().ok) << rig.ends.back().error.toStdString();
    EXPECT_EQ(slice(rig.output().samples(), 0, (cEnd - cFirst).count()),
              cdaudio_test::expectedSamples(rig.disc, cFirst, cEnd));
}

INSTANTIATE_TEST_SUITE_P(
    Rings, RingReuseTest,
    ::testing::Values(ReuseCase{"stoppedWhileItsRingIsFull",
                                [](Rig& rig) {
                                    rig.player->start(rig.disc, aFirst, aEnd);
                                    rig.run(300);
                                    rig.player->stop();
                                }},
                      ReuseCase{"preparedAndNotPlayed",
                                [](Rig& rig) {
                                    rig.player->prepare(rig.disc, aFirst, aEnd);
                                    rig.run(100);
                                }},
                      ReuseCase{"followedAndNotTakenUp",
                                [](Rig& rig) {
                                    rig.player->start(rig.disc, aFirst, aEnd);
                                    rig.player->follow(rig.disc, bFirst, bEnd, Frames::zero());
                                    rig.runUntil([&] { return !rig.ends.empty(); }, 3000);
                                    rig.run(100);
                                }},
                      ReuseCase{"twoPlaysStoppedOneAfterTheOther",
                                [](Rig& rig) {
                                    rig.player->start(rig.disc, aFirst, aEnd);
                                    rig.run(200);
                                    rig.player->start(rig.disc, bFirst, bEnd);
                                    rig.run(200);
                                    rig.player->stop();
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

// A device that goes fails the play and names it; the stream is not opened elsewhere
// behind the user's back, and the next recording opens where the user chose.
TEST(EnginePlayerDevice, AVanishedDeviceFailsThePlayNamingIt) {
    Rig rig;
    rig.player->setOutputDeviceId("other");
    rig.player->start(rig.disc, aFirst, aFirst + Frames(4 * Second));
    rig.run(500);
    EXPECT_EQ(rig.player->streamDeviceId(), QByteArray("other"));
    rig.outputs_->removeDevice("other");
    ASSERT_TRUE(rig.runUntil([&] { return !rig.ends.empty(); }, 100));
    EXPECT_FALSE(rig.ends[0].ok);
    EXPECT_EQ(rig.ends[0].error,
              QStringLiteral("La salida de sonido «Altavoces» ha desaparecido."));
    EXPECT_FALSE(rig.player->lastGap().has_value());
    rig.player->start(rig.disc, bFirst, bEnd);
    ASSERT_TRUE(rig.runUntil([&] { return rig.ends.size() == 2; }, 100));
    EXPECT_EQ(rig.ends[1].error,
              QStringLiteral("La salida de sonido «Altavoces» ya no está disponible."));
    EXPECT_EQ(rig.outputs_->opens(), std::vector<QByteArray>{"other"});
}

// What the server tells of a stream that goes on: a move by hand (its output still there)
// keeps the play going where the stream went; a volume set on the stream stops it, since
// every sample after it differs from the disc's.
TEST(EnginePlayerDevice, AMoveByHandGoesOnAndAVolumeSetOnTheStreamStopsThePlay) {
    Rig rig;
    rig.player->start(rig.disc, aFirst, aEnd);
    rig.run(300);
    rig.output().tell({SinkEvent::Kind::Moved, {}});
    rig.run(200);
    EXPECT_TRUE(rig.ends.empty()) << rig.ends[0].error.toStdString();
    EXPECT_EQ(rig.player->state(), PlayerState::Playing);
    rig.output().tell({SinkEvent::Kind::VolumeChanged, {}, 80});
    ASSERT_TRUE(rig.runUntil([&] { return !rig.ends.empty(); }, 100));
    EXPECT_FALSE(rig.ends[0].ok);
    EXPECT_EQ(rig.ends[0].error,
              QStringLiteral("El volumen de Grabeta en la salida de sonido «Pletina» ha pasado al "
                             "80 %: la cinta ya no tendría el sonido exacto del disco. Déjalo al "
                             "100 % y empieza de nuevo."));
    EXPECT_FALSE(rig.player->streamOpen());
}

// Kept awake (a recording runs), an idle player gives way, after its idle moment, to a
// stream of silence filled seconds ahead; a cue after it opens a stream of its own, so
// that the song sounds after exactly its silence, and a play starts at once. Off again,
// the output may sleep.
TEST(EnginePlayerDevice, KeptAwakeAnIdleOutputNeverClosesAndTheNextSongStartsAtOnce) {
    Rig rig;
    rig.player->keepAwake(true);
    rig.player->start(rig.disc, aFirst, aEnd);
    ASSERT_TRUE(rig.runUntil([&] { return !rig.ends.empty(); }, 3000));
    const Frames playLatency = rig.output().latency();
    rig.run(3100);
    ASSERT_TRUE(rig.player->keptAwake());
    EXPECT_GT(rig.output().latency().count(), playLatency.count() * 4)
        << "silence fed as often as a play";
    rig.run(10000);
    EXPECT_TRUE(rig.player->keptAwake()) << "closed in a long prompt";

    // A song cued to sound half a second from now, less than the stream holds.
    const std::int64_t cuedAtUs = rig.clock_->nowUs();
    rig.player->cue(rig.disc, bFirst, bEnd, Frames(Second / 2));
    EXPECT_FALSE(rig.player->keptAwake());
    ASSERT_TRUE(rig.runUntil([&] { return rig.player->framesQueued() > Frames(); }, 1000));
    rig.run(700);
    const doubles::FakeSink& cued = rig.output();
    EXPECT_EQ(cued.latency(), playLatency);
    const auto& samples = cued.samples();
    std::int64_t first = 0;
    while (2 * first < std::int64_t(samples.size()) && samples[2 * first] == 0) ++first;
    EXPECT_NEAR(double(cued.heardAtUs(first) - cuedAtUs) / 1000.0, 500.0, 1.0);
    rig.player->start(rig.disc, bFirst, bEnd);
    ASSERT_TRUE(rig.runUntil([&] { return rig.ends.size() == 2; }, 3000));
    rig.run(3100);
    ASSERT_TRUE(rig.player->keptAwake());

    // A play straight after a prompt: its first frame is heard once the stream opens.
    const std::int64_t startedAtUs = rig.clock_->nowUs();
    rig.player->start(rig.disc, aFirst, aEnd);
    rig.run(100);
    const auto& played = rig.output().samples();
    std::int64_t sound = 0;
    while (2 * sound < std::int64_t(played.size()) && played[2 * sound] == 0) ++sound;
    EXPECT_LT(double(rig.output().heardAtUs(sound) - startedAtUs) / 1000.0, 5.0);
    ASSERT_TRUE(rig.runUntil([&] { return rig.ends.size() == 3; }, 3000));

    rig.player->keepAwake(false);
    rig.run(3100);
    EXPECT_FALSE(rig.player->streamOpen()) << "kept awake between recordings";
}

// The choice of output applies to the next stream, never to one a recording runs on; an
// idle stream gives way at once.
TEST(EnginePlayerDevice, AChosenOutputAppliesToTheNextStream) {
    Rig rig;
    rig.player->start(rig.disc, aFirst, aEnd);
    rig.run(300);
    rig.player->setOutputDeviceId("other");
    EXPECT_EQ(rig.player->streamDeviceId(), QByteArray("deck")) << "moved a running play";
    ASSERT_TRUE(rig.runUntil([&] { return !rig.ends.empty(); }, 3000));
    rig.player->setOutputDeviceId("other");
    EXPECT_FALSE(rig.player->streamOpen());
    rig.player->start(rig.disc, bFirst, bEnd);
    EXPECT_EQ(rig.player->streamDeviceId(), QByteArray("other"));
    // A stop that cuts sound off opens the next stream on the same device.
    rig.run(100);
    rig.player->stop();
    EXPECT_FALSE(rig.player->streamOpen()) << "the stopped range's frames would still be heard";
    rig.player->start(rig.disc, aFirst, aEnd);
    rig.run(5);
    EXPECT_EQ(rig.outputs_->opens(), (std::vector<QByteArray>{"deck", "other", "other"}));
}

// The device over a stream player on one fake output "deck", with the disc of three 8 s
// tracks in its drive, opened with Notify on; stepped a millisecond at a time as Rig is.
class DeviceRig {
  public:
    DeviceRig() {
        cdaudio_test::ensureCoreApplication();
        auto clock = std::make_unique<doubles::ManualPlaybackClock>();
        manual = clock.get();
        auto outputs = std::make_unique<doubles::FakeSinks>(*manual);
        outs = outputs.get();
        outs->addDevice("deck", QStringLiteral("Pletina"));
        auto owned = std::make_unique<EnginePlayer>(std::move(outputs), std::move(clock));
        player = owned.get();
        auto changer = std::make_unique<DiscChanger>();
        auto disc = std::make_unique<SyntheticDisc>(QStringLiteral("Tonos"), 1,
                                                    SyntheticDisc::audioTracks({600, 600, 600}));
        tones = disc.get();
        changer->insert(changer->add(std::move(disc)));
        cd = std::make_unique<CdAudioDevice>(std::move(changer), std::move(owned));
        cd->setCommand(Command::Open);
        cd->setNotify(true);
        QObject::connect(cd.get(), &CdDevice::Done, [this](int code) { dones.push_back(code); });
    }

    void run(std::int64_t ms) {
        for (std::int64_t i = 0; i < ms; ++i) {
            QElapsedTimer t;
            t.start();
            while (!player->readsSettled() && t.elapsed() < 5000) std::this_thread::yield();
            manual->advance(1);
            outs->pump();
            cdaudio_test::deliverQueued();
        }
    }

    doubles::ManualPlaybackClock* manual = nullptr;
    doubles::FakeSinks* outs = nullptr;
    EnginePlayer* player = nullptr;
    SyntheticDisc* tones = nullptr;
    std::unique_ptr<CdAudioDevice> cd;
    std::vector<int> dones;
};

// The device over the stream player: Stop, Pause and Eject in a song, in the silence
// after it and in a cued silence end what was to sound, and nothing of the next song
// reaches the output.
struct CommandCase {
    const char* name;
    Command command;
    enum Phase { InSong, InFollowSilence, InCuedSilence } phase;
    std::vector<int> dones;  // after the first play's own Done, where it had one
    PlayerState after;
};

class DeviceCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(DeviceCommandTest, ACommandEndsWhatWasToSoundInEveryPhase) {
    const CommandCase& c = GetParam();
    DeviceRig rig;
    CdAudioDevice& cd = *rig.cd;
    doubles::FakeSinks& outs = *rig.outs;
    EnginePlayer& player = *rig.player;
    SyntheticDisc& tones = *rig.tones;
    std::vector<int>& dones = rig.dones;
    auto run = [&rig](std::int64_t ms) { rig.run(ms); };
    cd.setFrom(2000);
    cd.setTo(3000);
    if (c.phase == CommandCase::InFollowSilence)
        cd.setFollowing(CdDevice::Following{12000, 13000, 3000});
    cd.setCommand(Command::Play);
    if (c.phase == CommandCase::InSong) {
        run(500);
    } else {
        run(1500);
        ASSERT_EQ(dones, std::vector<int>{notify::Successful});
        dones.clear();
        cd.setFrom(12000);
        cd.setTo(13000);
        if (c.phase == CommandCase::InCuedSilence) cd.cueAfter(3000);
        run(500);
        EXPECT_EQ(player.state(), PlayerState::Unclaimed);
    }
    cd.setCommand(c.command);
    run(4000);
    EXPECT_EQ(dones, c.dones);
    EXPECT_EQ(player.state(), c.after);
    const std::vector<std::int16_t> next = cdaudio_test::expectedSamples(
        tones, millisecondsToFrame(12000), millisecondsToFrame(12000) + Frames(4410));
    const std::vector<std::int16_t>& samples =
        outs.current() != nullptr ? outs.current()->samples() : outs.lastSamples();
    EXPECT_EQ(std::search(samples.begin(), samples.end(), next.begin(), next.end()), samples.end())
        << "the next song reached the output";
}

INSTANTIATE_TEST_SUITE_P(
    Phases, DeviceCommandTest,
    ::testing::Values(
        CommandCase{
            "stopInSong", Command::Stop, CommandCase::InSong, {notify::Aborted}, PlayerState::Idle},
        CommandCase{"pauseInSong",
                    Command::Pause,
                    CommandCase::InSong,
                    {notify::Aborted},
                    PlayerState::Paused},
        CommandCase{"ejectInSong",
                    Command::Eject,
                    CommandCase::InSong,
                    {notify::Aborted},
                    PlayerState::Idle},
        CommandCase{"stopInFollowSilence",
                    Command::Stop,
                    CommandCase::InFollowSilence,
                    {},
                    PlayerState::Idle},
        CommandCase{"pauseInFollowSilence",
                    Command::Pause,
                    CommandCase::InFollowSilence,
                    {},
                    PlayerState::Idle},
        CommandCase{"ejectInFollowSilence",
                    Command::Eject,
                    CommandCase::InFollowSilence,
                    {},
                    PlayerState::Idle},
        CommandCase{
            "stopInCuedSilence", Command::Stop, CommandCase::InCuedSilence, {}, PlayerState::Idle},
        CommandCase{"pauseInCuedSilence",
                    Command::Pause,
                    CommandCase::InCuedSilence,
                    {},
                    PlayerState::Idle},
        CommandCase{"ejectInCuedSilence",
                    Command::Eject,
                    CommandCase::InCuedSilence,
                    {},
                    PlayerState::Idle}),
    [](const auto& info) { return std::string(info.param.name); });

// A stall in the silence between two songs reaches the device as a failed play (Done 8),
// with the hole, while no play runs.
TEST(EnginePlayerDevice, AStallInTheSilenceIsDoneEightWithTheGap) {
    DeviceRig rig;
    CdAudioDevice& cd = *rig.cd;
    doubles::FakeSinks& outs = *rig.outs;
    std::vector<int>& dones = rig.dones;
    auto run = [&rig](std::int64_t ms) { rig.run(ms); };
    cd.setFrom(2000);
    cd.setTo(3000);
    cd.setFollowing(CdDevice::Following{12000, 13000, 4000});
    cd.setCommand(Command::Play);
    run(1800);
    ASSERT_EQ(dones, std::vector<int>{notify::Successful});
    outs.current()->stand(true);
    run(1500);
    outs.current()->stand(false);
    run(100);
    EXPECT_EQ(dones, (std::vector<int>{notify::Successful, notify::Failure}));
    ASSERT_TRUE(cd.lastGap().has_value());
    EXPECT_NEAR(cd.lastGap()->ms, 1500, 2);
    EXPECT_TRUE(cd.lastGap()->inSilence);
    EXPECT_FALSE(cd.lastError().isEmpty());
}

// The reference tone goes on the stream's output, exact in frequency and level, until it
// is stopped or a play starts; none comes while a play runs.
TEST(EnginePlayerTone, SoundsOnTheOutputUntilStoppedOrAPlayStarts) {
    Rig rig;
    ASSERT_TRUE(rig.player->startTone(-6.0).isEmpty());
    EXPECT_TRUE(rig.player->toneSounding());
    rig.run(1000);
    std::vector<std::int16_t> expected(std::size_t(Second) * 2);
    ToneGenerator(ToneFrequencyHz, -6.0).fill(expected.data(), std::size_t(Second));
    EXPECT_EQ(slice(rig.output().samples(), 0, Second), expected);
    rig.player->stopTone();
    EXPECT_FALSE(rig.player->toneSounding());
    EXPECT_FALSE(rig.player->streamOpen()) << "what the output held of the tone is heard";

    ASSERT_TRUE(rig.player->startTone(-6.0).isEmpty());
    rig.run(100);
    rig.player->start(rig.disc, aFirst, aEnd);
    EXPECT_FALSE(rig.player->toneSounding());
    ASSERT_TRUE(rig.runUntil([&] { return rig.ends.size() == 1; }, 3000));
    EXPECT_EQ(slice(rig.output().samples(), 0, (aEnd - aFirst).count()),
              cdaudio_test::expectedSamples(rig.disc, aFirst, aEnd))
        << "the play's stream begins with the play";

    rig.player->start(rig.disc, bFirst, bEnd);
    EXPECT_FALSE(rig.player->startTone(-6.0).isEmpty()) << "a tone in a play";
    EXPECT_FALSE(rig.player->toneSounding());
}

// Each song reaches the output through its own gain, however it starts: read ahead and
// then played, following on from the song before, or cued after a silence. The frames
// are the disc's own run through a GainStage of that gain from its first frame on.
TEST(EnginePlayerDevice, EachPlayReachesTheOutputWithItsOwnGain) {
    DeviceRig rig;
    CdAudioDevice& cd = *rig.cd;
    doubles::FakeSinks& outs = *rig.outs;
    EnginePlayer& player = *rig.player;
    SyntheticDisc& tones = *rig.tones;
    std::vector<int>& dones = rig.dones;
    auto run = [&rig](std::int64_t ms) { rig.run(ms); };
    struct Song {
        std::int32_t fromMs, toMs;
        double gainDb;
    };
    const Song read{2000, 3000, -6.0}, following{12000, 12800, 3.5}, cued{17000, 17600, -12.0};
    // Read ahead while the gain is still the last play's.
    cd.setGainDb(0.0);
    cd.setFrom(read.fromMs);
    cd.setTo(read.toMs);
    cdaudio_test::deliverQueued();
    run(50);
    ASSERT_GT(player.framesPrepared(), 0u);
    cd.setGainDb(read.gainDb);
    cd.setFollowing(CdDevice::Following{following.fromMs, following.toMs, 300, following.gainDb});
    cd.setCommand(Command::Play);
    run(1500);
    ASSERT_EQ(dones, std::vector<int>{notify::Successful});
    cd.setFrom(following.fromMs);
    cd.setTo(following.toMs);
    cd.setGainDb(following.gainDb);
    cd.setCommand(Command::Play);
    EXPECT_EQ(player.state(), PlayerState::Playing);
    run(1200);
    ASSERT_EQ(dones, (std::vector<int>{notify::Successful, notify::Successful}));
    cd.setFrom(cued.fromMs);
    cd.setTo(cued.toMs);
    cd.setGainDb(cued.gainDb);
    cd.cueAfter(400);
    run(400);
    cd.setCommand(Command::Play);
    run(1000);
    ASSERT_EQ(dones, std::vector<int>(3, notify::Successful));
    EXPECT_EQ(outs.opens().size(), 1u) << "one stream for the three";

    const std::vector<std::int16_t>& samples = outs.current()->samples();
    for (const Song& song : {read, following, cued}) {
        const std::vector<std::int16_t> own = cdaudio_test::expectedSamples(
            tones, millisecondsToFrame(song.fromMs), millisecondsToFrame(song.toMs));
        std::vector<std::int16_t> gained = own;
        engine::GainStage(song.gainDb).process(gained.data(), gained.size() / 2);
        ASSERT_NE(gained, own);
        EXPECT_NE(std::search(samples.begin(), samples.end(), gained.begin(), gained.end()),
                  samples.end())
            << "the song at " << song.gainDb << " dB is not on the output whole";
        EXPECT_EQ(std::search(samples.begin(), samples.end(), own.begin(), own.begin() + 4410),
                  samples.end())
            << "the song at " << song.gainDb << " dB reached the output untouched";
    }
}

}  // namespace
}  // namespace engine
