#pragma once
// Titles of a disc: as the user typed them (or took them from a look-up), and the one
// reading of a song's title, performer and album that every part of the program uses, so
// that the list, the plan, the card and the exported files never tell different names.

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "cdaudio/disc_source.h"

namespace catalogue {

struct ProgramState;
struct Cancion;

struct TrackTitles {
    QString title;
    QString performer;

    bool operator==(const TrackTitles&) const = default;
};
// The name the look-up room knows it by.
using TrackTitle = TrackTitles;

// A disc's titles: its album and its performer, and per track (track 1 first) the
// track's title and performer. Any text may be empty.
struct DiscTitles {
    QString album;
    QString performer;
    std::vector<TrackTitles> tracks;

    // No text at all.
    bool isEmpty() const;
    // The track's titles, empty ones for a track beyond the table.
    TrackTitles track(int pista) const;

    bool operator==(const DiscTitles&) const = default;
};

// What a song is called: the disc's typed titles first, then what the disc itself says
// (CD-Text, a cue sheet, file tags). An empty typed text gives way to the disc's own; a
// song without a performer of its own takes its disc's typed performer.
TrackTitles songTitles(const ProgramState& state, const Cancion& song);

// The album of a CD number: the typed one, else the disc's own; empty when neither.
QString discAlbum(const ProgramState& state, int cd);

// The titles of a CD number as the titles dialog starts with them, tracks 1 to tracks:
// the typed ones, and where none is typed, the disc's own as its songs keep them.
DiscTitles shownTitles(const ProgramState& state, int cd, int tracks);

// Texts stripped of what no title holds (line breaks, leading and trailing blanks),
// and of tracks past the last with text; all empty when nothing is left.
DiscTitles tidiedTitles(DiscTitles titles);

// A look-up of a disc's titles in an outside service, as the titles dialog asks for it:
// the CD number and the disc's table of contents in, the releases that match out, the
// likeliest first. The look-up shows its own progress; the dialog says the rest: the
// failure, or that the service does not know the disc (no release, no failure, not
// cancelled), and offers several releases in a chooser.
struct TitlesCandidate {
    DiscTitles titles;  // tracks in the service's order: the disc's audio tracks
    QString details;    // what tells releases apart in a chooser: date, country, format
};
struct TitlesAnswer {
    std::vector<TitlesCandidate> releases;
    QString failure;         // why there is no answer, a whole sentence in Spanish
    bool cancelled = false;  // the user gave up while it ran: nothing is said
};
using TitlesLookup =
    std::function<TitlesAnswer(int cd, const std::vector<cdaudio::TrackInfo>& toc)>;

}  // namespace catalogue
