#pragma once
// Saved lists made in the tests from a disc's table of contents, as the program would save
// them after adding the disc's tracks.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cdaudio/cd_audio_device.h"
#include "cdaudio/disc_source.h"
#include "lists/list_format.h"

namespace tape {

// Every track of toc as a song of disc discNumber (from 1), in the disc's order, none
// trimmed.
inline void addDiscSongs(lists::SavedList& list, const std::vector<cdaudio::TrackInfo>& toc,
                         int discNumber) {
    for (std::size_t t = 0; t < toc.size(); ++t) {
        catalogue::Cancion song;
        song.NumCd = static_cast<std::int16_t>(discNumber);
        song.Pista = static_cast<std::int16_t>(t + 1);
        song.PosicionMs =
            cdaudio::sectorsToMilliseconds(toc[t].firstSector + cdaudio::PregapSectors);
        song.LongitudMs = cdaudio::sectorsToMilliseconds(toc[t].sectorCount);
        song.Segundos = static_cast<std::int16_t>(song.LongitudMs / 1000);
        list.songs.push_back({song, false});
    }
}

}  // namespace tape
