#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <thread>

#include "backends/cdio_source.h"
#include "doubles/disc_image.h"
#include "engine/frame_ring.h"
#include "engine/range_reader.h"

namespace cdaudio {
namespace {

using engine::FrameRing;
using engine::RangeReader;
using engine::ReaderThread;

using testing::DiscImage;

constexpr std::int64_t LeadIn = std::int64_t{PregapSectors} * FramesPerSector;

// Everything the reader queues, read out in small bites as the sound output would.
std::vector<std::int16_t> drain(FrameRing& ring) {
    std::vector<std::int16_t> all;
    std::int16_t bite[2 * 700];
    while (!ring.drained()) {
        const std::size_t n = ring.read(bite, 700);
        if (n == 0) std::this_thread::yield();
        all.insert(all.end(), bite, bite + n * 2);
    }
    return all;
}

// A disc whose sectors from failFrom on cannot be read.
class ScratchedDisc : public DiscSource {
  public:
    explicit ScratchedDisc(std::int32_t failFrom) : failFrom_(failFrom) {}
    QString name() const override { return QStringLiteral("rayado"); }
    std::vector<TrackInfo> tableOfContents() override { return {{0, 1000, true}}; }
    bool readSectors(std::int32_t first, std::int32_t count, std::int16_t* out,
                     QString* error) override {
        if (first + count > failFrom_) {
            *error = QStringLiteral("sector ilegible");
            return false;
        }
        std::fill_n(out, std::size_t(count) * FramesPerSector * 2, std::int16_t{7});
        return true;
    }

  private:
    std::int32_t failFrom_;
};

TEST(CdioParanoiaReaderTest, QueuesExactlyTheFramesOfARange) {
    const DiscImage image({{300, true}, {451, true}, {160, false}, {177, true}});
    QTemporaryDir dir;
    QString error;
    auto source = CdioSource::open(image.write(dir.path(), QStringLiteral("disc")), &error);
    ASSERT_NE(source, nullptr) << error.toStdString();
    const std::int64_t end = LeadIn + std::int64_t{image.totalSectors()} * FramesPerSector;
    struct Case {
        const char* what;
        std::int64_t first;
        std::int64_t end;
    };
    const Case cases[] = {
        {"within a sector", LeadIn + 100, LeadIn + 400},
        {"mid-sector across a track boundary", LeadIn + 299 * 588 + 17, LeadIn + 302 * 588 + 5},
        {"from the lead-in gap into track 1", LeadIn - 1000, LeadIn + 3000},
        {"through the data track", LeadIn + 749 * 588 + 3, LeadIn + 913 * 588 + 9},
        {"over the lead-out", end - 5000, end + 2000},
        {"a whole track", LeadIn + 300 * 588, LeadIn + 751 * 588},
        {"nothing", LeadIn + 10, LeadIn + 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A ring far smaller than the range: the reader must wait for room, not drop.
        FrameRing ring(1500);
        std::vector<std::int16_t> got;
        {
            ReaderThread reader(*source, source->tableOfContents(), ring,
                                FrameRange{Frames(c.first), Frames(c.end)});
            got = drain(ring);
        }
        EXPECT_FALSE(ring.failed());
        const std::vector<std::int16_t> expected = image.expectedFrames(c.first, c.end);
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected);
    }
}

TEST(CdioParanoiaReaderTest, AFailedReadEndsTheStreamWithTheSourcesText) {
    ScratchedDisc disc(20);
    FrameRing ring(100000);
    ReaderThread reader(disc, disc.tableOfContents(), ring,
                        FrameRange{Frames(LeadIn), Frames(LeadIn + 40 * 588)});
    const std::vector<std::int16_t> got = drain(ring);
    EXPECT_TRUE(ring.failed());
    EXPECT_EQ(ring.error(), QStringLiteral("sector ilegible"));
    // The chunks before the bad one came through, and nothing of it.
    const std::size_t goodSectors = 20 / RangeReader::ChunkSectors * RangeReader::ChunkSectors;
    EXPECT_EQ(got.size(), goodSectors * 588 * 2);
}

TEST(CdioParanoiaReaderTest, EndsAtOnceWhileTheRingIsFull) {
    ScratchedDisc disc(1000);
    FrameRing ring(588);
    {
        ReaderThread reader(disc, disc.tableOfContents(), ring,
                            FrameRange{Frames(LeadIn), Frames(LeadIn + 900 * 588)});
        while (ring.available() < ring.capacity()) std::this_thread::yield();
    }  // must not hang: the reader is blocked on a full ring
    EXPECT_FALSE(ring.drained());
}

TEST(CdioFrameRingTest, KeepsOrderAcrossTheWrap) {
    FrameRing ring(5);
    std::vector<std::int16_t> in(2 * 13);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::int16_t>(i + 1);
    std::vector<std::int16_t> out;
    std::int16_t bite[6];
    std::size_t written = 0;
    // Write 3, read 2, ...: the queue wraps over its end several times.
    while (written < 13 || ring.available() > 0) {
        const std::size_t n = std::min<std::size_t>(3, 13 - written);
        if (n > 0 && ring.capacity() - ring.available() >= n) {
            ASSERT_TRUE(ring.write(in.data() + written * 2, n));
            written += n;
        }
        const std::size_t got = ring.read(bite, 2);
        out.insert(out.end(), bite, bite + got * 2);
    }
    ring.finish();
    EXPECT_TRUE(ring.drained());
    EXPECT_EQ(out, in);
    ring.cancel();
    EXPECT_FALSE(ring.write(in.data(), 1));
}

// A reader far ahead of the output is woken once a quarter of its ring is free, not for
// every frame taken out, and loses nothing meanwhile.
TEST(CdioFrameRingTest, AFullRingTakesItsReaderBackOnceAQuarterIsFree) {
    FrameRing ring(8);
    std::vector<std::int16_t> in(2 * 12);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::int16_t>(i + 1);
    std::thread reader([&] {
        EXPECT_TRUE(ring.write(in.data(), 12));
        ring.finish();
    });
    auto waitForRoom = [&](std::size_t available) {
        while (!(ring.waitingForRoom() && ring.available() == available)) std::this_thread::yield();
    };
    std::vector<std::int16_t> out;
    std::int16_t bite[2 * 8];
    auto take = [&](std::size_t frames) {
        const std::size_t n = ring.read(bite, frames);
        out.insert(out.end(), bite, bite + n * 2);
    };
    waitForRoom(8);
    take(1);
    // One frame free is not a quarter: the reader still waits, and the ring keeps 7.
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    EXPECT_TRUE(ring.waitingForRoom());
    EXPECT_EQ(ring.available(), 7u);
    take(1);
    waitForRoom(8);
    take(8);
    reader.join();
    take(8);
    EXPECT_TRUE(ring.drained());
    EXPECT_EQ(out, in);
}

}  // namespace
}  // namespace cdaudio
