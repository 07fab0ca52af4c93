#include "recording/plan_position.h"

#include <cstdint>

namespace recording {

void PlanPosition::PreparaPrimera() {
    c_.state.CancionActual = 1;
    position(songAt(1));
}

void PlanPosition::CompruebaCd(bool& Correcto) {
    Correcto = false;
    std::int32_t sum = 0;
    c_.cd.setTimeFormat(cdaudio::format::Milliseconds);
    // With no disc in the drive there are no tracks and the sum stays 0, which no
    // imported disc has.
    const int tracks = c_.cd.tracks();
    for (int t = 1; t <= tracks; ++t) {
        c_.cd.setTrack(t);
        sum += c_.cd.trackLength();
    }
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
void PlanPosition::position(const catalogue::Cancion& song) {
    c_.cd.setFrom(song.PosicionMs);
    c_.cd.setTo(song.PosicionMs + song.LongitudMs);
}

}  // namespace recording
