#pragma once
// Adding every audio track of the disc in the drive to the song list.

#include <vector>

#include "catalogue/context.h"
#include "catalogue/tape_totals.h"

namespace catalogue {

// The disc's fingerprint: the sum of its track lengths in milliseconds, in that time
// format. An absurd disc (an image of lengths no CD has) would overflow the sum, so it
// stops at the largest value: such discs all look alike, and no real one looks like them.
std::int32_t discFingerprint(cdaudio::CdDevice& cd);

class TrackImport {
  public:
    TrackImport(Context context, TapeTotals& totals) : c_(context), totals_(totals) {}
    void Añadir_Click();

  private:
    // Why the disc in the drive cannot be added whole (empty when it can), given the
    // numbers of its audio tracks.
    QString refusal(const std::vector<int>& audio);
    Context c_;
    TapeTotals& totals_;
};

}  // namespace catalogue
