#pragma once
// Shortening one song at its start or end: the trimming frame over the plan grid, its
// preview, its refusals and the confirmed change of the song's record.

#include <cstdint>

#include "catalogue/context.h"

namespace catalogue {
class SongList;
class TapeTotals;
}  // namespace catalogue

namespace trimming {

class SongTrimming {
  public:
    SongTrimming(catalogue::Context context, catalogue::SongList& songList,
                 catalogue::TapeTotals& totals);

    // Opens the frame for the song of the list's current line, when exactly one line is
    // selected.
    void Recortar_Click();
    // Shows the song's and the tape's lengths after the amount typed, when it is one
    // that can be taken off.
    void Text2_LostFocus();
    // Takes the amount off the song after a confirmation, and ends the mode.
    void Aceptar_Click();
    // Ends the mode without a change; a plan calculated before comes back.
    void Cancerlar_Click();

  private:
    // The amount typed in Text2, in seconds.
    double amount() const;
    // The song of the list's current line; nullptr when the line shows no song.
    catalogue::Cancion* currentSong() const;

    catalogue::Context c_;
    catalogue::SongList& songList_;
    catalogue::TapeTotals& totals_;
};

}  // namespace trimming
