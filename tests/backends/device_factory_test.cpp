// The device a request asks for, built with discs and sound output of the test.
#include "backends/device_factory.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QDir>
#include <QTemporaryDir>

#include "backends/backends_support.h"
#include "cdaudio/clock_player.h"
#include "doubles/capture_player.h"
#include "doubles/cdaudio_support.h"
#include "doubles/manual_playback_clock.h"

namespace {

using namespace cdaudio;

DeviceRequest runWith(bool demo, QStringList drives = {}, bool timeOnly = false) {
    DeviceRequest request;
    request.demo = demo;
    request.drives = std::move(drives);
    request.timeOnlyPlayer = timeOnly;
    return request;
}

// Plays track 2 of the device's disc with Notify on and returns the Done codes delivered.
std::vector<int> playTrackTwo(CdAudioDevice& device) {
    std::vector<int> done;
    QObject::connect(&device, &CdDevice::Done, [&done](int code) { done.push_back(code); });
    device.setCommand("Open");
    device.setTrack(2);
    device.setFrom(device.trackPosition());
    device.setTo(device.trackPosition() + device.trackLength());
    device.setNotify(true);
    device.setCommand("Play");
    // The player's report, then the device's Done: each a queued call.
    cdaudio_test::deliverQueued();
    cdaudio_test::deliverQueued();
    return done;
}

class Factory : public ::testing::Test {
  protected:
    Factory() {
        cdaudio_test::ensureCoreApplication();
        hooks.openDisc = [this](const QString& path, QString* error) {
            opened.append(path);
            if (path == QLatin1String("uno.cue"))
                return std::unique_ptr<DiscSource>(cdaudio_test::sampleDisc());
            if (path == QLatin1String("dos.cue"))
                return std::unique_ptr<DiscSource>(cdaudio_test::otherDisc());
            if (path.isEmpty() && hasDefaultDrive)
                return std::unique_ptr<DiscSource>(cdaudio_test::otherDisc());
            *error = QStringLiteral("no se puede abrir «%1».").arg(path);
            return std::unique_ptr<DiscSource>();
        };
        hooks.createSoundPlayer = [this]() -> std::unique_ptr<PcmPlayer> {
            ++soundPlayersAskedFor;
            if (!hasSound) return nullptr;
            return std::make_unique<doubles::CapturePlayer>();
        };
        hooks.createClock = [this] {
            auto owned = std::make_unique<doubles::ManualPlaybackClock>();
            clock = owned.get();
            return owned;
        };
    }

    DeviceHooks hooks;
    QStringList opened;
    bool hasDefaultDrive = false;
    bool hasSound = false;
    int soundPlayersAskedFor = 0;
    doubles::ManualPlaybackClock* clock = nullptr;
};

TEST_F(Factory, DemoIsThreeDiscsWithTheFirstInTheDriveAndATimeKeeperWhenAskedFor) {
    hasSound = true;  // silence is what was asked for, even with a sound output
    DeviceSetup setup = createDevice(runWith(true, {}, true), hooks);
    ASSERT_NE(setup.device, nullptr);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(setup.device->changer().count(), 3);
    EXPECT_EQ(setup.device->changer().inDrive(), 0);
    EXPECT_TRUE(setup.notices.isEmpty());
    ASSERT_NE(qobject_cast<ClockPlayer*>(&setup.device->player()), nullptr);
    EXPECT_FALSE(setup.device->soundAvailable());

    // The demo plays through the time keeper: a track ends once its time has passed.
    CdAudioDevice& device = *setup.device;
    std::vector<int> done;
    QObject::connect(&device, &CdDevice::Done, [&](int code) { done.push_back(code); });
    device.setCommand(Command::Open);
    EXPECT_EQ(device.tracks(), 12);
    device.setTrack(2);
    device.setFrom(device.trackPosition());
    device.setTo(device.trackPosition() + device.trackLength());
    device.setNotify(true);
    device.setCommand(Command::Play);
    // The whole track plays its sectors, a third of a millisecond longer than its rounded
    // length, and the time keeper never ends a play early.
    clock->advance(device.trackLength());
    cdaudio_test::deliverQueued();
    EXPECT_TRUE(done.empty());
    clock->advance(1);
    cdaudio_test::deliverQueued();
    EXPECT_EQ(done, std::vector<int>{notify::Successful});
}

TEST_F(Factory, SoundOutputIsUsedWhereThereIsOne) {
    hasSound = true;
    DeviceSetup setup = createDevice(runWith(true), hooks);
    ASSERT_NE(setup.device, nullptr);
    EXPECT_TRUE(setup.notices.isEmpty());
    EXPECT_NE(qobject_cast<doubles::CapturePlayer*>(&setup.device->player()), nullptr);
    EXPECT_TRUE(setup.device->soundAvailable());
}

// A silent play would leave a blank tape under a recording that seems to go well.
TEST_F(Factory, WithoutASoundOutputEveryPlayFailsWithTheCause) {
    for (const DeviceRequest& line : {runWith(true), runWith(false, {"uno.cue"})}) {
        DeviceSetup setup = createDevice(line, hooks);
        ASSERT_NE(setup.device, nullptr);
        ASSERT_EQ(setup.notices.size(), 1);
        EXPECT_TRUE(setup.notices.first().contains("--no-sound"));
        ASSERT_EQ(setup.windowNotices.size(), 1);
        EXPECT_TRUE(setup.windowNotices.first().startsWith("No hay salida de sonido"));
        EXPECT_TRUE(setup.windowNotices.first().contains("--no-sound"));
        EXPECT_EQ(clock, nullptr) << "no time keeper unless asked for";
        EXPECT_FALSE(setup.device->soundAvailable());
        EXPECT_EQ(playTrackTwo(*setup.device), std::vector<int>{notify::Failure});
        EXPECT_TRUE(setup.device->lastError().startsWith("No hay salida de sonido: "))
            << setup.device->lastError().toStdString();
        EXPECT_FALSE(setup.device->player().playing());
    }
}

TEST_F(Factory, ATimeOnlyPlayerIsMadeWithoutAskingForSoundAndWithoutANotice) {
    hasSound = true;
    DeviceRequest request = runWith(false, {"uno.cue"});
    request.timeOnlyPlayer = true;
    DeviceSetup setup = createDevice(request, hooks);
    ASSERT_NE(setup.device, nullptr);
    EXPECT_EQ(soundPlayersAskedFor, 0);
    EXPECT_TRUE(setup.notices.isEmpty());
    EXPECT_NE(qobject_cast<ClockPlayer*>(&setup.device->player()), nullptr);
    EXPECT_NE(clock, nullptr);
}

TEST_F(Factory, DrivePathsMakeAChangerInTheirOrder) {
    hasSound = true;
    DeviceSetup setup = createDevice(runWith(false, {"uno.cue", "dos.cue"}), hooks);
    ASSERT_NE(setup.device, nullptr);
    EXPECT_TRUE(setup.error.isEmpty());
    EXPECT_EQ(opened, (QStringList{"uno.cue", "dos.cue"}));
    const DiscChanger& changer = setup.device->changer();
    ASSERT_EQ(changer.count(), 2);
    EXPECT_EQ(changer.disc(0).name(), "Disco de prueba");
    EXPECT_EQ(changer.disc(1).name(), "Otro disco");
    EXPECT_EQ(changer.inDrive(), 0);
}

TEST_F(Factory, APathThatCannotBeOpenedIsAnErrorAndNoDevice) {
    DeviceSetup setup = createDevice(runWith(false, {"uno.cue", "falta.cue", "dos.cue"}), hooks);
    EXPECT_EQ(setup.device, nullptr);
    EXPECT_EQ(setup.error, "grabeta: no se puede abrir «falta.cue».");
    EXPECT_EQ(opened, (QStringList{"uno.cue", "falta.cue"}));
}

TEST_F(Factory, WithoutOptionsTheDefaultDriveOrAnEmptyDriveWithOneHint) {
    hasSound = true;
    DeviceSetup none = createDevice(runWith(false), hooks);
    ASSERT_NE(none.device, nullptr);
    EXPECT_EQ(opened, QStringList{QString()});
    EXPECT_EQ(none.device->changer().count(), 0);
    none.device->setCommand(Command::Open);
    EXPECT_EQ(none.device->tracks(), 0);
    ASSERT_EQ(none.notices.size(), 1);
    // Addressed as tú, as every other text.
    for (const char* hint : {"usa --drive CARPETA", "--drive IMAGEN.cue", "--demo"})
        EXPECT_TRUE(none.notices.first().contains(hint)) << hint;
    ASSERT_EQ(none.windowNotices.size(), 1);
    for (const char* hint : {"unidad de CD", "--drive CARPETA", "carpeta de archivos de sonido",
                             "--drive IMAGEN.cue", "--demo"})
        EXPECT_TRUE(none.windowNotices.first().contains(QString::fromUtf8(hint))) << hint;

    hasDefaultDrive = true;
    DeviceSetup drive = createDevice(runWith(false), hooks);
    ASSERT_NE(drive.device, nullptr);
    EXPECT_TRUE(drive.notices.isEmpty());
    EXPECT_TRUE(drive.windowNotices.isEmpty());
    ASSERT_EQ(drive.device->changer().count(), 1);
    EXPECT_EQ(drive.device->changer().kind(0), DiscChanger::Kind::Drive);
    EXPECT_EQ(drive.device->changer().inDrive(), 0);
}

// A folder that cannot be a disc among good ones: the program stops before any window
// with a message naming the file, rather than start a session with a disc missing. The
// file disc's own message, not libcdio's, which would not know the folder.
TEST_F(Factory, ABadFolderAmongGoodOnesStopsWithTheFileNamed) {
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("Bueno"));
    const QString bad = dir.filePath(QStringLiteral("Malo"));
    ASSERT_TRUE(QDir().mkpath(good) && QDir().mkpath(bad));
    ASSERT_TRUE(cdaudio::testing::writeSound(
        good + QStringLiteral("/1.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2,
        cdaudio::testing::testSamples(FramesPerSector * 10, 2, 1)));
    ASSERT_TRUE(cdaudio::testing::writeSound(
        bad + QStringLiteral("/surround.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 6,
        cdaudio::testing::testSamples(FramesPerSector * 10, 6, 2)));
    hooks.openDisc = DeviceHooks::system().openDisc;
    DeviceSetup setup = createDevice(runWith(false, {good, bad, good}), hooks);
    EXPECT_EQ(setup.device, nullptr);
    EXPECT_TRUE(setup.error.startsWith(QStringLiteral("grabeta: ")));
    EXPECT_TRUE(setup.error.contains(QStringLiteral("«surround.wav»")))
        << setup.error.toStdString();
    EXPECT_TRUE(setup.error.contains(QStringLiteral("6 canales"))) << setup.error.toStdString();
}

}  // namespace
