#include "catalogue/song_list.h"

#include "catalogue/time_values.h"

namespace catalogue {

namespace {
const QString TimeLead = QStringLiteral("  --  Tiempo:   ");
const QChar TrimSign(0x00A4);
}  // namespace

QString songLine(int numCd, int pista, int tracks, int minutes, int seconds) {
    return QStringLiteral("CD ") + plainNumber(numCd) + QStringLiteral("  Canción Nº ") +
           twoDigits(pista) + QStringLiteral("  de  ") + plainNumber(tracks) + TimeLead +
           twoDigits(minutes) + QStringLiteral(" : ") + twoDigits(seconds);
}

void SongList::ActualizaLinea() {
    const int line = c_.form.Lista->listIndex();
    if (line < 0 || line >= c_.state.NumCanciones) return;
    const QString old = c_.form.Lista->line(line);
    const qsizetype lead = old.indexOf(TimeLead);
    if (lead < 0) return;
    const Cancion& song = c_.state.Canciones(line + 1);
    c_.form.Lista->setLine(line, old.left(lead + TimeLead.size()) + timeText(song.Segundos) +
                                     QLatin1Char(' ') + TrimSign);
}

}  // namespace catalogue
