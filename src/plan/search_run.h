#pragma once
// What both search variants share: the songs' lengths, the selection under construction,
// the side-A capacity used in place as the seconds still free, and the steps that follow
// an accepted candidate.

#include <cstdint>
#include <span>
#include <vector>

#include "catalogue/program_state.h"
#include "plan/plan_search.h"

namespace plan {

class SearchRun {
  protected:
    SearchRun(catalogue::ProgramState& state, SearchHooks& hooks);

    int songCount() const { return songCount_; }
    int length(int song) const { return lengths_[static_cast<std::size_t>(song)]; }
    // Lengths of songs 1..n, at positions 0..n - 1.
    std::span<const int> lengthList() const { return std::span<const int>(lengths_).subspan(1); }
    // Restante is TiempoCaraA itself: lowered as songs are placed and raised again as they
    // are removed, so that it holds its old value when the search is over.
    std::int16_t restante() const { return state_.TiempoCaraA; }
    bool stopRequested() const { return state_.Parar; }

    void place(int nivel, int song);
    void remove(int song);
    // Stops the search when free time reaches 0 or, in the "&Hasta" state, the limit;
    // shows the candidate, lets pending events run and only then records it.
    void accept(int nivel, int freeA, int freeB);
    std::int16_t mejor() const { return mejor_; }
    // Seconds of side A taken by the songs placed.
    int placedSeconds() const { return capacity_ - state_.TiempoCaraA; }

    catalogue::ProgramState& state_;
    SearchHooks& hooks_;

  private:
    int songCount_;
    int capacity_;
    std::vector<int> lengths_;
    std::vector<std::int16_t> seleccion_;
    std::int16_t mejor_ = NoPlan;
};

}  // namespace plan
