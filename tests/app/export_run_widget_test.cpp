// --export-sides from a saved list: both sides written with no window shown, the plan
// calculated as Calcular would where the list has none, or one "grabeta: …" line and
// status 2.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/export_run.h"
#include "catalogue/plan_inputs.h"
#include "cdaudio/cd_audio_device.h"
#include "doubles/disc_image.h"
#include "levels/level_analysis.h"
#include "lists/list_capture.h"
#include "lists/list_format.h"
#include "support/main_window_harness.h"

namespace {

using cdaudio::testing::DiscImage;

// Two discs of two songs each (15 and 10 s, 12 and 8 s) for a tape of a minute, 30 s a
// side: a second between songs leaves a real choice of side A, and both sides draw on
// both discs, so the side split and the disc order show in the files.
const std::vector<std::int32_t> FirstSectors = {1125, 750};
const std::vector<std::int32_t> SecondSectors = {900, 600};

struct Discs {
    QTemporaryDir dir;
    DiscImage first = DiscImage::audio(FirstSectors, 1);
    DiscImage second = DiscImage::audio(SecondSectors, 2);
    QStringList drives{first.write(dir.path(), QStringLiteral("primero")),
                       second.write(dir.path(), QStringLiteral("segundo"))};
    DiscImage other = DiscImage::audio({400}, 3);
    QString otherCue = other.write(dir.path(), QStringLiteral("otra"));

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QString write(const QString& name, const lists::SavedList& list) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lists::writeList(list));
        return file.fileName();
    }
};

// Every song of both discs, a second between songs, no plan.
lists::SavedList listOf(const Discs& discs, const QString& segundo = QStringLiteral("1")) {
    lists::SavedList list;
    const DiscImage* const images[] = {&discs.first, &discs.second};
    for (int d = 0; d < 2; ++d) {
        const std::vector<cdaudio::TrackInfo> toc = images[d]->tableOfContents();
        list.discs.push_back({levels::discFingerprint(toc), int(toc.size()),
                              d == 0 ? QStringLiteral("Álbum") : QStringLiteral("Otro")});
        for (std::size_t t = 0; t < toc.size(); ++t) {
            catalogue::Cancion song;
            song.NumCd = static_cast<std::int16_t>(d + 1);
            song.Pista = static_cast<std::int16_t>(t + 1);
            song.PosicionMs =
                cdaudio::sectorsToMilliseconds(toc[t].firstSector + cdaudio::PregapSectors);
            song.LongitudMs = cdaudio::sectorsToMilliseconds(toc[t].sectorCount);
            song.Segundos = static_cast<std::int16_t>(song.LongitudMs / 1000);
            list.songs.push_back({song, false});
        }
    }
    list.settings.tape = 4;
    list.settings.minutos = QStringLiteral("1");
    list.settings.silence = true;
    list.settings.segundo = segundo;
    return list;
}

// The list as the user saves it after pressing Calcular in the window.
lists::SavedList calculatedAtTheDesk(const lists::SavedList& list) {
    support::MainWindowHarness desk;
    desk.window->subsystems().restore->apply(list);
    desk.controls().Go->click();
    EXPECT_TRUE(catalogue::planCurrent(desk.window->context()));
    return lists::captureList(desk.window->context());
}

int exportTo(const QString& list, const QStringList& drives, const QString& folder,
             const QString& format, QString* error) {
    EXPECT_TRUE(QDir().mkpath(folder));
    app::CommandLine line;
    line.drives = drives;
    line.exportList = list;
    line.exportFolder = folder;
    line.exportFormat = format;
    return app::runExport(line, error);
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QStringList WavSides = {"Álbum · Otro - Cara A.cue", "Álbum · Otro - Cara A.wav",
                              "Álbum · Otro - Cara B.cue", "Álbum · Otro - Cara B.wav"};

// A list saved before Calcular, and one whose saved plan was made for another tape, give
// the files of the same list saved after Calcular at the desk, byte for byte.
TEST(ExportSides, ListWithoutCurrentPlanGivesTheDesksPlan) {
    const Discs discs;
    const lists::SavedList unplanned = listOf(discs);
    const lists::SavedList calculated = calculatedAtTheDesk(unplanned);
    ASSERT_TRUE(calculated.plan);
    // Both sides hold songs, or there is no split to get wrong.
    ASSERT_GT(calculated.plan->NumCaraA, 0);
    ASSERT_LT(calculated.plan->NumCaraA, 4);
    lists::SavedList stale = calculated;
    stale.plan->Orden = {4, 3, 2, 1};
    stale.plan->NumCaraA = 1;
    stale.plan->inputs.tape = 3;
    stale.plan->inputs.TiempoCaraA = 2700;

    const struct {
        const char* name;
        lists::SavedList list;
    } cases[] = {{"after Calcular", calculated}, {"before Calcular", unplanned}, {"stale", stale}};
    QString reference;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = discs.path(QString::fromUtf8(c.name));
        QString error;
        EXPECT_EQ(exportTo(discs.write(QString::fromUtf8(c.name) + QStringLiteral(".json"), c.list),
                           discs.drives, folder, QStringLiteral("wav"), &error),
                  0)
            << error.toStdString();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), WavSides);
        if (reference.isEmpty()) {
            reference = folder;
            continue;
        }
        for (const QString& name : WavSides) {
            SCOPED_TRACE(name.toStdString());
            const QByteArray expected = bytesOf(QDir(reference).filePath(name));
            EXPECT_FALSE(expected.isEmpty());
            EXPECT_TRUE(bytesOf(QDir(folder).filePath(name)) == expected);
        }
    }
}

TEST(ExportSides, WritesBothSidesOrSaysInOneLineWhyNot) {
    const Discs discs;
    const QString unplanned = discs.write(QStringLiteral("sin-plan.json"), listOf(discs));
    lists::SavedList empty;
    empty.settings.silence = true;
    empty.settings.segundo = QStringLiteral("1");
    // Hand-edited: the second disc's first song runs 7 s past its track, the first disc's
    // last song is of no length.
    lists::SavedList offTrack = listOf(discs);
    offTrack.songs[2].song.LongitudMs += 7000;
    lists::SavedList noLength = listOf(discs);
    noLength.songs[1].song.LongitudMs = 0;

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
         unplanned,
         discs.drives,
         QStringLiteral("flac"),
         0,
         {},
         {"Álbum · Otro - Cara A.cue", "Álbum · Otro - Cara A.flac", "Álbum · Otro - Cara B.cue",
          "Álbum · Otro - Cara B.flac"}},
        {"no songs",
         discs.write(QStringLiteral("vacia.json"), empty),
         discs.drives,
         QStringLiteral("flac"),
         2,
         QStringLiteral("no tiene un plan y no se puede calcular: no tiene canciones"),
         {}},
        {"a silence refused",
         discs.write(QStringLiteral("silencio.json"), listOf(discs, QStringLiteral("99"))),
         discs.drives,
         QStringLiteral("flac"),
         2,
         QStringLiteral("no se puede calcular: espacio entre canciones incorrecto"),
         {}},
        {"songs that do not fit the tape",
         discs.write(QStringLiteral("larga.json"), listOf(discs, QStringLiteral("60"))),
         discs.drives,
         QStringLiteral("flac"),
         2,
         QStringLiteral("no se puede calcular: la cinta es demasiado corta"),
         {}},
        {"no such list",
         discs.path(QStringLiteral("no.json")),
         discs.drives,
         QStringLiteral("flac"),
         2,
         QStringLiteral("no se puede abrir esta lista"),
         {}},
        {"a song past its track, its disc given",
         discs.write(QStringLiteral("fuera.json"), offTrack),
         discs.drives,
         QStringLiteral("flac"),
         2,
         QStringLiteral("no se puede abrir esta lista: la canción del Cd Nº 2, pista 01 no cabe "
                        "en su pista del disco"),
         {}},
        {"a song of no length",
         discs.write(QStringLiteral("cero.json"), noLength),
         discs.drives,
         QStringLiteral("flac"),
         2,
         QStringLiteral("tiene una canción imposible: Cd Nº 1, pista 02, que no dura nada"),
         {}},
        {"the wrong disc",
         unplanned,
         {discs.otherCue},
         QStringLiteral("flac"),
         2,
         QStringLiteral("el Cd Nº 1 no está entre los discos"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = discs.path(QString::fromUtf8(c.name));
        QString error;
        EXPECT_EQ(exportTo(c.list, c.drives, folder, c.format, &error), c.status);
        if (c.status == 0) {
            EXPECT_TRUE(error.isEmpty());
        } else {
            EXPECT_TRUE(error.startsWith(QStringLiteral("grabeta: "))) << error.toStdString();
            EXPECT_TRUE(error.contains(c.says)) << error.toStdString();
            EXPECT_FALSE(error.contains(QLatin1Char('\n')));
            if (c.drives == discs.drives) {
                EXPECT_FALSE(error.contains(QStringLiteral("no está entre los discos")));
            }
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), c.files);
    }
}

}  // namespace

namespace {

// Songs of 818 sectors (10.907 s each, "00 : 10" on their lines) exported from a disc
// image: the sides' files never hold more sound than a side of the tape.
TEST(ExportSides, ASideHoldsNoMoreSoundThanTheTape) {
    struct Case {
        const char* name;
        int songs;
        const char* minutes;
        int status;
        double sideASeconds;  // of the written Cara A, when written
    };
    const Case cases[] = {
        // 14 songs would need 152.7 s of a 150 s side: refused as too long.
        {"27 songs on a 5-minute tape", 27, "5", 2, 0.0},
        // 22 songs fill side A to 239.95 s; side B takes the other 4.
        {"26 songs on an 8-minute tape", 26, "8", 0, 22 * 818 / 75.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const DiscImage image =
            DiscImage::audio(std::vector<std::int32_t>(static_cast<std::size_t>(c.songs), 818), 7);
        const QString drive = image.write(dir.path(), QStringLiteral("disco"));
        const std::vector<cdaudio::TrackInfo> toc = image.tableOfContents();
        lists::SavedList list;
        list.discs.push_back({levels::discFingerprint(toc), c.songs, QStringLiteral("Álbum")});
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
        list.settings.tape = 4;
        list.settings.minutos = QString::fromUtf8(c.minutes);
        QFile file(QDir(dir.path()).filePath(QStringLiteral("lista.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lists::writeList(list));
        file.close();
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("caras"));
        QString error;
        ASSERT_EQ(exportTo(file.fileName(), {drive}, folder, QStringLiteral("wav"), &error),
                  c.status)
            << error.toStdString();
        if (c.status != 0) {
            EXPECT_TRUE(error.contains(QStringLiteral("la cinta es demasiado corta")))
                << error.toStdString();
            continue;
        }
        // 44-byte header, then 16-bit stereo at 44.1 kHz.
        const double seconds[] = {
            (QFileInfo(QDir(folder).filePath(QStringLiteral("Álbum - Cara A.wav"))).size() - 44) /
                176400.0,
            (QFileInfo(QDir(folder).filePath(QStringLiteral("Álbum - Cara B.wav"))).size() - 44) /
                176400.0};
        EXPECT_NEAR(seconds[0], c.sideASeconds, 0.05);
        EXPECT_LE(seconds[0], 240.0);
        EXPECT_NEAR(seconds[1], 4 * 818 / 75.0, 0.05);
    }
}

}  // namespace
