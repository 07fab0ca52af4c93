// A folder of album folders, as music is kept (Artista/Álbum/…, or one level more): one
// disc per album, named after its folder, from the command line and from the drive
// window alike.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <QDir>
#include <QTemporaryDir>

#include "backends/backends_support.h"
#include "backends/device_factory.h"
#include "backends/disc_paths.h"
#include "backends/file_disc.h"
#include "doubles/capture_player.h"
#include "doubles/cdaudio_support.h"

namespace cdaudio {
namespace {

bool writeFlac(const QString& path, std::int64_t sectors, int seed) {
    return testing::writeSound(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2,
                               testing::testSamples(sectors * FramesPerSector, 2, seed));
}

class AlbumFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        cdaudio_test::ensureCoreApplication();
        ASSERT_TRUE(dir_.isValid());
        // An artist with two albums, a folder of covers beside them, and a collection one
        // level up with a second artist; an empty folder of nothing at all.
        for (const char* folder : {"Música/Artista/Primero", "Música/Artista/Segundo",
                                   "Música/Artista/Portadas", "Música/Otra/Tercero", "Vacía/Nada"})
            ASSERT_TRUE(QDir(dir_.path()).mkpath(QString::fromUtf8(folder)));
        ASSERT_TRUE(writeFlac(at("Música/Artista/Primero/1.flac"), 80, 1));
        ASSERT_TRUE(writeFlac(at("Música/Artista/Primero/2.flac"), 60, 2));
        ASSERT_TRUE(writeFlac(at("Música/Artista/Segundo/1.flac"), 70, 3));
        ASSERT_TRUE(testing::writeBytes(at("Música/Artista/Portadas/frente.jpg"), "jpeg"));
        ASSERT_TRUE(writeFlac(at("Música/Otra/Tercero/1.flac"), 50, 4));
        hooks_ = DeviceHooks::system();
        hooks_.createSoundPlayer = [](const QByteArray&) {
            return std::make_unique<doubles::CapturePlayer>(doubles::CapturePlayer::Pace::AtOnce);
        };
    }

    QString at(const char* relative) const { return dir_.filePath(QString::fromUtf8(relative)); }

    std::vector<OpenedDisc> open(const char* relative, QStringList* refusals) {
        return openDiscs(at(relative), hooks_.openDisc, refusals);
    }

    static QStringList names(const std::vector<OpenedDisc>& discs) {
        QStringList out;
        for (const OpenedDisc& d : discs) out << d.disc->name();
        return out;
    }

    QTemporaryDir dir_;
    DeviceHooks hooks_;
};

TEST_F(AlbumFolders, AnArtistsFolderIsADiscPerAlbumAndAnAlbumIsItself) {
    struct Case {
        const char* path;
        QStringList discs;
    };
    const Case cases[] = {
        {"Música/Artista", {"Primero", "Segundo"}},
        {"Música", {"Primero", "Segundo", "Tercero"}},
        {"Música/Artista/Segundo", {"Segundo"}},
        {"Música/Artista/Primero/2.flac", {"2.flac"}},
    };
    for (const Case& c : cases) {
        QStringList refusals;
        const std::vector<OpenedDisc> discs = open(c.path, &refusals);
        EXPECT_EQ(names(discs), c.discs) << c.path;
        EXPECT_TRUE(refusals.isEmpty()) << c.path << refusals.join('|').toStdString();
    }
    QStringList refusals;
    const std::vector<OpenedDisc> artist = open("Música/Artista", &refusals);
    ASSERT_EQ(artist.size(), 2U);
    EXPECT_EQ(artist[0].path, at("Música/Artista/Primero"));
    EXPECT_EQ(artist[0].disc->tableOfContents().size(), 2U);

    // Nothing with sound anywhere below: the folder's own refusal, as before.
    QStringList none;
    EXPECT_TRUE(open("Vacía", &none).empty());
    EXPECT_EQ(none, QStringList{QStringLiteral("La carpeta «Vacía» no tiene ningún archivo de "
                                               "sonido.")});
}

// An album that cannot be played among good ones: the good ones come, the bad one is told.
TEST_F(AlbumFolders, ABadAlbumIsToldAndTheOthersCome) {
    ASSERT_TRUE(testing::writeBytes(at("Música/Artista/Segundo/roto.flac"), "no es sonido"));
    QStringList refusals;
    EXPECT_EQ(names(open("Música/Artista", &refusals)), QStringList{"Primero"});
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals.first().contains(QStringLiteral("roto.flac")))
        << refusals.first().toStdString();
}

// --drive with an artist's folder gives its albums; the drive window's additions go
// through the same opener, and the same folder named again is no second disc.
TEST_F(AlbumFolders, TheCommandLineAndTheDriveWindowOpenTheSameDiscs) {
    DeviceRequest request;
    request.drives = {at("Música/Artista"), at("Música/Artista/Primero")};
    DeviceSetup setup = createDevice(request, hooks_);
    ASSERT_NE(setup.device, nullptr) << setup.error.toStdString();
    DiscChanger& changer = setup.device->changer();
    ASSERT_EQ(changer.count(), 2);
    EXPECT_EQ(changer.disc(1).name(), QStringLiteral("Segundo"));
    EXPECT_EQ(changer.inDrive(), 0);
    EXPECT_EQ(setup.device->discPlace(), at("Música/Artista/Primero"));

    const QStringList refusals =
        setup.device->addDiscs({at("Música/Otra"), at("Música/Artista/Segundo"), at("Vacía")});
    ASSERT_EQ(changer.count(), 3);
    EXPECT_EQ(changer.disc(2).name(), QStringLiteral("Tercero"));
    EXPECT_EQ(refusals.size(), 1);

    // Without a drive or a disc at the start, discs can still be added.
    DeviceRequest none;
    hooks_.openDisc = [open = hooks_.openDisc](const QString& path, QString* error) {
        return path.isEmpty() ? nullptr : open(path, error);
    };
    DeviceSetup empty = createDevice(none, hooks_);
    ASSERT_NE(empty.device, nullptr);
    EXPECT_TRUE(empty.device->changer().canOpen());
    EXPECT_TRUE(empty.device->addDiscs({at("Música/Artista")}).isEmpty());
    EXPECT_EQ(empty.device->changer().count(), 2);
    EXPECT_EQ(empty.device->changer().inDrive(), 0);
}

}  // namespace
}  // namespace cdaudio
