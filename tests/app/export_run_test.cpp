// --export-sides from a saved list: both sides written with no window, or one
// "grabeta: …" line and status 2.
#include "app/export_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "cdaudio/cd_audio_device.h"
#include "doubles/disc_image.h"
#include "levels/level_analysis.h"
#include "lists/list_format.h"

namespace {

const std::vector<std::int32_t> ImageSectors = {300, 226, 150};

// A list of every track of the image, sides A (tracks 1 and 3) and B (track 2), with a
// second between songs.
lists::SavedList listOf(const cdaudio::testing::DiscImage& image, bool withPlan) {
    lists::SavedList list;
    const std::vector<cdaudio::TrackInfo> toc = image.tableOfContents();
    list.discs.push_back({levels::discFingerprint(toc), int(toc.size()), QStringLiteral("Álbum")});
    for (std::size_t t = 0; t < toc.size(); ++t) {
        catalogue::Cancion song;
        song.NumCd = 1;
        song.Pista = static_cast<std::int16_t>(t + 1);
        song.PosicionMs =
            cdaudio::sectorsToMilliseconds(toc[t].firstSector + cdaudio::PregapSectors);
        song.LongitudMs = cdaudio::sectorsToMilliseconds(toc[t].sectorCount);
        song.Segundos = static_cast<std::int16_t>(song.LongitudMs / 1000);
        list.songs.push_back({song, false});
    }
    list.settings.silence = true;
    list.settings.segundo = QStringLiteral("1");
    if (withPlan) {
        lists::SavedPlan plan;
        plan.Orden = {1, 3, 2};
        plan.NumCaraA = 2;
        plan.inputs.tape = 2;
        plan.inputs.TiempoCaraA = 1800;
        plan.inputs.silence = true;
        plan.inputs.silenceSeconds = 1.0;
        list.plan = plan;
    }
    return list;
}

TEST(ExportSides, WritesBothSidesOrSaysInOneLineWhyNot) {
    QTemporaryDir dir;
    const cdaudio::testing::DiscImage image = cdaudio::testing::DiscImage::audio(ImageSectors, 1);
    const QString cue = image.write(dir.path(), QStringLiteral("imagen"));
    const cdaudio::testing::DiscImage other = cdaudio::testing::DiscImage::audio({400}, 2);
    const QString otherCue = other.write(dir.path(), QStringLiteral("otra"));
    auto writeListFile = [&](const QString& name, bool withPlan) {
        const QString path = QDir(dir.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lists::writeList(listOf(image, withPlan)));
        return path;
    };
    const QString planned = writeListFile(QStringLiteral("con-plan.json"), true);
    const QString unplanned = writeListFile(QStringLiteral("sin-plan.json"), false);

    struct Case {
        const char* name;
        QString list;
        QStringList drives;
        QString format;
        int status;
        QString says;       // what the line says, when it fails
        QStringList files;  // what the folder holds after it
    };
    const Case cases[] = {
        {"flac",
         planned,
         {cue},
         QStringLiteral("flac"),
         0,
         {},
         {"Álbum - Cara A.cue", "Álbum - Cara A.flac", "Álbum - Cara B.cue",
          "Álbum - Cara B.flac"}},
        {"wav",
         planned,
         {cue},
         QStringLiteral("wav"),
         0,
         {},
         {"Álbum - Cara A.cue", "Álbum - Cara A.wav", "Álbum - Cara B.cue", "Álbum - Cara B.wav"}},
        {"no plan",
         unplanned,
         {cue},
         QStringLiteral("flac"),
         2,
         QStringLiteral("no tiene un plan"),
         {}},
        {"no such list",
         QDir(dir.path()).filePath(QStringLiteral("no.json")),
         {cue},
         QStringLiteral("flac"),
         2,
         QStringLiteral("no se puede abrir esta lista"),
         {}},
        {"the wrong disc",
         planned,
         {otherCue},
         QStringLiteral("flac"),
         2,
         QStringLiteral("el Cd Nº 1 no está entre los discos"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QDir(dir.path()).filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        app::CommandLine line;
        line.drives = c.drives;
        line.exportList = c.list;
        line.exportFolder = folder;
        line.exportFormat = c.format;
        QString error;
        EXPECT_EQ(app::runExport(line, &error), c.status);
        if (c.status == 0) {
            EXPECT_TRUE(error.isEmpty());
        } else {
            EXPECT_TRUE(error.startsWith(QStringLiteral("grabeta: "))) << error.toStdString();
            EXPECT_TRUE(error.contains(c.says)) << error.toStdString();
            EXPECT_FALSE(error.contains(QLatin1Char('\n')));
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), c.files);
    }
}

}  // namespace
