#pragma once
// Adding every track of the disc in the drive to the song list.

#include "catalogue/context.h"
#include "catalogue/tape_totals.h"

namespace catalogue {

class TrackImport {
  public:
    TrackImport(Context context, TapeTotals& totals) : c_(context), totals_(totals) {}
    void Añadir_Click();

  private:
    // Why the disc in the drive cannot be added whole (empty when it can).
    QString refusal(int tracks);
    Context c_;
    TapeTotals& totals_;
};

}  // namespace catalogue
