#pragma once
// The tape length choice and the summary of the song list.

#include "catalogue/context.h"

namespace catalogue {

class TapeTotals {
  public:
    explicit TapeTotals(Context context) : c_(context) {}

    // Recomputes the side capacities, the total and the summary, then checks the tape
    // choice. Ajustar true: the user has just chosen a tape, which stays while the songs fit.
    void CalculaTotales(bool Ajustar);

    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void Option4_Click();
    void Option1_GotFocus();
    void Minutos_LostFocus();

  private:
    void standardTapeChosen();
    // Says, once for each total, that the songs are longer than any tape.
    void tellTooLong();
    Context c_;
    std::int16_t toldTotal_ = 0;  // the total last told too long, 0 when none
};

}  // namespace catalogue
