/*
 * Checks the song number before reading the table, then joins only the texts that exist, so a lone
 * title carries no dash.
 */
#include "catalogue/song_titles.h"

#include <QStringList>

namespace catalogue {

QString songTitles(const ProgramState& state, int song) {
    if (song < 1 || song > state.NumCanciones) return {};
    const Cancion& c = state.Canciones(song);
    QStringList names;
    if (!c.title.isEmpty()) names << c.title;
    if (!c.performer.isEmpty()) names << c.performer;
    return names.join(QStringLiteral(" \u2014 "));
}

}  // namespace catalogue
