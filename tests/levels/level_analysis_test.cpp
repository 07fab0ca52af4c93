// The analysis of a list's songs: which disc each is read from, over which frames, the
// cache that spares a second reading, and nothing kept from an analysis that did not end.
#include "levels/level_analysis.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <limits>

#include "cdaudio/disc_changer.h"
#include "doubles/tone_disc.h"
#include "levels/gains.h"
#include "levels/level_cache.h"

namespace {

using doubles::ToneDisc;
using doubles::ToneTrack;
using levels::AnalysisOutcome;

constexpr std::int32_t Sectors = 75 * 6;  // six seconds a track

// A list of every track of the given discs, imported as the import does it.
struct ListOf {
    catalogue::ProgramState state;

    void addDisc(ToneDisc& disc) {
        const auto toc = disc.tableOfContents();
        state.NumCds += 1;
        state.DuracionCd(state.NumCds) = levels::discFingerprint(toc);
        for (std::size_t t = 0; t < toc.size(); ++t) {
            state.NumCanciones += 1;
            catalogue::Cancion& song = state.Canciones(state.NumCanciones);
            song.NumCd = state.NumCds;
            song.Pista = static_cast<std::int16_t>(t + 1);
            song.PosicionMs =
                cdaudio::sectorsToMilliseconds(toc[t].firstSector + cdaudio::PregapSectors);
            song.LongitudMs = cdaudio::sectorsToMilliseconds(toc[t].sectorCount);
            song.Segundos = static_cast<std::int16_t>(song.LongitudMs / 1000);
        }
    }
};

class Analysis : public testing::Test {
  protected:
    Analysis() : cache(QDir(dir.path()).filePath(QStringLiteral("volumen"))) {}

    // Two loose discs 10 LU apart.
    void loadTwoDiscs() {
        auto loud = std::make_unique<ToneDisc>(
            std::vector<ToneTrack>{{Sectors, -12.0}, {Sectors, -14.0, 1000.0, 90.0}},
            QStringLiteral("Alto"));
        auto quiet = std::make_unique<ToneDisc>(
            std::vector<ToneTrack>{
                {Sectors, -22.0}, {Sectors, -24.0, 1000.0, 30.0}, {Sectors, -23.0}},
            QStringLiteral("Bajo"));
        first = loud.get();
        second = quiet.get();
        changer.add(std::move(loud));
        changer.add(std::move(quiet));
        list.addDisc(*first);
        list.addDisc(*second);
    }

    AnalysisOutcome run(int threads, std::optional<std::int32_t> failAt = std::nullopt,
                        bool cancelAtOnce = false) {
        levels::AnalysisPlan plan = levels::planAnalysis(list.state, changer);
        if (failAt) second->failAt(*failAt);
        levels::LevelAnalysis analysis(std::move(plan.jobs), cache, threads);
        analysis.start();
        if (cancelAtOnce) analysis.cancel();
        return analysis.finish();
    }

    QTemporaryDir dir;
    levels::LevelCache cache;
    cdaudio::DiscChanger changer;
    ToneDisc* first = nullptr;
    ToneDisc* second = nullptr;
    ListOf list;
};

TEST_F(Analysis, MeasuresEverySongOnItsOwnDisc) {
    loadTwoDiscs();
    const AnalysisOutcome outcome = run(2);
    ASSERT_EQ(outcome.end, AnalysisOutcome::End::Measured) << outcome.error.toStdString();
    ASSERT_EQ(outcome.levels.size(), 5U);
    const double expected[] = {-12.0, -14.0, -22.0, -24.0, -23.0};
    for (int song = 1; song <= 5; ++song) {
        EXPECT_NEAR(outcome.levels.at(song).loudnessLufs, expected[song - 1], 0.1) << song;
        EXPECT_NEAR(outcome.levels.at(song).samplePeakDbfs, expected[song - 1], 0.01) << song;
    }
    // Each song read once, over its own sectors only, and one song at a time on discs
    // whose reads should not jump (drives, images).
    EXPECT_EQ(first->sectorsRead(), 2 * Sectors);
    EXPECT_EQ(second->sectorsRead(), 3 * Sectors);
    EXPECT_EQ(first->mostAtOnce(), 1);
    EXPECT_EQ(second->mostAtOnce(), 1);
}

// Songs of files are measured side by side; the figures are those of one thread.
TEST_F(Analysis, OneThreadAndManyGiveTheSameFigures) {
    loadTwoDiscs();
    first->setInterleaves(true);
    second->setInterleaves(true);
    const AnalysisOutcome many = run(4);
    QDir(cache.folder()).removeRecursively();
    const AnalysisOutcome one = run(1);
    ASSERT_EQ(one.end, AnalysisOutcome::End::Measured);
    EXPECT_EQ(one.levels, many.levels);
}

TEST_F(Analysis, ASecondAnalysisReadsNothing) {
    loadTwoDiscs();
    ASSERT_EQ(run(2).end, AnalysisOutcome::End::Measured);
    const int reads = first->reads() + second->reads();
    const AnalysisOutcome again = run(2);
    ASSERT_EQ(again.end, AnalysisOutcome::End::Measured);
    EXPECT_EQ(first->reads() + second->reads(), reads);
    EXPECT_EQ(again.fromCache, 5);
    const AnalysisOutcome fresh = [&] {
        levels::LevelCache other(QDir(dir.path()).filePath(QStringLiteral("otra")));
        levels::LevelAnalysis analysis(levels::planAnalysis(list.state, changer).jobs, other, 2);
        analysis.start();
        return analysis.finish();
    }();
    EXPECT_EQ(again.levels, fresh.levels);
}

// The cache knows a disc by its whole table: another disc of the same total length (what
// the disc check goes by) and a trimmed song are measured anew.
TEST_F(Analysis, TheCacheTellsDiscsOfOneLengthAndTrimsApart) {
    loadTwoDiscs();
    ASSERT_EQ(run(1).end, AnalysisOutcome::End::Measured);
    auto twin = std::make_unique<ToneDisc>(
        std::vector<ToneTrack>{{Sectors + 75, -30.0}, {Sectors - 75, -30.0}});
    ToneDisc* twinDisc = twin.get();
    ASSERT_EQ(levels::discFingerprint(twinDisc->tableOfContents()),
              levels::discFingerprint(first->tableOfContents()));
    ASSERT_NE(twinDisc->cacheIdentity(), first->cacheIdentity());

    cdaudio::DiscChanger other;
    other.add(std::move(twin));
    ListOf twinList;
    twinList.addDisc(*twinDisc);
    twinList.state.Canciones(2).PosicionMs += 1000;  // a trim of song 2's first second
    twinList.state.Canciones(2).LongitudMs -= 1000;
    levels::LevelAnalysis analysis(levels::planAnalysis(twinList.state, other).jobs, cache, 1);
    analysis.start();
    const AnalysisOutcome outcome = analysis.finish();
    ASSERT_EQ(outcome.end, AnalysisOutcome::End::Measured);
    EXPECT_EQ(outcome.fromCache, 0);
    EXPECT_NEAR(outcome.levels.at(1).loudnessLufs, -30.0, 0.1);
    // The trimmed song is read over its exact frames: one second less.
    EXPECT_EQ(twinDisc->sectorsRead(), (Sectors + 75) + (Sectors - 75 - 75));
}

// A damaged cache file is no cache: the songs are read again and the file written whole
// again. A cache that cannot be written costs only the next analysis its time.
TEST_F(Analysis, ADamagedOrUnwritableCacheOnlyCostsTime) {
    loadTwoDiscs();
    ASSERT_EQ(run(1).end, AnalysisOutcome::End::Measured);
    const QStringList files = QDir(cache.folder()).entryList({QStringLiteral("*.json")});
    ASSERT_EQ(files.size(), 2);
    for (const QString& name : files) {
        QFile file(QDir(cache.folder()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"version\": 1, \"songs\": [");
    }
    const int reads = first->reads() + second->reads();
    const AnalysisOutcome again = run(2);
    ASSERT_EQ(again.end, AnalysisOutcome::End::Measured);
    EXPECT_EQ(again.fromCache, 0);
    EXPECT_GT(first->reads() + second->reads(), reads);
    EXPECT_EQ(run(2).fromCache, 5);

    QFile blocker(QDir(dir.path()).filePath(QStringLiteral("no-es-carpeta")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const levels::LevelCache unwritable(
        QDir(blocker.fileName()).filePath(QStringLiteral("volumen")));
    levels::LevelAnalysis analysis(levels::planAnalysis(list.state, changer).jobs, unwritable, 2);
    analysis.start();
    const AnalysisOutcome outcome = analysis.finish();
    EXPECT_EQ(outcome.end, AnalysisOutcome::End::Measured);
    EXPECT_EQ(outcome.levels.size(), 5U);
    EXPECT_FALSE(outcome.error.isEmpty());
}

TEST_F(Analysis, AFailedReadNamesTheSongAndKeepsNothing) {
    loadTwoDiscs();
    const AnalysisOutcome outcome = run(2, Sectors + 10);  // inside track 2 of the second disc
    EXPECT_EQ(outcome.end, AnalysisOutcome::End::Failed);
    EXPECT_EQ(outcome.failedSong, QStringLiteral("la canción Nº 02 del CD Nº 2"));
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_TRUE(outcome.levels.empty());
    EXPECT_FALSE(QDir(cache.folder()).exists());
}

TEST_F(Analysis, ACancelledAnalysisKeepsNothing) {
    loadTwoDiscs();
    const AnalysisOutcome outcome = run(2, std::nullopt, true);
    EXPECT_EQ(outcome.end, AnalysisOutcome::End::Cancelled);
    EXPECT_TRUE(outcome.levels.empty());
    EXPECT_FALSE(QDir(cache.folder()).exists());
}

// Discs of one total length, told apart by where their tracks lie and then by which is
// still free: each CD number gets its own disc.
TEST_F(Analysis, DiscsOfOneLengthGoToTheirOwnCdNumbers) {
    auto a =
        std::make_unique<ToneDisc>(std::vector<ToneTrack>{{Sectors, -10.0}, {Sectors * 2, -10.0}});
    auto b =
        std::make_unique<ToneDisc>(std::vector<ToneTrack>{{Sectors * 2, -20.0}, {Sectors, -20.0}});
    auto c =
        std::make_unique<ToneDisc>(std::vector<ToneTrack>{{Sectors * 2, -30.0}, {Sectors, -30.0}});
    ListOf same;
    same.addDisc(*b);
    same.addDisc(*c);
    same.addDisc(*a);
    cdaudio::DiscChanger loose;
    for (auto* disc : {&a, &b, &c}) loose.add(std::move(*disc));
    const levels::AnalysisPlan plan = levels::planAnalysis(same.state, loose);
    ASSERT_EQ(plan.jobs.size(), 6U);
    EXPECT_TRUE(plan.missingCds.empty());
    std::map<int, cdaudio::DiscSource*> discOfCd;
    for (const levels::SongJob& job : plan.jobs)
        discOfCd[same.state.Canciones(job.song).NumCd] = job.disc;
    EXPECT_EQ(discOfCd.at(1), &loose.disc(1));
    EXPECT_EQ(discOfCd.at(2), &loose.disc(2));
    EXPECT_EQ(discOfCd.at(3), &loose.disc(0));
}

// A drive counts only for the disc in it, and its songs are read one at a time however
// many threads there are; a CD whose disc cannot be read is named.
TEST_F(Analysis, ADriveGivesOnlyTheDiscItHoldsSongBySong) {
    auto inDrive = std::make_unique<ToneDisc>(
        std::vector<ToneTrack>{{Sectors, -20.0}, {Sectors, -21.0}, {Sectors, -22.0}});
    ToneDisc* drivesDisc = inDrive.get();
    auto absent = std::make_unique<ToneDisc>(std::vector<ToneTrack>{{Sectors * 2, -20.0}});
    ListOf drive;
    drive.addDisc(*inDrive);
    drive.addDisc(*absent);
    cdaudio::DiscChanger one;
    one.add(std::move(inDrive), cdaudio::DiscChanger::Kind::Drive);
    one.insert(0);
    levels::AnalysisPlan plan = levels::planAnalysis(drive.state, one);
    ASSERT_EQ(plan.jobs.size(), 3U);
    EXPECT_EQ(plan.jobs[2].song, 3);
    EXPECT_EQ(plan.missingCds, std::vector<int>{2});
    levels::LevelAnalysis analysis(std::move(plan.jobs), cache, 4);
    analysis.start();
    EXPECT_EQ(analysis.finish().levels.size(), 3U);
    EXPECT_EQ(drivesDisc->mostAtOnce(), 1);
}

struct GainCase {
    std::vector<levels::SongLevel> songs;
    double target;
    double cut;
    double boost;
};

class Gains : public testing::TestWithParam<GainCase> {};

TEST_P(Gains, TargetIsTheHighestThatKeepsEveryPeakUnderTheCeiling) {
    const GainCase& c = GetParam();
    std::map<int, levels::SongLevel> songs;
    for (std::size_t i = 0; i < c.songs.size(); ++i) songs[static_cast<int>(i) + 1] = c.songs[i];
    const levels::GainPlan plan = levels::planGains(songs, levels::PeakCeilingDbtp);
    ASSERT_TRUE(plan.any);
    EXPECT_NEAR(plan.targetLufs, c.target, 1e-9);
    EXPECT_DOUBLE_EQ(plan.largestCutDb, c.cut);
    EXPECT_DOUBLE_EQ(plan.largestBoostDb, c.boost);
    EXPECT_LE(levels::highestPeakDbtp(songs, &plan), levels::PeakCeilingDbtp + 1e-9);
    for (const auto& [song, level] : songs) {
        if (level.silent())
            EXPECT_EQ(plan.gainDb.at(song), 0.0);
        else
            EXPECT_NEAR(level.loudnessLufs + plan.gainDb.at(song), c.target, 0.01);
    }
}

constexpr double Silence = -INFINITY;
INSTANTIATE_TEST_SUITE_P(
    Tapes, Gains,
    testing::Values(
        // A loud modern master and a quiet old one: the loud one's peak sets the target.
        GainCase{{{-9.0, -0.1, -0.1}, {-19.0, -12.0, -12.0}}, -9.9, -0.9, 9.1},
        // The quiet one's peak is the limit: everything is cut to it.
        GainCase{{{-14.0, -4.0, -4.0}, {-20.0, -0.5, -0.5}}, -20.5, -6.5, 0.0},
        // One song alone keeps its loudness but for its peak's margin; a silent song stays.
        GainCase{{{-16.0, -3.0, -3.0}, {Silence, Silence, Silence}}, -14.0, 0.0, 2.0}));

TEST(GainsExact, ASongAtTheTargetGetsExactlyZero) {
    const std::map<int, levels::SongLevel> songs = {{1, {-13.0, -1.0, -1.2}},
                                                    {2, {-20.0, -9.0, -9.0}}};
    EXPECT_EQ(levels::planGains(songs, levels::PeakCeilingDbtp).gainDb.at(1), 0.0);
    // The tape's own plan keeps the meters' margin under the ceiling.
    EXPECT_NEAR(levels::planGains(songs).gainDb.at(1), -levels::MeterMarginDb, 1e-9);
}

}  // namespace

namespace {

// The first song of every disc file of the cache, changed by edit.
void editFirstSong(const QString& folder, const std::function<void(QJsonObject&)>& edit) {
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.json")})) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        QJsonArray songs = root.value(QStringLiteral("songs")).toArray();
        QJsonObject first = songs.at(0).toObject();
        edit(first);
        songs.replace(0, first);
        root.insert(QStringLiteral("songs"), songs);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(root).toJson());
    }
}

}  // namespace

// A figure no song can measure is no figure: that song is measured again, no gain comes
// from the bad entry, and the file is written back good.
TEST_F(Analysis, ABadFigureInTheCacheIsMeasuredAgainAndWrittenBackGood) {
    loadTwoDiscs();
    const AnalysisOutcome measured = run(1);
    ASSERT_EQ(measured.end, AnalysisOutcome::End::Measured);
    const struct {
        const char* name;
        const char* key;
        QJsonValue value;
    } cases[] = {
        {"loudness null", "loudness", QJsonValue(QJsonValue::Null)},
        {"loudness a string", "loudness", QStringLiteral("x")},
        {"loudness below the gate", "loudness", -80.0},
        {"loudness above full scale", "loudness", 10.0},
        {"true peak huge", "truePeak", 1e300},
        {"true peak a string", "truePeak", QStringLiteral("-1.0")},
        {"true peak below anything", "truePeak", -200.0},
        {"sample peak null", "samplePeak", QJsonValue(QJsonValue::Null)},
        {"silent a string", "silent", QStringLiteral("true")},
        {"silent with a loudness", "silent", true},
        {"loudness missing", "loudness", QJsonValue(QJsonValue::Undefined)},
        {"quiet runs a string", "quiet", QStringLiteral("[]")},
        {"a quiet run too short", "quiet", QJsonArray{QJsonArray{44100, 100}}},
        {"a quiet run before the song", "quiet", QJsonArray{QJsonArray{-1, 200000}}},
        {"a quiet run of a fraction", "quiet", QJsonArray{QJsonArray{0.5, 200000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editFirstSong(cache.folder(), [&](QJsonObject& song) {
            if (c.value.isUndefined())
                song.remove(QString::fromLatin1(c.key));
            else
                song.insert(QString::fromLatin1(c.key), c.value);
        });
        const int reads = first->reads() + second->reads();
        const AnalysisOutcome again = run(1);
        ASSERT_EQ(again.end, AnalysisOutcome::End::Measured);
        EXPECT_EQ(again.fromCache, 3);  // the first song of each disc measured anew
        EXPECT_GT(first->reads() + second->reads(), reads);
        EXPECT_EQ(again.levels, measured.levels);
        EXPECT_EQ(levels::planGains(again.levels).gainDb,
                  levels::planGains(measured.levels).gainDb);
        // Written back good: all of it from the cache now.
        EXPECT_EQ(run(1).fromCache, 5);
    }
}

// A song kept from before quiet runs were measured: its loudness is found (a recording
// needs nothing more), its runs are not measured, and an analysis reads it again for them
// and writes them back.
TEST_F(Analysis, ASongKeptWithoutItsQuietRunsIsReadAgainForThem) {
    loadTwoDiscs();
    const AnalysisOutcome measured = run(1);
    ASSERT_EQ(measured.end, AnalysisOutcome::End::Measured);
    editFirstSong(cache.folder(), [](QJsonObject& song) { song.remove(QStringLiteral("quiet")); });
    const levels::AnalysisPlan plan = levels::planAnalysis(list.state, changer);
    const std::optional<levels::SongLevel> old =
        cache.find(plan.jobs[0].discIdentity, plan.jobs[0].frames);
    ASSERT_TRUE(old.has_value());
    EXPECT_FALSE(old->quietRuns.has_value());
    EXPECT_EQ(old->loudnessLufs, measured.levels.at(1).loudnessLufs);
    const AnalysisOutcome again = run(1);
    ASSERT_EQ(again.end, AnalysisOutcome::End::Measured);
    EXPECT_EQ(again.fromCache, 3);
    EXPECT_EQ(again.levels, measured.levels);
    EXPECT_EQ(run(1).fromCache, 5);
}

// A song without an integrated loudness is kept as such (JSON has no infinity), its
// peaks with it where it has them.
TEST_F(Analysis, ASilentSongIsKeptAsSilent) {
    const double none = -std::numeric_limits<double>::infinity();
    const QByteArray disc = "un disco";
    const std::vector<levels::CachedSong> songs = {
        {disc, {cdaudio::Frames(0), cdaudio::Frames(1000)}, {none, none, none}},
        {disc, {cdaudio::Frames(1000), cdaudio::Frames(2000)}, {none, -62.5, -63.0}},
        {disc, {cdaudio::Frames(2000), cdaudio::Frames(3000)}, {-20.0, -1.5, -1.75}},
    };
    QString error;
    ASSERT_TRUE(cache.store(songs, &error)) << error.toStdString();
    for (const levels::CachedSong& song : songs) {
        const std::optional<levels::SongLevel> found = cache.find(disc, song.frames);
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, song.level);
    }
}

// A link in the place of a disc's cache file is replaced as a link when the cache is
// written: what it pointed to is as it was.
TEST_F(Analysis, ALinkInTheCachesPlaceIsReplacedNotWrittenThrough) {
    const QString outside = QDir(dir.path()).filePath(QStringLiteral("importante.txt"));
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no tocar");
    }
    const std::vector<levels::CachedSong> song = {
        {"un disco", {cdaudio::Frames(0), cdaudio::Frames(1000)}, {-20.0, -1.5, -1.75}}};
    QString error;
    ASSERT_TRUE(cache.store(song, &error)) << error.toStdString();
    const QStringList names = QDir(cache.folder()).entryList({QStringLiteral("*.json")});
    ASSERT_EQ(names.size(), 1);
    const QString path = QDir(cache.folder()).filePath(names.front());
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(outside, path));
    ASSERT_TRUE(cache.store(song, &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_TRUE(cache.find("un disco", song.front().frames));
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "no tocar");
}
