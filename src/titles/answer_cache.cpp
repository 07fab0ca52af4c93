#include "titles/answer_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include "base/whole_file.h"
#include "titles/releases.h"

namespace titles {

namespace {

// Far above any answer the service gives for one disc; a larger file is not ours.
constexpr qint64 LargestAnswer = 16 * 1024 * 1024;

}  // namespace

QString AnswerCache::defaultFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty()) base = QDir::home().filePath(QStringLiteral(".cache"));
    return QDir(base).filePath(QStringLiteral("Grabeta/musicbrainz"));
}

QString AnswerCache::fileFor(const DiscIdentity& disc) const {
    // A disc ID is 28 characters of [A-Za-z0-9._-]; anything else is hashed, as the table is.
    static const QRegularExpression idShape(QStringLiteral("^[A-Za-z0-9._-]{28}$"));
    QString name;
    if (!disc.id.isEmpty() && idShape.match(disc.id).hasMatch()) {
        name = QStringLiteral("disco-") + disc.id;
    } else {
        const QByteArray key = (disc.id + QLatin1Char(' ') + disc.toc.parameter()).toUtf8();
        name = QStringLiteral("toc-") +
               QString::fromLatin1(
                   QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(40));
    }
    return QDir(folder_).filePath(name + QStringLiteral(".json"));
}

std::optional<QByteArray> AnswerCache::find(const DiscIdentity& disc) const {
    QFile file(fileFor(disc));
    if (!file.open(QIODevice::ReadOnly) || file.size() > LargestAnswer) return std::nullopt;
    QByteArray bytes = file.readAll();
    if (!parseReleases(bytes)) return std::nullopt;
    return bytes;
}

QString AnswerCache::store(const DiscIdentity& disc, const QByteArray& answer) const {
    return files::writeWhole(fileFor(disc), answer);
}

}  // namespace titles
