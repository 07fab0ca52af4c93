#include "titles/title_matches.h"

#include <QStringList>
#include <algorithm>

namespace titles {

std::vector<TitleMatch> matchesFor(const std::vector<Release>& releases, const DiscIdentity& disc) {
    const auto audio = static_cast<std::size_t>(disc.audioTracks());
    const std::size_t all = disc.audio.size();
    std::vector<TitleMatch> byId;
    std::vector<TitleMatch> byCount;
    for (std::size_t r = 0; r < releases.size(); ++r) {
        const std::vector<Medium>& media = releases[r].media;
        bool found = false;
        for (std::size_t m = 0; m < media.size() && !disc.id.isEmpty(); ++m) {
            if (media[m].discIds.contains(disc.id)) {
                byId.push_back({r, m, true});
                found = true;
                break;
            }
        }
        if (found) continue;
        for (std::size_t m = 0; m < media.size(); ++m) {
            const std::size_t count = media[m].tracks.size();
            if (count > 0 && (count == audio || count == all)) byCount.push_back({r, m, false});
        }
    }
    byId.insert(byId.end(), byCount.begin(), byCount.end());
    return byId;
}

QString matchLine(const Release& release, const Medium& medium, std::size_t mediaInRelease) {
    QString head = release.title.isEmpty() ? QStringLiteral("(sin título)") : release.title;
    if (!release.performer.isEmpty()) head += QStringLiteral(" — ") + release.performer;
    QStringList parts{head};
    if (!release.date.isEmpty()) parts << release.date;
    if (!release.country.isEmpty()) parts << release.country;
    QString format = medium.format;
    if (mediaInRelease > 1) {
        const QString which = QStringLiteral("disco %1 de %2")
                                  .arg(medium.position > 0 ? medium.position : 1)
                                  .arg(mediaInRelease);
        format = format.isEmpty() ? which : format + QLatin1Char(' ') + which;
    }
    if (!format.isEmpty()) parts << format;
    const std::size_t tracks = medium.tracks.size();
    parts << (tracks == 1 ? QStringLiteral("1 pista") : QStringLiteral("%1 pistas").arg(tracks));
    return parts.join(QStringLiteral(" · "));
}

catalogue::DiscTitles titlesFor(const Release& release, const Medium& medium,
                                const DiscIdentity& disc) {
    catalogue::DiscTitles titles;
    titles.album = release.title;
    titles.performer = release.performer;
    titles.tracks.resize(disc.audio.size());
    const bool trackForTrack = medium.tracks.size() == disc.audio.size();
    std::size_t next = 0;
    for (std::size_t t = 0; t < disc.audio.size(); ++t) {
        if (!trackForTrack && !disc.audio[t]) continue;
        const std::size_t source = trackForTrack ? t : next++;
        if (source >= medium.tracks.size()) break;
        const ReleaseTrack& track = medium.tracks[source];
        titles.tracks[t].title = track.title;
        if (track.performer != release.performer) titles.tracks[t].performer = track.performer;
    }
    return titles;
}

TitleChoice chooseTitles(const std::vector<Release>& releases, const DiscIdentity& disc,
                         forms::Chooser& chooser) {
    const std::vector<TitleMatch> matches = matchesFor(releases, disc);
    TitleChoice choice;
    if (matches.empty()) return choice;
    std::size_t chosen = 0;
    if (matches.size() > 1) {
        QStringList lines;
        for (const TitleMatch& match : matches) {
            const Release& release = releases[match.release];
            lines << matchLine(release, release.media[match.medium], release.media.size());
        }
        const int index = chooser.choose(
            QString::fromUtf8(ChooserTitle),
            QStringLiteral("MusicBrainz tiene %1 discos que pueden ser este. Elige el tuyo:")
                .arg(matches.size()),
            lines);
        if (index < 0 || index >= lines.size()) {
            choice.outcome = TitleChoice::Outcome::Cancelled;
            return choice;
        }
        chosen = static_cast<std::size_t>(index);
    }
    const TitleMatch& match = matches[chosen];
    const Release& release = releases[match.release];
    choice.outcome = TitleChoice::Outcome::Chosen;
    choice.titles = titlesFor(release, release.media[match.medium], disc);
    return choice;
}

bool replacesTyped(const catalogue::DiscTitles& typed, const catalogue::DiscTitles& found) {
    const auto replaces = [](const QString& mine, const QString& theirs) {
        return !mine.trimmed().isEmpty() && mine != theirs;
    };
    if (replaces(typed.album, found.album) || replaces(typed.performer, found.performer))
        return true;
    for (std::size_t t = 0; t < typed.tracks.size(); ++t) {
        const catalogue::TrackTitle theirs =
            t < found.tracks.size() ? found.tracks[t] : catalogue::TrackTitle{};
        if (replaces(typed.tracks[t].title, theirs.title) ||
            replaces(typed.tracks[t].performer, theirs.performer))
            return true;
    }
    return false;
}

}  // namespace titles
