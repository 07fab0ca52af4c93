// The sides as audio files: what each file holds, frame for frame, against what the
// engine plays for the same plan (each song's range as the device converts it, the
// silences counted in frames), the cue sheet that makes a side a disc again, and the
// cases where nothing may be left that looks finished.
#include "sides/side_export.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <memory>

#include "backends/device_factory.h"
#include "cdaudio/disc_changer.h"
#include "engine/gain_stage.h"
#include "doubles/cdaudio_support.h"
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
