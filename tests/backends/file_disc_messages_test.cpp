// What the file discs say when an input is wrong: the right reason, in our words, and
// nothing from the libraries underneath on the terminal.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cstdio>

#include "backends/audio_decoder.h"
#include "backends/backends_support.h"
#include "backends/file_disc.h"

namespace cdaudio {
namespace {

using testing::writeBytes;
using testing::writeText;

// Whatever the code writes to standard error while it runs, by file descriptor, so that
// a library's fprintf is caught as well as ours.
class StderrCapture {
  public:
    // finish() must be called once for each capture, since it alone puts standard error back. The
    // temporary file has to be open before its handle is used, and the flush sends text already
    // buffered to the real stream, so it is not taken for output of the code under test.
    StderrCapture() {
        file_.open();
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        dup2(file_.handle(), STDERR_FILENO);
    }
    // Flushing first pushes buffered text into the temporary file while standard error still
    // points there; then the saved descriptor goes back. The text is read through a second QFile
    // because the redirected descriptor shares its offset with file_, which the writes have moved
    // to the end, while a new open starts at zero.
    QByteArray finish() {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        QFile read(file_.fileName());
        read.open(QIODevice::ReadOnly);
        return read.readAll();
    }

  private:
    QTemporaryFile file_;
    int saved_ = -1;
};

// Track t starts at minute t - 1, so tracks(100) ends with TRACK 100 at 99:00:00. The width of 2
// pads and does not cut, so the times stay well formed and the number of tracks is the fault to
// report.
QByteArray tracks(int count) {
    QByteArray sheet = "FILE \"a.flac\" WAVE\n";
    for (int t = 1; t <= count; ++t)
        sheet += QStringLiteral("  TRACK %1 AUDIO\n    INDEX 01 %2:00:00\n")
                     .arg(t, 2, 10, QLatin1Char('0'))
                     .arg(t - 1, 2, 10, QLatin1Char('0'))
                     .toUtf8();
    return sheet;
}

TEST(FileDiscMessages, BadSheetsAreRefusedForTheRightReasonInSilence) {
    QByteArray garbage;
    // Since 7919 is odd, the bytes run through all 256 values before repeating: 0, 239, 222 and so
    // on. The first one is already a NUL, which the QByteArray keeps.
    for (int i = 0; i < 4000; ++i) garbage += char((i * 7919) % 256);
    struct Case {
        const char* what;
        QByteArray sheet;
        const char* reason;
    };
    const Case cases[] = {
        {"binary garbage", garbage, "archivo binario"},
        {"a time that is no mm:ss:ff",
         "FILE \"a.flac\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n"
         "  INDEX 01 00:99:99\n",
         "el tiempo «00:99:99», que no es válido"},
        {"frames past 74", "FILE \"a.flac\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:01:75\n",
         "«00:01:75»"},
        {"100 tracks", tracks(100), "más de 99 pistas"},
        {"a line of no cue sheet", "FILE \"a.flac\" WAVE\n TRACK 01 AUDIO\n  INDX 01 00:00:00\n",
         "La línea 3 de la hoja «mala.cue» no es de una hoja CUE: «INDX 01 00:00:00»"},
        {"plain text", "hola, esto no es una hoja\n", "La línea 1"},
        {"a track with no start", "FILE \"a.flac\" WAVE\n TRACK 01 AUDIO\n TITLE \"x\"\n",
         "no tiene INDEX 01"},
        {"a track before any file", "TRACK 01 AUDIO\n INDEX 01 00:00:00\n",
         "no dice en qué archivo está la pista 1"},
        {"an unknown track type", "FILE \"a.flac\" WAVE\n TRACK 01 CDG\n INDEX 01 00:00:00\n",
         "«CDG»"},
        {"two files for one track",
         "FILE \"a.flac\" WAVE\nFILE \"b.flac\" WAVE\n TRACK 01 AUDIO\n INDEX 01 00:00:00\n",
         "solo puede nombrar uno"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(testing::writeSound(dir.filePath(QStringLiteral("a.flac")),
                                    SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2,
                                    testing::testSamples(10 * 588, 2, 1)));
    const QString sheet = dir.filePath(QStringLiteral("mala.cue"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeBytes(sheet, c.sheet));
        QString error;
        StderrCapture capture;
        const std::unique_ptr<DiscSource> disc = openFileDisc(sheet, &error);
        const QByteArray printed = capture.finish();
        EXPECT_EQ(disc, nullptr);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        EXPECT_TRUE(printed.isEmpty()) << printed.left(200).toStdString();
    }
}

// A good sheet written as people write them, with everything libcue would complain
// about in lines the disc does not need: read, and not a word printed.
TEST(FileDiscMessages, LinesTheDiscDoesNotNeedAreReadInSilence) {
    QTemporaryDir dir;
    ASSERT_TRUE(testing::writeSound(dir.filePath(QStringLiteral("a.flac")),
                                    SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2,
                                    testing::testSamples(300 * 588, 2, 1)));
    const QString sheet = dir.filePath(QStringLiteral("buena.cue"));
    // Track 2 starts at 2 s, sector 150 of 300, so both tracks have sound in the file. Commands in
    // lower case, a file name without quotes and escaped quotes inside a title must be accepted,
    // and PREGAP must not add a track to the two expected below.
    ASSERT_TRUE(writeText(sheet,
                          "REM GENRE Rock and Roll\n"
                          "REM COMMENT DATE of the rip: today\n"
                          "SONGWRITER Nadie Conocido\n"
                          "title \"Título \\\"raro\\\"\"\n"
                          "file a.flac wave\n"
                          "  track 01 audio\n"
                          "    FLAGS DCP PRE\n"
                          "    INDEX 01 00:00:00\n"
                          "  TRACK 02 AUDIO\n"
                          "    PREGAP 00:00:10\n"
                          "    INDEX 01 00:02:00\n"));
    QString error;
    StderrCapture capture;
    std::unique_ptr<DiscSource> disc = openFileDisc(sheet, &error);
    const QByteArray printed = capture.finish();
    ASSERT_NE(disc, nullptr) << error.toStdString();
    EXPECT_EQ(disc->tableOfContents().size(), 2u);
    EXPECT_TRUE(printed.isEmpty()) << printed.left(200).toStdString();
}

// A damaged or unreadable sound file: our reason, never libsndfile's English.
TEST(FileDiscMessages, FileFaultsAreToldInOurWords) {
    QTemporaryDir dir;
    const QString flac = dir.filePath(QStringLiteral("roto.flac"));
    ASSERT_TRUE(testing::writeSound(flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2,
                                    testing::testSamples(400 * 588, 2, 1)));
    QFile file(flac);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // A FLAC file begins with a 4-byte marker, a 4-byte block header and 34 bytes of STREAMINFO,
    // 42 in all. Writing from byte 40 spoils the end of that block and what follows it, and the
    // open itself is expected to refuse the file.
    ASSERT_TRUE(file.seek(40));
    file.write(QByteArray(4000, '\x5A'));
    // Closing flushes the damage to disk before the copy below is taken.
    file.close();
    const QString locked = dir.filePath(QStringLiteral("cerrado.flac"));
    ASSERT_TRUE(QFile::copy(flac, locked));
    // The copy is damaged too, but with write permission alone it cannot be read, so the
    // permission has to be the reason told.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    const QString url = dir.filePath(QStringLiteral("radio.m3u"));
    ASSERT_TRUE(writeText(url, "#EXTM3U\nhttps://radio.example/stream.mp3\n"));
    const QString text = dir.filePath(QStringLiteral("nota.wav"));
    ASSERT_TRUE(writeText(text, "esto no es sonido"));

    struct Case {
        QString path;
        const char* reason;
    };
    const bool root = geteuid() == 0;  // root reads whatever the permissions say
    std::vector<Case> cases = {
        {flac, "está dañado o incompleto"},
        {dir.filePath(QStringLiteral("no-esta.flac")), "No existe el archivo «no-esta.flac»"},
        {url, "es una dirección de internet"},
        {text, "no es un archivo de sonido"},
    };
    if (!root) cases.push_back({locked, "No tienes permiso para leer el archivo «cerrado.flac»"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString error;
        StderrCapture capture;
        const std::unique_ptr<DiscSource> disc = openFileDisc(c.path, &error);
        const QByteArray printed = capture.finish();
        EXPECT_EQ(disc, nullptr);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        // Text passed on from a library would be likely to show as the word Error or an opening
        // bracket. The comparison is case-sensitive.
        EXPECT_FALSE(error.contains(QStringLiteral("Error"))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("("))) << error.toStdString();
        EXPECT_TRUE(printed.isEmpty()) << printed.left(200).toStdString();
    }
}

// libmpg123, under libsndfile, reports every bad frame of an MP3 on standard error
// unless told not to: a damaged MP3 opened and read whole prints nothing.
TEST(FileDiscMessages, ADamagedMp3IsReadInSilence) {
    QTemporaryDir dir;
    const QString mp3 = dir.filePath(QStringLiteral("roto.mp3"));
    ASSERT_TRUE(testing::writeSound(mp3, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2,
                                    testing::testSamples(44100 * 4, 2, 1)));
    QFile file(mp3);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(file.size() / 3));
    // The blank run goes from one third to seven twelfths of the file (1/3 + 1/4), leaving sound
    // on both sides of it.
    file.write(QByteArray(int(file.size() / 4), '\x00'));
    file.close();
    QString error;
    StderrCapture capture;
    // Both outcomes are allowed: the decoder may skip the gap or the read may fail, so the result
    // is not checked. The disc is destroyed at the end of this statement, before finish(), so
    // anything printed while closing is caught too.
    if (std::unique_ptr<DiscSource> disc = openFileDisc(mp3, &error))
        testing::readWholeDisc(*disc, &error);
    const QByteArray printed = capture.finish();
    EXPECT_TRUE(printed.isEmpty()) << printed.left(300).toStdString();
    if (!error.isEmpty()) {
        EXPECT_TRUE(error.contains(QStringLiteral("«roto.mp3»"))) << error.toStdString();
    }
}

TEST(FileDiscMessages, TitlesFromFileNames) {
    // A leading number goes when a separator follows it: a dash, a dot, a space or an underscore,
    // with 1-03 dropped whole. 2Pac keeps its digit because no separator follows, and 07 stays
    // because nothing else would be left. Underscores turn into spaces.
    const std::pair<const char*, const char*> names[] = {
        {"01 - Intro.flac", "Intro"},
        {"02. La noche.wav", "La noche"},
        {"1-03 Otra más.mp3", "Otra más"},
        {"04_sin_espacios.ogg", "sin espacios"},
        {"05 Cinco.flac", "Cinco"},
        {"Sin número.flac", "Sin número"},
        {"2Pac.flac", "2Pac"},
        {"07.flac", "07"},
    };
    for (const auto& [name, title] : names)
        EXPECT_EQ(titleFromFileName(QStringLiteral("/x/") + QString::fromUtf8(name)),
                  QString::fromUtf8(title))
            << name;
}

TEST(FileDiscMessages, AFolderWithSheetsSaysWhichToChooseAndWhatNoSheetNames) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("Rip"));
    const QString rip = dir.filePath(QStringLiteral("Rip"));
    ASSERT_TRUE(testing::writeSound(rip + QStringLiteral("/Album.flac"),
                                    SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2,
                                    testing::testSamples(100 * 588, 2, 1)));
    ASSERT_TRUE(testing::writeSound(rip + QStringLiteral("/extra.flac"),
                                    SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2,
                                    testing::testSamples(10 * 588, 2, 2)));
    const QByteArray sheet = "FILE \"Album.flac\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n";
    ASSERT_TRUE(writeText(rip + QStringLiteral("/Album.cue"), sheet));
    QString error;
    // The sheet names a file that exists, but extra.flac would be left out of the disc, so the
    // folder is refused and the message names both.
    EXPECT_EQ(openFileDisc(rip, &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("«Album.cue», que no nombra «extra.flac»")))
        << error.toStdString();

    // A second sheet with the same text changes the reason: now there are two to choose from, and
    // extra.flac is still reported because neither names it.
    ASSERT_TRUE(writeText(rip + QStringLiteral("/Otra.cue"), sheet));
    EXPECT_EQ(openFileDisc(rip, &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("varias hojas CUE: «Album.cue», «Otra.cue»")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Ninguna hoja nombra el archivo «extra.flac»")))
        << error.toStdString();
}

}  // namespace
}  // namespace cdaudio
