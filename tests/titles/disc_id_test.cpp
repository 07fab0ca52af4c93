// The disc's identity: the table of contents as the service counts it and the disc ID
// libdiscid makes of it, checked against the examples of the service's own page on the
// disc ID calculation ("Disc ID Calculation" in the MusicBrainz documentation).
#include "titles/disc_id.h"

#include <gtest/gtest.h>

namespace {

using cdaudio::TrackInfo;

// A table as the device reads it, from each track's first sector (LBA) and the lead-out's.
std::vector<TrackInfo> deviceTable(const std::vector<std::int32_t>& starts, std::int32_t leadOut) {
    std::vector<TrackInfo> table;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::int32_t end = i + 1 < starts.size() ? starts[i + 1] : leadOut;
        table.push_back({starts[i], end - starts[i], true});
    }
    return table;
}

// The page's example: the table of a six-track CD as cdrecord lists it (LBA 0, 15213,
// 32164, 46442, 63264, 80339, lead-out 95312); with the 150 sectors of the lead-in that
// is "1 6 95462 150 15363 32314 46592 63414 80489", whose disc ID the page gives as
// 49HHV7Eb8UKF3aQiNmu1GR8vKTY-.
const std::vector<std::int32_t> PageStarts{0, 15213, 32164, 46442, 63264, 80339};
constexpr std::int32_t PageLeadOut = 95312;
const char* const PageId = "49HHV7Eb8UKF3aQiNmu1GR8vKTY-";

TEST(DiscIdTest, TheServicesOwnExampleFromTheDevicesTable) {
    const auto toc = titles::tocFromTracks(deviceTable(PageStarts, PageLeadOut));
    ASSERT_TRUE(toc);
    EXPECT_EQ(toc->parameter(), "1+6+95462+150+15363+32314+46592+63414+80489");
    EXPECT_EQ(titles::discId(*toc), PageId);
}

// An earlier version of the same page linked its example disc by ID and table: fifteen
// tracks, "1 15 325882 150 18791 34817 56500 77156 106244 125879 149935 169035 186060
// 205979 230292 246809 265764 289629", disc ID MUtMmKN402WPj3_VFsgUelxpc8U-.
TEST(DiscIdTest, TheEarlierPagesFifteenTrackExample) {
    titles::DiscToc toc;
    toc.first = 1;
    toc.last = 15;
    toc.leadOut = 325882;
    toc.offsets = {150,    18791,  34817,  56500,  77156,  106244, 125879, 149935,
                   169035, 186060, 205979, 230292, 246809, 265764, 289629};
    EXPECT_EQ(titles::discId(toc), "MUtMmKN402WPj3_VFsgUelxpc8U-");
}

// An enhanced CD is known by its audio session alone: the data track at its end is left
// out and the audio ends 11 400 sectors before it, whether the table already ends the
// last audio track there (a drive's) or runs it up to the data track (an image's).
TEST(DiscIdTest, AnEnhancedCdsDataTrackIsLeftOut) {
    constexpr std::int32_t dataStart = PageLeadOut + titles::SessionGapSectors;
    std::vector<TrackInfo> drive = deviceTable(PageStarts, PageLeadOut);
    drive.push_back({dataStart, 30000, false});
    std::vector<TrackInfo> image = deviceTable(PageStarts, dataStart);
    image.push_back({dataStart, 30000, false});
    for (const auto& table : {drive, image}) {
        const auto identity = titles::identify(table, titles::TocSource::Disc);
        ASSERT_TRUE(identity);
        EXPECT_EQ(identity->id, PageId);
        EXPECT_EQ(identity->audio, (std::vector<bool>{true, true, true, true, true, true, false}));
        EXPECT_EQ(identity->audioTracks(), 6);
    }
}

// A data track first (a mixed-mode CD) is a track of the disc ID like any other.
TEST(DiscIdTest, AMixedModeCdsFirstDataTrackCounts) {
    std::vector<TrackInfo> table = deviceTable(PageStarts, PageLeadOut);
    table.front().audio = false;
    const auto identity = titles::identify(table, titles::TocSource::Disc);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->id, PageId);
    EXPECT_EQ(identity->audioTracks(), 5);
}

TEST(DiscIdTest, TablesNoCdCanHaveGiveNoIdentity) {
    const std::vector<std::vector<TrackInfo>> tables{
        {},
        {{0, 1000, false}},
        {{0, 1000, true}, {500, 1000, true}},  // tracks out of order
        {{0, 0, true}},                        // an empty track
        std::vector<TrackInfo>(100, TrackInfo{0, 1, true}),
    };
    for (const auto& table : tables)
        EXPECT_FALSE(titles::identify(table, titles::TocSource::Disc)) << table.size();
}

// A folder of files: tracks of whole sectors back to back after the 150 sectors of the
// lead-in, looked up by the table alone.
TEST(DiscIdTest, FilesMakeATableOfWholeSectorsLookedUpByTheTableAlone) {
    const std::vector<std::int64_t> frames{588 * 1000, 588 * 2000 + 1, 588 * 10 - 1};
    const auto toc = titles::tocFromFileLengths(frames);
    ASSERT_TRUE(toc);
    EXPECT_EQ(toc->parameter(), "1+3+3161+150+1150+3151");
    // The table a file disc reads as (tracks from LBA 0, each rounded up to a sector)
    // gives the same.
    const std::vector<TrackInfo> fileDisc{{0, 1000, true}, {1000, 2001, true}, {3001, 10, true}};
    const auto identity = titles::identify(fileDisc, titles::TocSource::Files);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->toc, *toc);
    EXPECT_TRUE(identity->id.isEmpty());
    EXPECT_EQ(identity->pathId(), "-");
    EXPECT_FALSE(titles::tocFromFileLengths({}));
    EXPECT_FALSE(titles::tocFromFileLengths({588, 0}));
}

}  // namespace
