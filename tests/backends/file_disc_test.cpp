#include "backends/file_disc.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <soxr.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <functional>

#include "backends/backends_support.h"

namespace cdaudio {
namespace {

using testing::asStereo;
using testing::padToSector;
using testing::rawBytes;
using testing::readWholeDisc;
using testing::Tags;
using testing::testSamples;
using testing::totalSectors;
using testing::writeSound;
using testing::writeText;

constexpr std::int64_t Sector = FramesPerSector;
using Samples = std::vector<std::int16_t>;

void appendFrames(Samples* disc, const Samples& stereo, std::int64_t first, std::int64_t end) {
    disc->insert(disc->end(), stereo.begin() + first * 2, stereo.begin() + end * 2);
}
void appendSilence(Samples* disc, std::int64_t frames) {
    disc->insert(disc->end(), std::size_t(frames) * 2, std::int16_t{0});
}

std::unique_ptr<DiscSource> open(const QString& path) {
    QString error;
    std::unique_ptr<DiscSource> disc = openFileDisc(path, &error);
    EXPECT_NE(disc, nullptr) << error.toStdString();
    return disc;
}

// Reads in pieces that start and end anywhere, as a play that seeks does, and checks
// each against the expected disc.
void expectRangesRead(DiscSource& disc, const Samples& expected) {
    const std::int32_t total = totalSectors(disc);
    ASSERT_EQ(expected.size(), std::size_t(total) * Sector * 2);
    const std::pair<std::int32_t, std::int32_t> ranges[] = {
        {total / 2, 7}, {0, 3}, {total - 5, 5}, {1, total - 1}, {total / 3, 2}, {total, 4}};
    for (const auto& [first, count] : ranges) {
        SCOPED_TRACE(first);
        Samples out(std::size_t(count) * Sector * 2, 1);
        QString error;
        ASSERT_TRUE(disc.readSectors(first, count, out.data(), &error)) << error.toStdString();
        for (std::int32_t s = 0; s < count; ++s) {
            const std::size_t at = std::size_t(first + s) * Sector * 2;
            const std::size_t mine = std::size_t(s) * Sector * 2;
            const bool same =
                first + s >= total
                    ? std::all_of(out.begin() + long(mine), out.begin() + long(mine + Sector * 2),
                                  [](std::int16_t v) { return v == 0; })
                    : std::equal(out.begin() + long(mine), out.begin() + long(mine + Sector * 2),
                                 expected.begin() + long(at));
            ASSERT_TRUE(same) << "sector " << first + s;
        }
    }
}

class FileDiscTest : public ::testing::Test {
  protected:
    QString at(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(FileDiscTest, FolderIsOneTrackPerFileInTagOrderAndReadsBitExact) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("Album")));
    struct File {
        const char* name;
        int format;
        int channels;
        std::int64_t frames;
        Tags tags;
    };
    const File files[] = {
        // File names in another order than the track numbers; lengths off the sector grid.
        {"a.flac",
         SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
         1,
         30 * Sector + 1,
         {"Segunda", "Ana", "Disco", 2}},
        {"b.flac",
         SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
         2,
         40 * Sector + 17,
         {"Primera", "Luis", "Disco", 1}},
        {"c.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 12 * Sector, {}},
    };
    std::vector<Samples> stereo;
    for (int f = 0; f < 3; ++f) {
        const File& file = files[f];
        const Samples samples = testSamples(file.frames, file.channels, f);
        ASSERT_TRUE(writeSound(at(QStringLiteral("Album/") + QLatin1String(file.name)), file.format,
                               44100, file.channels, samples, file.tags));
        stereo.push_back(asStereo(samples, file.channels));
    }
    ASSERT_TRUE(writeText(at(QStringLiteral("Album/cover.txt")), "not audio"));
    auto disc = open(at(QStringLiteral("Album")));
    ASSERT_NE(disc, nullptr);

    const std::vector<int> order = {1, 0, 2};
    Samples expected;
    for (const int f : order) {
        expected.insert(expected.end(), stereo[std::size_t(f)].begin(),
                        stereo[std::size_t(f)].end());
        padToSector(&expected);
    }
    const std::vector<TrackInfo> toc = disc->tableOfContents();
    ASSERT_EQ(toc.size(), 3u);
    EXPECT_EQ(toc[0].firstSector, 0);
    EXPECT_EQ(toc[0].sectorCount, 41);
    EXPECT_EQ(toc[1].firstSector, 41);
    EXPECT_EQ(toc[1].sectorCount, 31);
    EXPECT_EQ(toc[2].sectorCount, 12);
    // The last file has no album: the folder's name stands in.
    EXPECT_EQ(disc->name(), QStringLiteral("Album"));
    const DiscTexts texts = disc->texts();
    ASSERT_EQ(texts.tracks.size(), 3u);
    EXPECT_EQ(texts.tracks[0].title, QStringLiteral("Primera"));
    EXPECT_EQ(texts.tracks[0].performer, QStringLiteral("Luis"));
    EXPECT_EQ(texts.tracks[1].title, QStringLiteral("Segunda"));
    EXPECT_EQ(readWholeDisc(*disc), expected);
    expectRangesRead(*disc, expected);
}

// The cue sheet shapes: each writes its files, its sheet and the disc it must make.
struct CueCase {
    const char* what;
    std::function<QString(const QString& dir, Samples* expected)> write;
    std::vector<TrackInfo> toc;
    QString name;
    std::vector<QString> titles;
};

QString path(const QString& dir, const char* name) {
    return QDir(dir).filePath(QLatin1String(name));
}

std::vector<CueCase> cueCases() {
    std::vector<CueCase> cases;
    cases.push_back({"one FLAC, INDEX 00, PREGAP, POSTGAP and the lines around them",
                     [](const QString& dir, Samples* expected) {
                         const std::int64_t frames = 750 * Sector + 123;
                         const Samples samples = testSamples(frames, 2, 7);
                         if (!writeSound(path(dir, "rip.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                         44100, 2, samples))
                             return QString();
                         appendFrames(expected, samples, 0, 525 * Sector);
                         appendSilence(expected, 75 * Sector);
                         appendFrames(expected, samples, 525 * Sector, frames);
                         padToSector(expected);
                         appendSilence(expected, 30 * Sector);
                         writeText(
                             path(dir, "album.cue"),
                             "REM GENRE Prueba\r\nCATALOG 0000000000000\r\nPERFORMER \"Banda\"\r\n"
                             "TITLE \"Álbum\"\r\nFILE \"rip.flac\" WAVE\r\n"
                             "  TRACK 01 AUDIO\r\n    TITLE \"Uno\"\r\n    FLAGS DCP\r\n"
                             "    ISRC ABCDE1234567\r\n    INDEX 01 00:00:00\r\n"
                             "  TRACK 02 AUDIO\r\n    TITLE \"Dos\"\r\n    INDEX 00 00:03:50\r\n"
                             "    INDEX 01 00:04:00\r\n"
                             "  TRACK 03 AUDIO\r\n    TITLE \"Tres\"\r\n    PREGAP 00:01:00\r\n"
                             "    INDEX 01 00:07:00\r\n    POSTGAP 00:00:30\r\n");
                         return path(dir, "album.cue");
                     },
                     // A track's span runs to the next one's INDEX 01, its PREGAP silence included.
                     {{0, 300}, {300, 300}, {600, 256}},
                     QStringLiteral("Álbum"),
                     {QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("Tres")}});
    cases.push_back({"one BINARY file per track, MOTOROLA, names unlike the sheet's",
                     [](const QString& dir, Samples* expected) {
                         const Samples one = testSamples(100 * Sector, 2, 1);
                         const Samples two = testSamples(80 * Sector + 200, 2, 2);
                         testing::writeBytes(path(dir, "one.bin"), rawBytes(one, false));
                         testing::writeBytes(path(dir, "two.bin"), rawBytes(two, true));
                         appendFrames(expected, one, 0, 100 * Sector);
                         appendFrames(expected, two, 0, 80 * Sector + 200);
                         padToSector(expected);
                         writeText(
                             path(dir, "other-name.cue"),
                             "FILE \"one.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                             "FILE \"TWO.BIN\" MOTOROLA\n  TRACK 02 AUDIO\n    INDEX 00 00:00:00\n"
                             "    INDEX 01 00:00:10\n");
                         return path(dir, "other-name.cue");
                     },
                     {{0, 110}, {110, 71}},
                     QStringLiteral("other-name.cue"),
                     {QString(), QString()}});
    cases.push_back(
        {"a file a track with the gap at the end of the file before, Windows-1252 titles",
         [](const QString& dir, Samples* expected) {
             const Samples one = testSamples(60 * Sector + 5, 2, 3);
             const Samples two = testSamples(20 * Sector, 2, 4);
             writeSound(path(dir, "01.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, one);
             writeSound(path(dir, "02.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, two);
             appendFrames(expected, one, 0, 60 * Sector + 5);
             padToSector(expected);
             appendFrames(expected, two, 0, 20 * Sector);
             writeText(path(dir, "viejo.cue"),
                       "TITLE \"Canci\xF3n \x80\"\nFILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n"
                       "    TITLE \"Ni\xF1o\"\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n"
                       "    TITLE \"Caf\xE9\"\n    INDEX 00 00:00:50\nFILE \"02.wav\" WAVE\n"
                       "    INDEX 01 00:00:00\n");
             return path(dir, "viejo.cue");
         },
         {{0, 61}, {61, 20}},
         QStringLiteral("Canción €"),
         {QStringLiteral("Niño"), QStringLiteral("Café")}});
    cases.push_back(
        {"marked: the INDEX 00 stretches are silence between the tracks, part of neither",
         [](const QString& dir, Samples* expected) {
             Samples side = testSamples(295 * Sector, 2, 5);
             const auto silence = [&side](std::int64_t first, std::int64_t end) {
                 std::fill(side.begin() + first * Sector * 2, side.begin() + end * Sector * 2,
                           std::int16_t{0});
             };
             silence(100, 175);
             silence(225, 255);
             writeSound(path(dir, "cara.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, side);
             *expected = side;
             writeText(path(dir, "cara.cue"),
                       "rem  grabeta gaps\r\nFILE \"cara.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n"
                       "    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    INDEX 00 00:01:25\r\n"
                       "    INDEX 01 00:02:25\r\n  TRACK 03 AUDIO\r\n    INDEX 00 00:03:00\r\n"
                       "    INDEX 01 00:03:30\r\n");
             return path(dir, "cara.cue");
         },
         {{0, 100}, {175, 50}, {255, 40}},
         QStringLiteral("cara.cue"),
         {QString(), QString(), QString()}});
    return cases;
}

TEST_F(FileDiscTest, CueSheetsOfEveryShapeMakeTheirDisc) {
    for (const CueCase& c : cueCases()) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        Samples expected;
        const QString cue = c.write(dir.path(), &expected);
        ASSERT_FALSE(cue.isEmpty());
        auto disc = open(cue);
        ASSERT_NE(disc, nullptr);
        // Twice: the disc check compares a disc with the one it was planned on.
        for (int pass = 0; pass < 2; ++pass) {
            const std::vector<TrackInfo> toc = disc->tableOfContents();
            ASSERT_EQ(toc.size(), c.toc.size());
            for (std::size_t t = 0; t < toc.size(); ++t) {
                EXPECT_EQ(toc[t].firstSector, c.toc[t].firstSector) << t + 1;
                EXPECT_EQ(toc[t].sectorCount, c.toc[t].sectorCount) << t + 1;
                EXPECT_TRUE(toc[t].audio);
            }
        }
        EXPECT_EQ(disc->name(), c.name);
        const DiscTexts texts = disc->texts();
        ASSERT_EQ(texts.tracks.size(), c.titles.size());
        for (std::size_t t = 0; t < c.titles.size(); ++t)
            EXPECT_EQ(texts.tracks[t].title, c.titles[t]);
        EXPECT_EQ(readWholeDisc(*disc), expected);
        expectRangesRead(*disc, expected);
    }
}

// A 48 kHz file converted by libsoxr here, over the whole file at once.
Samples convertedWhole(const Samples& samples, std::int64_t outFrames) {
    std::vector<float> in(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) in[i] = float(samples[i]) / 32768.0f;
    std::vector<float> out(std::size_t(outFrames + 1000) * 2);
    std::size_t done = 0;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_oneshot(48000, 44100, 2, in.data(), samples.size() / 2, nullptr, out.data(),
                 out.size() / 2, &done, &io, &quality, nullptr);
    Samples result(std::size_t(outFrames) * 2, 0);
    for (std::size_t i = 0; i < result.size() && i < done * 2; ++i)
        result[i] = std::int16_t(std::clamp(std::lround(out[i] * 32768.0f), -32768l, 32767l));
    return result;
}

Samples tone(std::int64_t frames, int rate, double hertz, double amplitude) {
    Samples samples;
    for (std::int64_t i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(2 * M_PI * hertz * double(i) / rate);
        samples.push_back(std::int16_t(std::lround(v)));
        samples.push_back(std::int16_t(std::lround(v / 2)));
    }
    return samples;
}

// Frequency from the rising crossings (with a margin, so that coding noise near zero
// does not count), level as RMS, of one channel of a stretch.
std::pair<double, double> frequencyAndLevel(const Samples& s, std::size_t from, std::size_t frames,
                                            int channel) {
    int rises = 0;
    bool low = false;
    double sum = 0;
    for (std::size_t i = from; i < from + frames; ++i) {
        const double v = s[i * 2 + std::size_t(channel)];
        sum += v * v;
        if (v < -2000) low = true;
        if (low && v > 2000) {
            ++rises;
            low = false;
        }
    }
    return {rises * 44100.0 / double(frames), std::sqrt(sum / double(frames))};
}

TEST_F(FileDiscTest, OtherRatesAreConvertedAsLibsoxrConvertsTheWholeFile) {
    const std::int64_t frames = 48000 * 3;
    const Samples samples = tone(frames, 48000, 1000.0, 16000.0);
    ASSERT_TRUE(writeSound(at(QStringLiteral("t.wav")), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2,
                           samples));
    auto disc = open(at(QStringLiteral("t.wav")));
    ASSERT_NE(disc, nullptr);
    const std::vector<TrackInfo> toc = disc->tableOfContents();
    ASSERT_EQ(toc.size(), 1u);
    EXPECT_EQ(toc[0].sectorCount, 225);  // 3 s at 75 sectors a second
    const std::int64_t outFrames = 44100 * 3;
    Samples reference = convertedWhole(samples, outFrames);
    reference.resize(std::size_t(toc[0].sectorCount) * Sector * 2, 0);
    // From the start, and from sectors in the middle the converter must restart at.
    for (const std::int32_t first : {0, 100, 37, 101}) {
        SCOPED_TRACE(first);
        const std::int32_t count = 20;
        Samples out(std::size_t(count) * Sector * 2);
        QString error;
        ASSERT_TRUE(disc->readSectors(first, count, out.data(), &error)) << error.toStdString();
        int worst = 0;
        for (std::size_t i = 0; i < out.size(); ++i)
            worst = std::max(
                worst, std::abs(int(out[i]) - int(reference[std::size_t(first) * Sector * 2 + i])));
        // Dither moves a sample by one step at most, rounding by another.
        EXPECT_LE(worst, 2);
        const auto [hertz, level] = frequencyAndLevel(out, 0, std::size_t(count) * Sector, 0);
        EXPECT_NEAR(hertz, 1000.0, 10.0);
        EXPECT_NEAR(level, 16000.0 / std::sqrt(2.0), 50.0);
    }
}

TEST_F(FileDiscTest, LossyAndDeepFilesPlayTheirToneAtTheirLevel) {
    struct Case {
        const char* name;
        int format;
        double tolerance;  // in 16-bit steps, for the samples of the 24-bit file
    };
    const Case cases[] = {
        {"t.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, -1},
        {"t.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, -1},
        {"t.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, -1},
        {"t24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2},
    };
    const std::int64_t frames = 44100 * 2;
    const Samples samples = tone(frames, 44100, 440.0, 12000.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = at(QLatin1String(c.name));
        std::vector<std::int32_t> deep;
        if (c.tolerance >= 0) {
            deep = testing::testSamples24(frames, 2, 5);
            ASSERT_TRUE(testing::writeSound24(file, c.format, 44100, 2, deep));
        } else {
            // Opus has no 44.1 kHz: libsndfile writes it at 48 kHz.
            const int rate = (c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS ? 48000 : 44100;
            ASSERT_TRUE(
                writeSound(file, c.format, rate, 2,
                           rate == 44100 ? samples : tone(frames * 48 / 44, rate, 440.0, 12000.0)));
        }
        auto disc = open(file);
        ASSERT_NE(disc, nullptr);
        const Samples out = readWholeDisc(*disc);
        ASSERT_GE(out.size(), std::size_t(frames) * 2 * 9 / 10);
        if (c.tolerance >= 0) {
            double worst = 0;
            for (std::size_t i = 0; i < deep.size(); ++i)
                worst = std::max(worst, std::abs(out[i] - deep[i] / 256.0));
            EXPECT_LE(worst, c.tolerance);
            continue;
        }
        const auto [hertz, level] = frequencyAndLevel(out, 44100 / 2, 44100, 0);
        EXPECT_NEAR(hertz, 440.0, 5.0);
        EXPECT_NEAR(level, 12000.0 / std::sqrt(2.0), 12000.0 * 0.07);
    }
}

// libsndfile writes a WAV file's tags as a LIST/INFO chunk, in UTF-8.
TEST_F(FileDiscTest, WavTagsAreReadFromTheInfoChunk) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("Wav")));
    const Tags tags[] = {
        {QStringLiteral("Canción dos"), QStringLiteral("Añil"), QStringLiteral("Álbum"), 2},
        {QStringLiteral("Uno"), QStringLiteral("Luis"), QStringLiteral("Álbum"), 1}};
    for (int f = 0; f < 2; ++f) {
        ASSERT_TRUE(writeSound(at(QStringLiteral("Wav/%1.wav").arg(f)),
                               SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
                               testSamples(10 * Sector, 2, f), tags[f]));
    }
    auto disc = open(at(QStringLiteral("Wav")));
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(disc->name(), QStringLiteral("Álbum"));
    const DiscTexts texts = disc->texts();
    ASSERT_EQ(texts.tracks.size(), 2u);
    // In the order of the track numbers, not of the file names.
    EXPECT_EQ(texts.tracks[0].title, QStringLiteral("Uno"));
    EXPECT_EQ(texts.tracks[0].performer, QStringLiteral("Luis"));
    EXPECT_EQ(texts.tracks[1].title, QStringLiteral("Canción dos"));
    EXPECT_EQ(texts.tracks[1].performer, QStringLiteral("Añil"));
}

}  // namespace
}  // namespace cdaudio

namespace cdaudio {
namespace {

// An enhanced CD's rip: the audio in a FLAC and the data track as an ISO image of
// 2048-byte sectors in a file of its own. The data track keeps its length in sectors and
// reads as silence; a sheet that shares such a file with another track is refused.
TEST(FileDiscDataTrack, ADataTrackOfSmallerSectorsInItsOwnFileIsSilence) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeSound(dir.filePath(QStringLiteral("audio.flac")),
                           SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2,
                           testSamples(30 * Sector, 2, 1)));
    ASSERT_TRUE(testing::writeBytes(dir.filePath(QStringLiteral("datos.iso")),
                                    QByteArray(12 * 2048, '\x7F')));
    const QString sheet = dir.filePath(QStringLiteral("extra.cue"));
    ASSERT_TRUE(writeText(sheet,
                          "FILE \"audio.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                          "FILE \"datos.iso\" BINARY\n  TRACK 02 MODE1/2048\n"
                          "    INDEX 01 00:00:00\n"));
    auto disc = open(sheet);
    ASSERT_NE(disc, nullptr);
    const std::vector<TrackInfo> toc = disc->tableOfContents();
    ASSERT_EQ(toc.size(), 2u);
    EXPECT_TRUE(toc[0].audio);
    EXPECT_EQ(toc[0].sectorCount, 30);
    EXPECT_FALSE(toc[1].audio);
    EXPECT_EQ(toc[1].sectorCount, 12);
    Samples out(std::size_t(12) * Sector * 2, 1);
    QString error;
    ASSERT_TRUE(disc->readSectors(30, 12, out.data(), &error)) << error.toStdString();
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::int16_t v) { return v == 0; }));

    ASSERT_TRUE(writeText(sheet,
                          "FILE \"datos.iso\" BINARY\n  TRACK 01 MODE1/2048\n"
                          "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:00:05\n"));
    EXPECT_EQ(openFileDisc(sheet, &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("es de datos"))) << error.toStdString();
}

// Kept figures belong to the files as they were measured: a file rewritten in place, even
// to the same length, makes another disc; the same files opened again make the same one.
TEST_F(FileDiscTest, CacheIdentityFollowsTheFilesNotOnlyTheTable) {
    const QString folder = at(QStringLiteral("disco"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString song = QDir(folder).filePath(QStringLiteral("01.wav"));
    ASSERT_TRUE(
        writeSound(song, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, testSamples(44100, 2, 1)));
    const QByteArray before = open(folder)->cacheIdentity();
    EXPECT_EQ(open(folder)->cacheIdentity(), before);
    EXPECT_TRUE(before.startsWith(DiscSource::tocIdentity(open(folder)->tableOfContents())));

    ASSERT_TRUE(
        writeSound(song, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, testSamples(44100, 2, 2)));
    QFile file(song);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                 QFileDevice::FileModificationTime));
    file.close();
    const std::unique_ptr<DiscSource> rewritten = open(folder);
    EXPECT_EQ(rewritten->tableOfContents().size(), 1U);
    EXPECT_NE(rewritten->cacheIdentity(), before);
}

}  // namespace
}  // namespace cdaudio
