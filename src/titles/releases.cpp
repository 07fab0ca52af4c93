#include "titles/releases.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace titles {

namespace {

QString text(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString().trimmed();
}

// The service's credit: each artist's name as credited, then the phrase that joins it to
// the next ("Simon & Garfunkel", "A feat. B").
QString credit(const QJsonObject& object) {
    QString names;
    for (const QJsonValue part : object.value(QLatin1String("artist-credit")).toArray()) {
        const QJsonObject entry = part.toObject();
        QString name = entry.value(QLatin1String("name")).toString();
        if (name.isEmpty())
            name = entry.value(QLatin1String("artist"))
                       .toObject()
                       .value(QLatin1String("name"))
                       .toString();
        names += name + entry.value(QLatin1String("joinphrase")).toString();
    }
    return names.trimmed();
}

Medium mediumFrom(const QJsonObject& object) {
    Medium medium;
    medium.position = object.value(QLatin1String("position")).toInt();
    medium.format = text(object, "format");
    medium.title = text(object, "title");
    for (const QJsonValue disc : object.value(QLatin1String("discs")).toArray()) {
        const QString id = disc.toObject().value(QLatin1String("id")).toString();
        if (!id.isEmpty()) medium.discIds << id;
    }
    for (const QJsonValue track : object.value(QLatin1String("tracks")).toArray()) {
        const QJsonObject entry = track.toObject();
        QString title = text(entry, "title");
        if (title.isEmpty())
            title = entry.value(QLatin1String("recording"))
                        .toObject()
                        .value(QLatin1String("title"))
                        .toString()
                        .trimmed();
        QString performer = credit(entry);
        if (performer.isEmpty())
            performer = credit(entry.value(QLatin1String("recording")).toObject());
        medium.tracks.push_back({title, performer});
    }
    return medium;
}

}  // namespace

std::optional<std::vector<Release>> parseReleases(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonValue list = document.object().value(QLatin1String("releases"));
    if (!list.isArray()) return std::nullopt;
    std::vector<Release> releases;
    for (const QJsonValue value : list.toArray()) {
        if (!value.isObject()) return std::nullopt;
        const QJsonObject object = value.toObject();
        Release release;
        release.id = text(object, "id");
        release.title = text(object, "title");
        release.performer = credit(object);
        release.date = text(object, "date");
        release.country = text(object, "country");
        for (const QJsonValue medium : object.value(QLatin1String("media")).toArray())
            release.media.push_back(mediumFrom(medium.toObject()));
        releases.push_back(std::move(release));
    }
    return releases;
}

}  // namespace titles
