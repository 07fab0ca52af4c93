#include "recording/plan_position.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "catalogue/track_import.h"

namespace recording {

void PlanPosition::PreparaPrimera() {
    c_.state.CancionActual = 1;
    position(songAt(1));
}

void PlanPosition::CompruebaCd(bool& Correcto) {
    Correcto = false;
    // The same sum as the import's. With no disc in the drive there are no tracks and the
    // sum is 0, which no imported disc has.
    const std::int32_t sum = catalogue::discFingerprint(c_.cd);
    Correcto = sum == c_.state.DuracionCd(songAt(checkedPosition()).NumCd);
}

bool PlanPosition::planReady() const {
    const catalogue::ProgramState& state = c_.state;
    if (state.NumCaraA < 1 || state.NumCaraA > state.NumCanciones) return false;
    for (int p = 1; p <= state.NumCanciones; ++p) {
        const int song = state.Orden(p);
        if (song < 1 || song > state.NumCanciones) return false;
        const int cd = state.Canciones(song).NumCd;
        if (cd < 1 || cd > state.NumCds) return false;
    }
    return true;
}

void PlanPosition::positionCurrent() {
    position(songAt(checkedPosition()));
}

int PlanPosition::checkedPosition() const {
    return c_.state.CancionActual == 0 ? 1 : c_.state.CancionActual;
}

const catalogue::Cancion& PlanPosition::songAt(int position) const {
    return c_.state.Canciones(c_.state.Orden(position));
}

// Trims are already inside the song's start and length, so its range is exactly what
// goes on the tape.
// An absurd image's range could pass the largest millisecond count: it ends there.
PlanPosition::Range PlanPosition::rangeOf(const catalogue::Cancion& song) {
    const std::int64_t end = std::int64_t{song.PosicionMs} + song.LongitudMs;
    return {song.PosicionMs, static_cast<std::int32_t>(std::clamp<std::int64_t>(
                                 end, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()))};
}

void PlanPosition::position(const catalogue::Cancion& song) {
    const Range range = rangeOf(song);
    c_.cd.setFrom(range.from);
    c_.cd.setTo(range.to);
}

}  // namespace recording
