/*
 * Fills the program state and the visible list together, so a test has songs without running an
 * import. Each spec becomes a record at the next free index and a line in Lista; the disc's
 * number, its summed length and the buttons follow, and the totals run last, over the finished
 * state.
 */
#include "trimming/trimming_support.h"

#include <QListWidget>

#include "catalogue/song_list.h"
#include "catalogue/tape_totals.h"
#include "catalogue/time_values.h"
#include "windows/subsystems.h"

namespace support {

void addSongs(MainWindowHarness& h, const std::vector<SongSpec>& songs) {
    catalogue::ProgramState& s = h.state();
    const int tracks = static_cast<int>(songs.size());
    const int cd = s.NumCds + 1;
    std::int32_t fingerprint = 0;
    for (int i = 0; i < tracks; ++i) {
        const SongSpec& spec = songs[static_cast<std::size_t>(i)];
        catalogue::Cancion song;
        song.Segundos = spec.seconds;
        song.NumCd = static_cast<std::int16_t>(cd);
        song.Pista = static_cast<std::int16_t>(i + 1);
        song.PosicionMs = spec.positionMs;
        song.LongitudMs = spec.lengthMs != 0 ? spec.lengthMs : spec.seconds * 1000;
        // The sum of the songs' milliseconds stands for the disc: two songs of 100 and 200 seconds
        // with lengthMs 0 give 300000.
        fingerprint += song.LongitudMs;
        // The count rises first, as the new count is the new song's index: in an empty state the
        // first song lands at 1.
        s.NumCanciones = static_cast<std::int16_t>(s.NumCanciones + 1);
        s.Canciones(s.NumCanciones) = song;
        const catalogue::MinutesSeconds ms = catalogue::splitSeconds(spec.seconds);
        h.form().Lista->addLine(catalogue::songLine(cd, i + 1, tracks, ms.minutes, ms.seconds));
    }
    s.NumCds = static_cast<std::int16_t>(cd);
    s.DuracionCd(cd) = fingerprint;
    for (forms::Captioned* button :
         {h.form().Borrar, h.form().B_todas, h.form().Go, h.form().Recortar})
        button->setEnabled(true);
    h.window->subsystems().totals->CalculaTotales(false);
}

void selectOnly(MainWindowHarness& h, int row) {
    h.widget<QListWidget>("Lista").setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

}  // namespace support
