#include "plan/search_state_support.h"

#include <cstdint>

namespace plan {

catalogue::ProgramState searchState(const std::vector<int>& lengths, int sideCapacity) {
    catalogue::ProgramState state;
    int total = 0;
    int song = 0;
    for (const int length : lengths) {
        ++song;
        state.Canciones(song).Segundos = static_cast<std::int16_t>(length);
        state.Canciones(song).NumCd = 1;
        state.Canciones(song).Pista = static_cast<std::int16_t>(song);
        total += length;
    }
    state.NumCanciones = static_cast<std::int16_t>(song);
    state.TiempoCaraA = static_cast<std::int16_t>(sideCapacity);
    state.TiempoCaraB = static_cast<std::int16_t>(sideCapacity);
    state.TiempoTotal = static_cast<std::int16_t>(total);
    return state;
}

}  // namespace plan
