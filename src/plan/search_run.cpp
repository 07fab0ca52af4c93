/*
 * Holds the state a search changes as it goes down and back up. Placing a song takes its length
 * from TiempoCaraA and writes it at its level; removing it gives the length back, so the two calls
 * must pair up. An accepted selection is copied into Orden.
 */
#include "plan/search_run.h"

#include <algorithm>

namespace plan {

SearchRun::SearchRun(catalogue::ProgramState& state, SearchHooks& hooks)
    : state_(state),
      hooks_(hooks),
      songCount_(std::clamp<int>(state.NumCanciones, 0, catalogue::MaxCanciones)),
      capacity_(state.TiempoCaraA),
      lengths_(static_cast<std::size_t>(songCount_) + 1, 0),
      seleccion_(static_cast<std::size_t>(songCount_) + 2, 0) {
    for (int song = 1; song <= songCount_; ++song) {
        lengths_[static_cast<std::size_t>(song)] = state.Canciones(song).Segundos;
    }
}

void SearchRun::place(int nivel, int song) {
    state_.TiempoCaraA = static_cast<std::int16_t>(state_.TiempoCaraA - length(song));
    seleccion_[static_cast<std::size_t>(nivel)] = static_cast<std::int16_t>(song);
}

void SearchRun::remove(int song) {
    state_.TiempoCaraA = static_cast<std::int16_t>(state_.TiempoCaraA + length(song));
}

void SearchRun::accept(int nivel, int freeA, int freeB) {
    // A limit of 5 stops the search at 5 free seconds but not at 6.
    if (freeA == 0 || (hooks_.untilLimit() && hooks_.limitSeconds() >= freeA)) {
        state_.Parar = true;
    }
    hooks_.showCandidate(static_cast<std::int16_t>(freeA), static_cast<std::int16_t>(freeB));
    hooks_.yieldEvents();
    mejor_ = state_.TiempoCaraA;
    state_.NumCaraA = static_cast<std::int16_t>(nivel);
    // Entries of Orden beyond nivel keep their old values, so NumCaraA marks where the plan ends.
    for (int position = 1; position <= nivel; ++position) {
        state_.Orden(position) = seleccion_[static_cast<std::size_t>(position)];
    }
}

}  // namespace plan
