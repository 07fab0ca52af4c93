#pragma once
// What both search variants share: the songs' lengths in frames, the selection under
// construction, side A's frames still free (Restante) and the steps that follow an
// accepted candidate.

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
    std::int64_t length(int song) const { return lengths_[static_cast<std::size_t>(song)]; }
    // Lengths of songs 1..n, at positions 0..n - 1.
    std::span<const std::int64_t> lengthList() const {
        return std::span<const std::int64_t>(lengths_).subspan(1);
    }
    // Side A's capacity less the songs placed: lowered as songs are placed and raised
    // again as they are removed.
    std::int64_t restante() const { return restante_; }
    std::int64_t capacityA() const { return capacity_; }
    std::int64_t capacityB() const { return capacityB_; }
    // The frames of every song.
    std::int64_t total() const { return total_; }
    bool stopRequested() const { return state_.Parar; }

    void place(int nivel, int song);
    void remove(int song);
    // Stops the search when free time reaches 0 or, in the "&Hasta" state, the limit;
    // shows the candidate, lets pending events run and only then records it.
    void accept(int nivel, std::int64_t freeA, std::int64_t freeB);
    std::int64_t mejor() const { return mejor_; }
    // Frames of side A taken by the songs placed.
    std::int64_t placedFrames() const { return capacity_ - restante_; }

    catalogue::ProgramState& state_;
    SearchHooks& hooks_;

  private:
    int songCount_;
    std::int64_t capacity_;
    std::int64_t capacityB_;
    std::int64_t total_ = 0;
    std::int64_t restante_;
    std::vector<std::int64_t> lengths_;
    std::vector<std::int16_t> seleccion_;
    std::int64_t mejor_ = NoPlan;
};

}  // namespace plan
