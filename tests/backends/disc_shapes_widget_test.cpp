// Discs shaped as people have them, through the real device, the drive window and the
// import: album folders (tagged by nothing but their names, or a rip split by the cue
// sheet beside it), a mixed-mode image and an album cue with a data track, each a loose
// disc of one changer.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "backends/device_factory.h"
#include "backends_support.h"
#include "catalogue/track_import.h"
#include "doubles/disc_image.h"
#include "doubles/scripted_message_boxes.h"
#include "doubles/virtual_time.h"
#include "support/find_widget.h"
#include "windows/drive_window.h"
#include "windows/main_window.h"
#include "windows/subsystems.h"

namespace {

using cdaudio::DiscChanger;
using cdaudio::FramesPerSector;
using cdaudio::testing::DiscImage;

constexpr std::int64_t Sector = FramesPerSector;

bool writeWav(const QString& path, std::int64_t frames, int seed) {
    return cdaudio::testing::writeSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
                                        cdaudio::testing::testSamples(frames, 2, seed));
}

// A ripper's sheet: REM lines, FLAGS, ISRC, an INDEX 00 pregap, and an enhanced CD's
// data track on a file of its own.
const QByteArray AlbumSheet =
    "REM GENRE Pop\n"
    "REM DATE 1999\n"
    "REM COMMENT \"ExactAudioCopy v1.6\"\n"
    "CATALOG 0724384960652\n"
    "PERFORMER \"Ana\"\n"
    "TITLE \"Disco B\"\n"
    "FILE \"Album.flac\" WAVE\n"
    "  TRACK 01 AUDIO\n"
    "    TITLE \"Uno\"\n"
    "    FLAGS DCP\n"
    "    ISRC GBAYE0000351\n"
    "    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n"
    "    TITLE \"Dos\"\n"
    "    INDEX 00 00:01:00\n"
    "    INDEX 01 00:01:50\n"
    "FILE \"datos.bin\" BINARY\n"
    "  TRACK 03 MODE1/2352\n"
    "    INDEX 01 00:00:00\n";

class DiscShapes : public ::testing::Test {
  protected:
    void SetUp() override {
        QDir root(dir.path());
        ASSERT_TRUE(root.mkdir(QStringLiteral("AlbumA")) && root.mkdir(QStringLiteral("AlbumB")));
        // Untagged files: the titles come from the names.
        ASSERT_TRUE(writeWav(at("AlbumA/01 - Primera.wav"), 100 * Sector, 1));
        ASSERT_TRUE(writeWav(at("AlbumA/02_la_segunda.wav"), 60 * Sector + 5, 2));
        // One FLAC of 250 sectors split by its sheet at sector 125; 40 sectors of data.
        ASSERT_TRUE(cdaudio::testing::writeSound(
            at("AlbumB/Album.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2,
            cdaudio::testing::testSamples(250 * Sector, 2, 3)));
        ASSERT_TRUE(
            cdaudio::testing::writeBytes(at("AlbumB/datos.bin"), QByteArray(40 * 2352, '\x11')));
        ASSERT_TRUE(cdaudio::testing::writeText(at("AlbumB/Album.cue"), AlbumSheet));
        ASSERT_TRUE(cdaudio::testing::writeText(at("AlbumB/cover.jpg"), "jpeg"));
        // A mixed-mode disc: data first, then two audio tracks.
        const DiscImage mixed({{150, false}, {300, true}, {225, true}});
        ASSERT_FALSE(mixed.write(dir.path(), QStringLiteral("mixto")).isEmpty());
        ASSERT_FALSE(DiscImage({{75, false}}).write(dir.path(), QStringLiteral("datos")).isEmpty());

        cdaudio::DeviceRequest request;
        request.drives = {at("AlbumA"), at("AlbumB"), at("mixto.cue"), at("datos.cue")};
        request.timeOnlyPlayer = true;
        cdaudio::DeviceSetup setup = cdaudio::createDevice(request);
        ASSERT_NE(setup.device, nullptr) << setup.error.toStdString();
        device = std::move(setup.device);
        window = std::make_unique<windows::MainWindow>(
            windows::MainWindowServices{*device, boxes, clock, yielder});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        drives = std::make_unique<windows::DriveWindow>(device->changer());
        drives->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(drives.get()));
    }

    QString at(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QListWidget& lista() { return support::child<QListWidget>(*window, "Lista"); }
    void add(int disc) {
        device->changer().insert(disc);
        window->subsystems().import->Añadir_Click();
    }

    QTemporaryDir dir;
    doubles::ScriptedMessageBoxes boxes;
    doubles::VirtualTimeOfDay clock;
    doubles::CountingYielder yielder;
    std::unique_ptr<cdaudio::CdAudioDevice> device;
    std::unique_ptr<windows::MainWindow> window;
    std::unique_ptr<windows::DriveWindow> drives;
};

TEST_F(DiscShapes, EveryDiscIsALooseDiscListedWithItsDataTracksCounted) {
    const DiscChanger& changer = device->changer();
    ASSERT_EQ(changer.count(), 4);
    for (int i = 0; i < changer.count(); ++i)
        EXPECT_EQ(changer.kind(i), DiscChanger::Kind::LooseDisc) << i;
    auto& discs = support::child<QTreeWidget>(*drives, "Discos");
    ASSERT_EQ(discs.topLevelItemCount(), 4);
    const char* const tracks[] = {"2", "2 + 1 pista de datos", "2 + 1 pista de datos",
                                  "0 + 1 pista de datos"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(discs.topLevelItem(i)->text(1), QString::fromUtf8(tracks[i])) << i;
    // The mixed disc's duration is that of its songs: 525 sectors are 7 s.
    EXPECT_EQ(discs.topLevelItem(2)->text(2), QStringLiteral("0:07"));
    QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    drives->grab().save(QCoreApplication::applicationDirPath() +
                        QStringLiteral("/screenshots/drive-window-data-tracks.png"));
}

// Two album folders alone make a changer the user works by hand, as images do.
TEST_F(DiscShapes, TwoFoldersAloneBringUpTheDriveWindow) {
    cdaudio::DeviceRequest request;
    request.drives = {at("AlbumA"), at("AlbumB")};
    request.timeOnlyPlayer = true;
    const cdaudio::DeviceSetup two = cdaudio::createDevice(request);
    ASSERT_NE(two.device, nullptr) << two.error.toStdString();
    EXPECT_EQ(two.device->changer().count(), 2);
    EXPECT_TRUE(two.device->changer().hasLooseDiscs());
    EXPECT_TRUE(device->changer().hasLooseDiscs());
}

TEST_F(DiscShapes, EachDiscGivesItsAudioTracksAsSongsAfterItIsInserted) {
    for (int disc = 0; disc < 3; ++disc) add(disc);
    const catalogue::ProgramState& s = window->state();
    ASSERT_EQ(s.NumCds, 3);
    ASSERT_EQ(s.NumCanciones, 6);

    struct Song {
        int cd;
        int track;
        const char* title;
        std::int32_t sectors;
    };
    const Song songs[] = {
        {1, 1, "Primera", 100}, {1, 2, "la segunda", 61}, {2, 1, "Uno", 125},
        {2, 2, "Dos", 125},     {3, 2, "", 300},          {3, 3, "", 225},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const Song& want = songs[i];
        const catalogue::Cancion& song = s.Canciones(i + 1);
        EXPECT_EQ(song.NumCd, want.cd);
        EXPECT_EQ(song.Pista, want.track);
        EXPECT_EQ(song.title, QString::fromUtf8(want.title));
        EXPECT_EQ(song.LongitudMs, cdaudio::sectorsToMilliseconds(want.sectors));
    }
    // The disc's own numbers, out of all its tracks.
    EXPECT_TRUE(lista().item(4)->text().startsWith(QStringLiteral("CD 3  Canción Nº 02  de  3")))
        << lista().item(4)->text().toStdString();
    // Each fingerprint is the whole disc's, its data tracks counted.
    EXPECT_EQ(s.DuracionCd(2),
              2 * cdaudio::sectorsToMilliseconds(125) + cdaudio::sectorsToMilliseconds(40));
    EXPECT_EQ(s.DuracionCd(3), cdaudio::sectorsToMilliseconds(150 + 300 + 225));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DiscShapes, ADiscOfDataOnlyIsRefusedWithAMessage) {
    add(3);
    EXPECT_EQ(window->state().NumCds, 0);
    EXPECT_EQ(lista().count(), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown.front().text.contains(QStringLiteral("ninguna pista de audio")))
        << boxes.shown.front().text.toStdString();
}

}  // namespace
