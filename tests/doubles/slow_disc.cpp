/*
 * Sleeps before handing each read to the synthetic disc, for a time chosen by where the previous
 * read ended.
 */
#include "doubles/slow_disc.h"

#include <chrono>
#include <thread>

namespace doubles {

SlowDisc::SlowDisc(std::vector<cdaudio::TrackInfo> tracks, int readDelayMs, int seekDelayMs)
    : SyntheticDisc(QStringLiteral("Disco lento"), 1, std::move(tracks)),
      readDelayMs_(readDelayMs),
      seekDelayMs_(seekDelayMs) {}

bool SlowDisc::readSectors(std::int32_t firstSector, std::int32_t sectorCount, std::int16_t* out,
                           QString* error) {
    ++started_;
    // One atomic step stores this read's end and fetches the last one's; the initial -1 makes a
    // first read at 0 a jump.
    const bool seek = next_.exchange(firstSector + sectorCount) != firstSector;
    std::this_thread::sleep_for(std::chrono::milliseconds(seek ? seekDelayMs_ : readDelayMs_));
    const bool ok = SyntheticDisc::readSectors(firstSector, sectorCount, out, error);
    ++ended_;
    return ok;
}

}  // namespace doubles
