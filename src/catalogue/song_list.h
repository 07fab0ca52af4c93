#pragma once
// The song list's lines: how a song is shown in Lista, and the rewrite of a trimmed line.

#include <QString>
#include <optional>

#include "catalogue/context.h"

namespace catalogue {

// "CD 1  Canción Nº 03  de  12  --  Tiempo:   04 : 25"
QString songLine(int numCd, int pista, int tracks, int minutes, int seconds);

// The line of a song brought back from a saved list: as the import writes it, with the
// trim sign when it had been trimmed.
QString songLine(const Cancion& song, int tracks, bool trimmed);

// What a line says that the song table does not keep: its disc's track count and whether
// the song was trimmed. Empty for a line of another shape.
struct LineFacts {
    int tracks = 0;
    bool trimmed = false;
};
std::optional<LineFacts> lineFacts(const QString& line);

// "Título — Intérprete (CD 1, pista 3, 04:25)" at the song's present length; only the
// title or only the performer where the other is unknown. Empty for a song of a disc
// without text, whose line then shows no tip, as before titles were kept.
QString songTip(const Cancion& song);
// The same with the song's titles as the program shows them (songTitles: typed ones first).
QString songTip(const ProgramState& state, const Cancion& song);

class SongList {
  public:
    explicit SongList(Context context) : c_(context) {}
    // Rewrites the current line of Lista for its (trimmed) song: the new length and the
    // trim sign, once; the line's tip shows the new length too.
    void ActualizaLinea();

  private:
    Context c_;
};

}  // namespace catalogue
