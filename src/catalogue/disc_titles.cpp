/*
 * Settles which titles are shown when the user's typed ones and the disc's own both exist. The
 * choice is made field by field: typed text wins, and an empty field means nothing was typed, so
 * the disc's own shows through. songTitles and discAlbum answer for one song or disc, shownTitles
 * fills a whole table of rows, and tidiedTitles brings typed text to the form in which blank
 * really is empty.
 */
#include "catalogue/disc_titles.h"

#include <algorithm>

#include "catalogue/program_state.h"

namespace catalogue {

namespace {

// Callers check this before they look up a disc by number; discs count from 1.
bool knownCd(const ProgramState& state, int cd) {
    return cd >= 1 && cd <= state.NumCds && cd <= MaxCds;
}

QString firstOf(const QString& typed, const QString& own) {
    return typed.isEmpty() ? own : typed;
}

QString tidied(const QString& text) {
    return text.simplified();
}

}  // namespace

// Only exact emptiness counts: a lone space is text until tidiedTitles removes it.
bool DiscTitles::isEmpty() const {
    if (!album.isEmpty() || !performer.isEmpty()) return false;
    for (const TrackTitles& t : tracks) {
        if (!t.title.isEmpty() || !t.performer.isEmpty()) return false;
    }
    return true;
}

TrackTitles DiscTitles::track(int pista) const {
    // The list may be shorter than the disc, since tidiedTitles drops empty rows at its end; a
    // track beyond it simply has nothing typed.
    if (pista < 1 || pista > static_cast<int>(tracks.size())) return {};
    return tracks[static_cast<std::size_t>(pista - 1)];
}

TrackTitles songTitles(const ProgramState& state, const Cancion& song) {
    if (!knownCd(state, song.NumCd)) return {song.title, song.performer};
    const DiscTitles& typed = state.typedTitles(song.NumCd);
    const TrackTitles track = typed.track(song.Pista);
    // The performer is sought in the typed track, then the typed disc, then the song's own.
    return {firstOf(track.title, song.title),
            firstOf(track.performer, firstOf(typed.performer, song.performer))};
}

QString discAlbum(const ProgramState& state, int cd) {
    if (!knownCd(state, cd)) return {};
    return firstOf(state.typedTitles(cd).album, state.discAlbums(cd));
}

DiscTitles shownTitles(const ProgramState& state, int cd, int tracks) {
    DiscTitles shown;
    if (!knownCd(state, cd)) return shown;
    const DiscTitles& typed = state.typedTitles(cd);
    shown.album = discAlbum(state, cd);
    shown.performer = typed.performer;
    shown.tracks.resize(static_cast<std::size_t>(std::max(tracks, 0)));
    for (int pista = 1; pista <= tracks; ++pista) {
        TrackTitles own;
        for (int i = 1; i <= state.NumCanciones; ++i) {
            const Cancion& song = state.Canciones(i);
            // The search does not stop at a match, so the last of several entries for one track
            // wins.
            if (song.NumCd == cd && song.Pista == pista) own = {song.title, song.performer};
        }
        const TrackTitles mine = typed.track(pista);
        // A track with no performer typed takes the disc's typed one, if any; so does
        // its row, which then stays empty.
        const QString performer = typed.performer.isEmpty() ? own.performer : QString();
        shown.tracks[static_cast<std::size_t>(pista - 1)] = {firstOf(mine.title, own.title),
                                                             firstOf(mine.performer, performer)};
    }
    return shown;
}

DiscTitles tidiedTitles(DiscTitles titles) {
    titles.album = tidied(titles.album);
    titles.performer = tidied(titles.performer);
    for (TrackTitles& t : titles.tracks) {
        t.title = tidied(t.title);
        t.performer = tidied(t.performer);
    }
    // Only rows at the end may go, because a row's position is its track number: titles on 1 and 3
    // of 5 leave three rows, the second empty.
    while (!titles.tracks.empty() && titles.tracks.back() == TrackTitles{})
        titles.tracks.pop_back();
    return titles;
}

}  // namespace catalogue
