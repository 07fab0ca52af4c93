/*
 * Keeps the state of one search: place() and remove() move a song's frames out of and back into
 * the free time, and accept() publishes the current selection to the program state. Each place()
 * needs a matching remove() with the same song, or the free time drifts.
 */
#include "plan/search_run.h"

#include <algorithm>

#include "catalogue/sound_length.h"

namespace plan {

SearchRun::SearchRun(catalogue::ProgramState& state, SearchHooks& hooks)
    : state_(state),
      hooks_(hooks),
      songCount_(std::clamp<int>(state.NumCanciones, 0, catalogue::MaxCanciones)),
      capacity_(catalogue::secondsToFrames(state.TiempoCaraA)),
      capacityB_(catalogue::secondsToFrames(state.TiempoCaraB)),
      restante_(capacity_),
      lengths_(static_cast<std::size_t>(songCount_) + 1, 0),
      seleccion_(static_cast<std::size_t>(songCount_) + 2, 0) {
    // Songs count from 1, so entry 0 stays an unused zero that lengthList() skips.
    for (int song = 1; song <= songCount_; ++song) {
        lengths_[static_cast<std::size_t>(song)] = catalogue::songFrames(state.Canciones(song));
        total_ += lengths_[static_cast<std::size_t>(song)];
    }
}

void SearchRun::place(int nivel, int song) {
    restante_ -= length(song);
    seleccion_[static_cast<std::size_t>(nivel)] = static_cast<std::int16_t>(song);
}

// The selection entry stays behind; the next place() at that level overwrites it, and accept()
// copies only levels up to its own.
void SearchRun::remove(int song) {
    restante_ += length(song);
}

// The limit is in seconds; free time at or below it stops the search.
void SearchRun::accept(int nivel, std::int64_t freeA, std::int64_t freeB) {
    if (freeA == 0 ||
        (hooks_.untilLimit() &&
         hooks_.limitSeconds() * catalogue::CdFramesPerSecond >= static_cast<double>(freeA))) {
        state_.Parar = true;
    }
    hooks_.showCandidate(freeA, freeB);
    hooks_.yieldEvents();
    // The best is taken from restante_, not from the freeA passed in.
    mejor_ = restante_;
    state_.NumCaraA = static_cast<std::int16_t>(nivel);
    for (int position = 1; position <= nivel; ++position) {
        state_.Orden(position) = seleccion_[static_cast<std::size_t>(position)];
    }
}

}  // namespace plan
