#include "titles/answers_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace answers {

namespace {

QJsonArray credit(const QString& name) {
    // A credit of two artists where the name has " & ", as the service splits them.
    QJsonArray parts;
    const QStringList names = name.split(QStringLiteral(" & "));
    for (qsizetype i = 0; i < names.size(); ++i) {
        parts.append(QJsonObject{{QStringLiteral("name"), names[i]},
                                 {QStringLiteral("joinphrase"),
                                  i + 1 < names.size() ? QStringLiteral(" & ") : QString()},
                                 {QStringLiteral("artist"),
                                  QJsonObject{{QStringLiteral("id"), QStringLiteral("a-%1").arg(i)},
                                              {QStringLiteral("name"), names[i]},
                                              {QStringLiteral("sort-name"), names[i]}}}});
    }
    return parts;
}

QJsonArray releasesJson(const std::vector<ReleaseSpec>& releases) {
    QJsonArray list;
    int n = 0;
    for (const ReleaseSpec& release : releases) {
        QJsonArray media;
        int position = 0;
        for (const MediumSpec& medium : release.media) {
            QJsonArray discs;
            for (const QString& id : medium.discIds)
                discs.append(QJsonObject{{QStringLiteral("id"), id},
                                         {QStringLiteral("sectors"), 95462},
                                         {QStringLiteral("offset-count"), medium.titles.size()}});
            QJsonArray tracks;
            int number = 0;
            for (const QString& title : medium.titles) {
                ++number;
                const QString performer =
                    medium.performer.isEmpty() ? release.performer : medium.performer;
                tracks.append(QJsonObject{
                    {QStringLiteral("id"), QStringLiteral("t-%1").arg(number)},
                    {QStringLiteral("position"), number},
                    {QStringLiteral("number"), QString::number(number)},
                    {QStringLiteral("title"), title},
                    {QStringLiteral("length"), 200000},
                    {QStringLiteral("artist-credit"), credit(performer)},
                    {QStringLiteral("recording"),
                     QJsonObject{{QStringLiteral("id"), QStringLiteral("r-%1").arg(number)},
                                 {QStringLiteral("title"), title},
                                 {QStringLiteral("length"), 200000}}}});
            }
            media.append(QJsonObject{{QStringLiteral("position"), ++position},
                                     {QStringLiteral("format"), medium.format},
                                     {QStringLiteral("title"), QString()},
                                     {QStringLiteral("track-count"), medium.titles.size()},
                                     {QStringLiteral("track-offset"), 0},
                                     {QStringLiteral("discs"), discs},
                                     {QStringLiteral("tracks"), tracks}});
        }
        QJsonObject object{{QStringLiteral("id"), QStringLiteral("rel-%1").arg(++n)},
                           {QStringLiteral("title"), release.title},
                           {QStringLiteral("status"), QStringLiteral("Official")},
                           {QStringLiteral("artist-credit"), credit(release.performer)},
                           {QStringLiteral("media"), media}};
        if (!release.date.isEmpty()) object[QStringLiteral("date")] = release.date;
        if (!release.country.isEmpty()) object[QStringLiteral("country")] = release.country;
        list.append(object);
    }
    return list;
}

}  // namespace

QByteArray discAnswer(const QString& discId, const std::vector<ReleaseSpec>& releases) {
    const QJsonObject root{
        {QStringLiteral("id"), discId},
        {QStringLiteral("sectors"), 95462},
        {QStringLiteral("offset-count"), 6},
        {QStringLiteral("offsets"), QJsonArray{150, 15363, 32314, 46592, 63414, 80489}},
        {QStringLiteral("releases"), releasesJson(releases)}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QByteArray tocAnswer(const std::vector<ReleaseSpec>& releases) {
    const QJsonObject root{{QStringLiteral("release-count"), static_cast<int>(releases.size())},
                           {QStringLiteral("release-offset"), 0},
                           {QStringLiteral("releases"), releasesJson(releases)}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

}  // namespace answers
