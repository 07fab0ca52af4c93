// --export-sides from a saved list: both sides written with no window shown, the plan
// calculated as Calcular would where the list has none, or one "grabeta: …" line and
// status 2.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

#include "app/export_run.h"
#include "catalogue/plan_inputs.h"
#include "cdaudio/cd_audio_device.h"
#include "doubles/disc_image.h"
#include "levels/level_analysis.h"
#include "lists/list_capture.h"
#include "lists/list_format.h"
#include "saved_list_support.h"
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
        list.discs.push_back({levels::discFingerprint(toc),
                              int(toc.size()),
                              d == 0 ? QStringLiteral("Álbum") : QStringLiteral("Otro"),
                              {}});
        tape::addDiscSongs(list, toc, d + 1);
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
             const QString& format, QString* error, const QString& title = {}) {
    EXPECT_TRUE(QDir().mkpath(folder));
    app::CommandLine line;
    line.exportTitle = title;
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

// Titles typed for both discs, saved with the list: the files are named after the typed
// albums, and every typed title is in the side's cue sheet and in its file's tags.
TEST(ExportSides, TypedTitlesGoIntoTheCueSheetsAndTags) {
    const Discs discs;
    lists::SavedList list = listOf(discs);
    list.typedTitles = {{QStringLiteral("Tecleado"),
                         QStringLiteral("Ana"),
                         {{QStringLiteral("Uno"), {}}, {QStringLiteral("Dos"), {}}}},
                        {QStringLiteral("Segundo"),
                         QStringLiteral("Ana"),
                         {{QStringLiteral("Tres"), {}}, {QStringLiteral("Cuatro"), {}}}}};
    const QString folder = discs.path(QStringLiteral("titulos"));
    QString error;
    ASSERT_EQ(exportTo(discs.write(QStringLiteral("titulos.json"), list), discs.drives, folder,
                       QStringLiteral("flac"), &error),
              0)
        << error.toStdString();
    QString cues, comments;
    for (const QString& side : {QStringLiteral("Cara A"), QStringLiteral("Cara B")}) {
        const QString base = QDir(folder).filePath(QStringLiteral("Tecleado · Segundo - ") + side);
        const QString cue = QString::fromUtf8(bytesOf(base + QStringLiteral(".cue")));
        EXPECT_TRUE(cue.contains(QStringLiteral("\nPERFORMER \"Ana\"\n"))) << cue.toStdString();
        cues += cue;
        const TagLib::FileRef file(QFile::encodeName(base + QStringLiteral(".flac")).constData());
        ASSERT_FALSE(file.isNull());
        EXPECT_EQ(QString::fromStdString(file.tag()->album().to8Bit(true)),
                  QStringLiteral("Tecleado · Segundo"));
        EXPECT_EQ(QString::fromStdString(file.tag()->artist().to8Bit(true)), QStringLiteral("Ana"));
        comments += QString::fromStdString(file.tag()->comment().to8Bit(true)) + QLatin1Char('\n');
    }
    for (const char* title : {"Uno", "Dos", "Tres", "Cuatro"}) {
        EXPECT_EQ(cues.count(QStringLiteral("    TITLE \"%1\"\n    PERFORMER \"Ana\"\n")
                                 .arg(QString::fromUtf8(title))),
                  1)
            << title;
        EXPECT_EQ(comments.count(QStringLiteral(". %1 — Ana\n").arg(QString::fromUtf8(title))), 1)
            << title << comments.toStdString();
    }
}

// --title names the tape: the files and their tags; one too long for a file name is cut
// in the names only.
TEST(ExportSides, TheTitleGivenNamesTheFiles) {
    const Discs discs;
    const QString list = discs.write(QStringLiteral("lista.json"), listOf(discs));
    const QString longTitle = QString(300, QChar(0xE9));  // "ééé…", two bytes a letter
    const struct {
        const char* name;
        QString title;
        QString prefix;  // of every file's name
    } cases[] = {
        {"given", QStringLiteral("Para el coche"), QStringLiteral("Para el coche - Cara ")},
        {"too long", longTitle, QString(119, QChar(0xE9)) + QStringLiteral("… - Cara ")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = discs.path(QString::fromUtf8(c.name));
        QString error;
        ASSERT_EQ(exportTo(list, discs.drives, folder, QStringLiteral("flac"), &error, c.title), 0)
            << error.toStdString();
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(names.size(), 4);
        for (const QString& name : names) {
            EXPECT_TRUE(name.startsWith(c.prefix)) << name.toStdString();
            EXPECT_LE(QFile::encodeName(name).size(), 255);
        }
        const QByteArray cue = bytesOf(QDir(folder).filePath(c.prefix + QStringLiteral("A.cue")));
        EXPECT_TRUE(cue.contains((QStringLiteral("TITLE \"") + c.title).toUtf8()));
    }
}

// What is no list file (a device, a FIFO) is refused at once, in one line, with nothing
// written.
TEST(ExportSides, ADeviceOrAFifoForAListIsRefusedAtOnce) {
    const Discs discs;
    const QString fifo = discs.path(QStringLiteral("tuberia.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& list : {QStringLiteral("/dev/zero"), fifo}) {
        SCOPED_TRACE(list.toStdString());
        const QString folder = discs.path(QStringLiteral("caras"));
        QString error;
        EXPECT_EQ(exportTo(list, discs.drives, folder, QStringLiteral("flac"), &error), 2);
        EXPECT_EQ(error, QStringLiteral("grabeta: no se puede abrir esta lista: no es un archivo "
                                        "normal, sino un dispositivo o una tubería que no se "
                                        "puede leer entero."));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

// The program itself, as a user runs it: an export stopped by a limit on file sizes
// (ulimit -f) or by Ctrl+C, SIGTERM or SIGHUP says so in one line, ends with status 2 and
// leaves nothing in the folder.
TEST(ExportSides, TheProgramStoppedByALimitOrASignalLeavesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One disc of one five-minute song: long enough to be stopped half-way.
    const DiscImage disc = DiscImage::audio({75 * 300}, 7);
    const QString cue = disc.write(dir.path(), QStringLiteral("largo"));
    lists::SavedList list;
    const std::vector<cdaudio::TrackInfo> toc = disc.tableOfContents();
    list.discs.push_back({levels::discFingerprint(toc), 1, QStringLiteral("Largo"), {}});
    catalogue::Cancion song;
    song.NumCd = 1;
    song.Pista = 1;
    song.PosicionMs = cdaudio::sectorsToMilliseconds(toc[0].firstSector + cdaudio::PregapSectors);
    song.LongitudMs = cdaudio::sectorsToMilliseconds(toc[0].sectorCount);
    song.Segundos = static_cast<std::int16_t>(song.LongitudMs / 1000);
    list.songs.push_back({song, false});
    list.settings.tape = 4;
    list.settings.minutos = QStringLiteral("12");
    const QString listPath = QDir(dir.path()).filePath(QStringLiteral("lista.json"));
    {
        QFile file(listPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lists::writeList(list));
    }

    struct Case {
        const char* name;
        int signalNumber;  // 0: a limit on file sizes instead
        QString says;
    };
    const Case cases[] = {
        {"ulimit -f", 0,
         QStringLiteral("el archivo es más grande de lo que el sistema deja escribir")},
        {"SIGINT", SIGINT, QStringLiteral("la exportación se ha interrumpido")},
        {"SIGTERM", SIGTERM, QStringLiteral("la exportación se ha interrumpido")},
        {"SIGHUP", SIGHUP, QStringLiteral("la exportación se ha interrumpido")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QDir(dir.path()).filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        QProcess program;
        program.setProgram(QStringLiteral(GRABETA_PROGRAM));
        program.setArguments({QStringLiteral("--export-sides"), listPath, folder,
                              QStringLiteral("--format"), QStringLiteral("wav"),
                              QStringLiteral("--drive"), cue});
        if (c.signalNumber == 0) {
            program.setChildProcessModifier([] {
                const rlimit limit{1 << 20, 1 << 20};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
        }
        program.start();
        ASSERT_TRUE(program.waitForStarted());
        if (c.signalNumber != 0) {
            // Once the side's file is being written, hidden.
            bool writing = false;
            for (int i = 0; i < 20000 && !writing && program.state() == QProcess::Running; ++i) {
                writing = !QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty();
                if (!writing) QThread::usleep(500);
            }
            ASSERT_TRUE(writing) << "the export ended before it could be stopped";
            ::kill(pid_t(program.processId()), c.signalNumber);
        }
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 2);
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        QStringList lines = err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.removeIf(
            [](const QString& l) { return l.startsWith(QLatin1String("QStandardPaths")); });
        ASSERT_EQ(lines.size(), 1) << err.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("grabeta: "))) << err.toStdString();
        EXPECT_TRUE(lines[0].contains(c.says)) << err.toStdString();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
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
        list.discs.push_back({levels::discFingerprint(toc), c.songs, QStringLiteral("Álbum"), {}});
        tape::addDiscSongs(list, toc, 1);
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
