// The synthetic discs: what their sectors hold, and the demo changer's albums.
#include "cdaudio/synthetic_disc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "cdaudio/cd_audio_device.h"
#include "cdaudio/demo_discs.h"
#include "doubles/cdaudio_support.h"

namespace {

using namespace cdaudio;

std::vector<std::int16_t> readSectors(SyntheticDisc& disc, std::int32_t first, std::int32_t count) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(count) * FramesPerSector * 2, 1);
    QString error;
    EXPECT_TRUE(disc.readSectors(first, count, out.data(), &error));
    return out;
}

int peak(const std::vector<std::int16_t>& samples, int channel) {
    int highest = 0;
    for (std::size_t i = static_cast<std::size_t>(channel); i < samples.size(); i += 2) {
        highest = std::max(highest, std::abs(int{samples[i]}));
    }
    return highest;
}

TEST(SyntheticDisc, SectorsHoldTheTonesOfTheirTracksAndSilenceElsewhere) {
    auto disc = cdaudio_test::sampleDisc();
    // Track 2 starts at LBA 15449; the data track at 17200 and the disc ends at 17500.
    const std::int32_t first = 15447;
    const std::int32_t count = 4;
    const Frames firstFrame{(std::int64_t{first} + PregapSectors) * FramesPerSector};
    EXPECT_EQ(readSectors(*disc, first, count),
              cdaudio_test::expectedSamples(*disc, firstFrame,
                                            firstFrame + Frames(count * FramesPerSector)));

    const auto data = readSectors(*disc, 17300, 2);
    const auto outside = readSectors(*disc, 17499, 3);
    EXPECT_EQ(peak(data, 0) + peak(data, 1), 0);
    EXPECT_EQ(peak(outside, 0) + peak(outside, 1), 0);
}

TEST(SyntheticDisc, TonesTellDiscsTracksAndChannelsApartAndFadeAtTheEdges) {
    auto first = cdaudio_test::sampleDisc();
    auto second = cdaudio_test::otherDisc();
    const auto track1 = readSectors(*first, 3000, 75);
    const auto track2 = readSectors(*first, 16000, 75);
    const auto otherTrack1 = readSectors(*second, 3000, 75);
    EXPECT_NE(track1, track2);
    EXPECT_NE(track1, otherTrack1);
    EXPECT_GT(peak(track1, 0), 3000);
    EXPECT_GT(peak(track1, 1), 3000);

    std::vector<std::int16_t> left, right;
    for (std::size_t i = 0; i < track1.size(); i += 2) {
        left.push_back(track1[i]);
        right.push_back(track1[i + 1]);
    }
    EXPECT_NE(left, right);

    // Around the first and last millisecond a track stays far below the tone's level.
    const std::int64_t frames = std::int64_t{15449} * FramesPerSector;
    for (std::int64_t frame : {std::int64_t{0}, std::int64_t{40}, frames - 41, frames - 1}) {
        EXPECT_LT(std::abs(SyntheticDisc::sampleAt(1, 1, frame, frames, 0)), 1000) << frame;
    }
    EXPECT_EQ(SyntheticDisc::sampleAt(1, 1, frames, frames, 0), 0);
}

TEST(DemoDiscs, ThreeAlbumsOfRealisticTracksWithDifferentFingerprints) {
    auto discs = demoDiscs();
    ASSERT_EQ(discs.size(), 3u);
    std::set<std::size_t> trackCounts;
    std::set<std::int64_t> fingerprints;
    std::set<QString> names;
    bool someLengthHasFrames = false;
    for (auto& disc : discs) {
        SCOPED_TRACE(disc->name().toStdString());
        names.insert(disc->name());
        trackCounts.insert(disc->tracks().size());
        std::int64_t fingerprint = 0;
        std::int32_t next = 0;
        for (const TrackInfo& track : disc->tableOfContents()) {
            EXPECT_TRUE(track.audio);
            EXPECT_EQ(track.firstSector, next);
            next += track.sectorCount;
            EXPECT_GE(track.sectorCount, 2 * 60 * SectorsPerSecond);
            EXPECT_LE(track.sectorCount, 7 * 60 * SectorsPerSecond);
            someLengthHasFrames |= track.sectorCount % SectorsPerSecond != 0;
            fingerprint += sectorsToMilliseconds(track.sectorCount);
        }
        EXPECT_LE(next, 80 * 60 * SectorsPerSecond) << "fits on a CD";
        fingerprints.insert(fingerprint);
    }
    EXPECT_EQ(trackCounts, (std::set<std::size_t>{9, 12, 14}));
    EXPECT_EQ(fingerprints.size(), 3u);
    EXPECT_EQ(names.size(), 3u);
    EXPECT_TRUE(someLengthHasFrames);
}

}  // namespace
