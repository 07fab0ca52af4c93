// The engine's player over outputs that count what they have played the way real sound
// servers do: in steps, over-counting at the start, a block at once after a short stand.
// None of it is a hole: the tape stays sample-exact, each play is Done once, when its
// last frame is heard, and no stall is reported.
#include <gtest/gtest.h>

#include <string>

#include "cdaudio/cd_audio_device.h"
#include "doubles/cdaudio_support.h"
#include "doubles/fake_sink.h"
#include "doubles/manual_playback_clock.h"
#include "engine/engine_player.h"
#include "player_rig_support.h"

namespace engine {
namespace {

using namespace cdaudio;

constexpr std::int64_t LeadIn = std::int64_t{PregapSectors} * FramesPerSector;

using engine_test::silent;
using engine_test::slice;

struct QuirkCase {
    const char* name;
    doubles::CountQuirks quirks;
    // The output stands this long (0: never) this far into the first play; the quirk's
    // block comes when it moves again.
    std::int64_t standAtMs = 0;
    std::int64_t standMs = 0;
    // How long the first range lasts.
    std::int64_t firstMs = 1000;
};

// How long a step of the count lasts, rounded up: what is heard is known that much late.
std::int64_t stepMs(const QuirkCase& c) {
    return (c.quirks.step * 1000 + SampleRate - 1) / SampleRate;
}

void PrintTo(const QuirkCase& c, std::ostream* out) {
    *out << c.name;
}

// The shared rig, whose output stands for standFor from standFrom on when stand is set.
class Rig : public engine_test::PlayerRig {
  public:
    explicit Rig(doubles::CountQuirks quirks) : PlayerRig(quirks) {}
    void run(std::int64_t ms) {
        PlayerRig::run(ms, [this](std::int64_t) {
            if (!stand || outputs_->current() == nullptr) return;
            if (clock_->nowMs() == standFrom) outputs_->current()->stand(true);
            if (clock_->nowMs() == standFrom + standFor) outputs_->current()->stand(false);
        });
    }
    bool runUntil(std::size_t endsWanted, std::int64_t ms) {
        for (std::int64_t i = 0; i < ms && ends.size() < endsWanted; ++i) run(1);
        return ends.size() >= endsWanted;
    }

    // Half a second on, the two plays are Done once each, both well, with nothing left
    // unclaimed and no stall.
    void expectTwoPlaysDoneOnceAndWell() {
        run(500);
        ASSERT_EQ(ends.size(), 2u) << "a play Done twice";
        EXPECT_TRUE(ends[0].ok) << ends[0].error.toStdString();
        EXPECT_TRUE(ends[1].ok) << ends[1].error.toStdString();
        EXPECT_TRUE(unclaimed.empty());
        EXPECT_FALSE(player->lastGap().has_value()) << "a stall for a quirk of the count";
    }

    bool stand = false;
    std::int64_t standFrom = 0;
    std::int64_t standFor = 0;
};

class QuirkTest : public ::testing::TestWithParam<QuirkCase> {};

// A play followed on after half a second's silence: one stream, both ranges whole with
// exactly that silence between them, each Done as its last frame is heard.
TEST_P(QuirkTest, AFollowIsSampleExactAndDoneOncePerPlay) {
    const QuirkCase& c = GetParam();
    Rig rig(c.quirks);
    const Frames aFirst{LeadIn + 10 * FramesPerSector + 7};
    const Frames aEnd = aFirst + Frames(c.firstMs * SampleRate / 1000);
    const Frames bFirst{LeadIn + 700 * FramesPerSector + 3};
    const Frames bEnd = bFirst + Frames(SampleRate / 2);
    const std::int64_t gap = SampleRate / 2;
    rig.stand = c.standMs > 0;
    rig.standFrom = c.standAtMs;
    rig.standFor = c.standMs;
    rig.player->start(rig.disc, aFirst, aEnd);
    rig.player->follow(rig.disc, bFirst, bEnd, Frames(gap));
    ASSERT_TRUE(rig.runUntil(1, c.firstMs + 3000));
    const doubles::FakeSink& out = *rig.outputs_->current();
    const std::int64_t a = (aEnd - aFirst).count();
    const std::int64_t b = (bEnd - bFirst).count();
    // Done as the count passes the last frame: a step of the count late at most.
    const double aHeardMs = double(out.heardAtUs(a)) / 1000.0;
    EXPECT_LE(double(rig.ends[0].atMs), aHeardMs + 1.0 + double(stepMs(c))) << "Done late";
    EXPECT_GE(double(rig.ends[0].atMs), aHeardMs - 1.0) << "Done before it was heard";
    rig.run(100);
    rig.player->start(rig.disc, bFirst, bEnd);
    ASSERT_TRUE(rig.runUntil(2, 3000));
    ASSERT_NO_FATAL_FAILURE(rig.expectTwoPlaysDoneOnceAndWell());
    const std::vector<std::int16_t>& s = rig.outputs_->current() != nullptr
                                             ? rig.outputs_->current()->samples()
                                             : rig.outputs_->lastSamples();
    EXPECT_EQ(slice(s, 0, a), cdaudio_test::expectedSamples(rig.disc, aFirst, aEnd));
    EXPECT_TRUE(silent(slice(s, a, gap)));
    EXPECT_EQ(slice(s, a + gap, b), cdaudio_test::expectedSamples(rig.disc, bFirst, bEnd));
    EXPECT_EQ(rig.outputs_->opens().size(), 1u);
}

// After a play, a prompt of 0.6 s, then a range cued with a second's silence on the stream
// that still runs: it sounds a second after the cue, whole, and is Done once.
TEST_P(QuirkTest, ACueIsSampleExactOnTimeAndDoneOnce) {
    const QuirkCase& c = GetParam();
    Rig rig(c.quirks);
    const Frames aFirst{LeadIn + 10 * FramesPerSector + 7};
    const Frames aEnd = aFirst + Frames(c.firstMs * SampleRate / 1000);
    const Frames bFirst{LeadIn + 700 * FramesPerSector + 3};
    const Frames bEnd = bFirst + Frames(SampleRate / 2);
    rig.stand = c.standMs > 0;
    rig.standFrom = c.standAtMs;
    rig.standFor = c.standMs;
    rig.player->start(rig.disc, aFirst, aEnd);
    ASSERT_TRUE(rig.runUntil(1, c.firstMs + 3000));
    rig.run(600);
    const std::int64_t cuedAtMs = rig.clock_->nowMs();
    rig.player->cue(rig.disc, bFirst, bEnd, Frames(SampleRate));
    rig.run(1000);
    rig.player->start(rig.disc, bFirst, bEnd);
    ASSERT_TRUE(rig.runUntil(2, 3000));
    ASSERT_NO_FATAL_FAILURE(rig.expectTwoPlaysDoneOnceAndWell());
    const doubles::FakeSink& out = *rig.outputs_->current();
    const std::int64_t a = (aEnd - aFirst).count();
    EXPECT_EQ(slice(out.samples(), 0, a), cdaudio_test::expectedSamples(rig.disc, aFirst, aEnd));
    const std::vector<std::int16_t> bSamples =
        cdaudio_test::expectedSamples(rig.disc, bFirst, bEnd);
    const auto found =
        std::search(out.samples().begin(), out.samples().end(), bSamples.begin(), bSamples.end());
    ASSERT_NE(found, out.samples().end()) << "the cued range is not in the stream whole";
    const std::int64_t bFrame = (found - out.samples().begin()) / 2;
    EXPECT_TRUE(silent(slice(out.samples(), a, bFrame - a))) << "between the two: silence only";
    // The instant is fixed from the last reading of the count, which in steps lags what is
    // heard by up to a step: the range may come that much early.
    const double bHeardMs = double(out.heardAtUs(bFrame)) / 1000.0;
    EXPECT_LE(bHeardMs, double(cuedAtMs + 1000) + 2.0) << "the cued range comes late";
    EXPECT_GE(bHeardMs, double(cuedAtMs + 1000) - 2.0 - double(stepMs(c)))
        << "the cued range comes early";
    EXPECT_EQ(rig.outputs_->opens().size(), 1u);
}

constexpr std::int64_t Under = StallWatch::BoundMs - 30;  // a stand under the bound

INSTANTIATE_TEST_SUITE_P(
    Quirks, QuirkTest,
    ::testing::Values(QuirkCase{"none", {}}, QuirkCase{"countInSteps", {1024, 0, 0}},
                      QuirkCase{"countInLargeSteps", {4096, 0, 0}},
                      QuirkCase{"overCountAtStart", {0, 200, 0}},
                      QuirkCase{"shortStand", {}, 400, Under},
                      QuirkCase{
                          "blockAtOnceAfterAShortStand", {0, 0, Under * 441 / 10}, 400, Under},
                      QuirkCase{"allAtOnce", {1024, 200, Under * 441 / 10}, 400, Under}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
