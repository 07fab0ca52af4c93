// The device a request asks for, built with discs and sound output of the test.
#include "backends/device_factory.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "backends/backends_support.h"
#include "doubles/capture_player.h"
#include "doubles/cdaudio_support.h"
#include "doubles/manual_playback_clock.h"
#include "engine/engine_player.h"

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
        hooks.listOutputs = [this] { return outputs; };
        hooks.createSoundPlayer = [this](const QByteArray& id) -> std::unique_ptr<PcmPlayer> {
            ++soundPlayersAskedFor;
            outputAskedFor = id;
            if (!hasSound) return nullptr;
            return std::make_unique<doubles::CapturePlayer>();
        };
        hooks.chooseOutput = [this](PcmPlayer& player, const QByteArray& id) {
            chosen.emplace_back(&player, id);
        };
        // The player's clock and its sink's share one time.
        hooks.createClock = [this]() -> std::unique_ptr<PlaybackClock> {
            if (clock != nullptr) return clock->twin();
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
    QList<SoundOutput> outputs;
    QByteArray outputAskedFor;
    std::vector<std::pair<PcmPlayer*, QByteArray>> chosen;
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
    ASSERT_NE(qobject_cast<engine::EnginePlayer*>(&setup.device->player()), nullptr);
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
    // A step at a time, each once the reader has done what it can: the clock of the test
    // runs faster than any disc reads.
    auto& player = static_cast<engine::EnginePlayer&>(device.player());
    for (std::int32_t ms = 0; ms < device.trackLength(); ms += 10) {
        QElapsedTimer waited;
        waited.start();
        while (!player.readsSettled() && waited.elapsed() < 5000) std::this_thread::yield();
        clock->advance(std::min(10, device.trackLength() - ms));
    }
    cdaudio_test::deliverQueued();
    EXPECT_TRUE(done.empty());
    // It ends within moments of its length: its stream opened once its first frames were
    // read, a millisecond or two of the test's clock after Play.
    for (int ms = 0; ms < 5 && done.empty(); ++ms) {
        clock->advance(1);
        cdaudio_test::deliverQueued();
    }
    EXPECT_EQ(done, std::vector<int>{notify::Successful}) << device.lastError().toStdString();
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
    EXPECT_NE(qobject_cast<engine::EnginePlayer*>(&setup.device->player()), nullptr);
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
    // The window's notice points to the drive window, where discs are added.
    for (const char* hint : {"unidad de CD", "«Añadir discos…»", "«Unidad de CD»",
                             "carpetas de archivos de sonido", "imágenes de disco"})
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

// Two cards and two headsets; one headset's description holds the other's whole.
QList<SoundOutput> fourOutputs() {
    return {
        {"alsa_output.pci-0000_00_1f.3.analog-stereo", "Audio interno Estéreo analógico"},
        {"alsa_output.usb-Behringer_UCA202-00.analog-stereo", "UCA202 USB Audio Estéreo analógico"},
        {"bluez_sink.00_11_22", "Auriculares"},
        {"bluez_sink.33_44_55", "Auriculares Bluetooth"}};
}

struct OutputCase {
    const char* what;
    QString name;                 // --output
    RememberedOutput remembered;  // from the last run
    QByteArray expected;          // the output the player gets; empty: the default
    QStringList noticeHolds;      // nothing: no notice
};

// The output named on the command line, else the remembered one; one that is not there
// gives the default and one notice on each side, and the player is told the output.
TEST_F(Factory, TheOutputAskedForOrTheDefaultWithOneNotice) {
    const QByteArray usb = "alsa_output.usb-Behringer_UCA202-00.analog-stereo";
    const OutputCase cases[] = {
        {"nothing asked for", {}, {}, {}, {}},
        {"a description in another case", "uca202 usb audio ESTÉREO analógico", {}, usb, {}},
        {"an id in another case", "ALSA_OUTPUT.USB-Behringer_UCA202-00.Analog-Stereo", {}, usb, {}},
        {"a part of one description only", "usb", {}, usb, {}},
        {"a whole description before a part of another",
         "auriculares",
         {},
         "bluez_sink.00_11_22",
         {}},
        {"a part of two descriptions",
         "analógico",
         {},
         {},
         {"«analógico»", "«Audio interno Estéreo analógico»",
          "«UCA202 USB Audio Estéreo analógico»"}},
        {"a name of no output", "Tocadiscos", {}, {}, {"«Tocadiscos»"}},
        {"the remembered one", {}, {usb, "UCA202"}, usb, {}},
        {"the remembered one gone",
         {},
         {"alsa_output.usb-vieja", "Tarjeta vieja"},
         {},
         {"«Tarjeta vieja»", "última vez"}},
        {"the remembered default", {}, {{}, {}}, {}, {}},
        {"the name before the remembered one",
         "bluetooth",
         {usb, "UCA202"},
         "bluez_sink.33_44_55",
         {}},
        {"a name of no output before the remembered one",
         "Tocadiscos",
         {usb, "UCA202"},
         {},
         {"«Tocadiscos»"}},
    };
    hasSound = true;
    outputs = fourOutputs();
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRequest request = runWith(true);
        request.outputName = c.name;
        request.rememberedOutput = c.remembered;
        DeviceSetup setup = createDevice(request, hooks);
        ASSERT_NE(setup.device, nullptr);
        EXPECT_EQ(outputAskedFor, c.expected);
        EXPECT_EQ(setup.outputId, c.expected);
        EXPECT_EQ(setup.outputs, outputs);
        if (c.noticeHolds.isEmpty()) {
            EXPECT_TRUE(setup.notices.isEmpty()) << setup.notices.join('\n').toStdString();
            EXPECT_TRUE(setup.windowNotices.isEmpty());
            continue;
        }
        ASSERT_EQ(setup.notices.size(), 1);
        ASSERT_EQ(setup.windowNotices.size(), 1);
        const QString& line = setup.notices.first();
        const QString& box = setup.windowNotices.first();
        EXPECT_TRUE(line.startsWith("grabeta: ")) << line.toStdString();
        for (const QString& text : {line, box}) {
            EXPECT_TRUE(text.contains("se usa la salida predeterminada")) << text.toStdString();
            for (const QString& part : c.noticeHolds)
                EXPECT_TRUE(text.contains(part))
                    << text.toStdString() << " / " << part.toStdString();
        }
        EXPECT_TRUE(box.contains("«Unidad de CD»")) << "where to choose another";
        EXPECT_TRUE(box.at(0).isUpper()) << box.toStdString();
    }
}

// Without any sound output the one notice says so; it does not also name the output.
TEST_F(Factory, WithoutSoundANamedOutputAddsNoSecondNotice) {
    DeviceRequest request = runWith(true);
    request.outputName = "USB";
    DeviceSetup setup = createDevice(request, hooks);
    ASSERT_NE(setup.device, nullptr);
    ASSERT_EQ(setup.notices.size(), 1);
    EXPECT_TRUE(setup.notices.first().contains("--no-sound"));
    EXPECT_EQ(setup.windowNotices.size(), 1);
    EXPECT_FALSE(setup.chooseOutput) << "nothing to choose where plays make no sound";
    EXPECT_TRUE(setup.outputs.isEmpty());
}

TEST_F(Factory, ALaterChoiceGoesToTheDevicesPlayerAndATimeKeeperHasNone) {
    hasSound = true;
    outputs = fourOutputs();
    DeviceSetup setup = createDevice(runWith(true), hooks);
    ASSERT_TRUE(setup.chooseOutput);
    setup.chooseOutput("bluez_sink.00_11_22");
    setup.chooseOutput({});
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].first, &setup.device->player());
    EXPECT_EQ(chosen[0].second, "bluez_sink.00_11_22");
    EXPECT_EQ(chosen[1].second, QByteArray());

    DeviceSetup silent = createDevice(runWith(true, {}, true), hooks);
    EXPECT_FALSE(silent.chooseOutput);
    EXPECT_TRUE(silent.outputs.isEmpty());
}

// The choice outlives the run in a file of its own, written whole.
TEST(RememberedOutputFile, ReadsBackWhatWasWrittenAndTheDefaultFromAnythingElse) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Grabeta/salida-de-sonido.json");
    EXPECT_EQ(readRememberedOutput(path), RememberedOutput{}) << "no file yet";

    const RememberedOutput usb{"alsa_output.usb-Behringer_UCA202-00.analog-stereo",
                               "UCA202 USB Audio «Estéreo» analógico"};
    ASSERT_EQ(writeRememberedOutput(path, usb), QString()) << "its folder is made";
    EXPECT_EQ(readRememberedOutput(path), usb);
    ASSERT_EQ(writeRememberedOutput(path, {}), QString());
    EXPECT_EQ(readRememberedOutput(path), RememberedOutput{});
    EXPECT_EQ(QDir(dir.filePath("Grabeta")).entryList(QDir::Files),
              QStringList{"salida-de-sonido.json"})
        << "no temporary file left behind";

    for (const QByteArray& bytes :
         {QByteArray("no es json"), QByteArray(R"({"id": "x", "description": "y"})"),
          QByteArray(R"({"format": "grabeta-list", "id": "x"})"), QByteArray()}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_EQ(readRememberedOutput(path), RememberedOutput{}) << bytes.toStdString();
    }

    // A folder where the file should be: the write says why it failed.
    const QString blocked = dir.filePath("Bloqueado/salida-de-sonido.json");
    ASSERT_TRUE(QDir().mkpath(blocked));
    EXPECT_FALSE(writeRememberedOutput(blocked, usb).isEmpty());
}

// In the file's place something that is no file: never read until it ends (it never
// would), never waited for, and the start goes on with the default. A link there is
// replaced as a link when the choice is written, and what it pointed to is untouched.
TEST(RememberedOutputFile, WhatIsNoFileIsNothingRememberedAndALinkIsReplaced) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("tuberia");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& target : {QStringLiteral("/dev/zero"), fifo}) {
        SCOPED_TRACE(target.toStdString());
        const QString path = dir.filePath("salida-de-sonido.json");
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(target, path));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(readRememberedOutput(path), RememberedOutput{});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    const QString outside = dir.filePath("importante.txt");
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no tocar");
    }
    const QString path = dir.filePath("salida-de-sonido.json");
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(outside, path));
    ASSERT_EQ(writeRememberedOutput(path, {"x", "Tarjeta\x1b[31m roja\n"}), QString());
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "no tocar");
    // The escape read back is harmless: no control character reaches a terminal.
    EXPECT_EQ(readRememberedOutput(path).description, QStringLiteral("Tarjeta [31m roja"));
}

// A --drive path that is neither a CD drive nor a disc's file is refused at the start,
// in the program's one line, with nothing of libcdio's on standard error.
TEST(NotADrive, IsRefusedInOneLineWithoutLibcdio) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("tuberia");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {QStringLiteral("/dev/null"), QStringLiteral("/dev/zero"),
                                QStringLiteral("/dev/tty0"), QStringLiteral("/dev/stdin"), fifo}) {
        SCOPED_TRACE(path.toStdString());
        struct stat node {};
        // Not on every machine; and a standard input that is a file is a file.
        if (::stat(QFile::encodeName(path).constData(), &node) != 0 || S_ISREG(node.st_mode))
            continue;
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        const DeviceSetup setup = createDevice(runWith(false, {path}, true));
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(setup.device);
        EXPECT_EQ(setup.error,
                  QStringLiteral("grabeta: «%1» no es una unidad de CD ni una imagen de disco.")
                      .arg(path));
        EXPECT_EQ(err, "");
        EXPECT_EQ(out, "");
    }
}

}  // namespace
