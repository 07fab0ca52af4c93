// The device over disc images read by libcdio: what the import and the disc check read
// from a real disc, and a play of its audio.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "backends/cdio_source.h"
#include "cdaudio/cd_audio_device.h"
#include "doubles/cdaudio_support.h"
#include "doubles/disc_image.h"

namespace cdaudio {
namespace {

using testing::DiscImage;

constexpr std::int32_t msf(int minutes, int seconds, int frames) {
    return minutes | (seconds << 8) | (frames << 16);
}

struct TrackCase {
    std::int32_t lengthMs;
    std::int32_t positionMs;
    std::int32_t lengthMsf;
    std::int32_t positionMsf;
};

// Disc A: 1000 and 751 audio sectors, then 300 of data; positions count the 2 s gap.
const DiscImage discA({{1000, true}, {751, true}, {300, false}});
const TrackCase discATracks[] = {
    {13333, 2000, msf(0, 13, 25), msf(0, 2, 0)},
    {10013, 15333, msf(0, 10, 1), msf(0, 15, 25)},
    {4000, 25347, msf(0, 4, 0), msf(0, 25, 26)},
};
const DiscImage discB({{600, true}, {450, true}});

class CdioDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<std::unique_ptr<DiscSource>> discs;
        for (const auto& [image, name] : {std::pair{&discA, "a"}, std::pair{&discB, "b"}}) {
            QString error;
            auto source =
                CdioSource::open(image->write(dir_.path(), QString::fromLatin1(name)), &error);
            ASSERT_NE(source, nullptr) << error.toStdString();
            discs.push_back(std::move(source));
        }
        rig_ = std::make_unique<cdaudio_test::DeviceRig>(std::move(discs));
        rig_->device->setCommand(Command::Open);
    }

    // The sum of the track lengths in milliseconds, by which a disc is known again.
    std::int32_t fingerprint() {
        CdAudioDevice& device = *rig_->device;
        device.setTimeFormat(format::Milliseconds);
        std::int32_t sum = 0;
        for (int t = 1; t <= device.tracks(); ++t) {
            device.setTrack(t);
            sum += device.trackLength();
        }
        return sum;
    }

    QTemporaryDir dir_;
    std::unique_ptr<cdaudio_test::DeviceRig> rig_;
};

TEST_F(CdioDeviceTest, ReadsTheTableOfContentsInBothFormats) {
    CdAudioDevice& device = *rig_->device;
    ASSERT_EQ(device.tracks(), 3);
    for (int t = 1; t <= 3; ++t) {
        SCOPED_TRACE(t);
        const TrackCase& c = discATracks[t - 1];
        device.setTrack(t);
        device.setTimeFormat(format::Milliseconds);
        EXPECT_EQ(device.trackLength(), c.lengthMs);
        EXPECT_EQ(device.trackPosition(), c.positionMs);
        device.setTimeFormat(format::Msf);
        EXPECT_EQ(device.trackLength(), c.lengthMsf);
        EXPECT_EQ(device.trackPosition(), c.positionMsf);
    }
}

TEST_F(CdioDeviceTest, KnowsEachImageAgainByItsFingerprint) {
    EXPECT_EQ(fingerprint(), 13333 + 10013 + 4000);
    rig_->changer->insert(1);
    EXPECT_EQ(rig_->device->tracks(), 2);
    EXPECT_EQ(fingerprint(), 8000 + 6000);
    rig_->changer->takeOut();
    EXPECT_EQ(rig_->device->tracks(), 0);
    rig_->changer->insert(0);
    EXPECT_EQ(fingerprint(), 13333 + 10013 + 4000);
}

TEST_F(CdioDeviceTest, PlaysARangeAcrossATrackBoundaryToTheSample) {
    // Milliseconds that are whole numbers of frames: 10 ms is 441 frames.
    const std::int32_t fromMs = 14000;
    const std::int32_t toMs = 16250;
    rig_->play(fromMs, toMs);
    rig_->player->playToEnd();
    cdaudio_test::deliverQueued();
    EXPECT_EQ(rig_->done, std::vector<int>{notify::Successful});
    const std::vector<std::int16_t> expected =
        discA.expectedFrames(std::int64_t{fromMs} * 441 / 10, std::int64_t{toMs} * 441 / 10);
    EXPECT_TRUE(rig_->player->samples() == expected);
}

}  // namespace
}  // namespace cdaudio
