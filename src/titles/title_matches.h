#pragma once
// From the releases an answer names to the titles of one disc: which media can be this
// disc, the lines of the choice among them, and the titles of the one chosen.

#include <QString>
#include <cstddef>
#include <vector>

#include "base/seams.h"
#include "catalogue/disc_titles.h"
#include "titles/disc_id.h"
#include "titles/releases.h"

namespace titles {

// One medium of one release that can be the disc.
struct TitleMatch {
    std::size_t release = 0;
    std::size_t medium = 0;
    // The service has the disc's own ID on this medium.
    bool sameDiscId = false;
};

// The media that can be the disc: a medium with the disc's ID, or else one with as many
// tracks as the disc has audio tracks (or tracks in all). Of a release with a medium of
// the disc's ID, only that one. Those with the disc's ID come first; otherwise in the
// service's order.
std::vector<TitleMatch> matchesFor(const std::vector<Release>& releases, const DiscIdentity& disc);

// A line of the choice: title, artist, date, country, format and number of tracks,
// each only where the service has it.
QString matchLine(const Release& release, const Medium& medium, std::size_t mediaInRelease);

// The titles of a medium for the disc: one entry per track of the disc's table; audio
// tracks take the medium's in turn (where the medium counts the data tracks too, track
// for track). A track's performer is kept only where it is not the album's.
catalogue::DiscTitles titlesFor(const Release& release, const Medium& medium,
                                const DiscIdentity& disc);

struct TitleChoice {
    enum class Outcome { Chosen, NoMatch, Cancelled };
    Outcome outcome = Outcome::NoMatch;
    catalogue::DiscTitles titles;
};

// One match is taken as it is; several are offered through the chooser.
TitleChoice chooseTitles(const std::vector<Release>& releases, const DiscIdentity& disc,
                         forms::Chooser& chooser);

// Whether taking the titles found would change a title or performer the user typed (one
// that is not empty and differs): then the user is asked first.
bool replacesTyped(const catalogue::DiscTitles& typed, const catalogue::DiscTitles& found);

inline constexpr const char* ChooserTitle = "Buscar en MusicBrainz";

}  // namespace titles
