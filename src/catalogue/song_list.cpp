/*
 * Writes a song as a line of Lista and reads facts back from such a line, so the text itself
 * carries the disc's track count and the trim sign. The writers, lineFacts and ActualizaLinea rely
 * on the same fixed pieces of text, which must change together. Tips are built apart, from the
 * song's titles and length.
 */
#include "catalogue/song_list.h"

#include <QStringList>

#include "catalogue/disc_titles.h"
#include "catalogue/time_values.h"

namespace catalogue {

namespace {
const QString TimeLead = QStringLiteral("  --  Tiempo:   ");
const QChar TrimSign(0x00A4);
// songLine writes this same text as its own literal; if the two differ, lineFacts finds no track
// count.
const QString TracksLead = QStringLiteral("  de  ");

QString trimmedTail(const Cancion& song) {
    return timeText(song.Segundos) + QLatin1Char(' ') + TrimSign;
}
}  // namespace

QString songLine(int numCd, int pista, int tracks, int minutes, int seconds) {
    return QStringLiteral("CD ") + plainNumber(numCd) + QStringLiteral("  Canción Nº ") +
           twoDigits(pista) + QStringLiteral("  de  ") + plainNumber(tracks) + TimeLead +
           twoDigits(minutes) + QStringLiteral(" : ") + twoDigits(seconds);
}

QString songLine(const Cancion& song, int tracks, bool trimmed) {
    const MinutesSeconds time = splitSeconds(song.Segundos);
    QString line = songLine(song.NumCd, song.Pista, tracks, time.minutes, time.seconds);
    if (!trimmed) return line;
    return line.left(line.indexOf(TimeLead) + TimeLead.size()) + trimmedTail(song);
}

std::optional<LineFacts> lineFacts(const QString& line) {
    const qsizetype lead = line.indexOf(TracksLead);
    const qsizetype end = line.indexOf(TimeLead);
    // A missing TimeLead leaves end at -1, below any lead found, so this rejects it too.
    if (lead < 0 || end < lead) return std::nullopt;
    const qsizetype from = lead + TracksLead.size();
    bool number = false;
    const int tracks = line.mid(from, end - from).toInt(&number);
    if (!number) return std::nullopt;
    return LineFacts{tracks, line.endsWith(TrimSign)};
}

QString songTip(const Cancion& song) {
    QStringList names;
    if (!song.title.isEmpty()) names << song.title;
    if (!song.performer.isEmpty()) names << song.performer;
    if (names.isEmpty()) return {};
    const MinutesSeconds length = splitSeconds(song.Segundos);
    // arg() fills only the literal, so a title that contains "%1" stays as it is.
    return names.join(QStringLiteral(" \u2014 ")) +
           QStringLiteral(" (CD %1, pista %2, %3:%4)")
               .arg(plainNumber(song.NumCd), plainNumber(song.Pista), twoDigits(length.minutes),
                    twoDigits(length.seconds));
}

QString songTip(const ProgramState& state, const Cancion& song) {
    Cancion named = song;
    const TrackTitles titles = songTitles(state, song);
    named.title = titles.title;
    named.performer = titles.performer;
    return songTip(named);
}

void SongList::ActualizaLinea() {
    const int line = c_.form.Lista->listIndex();
    if (line < 0 || line >= c_.state.NumCanciones) return;
    const QString old = c_.form.Lista->line(line);
    const qsizetype lead = old.indexOf(TimeLead);
    if (lead < 0) return;
    const Cancion& song = c_.state.Canciones(line + 1);
    // Cutting right after TimeLead drops the old time and any old sign, so a second trim still
    // leaves one sign.
    c_.form.Lista->setLine(line, old.left(lead + TimeLead.size()) + trimmedTail(song));
    c_.form.Lista->setLineTip(line, songTip(c_.state, song));
}

}  // namespace catalogue
