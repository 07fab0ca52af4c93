#include "plan/search_state_support.h"

#include <cstdint>

namespace plan {

catalogue::ProgramState searchStateMs(const std::vector<int>& lengthsMs, int sideCapacity) {
    catalogue::ProgramState state;
    int total = 0;
    int song = 0;
    for (const int ms : lengthsMs) {
        ++song;
        state.Canciones(song).Segundos = static_cast<std::int16_t>(ms / 1000);
        state.Canciones(song).LongitudMs = ms;
        state.Canciones(song).NumCd = 1;
        state.Canciones(song).Pista = static_cast<std::int16_t>(song);
        total += ms / 1000;
    }
    state.NumCanciones = static_cast<std::int16_t>(song);
    state.TiempoCaraA = static_cast<std::int16_t>(sideCapacity);
    state.TiempoCaraB = static_cast<std::int16_t>(sideCapacity);
    state.TiempoTotal = static_cast<std::int16_t>(total);
    return state;
}

catalogue::ProgramState searchState(const std::vector<int>& lengths, int sideCapacity) {
    std::vector<int> ms;
    ms.reserve(lengths.size());
    for (const int length : lengths) ms.push_back(length * 1000);
    return searchStateMs(ms, sideCapacity);
}

}  // namespace plan
