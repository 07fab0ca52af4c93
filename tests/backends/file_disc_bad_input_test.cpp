#include <gtest/gtest.h>
#include <sndfile.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "backends/backends_support.h"
#include "backends/file_disc.h"
#include "cdaudio/cd_audio_device.h"
#include "doubles/cdaudio_support.h"

namespace cdaudio {
namespace {

using testing::testSamples;
using testing::writeSound;
using testing::writeText;

constexpr std::int64_t Sector = FramesPerSector;

QString in(const QString& dir, const char* name) {
    return QDir(dir).filePath(QLatin1String(name));
}

bool writeFlac(const QString& path, std::int64_t frames = 50 * Sector) {
    return writeSound(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, testSamples(frames, 2, 1));
}

// Keeps the first fraction of a file, as an interrupted download does.
bool cut(const QString& path, double fraction) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.resize(qint64(double(file.size()) * fraction));
}

TEST(FileDiscBadInput, EachIsRefusedWithAMessageNamingWhatIsWrong) {
    struct Case {
        const char* what;
        // Writes the input into the folder and returns the path for --drive.
        std::function<QString(const QString& dir)> make;
        const char* mentions;
    };
    const Case cases[] = {
        {"an empty folder",
         [](const QString& dir) {
             QDir(dir).mkdir(QStringLiteral("Vacia"));
             return in(dir, "Vacia");
         },
         "Vacia"},
        {"a folder with no audio",
         [](const QString& dir) {
             QDir(dir).mkdir(QStringLiteral("Fotos"));
             writeText(in(dir, "Fotos/cover.jpg"), "jpeg");
             return in(dir, "Fotos");
         },
         "ningún archivo de sonido"},
        {"a cue sheet naming a missing file",
         [](const QString& dir) {
             writeText(in(dir, "a.cue"),
                       "FILE \"falta.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
             return in(dir, "a.cue");
         },
         "falta.flac"},
        {"a cue sheet with times past the file's end",
         [](const QString& dir) {
             writeFlac(in(dir, "corto.flac"));
             writeText(in(dir, "b.cue"),
                       "FILE \"corto.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                       "  TRACK 02 AUDIO\n    INDEX 01 05:00:00\n");
             return in(dir, "b.cue");
         },
         "corto.flac"},
        {"a cue sheet naming itself as its data",
         [](const QString& dir) {
             writeText(in(dir, "yo.cue"),
                       "FILE \"yo.cue\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
             return in(dir, "yo.cue");
         },
         "se nombra a sí misma"},
        {"a sheet that is not a cue sheet",
         [](const QString& dir) {
             writeText(in(dir, "c.cue"), "hola\n");
             return in(dir, "c.cue");
         },
         "c.cue"},
        {"a corrupt FLAC",
         [](const QString& dir) {
             const QString flac = in(dir, "roto.flac");
             writeFlac(flac, 400 * Sector);
             QFile file(flac);
             file.open(QIODevice::ReadWrite);
             file.seek(file.size() / 3);
             file.write(QByteArray(int(file.size() / 2), '\x5A'));
             return flac;
         },
         "roto.flac"},
        {"a truncated MP3",
         [](const QString& dir) {
             const QString mp3 = in(dir, "cortado.mp3");
             writeSound(mp3, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2,
                        testSamples(44100 * 5, 2, 2));
             cut(mp3, 0.5);
             return mp3;
         },
         "cortado.mp3"},
        {"a 6-channel file",
         [](const QString& dir) {
             writeSound(in(dir, "surround.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 6,
                        testSamples(10 * Sector, 6, 3));
             return in(dir, "surround.wav");
         },
         "6 canales"},
        {"a playlist entry that does not exist",
         [](const QString& dir) {
             writeFlac(in(dir, "uno.flac"));
             writeText(in(dir, "lista.m3u"), "#EXTM3U\nuno.flac\nno-esta.flac\n");
             return in(dir, "lista.m3u");
         },
         "no-esta.flac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = c.make(dir.path());
        QString error;
        // Damage past the header may only show when it is decoded: then the read fails.
        if (std::unique_ptr<DiscSource> disc = openFileDisc(path, &error)) {
            EXPECT_TRUE(testing::readWholeDisc(*disc, &error).empty());
        }
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.mentions))) << error.toStdString();
    }
}

TEST(FileDiscBadInput, OtherPathsAreLeftToTheCdLayer) {
    QTemporaryDir dir;
    for (const char* name : {"image.toc", "image.nrg", "missing-drive"}) {
        QString error = QStringLiteral("unset");
        EXPECT_EQ(openFileDisc(in(dir.path(), name), &error), nullptr) << name;
        EXPECT_TRUE(error.isEmpty()) << name;
    }
}

// What can happen to a file while it plays: rewritten shorter, deleted, cut in half.
const std::function<void(const QString&)> FileChanges[] = {
    [](const QString& flac) { writeFlac(flac, 20 * Sector); },
    [](const QString& flac) { QFile::remove(flac); },
    [](const QString& flac) { cut(flac, 0.5); },
};

TEST(FileDiscBadInput, AFileThatChangesOrGoesUnderAPlayFailsTheRead) {
    for (std::size_t i = 0; i < std::size(FileChanges); ++i) {
        SCOPED_TRACE(i);
        QTemporaryDir dir;
        const QString flac = in(dir.path(), "cancion.flac");
        ASSERT_TRUE(writeFlac(flac, 200 * Sector));
        QString error;
        std::unique_ptr<DiscSource> disc = openFileDisc(flac, &error);
        ASSERT_NE(disc, nullptr) << error.toStdString();
        std::vector<std::int16_t> out(10 * Sector * 2);
        ASSERT_TRUE(disc->readSectors(0, 10, out.data(), &error));
        FileChanges[i](flac);
        EXPECT_FALSE(disc->readSectors(10, 10, out.data(), &error));
        EXPECT_TRUE(error.contains(QStringLiteral("cancion.flac"))) << error.toStdString();
    }
}

// The same through the device: the play that meets the changed file ends with Done 8,
// and the device keeps the message naming the file for the prompt that reports it.
TEST(FileDiscBadInput, APlayOfAFileThatChangesOrGoesEndsWithDoneEight) {
    for (std::size_t i = 0; i < std::size(FileChanges); ++i) {
        SCOPED_TRACE(i);
        QTemporaryDir dir;
        const QString flac = in(dir.path(), "cancion.flac");
        ASSERT_TRUE(writeFlac(flac, 400 * Sector));
        QString error;
        std::vector<std::unique_ptr<DiscSource>> discs;
        discs.push_back(openFileDisc(flac, &error));
        ASSERT_NE(discs.back(), nullptr) << error.toStdString();
        cdaudio_test::DeviceRig rig(std::move(discs));
        rig.device->setCommand(Command::Open);
        // From the start of track 1 (after the 2 s lead-in) for 4 s.
        rig.play(2000, 6000);
        ASSERT_EQ(rig.player->playFrames(20 * Sector), 20 * Sector);
        FileChanges[i](flac);
        rig.player->playToEnd();
        cdaudio_test::deliverQueued();
        EXPECT_EQ(rig.done, std::vector<int>{notify::Failure});
        EXPECT_TRUE(rig.device->lastError().contains(QStringLiteral("cancion.flac")))
            << rig.device->lastError().toStdString();
    }
}

}  // namespace
}  // namespace cdaudio
