#include "levels/level_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "base/whole_file.h"

namespace levels {

namespace {

constexpr int CacheVersion = 1;

// Far above a disc's file (99 songs of five numbers each).
constexpr qint64 LargestFile = 1024 * 1024;

// What a song can measure. Integrated loudness is gated at -70 LUFS, and a 16-bit song
// reaches no more than a few LUFS above full scale; a true peak lies within the
// 16-bit range and the few dB oversampling finds above it.
constexpr double LowestLoudness = -70.0;
constexpr double HighestLoudness = 5.0;
constexpr double LowestPeak = -100.0;
constexpr double HighestPeak = 20.0;
constexpr double NoLevel = -std::numeric_limits<double>::infinity();

// JSON has no infinity: a song without an integrated loudness (digital silence, or too
// quiet to pass the gate) is written as "silent", its peaks left out where it has none.
// Nothing else is ever written but a number within its range.
void putPeak(QJsonObject& o, const QString& key, double value) {
    if (std::isfinite(value)) o.insert(key, value);
}

QJsonObject entryOf(const std::pair<std::int64_t, std::int64_t>& range, const SongLevel& level) {
    QJsonObject o{{QStringLiteral("first"), qint64(range.first)},
                  {QStringLiteral("end"), qint64(range.second)}};
    if (level.silent())
        o.insert(QStringLiteral("silent"), true);
    else
        o.insert(QStringLiteral("loudness"), level.loudnessLufs);
    putPeak(o, QStringLiteral("truePeak"), level.truePeakDbtp);
    putPeak(o, QStringLiteral("samplePeak"), level.samplePeakDbfs);
    if (level.quietRuns) {
        QJsonArray runs;
        for (const QuietRun& run : *level.quietRuns)
            runs.append(QJsonArray{qint64(run.startFrame), qint64(run.frames)});
        o.insert(QStringLiteral("quiet"), runs);
    }
    return o;
}

// A frame count of the file: a whole number, not negative, within a song's reach.
std::optional<std::int64_t> frameCount(const QJsonValue& value) {
    constexpr double Most = 1e12;
    if (!value.isDouble()) return std::nullopt;
    const double x = value.toDouble();
    if (!std::isfinite(x) || x < 0 || x > Most || x != std::floor(x)) return std::nullopt;
    return std::int64_t(x);
}

// The quiet runs of a song, as the file gives them: each [start, frames], in order,
// apart, none shorter than a run counts. Missing: a song measured before they were,
// which the file says nothing of (not measured).
std::optional<std::optional<std::vector<QuietRun>>> quietRunsOf(const QJsonObject& o) {
    if (!o.contains(QLatin1String("quiet"))) return std::optional<std::vector<QuietRun>>{};
    const QJsonValue value = o.value(QLatin1String("quiet"));
    if (!value.isArray()) return std::nullopt;
    std::vector<QuietRun> runs;
    for (const QJsonValue entry : value.toArray()) {
        const QJsonArray pair = entry.toArray();
        if (!entry.isArray() || pair.size() != 2) return std::nullopt;
        const auto start = frameCount(pair.at(0));
        const auto frames = frameCount(pair.at(1));
        if (!start || !frames || *frames < QuietRunFrames) return std::nullopt;
        if (!runs.empty() && *start < runs.back().startFrame + runs.back().frames)
            return std::nullopt;
        runs.push_back({*start, *frames});
    }
    return std::optional<std::vector<QuietRun>>(std::move(runs));
}

// A figure of the file, checked: a finite number within [low, high]. A missing one is
// NoLevel where missing is allowed. Anything else (null, a string, 1e300) is no figure.
std::optional<double> figure(const QJsonObject& o, const QString& key, double low, double high,
                             bool mayBeMissing) {
    if (!o.contains(key)) return mayBeMissing ? std::optional<double>(NoLevel) : std::nullopt;
    const QJsonValue value = o.value(key);
    if (!value.isDouble()) return std::nullopt;
    const double x = value.toDouble();
    if (!std::isfinite(x) || x < low || x > high) return std::nullopt;
    return x;
}

// A song's figures as the file gives them, or nothing where any of them could not be
// measured from a song: the song is then measured again.
std::optional<SongLevel> levelOf(const QJsonObject& o) {
    const QJsonValue silentValue = o.value(QLatin1String("silent"));
    if (!silentValue.isUndefined() && !silentValue.isBool()) return std::nullopt;
    const bool silent = silentValue.toBool(false);
    if (silent && o.contains(QLatin1String("loudness"))) return std::nullopt;
    const std::optional<double> loudness =
        silent ? std::optional<double>(NoLevel)
               : figure(o, QStringLiteral("loudness"), LowestLoudness, HighestLoudness, false);
    // A song with a loudness has peaks; one without may be digital silence.
    const std::optional<double> truePeak =
        figure(o, QStringLiteral("truePeak"), LowestPeak, HighestPeak, silent);
    const std::optional<double> samplePeak =
        figure(o, QStringLiteral("samplePeak"), LowestPeak, HighestPeak, silent);
    const auto quietRuns = quietRunsOf(o);
    if (!loudness || !truePeak || !samplePeak || !quietRuns) return std::nullopt;
    return SongLevel{*loudness, *truePeak, *samplePeak, *quietRuns};
}

using Songs = std::map<std::pair<std::int64_t, std::int64_t>, SongLevel>;

// The songs of a disc's file whose figures pass the check; none when it is missing,
// damaged or of another disc.
Songs readFile(const QString& path, const QByteArray& identity) {
    QByteArray bytes;
    if (!files::readWhole(path, LargestFile, &bytes).isEmpty()) return {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonObject root = document.object();
    if (root.value(QLatin1String("version")).toInt() != CacheVersion ||
        root.value(QLatin1String("identity")).toString().toUtf8() != identity)
        return {};
    Songs songs;
    for (const QJsonValue entry : root.value(QLatin1String("songs")).toArray()) {
        const QJsonObject o = entry.toObject();
        const QJsonValue first = o.value(QLatin1String("first"));
        const QJsonValue end = o.value(QLatin1String("end"));
        if (!first.isDouble() || !end.isDouble()) continue;
        if (const std::optional<SongLevel> level = levelOf(o))
            songs[{first.toInteger(), end.toInteger()}] = *level;
    }
    return songs;
}

}  // namespace

QString LevelCache::defaultFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty()) base = QDir::home().filePath(QStringLiteral(".cache/Grabeta"));
    return QDir(base).filePath(QStringLiteral("volumen"));
}

QString LevelCache::fileFor(const QByteArray& discIdentity) const {
    const QByteArray hash = QCryptographicHash::hash(discIdentity, QCryptographicHash::Sha256);
    return QDir(folder_).filePath(QString::fromLatin1(hash.toHex().left(32)) +
                                  QStringLiteral(".json"));
}

std::optional<SongLevel> LevelCache::find(const QByteArray& discIdentity,
                                          const cdaudio::FrameRange& frames) const {
    const Songs songs = readFile(fileFor(discIdentity), discIdentity);
    const auto found = songs.find({frames.first.count(), frames.end.count()});
    if (found == songs.end()) return std::nullopt;
    return found->second;
}

bool LevelCache::store(const std::vector<CachedSong>& songs, QString* error) const {
    std::map<QByteArray, Songs> byDisc;
    for (const CachedSong& song : songs)
        byDisc[song.discIdentity][{song.frames.first.count(), song.frames.end.count()}] =
            song.level;
    if (!QDir().mkpath(folder_)) {
        *error = QStringLiteral("No se puede crear la carpeta %1.")
                     .arg(QDir::toNativeSeparators(folder_));
        return false;
    }
    for (const auto& [identity, added] : byDisc) {
        const QString path = fileFor(identity);
        Songs all = readFile(path, identity);
        for (const auto& [range, level] : added) all[range] = level;
        QJsonArray entries;
        for (const auto& [range, level] : all) entries.append(entryOf(range, level));
        const QJsonObject root{{QStringLiteral("version"), CacheVersion},
                               {QStringLiteral("identity"), QString::fromUtf8(identity)},
                               {QStringLiteral("songs"), entries}};
        const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Compact);
        if (const QString why = files::writeWhole(path, bytes); !why.isEmpty()) {
            *error = QStringLiteral("No se puede escribir %1: %2.")
                         .arg(QDir::toNativeSeparators(path), why);
            return false;
        }
    }
    return true;
}

}  // namespace levels
