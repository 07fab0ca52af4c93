#pragma once
// A synthetic disc whose reads take time, as a scratched disc under cdio-paranoia's
// retries or a drive spinning up after a seek: every read waits readDelayMs, and the
// first read after a jump (a read that does not follow on from the last) waits
// seekDelayMs instead. Reads may come from a worker thread.

#include <atomic>
#include <cstdint>

#include "cdaudio/synthetic_disc.h"

namespace doubles {

class SlowDisc : public cdaudio::SyntheticDisc {
  public:
    SlowDisc(std::vector<cdaudio::TrackInfo> tracks, int readDelayMs, int seekDelayMs);

    bool readSectors(std::int32_t firstSector, std::int32_t sectorCount, std::int16_t* out,
                     QString* error) override;

    // Reads begun and reads that have returned.
    int readsStarted() const { return started_; }
    int readsEnded() const { return ended_; }

  private:
    const int readDelayMs_;
    const int seekDelayMs_;
    std::atomic<std::int32_t> next_{-1};
    std::atomic<int> started_{0};
    std::atomic<int> ended_{0};
};

}  // namespace doubles
