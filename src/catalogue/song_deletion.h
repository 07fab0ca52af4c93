#pragma once
// Deleting the selected songs, or every song.

#include "catalogue/context.h"
#include "catalogue/tape_totals.h"

namespace catalogue {

class SongDeletion {
  public:
    SongDeletion(Context context, TapeTotals& totals) : c_(context), totals_(totals) {}

    void Borrar_Click();
    void B_todas_Click();
    void Lista_KeyDown(int KeyCode, int Shift);
    // Takes every song marked with Segundos -1 out of the table, keeping the order.
    void CompactaCanciones();
    void DesactivaBotones();

  private:
    Context c_;
    TapeTotals& totals_;
};

}  // namespace catalogue
