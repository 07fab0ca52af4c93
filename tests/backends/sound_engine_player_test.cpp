// Plays ranges of a disc image through the engine's player and the libpulse sink into the
// PulseAudio null sink that
// scripts/pulse-null-sink.sh sets up, records the sink's monitor with parec and compares
// the recording with what the image holds. Real time, so few and short.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

#include "backends/cdio_source.h"
#include "backends/pulse_sink.h"
#include "backends/sound_output.h"
#include "cdaudio/cd_audio_device.h"
#include "cdaudio/synthetic_disc.h"
#include "doubles/cdaudio_support.h"
#include "doubles/disc_image.h"
#include "doubles/slow_disc.h"
#include "doubles/sound_server_support.h"
#include "engine/engine_player.h"

namespace cdaudio {
namespace {

// How far the time a range is heard may stray from its length. Under AddressSanitizer or
// ThreadSanitizer the window's thread runs slower and the end is reported some tens of
// milliseconds late; those builds check memory and threads, the normal build the timing.
// ThreadSanitizer slows the sound server's client thread too, so the stream takes its time
// to start sounding: some hundreds of milliseconds under a loaded machine.
#if defined(__SANITIZE_THREAD__)
constexpr double HeardToleranceMs = 600;
constexpr std::size_t HeardBeforeAStop = 1;
#elif defined(__SANITIZE_ADDRESS__)
constexpr double HeardToleranceMs = 150;
constexpr std::size_t HeardBeforeAStop = 2u * 4410;
#else
constexpr double HeardToleranceMs = 50;
constexpr std::size_t HeardBeforeAStop = 2u * 4410;
#endif

using testing::DiscImage;

const QString NullSink = QStringLiteral("grabeta_null");
constexpr std::int64_t LeadIn = std::int64_t{PregapSectors} * FramesPerSector;

using engine::EnginePlayer;

std::optional<QByteArray> nullSinkOutput() {
    for (const SoundOutput& output : systemOutputs()) {
        if (output.id == NullSink.toUtf8()) return output.id;
    }
    return std::nullopt;
}

// The program's own player on the null sink.
std::unique_ptr<EnginePlayer> playerOn(const QByteArray& output) {
    auto player =
        std::make_unique<EnginePlayer>(pulseSinkOpener(), std::make_unique<SteadyPlaybackClock>());
    player->setOutputDeviceId(output);
    return player;
}

// What the null sink plays, as parec records it from the sink's monitor.
class MonitorRecording {
  public:
    bool start() {
        parec_.start(QStringLiteral("parec"),
                     {QStringLiteral("-d"), NullSink + QStringLiteral(".monitor"),
                      QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                      QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=20")});
        if (!parec_.waitForStarted(5000)) return false;
        // Recording runs once the monitor delivers its first (silent) bytes.
        return parec_.waitForReadyRead(5000);
    }
    // Goes on recording for a moment, so that the end of the play is in.
    std::vector<std::int16_t> stop() {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 400) parec_.waitForReadyRead(50);
        parec_.terminate();
        parec_.waitForFinished(5000);
        const QByteArray bytes = parec_.readAllStandardOutput();
        std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 4 * 2);
        std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
        return samples;
    }

  private:
    QProcess parec_;
};

std::size_t firstSound(const std::vector<std::int16_t>& samples, std::size_t from = 0) {
    for (std::size_t i = from; i < samples.size(); ++i) {
        if (samples[i] != 0) return i / 2 * 2;
    }
    return samples.size();
}

bool sameAt(const std::vector<std::int16_t>& a, std::size_t at, const std::vector<std::int16_t>& b,
            std::size_t from, std::size_t count) {
    return at + count <= a.size() && from + count <= b.size() &&
           std::equal(b.begin() + std::ptrdiff_t(from), b.begin() + std::ptrdiff_t(from + count),
                      a.begin() + std::ptrdiff_t(at));
}

// How many samples of expected from `from` on the recording holds from `at` on, in
// whole frames.
std::size_t matching(const std::vector<std::int16_t>& recorded, std::size_t at,
                     const std::vector<std::int16_t>& expected, std::size_t from) {
    std::size_t same = 0;
    while (from + same < expected.size() && at + same < recorded.size() &&
           recorded[at + same] == expected[from + same])
        ++same;
    return same / 2 * 2;
}

// Whether the recording holds the whole of expected, with silence only before it, after
// it and in up to maxGaps places inside it (pauses, or the time between two plays). On
// success the message is the number of gaps found.
::testing::AssertionResult holdsExactly(const std::vector<std::int16_t>& recorded,
                                        const std::vector<std::int16_t>& expected, int maxGaps) {
    const std::size_t lead = firstSound(expected);
    const std::size_t start = firstSound(recorded);
    if (start < lead || start == recorded.size()) {
        return ::testing::AssertionFailure() << "nothing was heard";
    }
    std::size_t at = start - lead;
    std::size_t from = 0;
    int gaps = 0;
    while (from < expected.size()) {
        const std::size_t same = matching(recorded, at, expected, from);
        from += same;
        at += same;
        if (from == expected.size()) break;
        // A pause shows as silence inserted between two frames of the range.
        const std::size_t resumed = firstSound(recorded, at);
        if (++gaps > maxGaps || resumed == recorded.size() ||
            !sameAt(recorded, resumed, expected, from,
                    std::min<std::size_t>(64, expected.size() - from))) {
            return ::testing::AssertionFailure() << "the recording departs from the range at frame "
                                                 << from / 2 << " of " << expected.size() / 2;
        }
        at = resumed;
    }
    if (firstSound(recorded, at) != recorded.size()) {
        return ::testing::AssertionFailure() << "sound after the range";
    }
    if (recorded.size() - at < 2 * 4410) {
        return ::testing::AssertionFailure() << "the recording stops too soon after the range";
    }
    return ::testing::AssertionSuccess() << gaps;
}

class SoundEnginePlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cdaudio_test::ensureCoreApplication();
        output_ = nullSinkOutput();
        if (!output_) {
            SKIP_WITHOUT_SOUND_SERVER("no PulseAudio server with the "
                                      << NullSink.toStdString()
                                      << " sink; scripts/pulse-null-sink.sh starts one");
        }
        // ctest runs tests side by side, each in its own process; two plays into the one
        // sink would mix in each other's recording.
        ASSERT_TRUE(sinkLock_.lock());
        QString error;
        source_ = CdioSource::open(image_.write(dir_.path(), QStringLiteral("tones")), &error);
        ASSERT_NE(source_, nullptr) << error.toStdString();
        player_ = playerOn(*output_);
        QObject::connect(player_.get(), &PcmPlayer::finished,
                         [this](bool ok, const QString& error) {
                             ends_.push_back({ok, error});
                             elapsedAtEnd_ = clock_.elapsed();
                         });
        ASSERT_TRUE(recording_.start());
    }

    // Runs the event loop until the play ends or timeoutMs pass; notes when the first
    // frame went to the sink, and calls atMs(ms) every millisecond with the time since.
    void play(std::int64_t first, std::int64_t end, int timeoutMs,
              const std::function<void(qint64)>& atMs = {}) {
        clock_.start();
        firstFrameAt_ = -1;
        player_->start(*source_, Frames(first), Frames(end));
        QEventLoop loop;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [this, &atMs] {
            if (firstFrameAt_ < 0 && player_->framesQueued().count() > 0)
                firstFrameAt_ = clock_.elapsed();
            if (firstFrameAt_ >= 0 && atMs) atMs(clock_.elapsed() - firstFrameAt_);
        });
        watch.start(1);
        QObject::connect(player_.get(), &PcmPlayer::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        if (player_->framesQueued().count() > 0) firstFrameAt_ = 0;
        loop.exec();
    }
    // How long the play sounded: from the first frame handed to the sink to its end.
    qint64 heardMs() const { return elapsedAtEnd_ - std::max<qint64>(firstFrameAt_, 0); }

    struct End {
        bool ok;
        QString error;
    };
    // Three tracks of 2.7 s; ranges cross the boundary of the first two.
    const DiscImage image_{{{200, true}, {200, true}, {200, true}}};
    const std::int64_t first_ = LeadIn + 150 * FramesPerSector + 123;
    const std::int64_t end_ = first_ + 66150;  // 1.5 s
    QLockFile sinkLock_{QDir::temp().filePath(QStringLiteral("grabeta-null-sink.lock"))};
    QTemporaryDir dir_;
    std::optional<QByteArray> output_;
    std::unique_ptr<CdioSource> source_;
    std::unique_ptr<EnginePlayer> player_;
    MonitorRecording recording_;
    QElapsedTimer clock_;
    std::vector<End> ends_;
    qint64 elapsedAtEnd_ = 0;
    qint64 firstFrameAt_ = -1;
};

TEST_F(SoundEnginePlayerTest, PlaysARangeToTheSampleAndEndsWhenItHasBeenHeard) {
    play(first_, end_, 5000);
    const std::vector<std::int16_t> recorded = recording_.stop();
    ASSERT_EQ(ends_.size(), 1u);
    EXPECT_TRUE(ends_[0].ok) << ends_[0].error.toStdString();
    EXPECT_FALSE(player_->playing());
    EXPECT_NEAR(heardMs(), 1500, HeardToleranceMs);
    EXPECT_TRUE(holdsExactly(recorded, image_.expectedFrames(first_, end_), 0));
}

// The sink holds back sound until its buffer is full enough, and counts ahead of what
// is heard at the start: ranges shorter than its buffer are the hard case.
TEST_F(SoundEnginePlayerTest, ShortRangesComeOutWholeBeforeTheyFinish) {
    const std::int64_t lengths[] = {1, 4410};
    std::vector<std::int16_t> expected;
    for (std::int64_t length : lengths) {
        play(first_, first_ + length, 3000);
        const std::vector<std::int16_t> range = image_.expectedFrames(first_, first_ + length);
        ASSERT_NE(firstSound(range), range.size());
        expected.insert(expected.end(), range.begin(), range.end());
    }
    const std::vector<std::int16_t> recorded = recording_.stop();
    ASSERT_EQ(ends_.size(), 2u);
    EXPECT_TRUE(ends_[0].ok && ends_[1].ok);
    // The two plays with silence between them, as a pause would show.
    EXPECT_TRUE(holdsExactly(recorded, expected, 1));
}

TEST_F(SoundEnginePlayerTest, APausedRangeStillPlaysExactlyItsSamples) {
    play(first_, end_, 5000, [this](qint64 ms) {
        if (ms >= 500 && ms < 800 && !player_->paused()) player_->pause();
        if (ms >= 800 && player_->paused()) player_->resume();
    });
    const std::vector<std::int16_t> recorded = recording_.stop();
    ASSERT_EQ(ends_.size(), 1u);
    EXPECT_TRUE(ends_[0].ok) << ends_[0].error.toStdString();
    EXPECT_NEAR(heardMs(), 1800, HeardToleranceMs);
    const ::testing::AssertionResult held =
        holdsExactly(recorded, image_.expectedFrames(first_, end_), 1);
    EXPECT_TRUE(held);
    EXPECT_STREQ(held.message(), "1") << "the pause left no gap";
}

TEST_F(SoundEnginePlayerTest, StopEndsThePlayWithoutFinishing) {
    // Stopped once the output has begun to play it: under ThreadSanitizer on a loaded
    // machine a stream may not sound yet 300 ms after its first frames.
    const auto sounding = [this] {
        const auto peaks = player_->heardPeaks(std::chrono::milliseconds(300));
        return peaks && (peaks->left > 0 || peaks->right > 0);
    };
    play(first_, end_, 2500, [this, &sounding](qint64 ms) {
        if (ms >= 300 && player_->playing() && sounding()) player_->stop();
    });
    const std::vector<std::int16_t> recorded = recording_.stop();
    EXPECT_TRUE(ends_.empty());
    EXPECT_FALSE(player_->playing());
    // What was heard is the start of the range, then silence.
    const std::vector<std::int16_t> expected = image_.expectedFrames(first_, end_);
    const std::size_t start = firstSound(recorded);
    ASSERT_GE(start, firstSound(expected));
    const std::size_t heard = matching(recorded, start - firstSound(expected), expected, 0);
    EXPECT_GE(heard, HeardBeforeAStop);
    EXPECT_LT(heard, 2u * 44100);
    EXPECT_EQ(firstSound(recorded, start - firstSound(expected) + heard), recorded.size());
}

// A sound server that stops playing for two seconds leaves a hole of two seconds in the
// tape: the play fails with it as soon as the output moves again.
TEST_F(SoundEnginePlayerTest, AnOutputThatStandsStillFailsThePlayWithTheHole) {
    std::optional<sound_test::FrozenOutput> frozen;
    qint64 frozenAt = -1;
    qint64 resumedAt = -1;
    play(first_, first_ + 20 * 44100, 12000, [&](qint64 ms) {
        if (ms >= 1000 && frozenAt < 0) {
            frozen.emplace();
            ASSERT_TRUE(frozen->frozen()) << "the output cannot be frozen";
            frozenAt = clock_.elapsed();
        }
        if (frozen && clock_.elapsed() - frozenAt >= 2000) {
            frozen.reset();
            resumedAt = clock_.elapsed();
        }
    });
    ASSERT_GE(frozenAt, 0);
    ASSERT_EQ(ends_.size(), 1u) << "the play went on with its output standing still";
    EXPECT_FALSE(ends_[0].ok);
    EXPECT_TRUE(ends_[0].error.startsWith("La salida de sonido se detuvo"))
        << ends_[0].error.toStdString();
    ASSERT_TRUE(player_->lastGap().has_value());
    // The freeze takes effect and ends a few tens of milliseconds after it is asked for
    // (pactl's start, on PulseAudio), and the watch counts the hole from where the lag
    // passed its bound.
    EXPECT_NEAR(player_->lastGap()->ms, 2000, 300);
    EXPECT_FALSE(player_->lastGap()->inSilence);
    EXPECT_GE(resumedAt, 0);
    EXPECT_LT(elapsedAtEnd_ - resumedAt, 500) << "the hole was reported late";
    EXPECT_FALSE(player_->playing());
}

// A scratched disc can hold a read for seconds; the window must not wait for it.
TEST_F(SoundEnginePlayerTest, StopAndPauseReturnAtOnceWhileAReadTakesSeconds) {
    doubles::SlowDisc slow(SyntheticDisc::audioTracks({3000}), 2000, 2000);
    QElapsedTimer t;
    for (const bool pauseFirst : {false, true}) {
        SCOPED_TRACE(pauseFirst ? "paused, then stopped" : "stopped");
        const int started = slow.readsStarted();
        player_->start(slow, Frames(LeadIn), Frames(LeadIn + 10 * 44100));
        QElapsedTimer wait;
        wait.start();
        while (slow.readsStarted() == started && wait.elapsed() < 2000)
            QCoreApplication::processEvents();
        ASSERT_GT(slow.readsStarted(), started);
        if (pauseFirst) {
            t.start();
            player_->pause();
            EXPECT_LT(t.elapsed(), 100);
        }
        t.start();
        player_->stop();
        EXPECT_LT(t.elapsed(), 100);
        EXPECT_LT(slow.readsEnded(), slow.readsStarted()) << "the read was waited for";
    }
    // A new play on the same disc while the old reads end: the ranges do not mix.
    player_->start(*source_, Frames(first_), Frames(end_));
    player_->stop();
    t.start();
    player_.reset();  // waits for the reads left behind: they use the disc
    EXPECT_EQ(slow.readsEnded(), slow.readsStarted());
}

// Runs the event loop until done() holds or timeoutMs pass.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Two ranges of the disc far apart, as two songs of a plan are.
struct FollowingCase {
    const char* name;
    std::int64_t gapFrames;
    int takeUpAfterMs;  // how long after the first play's end its start() comes
};

class SoundFollowingTest : public SoundEnginePlayerTest,
                           public ::testing::WithParamInterface<FollowingCase> {
  protected:
    // Plays the first range with the second to follow, and returns once the first has
    // been heard out.
    void playFollowed(std::int64_t gapFrames) {
        player_->start(*source_, Frames(first_), Frames(first_ + 22050));
        player_->follow(*source_, Frames(second_), Frames(secondEnd_), Frames(gapFrames));
        ASSERT_TRUE(waitFor([this] { return !ends_.empty(); }, 5000));
        EXPECT_TRUE(ends_[0].ok) << ends_[0].error.toStdString();
    }
    const std::int64_t second_ = LeadIn + 330 * FramesPerSector + 7;
    const std::int64_t secondEnd_ = second_ + 22050;
};

// The following range goes on in the same stream, after exactly the silence asked for,
// however late its start() takes it up.
TEST_P(SoundFollowingTest, ComesAfterExactlyTheSilenceAsked) {
    const FollowingCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(playFollowed(c.gapFrames));
    waitFor([] { return false; }, c.takeUpAfterMs);
    player_->start(*source_, Frames(second_), Frames(secondEnd_));
    ASSERT_TRUE(waitFor([this] { return ends_.size() == 2; }, 5000));
    EXPECT_TRUE(ends_[1].ok) << ends_[1].error.toStdString();
    const std::vector<std::int16_t> recorded = recording_.stop();
    std::vector<std::int16_t> expected = image_.expectedFrames(first_, first_ + 22050);
    expected.resize(expected.size() + std::size_t(c.gapFrames) * 2, 0);
    const std::vector<std::int16_t> second = image_.expectedFrames(second_, secondEnd_);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_TRUE(holdsExactly(recorded, expected, 0));
}

INSTANTIATE_TEST_SUITE_P(Gaps, SoundFollowingTest,
                         ::testing::Values(FollowingCase{"none", 0, 0},
                                           FollowingCase{"asSoonAsHeard", 16317, 0},
                                           FollowingCase{"takenUpLate", 16317, 200},
                                           FollowingCase{"takenUpWhenOver", 100, 900}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stopped in the silence, the following range is never heard, nor reported; the range
// before it is whole, to its last frame. (That last part is where servers differ: on
// PipeWire the stream's clock runs some milliseconds ahead of what has reached the sink,
// so an end told from it comes early and a stop at once cuts the range's last frames.)
TEST_F(SoundFollowingTest, AStopInTheSilenceKeepsTheFollowingRangeFromSounding) {
    ASSERT_NO_FATAL_FAILURE(playFollowed(44100));
    player_->stop();
    waitFor([] { return false; }, 1500);
    EXPECT_EQ(ends_.size(), 1u);
    EXPECT_TRUE(!player_->streamOpen() || player_->streamHeld()) << "fed after the stop";
    EXPECT_TRUE(holdsExactly(recording_.stop(), image_.expectedFrames(first_, first_ + 22050), 0));
}

// At the start of a silence the next range is cued: it is read during the silence, so a
// drive's slow seek is hidden by a silence longer than the seek, and only what is left
// of it lengthens a shorter one; the stream never runs dry meanwhile.
struct CueCase {
    const char* name;
    int silenceMs;
    double minGapMs;
    double maxGapMs;
};

class SoundCueTest : public SoundEnginePlayerTest, public ::testing::WithParamInterface<CueCase> {};

TEST_P(SoundCueTest, ACuedRangeIsReadInItsSilenceAndSoundsWhenItIsOver) {
    const CueCase& c = GetParam();
    doubles::SlowDisc slow(SyntheticDisc::audioTracks({3000}), 0, 800);
    const std::int64_t slowFirst = LeadIn + 1000 * FramesPerSector + 11;
    const std::int64_t slowEnd = slowFirst + 22050;
    // Long enough for the stream's count of what is heard to settle.
    const std::int64_t end = first_ + 2 * 44100;
    player_->start(*source_, Frames(first_), Frames(end));
    ASSERT_TRUE(waitFor([this] { return ends_.size() == 1; }, 8000));
    player_->cue(slow, Frames(slowFirst), Frames(slowEnd), millisecondsToFrame(c.silenceMs));
    waitFor([] { return false; }, c.silenceMs);
    player_->start(slow, Frames(slowFirst), Frames(slowEnd));
    ASSERT_TRUE(waitFor([this] { return ends_.size() == 2; }, 5000));
    EXPECT_TRUE(ends_[1].ok) << ends_[1].error.toStdString();
    const std::vector<std::int16_t> recorded = recording_.stop();
    std::vector<std::int16_t> expected = image_.expectedFrames(first_, end);
    const std::vector<std::int16_t> b =
        cdaudio_test::expectedSamples(slow, Frames(slowFirst), Frames(slowEnd));
    expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_TRUE(holdsExactly(recorded, expected, 1));
    const std::size_t aEnd = firstSound(recorded) + std::size_t(end - first_) * 2;
    const std::size_t lead = firstSound(b);  // the range may begin with silent frames
    const double gapMs = double(firstSound(recorded, aEnd) - aEnd - lead) / 2 * 1000.0 / SampleRate;
    EXPECT_GE(gapMs, c.minGapMs);
    EXPECT_LE(gapMs, c.maxGapMs);
}

INSTANTIATE_TEST_SUITE_P(Silences, SoundCueTest,
                         ::testing::Values(CueCase{"longerThanTheSeek", 1500, 1490, 1520},
                                           CueCase{"shorterThanTheSeek", 300, 800, 1100}),
                         [](const auto& info) { return std::string(info.param.name); });

// A range read ahead is the very range, to the sample, and no more.
TEST_F(SoundEnginePlayerTest, APreparedRangePlaysExactlyItsSamples) {
    player_->prepare(*source_, Frames(first_), Frames(end_));
    ASSERT_TRUE(waitFor([this] { return player_->framesPrepared() > 0; }, 3000));
    play(first_, end_, 5000);
    EXPECT_EQ(player_->framesPrepared(), 0u);
    const std::vector<std::int16_t> recorded = recording_.stop();
    ASSERT_EQ(ends_.size(), 1u);
    EXPECT_TRUE(ends_[0].ok) << ends_[0].error.toStdString();
    EXPECT_EQ(firstFrameAt_, 0) << "the prepared frames did not go to the sink at once";
    EXPECT_NEAR(heardMs(), 1500, HeardToleranceMs);
    EXPECT_TRUE(holdsExactly(recorded, image_.expectedFrames(first_, end_), 0));
}

// A drive's first read after a seek can take a second. The device reads a range ahead
// once From and To are written, so that a play after a silence starts at once; a range
// written just before Play, another range, and Stop get no such help.
TEST_F(SoundEnginePlayerTest, ARangeWrittenAheadStartsAtOnceDespiteASlowSeek) {
    auto changer = std::make_unique<DiscChanger>();
    auto disc = std::make_unique<doubles::SlowDisc>(SyntheticDisc::audioTracks({3000}), 0, 800);
    doubles::SlowDisc& slow = *disc;
    changer->insert(changer->add(std::move(disc)));
    auto owned = playerOn(*output_);
    EnginePlayer& player = *owned;
    CdAudioDevice cd(std::move(changer), std::move(owned));
    cd.setCommand(Command::Open);
    cd.setNotify(true);
    std::vector<int> dones;
    QObject::connect(&cd, &CdDevice::Done, [&](int code) { dones.push_back(code); });
    struct Case {
        const char* what;
        std::int32_t from;
        bool writtenAhead;
        bool stoppedBetween;
        bool startsAtOnce;
    };
    const Case cases[] = {
        {"written just before Play", 4000, false, false, false},
        {"written ahead", 9000, true, false, true},
        {"written ahead, then Stop", 15000, true, true, false},
        {"written ahead again", 21000, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cd.setFrom(c.from);
        cd.setTo(c.from + 300);
        if (c.writtenAhead) {
            const int started = slow.readsStarted();
            ASSERT_TRUE(waitFor([&] { return player.framesPrepared() > 0; }, 3000));
            EXPECT_GT(slow.readsStarted(), started);
        }
        if (c.stoppedBetween) {
            cd.setCommand(Command::Stop);
            EXPECT_EQ(player.framesPrepared(), 0u);
        }
        const std::size_t before = dones.size();
        cd.setCommand(Command::Play);
        // The stream of the plays before goes on with what it holds, a quarter of a
        // second at most; the seek takes longer.
        waitFor([&] { return player.framesQueued().count() > 0; }, 400);
        if (c.startsAtOnce) {
            EXPECT_GT(player.framesQueued().count(), 0) << "Play waited for the disc";
        } else {
            EXPECT_EQ(player.framesQueued().count(), 0)
                << "the seek was not waited for: the test is blind";
        }
        ASSERT_TRUE(waitFor([&] { return dones.size() > before; }, 5000));
        EXPECT_EQ(dones.back(), notify::Successful) << cd.lastError().toStdString();
    }
}

TEST(SoundEnginePlayerEmptyTest, AnEmptyRangeFinishesThroughTheEventQueue) {
    cdaudio_test::ensureCoreApplication();
    SyntheticDisc disc(QStringLiteral("vacío"), 1, SyntheticDisc::audioTracks({300}));
    EnginePlayer player(pulseSinkOpener(), std::make_unique<SteadyPlaybackClock>());
    int ends = 0;
    QObject::connect(&player, &PcmPlayer::finished, [&](bool ok, const QString&) {
        EXPECT_TRUE(ok);
        ++ends;
    });
    player.start(disc, Frames(LeadIn + 100), Frames(LeadIn + 100));
    EXPECT_EQ(ends, 0);
    cdaudio_test::deliverQueued();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player.playing());
    // Stopped before its report came: no report.
    player.start(disc, Frames(LeadIn), Frames(LeadIn));
    player.stop();
    cdaudio_test::deliverQueued();
    EXPECT_EQ(ends, 1);
}

// Runs pactl; what it wrote.
QString pactl(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("pactl"), arguments);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The program's streams as the server lists them: index and volume in percent each.
std::vector<std::pair<QString, int>> programStreams() {
    std::vector<std::pair<QString, int>> streams;
    QString index;
    for (const QString& line :
         pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")}).split(QLatin1Char('\n'))) {
        const QString l = line.trimmed();
        if (l.startsWith(QStringLiteral("Sink Input #"))) index = l.mid(12);
        const qsizetype slash = l.indexOf(QStringLiteral(" / "));
        if (l.startsWith(QStringLiteral("Volume:")) && slash > 0 && !index.isEmpty()) {
            const QString percent = l.mid(slash + 3).section(QLatin1Char('%'), 0, 0).trimmed();
            streams.emplace_back(index, percent.toInt());
        }
    }
    return streams;
}

// The null sink's state as the server lists it: RUNNING, IDLE or SUSPENDED.
QString nullSinkState() {
    QString state;
    for (const QString& line :
         pactl({QStringLiteral("list"), QStringLiteral("sinks")}).split(QLatin1Char('\n'))) {
        const QString l = line.trimmed();
        if (l.startsWith(QStringLiteral("State:"))) state = l.mid(6).trimmed();
        if (l == QStringLiteral("Name: ") + NullSink) return state;
    }
    return {};
}

// A volume set on the program's stream during a play (a desktop's mixer) stops the play:
// every sample after it differs from the disc's. The server remembers that volume for the
// program (PulseAudio's stream-restore, loaded here; PipeWire's own), and the next stream
// opens at 100 % all the same.
TEST_F(SoundEnginePlayerTest, AVolumeSetOnTheStreamStopsThePlayAndTheNextOpensAtFullVolume) {
    if (!sound_test::onPipeWire())
        pactl({QStringLiteral("load-module"), QStringLiteral("module-stream-restore")});
    player_->start(*source_, Frames(first_), Frames(first_ + 4 * 44100));
    ASSERT_TRUE(waitFor([] { return programStreams().size() == 1; }, 3000));
    // Past the moment at which a remembered volume is undone as the stream opens.
    waitFor([] { return false; }, 1300);
    EXPECT_EQ(programStreams().front().second, 100);
    pactl({QStringLiteral("set-sink-input-volume"), programStreams().front().first,
           QStringLiteral("50%")});
    ASSERT_TRUE(waitFor([this] { return !ends_.empty(); }, 3000));
    EXPECT_FALSE(ends_[0].ok);
    EXPECT_TRUE(ends_[0].error.contains(QStringLiteral("ha pasado al 50 %")))
        << ends_[0].error.toStdString();

    int volumeThen = -1;
    play(first_, end_, 5000, [&volumeThen](qint64 ms) {
        if (ms < 300 || volumeThen >= 0) return;
        const auto streams = programStreams();
        volumeThen = streams.empty() ? 0 : streams.front().second;
    });
    ASSERT_EQ(ends_.size(), 2U);
    EXPECT_TRUE(ends_[1].ok) << ends_[1].error.toStdString();
    EXPECT_EQ(volumeThen, 100) << "the remembered volume was put on the new stream";
}

// While a recording runs the output does not sleep, however long nothing plays (a prompt);
// after it, it may. PulseAudio suspends an idle sink once module-suspend-on-idle is
// loaded (here with a second's timeout), WirePlumber after five seconds.
TEST_F(SoundEnginePlayerTest, AnOutputKeptAwakeDoesNotSuspendAndSleepsOnceLetGo) {
    const int suspendMs = sound_test::onPipeWire() ? 5000 : 1000;
    if (!sound_test::onPipeWire())
        pactl({QStringLiteral("load-module"), QStringLiteral("module-suspend-on-idle"),
               QStringLiteral("timeout=1")});
    recording_.stop();
    ASSERT_TRUE(
        waitFor([] { return nullSinkState() == QStringLiteral("SUSPENDED"); }, suspendMs + 3000))
        << "the idle null sink does not suspend: " << nullSinkState().toStdString();
    player_->keepAwake(true);
    ASSERT_TRUE(player_->keptAwake());
    waitFor([] { return false; }, suspendMs + 1500);
    EXPECT_NE(nullSinkState(), QStringLiteral("SUSPENDED"));
    player_->keepAwake(false);
    EXPECT_FALSE(player_->streamOpen());
    EXPECT_TRUE(
        waitFor([] { return nullSinkState() == QStringLiteral("SUSPENDED"); }, suspendMs + 3000));
}

}  // namespace
}  // namespace cdaudio
