#pragma once
// The service's answer to a disc look-up, read from its JSON: the releases that hold the
// disc, each with its media and their tracks. Only what the choice and the titles need is
// kept; anything else in the answer is ignored, and a field missing reads as empty.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace titles {

struct ReleaseTrack {
    QString title;
    QString performer;
};

struct Medium {
    int position = 0;
    QString format;
    QString title;
    // The disc IDs the service has for this medium.
    QStringList discIds;
    // The audio tracks, in order.
    std::vector<ReleaseTrack> tracks;
};

struct Release {
    QString id;
    QString title;
    QString performer;
    QString date;
    QString country;
    std::vector<Medium> media;
};

// The releases of an answer: a disc's (an object with "releases") or a look-up by the
// table alone (the same key). Nothing when the bytes are not JSON, not an object, or have
// no list of releases: not an answer of the service.
std::optional<std::vector<Release>> parseReleases(const QByteArray& json);

}  // namespace titles
