// The device contract as the import, the disc check and the recording rely on it.
#include "cdaudio/cd_audio_device.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "doubles/cdaudio_support.h"
#include "doubles/fake_cd_device.h"

namespace {

using namespace cdaudio;
using cdaudio_test::deliverQueued;
using cdaudio_test::DeviceRig;
using cdaudio_test::expectedSamples;
using doubles::CapturePlayer;

constexpr std::int32_t msf(int minutes, int seconds, int frames) {
    return minutes | (seconds << 8) | (frames << 16);
}

// The sample disc is tracks of 15449 (3:25:74), 1000, 751 and 300 sectors from LBA 0.
struct TrackCase {
    int track;
    std::int32_t lengthMs;
    std::int32_t positionMs;
    std::int32_t lengthMsf;
    std::int32_t positionMsf;
};

const TrackCase trackCases[] = {
    {1, 205987, 2000, msf(3, 25, 74), msf(0, 2, 0)},
    {2, 13333, 207987, msf(0, 13, 25), msf(3, 27, 74)},
    {3, 10013, 221320, msf(0, 10, 1), msf(3, 41, 24)},
    {4, 4000, 231333, msf(0, 4, 0), msf(3, 51, 25)},
};

class OpenDevice : public ::testing::Test {
  protected:
    void SetUp() override { rig.device->setCommand(Command::Open); }

    std::int32_t rangeStart(int track) {
        rig.device->setTimeFormat(format::Milliseconds);
        rig.device->setTrack(track);
        return rig.device->trackPosition();
    }

    DeviceRig rig;
    CdAudioDevice& device = *rig.device;
    CapturePlayer& player = *rig.player;
};

TEST_F(OpenDevice, ReportsEveryTrackInBothTimeFormatsTheSameOnEveryRead) {
    ASSERT_EQ(device.tracks(), 4);
    for (int pass = 0; pass < 2; ++pass) {
        for (const TrackCase& c : trackCases) {
            SCOPED_TRACE(c.track);
            device.setTrack(c.track);
            EXPECT_EQ(device.track(), c.track);
            device.setTimeFormat(format::Milliseconds);
            EXPECT_EQ(device.trackLength(), c.lengthMs);
            EXPECT_EQ(device.trackPosition(), c.positionMs);
            device.setTimeFormat(format::Msf);
            EXPECT_EQ(device.trackLength(), c.lengthMsf);
            EXPECT_EQ(device.trackPosition(), c.positionMsf);
        }
    }
}

TEST_F(OpenDevice, ClampsATrackOutOfRangeToTheDisc) {
    device.setTrack(0);
    EXPECT_EQ(device.track(), 1);
    device.setTrack(99);
    EXPECT_EQ(device.track(), 4);
    EXPECT_EQ(device.trackLength(), trackCases[3].lengthMs);
    device.setTrack(-5);
    EXPECT_EQ(device.track(), 1);
}

TEST(ClosedDevice, ReadsZeroAndIgnoresCommandsBeforeOpenAndAfterClose) {
    DeviceRig rig;
    CdAudioDevice& device = *rig.device;
    const auto expectDead = [&] {
        const std::size_t playsBefore = rig.player->starts().size();
        device.setTrack(2);
        EXPECT_EQ(device.tracks(), 0);
        EXPECT_EQ(device.track(), 0);
        EXPECT_EQ(device.trackLength(), 0);
        EXPECT_EQ(device.trackPosition(), 0);
        rig.play(2000, 3000);
        device.setCommand(Command::Eject);
        EXPECT_EQ(rig.player->starts().size(), playsBefore);
        EXPECT_EQ(rig.changer->inDrive(), 0);
    };
    expectDead();

    device.setCommand(Command::Open);
    EXPECT_EQ(device.tracks(), 4);
    rig.play(2000, 3000);
    // What the main window sends when it closes, the last two to a closed device.
    for (const char* command : {"stop", "close", "stop", "Close"}) {
        device.setCommand(QString::fromLatin1(command));
    }
    deliverQueued();
    EXPECT_EQ(rig.done, std::vector<int>{notify::Aborted});
    EXPECT_FALSE(rig.player->playing());
    expectDead();
    deliverQueued();
    EXPECT_EQ(rig.done.size(), 1u);
}

std::vector<QString> warnings;
void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg) warnings.push_back(message);
}

TEST(CommandWords, MapEveryWordInAnyCaseAndReportAnUnknownOne) {
    const struct {
        const char* word;
        Command command;
    } cases[] = {{"Open", Command::Open},     {"open", Command::Open},   {"PLAY", Command::Play},
                 {"Pause", Command::Pause},   {"stop", Command::Stop},   {"Stop", Command::Stop},
                 {" Eject ", Command::Eject}, {"close", Command::Close}, {"Close", Command::Close}};
    doubles::FakeCdDevice device;
    std::vector<Command> expected;
    for (const auto& c : cases) {
        device.setCommand(QString::fromLatin1(c.word));
        expected.push_back(c.command);
        EXPECT_EQ(commandFromWord(commandWord(c.command)), c.command) << c.word;
    }
    EXPECT_EQ(device.commands, expected);

    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    for (const char* word : {"Plya", "", "Record"}) device.setCommand(QString::fromLatin1(word));
    qInstallMessageHandler(previous);
    EXPECT_EQ(device.commands, expected) << "an unknown word is no command";
    ASSERT_EQ(warnings.size(), 3U);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("\"Plya\""))) << warnings[0].toStdString();
}

TEST(FrameConversion, RoundsMillisecondsToFramesHalfToEven) {
    struct Case {
        std::int32_t ms;
        std::int64_t frame;
    };
    const Case cases[] = {{0, 0},
                          {1, 44},
                          {5, 220},
                          {15, 662},
                          {10, 441},
                          {2000, 88200},
                          {-30, 0},
                          {25, 1102},
                          {35, 1544},
                          {2147483647, 94704028833},
                          {std::numeric_limits<std::int32_t>::min(), 0}};
    for (const Case& c : cases) EXPECT_EQ(millisecondsToFrame(c.ms), Frames(c.frame)) << c.ms;
}

// Track 2 starts at absolute sector 15599 (207986.67 ms) and holds 1001 sectors
// (13346.67 ms): its position plus its length, 221334 ms, is a millisecond past its
// rounded end, 221333 ms, and both must mean that end.
TEST(FrameConversion, TakesATracksOwnStartAndEndToItsSectorBoundaries) {
    const std::vector<TrackInfo> toc = {{0, 15449, true}, {15449, 1001, true}, {16450, 300, true}};
    constexpr Frames Start2{15599 * std::int64_t{FramesPerSector}};
    constexpr Frames End2{16600 * std::int64_t{FramesPerSector}};
    struct Case {
        const char* what;
        std::int32_t from;
        std::int32_t to;
        FrameRange frames;
    };
    const Case cases[] = {
        {"the whole track, as imported", 207987, 221334, {Start2, End2}},
        {"the whole track, rounded end", 207987, 221333, {Start2, End2}},
        {"trimmed at the start", 208987, 221334, {millisecondsToFrame(208987), End2}},
        {"trimmed at the end", 207987, 219834, {Start2, millisecondsToFrame(219834)}},
        {"a millisecond inside at both ends",
         207988,
         221332,
         {millisecondsToFrame(207988), millisecondsToFrame(221332)}},
        {"tracks 1 and 2 whole", 2000, 221334, {Frames(150 * std::int64_t{FramesPerSector}), End2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(playedFrames(c.from, c.to, toc), c.frames) << c.what;
    }
    EXPECT_NE(millisecondsToFrame(221334), End2) << "the case that shows the rounding";
}

struct RangeCase {
    const char* what;
    int track;             // range measured from this track's start
    std::int32_t startMs;  // offset from the track's start
    std::int32_t lengthMs;
    // Plays whole tracks, so the range is the tracks' sectors: [first, end) in absolute
    // sectors; zero where the range converts from milliseconds.
    std::int32_t firstSector = 0;
    std::int32_t endSector = 0;
};

class PlayedRange : public OpenDevice, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PlayedRange, DeliversExactlyItsFramesThenDoneOneThroughTheQueue) {
    const RangeCase& c = GetParam();
    const std::int32_t from = c.track == 0 ? c.startMs : rangeStart(c.track) + c.startMs;
    const std::int32_t to = from + c.lengthMs;
    rig.play(from, to);
    const bool whole = c.endSector != 0;
    const Frames first =
        whole ? Frames(std::int64_t{c.firstSector} * FramesPerSector) : millisecondsToFrame(from);
    const Frames end =
        whole ? Frames(std::int64_t{c.endSector} * FramesPerSector) : millisecondsToFrame(to);
    ASSERT_EQ(player.starts(), (std::vector<CapturePlayer::Range>{{first, end}}));

    player.playFrames(12345);
    player.playToEnd();
    EXPECT_TRUE(rig.done.empty()) << "Done must not arrive inside the call that ended the play";
    deliverQueued();
    EXPECT_EQ(rig.done, std::vector<int>{notify::Successful});
    const auto& disc = static_cast<const SyntheticDisc&>(*rig.changer->current());
    EXPECT_EQ(player.samples(), expectedSamples(disc, first, end));
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, PlayedRange,
    ::testing::Values(RangeCase{"inside a track, off sector bounds", 1, 61237, 5001},
                      RangeCase{"a whole short track", 3, 0, 10013, 16599, 17350},
                      RangeCase{"across a track boundary", 2, 12000, 3005},
                      RangeCase{"from the pregap into track 1", 0, 1500, 1000},
                      RangeCase{"into the data track and past the disc", 3, 9000, 7007}),
    [](const ::testing::TestParamInfo<RangeCase>& info) {
        return "Case" + std::to_string(info.index);
    });

TEST_F(OpenDevice, PauseEndsThePlayWithDoneFourAndPlayResumesToTheSameEnd) {
    const std::int32_t from = rangeStart(2) + 333;
    const std::int32_t to = from + 4000;
    rig.play(from, to);
    player.playFrames(50000);
    device.setNotify(false);  // as the Pause button's handler does
    device.setCommand(Command::Pause);
    EXPECT_EQ(player.playFrames(1000), 0) << "a paused play delivers nothing";
    deliverQueued();
    EXPECT_EQ(rig.done, std::vector<int>{notify::Aborted});

    device.setNotify(true);
    device.setCommand(Command::Play);
    EXPECT_EQ(player.starts().size(), 1u) << "resumed, not started again";
    EXPECT_EQ(player.resumes(), 1);
    player.playToEnd();
    deliverQueued();
    EXPECT_EQ(rig.done, (std::vector<int>{notify::Aborted, notify::Successful}));
    const auto& disc = static_cast<const SyntheticDisc&>(*rig.changer->current());
    EXPECT_EQ(player.samples(),
              expectedSamples(disc, millisecondsToFrame(from), millisecondsToFrame(to)));
}

TEST_F(OpenDevice, StopEndsARunningPlayWithDoneFourAndAPausedOneWithoutASecondDone) {
    rig.play(2000, 9000);
    device.setCommand(Command::Stop);
    deliverQueued();
    EXPECT_EQ(rig.done, std::vector<int>{notify::Aborted});
    EXPECT_FALSE(player.playing());

    rig.play(2000, 9000);
    device.setCommand(Command::Pause);
    device.setCommand(Command::Stop);
    deliverQueued();
    EXPECT_EQ(rig.done, std::vector<int>(2, notify::Aborted));
    device.setCommand(Command::Play);
    EXPECT_EQ(player.starts().size(), 3u) << "after Stop, Play starts the range afresh";
}

TEST_F(OpenDevice, PlayAfterANewRangeWasWrittenDuringAPauseStartsThatRange) {
    rig.play(2000, 9000);
    device.setCommand(Command::Pause);
    rig.play(20000, 21000);
    ASSERT_EQ(player.starts().size(), 2u);
    EXPECT_EQ(player.starts().back(),
              (CapturePlayer::Range{millisecondsToFrame(20000), millisecondsToFrame(21000)}));
    deliverQueued();
    EXPECT_EQ(rig.done, std::vector<int>{notify::Aborted}) << "one Done for the paused play";
}

TEST_F(OpenDevice, EjectStopsThePlayAndTakesTheDiscOut) {
    rig.play(2000, 9000);
    device.setCommand(Command::Eject);
    EXPECT_EQ(device.tracks(), 0);
    EXPECT_EQ(rig.changer->inDrive(), -1);
    EXPECT_FALSE(player.playing());
    deliverQueued();
    EXPECT_EQ(rig.done, std::vector<int>{notify::Aborted});

    rig.play(2000, 9000);
    deliverQueued();
    EXPECT_EQ(rig.done.back(), notify::Failure) << "no disc, no play";
    EXPECT_EQ(device.lastError(), QStringLiteral("No hay ningún disco en la unidad."));
    EXPECT_EQ(player.starts().size(), 1u);
}

TEST_F(OpenDevice, ADiscChangeDuringAPlayFailsIt) {
    rig.play(2000, 9000);
    rig.changer->insert(1);
    EXPECT_FALSE(player.playing());
    deliverQueued();
    EXPECT_EQ(rig.done, std::vector<int>{notify::Failure});
    EXPECT_FALSE(device.lastError().isEmpty());
    EXPECT_EQ(device.tracks(), 2);
}

// The recording writes From and To at the start of a silence; the range is read ahead
// once both are in, and only while nothing plays: a play going on keeps the disc to itself.
TEST_F(OpenDevice, AWrittenRangeIsReadAheadOnceWhileIdle) {
    using Range = CapturePlayer::Range;
    const Range first{millisecondsToFrame(2000), millisecondsToFrame(9000)};
    device.setFrom(2000);
    device.setTo(9000);
    EXPECT_TRUE(player.prepares().empty()) << "From alone was read ahead";
    deliverQueued();
    EXPECT_EQ(player.prepares(), std::vector<Range>{first});
    device.setCommand(Command::Play);
    EXPECT_EQ(player.starts(), std::vector<Range>{first});
    device.setFrom(20000);
    device.setTo(21000);
    deliverQueued();
    EXPECT_EQ(player.prepares().size(), 1u) << "read ahead during a play";
    // Written and played in one go, as songs with no silence between them are.
    player.playToEnd();
    deliverQueued();
    rig.play(30000, 31000);
    deliverQueued();
    EXPECT_EQ(player.prepares().size(), 1u);
    EXPECT_EQ(player.starts().back(),
              (Range{millisecondsToFrame(30000), millisecondsToFrame(31000)}));
}

// The recording tells each Play which song is to follow it. The player gets that range
// and its silence in frames, so that it can carry the next song on to the sample.
TEST_F(OpenDevice, PlayHandsThePlayerWhatFollowsInFramesAndConsumesIt) {
    using Following = CapturePlayer::Following;
    const CapturePlayer::Range next{millisecondsToFrame(20000), millisecondsToFrame(21000)};
    device.setFollowing(CdDevice::Following{20000, 21000, 370});
    rig.play(2000, 9000);
    EXPECT_EQ(player.following(), (Following{next, Frames(16317)}));
    EXPECT_FALSE(device.following().has_value()) << "the Play consumed it";
    // A resumed play is told again; a Play told nothing has nothing to follow it.
    device.setCommand(Command::Pause);
    device.setFollowing(CdDevice::Following{20000, 21000, 0});
    device.setCommand(Command::Play);
    EXPECT_EQ(player.following(), (Following{next, Frames::zero()}));
    device.setCommand(Command::Pause);
    device.setCommand(Command::Play);
    EXPECT_FALSE(player.following().has_value());
}

// Once the play before it is Done, the following play sounds on its own: in the silence
// Stop, Pause, Eject or another disc keep it from going on; a Play of its range takes it up.
TEST_F(OpenDevice, APlayFollowingOnStopsInTheSilenceUnlessAPlayTakesItUp) {
    const std::function<void()> events[] = {
        [this] { device.setCommand(Command::Stop); },
        [this] { device.setCommand(Command::Pause); },
        [this] { device.setCommand(Command::Eject); },
        [this] { rig.changer->insert(1); },
    };
    auto playFollowed = [this] {
        rig.changer->insert(0);
        device.setFollowing(CdDevice::Following{20000, 21000, 1000});
        rig.play(2000, 9000);
        player.playToEnd();
        deliverQueued();
    };
    for (const auto& event : events) {
        playFollowed();
        const int stops = player.stops();
        event();
        EXPECT_EQ(player.stops(), stops + 1);
        device.setCommand(Command::Stop);
        EXPECT_EQ(player.stops(), stops + 1) << "nothing was following any more";
    }
    playFollowed();
    const int stops = player.stops();
    rig.play(20000, 21000);
    EXPECT_EQ(player.stops(), stops);
    EXPECT_EQ(player.starts().back(),
              (CapturePlayer::Range{millisecondsToFrame(20000), millisecondsToFrame(21000)}));
    // Done without a following play: nothing sounds on in the silence.
    player.playToEnd();
    deliverQueued();
    device.setCommand(Command::Stop);
    EXPECT_EQ(player.stops(), stops);
}

// At the start of a silence the recording cues the next song; the player gets it with the
// silence in frames, and Stop in the silence drops it. While a play runs, or while the
// song follows on from the one before, there is nothing to cue.
TEST_F(OpenDevice, ACueAtTheStartOfASilenceHandsThePlayerTheRangeAndItsDelay) {
    using Following = CapturePlayer::Following;
    const CapturePlayer::Range range{millisecondsToFrame(2000), millisecondsToFrame(9000)};
    device.setFrom(2000);
    device.setTo(9000);
    device.cueAfter(1000);
    EXPECT_EQ(player.cued(), (Following{range, Frames(44100)}));
    const int stops = player.stops();
    device.setCommand(Command::Stop);
    EXPECT_EQ(player.stops(), stops + 1);
    EXPECT_FALSE(player.cued().has_value());

    rig.play(2000, 9000);
    device.cueAfter(1000);
    EXPECT_FALSE(player.cued().has_value()) << "cued while a play runs";
    device.setFollowing(CdDevice::Following{20000, 21000, 1000});
    rig.play(2000, 9000);
    player.playToEnd();
    deliverQueued();
    device.setFrom(20000);
    device.setTo(21000);
    device.cueAfter(1000);
    EXPECT_FALSE(player.cued().has_value()) << "cued while it follows on already";
}

TEST_F(OpenDevice, StopEjectAndADiscChangeLetTheRangeReadAheadGo) {
    const std::function<void()> events[] = {
        [this] { device.setCommand(Command::Stop); },
        [this] { device.setCommand(Command::Eject); },
        [this] { rig.changer->insert(1); },
    };
    for (const auto& event : events) {
        rig.changer->insert(0);
        device.setFrom(2000);
        device.setTo(9000);
        deliverQueued();
        ASSERT_TRUE(player.prepared().has_value());
        event();
        EXPECT_FALSE(player.prepared().has_value());
    }
    // A range written just before the disc goes is not read ahead afterwards.
    device.setFrom(4000);
    device.setTo(5000);
    device.setCommand(Command::Eject);
    deliverQueued();
    EXPECT_FALSE(player.prepared().has_value());
}

TEST_F(OpenDevice, NotifyIsTakenWhenThePlayOrItsResumeStarts) {
    device.setNotify(false);
    device.setFrom(2000);
    device.setTo(3000);
    device.setCommand(Command::Play);
    device.setNotify(true);
    player.playToEnd();
    deliverQueued();
    EXPECT_TRUE(rig.done.empty());

    rig.play(2000, 3000);
    device.setNotify(false);
    player.playToEnd();
    deliverQueued();
    EXPECT_EQ(rig.done, std::vector<int>{notify::Successful});

    rig.play(2000, 3000);
    device.setCommand(Command::Pause);
    device.setNotify(false);
    device.setCommand(Command::Play);
    player.playToEnd();
    deliverQueued();
    EXPECT_EQ(rig.done, (std::vector<int>{notify::Successful, notify::Aborted}))
        << "a play resumed without notification ends silently";
}

TEST_F(OpenDevice, AnEmptyRangeEndsAtOnceWithoutPlaying) {
    rig.play(5000, 5000);
    EXPECT_TRUE(player.starts().empty());
    EXPECT_TRUE(rig.done.empty());
    deliverQueued();
    EXPECT_EQ(rig.done, std::vector<int>{notify::Successful});
}

TEST(FailedPlay, EndsWithDoneEightAndKeepsTheCause) {
    std::vector<std::unique_ptr<DiscSource>> discs;
    discs.push_back(std::make_unique<cdaudio_test::FailingDisc>(
        1000, QStringLiteral("Error de lectura en el sector 1000.")));
    DeviceRig rig(std::move(discs));
    rig.device->setCommand(Command::Open);
    rig.play(2000, 20000);
    rig.player->playToEnd();
    EXPECT_FALSE(rig.player->playing());
    deliverQueued();
    EXPECT_EQ(rig.done, std::vector<int>{notify::Failure});
    EXPECT_EQ(rig.device->lastError(), QStringLiteral("Error de lectura en el sector 1000."));

    rig.play(2000, 3000);
    EXPECT_TRUE(rig.device->lastError().isEmpty()) << "a new play forgets the old failure";
}

TEST_F(OpenDevice, AButtonPressRaisesItsClickBeforeTheCommand) {
    device.setPlayEnabled(true);
    device.setPauseEnabled(true);
    device.setStopEnabled(true);
    device.setFrom(2000);
    device.setTo(9000);
    std::vector<std::string> seen;
    QObject::connect(&device, &CdDevice::PlayClick, [&] {
        seen.push_back(player.starts().empty() ? "play before start" : "play after start");
        device.setNotify(true);
    });
    QObject::connect(&device, &CdDevice::PauseClick, [&] {
        seen.push_back(player.paused() ? "pause after pause" : "pause before pause");
    });
    QObject::connect(&device, &CdDevice::StopClick, [&] {
        seen.push_back(player.stops() == 0 ? "stop before stop" : "stop after stop");
    });
    device.press(Button::Play);
    device.press(Button::Pause);
    device.press(Button::Play);
    device.press(Button::Stop);
    EXPECT_EQ(seen, (std::vector<std::string>{"play before start", "pause before pause",
                                              "play after start", "stop before stop"}));
    EXPECT_TRUE(rig.done.empty());
    deliverQueued();
    EXPECT_EQ(rig.done, (std::vector<int>{notify::Aborted, notify::Aborted}));
}

TEST_F(OpenDevice, NeverWritesTheButtonStatesItself) {
    int changes = 0;
    QObject::connect(&device, &CdDevice::statesChanged, [&] { ++changes; });
    rig.play(2000, 3000);
    device.setCommand(Command::Pause);
    device.setCommand(Command::Play);
    player.playToEnd();
    rig.play(2000, 3000);
    device.setCommand(Command::Eject);
    device.setCommand(Command::Close);
    deliverQueued();
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(device.playEnabled() || device.pauseEnabled() || device.stopEnabled() ||
                 device.ejectEnabled());
    EXPECT_TRUE(device.enabled());
}

}  // namespace

namespace {

TEST(PlayAtOnce, RunsTheWholeRangeThroughTheEventQueue) {
    cdaudio_test::ensureCoreApplication();
    auto changer = std::make_unique<DiscChanger>();
    changer->insert(changer->add(cdaudio_test::sampleDisc()));
    auto owned = std::make_unique<CapturePlayer>(CapturePlayer::Pace::AtOnce);
    CapturePlayer& player = *owned;
    CdAudioDevice device(std::move(changer), std::move(owned));
    std::vector<int> done;
    QObject::connect(&device, &CdDevice::Done, [&](int code) { done.push_back(code); });
    device.setCommand(Command::Open);
    device.setFrom(2500);
    device.setTo(2600);
    device.setNotify(true);
    device.setCommand(Command::Play);
    EXPECT_TRUE(player.samples().empty());
    for (int round = 0; round < 3 && done.empty(); ++round) deliverQueued();
    EXPECT_EQ(done, std::vector<int>{notify::Successful});
    EXPECT_EQ(player.samples().size(),
              2u * (millisecondsToFrame(2600) - millisecondsToFrame(2500)).count());

    device.setCommand(Command::Play);
    device.setCommand(Command::Stop);
    for (int round = 0; round < 3; ++round) deliverQueued();
    EXPECT_EQ(done, (std::vector<int>{notify::Successful, notify::Aborted}))
        << "a stopped play does not run on by itself";
}

}  // namespace
