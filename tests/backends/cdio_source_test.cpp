#include "backends/cdio_source.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <thread>

#include "doubles/disc_image.h"

namespace cdaudio {
namespace {

using testing::DiscImage;
using testing::ImageTrack;

constexpr int SamplesPerSector = FramesPerSector * 2;

// Short tracks keep the images small; a data track in the middle as on a mixed-mode disc.
const DiscImage& mixedDisc() {
    static const DiscImage disc({{300, true}, {451, true}, {160, false}, {177, true}});
    return disc;
}

class CdioImageTest : public ::testing::Test {
  protected:
    std::unique_ptr<CdioSource> openImage(const DiscImage& image, const QString& name) {
        const QString cue = image.write(dir_.path(), name);
        EXPECT_FALSE(cue.isEmpty());
        QString error;
        auto source = CdioSource::open(cue, &error);
        EXPECT_NE(source, nullptr) << error.toStdString();
        return source;
    }

    QTemporaryDir dir_;
};

TEST_F(CdioImageTest, TableOfContentsIsTheOneWritten) {
    const std::vector<DiscImage> discs = {
        DiscImage({{1000, true}}),
        DiscImage({{150, true}, {301, true}, {4500, true}}),
        mixedDisc(),
    };
    for (std::size_t d = 0; d < discs.size(); ++d) {
        SCOPED_TRACE(d);
        auto source = openImage(discs[d], QStringLiteral("disc%1").arg(d));
        ASSERT_NE(source, nullptr);
        EXPECT_TRUE(source->isImage());
        EXPECT_EQ(source->name(), QStringLiteral("disc%1.cue").arg(d));
        const std::vector<TrackInfo> expected = discs[d].tableOfContents();
        // Twice: a disc must read the same every time, its fingerprint depends on it.
        for (int pass = 0; pass < 2; ++pass) {
            const std::vector<TrackInfo> toc = source->tableOfContents();
            ASSERT_EQ(toc.size(), expected.size());
            for (std::size_t t = 0; t < toc.size(); ++t) {
                SCOPED_TRACE(t + 1);
                EXPECT_EQ(toc[t].firstSector, expected[t].firstSector);
                EXPECT_EQ(toc[t].sectorCount, expected[t].sectorCount);
                EXPECT_EQ(toc[t].audio, expected[t].audio);
            }
        }
    }
}

TEST_F(CdioImageTest, SectorsReadBackAsWrittenAndSilenceOutsideTheAudio) {
    auto source = openImage(mixedDisc(), QStringLiteral("mixed"));
    ASSERT_NE(source, nullptr);
    const std::int32_t total = mixedDisc().totalSectors();
    struct Case {
        const char* what;
        std::int32_t first;
        std::int32_t count;
    };
    const Case cases[] = {
        {"start of the disc", 0, 10},
        {"across a track boundary", 295, 12},
        {"back to an earlier spot", 3, 2},
        {"audio into the data track", 748, 6},
        {"data track into audio", 908, 5},
        {"across the lead-out", total - 3, 8},
        {"wholly past the lead-out", total + 100, 3},
        {"the whole disc in one read", 0, total},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::int16_t> samples(std::size_t(c.count) * SamplesPerSector, 0x1234);
        QString error;
        ASSERT_TRUE(source->readSectors(c.first, c.count, samples.data(), &error))
            << error.toStdString();
        const std::vector<std::int16_t> expected = mixedDisc().expectedSamples(c.first, c.count);
        ASSERT_EQ(samples.size(), expected.size());
        EXPECT_TRUE(samples == expected);
    }
}

// An image that shrinks or vanishes while it is played must not read as silence: the
// tape would be blank where the user believes a song went. A shrunken image is no longer
// the disc that was added, so no read of it is trusted.
TEST_F(CdioImageTest, AReadPastWhatTheImageStillHoldsFails) {
    const DiscImage image({{300, true}, {300, true}});
    auto source = openImage(image, QStringLiteral("shrinking"));
    ASSERT_NE(source, nullptr);
    std::vector<std::int16_t> samples(std::size_t(4) * SamplesPerSector);
    QString error;
    ASSERT_TRUE(source->readSectors(10, 4, samples.data(), &error)) << error.toStdString();
    const QString bin = dir_.filePath(QStringLiteral("shrinking.bin"));
    ASSERT_TRUE(QFile::resize(bin, qint64{350} * SamplesPerSector * 2));
    for (const std::int32_t first : {348, 10}) {
        error.clear();
        EXPECT_FALSE(source->readSectors(first, 4, samples.data(), &error)) << first;
        EXPECT_TRUE(error.contains("shrinking.bin")) << error.toStdString();
    }
    ASSERT_TRUE(QFile::remove(bin));
    error.clear();
    EXPECT_FALSE(source->readSectors(20, 4, samples.data(), &error));
    EXPECT_FALSE(error.isEmpty());
}

// cdrdao writes CD-Text in ISO-8859-1, and libcdio hands it out as UTF-8: taken for
// Latin-1 again, "Mañana" would read "MaÃ±ana". A track with no performer of its own
// takes the disc's; one with no text at all has the disc's performer only.
TEST_F(CdioImageTest, CdTextOfATocImageComesWithItsAccents) {
    const DiscImage image = DiscImage::audio({300, 225, 150});
    const DiscTexts written{QStringLiteral("Canciones de España"),
                            {{QStringLiteral("Mañana"), QStringLiteral("José Pérez")},
                             {QStringLiteral("Canción del olvido"), QString()}}};
    const QString toc = image.writeToc(dir_.path(), QStringLiteral("titulos"), written,
                                       QStringLiteral("Niños Cantores"));
    ASSERT_FALSE(toc.isEmpty());
    QString error;
    auto source = CdioSource::open(toc, &error);
    ASSERT_NE(source, nullptr) << error.toStdString();
    ASSERT_EQ(source->tableOfContents().size(), 3u);

    const DiscTexts texts = source->texts();
    EXPECT_EQ(texts.album, written.album);
    const std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("Mañana"), QStringLiteral("José Pérez")},
        {QStringLiteral("Canción del olvido"), QStringLiteral("Niños Cantores")},
        {QString(), QStringLiteral("Niños Cantores")},
    };
    ASSERT_EQ(texts.tracks.size(), expected.size());
    for (std::size_t t = 0; t < expected.size(); ++t) {
        SCOPED_TRACE(t + 1);
        EXPECT_EQ(texts.tracks[t].title, expected[t].first);
        EXPECT_EQ(texts.tracks[t].performer, expected[t].second);
    }
}

TEST_F(CdioImageTest, AnImageWithoutCdTextHasNoTexts) {
    auto plain = openImage(DiscImage::audio({300, 300}), QStringLiteral("plain"));
    ASSERT_NE(plain, nullptr);
    const DiscTexts texts = plain->texts();
    EXPECT_TRUE(texts.album.isEmpty());
    EXPECT_TRUE(texts.tracks.empty());
}

TEST_F(CdioImageTest, UnopenablePathsNameThePath) {
    QFile garbage(dir_.filePath(QStringLiteral("garbage.cue")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("this is no cue sheet\n");
    garbage.close();
    const QString paths[] = {dir_.filePath(QStringLiteral("missing.cue")), garbage.fileName(),
                             QStringLiteral("/nonexistent/dev/sr7")};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        EXPECT_EQ(CdioSource::open(path, &error), nullptr);
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
    }
}

// A drive with no disc in it: libcdio takes any device node for a drive, and /dev/null
// has no table of contents and cannot tell whether its medium changed, so that every
// question about the table opens the drive again. Two threads ask (the window and the
// drive window) while a third reads and has the tray opened after the read, as the
// reading thread does on an Eject. Under ThreadSanitizer this shows any access to the
// table that does not wait its turn.
TEST(CdioDriveTest, TheTableIsAskedFromTwoThreadsWhileAReadEjects) {
    const QString null = QStringLiteral("/dev/null");
    if (!QFileInfo(null).exists() || QFileInfo(null).isFile()) GTEST_SKIP() << "no /dev/null";
    QString error;
    auto drive = CdioSource::open(null, &error);
    ASSERT_NE(drive, nullptr) << error.toStdString();
    ASSERT_FALSE(drive->isImage());

    constexpr int Rounds = 300;
    std::atomic<int> failedReads{0};
    std::atomic<int> tables{0};
    std::thread reader([&] {
        std::vector<std::int16_t> sector(SamplesPerSector, 1);
        for (int i = 0; i < Rounds; ++i) {
            QString readError;
            const bool silent =
                drive->readSectors(0, 1, sector.data(), &readError) &&
                std::all_of(sector.begin(), sector.end(), [](std::int16_t s) { return s == 0; });
            if (!silent) ++failedReads;
            drive->eject();
        }
    });
    auto ask = [&] {
        for (int i = 0; i < Rounds; ++i) {
            if (drive->tableOfContents().empty() && drive->texts().tracks.empty()) ++tables;
        }
    };
    std::thread window(ask);
    std::thread driveWindow(ask);
    reader.join();
    window.join();
    driveWindow.join();
    // No disc: every sector is silence and every table is empty.
    EXPECT_EQ(failedReads, 0);
    EXPECT_EQ(tables, 2 * Rounds);
}

}  // namespace
}  // namespace cdaudio

namespace cdaudio {
namespace {

// An enhanced CD as a drive reports it: the last audio track runs up to the data track
// of the second session, over the gap between the sessions.
TEST(SessionGap, TheLastAudioTrackEndsBeforeTheSecondSession) {
    const std::vector<TrackInfo> toc = {
        {0, 15000, true}, {15000, 20000 + SessionGapSectors, true}, {46400, 30000, false}};
    const std::vector<TrackInfo> mended = withoutSessionGap(toc, 46400);
    ASSERT_EQ(mended.size(), 3u);
    EXPECT_EQ(mended[0].sectorCount, 15000);
    EXPECT_EQ(mended[1].sectorCount, 20000);
    EXPECT_EQ(mended[2].sectorCount, 30000);
    // One session, or a data track that does not start it: nothing to mend.
    for (const std::int32_t session : {0, 15000}) {
        const std::vector<TrackInfo> same = withoutSessionGap(toc, session);
        EXPECT_EQ(same[1].sectorCount, 20000 + SessionGapSectors) << session;
    }
}

}  // namespace
}  // namespace cdaudio
