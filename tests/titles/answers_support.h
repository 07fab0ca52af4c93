#pragma once
// Answers in the title service's JSON shape, made for the tests: releases with their
// media, disc IDs and tracks, as a disc look-up or a look-up by the table returns them.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace answers {

struct MediumSpec {
    QString format = QStringLiteral("CD");
    QStringList discIds;
    QStringList titles;
    // One performer for every track; the release's when empty.
    QString performer;
};

struct ReleaseSpec {
    QString title;
    QString performer;
    QString date;
    QString country;
    std::vector<MediumSpec> media;
};

// {"id": disc, "offset-count": …, "releases": [...]}: the answer for a known disc ID.
QByteArray discAnswer(const QString& discId, const std::vector<ReleaseSpec>& releases);
// {"release-count": …, "releases": [...]}: the answer of a look-up by the table.
QByteArray tocAnswer(const std::vector<ReleaseSpec>& releases);

}  // namespace answers
