// Which disc is in the drive, and what eject does to loose discs and to drives.
#include "cdaudio/disc_changer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "cdaudio/cd_audio_device.h"
#include "cdaudio/playback_clock.h"
#include "doubles/capture_player.h"
#include "doubles/cdaudio_support.h"

namespace {

using namespace cdaudio;

// A drive that counts how often its tray was opened.
class CountingDrive : public SyntheticDisc {
  public:
    explicit CountingDrive(int* ejects)
        : SyntheticDisc(QStringLiteral("/dev/sr0"), 5, audioTracks({9000})), ejects_(ejects) {}
    void eject() override { ++*ejects_; }

  private:
    int* ejects_;
};

class Changer : public ::testing::Test {
  protected:
    void SetUp() override {
        changer.add(cdaudio_test::sampleDisc());
        changer.add(cdaudio_test::otherDisc());
        changer.add(std::make_unique<CountingDrive>(&ejects), DiscChanger::Kind::Drive);
        QObject::connect(&changer, &DiscChanger::changed, [this] { ++changes; });
    }

    DiscChanger changer;
    int ejects = 0;
    int changes = 0;
};

TEST_F(Changer, InsertsOneDiscAtATimeAndSignalsOnlyRealChanges) {
    EXPECT_EQ(changer.inDrive(), -1);
    EXPECT_EQ(changer.current(), nullptr);
    changer.insert(1);
    EXPECT_EQ(changer.current(), &changer.disc(1));
    changer.insert(1);
    changer.insert(3);
    changer.insert(-1);
    EXPECT_EQ(changer.inDrive(), 1);
    changer.insert(0);
    changer.takeOut();
    changer.takeOut();
    EXPECT_EQ(changer.inDrive(), -1);
    EXPECT_EQ(changes, 3);
}

TEST_F(Changer, EjectTakesALooseDiscOutAndOpensADrivesTray) {
    changer.insert(0);
    changer.eject();
    EXPECT_EQ(changer.inDrive(), -1);
    EXPECT_EQ(ejects, 0);

    changer.insert(2);
    changer.eject();
    EXPECT_EQ(changer.inDrive(), 2) << "a drive stays; its table of contents follows the tray";
    EXPECT_EQ(ejects, 1);
    EXPECT_EQ(changes, 4);

    changer.takeOut();
    changer.eject();
    EXPECT_EQ(ejects, 1);
}

}  // namespace

// A changer of loose discs can hold only its own; one with a real drive, any disc. The
// fingerprint is the one the disc check adds up through the device.
TEST(ChangerDiscs, KnowWhichDiscsCanBeInserted) {
    auto changer = std::make_unique<DiscChanger>();
    changer->add(cdaudio_test::sampleDisc());
    changer->add(cdaudio_test::otherDisc());
    CdAudioDevice device(std::move(changer), std::make_unique<doubles::CapturePlayer>());
    device.setCommand(Command::Open);
    std::vector<std::int32_t> fingerprints;
    for (int i = 0; i < 2; ++i) {
        device.changer().insert(i);
        std::int32_t sum = 0;
        for (int t = 1; t <= device.tracks(); ++t) {
            device.setTrack(t);
            sum += device.trackLength();
        }
        fingerprints.push_back(sum);
    }
    ASSERT_NE(fingerprints[0], fingerprints[1]);
    for (const std::int32_t fingerprint : fingerprints)
        EXPECT_EQ(device.canInsert(fingerprint), Insertable::Yes);
    EXPECT_EQ(device.canInsert(fingerprints[0] + 1), Insertable::No);
    EXPECT_EQ(DiscChanger().canInsert(fingerprints[0]), Insertable::No);

    int ejects = 0;
    device.changer().add(std::make_unique<CountingDrive>(&ejects), DiscChanger::Kind::Drive);
    EXPECT_EQ(device.canInsert(fingerprints[0] + 1), Insertable::Unknown);
}

namespace {

// Discs changed by hand need the drive window; a real drive alone takes its discs itself.
TEST(ChangerKinds, OnlyLooseDiscsAreChangedByHand) {
    cdaudio_test::ensureCoreApplication();
    cdaudio::DiscChanger drives;
    int ejects = 0;
    drives.add(std::make_unique<CountingDrive>(&ejects), cdaudio::DiscChanger::Kind::Drive);
    EXPECT_FALSE(drives.hasLooseDiscs());
    drives.add(cdaudio_test::sampleDisc());
    EXPECT_TRUE(drives.hasLooseDiscs());
    EXPECT_FALSE(cdaudio::DiscChanger().hasLooseDiscs());
}

}  // namespace

namespace {

// Discs added at run time: each place once, however it is spelt, the first into an
// empty drive, and what cannot be opened told; a loose disc taken out of the changer
// stays readable for whoever still holds it, and a drive stays.
TEST(ChangerPlaces, AddsEachPlaceOnceAndRemovesOnlyLooseDiscs) {
    cdaudio_test::ensureCoreApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Artista/Uno")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Artista/Dos")));
    const QString uno = dir.filePath(QStringLiteral("Artista/Uno"));
    const QString dos = dir.filePath(QStringLiteral("Artista/Dos"));
    QStringList opened;
    DiscChanger changer;
    int drives = 0;
    changer.add(std::make_unique<CountingDrive>(&drives), DiscChanger::Kind::Drive);
    changer.takeOut();
    int listChanges = 0;
    QObject::connect(&changer, &DiscChanger::discsChanged, [&] { ++listChanges; });
    EXPECT_FALSE(changer.canOpen());
    EXPECT_EQ(changer.addPaths({uno}).refusals.size(), 1);
    changer.setOpener([&](const QString& path, QStringList* refusals) {
        opened << path;
        std::vector<OpenedDisc> discs;
        if (path.endsWith(QLatin1String("Artista"))) {  // a folder of albums
            discs.push_back({uno, cdaudio_test::sampleDisc()});
            discs.push_back({dos, cdaudio_test::otherDisc()});
        } else if (path == uno) {
            discs.push_back({uno, cdaudio_test::sampleDisc()});
        } else {
            *refusals << QStringLiteral("No existe «%1».").arg(path);
        }
        return discs;
    });

    const AddedDiscs first = changer.addPaths({uno, uno + QStringLiteral("/../Uno/")});
    EXPECT_EQ(opened, QStringList{uno});
    EXPECT_EQ(first.added, 1);
    EXPECT_EQ(first.discs, std::vector<int>{1});
    EXPECT_EQ(changer.inDrive(), 1) << "the drive was empty";
    EXPECT_EQ(changer.path(1), QFileInfo(uno).canonicalFilePath());
    EXPECT_EQ(changer.path(0), QString()) << "a drive has no place";
    EXPECT_EQ(changer.indexOfPath(uno + QStringLiteral("/")), 1);

    // The artist's folder: Uno is there already, Dos is new; the drive keeps its disc.
    const AddedDiscs second =
        changer.addPaths({dir.filePath(QStringLiteral("Artista")), dir.filePath("nada")});
    EXPECT_EQ(second.added, 1);
    EXPECT_EQ(second.discs, (std::vector<int>{1, 2}));
    EXPECT_EQ(second.refusals.size(), 1);
    EXPECT_EQ(changer.count(), 3);
    EXPECT_EQ(changer.inDrive(), 1);
    EXPECT_EQ(listChanges, 2);
    // 9000 + 12345 sectors, as the disc check adds them.
    EXPECT_EQ(changer.fingerprint(2), 284600);

    // The disc in the drive comes out of it first; the one after it moves up.
    DiscSource* held = &changer.disc(1);
    EXPECT_FALSE(changer.remove(0)) << "a drive stays";
    ASSERT_TRUE(changer.remove(1));
    EXPECT_EQ(changer.inDrive(), -1);
    EXPECT_EQ(changer.count(), 2);
    EXPECT_EQ(changer.path(1), QFileInfo(dos).canonicalFilePath());
    EXPECT_FALSE(held->tableOfContents().empty()) << "still readable by a reader that has it";
    changer.insert(1);
    ASSERT_TRUE(changer.addPaths({uno}).added == 1) << "gone from the changer, it can come back";
    EXPECT_EQ(changer.inDrive(), 1);
    EXPECT_TRUE(changer.remove(2));
    EXPECT_EQ(changer.inDrive(), 1) << "a disc after the one in the drive leaves it in";
}

}  // namespace
