#include "levels/level_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace levels {

namespace {

constexpr int CacheVersion = 1;

// JSON has no infinity: a silent song's figures are written as null.
QJsonValue number(double value) {
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

double numberFrom(const QJsonValue& value) {
    return value.isDouble() ? value.toDouble() : -std::numeric_limits<double>::infinity();
}

using Songs = std::map<std::pair<std::int64_t, std::int64_t>, SongLevel>;

// The songs of a disc's file; none when it is missing, damaged or of another disc.
Songs readFile(const QString& path, const QByteArray& identity) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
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
        songs[{first.toInteger(), end.toInteger()}] =
            SongLevel{numberFrom(o.value(QLatin1String("loudness"))),
                      numberFrom(o.value(QLatin1String("truePeak"))),
                      numberFrom(o.value(QLatin1String("samplePeak")))};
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
        for (const auto& [range, level] : all) {
            entries.append(
                QJsonObject{{QStringLiteral("first"), qint64(range.first)},
                            {QStringLiteral("end"), qint64(range.second)},
                            {QStringLiteral("loudness"), number(level.loudnessLufs)},
                            {QStringLiteral("truePeak"), number(level.truePeakDbtp)},
                            {QStringLiteral("samplePeak"), number(level.samplePeakDbfs)}});
        }
        const QJsonObject root{{QStringLiteral("version"), CacheVersion},
                               {QStringLiteral("identity"), QString::fromUtf8(identity)},
                               {QStringLiteral("songs"), entries}};
        const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Compact);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.commit()) {
            *error = QStringLiteral("No se puede escribir %1: %2.")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
            return false;
        }
    }
    return true;
}

}  // namespace levels
