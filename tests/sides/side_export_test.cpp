// The sides as audio files: what each file holds, frame for frame, against what the
// engine plays for the same plan (each song's range as the device converts it, the
// silences counted in frames), the cue sheet that makes a side a disc again, and the
// cases where nothing may be left that looks finished.
#include "sides/side_export.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <map>
#include <memory>

#include "backends/device_factory.h"
#include "base/whole_file.h"
#include "cdaudio/disc_changer.h"
#include "doubles/cdaudio_support.h"
#include "engine/gain_stage.h"
#include "levels/level_analysis.h"
#include "recording/side_program.h"
#include "sides/changer_discs.h"
#include "support/full_disk.h"

namespace {

using Samples = std::vector<std::int16_t>;
using cdaudio::SyntheticDisc;
using sides::ExportOutcome;
using sides::Format;

// Four short tracks: a plan of three on side A (one of them trimmed) and one on side B.
std::unique_ptr<SyntheticDisc> shortDisc(int number = 1) {
    return std::make_unique<SyntheticDisc>(QStringLiteral("Disco %1").arg(number), number,
                                           SyntheticDisc::audioTracks({160, 226, 301, 150}));
}

Samples readSound(const QString& path, SF_INFO* info) {
    SF_INFO local{};
    SF_INFO& i = info ? *info : local;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &i);
    if (!file) return {};
    Samples samples(std::size_t(i.frames) * std::size_t(i.channels));
    sf_readf_short(file, samples.data(), i.frames);
    sf_close(file);
    return samples;
}

// Every file of a folder, the hidden ones too: a temporary file left behind counts.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

class SideExport : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.filePath(QStringLiteral("caras"));
        ASSERT_TRUE(QDir().mkpath(folder_));
    }

    // Every track of the disc a song, imported as the import does it, with one song
    // trimmed off the sector grid.
    void addDisc(std::unique_ptr<cdaudio::DiscSource> disc) {
        const std::vector<cdaudio::TrackInfo> toc = disc->tableOfContents();
        changer_->add(std::move(disc));
        state_.NumCds += 1;
        state_.DuracionCd(state_.NumCds) = levels::discFingerprint(toc);
        for (std::size_t t = 0; t < toc.size(); ++t) {
            state_.NumCanciones += 1;
            catalogue::Cancion& song = state_.Canciones(state_.NumCanciones);
            song.NumCd = state_.NumCds;
            song.Pista = static_cast<std::int16_t>(t + 1);
            song.PosicionMs =
                cdaudio::sectorsToMilliseconds(toc[t].firstSector + cdaudio::PregapSectors);
            song.LongitudMs = cdaudio::sectorsToMilliseconds(toc[t].sectorCount);
            song.Segundos = static_cast<std::int16_t>(song.LongitudMs / 1000);
            song.title = QStringLiteral("Canción \"%1\"").arg(t + 1);
            song.performer = QStringLiteral("Grupo");
        }
    }

    // Side A: songs 3, 1, 2 (song 2 trimmed by 123 ms at both ends); side B: song 4.
    void plan(double silenceSeconds) {
        catalogue::Cancion& trimmed = state_.Canciones(2);
        trimmed.PosicionMs += 123;
        trimmed.LongitudMs -= 246;
        const std::int16_t order[] = {3, 1, 2, 4};
        for (int k = 0; k < 4; ++k) state_.Orden(k + 1) = order[k];
        state_.NumCaraA = 3;
        catalogue::PlanInputs inputs;
        inputs.silence = silenceSeconds > 0;
        inputs.silenceSeconds = silenceSeconds;
        state_.planInputs = inputs;
    }

    // What the engine plays for a side: each song's frames, as the device converts its
    // From and To, through a gain stage of its own, and the silence before it in frames.
    Samples engineSide(const std::vector<recording::SideSong>& songs) const {
        Samples out;
        for (const recording::SideSong& song : songs) {
            out.insert(out.end(), std::size_t(sides::silenceFrames(song.silenceBeforeMs)) * 2, 0);
            const auto& disc = dynamic_cast<const SyntheticDisc&>(changer_->disc(song.cd - 1));
            const cdaudio::FrameRange range =
                cdaudio::playedFrames(song.fromMs, song.toMs, disc.tracks());
            Samples frames = cdaudio_test::expectedSamples(disc, range.first, range.end);
            engine::GainStage(song.gainDb).process(frames.data(), frames.size() / 2);
            out.insert(out.end(), frames.begin(), frames.end());
        }
        return out;
    }

    ExportOutcome exportAll(Format format, const sides::Progress& progress = {},
                            const recording::GainOf& gains = {}) {
        program_ = recording::sideProgram(state_, gains);
        request_ = {folder_, QStringLiteral("Mi cinta"), format};
        return sides::exportSides(program_, request_, sides::changerDiscs(state_, *changer_),
                                  progress);
    }

    // A list of nothing, and a changer of no discs.
    void reset() {
        state_ = {};
        changer_ = std::make_unique<cdaudio::DiscChanger>();
    }

    QString sidePath(int side, Format format) const {
        return QDir(folder_).filePath(sides::sideBaseName(QStringLiteral("Mi cinta"), side) +
                                      sides::formatSuffix(format));
    }

    QTemporaryDir dir_;
    QString folder_;
    std::unique_ptr<cdaudio::DiscChanger> changer_ = std::make_unique<cdaudio::DiscChanger>();
    catalogue::ProgramState state_;
    recording::SideProgram program_;
    sides::ExportRequest request_;
};

struct SideCase {
    const char* name;
    Format format;
    double silenceSeconds;  // 1.25 s is not a whole number of CD frames' worth of frames
    double gainDb;
};

TEST_F(SideExport, EachSideHoldsWhatTheEnginePlaysWithItsTagsAndCueSheet) {
    const SideCase cases[] = {
        {"flac, 2 s", Format::Flac, 2.0, 0.0},
        {"wav, none", Format::Wav, 0.0, 0.0},
        {"flac, 1.25 s, -4.5 dB", Format::Flac, 1.25, -4.5},
    };
    for (const SideCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        addDisc(shortDisc());
        plan(c.silenceSeconds);
        const ExportOutcome outcome = exportAll(c.format, {}, [&c](int) { return c.gainDb; });
        ASSERT_EQ(outcome.end, ExportOutcome::End::Written) << outcome.error.toStdString();
        for (int side = 1; side <= 2; ++side) {
            const auto& songs = side == 1 ? program_.sideA : program_.sideB;
            SF_INFO info{};
            const Samples written = readSound(sidePath(side, c.format), &info);
            EXPECT_EQ(info.channels, 2);
            EXPECT_EQ(info.samplerate, 44100);
            EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK,
                      c.format == Format::Flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV);
            EXPECT_TRUE(written == engineSide(songs)) << "side " << side;

            const TagLib::FileRef tags(QFile::encodeName(sidePath(side, c.format)).constData());
            ASSERT_FALSE(tags.isNull());
            EXPECT_EQ(QString::fromStdString(tags.tag()->album().to8Bit(true)),
                      QStringLiteral("Mi cinta"));
            EXPECT_EQ(QString::fromStdString(tags.tag()->title().to8Bit(true)),
                      sides::sideName(side));
            EXPECT_TRUE(
                QString::fromStdString(tags.tag()->comment().to8Bit(true))
                    .startsWith(
                        QStringLiteral("1. Canción \"%1\" — Grupo").arg(songs.front().track)));
        }
        // The cue sheets beside the files, and nothing else.
        EXPECT_EQ(filesIn(folder_).size(), 4U);
        QDir(folder_).removeRecursively();
        QDir().mkpath(folder_);
    }
}

// The cue sheet's times: the silence before a song as INDEX 00, the song at INDEX 01,
// both at the nearest CD frame, and the line that keeps those silences out of the tracks; quotes in
// titles cannot be written inside a cue sheet's quotes and become apostrophes, line breaks spaces.
TEST(CueSheet, NamesEverySongWithItsPregap) {
    std::vector<recording::SideSong> songs(2);
    songs[0].title = QStringLiteral("Uno \"dos\"\ntres");
    songs[0].performer = QStringLiteral("Él");
    songs[1].title = QStringLiteral("Otra");
    // 1.25 s of silence is 55125 frames, 93.75 CD frames: it starts a quarter of a CD
    // frame early, the song at the frame nearest its first.
    const std::vector<sides::SongPlace> places = {{0, 0, 44100 * 3},
                                                  {44100 * 3, 44100 * 3 + 55125, 1}};
    const QString cue = QString::fromUtf8(sides::cueSheet(
        QStringLiteral("Cinta - Cara A"), QStringLiteral("Cinta - Cara A.flac"), songs, places));
    EXPECT_EQ(cue, QStringLiteral("REM GRABETA GAPS\n"
                                  "TITLE \"Cinta - Cara A\"\n"
                                  "FILE \"Cinta - Cara A.flac\" WAVE\n"
                                  "  TRACK 01 AUDIO\n"
                                  "    TITLE \"Uno 'dos' tres\"\n"
                                  "    PERFORMER \"Él\"\n"
                                  "    INDEX 01 00:00:00\n"
                                  "  TRACK 02 AUDIO\n"
                                  "    TITLE \"Otra\"\n"
                                  "    INDEX 00 00:03:00\n"
                                  "    INDEX 01 00:04:19\n"));
}

// The export's cue sheet given to --drive is a disc whose tracks are the planned songs,
// each as long as its song (the silences lie between the tracks, in none of them), and
// exported again with the same silence it is the side's file again, to the frame.
TEST_F(SideExport, ACueSheetGivenToDriveIsTheSideAgain) {
    cdaudio_test::ensureCoreApplication();
    addDisc(shortDisc());
    plan(2.0);
    // No trim, and whole seconds of silence: whole sectors throughout, so every length is
    // exact.
    state_.Canciones(2).PosicionMs -= 123;
    state_.Canciones(2).LongitudMs += 246;
    ASSERT_EQ(exportAll(Format::Flac).end, ExportOutcome::End::Written);
    const QString cue = QDir(folder_).filePath(sides::sideBaseName(QStringLiteral("Mi cinta"), 1) +
                                               QStringLiteral(".cue"));
    cdaudio::DeviceRequest request;
    request.drives = {cue};
    request.timeOnlyPlayer = true;
    const cdaudio::DeviceSetup setup = cdaudio::createDevice(request);
    ASSERT_TRUE(setup.device) << setup.error.toStdString();
    cdaudio::DiscSource& disc = setup.device->changer().disc(0);
    const std::vector<cdaudio::TrackInfo> toc = disc.tableOfContents();
    ASSERT_EQ(toc.size(), program_.sideA.size());
    for (std::size_t t = 0; t < toc.size(); ++t) {
        const recording::SideSong& song = program_.sideA[t];
        EXPECT_EQ(cdaudio::sectorsToMilliseconds(toc[t].sectorCount), song.toMs - song.fromMs)
            << "track " << t + 1;
    }
    EXPECT_EQ(disc.texts().tracks.front().title, QStringLiteral("Canción '3'"));

    // Every track a song of its own, with the plan's silence between them.
    catalogue::ProgramState again;
    again.NumCds = 1;
    again.DuracionCd(1) = levels::discFingerprint(toc);
    for (std::size_t t = 0; t < toc.size(); ++t) {
        again.NumCanciones += 1;
        catalogue::Cancion& song = again.Canciones(again.NumCanciones);
        song.NumCd = 1;
        song.Pista = static_cast<std::int16_t>(t + 1);
        song.PosicionMs =
            cdaudio::sectorsToMilliseconds(toc[t].firstSector + cdaudio::PregapSectors);
        song.LongitudMs = cdaudio::sectorsToMilliseconds(toc[t].sectorCount);
        again.Orden(again.NumCanciones) = again.NumCanciones;
    }
    again.NumCaraA = again.NumCanciones;
    again.planInputs = state_.planInputs;
    const QString second = QDir(folder_).filePath(QStringLiteral("otra"));
    ASSERT_TRUE(QDir().mkpath(second));
    const ExportOutcome copy = sides::exportSides(
        recording::sideProgram(again), {second, QStringLiteral("Copia"), Format::Wav},
        sides::changerDiscs(again, setup.device->changer()), {});
    ASSERT_EQ(copy.end, ExportOutcome::End::Written) << copy.error.toStdString();
    const Samples original = readSound(sidePath(1, Format::Flac), nullptr);
    const Samples replayed =
        readSound(QDir(second).filePath(sides::sideBaseName(QStringLiteral("Copia"), 1) +
                                        QStringLiteral(".wav")),
                  nullptr);
    EXPECT_EQ(replayed.size(), original.size());
    EXPECT_TRUE(replayed == original);
}

// Whatever goes wrong, the folder is left as it was, and the user learns what happened.
TEST_F(SideExport, AFailureOrACancelLeavesNothingThatLooksFinished) {
    struct BadCase {
        const char* name;
        std::function<QString()> arrange;  // empty, or why the row is skipped
        sides::Progress progress;
        ExportOutcome::End end;
        QString says;
    };
    std::unique_ptr<support::UnwritableFolder> unwritable;
    std::unique_ptr<support::FullDisk> full;
    const BadCase cases[] = {
        {"a folder that cannot be written",
         [&] {
             unwritable = std::make_unique<support::UnwritableFolder>(folder_);
             return unwritable->skip();
         },
         {},
         ExportOutcome::End::Failed,
         QStringLiteral("no se ha podido escribir «Mi cinta - Cara A.flac»")},
        {"a full disk",
         [&] {
             QString skip;
             full = support::FullDisk::make(support::FullDisk::Way::Tmpfs, folder_, &skip);
             if (full) full->fill();
             return skip;
         },
         {},
         ExportOutcome::End::Failed,
         QStringLiteral("el disco está lleno")},
        // The kernel refusing every byte past a size, for anyone.
        {"a file-size limit",
         [&] {
             QString skip;
             full = support::FullDisk::make(support::FullDisk::Way::SizeLimit, folder_, &skip);
             if (full) full->fill();
             return skip;
         },
         {},
         ExportOutcome::End::Failed,
         QStringLiteral("el archivo es más grande de lo que el sistema deja escribir")},
        {"a disc that fails in the middle of side B",
         [this] {
             reset();
             addDisc(std::make_unique<cdaudio_test::FailingDisc>(
                 3000, QStringLiteral("el disco está rayado")));
             state_.Orden(1) = 1;
             state_.Orden(2) = 2;
             state_.NumCaraA = 1;
             state_.planInputs = catalogue::PlanInputs{};
             return QString();
         },
         {},
         ExportOutcome::End::Failed,
         QStringLiteral(
             "no se ha podido leer la canción Nº 02 del Cd Nº 1 (el disco está rayado)")},
        // At the last moment: side A is whole by then, and must go too.
        {"a cancel as side B ends",
         {},
         [](std::int64_t done, std::int64_t total) { return done < total; },
         ExportOutcome::End::Cancelled,
         QStringLiteral("Has cancelado")},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        addDisc(shortDisc());
        plan(1.0);
        if (c.arrange) {
            if (const QString skip = c.arrange(); !skip.isEmpty()) {
                std::printf("[ skipped  ] %s: %s\n", c.name, qPrintable(skip));
                continue;
            }
        }
        const ExportOutcome outcome = exportAll(Format::Flac, c.progress);
        EXPECT_EQ(outcome.end, c.end);
        const QString message = sides::outcomeMessage(outcome, request_);
        EXPECT_TRUE(message.contains(c.says, Qt::CaseInsensitive)) << message.toStdString();
        EXPECT_EQ(message.count(QStringLiteral("No se han guardado")),
                  c.end == ExportOutcome::End::Failed ? 1 : 0);
        EXPECT_TRUE(outcome.files.isEmpty());
        QStringList left = filesIn(folder_);
        left.removeAll(QStringLiteral("relleno"));  // what fills the full disk
        EXPECT_EQ(left, QStringList()) << left.join(' ').toStdString();
        full.reset();
        unwritable.reset();
    }
}

}  // namespace

namespace {

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

std::map<QString, QByteArray> contentsOf(const QString& folder) {
    std::map<QString, QByteArray> all;
    for (const QString& name : filesIn(folder)) all[name] = bytesOf(QDir(folder).filePath(name));
    return all;
}

}  // namespace

// An export that fails, whenever it fails, leaves the files of the export before (of the
// same names) as they were, byte for byte, and nothing of its own.
TEST_F(SideExport, AFailedExportLeavesTheEarlierOneWhole) {
    addDisc(shortDisc());
    plan(1.0);
    ASSERT_EQ(exportAll(Format::Wav).end, ExportOutcome::End::Written);
    const std::map<QString, QByteArray> before = contentsOf(folder_);
    ASSERT_EQ(before.size(), 4U);
    const QString cueB = QDir(folder_).filePath(QStringLiteral("Mi cinta - Cara B.cue"));

    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> undo;
        sides::Progress progress;
        QString says;
    };
    std::unique_ptr<support::FullDisk> full;
    const Case cases[] = {
        {"side B's cue sheet made read-only",
         [&] { QFile::setPermissions(cueB, QFileDevice::ReadOwner | QFileDevice::ReadUser); },
         [&] { QFile::setPermissions(cueB, QFileDevice::ReadOwner | QFileDevice::WriteOwner); },
         {},
         QStringLiteral("no se puede sustituir «Mi cinta - Cara B.cue»: no tienes permiso")},
        {"a file-size limit",
         [&] {
             QString skip;
             full = support::FullDisk::make(support::FullDisk::Way::SizeLimit, folder_, &skip);
             ASSERT_TRUE(full) << skip.toStdString();
             full->fill();
         },
         [&] { full.reset(); },
         {},
         QStringLiteral("el archivo es más grande de lo que el sistema deja escribir")},
        {"a cancel as side B ends",
         {},
         {},
         [](std::int64_t done, std::int64_t total) { return done < total; },
         QStringLiteral("Has cancelado")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.arrange) c.arrange();
        // Another plan of the same title: other bytes in every file.
        const ExportOutcome outcome = exportAll(Format::Wav, c.progress, [](int) { return -6.0; });
        if (c.undo) c.undo();
        EXPECT_NE(outcome.end, ExportOutcome::End::Written);
        const QString message = sides::outcomeMessage(outcome, request_);
        EXPECT_TRUE(message.contains(c.says, Qt::CaseInsensitive)) << message.toStdString();
        std::map<QString, QByteArray> after = contentsOf(folder_);
        after.erase(QStringLiteral("relleno"));  // what fills the full disk
        EXPECT_TRUE(after == before) << filesIn(folder_).join(' ').toStdString();
    }
}

// A link in the place of a side's file or cue sheet is replaced as a link: the file it
// pointed to, outside the folder, is as it was.
TEST_F(SideExport, ALinkInASidesPlaceIsReplacedNotWrittenThrough) {
    addDisc(shortDisc());
    plan(1.0);
    const QString outside = dir_.filePath(QStringLiteral("importante.txt"));
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no tocar");
    }
    const QString cueA = QDir(folder_).filePath(QStringLiteral("Mi cinta - Cara A.cue"));
    ASSERT_TRUE(QFile::link(outside, cueA));
    ASSERT_TRUE(QFile::link(outside, sidePath(2, Format::Flac)));
    ASSERT_EQ(exportAll(Format::Flac).end, ExportOutcome::End::Written);
    EXPECT_EQ(bytesOf(outside), "no tocar");
    EXPECT_FALSE(QFileInfo(cueA).isSymLink());
    EXPECT_FALSE(QFileInfo(sidePath(2, Format::Flac)).isSymLink());
    EXPECT_TRUE(bytesOf(cueA).contains("FILE \"Mi cinta - Cara A.flac\""));
    EXPECT_EQ(filesIn(folder_).size(), 4U);
}

// Hidden temporaries an export killed before left: the next export into the folder takes
// them away, and leaves every other file alone.
TEST_F(SideExport, AnExportRemovesWhatAKilledOneLeft) {
    addDisc(shortDisc());
    plan(1.0);
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    const QStringList left = {QStringLiteral(".grabeta-%1-00c0ffee.tmp").arg(child),
                              QStringLiteral(".Mi cinta - Cara A.flac.a1b2c3")};
    for (const QString& name : left + QStringList{QStringLiteral(".mio")}) {
        QFile file(QDir(folder_).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1000, 'x'));
    }
    ASSERT_EQ(exportAll(Format::Flac).end, ExportOutcome::End::Written);
    const QStringList now = filesIn(folder_);
    for (const QString& name : left) EXPECT_FALSE(now.contains(name)) << name.toStdString();
    EXPECT_TRUE(now.contains(QStringLiteral(".mio")));
    EXPECT_EQ(now.size(), 5);
}

// A title too long for a file name: the names are cut at the end of a character, under
// 255 bytes, and marked; the tags and the cue sheet's TITLE keep it whole.
TEST_F(SideExport, ATitleTooLongForAFileNameIsCutInTheNamesOnly) {
    addDisc(shortDisc());
    plan(1.0);
    // Five albums of 64–70 characters, joined as the card joins them, with letters of two
    // bytes and one written as a letter and its combining accent.
    QStringList albums;
    for (int i = 0; i < 5; ++i)
        albums << QStringLiteral(
                      "Canciones del Río Grande, volumen %1: éxitos y rarezas de "
                      "siempre")
                          .arg(i + 1) +
                      QStringLiteral("e\u0301");
    const QString title = albums.join(QStringLiteral(" · "));
    ASSERT_GT(title.toUtf8().size(), 255);
    program_ = recording::sideProgram(state_, {});
    request_ = {folder_, title, Format::Flac};
    const ExportOutcome outcome =
        sides::exportSides(program_, request_, sides::changerDiscs(state_, *changer_), {});
    ASSERT_EQ(outcome.end, ExportOutcome::End::Written) << outcome.error.toStdString();
    ASSERT_EQ(outcome.files.size(), 4);
    for (const QString& path : outcome.files) {
        const QString name = QFileInfo(path).fileName();
        SCOPED_TRACE(name.toStdString());
        EXPECT_LE(QFile::encodeName(name).size(), 255);
        EXPECT_TRUE(name.contains(QStringLiteral("… - Cara ")));
        EXPECT_TRUE(title.startsWith(name.left(name.indexOf(QStringLiteral("…")))));
        // No accent cut off its letter.
        EXPECT_NE(name.at(name.indexOf(QStringLiteral("…")) - 1), QChar(0x301));
    }
    const TagLib::FileRef tags(QFile::encodeName(sidePath(1, Format::Flac)).constData());
    EXPECT_TRUE(QFile::exists(QDir(folder_).filePath(sides::sideBaseName(title, 1) + ".flac")));
    const TagLib::FileRef cut(
        QFile::encodeName(QDir(folder_).filePath(sides::sideBaseName(title, 1) + ".flac"))
            .constData());
    ASSERT_FALSE(cut.isNull());
    EXPECT_EQ(QString::fromStdString(cut.tag()->album().to8Bit(true)), title);
    const QByteArray cue =
        bytesOf(QDir(folder_).filePath(sides::sideBaseName(title, 1) + QStringLiteral(".cue")));
    EXPECT_TRUE(cue.contains(QStringLiteral("TITLE \"%1 - Cara A\"").arg(title).toUtf8()));
}

// Sides no cue sheet can describe are refused before anything is written, saying why in
// plain words.
TEST_F(SideExport, SidesACueSheetCannotDescribeAreRefusedSayingWhy) {
    recording::SideSong song;
    song.cd = 1;
    song.track = 3;
    song.fromMs = 2000;
    song.toMs = 12000;
    recording::SideProgram many;
    many.sideA.assign(100, song);
    recording::SideProgram empty;
    empty.sideA = {song};
    empty.sideA.front().toMs = empty.sideA.front().fromMs;
    const QString file = dir_.filePath(QStringLiteral("un-archivo"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const struct {
        const char* name;
        recording::SideProgram program;
        QString folder;
        QString says;
    } cases[] = {
        {"100 songs", many, folder_,
         QStringLiteral("No se han guardado las caras. La cara A tiene 100 canciones, y la hoja "
                        ".cue que acompaña a cada cara solo puede nombrar 99 pistas")},
        {"a song of no length", empty, folder_,
         QStringLiteral("No se han guardado las caras. La canción Nº 03 del Cd Nº 1 no dura "
                        "nada")},
        {"a file for a folder", empty, file,
         QStringLiteral("No se han guardado las caras. «%1» es un archivo, no una carpeta.")
             .arg(file)},
        {"no folder", empty, dir_.filePath(QStringLiteral("no")),
         QStringLiteral("No se han guardado las caras. La carpeta «%1» no existe.")
             .arg(dir_.filePath(QStringLiteral("no")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sides::ExportRequest request{c.folder, QStringLiteral("Mi cinta"), Format::Flac};
        const ExportOutcome outcome = sides::exportSides(c.program, request,
                                                         [](int, base::Failure*) {
                                                             ADD_FAILURE() << "no disc is read";
                                                             return sides::DiscFound{};
                                                         },
                                                         {});
        EXPECT_EQ(outcome.end, ExportOutcome::End::Failed);
        const QString message = sides::outcomeMessage(outcome, request);
        EXPECT_TRUE(message.startsWith(c.says)) << message.toStdString();
        EXPECT_EQ(filesIn(folder_), QStringList());
    }
}

// Stopped by a signal in the middle of side B, with side A and its cue sheet whole under
// their temporary names: every temporary goes, the files of the export before stay as
// they were, and one line says so, with status 2.
TEST_F(SideExport, ASignalInTheMiddleRemovesEveryTemporary) {
    addDisc(shortDisc());
    plan(1.0);
    ASSERT_EQ(exportAll(Format::Wav).end, ExportOutcome::End::Written);
    const std::map<QString, QByteArray> before = contentsOf(folder_);
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        EXPECT_EXIT(
            {
                const files::InterruptGuard guard(QStringLiteral("grabeta: interrumpida."),
                                                  QStringLiteral("grabeta: ya guardada."));
                exportAll(
                    Format::Wav,
                    [this, &before, signalNumber](std::int64_t done, std::int64_t total) {
                        if (done <= total * 9 / 10) return true;
                        // Side A's file and cue sheet, and side B's file, all hidden.
                        if (filesIn(folder_).size() < int(before.size()) + 3) ::_exit(7);
                        ::raise(signalNumber);
                        return true;
                    },
                    [](int) { return -6.0; });
                ::_exit(0);
            },
            ::testing::ExitedWithCode(2), "^grabeta: interrumpida.\n$");
        EXPECT_TRUE(contentsOf(folder_) == before) << filesIn(folder_).join(' ').toStdString();
    }
}

// A reader's sentence quoted in brackets at the end of the reason keeps one full stop, the
// box's, not two.
TEST(OutcomeMessage, ASentenceInBracketsAtTheEndEndsOnce) {
    const ExportOutcome outcome{
        ExportOutcome::End::Failed,
        QStringLiteral("no se ha podido leer la canción Nº 02 del Cd Nº 1 (El archivo «a.flac» "
                       "ha cambiado o ya no se puede leer.)"),
        {}};
    const QString message = sides::outcomeMessage(outcome, {});
    EXPECT_TRUE(message.startsWith(QStringLiteral(
        "No se han guardado las caras. No se ha podido leer la canción Nº 02 del Cd Nº 1 (El "
        "archivo «a.flac» ha cambiado o ya no se puede leer).\n")))
        << message.toStdString();
}
